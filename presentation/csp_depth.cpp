// Depth areas (DEPARE with its depth-band fill SEABED, dredged areas, safety-contour edges) and
// depth contours (DEPCNT).
#include "chartdata/cell_geometry.h"
#include "chartdata/feature_extra.h"
#include "chartdata/feature_record.h"
#include "presentation/csp_drawer.h"
#include "presentation/csp_feature.h"
#include "presentation/csp_instructions.h"
#include "presentation/csp_procedures.h"
#include "presentation/csp_table.h"
#include "presentation/display_settings.h"

namespace Vantir {

namespace {

// a > x, or a equals x within 1e-6.
bool Reaches(double a, double x) { return a > x || NearlyEqual(a, x); }

}  // namespace

// Each test that passes overwrites the colour of the one before, so the deepest matching band wins
// and the order of the tests matters. With four shades and contours 5, 10 and 20, the range 5 to
// 10 ends as DEPMS, 10 to 20 as DEPMD and 20 to 30 as DEPDW. The upper bound must lie strictly
// beyond the contour, so 10 to 10 stays DEPMS.
void SeabedFill(double a, double b, InstructionList& out) {
  const DisplaySettings& s = CspSettings();
  const char* colour = "DEPIT";
  bool shallow = true;
  if (Reaches(a, 0.0) && b > 0.0) colour = "DEPVS";
  if (s.twoShades) {
    if (Reaches(a, s.safetyContour) && b > s.safetyContour) {
      colour = "DEPDW";
      shallow = false;
    }
  } else {
    if (Reaches(a, s.shallowContour) && b > s.shallowContour) colour = "DEPMS";
    if (Reaches(a, s.safetyContour) && b > s.safetyContour) {
      colour = "DEPMD";
      shallow = false;
    }
    if (Reaches(a, s.deepContour) && b > s.deepContour) {
      colour = "DEPDW";
      shallow = false;
    }
  }
  AppendIfMade(out, MakeAC(colour));
  // Only bands that reach the safety contour clear the shallow flag, so DEPMS still gets the
  // pattern.
  if (s.shallowPattern && shallow) AppendIfMade(out, MakeAP("DIAMOND1"));
}

void CspDrawer::ApplyDepare(bool fill, uint8_t priority, bool safetyEdges, int32_t objectCode, InstructionList& out) {
  const CspSymbolTable& table = CspSymbols();
  // Zero is refused before the comparison, so a table code of 0 can't match an object without a
  // class.
  if (objectCode == 0 || (objectCode != table.depareCode && objectCode != table.drgareCode)) return;
  double drval1 = -1.0;
  if (!CspAttributeNumber("DRVAL1", &drval1)) drval1 = -1.0;
  double drval2 = 0.0;
  // The small step keeps the range from being empty: a lone DRVAL1 of 10 gives 10 to 10.01, which
  // passes the strict upper test at a contour of 10. With both values absent the range is -1 to
  // -0.99, which stays DEPIT.
  if (!CspAttributeNumber("DRVAL2", &drval2)) drval2 = drval1 + 0.01;

  if (fill) {
    SeabedFill(drval1, drval2, out);
    if (objectCode == table.drgareCode) {
      AppendIfMade(out, MakeAP("DRGARE01"));
      InstructionList boundary;
      AppendIfMade(boundary, MakeLS(kLineDashed, 1, "CHGRF"));
      SharedListUse shared(*this, std::move(boundary));
      shared.AddAll(3, true, priority, 0);
      uint32_t restrictions = 0;
      if (CspListAttribute("RESTRN", &restrictions)) AppendIfMade(out, RestrictionSymbol(restrictions));
    }
  }

  if (!safetyEdges) return;
  const FeatureExtra* extra = FeatureRecord::Current().Extra();
  // The kind must be tested first, since the cast to the edge depth table is unchecked.
  if (extra && extra->kind == 4) DrawSafetyEdges(*static_cast<const ExtraEdgeDepths*>(extra), drval1);
}

void CspDrawer::DrawSafetyEdges(const ExtraEdgeDepths& table, double drval1) {
  const ExtraEdgeDepths* depths = &table;
  const AreaData& areas = CurrentAreaData();
  const int32_t n = areas.EdgeCount();
  // Codes are matched to edges by index, so a table with another edge count can't be applied and
  // nothing is drawn.
  if (n <= 0 || depths->edgeCount != n) return;

  const double safety = CspSettings().safetyContour;
  const size_t valueCount = depths->values.size();
  size_t next = 0;  // running value index, never past the values present
  std::vector<int16_t> digits;
  for (int32_t j = 0; j < n; ++j) {
    const uint8_t code = depths->EdgeCode(j);
    const size_t first = next;
    // Bits 0 and 1 of the code each announce one stored value, contour first. Codes 1 and 3 on two
    // edges read value 0, then values 1 and 2. The index advances before an edge can be skipped,
    // or later edges would read their neighbours' values.
    const size_t needed = size_t(code & 1) + size_t((code >> 1) & 1);
    if (needed > valueCount - next) break;  // the table ran out of values: no further edge is known
    next += needed;

    const uint8_t flags = areas.EdgeFlag(j);
    if (flags & (kEdgeNotDrawn | kEdgeNotAreaBoundary)) continue;

    const bool hasContour = (code & 1) != 0;
    double contour = 0.0;
    size_t at = first;
    if (hasContour) {
      contour = depths->values[at++];
      if (IsNotGiven(contour)) contour = 0.0;
    }
    bool isSafety = false;
    if (hasContour && NearlyEqual(contour, safety)) {
      isSafety = true;
    } else if (code & 2) {
      double d = depths->values[at];
      if (IsNotGiven(d)) d = -1.0;
      // The edge is a safety edge when the depths on its two sides fall on opposite sides of the
      // safety contour. With safety 10 and DRVAL1 5, a neighbour of 12 gives true and one of 7
      // false; a depth not given counts as -1, hence shallow.
      isSafety = (d < safety) != (drval1 < safety);
    } else if (code & 4) {
      // No depth is stored for this case, so only this area's own depth decides, and bit 3 vetoes
      // the edge.
      isSafety = (code & 8) == 0 && drval1 >= safety;
    }
    if (!isSafety) continue;

    InstructionList list;
    AppendIfMade(list, MakeLS(IsLowAccuracy(flags) ? kLineDashed : kLineSolid, 2, "DEPSC"));
    if (hasContour) {
      FormatContourLabelDigits(contour, digits);
      AppendIfMade(list, MakeSYS(digits));
    }
    // Leaving the loop body interns a list that was taken, so the next edge with the same line
    // style and label reuses it.
    SharedListUse shared(*this, std::move(list));
    // Priority is fixed at 8, whatever priority the area has.
    shared.AddEdge(areas.EdgeOffset(j), uint32_t(areas.EdgeSize(j)), false, (flags & kEdgeReversed) != 0, 8, 0);
  }
}

void CspDrawer::ApplyDepcnt(uint8_t priority) {
  std::unique_ptr<InstSYS> label;
  bool on = false;
  // The group must be both listed and on; an unlisted group gives no label.
  if (CspSettings().FindViewingGroup(33022, on) && on) {
    double value = 0.0;
    if (!CspAttributeNumber("VALDCO", &value)) value = 0.0;
    std::vector<int16_t> digits;
    FormatContourLabelDigits(value, digits);
    label = MakeSYS(digits);
  }
  // Each list owns its instructions, so the one label is cloned into both the solid and the dashed
  // list.
  auto build = [&label](uint8_t pattern) {
    InstructionList list;
    AppendIfMade(list, MakeLS(pattern, 1, "DEPCN"));
    if (label) list.push_back(label->Clone());
    return list;
  };
  std::unique_ptr<SharedListUse> solid;
  std::unique_ptr<SharedListUse> dashed;
  const LineData& lines = CurrentLineData();
  for (int32_t i = 0; i < lines.EdgeCount(); ++i) {
    const uint8_t flags = lines.EdgeFlag(i);
    if (flags & kEdgeNotDrawn) continue;
    const bool low = IsLowAccuracy(flags);
    std::unique_ptr<SharedListUse>& use = low ? dashed : solid;
    // Lists are built on first need and live to the end of the call, so all edges of equal
    // accuracy point at one list.
    if (!use) use = std::make_unique<SharedListUse>(*this, build(low ? kLineDashed : kLineSolid));
    use->AddEdge(lines.EdgeOffset(i), uint32_t(lines.EdgeSize(i)), false, (flags & kEdgeReversed) != 0, priority, 0);
  }
}

}  // namespace Vantir
