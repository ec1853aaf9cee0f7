// Shared set-up of the conditional procedure tests: the real embedded library and object
// catalogue, current features built with the cell writers, and a compact text of instruction lists
// in library names ("SY(LOWACC01);LS(DASH,2,CHMGD)") to compare against.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "chartdata/feature_extra.h"
#include "presentation/instruction_list.h"

namespace Vantir::CspTest {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Loads the embedded presentation library and object catalogue (once) and resolves the CSP table.
void EnsureEngine();
// The display settings the procedures read, kept so that a test can put them back.
struct SettingsSnapshot {
  bool twoShades, shallowPattern, shallowDangers, isolatedDangerNoScaleMin, symbolizedBoundaries;
  double safetyDepth, shallowContour, safetyContour, deepContour;
  uint8_t categoryMode;
  std::map<int32_t, bool> textGroups, viewingGroups;
};
SettingsSnapshot SaveSettings();
void RestoreSettings(const SettingsSnapshot& saved);
// The state the procedure tests start from: default depths and switches, no text or viewing
// groups listed.
void ResetSettings();

std::vector<uint8_t> ExtraBytes(const FeatureExtra& extra);
ExtraDepthList SurroundingDepths(std::vector<double> depths, uint8_t flag = 0);

// Makes a point feature current, with the point entry's flag byte.
void LoadPoint(const Attrs& attrs, const std::vector<uint8_t>& extra = {}, uint8_t pointFlags = 0);
// Makes a line (primitive 2) or area (3) feature current; edge i gets offset 1000 + 100 * i and
// the given flag byte.
void LoadEdges(uint8_t primitive, const Attrs& attrs, const std::vector<uint8_t>& edgeFlags,
               const std::vector<uint8_t>& extra = {});
inline uint32_t EdgeOffset(int i) { return 1000u + 100u * uint32_t(i); }

int32_t ClassCode(const char* acronym);

std::string Describe(const InstBS* inst);
std::string Describe(const InstructionList& list);

// Test base: engine loaded, settings reset before each test.
class CspTestBase : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureEngine(); }
  void SetUp() override {
    saved_ = SaveSettings();
    ResetSettings();
  }
  void TearDown() override { RestoreSettings(saved_); }

 private:
  SettingsSnapshot saved_{};
};

}  // namespace Vantir::CspTest
