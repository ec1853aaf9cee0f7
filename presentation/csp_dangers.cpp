// Dangers to navigation: obstructions and rocks (OBSTRN), wrecks (WRECKS), the least depth around
// an object (DEPVAL) and the isolated-danger test against the safety contour (UDWHAZ).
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

// Turns the current feature's attributes and surrounding depths into drawing instructions for
// obstructions, rocks and wrecks. Both Apply methods first settle a depth and run the
// isolated-danger test, whose overrides change the context; only then do they ask whether the
// feature is displayed, and last they choose symbols, fills and lines. Instructions for the object
// as a whole go to the context's output, those for edges through SharedListUse. The feature and
// its geometry come from shared current state, which must be set before a call.
const ExtraDepthList* SurroundingDepths() {
  const FeatureExtra* extra = FeatureRecord::Current().Extra();
  // The kind check is what makes the cast below valid. An empty list also gives null, so callers
  // may take the first depth without a test.
  if (!extra || extra->kind != 3) return nullptr;
  const auto* depths = static_cast<const ExtraDepthList*>(extra);
  return depths->depths.empty() ? nullptr : depths;
}

int32_t IntOrZero(const char* acronym) {
  int32_t v = 0;
  if (!CspAttributeInt(acronym, &v)) v = 0;
  return v;
}

// The attributes every danger procedure reads, with the depth it is tested at.
struct DangerAttributes {
  int32_t catobs = 0;
  int32_t catwrk = 0;
  int32_t watlev = 0;
  bool watlevGiven = false;
  bool catwrkGiven = false;
  bool valsouGiven = false;
  double valsou = 0.0;
  double depth = 0.0;

  // Means something only with valsouGiven, since the default 0.0 counts as shallow too. A sounding
  // of exactly 20.0 is shallow.
  bool ValsouShallow() const { return valsou < 20.0 || NearlyEqual(valsou, 20.0); }
};

DangerAttributes ReadDangerAttributes() {
  DangerAttributes a;
  std::string text;
  a.catobs = IntOrZero("CATOBS");
  // An attribute that is present but empty counts as not given, and its code is then 0, which no
  // later test matches.
  a.watlevGiven = CspAttributeText("WATLEV", &text) && !text.empty();
  a.watlev = a.watlevGiven ? LeadingInt(text) : 0;
  a.catwrkGiven = CspAttributeText("CATWRK", &text) && !text.empty();
  a.catwrk = a.catwrkGiven ? LeadingInt(text) : 0;
  a.valsouGiven = CspAttributeNumber("VALSOU", &a.valsou);
  return a;
}

// SYS with the digits of VALSOU, or null.
std::unique_ptr<InstSYS> ObjectSounding(double valsou, bool lowAccuracyIn) {
  bool swept = false;
  bool low = false;
  SoundingQualityFlags(lowAccuracyIn, &swept, &low);
  std::vector<int16_t> digits;
  FormatSoundingDigits(valsou, swept, low, digits);
  return MakeSYS(digits);
}

bool AnyAreaEdgeLowAccuracy() {
  const AreaData& areas = CurrentAreaData();
  // An area has one sounding but many edges, so a single low-accuracy edge marks it, even an edge
  // that is not drawn.
  for (int32_t i = 0; i < areas.EdgeCount(); ++i) {
    if (IsLowAccuracy(areas.EdgeFlag(i))) return true;
  }
  return false;
}

// Runs the isolated-danger test and applies its overrides to the context.
void ApplyDangerTest(double depth, ProcedureContext& context, IsolatedDangerResult& result) {
  IsolatedDangerCheck(depth, result);
  // 255 and INT32_MAX mean that the test set nothing. Zero cannot serve for that, because a scale
  // minimum of 0 is a real override.
  if (result.priority != 255) context.priority = result.priority;
  if (result.displayCategory != 255) context.displayCategory = result.displayCategory;
  if (result.viewingGroup != INT32_MAX) context.viewingGroup = result.viewingGroup;
  if (result.scaleMinimum != INT32_MAX) context.scaleMinimum = result.scaleMinimum;
}

