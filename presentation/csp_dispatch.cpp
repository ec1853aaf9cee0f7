// Procedure dispatch of the S-52 drawing passes, procedure side.
#include "presentation/csp_dispatch.h"

#include <initializer_list>

#include "presentation/csp_feature.h"
#include "presentation/csp_instructions.h"
#include "presentation/csp_procedures.h"
#include "presentation/csp_table.h"
#include "presentation/display_settings.h"

namespace Vantir {

namespace {

// Returns 0 for null and for anything but a CS, which callers read as no procedure.
uint8_t ProcedureOf(const InstBS* inst) {
  return (inst && inst->type == kInstCS) ? static_cast<const InstCS*>(inst)->procedure : uint8_t(0);
}

bool HoldsType(const InstructionList& list, std::initializer_list<uint8_t> types) {
  for (const auto& inst : list) {
    if (!inst) continue;
    for (uint8_t t : types) {
      if (inst->type == t) return true;
    }
  }
  return false;
}

bool HoldsProcedure(const InstructionList& list, bool (*accept)(uint8_t)) {
  for (const auto& inst : list) {
    // The type test can't be left to ProcedureOf: it yields 0 for other instructions, and a
    // predicate such as "not RESTRN" would accept that 0.
    if (inst && inst->type == kInstCS && accept(ProcedureOf(inst.get()))) return true;
  }
  return false;
}

uint8_t LastProcedureOf(const InstructionList& list, std::initializer_list<uint8_t> ids) {
  uint8_t found = 0;
  for (const auto& inst : list) {
    const uint8_t id = ProcedureOf(inst.get());
    if (id == 0) continue;
    for (uint8_t want : ids) {
      // There is no early exit, so position in the list decides, not the order of the wanted ids:
      // 12 followed by 23 gives 23, and 23 followed by 12 gives 12.
      if (id == want) found = id;
    }
  }
  return found;
}

// Moves the instructions of the given types from `from` to the end of `to`.
void Keep(InstructionList& from, InstructionList& to, std::initializer_list<uint8_t> types) {
  for (auto& inst : from) {
    if (!inst) continue;
    for (uint8_t t : types) {
      if (inst->type == t) {
        to.push_back(std::move(inst));
        // The moved-from pointer is now null, so testing it against another type would dereference
        // null.
        break;
      }
    }
  }
  // Destroys the instructions that were not moved, along with the emptied slots.
  from.clear();
}

// Clones in list order, because the style list is const and must stay whole for its other users.
InstructionList CopiesOf(const InstructionList& list, std::initializer_list<uint8_t> types) {
  InstructionList copies;
  for (const auto& inst : list) {
    if (!inst) continue;
    for (uint8_t t : types) {
      if (inst->type == t) {
        copies.push_back(inst->Clone());
        break;
      }
    }
  }
  return copies;
}

}  // namespace

// Cheap filter on the style list alone, run without calling a procedure. A point with only an SY
// is considered per tile but not per frame; an area with only a RESTRN procedure is considered per
// frame but not per tile.
bool PassConsidersRecord(CspPass pass, uint8_t primitive, const InstructionList& list) {
  if (pass == CspPass::kFrame) {
    if (primitive == 1) {
      return HoldsType(list, {kInstTX, kInstTE}) ||
             HoldsProcedure(list, [](uint8_t id) { return id == kCspLights || id == kCspSymins; });
    }
    if (primitive == 2 || primitive == 3) {
      return HoldsType(list, {kInstTX, kInstTE, kInstSY, kInstSYA, kInstSYS}) ||
             HoldsProcedure(list, [](uint8_t id) { return id != kCspQuapos && id != kCspSlcons; });
    }
    return false;
  }
  switch (primitive) {
    case 1:
      return HoldsType(list, {kInstSY, kInstSYA, kInstCS});
    case 2:
      return HoldsType(list, {kInstLS, kInstLC, kInstCS});
    case 3:
      return HoldsType(list, {kInstLS, kInstLC, kInstAC, kInstAP}) ||
             HoldsProcedure(list, [](uint8_t id) { return id != kCspRestrn; });
    default:
      return false;
  }
}

uint8_t AreaLevelProcedure(const InstructionList& list) {
  for (const auto& inst : list) {
    const uint8_t id = ProcedureOf(inst.get());
    // The first match ends the search, unlike PrimitiveProcedure, where the last one counts: a
    // list with 15 before 3 gives 15.
    if (id == kCspDepare || id == kCspObstrn || id == kCspResare || id == kCspWrecks) return id;
  }
  return 0;
}

// Points are served per tile only, while lines and areas don't depend on the pass. WRECKS serves
// no lines.
bool AreaLevelProcedureServes(CspPass pass, uint8_t procedure, uint8_t primitive) {
  switch (procedure) {
    case kCspDepare:
    case kCspResare:
      return primitive == 3;
    case kCspObstrn:
      return primitive == 2 || primitive == 3 || (primitive == 1 && pass == CspPass::kTile);
    case kCspWrecks:
      return primitive == 3 || (primitive == 1 && pass == CspPass::kTile);
    default:
      return false;
  }
}

// The candidate set depends on the pass, so one list can give different answers: a point style
// with procedure 7 followed by 12 gives 7 per frame and 12 per tile.
uint8_t PrimitiveProcedure(CspPass pass, uint8_t primitive, const InstructionList& list) {
  const bool frame = pass == CspPass::kFrame;
  switch (primitive) {
    case 1:
      return frame ? LastProcedureOf(list, {kCspLights, kCspSymins})
                   : LastProcedureOf(list, {kCspLights, kCspQuapos, kCspSlcons, kCspSymins, kCspTopmar});
    case 2:
      return LastProcedureOf(list, {kCspDepcnt, kCspQuapos, kCspSlcons, kCspSymins});
    case 3:
      return frame ? LastProcedureOf(list, {kCspRestrn, kCspSymins}) : LastProcedureOf(list, {kCspSlcons, kCspSymins});
    default:
      return 0;
  }
}

void RunPointProcedure(CspPass pass, CspDrawer& drawer, int32_t objectCode, const InstructionList& style,
                       InstructionList& out) {
  if (objectCode == kSoundingClassCode) return;
  // The procedure writes to a scratch list, because it may produce both texts and symbols while
  // each pass wants only its own share of them.
  InstructionList result;
  switch (PrimitiveProcedure(pass, 1, style)) {
    case kCspLights:
      // Any other class with this procedure gets nothing, as no other case is tried instead.
      if (objectCode == kLightsClassCode) drawer.ApplyLights(result);
      break;
    case kCspSymins:
      drawer.ApplySymins(result);
      break;
    case kCspQuapos:
      AppendIfMade(result, QualityOfPointSymbol(1));
      break;
    case kCspSlcons:
      // No viewing-group test here, unlike the quality-of-position mark.
      if (IsLowAccuracy(CurrentPointFlags())) AppendIfMade(result, MakeSY("LOWACC01"));
      break;
    case kCspTopmar:
      AppendIfMade(result, ApplyTopmar());
      break;
    default:
      break;
  }
  if (pass == CspPass::kFrame) {
    Keep(result, out, {kInstTX, kInstTE});
  } else {
    // Whatever is not listed here, such as texts, is destroyed with the scratch list.
    Keep(result, out, {kInstSY, kInstSYA, kInstSYD, kInstDIR, kInstSEC});
  }
}

void RunLineProcedure(CspPass pass, CspDrawer& drawer, int32_t objectCode, uint8_t priority,
                      const InstructionList& style, uint32_t featureRef) {
  const bool tile = pass == CspPass::kTile;
  const uint8_t id = PrimitiveProcedure(pass, 2, style);
  if (id == kCspDepcnt) {
    // Depth contours build their own lists, so neither the style's other instructions nor the
    // feature reference is passed on.
    drawer.ApplyDepcnt(priority);
    return;
  }
  if (id == 0) {
    // The drawer stores the address of the style list itself, so that list must outlive the edge
    // entries. The other branches work on copies.
    drawer.AddFeatureList(2, tile, priority, &style, featureRef);
    return;
  }
  // A tile keeps the style's line work and a frame its texts and symbols; these copies travel with
  // what the procedure adds.
  InstructionList others = tile ? CopiesOf(style, {kInstLS, kInstLC})
                                : CopiesOf(style, {kInstTX, kInstTE, kInstSY, kInstSYA});
  if (id == kCspQuapos) {
    drawer.ApplyQualin(objectCode, priority, others, featureRef);
  } else if (id == kCspSlcons) {
    drawer.ApplySlcons(priority, others, featureRef);
  } else {
    drawer.ApplySymins(others);
    // The copies and the SYMINS result form one list, so an edge takes all of it or none.
    SharedListUse shared(drawer, std::move(others));
    shared.AddAll(2, tile, priority, featureRef);
  }
}

void RunAreaProcedure(CspPass pass, CspDrawer& drawer, uint8_t priority, const InstructionList& style,
                      uint32_t featureRef, AreaProcedureOutput& out) {
  const uint8_t id = PrimitiveProcedure(pass, 3, style);
  if (pass == CspPass::kFrame) {
    if (id == kCspRestrn) {
      uint32_t restrictions = 0;
      if (CspListAttribute("RESTRN", &restrictions)) AppendIfMade(out.centred, RestrictionSymbol(restrictions));
    } else if (id == kCspSymins) {
      InstructionList result;
      drawer.ApplySymins(result);
      const DisplaySettings& settings = CspSettings();
      for (auto& inst : result) {
        if (inst->type == kInstTX || inst->type == kInstTE) {
          // The text group is tested here, so texts handed back need no further group test;
          // symbols pass without one.
          if (settings.IsTextGroupOn(static_cast<const InstTX*>(inst.get())->textGroup)) {
            out.texts.push_back(std::move(inst));
          }
        } else if (inst->type == kInstSY || inst->type == kInstSYA) {
          out.centred.push_back(std::move(inst));
        }
      }
    }
    return;
  }
  // Line work in the style itself takes precedence: SLCONS and SYMINS supply a boundary only when
  // the style has none.
  const bool hasLine = HoldsType(style, {kInstLS, kInstLC});
  if (hasLine) drawer.AddFeatureList(3, true, priority, &style, featureRef);
  if (id == kCspSlcons) {
    if (!hasLine) drawer.SlconsLineStyle(priority);
  } else if (id == kCspSymins) {
    InstructionList result;
    drawer.ApplySymins(result);
    InstructionList boundary;
    for (auto& inst : result) {
      if (inst->type == kInstAC || inst->type == kInstAP) {
        // Fills are handed back even when the style has its own line work.
        out.fills.push_back(std::move(inst));
      } else if (!hasLine && (inst->type == kInstLS || inst->type == kInstLC)) {
        boundary.push_back(std::move(inst));
      }
    }
    // With no boundary instructions this makes no list, and the call below does nothing.
    SharedListUse shared(drawer, std::move(boundary));
    shared.AddAll(3, true, priority, featureRef);
  }
}

}  // namespace Vantir
