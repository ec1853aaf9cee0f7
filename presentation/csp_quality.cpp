// Shoreline constructions (SLCONS) and quality of position (QUALIN on lines, QUAPNT on points and
// areas): line styles in CSTLN, low-accuracy edges drawn with LOWACC21, the LOWACC01 point mark.
#include "chartdata/cell_geometry.h"
#include "presentation/csp_drawer.h"
#include "presentation/csp_feature.h"
#include "presentation/csp_instructions.h"
#include "presentation/csp_procedures.h"
#include "presentation/csp_table.h"
#include "presentation/display_settings.h"

namespace Vantir {

namespace {

// Picks line styles for shorelines and coastlines and sorts edges by positional accuracy. Each
// drawing method prepares two instruction lists, one normal and one using LOWACC21, wraps them in
// SharedListUse objects on the drawer, and hands each drawn edge to one of them. The choice rests
// on the low four bits of the edge flag: 2 to 9 is low accuracy, while 0, 1 or 10 is normal.
// QualityOfPointSymbol applies the same test to points and area edges but returns a symbol.
std::unique_ptr<InstLS> ShorelineLineStyle() {
  int32_t v = 0;
  // The order sets precedence: CONDTN 1 or 2 gives a dashed line whatever CATSLC and WATLEV hold.
  // Reusing v is fine because it is examined only after a successful read.
  if (CspAttributeInt("CONDTN", &v) && (v == 1 || v == 2)) return MakeLS(kLineDashed, 1, "CSTLN");
  if (CspAttributeInt("CATSLC", &v) && (v == 6 || v == 15 || v == 16)) return MakeLS(kLineSolid, 4, "CSTLN");
  if (CspAttributeInt("WATLEV", &v)) {
    if (v == 2) return MakeLS(kLineSolid, 2, "CSTLN");
    if (v == 3 || v == 4) return MakeLS(kLineDashed, 2, "CSTLN");
  }
  return MakeLS(kLineSolid, 2, "CSTLN");
}

// `first` followed by copies of `others`, in drawing order (stable, so `first` stays ahead of
// copied instructions of its rank).
InstructionList WithCopies(InstructionList first, const InstructionList& others) {
  for (const auto& inst : others) {
    // Cloning is needed because `others` stays with the caller and is copied twice, once for each
    // accuracy list. Null entries are skipped.
    if (inst) first.push_back(inst->Clone());
  }
  SortByDrawingOrder(first);
  return first;
}

// Hands every drawn line edge to the normal or the low-accuracy list.
void AddLineEdges(SharedListUse& normal, SharedListUse& low, uint8_t priority, uint32_t featureRef) {
  const LineData& lines = CurrentLineData();
  for (int32_t i = 0; i < lines.EdgeCount(); ++i) {
    const uint8_t flags = lines.EdgeFlag(i);
    // Must precede the accuracy choice, so that a hidden edge enters neither list.
    if (flags & kEdgeNotDrawn) continue;
    SharedListUse& use = IsLowAccuracy(flags) ? low : normal;
    use.AddEdge(lines.EdgeOffset(i), uint32_t(lines.EdgeSize(i)), false, (flags & kEdgeReversed) != 0, priority,
                featureRef);
  }
}

}  // namespace

// The line style replaces nothing in `others`: both lists carry copies of those instructions, so
// they apply to an edge whatever its accuracy. If LOWACC21 is missing, low-accuracy edges still
// get the copies.
void CspDrawer::ApplySlcons(uint8_t priority, const InstructionList& others, uint32_t featureRef) {
  InstructionList normal;
  AppendIfMade(normal, ShorelineLineStyle());
  InstructionList low;
  AppendIfMade(low, MakeLC("LOWACC21"));
  SharedListUse normalUse(*this, WithCopies(std::move(normal), others));
  SharedListUse lowUse(*this, WithCopies(std::move(low), others));
  AddLineEdges(normalUse, lowUse, priority, featureRef);
}

// Area counterpart of ApplySlcons: it walks the area's edges, takes no further instructions and
// passes 0 as the feature reference.
void CspDrawer::SlconsLineStyle(uint8_t priority) {
  InstructionList normal;
  AppendIfMade(normal, ShorelineLineStyle());
  InstructionList low;
  AppendIfMade(low, MakeLC("LOWACC21"));
  SharedListUse normalUse(*this, std::move(normal));
  SharedListUse lowUse(*this, std::move(low));
  const AreaData& areas = CurrentAreaData();
  for (int32_t i = 0; i < areas.EdgeCount(); ++i) {
    const uint8_t flags = areas.EdgeFlag(i);
    // An edge that is hidden or does not bound the area is skipped; either flag is enough.
    if (flags & (kEdgeNotDrawn | kEdgeNotAreaBoundary)) continue;
    SharedListUse& use = IsLowAccuracy(flags) ? lowUse : normalUse;
    use.AddEdge(areas.EdgeOffset(i), uint32_t(areas.EdgeSize(i)), true, (flags & kEdgeReversed) != 0, priority, 0);
  }
}

void CspDrawer::ApplyQualin(int32_t objectCode, uint8_t priority, const InstructionList& others,
                            uint32_t featureRef) {
  InstructionList normal;
  int32_t radar = 0;
  const int32_t coastline = CspSymbols().coalneCode;
  // The zero test keeps an object code of 0 from matching a coastline code that is itself 0.
  // CONRAD is read only for coastlines.
  if (coastline != 0 && objectCode == coastline && CspAttributeInt("CONRAD", &radar) && radar == 1) {
    // Appended before the 1-wide line, and the stable sort keeps that order between equal ranks,
    // so the 3-wide line comes first and does not cover the thin one.
    AppendIfMade(normal, MakeLS(kLineSolid, 3, "CHMGF"));
  }
  AppendIfMade(normal, MakeLS(kLineSolid, 1, "CSTLN"));
  InstructionList low;
  AppendIfMade(low, MakeLC("LOWACC21"));
  SharedListUse normalUse(*this, WithCopies(std::move(normal), others));
  SharedListUse lowUse(*this, WithCopies(std::move(low), others));
  AddLineEdges(normalUse, lowUse, priority, featureRef);
}

std::unique_ptr<InstSY> QualityOfPointSymbol(uint8_t primitive) {
  bool on = false;
  // The group must be both listed and on; this is settled before any geometry or flags are read.
  if (!CspSettings().FindViewingGroup(31011, on) || !on) return nullptr;
  if (primitive == 1) {
    // Relies on the point flag byte having been set for this point beforehand.
    return IsLowAccuracy(CurrentPointFlags()) ? MakeSY("LOWACC01") : nullptr;
  }
  if (primitive == 3) {
    const AreaData& areas = CurrentAreaData();
    for (int32_t i = 0; i < areas.EdgeCount(); ++i) {
      // One low-accuracy edge is enough to mark the whole area, and the search stops there. Edges
      // flagged as not drawn count too.
      if (IsLowAccuracy(areas.EdgeFlag(i))) return MakeSY("LOWACC01");
    }
  }
  return nullptr;
}

}  // namespace Vantir