// The seabed depth around an object, when the cell gives one.
struct SeabedDepth {
  double depth = 0.0;
  bool absent = true;
};

// Depth of an obstruction or rock with neither VALSOU nor a least depth below it.
double ObstructionDepthWithoutSounding(const DangerAttributes& a, const SeabedDepth&) {
  // The order matters: CATOBS 6 wins over WATLEV. With a safety contour of 0, a depth of 0.0 still
  // goes on to the surrounding depths in the danger test, while 0.01 is already too deep. The
  // fallback of -15.0 passes for any contour from -15 down.
  if (a.catobs == 6) return 0.01;
  if (a.watlev == 5) return 0.0;
  if (a.watlev == 3) return 0.01;
  return -15.0;
}

// Depth of a wreck with neither VALSOU nor a least depth below it: a non-dangerous wreck
// (CATWRK 1) is taken 66 m above the seabed around it, but never shallower than 20.1 m.
double WreckDepthWithoutSounding(const DangerAttributes& a, const SeabedDepth& seabed) {
  if (a.catwrkGiven) {
    if (a.catwrk != 1) return -15.0;
    // A seabed of 90 gives 24, which is used; one of 80 gives 14, which is raised to 20.1.
    const double below = seabed.depth - 66.0;
    if (!seabed.absent && (below > 20.1 || NearlyEqual(below, 20.1))) return below;
    return 20.1;
  }
  return (a.watlevGiven && (a.watlev == 3 || a.watlev == 5)) ? 0.0 : -15.0;
}

using DepthWithoutSounding = double (*)(const DangerAttributes&, const SeabedDepth&);

// Reads the danger's attributes into `a` and runs the isolated-danger test at its depth: VALSOU
// when given (the object then belongs to viewing group 34051), else the least depth below the
// object, else what `depthWithoutSounding` makes of the attributes and the seabed around. The
// test's overrides go into the context and its symbol into `danger`.
void TestDangerAtItsDepth(DepthWithoutSounding depthWithoutSounding, ProcedureContext& context, DangerAttributes& a,
                          IsolatedDangerResult& danger) {
  a = ReadDangerAttributes();
  if (a.valsouGiven) {
    a.depth = a.valsou;
    // Set before the test, so that a viewing group from the test replaces it.
    context.viewingGroup = 34051;
  } else {
    double least = 0.0;
    bool leastAbsent = true;
    SeabedDepth seabed;
    LeastDepthBelowObject(&least, &leastAbsent, &seabed.depth, &seabed.absent);
    a.depth = leastAbsent ? depthWithoutSounding(a, seabed) : least;
  }
  ApplyDangerTest(a.depth, context, danger);
}

}  // namespace

void LeastDepthBelowObject(double* leastDepth, bool* leastAbsent, double* seabedDepth, bool* seabedAbsent) {
  *leastDepth = 0.0;
  *leastAbsent = true;
  *seabedDepth = 0.0;
  *seabedAbsent = true;
  const ExtraDepthList* around = SurroundingDepths();
  // Only this function heeds the flag; the isolated-danger test uses the list whatever its flag.
  if (!around || around->flag != 0) return;
  double least = around->depths.front();
  for (double d : around->depths) least = d < least ? d : least;
  *seabedDepth = least;
  *seabedAbsent = false;
  const int32_t watlev = IntOrZero("WATLEV");
  const int32_t expsou = IntOrZero("EXPSOU");
  // With depths 12, 8 and 30, the seabed depth is 8. The least depth is 8 too if WATLEV is 3 and
  // EXPSOU is 1 or 3; otherwise it stays absent and the caller falls back on the attributes.
  if (watlev == 3 && (expsou == 1 || expsou == 3)) {
    *leastDepth = least;
    *leastAbsent = false;
  }
}

