// The collector of the chart's S-52 drawing passes: the per-frame and the per-tile pass turn the
// features of one open cell into draw items through it. It is the drawer the conditional
// procedures write into (shared edges with their priority rule, interned instruction lists), with
// the pass's three item lists, the current cell, and the feature tests both passes share: the
// display filter, date limits, the obstruction and wreck item builders and symbol orientation.
//
// Render thread only; no lock.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "foundation/value_types.h"
#include "presentation/csp_drawer.h"
#include "presentation/display_settings.h"
#include "render/s52/draw_items.h"

namespace Vantir {

class FeatureIterator;
class FeatureRecord;
class InstSYA;
class VTCFile;
struct IndexRecord;
struct PaletteColorCache;
struct StyleRecord;

// A date of an S-57 date attribute: 0 for a part not given.
struct S57Date {
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
};

// "YYYYMMDD", "--MMDD" or "--MM"; false for anything else. Each number is read from the leading
// digits of its piece (0 when there are none).
bool ParseS57Date(std::string_view text, S57Date* date);

// True when the date attributes of `feature` hide it on the UTC calendar day of `reference`. DATSTA
// and DATEND bound a span; PERSTA and PEREND a recurring period. A recurring period whose start
// lies after its end within the year (1 November to 1 March) wraps the year end. Attributes the
// catalogue lacks or whose values do not parse take no part.
bool DateLimitsHide(const FeatureRecord& feature, std::time_t reference);

class S57Draw : public CspDrawer {
 public:
  S57Draw() = default;
  ~S57Draw() override;

  // Destroys every item, edge entry and interned list and forgets the current cell.
  void Clear() override;

  // The style an index record is drawn with under the display settings: the simplified or paper-chart
  // point symbol, the line style, the symbolized or plain area boundary. 0 for other primitives.
  static int32_t StyleReference(const IndexRecord& record, const DisplaySettings& settings);
  // The display filter on an index record (its scale minimum) and a style (category and group).
  bool IsStyleDisplayed(const IndexRecord& record, const StyleRecord& style) const;

  // True when the feature must not be drawn for its date limits; loads the feature record at
  // `featureKey` from the current cell unless `loaded` says it is loaded, and answers true when
  // that load fails. The reference date is the settings' display date, or now.
  bool IsDateHidden(uint32_t featureKey, bool& loaded);
  // The date and suppression checks of one feature (flags: its geometry or point flag byte).
  bool IsFeatureHidden(uint8_t primitive, uint8_t flags, uint32_t suppressionKey, uint32_t featureKey, bool& loaded);

  // Items for the obstructions and wrecks whose portrayal a procedure builds per feature.
  void AddPointObstruction(FeatureIterator& it, int32_t objectCode, bool obstruction, const StyleRecord& style,
                           int32_t scaleMinimum);
  void AddLineObstruction(FeatureIterator& it, int32_t objectCode, const StyleRecord& style, int32_t scaleMinimum);
  void AddAreaObstruction(FeatureIterator& it, int32_t objectCode, bool obstruction, const StyleRecord& style,
                          int32_t scaleMinimum);

  VTCFile* currentCell = nullptr;
  DrawItemList areaItems;
  DrawItemList lineItems;
  DrawItemList pointItems;
};

// The counter-clockwise whole-degree angle of an SYA symbol from its attribute on the current
// feature and the view rotation (degrees); false when the attribute is unknown, missing or empty.
bool SymbolAngleFromAttribute(double rotation, const InstSYA& instruction, uint16_t* angle);
// Draws an SYA symbol at (x, y) turned to its attribute's heading against the view rotation;
// nothing when the attribute is unknown, missing or empty.
void DrawOrientedSymbol(double rotation, int32_t x, int32_t y, const InstSYA& instruction);

// The cached colour of a token in the current palette of the drawing state's painter, resolved
// again when the palette changed. Safe to call from the user-interface and the render thread.
Color ResolvePaletteColor(PaletteColorCache& cache);

}  // namespace Vantir
