// Restricted areas: the centred restriction symbol and the boundary of restricted areas.
#include "chartdata/feature_record.h"
#include "presentation/csp_drawer.h"
#include "presentation/csp_feature.h"
#include "presentation/csp_instructions.h"
#include "presentation/csp_procedures.h"
#include "presentation/csp_table.h"
#include "presentation/display_settings.h"

namespace Vantir {

namespace {

// The five restriction groups kEntry to kInformation don't overlap, and their order here is the
// order in which the code below tests them. A list with values from several groups is therefore
// classed by the first group that matches. ValueSet packs the values into 32 bits, one bit for
// each attribute value.
constexpr uint32_t kEntry = ValueSet({7, 8, 14});
constexpr uint32_t kAnchoring = ValueSet({1, 2});
constexpr uint32_t kFishing = ValueSet({3, 4, 5, 6, 24});
constexpr uint32_t kOther = ValueSet({13, 16, 17, 23, 25, 26, 27});
constexpr uint32_t kInformation = ValueSet({9, 10, 11, 12, 15, 18, 19, 20, 21, 22});
// The two category sets don't overlap either, but CATREA is a list, so one feature can match both.
constexpr uint32_t kCategory61 = ValueSet({1, 8, 9, 12, 14, 18, 19, 21, 24, 25, 26});
constexpr uint32_t kCategory71 = ValueSet({4, 5, 6, 7, 10, 20, 22, 23});

// Restrictions beyond the group's own that make a group's "61" symbol.
constexpr uint32_t kBeyondEntry = ValueSet({1, 2, 3, 4, 5, 6, 13, 16, 17, 23, 24, 25, 26, 27});
// This is the union of kFishing and kOther, just as the entry set above adds kAnchoring to them
// and the fishing set below is kOther alone. A value added to one of those groups has to be added
// to these sets too.
constexpr uint32_t kBeyondAnchoring = ValueSet({3, 4, 5, 6, 13, 16, 17, 23, 24, 25, 26, 27});
constexpr uint32_t kBeyondFishing = ValueSet({13, 16, 17, 23, 25, 26, 27});
// In restricted areas 24 (no trawling) also counts as beyond the fishing group.
constexpr uint32_t kBeyondFishingArea = ValueSet({13, 16, 17, 23, 24, 25, 26, 27});

}  // namespace

// Tests the groups from strictest to mildest, then picks the suffix from what else is in the list.
// With {7, 1} the entry group wins and 1 lies beyond it, giving ENTRES61; {7, 9} gives ENTRES71
// and {7} alone ENTRES51. An empty set, or one with no grouped value, keeps RSRDEF51.
std::unique_ptr<InstSY> RestrictionSymbol(uint32_t r) {
  const char* symbol = "RSRDEF51";
  if (HasAny(r, kEntry)) {
    symbol = HasAny(r, kBeyondEntry) ? "ENTRES61" : HasAny(r, kInformation) ? "ENTRES71" : "ENTRES51";
  } else if (HasAny(r, kAnchoring)) {
    symbol = HasAny(r, kBeyondAnchoring) ? "ACHRES61" : HasAny(r, kInformation) ? "ACHRES71" : "ACHRES51";
  } else if (HasAny(r, kFishing)) {
    symbol = HasAny(r, kBeyondFishing) ? "FSHRES61" : HasAny(r, kInformation) ? "FSHRES71" : "FSHRES51";
  } else if (HasAny(r, kOther)) {
    symbol = HasAny(r, kInformation) ? "CTYARE71" : "CTYARE51";
  } else if (HasAny(r, kInformation)) {
    symbol = "INFARE51";
  }
  return MakeSY(symbol);
}

// Follows the same order of groups as RestrictionSymbol, but CATREA can also raise the suffix:
// RESTRN {1} with a category from kCategory61 gives ACHRES61 instead of ACHRES51.
void CspDrawer::ApplyResare(InstructionList& out, uint8_t& priority) {
  uint32_t r = 0;
  uint32_t c = 0;
  const bool hasRestrictions = CspListAttribute("RESTRN", &r);
  const bool hasCategory = CspListAttribute("CATREA", &c);
  const bool c61 = hasCategory && HasAny(c, kCategory61);
  const bool c71 = hasCategory && HasAny(c, kCategory71);

  const char* symbol = "RSRDEF51";
  const char* boundary = "CTYARE51";
  // Without RESTRN the category alone picks the symbol, and priority keeps the caller's value. It
  // also stays unchanged when the restrictions are merely informative or in no group.
  if (!hasRestrictions) {
    if (c61 && c71) {
      symbol = "CTYARE71";
    } else if (c61) {
      symbol = "CTYARE51";
    } else if (c71) {
      symbol = "INFARE51";
    }
  } else if (HasAny(r, kEntry)) {
    priority = 6;
    symbol = (HasAny(r, kBeyondEntry) || c61)         ? "ENTRES61"
             : (HasAny(r, kInformation) || c71)       ? "ENTRES71"
                                                      : "ENTRES51";
  } else if (HasAny(r, kAnchoring)) {
    priority = 6;
    boundary = "ACHRES51";
    symbol = (HasAny(r, kBeyondAnchoring) || c61) ? "ACHRES61"
             : (HasAny(r, kInformation) || c71)       ? "ACHRES71"
                                                      : "ACHRES51";
  } else if (HasAny(r, kFishing)) {
    priority = 6;
    boundary = "FSHRES51";
    // With RESTRN {24} this gives FSHRES61, where RestrictionSymbol gives FSHRES51 for the same
    // list.
    symbol = (HasAny(r, kBeyondFishingArea) || c61)   ? "FSHRES61"
             : (HasAny(r, kInformation) || c71)       ? "FSHRES71"
                                                      : "FSHRES51";
  } else if (HasAny(r, kOther)) {
    priority = 6;
    symbol = (HasAny(r, kInformation) || c71) ? "CTYARE71" : "CTYARE51";
  } else if (HasAny(r, kInformation)) {
    symbol = "INFARE51";
  }
  AppendIfMade(out, MakeSY(symbol));

  InstructionList line;
  if (CspSettings().symbolizedBoundaries) {
    AppendIfMade(line, MakeLC(boundary));
  } else {
    AppendIfMade(line, MakeLS(kLineDashed, 2, "CHMGD"));
  }
  // The boundary list is handed over only now because priority is passed along with it, and the
  // branches above may have set it to 6.
  SharedListUse shared(*this, std::move(line));
  shared.AddAll(3, true, priority, 0);
}

}  // namespace Vantir