// Looks for water at least as deep as the contour around the object first, and for shallower water
// only if there is none and the setting asks for it. With a contour of 10 and an object at 4,
// depths 5 and 15 around it give category 1 and group 14010; depths 2 and 8 give category 2 and
// group 24020 when shallow dangers are on. An object at 12 is left alone, one at exactly 10 is
// not.
void IsolatedDangerCheck(double depth, IsolatedDangerResult& r) {
  r = IsolatedDangerResult();
  const DisplaySettings& s = CspSettings();
  const double safety = s.safetyContour;
  if (depth > safety) return;
  const ExtraDepthList* around = SurroundingDepths();
  if (!around) return;
  int32_t watlev = 0;
  const bool drying = CspAttributeInt("WATLEV", &watlev) && (watlev == 1 || watlev == 2);
  bool deepWater = false;
  for (double v : around->depths) deepWater = deepWater || v > safety || NearlyEqual(v, safety);
  if (deepWater) {
    r.displayCategory = 1;
    // A drying object changes category and group but is not marked as a danger, so it keeps its
    // ordinary symbol and priority.
    if (drying) {
      r.viewingGroup = 14050;
      return;
    }
    r.danger = true;
    r.priority = 8;
    r.viewingGroup = 14010;
    r.symbol = MakeSY("ISODGR01");
    if (s.isolatedDangerNoScaleMin) r.scaleMinimum = 0;
    return;
  }
  if (!s.shallowDangers) return;
  bool shallowWater = false;
  // Negative depths do not count: if all the depths around are below zero, nothing is overridden.
  for (double v : around->depths) shallowWater = shallowWater || ((v > 0.0 || NearlyEqual(v, 0.0)) && v < safety);
  if (!shallowWater) return;
  r.displayCategory = 2;
  if (drying) {
    r.viewingGroup = 24050;
    return;
  }
  r.danger = true;
  r.priority = 8;
  r.viewingGroup = 24020;
  r.symbol = MakeSY("ISODGR01");
}

