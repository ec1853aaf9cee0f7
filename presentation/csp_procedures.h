// Conditional symbology procedures and sub-procedures that return their instructions instead of
// drawing line work (those are operations of CspDrawer). All read the current feature record and
// the display settings and run on the render thread; returned instructions belong to the caller.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "presentation/instruction.h"
#include "presentation/instruction_list.h"

namespace Vantir {

// Centred symbol of a restricted area from its RESTRN value set alone; null when the symbol is
// not in the library.
std::unique_ptr<InstSY> RestrictionSymbol(uint32_t restrictions);

// Topmark symbol from TOPSHP and the floating flag of the feature extra.
std::unique_ptr<InstSY> ApplyTopmar();

// SY(LOWACC01) for a point (primitive 1) or an area (3) of low positional accuracy while viewing
// group 31011 is listed and on; null otherwise.
std::unique_ptr<InstSY> QualityOfPointSymbol(uint8_t primitive);

// Sector limits SECTR1 and SECTR2 of the current feature; a limit is absent (value 0) unless the
// attribute is present with a non-empty text.
void ReadSectorLimits(bool* sector1Absent, double* sector1, bool* sector2Absent, double* sector2);
// The light description in chart-abbreviation form (such as "Fl(3)R 10s15m12M"), formatted in the
// "C" conventions whatever the process locale is.
void FormatLightDescription(std::string* out);

// Digit symbols of a sounding: prefixes for swept, low-accuracy and drying soundings, then the
// digits, black at or above the safety depth and grey below it. Empty when a symbol it needs is
// not in the library (or the depth is not a finite number).
void FormatSoundingDigits(double depth, bool swept, bool lowAccuracy, std::vector<int16_t>& out);
// Digit symbols labelling a contour of value 0 up to (not including) 100; empty otherwise.
void FormatContourLabelDigits(double value, std::vector<int16_t>& out);
// Swept (TECSOU holds 6) and low-accuracy (given, or QUASOU 3, 4, 5, 8, 9, or STATUS 18) flags.
void SoundingQualityFlags(bool lowAccuracyIn, bool* swept, bool* lowAccuracyOut);

// Depth-band fill of a depth area: an AC and, for shallow water with the shallow pattern on, an AP.
void SeabedFill(double drval1, double drval2, InstructionList& out);

// Least depth and seabed depth from the surrounding depths of the feature extra.
void LeastDepthBelowObject(double* leastDepth, bool* leastAbsent, double* seabedDepth, bool* seabedAbsent);

// Isolated-danger test of a depth against the safety contour. Fields at their initial values mean
// "keep the context's".
struct IsolatedDangerResult {
  bool danger = false;
  uint8_t priority = 255;
  uint8_t displayCategory = 255;
  int32_t viewingGroup = INT32_MAX;
  int32_t scaleMinimum = INT32_MAX;
  std::unique_ptr<InstSY> symbol;
};
void IsolatedDangerCheck(double depth, IsolatedDangerResult& result);

}  // namespace Vantir
