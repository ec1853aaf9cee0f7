// Which conditional procedure the S-52 drawing passes run for a feature, and the procedure side
// of the per-primitive calls: the passes choose a style list, ask which procedure decides, and call
// these runners with the feature loaded as the current feature record.
#pragma once

#include <cstdint>

#include "presentation/csp_drawer.h"
#include "presentation/instruction_list.h"

namespace Vantir {

enum class CspPass : uint8_t { kFrame, kTile };

// Procedure ids the passes dispatch.
enum CspProcedure : uint8_t {
  kCspDepare = 3,
  kCspDepcnt = 4,
  kCspLights = 7,
  kCspObstrn = 9,
  kCspQuapos = 12,
  kCspResare = 15,
  kCspRestrn = 16,
  kCspSlcons = 19,
  kCspSymins = 23,
  kCspTopmar = 24,
  kCspWrecks = 28,
};

// Object-class code of LIGHTS; the light procedure runs only for it.
constexpr int32_t kLightsClassCode = 75;
// Object-class code of SOUNDG, drawn from its sounding entries instead of its procedures.
constexpr int32_t kSoundingClassCode = 129;

// Whether a pass considers an index record of the primitive (1 point, 2 line, 3 area) whose chosen
// style list is `list`.
bool PassConsidersRecord(CspPass pass, uint8_t primitive, const InstructionList& list);

// The first CS of the list with id 3, 9, 15 or 28; 0 when there is none. A record with one is
// drawn only through it.
uint8_t AreaLevelProcedure(const InstructionList& list);
// Whether an area-level procedure draws anything for the primitive in the pass.
bool AreaLevelProcedureServes(CspPass pass, uint8_t procedure, uint8_t primitive);

// The last CS of the list that the pass runs for the primitive when no area-level procedure
// decides (points: 7, 23 per frame; 7, 12, 19, 23, 24 per tile; lines: 4, 12, 19, 23; areas: 16,
// 23 per frame, 19, 23 per tile); 0 when there is none.
uint8_t PrimitiveProcedure(CspPass pass, uint8_t primitive, const InstructionList& list);

// Point procedures: appends to `out` what the pass keeps of the result (texts per frame; SY, SYA,
// SYD, DIR and SEC per tile). The point's flag byte must be set (SetCurrentPointFlags).
void RunPointProcedure(CspPass pass, CspDrawer& drawer, int32_t objectCode, const InstructionList& style,
                       InstructionList& out);

// Line procedures: everything goes to the drawer edge by edge.
void RunLineProcedure(CspPass pass, CspDrawer& drawer, int32_t objectCode, uint8_t priority,
                      const InstructionList& style, uint32_t featureRef);

// What the area runner hands back to the pass.
struct AreaProcedureOutput {
  InstructionList centred;  // per frame: centred symbols
  InstructionList texts;    // per frame: texts whose text group is on
  InstructionList fills;    // per tile: AC and AP from SYMINS
};

// Area procedures of a record that no area-level procedure decides (per frame: RESTRN, SYMINS;
// per tile: the boundary line work, SLCONS and SYMINS).
void RunAreaProcedure(CspPass pass, CspDrawer& drawer, uint8_t priority, const InstructionList& style,
                      uint32_t featureRef, AreaProcedureOutput& out);

}  // namespace Vantir