bool CspDrawer::ApplyObstrn(int32_t objectCode, uint8_t primitive, ProcedureContext& context) {
  if (primitive < 1 || primitive > 3) return false;
  const CspSymbolTable& table = CspSymbols();
  // The test for 0 keeps an object code of 0 from matching a table code that is 0 as well.
  const bool rock = objectCode != 0 && objectCode == table.uwtrocCode;
  if (!rock && (objectCode == 0 || objectCode != table.obstrnCode)) return false;

  DangerAttributes a;
  IsolatedDangerResult danger;
  TestDangerAtItsDepth(ObstructionDepthWithoutSounding, context, a, danger);
  // Has to follow the danger test, which may have changed all three values. The context keeps
  // those changes even when this returns false.
  if (!IsFeatureDisplayed(context.displayCategory, context.scaleMinimum, context.viewingGroup)) return false;
  std::unique_ptr<InstSY> q = QualityOfPointSymbol(primitive);
  InstructionList& out = context.output;

  if (primitive == 1) {
    if (danger.danger) {
      AppendIfMade(out, std::move(danger.symbol));
      AppendIfMade(out, std::move(q));
      return true;
    }
    const char* symbol = nullptr;
    bool sounding = a.valsouGiven;
    const bool dry45 = a.watlev == 4 || a.watlev == 5;
    // A sounding deeper than 20 decides the symbol before the kind of object or WATLEV is looked
    // at.
    if (a.valsouGiven && !a.ValsouShallow()) {
      symbol = "DANGER02";
    } else if (rock) {
      if (a.watlev == 3) {
        symbol = a.valsouGiven ? "DANGER01" : "UWTROC03";
      } else if (dry45) {
        symbol = "UWTROC04";
        // The digits are dropped even when VALSOU is given: a rock with 1.5 and WATLEV 4 shows
        // UWTROC04 alone, but with WATLEV 3 it shows DANGER01 and the digits.
        sounding = false;
      } else {
        symbol = a.valsouGiven ? "DANGER01" : "UWTROC04";
      }
    } else if (a.catobs == 6) {
      symbol = a.valsouGiven ? "DANGER01" : "OBSTRN01";
    } else if (a.watlev == 1 || a.watlev == 2) {
      symbol = "OBSTRN11";
      sounding = false;
    } else if (a.watlev == 3) {
      symbol = a.valsouGiven ? "DANGER01" : "OBSTRN01";
    } else if (dry45) {
      symbol = a.valsouGiven ? "DANGER03" : "OBSTRN03";
    } else {
      symbol = a.valsouGiven ? "DANGER01" : "OBSTRN01";
    }
    AppendIfMade(out, MakeSY(symbol));
    if (sounding) AppendIfMade(out, ObjectSounding(a.valsou, IsLowAccuracy(CurrentPointFlags())));
    AppendIfMade(out, std::move(q));
    return true;
  }

  if (primitive == 2) {
    const LineData& lines = CurrentLineData();
    for (int32_t i = 0; i < lines.EdgeCount(); ++i) {
      const uint8_t flags = lines.EdgeFlag(i);
      if (flags & kEdgeNotDrawn) continue;
      const bool low = IsLowAccuracy(flags);
      InstructionList list;
      // Accuracy can differ from edge to edge, so each edge gets a list of its own, and low
      // accuracy outranks the depth in choosing the line.
      if (low) {
        AppendIfMade(list, MakeLC(danger.danger ? "LOWACC41" : "LOWACC31"));
      } else if (danger.danger || !a.valsouGiven || a.ValsouShallow()) {
        AppendIfMade(list, MakeLS(kLineDotted, 2, "CHBLK"));
      } else {
        AppendIfMade(list, MakeLS(kLineDashed, 2, "CHBLK"));
      }
      if (danger.danger) {
        // Cloned because several edges may need it; moving it would leave the symbol on the first
        // drawn edge only.
        if (danger.symbol) list.push_back(danger.symbol->Clone());
      } else if (a.valsouGiven) {
        AppendIfMade(list, ObjectSounding(a.valsou, low));
      }
      SharedListUse shared(*this, std::move(list));
      shared.AddEdge(lines.EdgeOffset(i), uint32_t(lines.EdgeSize(i)), false, (flags & kEdgeReversed) != 0,
                     context.priority, 0);
    }
    return true;  // the danger symbol itself is freed with `danger`
  }

  // Area.
  {
    // Held apart from the fills because it is drawn along the edges, through the shared list
    // below, and not as part of the output.
    std::unique_ptr<InstLS> boundary;
    if (danger.danger) {
      AppendIfMade(out, MakeAC("DEPVS"));
      AppendIfMade(out, MakeAP("FOULAR01"));
      AppendIfMade(out, std::move(danger.symbol));
      boundary = MakeLS(kLineDotted, 2, "CHBLK");
    } else if (a.valsouGiven) {
      boundary = a.ValsouShallow() ? MakeLS(kLineDotted, 2, "CHBLK") : MakeLS(kLineDashed, 2, "CHGRD");
      AppendIfMade(out, ObjectSounding(a.valsou, AnyAreaEdgeLowAccuracy()));
    } else if (a.catobs == 6) {
      AppendIfMade(out, MakeAP("FOULAR01"));
      boundary = MakeLS(kLineDotted, 2, "CHBLK");
    } else if (a.watlev == 1 || a.watlev == 2) {
      AppendIfMade(out, MakeAC("CHBRN"));
      boundary = MakeLS(kLineSolid, 2, "CSTLN");
    } else if (a.watlev == 4) {
      AppendIfMade(out, MakeAC("DEPIT"));
      boundary = MakeLS(kLineDashed, 2, "CSTLN");
    } else {
      AppendIfMade(out, MakeAC("DEPVS"));
      boundary = MakeLS(kLineDotted, 2, "CHBLK");
    }
    AppendIfMade(out, std::move(q));
    InstructionList list;
    AppendIfMade(list, std::move(boundary));
    SharedListUse shared(*this, std::move(list));
    shared.AddAll(3, true, context.priority, 0);
  }
  return true;
}

