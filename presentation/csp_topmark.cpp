// Topmark symbols by shape, for floating and for fixed structures.
#include "chartdata/feature_extra.h"
#include "chartdata/feature_record.h"
#include "presentation/csp_feature.h"
#include "presentation/csp_instructions.h"
#include "presentation/csp_procedures.h"

namespace Vantir {

namespace {

// One row of the table below: the symbol names for the same shape on a floating and on a fixed
// structure.
struct TopmarkSymbols {
  const char* floating;
  const char* fixed;
};

// Indexed by TOPSHP 1..33.
constexpr TopmarkSymbols kTopmarks[34] = {
    {"TMARDEF2", "TMARDEF1"},                                                    // 0: default
    {"TOPMAR02", "TOPMAR22"}, {"TOPMAR04", "TOPMAR24"}, {"TOPMAR10", "TOPMAR30"},  // 1-3
    {"TOPMAR12", "TOPMAR32"}, {"TOPMAR13", "TOPMAR33"}, {"TOPMAR14", "TOPMAR34"},  // 4-6
    {"TOPMAR65", "TOPMAR85"}, {"TOPMAR17", "TOPMAR86"}, {"TOPMAR16", "TOPMAR36"},  // 7-9
    {"TOPMAR08", "TOPMAR28"}, {"TOPMAR07", "TOPMAR27"}, {"TOPMAR14", "TOPMAR14"},  // 10-12
    {"TOPMAR05", "TOPMAR25"}, {"TOPMAR06", "TOPMAR26"}, {"TMARDEF2", "TOPMAR88"},  // 13-15
    {"TMARDEF2", "TOPMAR87"}, {"TMARDEF2", "TMARDEF1"}, {"TOPMAR10", "TOPMAR30"},  // 16-18
    {"TOPMAR13", "TOPMAR33"}, {"TOPMAR14", "TOPMAR34"}, {"TOPMAR13", "TOPMAR33"},  // 19-21
    {"TOPMAR14", "TOPMAR34"}, {"TOPMAR14", "TOPMAR34"}, {"TOPMAR02", "TOPMAR22"},  // 22-24
    {"TOPMAR04", "TOPMAR24"}, {"TOPMAR10", "TOPMAR30"}, {"TOPMAR17", "TOPMAR86"},  // 25-27
    {"TOPMAR18", "TOPMAR89"}, {"TOPMAR02", "TOPMAR22"}, {"TOPMAR17", "TOPMAR86"},  // 28-30
    {"TOPMAR14", "TOPMAR14"}, {"TOPMAR10", "TOPMAR30"}, {"TMARDEF2", "TMARDEF1"},  // 31-33
};

}  // namespace

// Picks the row from TOPSHP and the column from the feature's extra record. Shape 5 gives TOPMAR13
// when floating and TOPMAR33 when fixed.
std::unique_ptr<InstSY> ApplyTopmar() {
  const FeatureExtra* extra = FeatureRecord::Current().Extra();
  // The kind has to be tested before the cast, since only kind 1 is read as an ExtraByte. A
  // feature with no extra record, or one of another kind, counts as fixed.
  const bool floating =
      extra && extra->kind == 1 && static_cast<const ExtraByte*>(extra)->value != 0;
  int32_t shape = 0;
  // A missing shape gets the question mark, unlike a shape that is present but unknown, which gets
  // the default topmark.
  if (!CspAttributeInt("TOPSHP", &shape)) return MakeSY("QUESMRK1");
  // Row 0 lets TOPSHP index the table directly and also serves values out of range: shape 40 on a
  // fixed structure gives TMARDEF1.
  const TopmarkSymbols& row = (shape >= 1 && shape <= 33) ? kTopmarks[shape] : kTopmarks[0];
  return MakeSY(floating ? row.floating : row.fixed);
}

}  // namespace Vantir