bool CspDrawer::ApplyWrecks(uint8_t primitive, ProcedureContext& context) {
  if (primitive != 1 && primitive != 3) return false;
  DangerAttributes a;
  IsolatedDangerResult danger;
  TestDangerAtItsDepth(WreckDepthWithoutSounding, context, a, danger);
  if (!IsFeatureDisplayed(context.displayCategory, context.scaleMinimum, context.viewingGroup)) return false;
  std::unique_ptr<InstSY> q = QualityOfPointSymbol(primitive);
  InstructionList& out = context.output;

  if (primitive == 1) {
    if (danger.danger) {
      AppendIfMade(out, std::move(danger.symbol));
    } else if (a.valsouGiven) {
      AppendIfMade(out, MakeSY(a.ValsouShallow() ? "DANGER01" : "DANGER02"));
      AppendIfMade(out, ObjectSounding(a.valsou, IsLowAccuracy(CurrentPointFlags())));
    } else {
      const char* symbol = "WRECKS05";
      // CATWRK 1 counts only together with WATLEV 3, whereas 4 or 5 gives WRECKS01 whatever WATLEV
      // says. With neither attribute the default stays.
      if (a.catwrk == 1 && a.watlev == 3) {
        symbol = "WRECKS04";
      } else if (a.catwrk == 2 && a.watlev == 3) {
        symbol = "WRECKS05";
      } else if (a.catwrk == 4 || a.catwrk == 5) {
        symbol = "WRECKS01";
      } else if (a.watlev == 1 || a.watlev == 2 || a.watlev == 4 || a.watlev == 5) {
        symbol = "WRECKS01";
      }
      AppendIfMade(out, MakeSY(symbol));
    }
    AppendIfMade(out, std::move(q));
    return true;
  }

  const AreaData& areas = CurrentAreaData();
  for (int32_t i = 0; i < areas.EdgeCount(); ++i) {
    const uint8_t flags = areas.EdgeFlag(i);
    // Edges that do not bound the area get no line, even if they are drawn otherwise.
    if (flags & (kEdgeNotDrawn | kEdgeNotAreaBoundary)) continue;
    InstructionList list;
    if (IsLowAccuracy(flags)) {
      AppendIfMade(list, MakeLC("LOWACC41"));
    } else if (danger.danger || (a.valsouGiven && a.ValsouShallow())) {
      AppendIfMade(list, MakeLS(kLineDotted, 2, "CHBLK"));
    } else if (a.valsouGiven) {
      AppendIfMade(list, MakeLS(kLineDashed, 2, "CHBLK"));
    } else if (a.watlev == 1 || a.watlev == 2) {
      AppendIfMade(list, MakeLS(kLineSolid, 2, "CSTLN"));
    } else if (a.watlev == 4) {
      AppendIfMade(list, MakeLS(kLineDashed, 2, "CSTLN"));
    } else {
      AppendIfMade(list, MakeLS(kLineDotted, 2, "CSTLN"));
    }
    SharedListUse shared(*this, std::move(list));
    shared.AddEdge(areas.EdgeOffset(i), uint32_t(areas.EdgeSize(i)), true, (flags & kEdgeReversed) != 0,
                   context.priority, 0);
  }
  // Only a wreck without VALSOU gets a fill, and it keeps that fill under a danger symbol. With
  // VALSOU there is either the danger symbol or the digits, not both.
  if (!a.valsouGiven) {
    AppendIfMade(out, MakeAC((a.watlev == 1 || a.watlev == 2) ? "CHBRN" : a.watlev == 4 ? "DEPIT" : "DEPVS"));
    if (danger.danger) AppendIfMade(out, std::move(danger.symbol));
  } else if (danger.danger) {
    AppendIfMade(out, std::move(danger.symbol));
  } else {
    AppendIfMade(out, ObjectSounding(a.valsou, AnyAreaEdgeLowAccuracy()));
  }
  AppendIfMade(out, std::move(q));
  return true;
}

}  // namespace Vantir
