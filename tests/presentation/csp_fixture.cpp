// Shared set-up of the conditional procedure tests.
#include "tests/presentation/csp_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "chartdata/feature_record.h"
#include "chartdata/s57_catalogue.h"
#include "presentation/csp_feature.h"
#include "presentation/csp_table.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/presentation_library.h"
#include "tools/fixtures/cell_writer.h"

namespace Vantir::CspTest {

// Puts the process-wide state that the procedure tests read in place and turns what they produce
// into text. EnsureEngine comes first, because Describe looks names up in the process library. A
// test then changes settings if it needs to, makes a feature current with LoadPoint or LoadEdges,
// runs a procedure and compares Describe's text. Points are decoded straight from bytes in memory,
// while lines and areas go through a temporary cell file, since their edges are read from a file
// handle.
void EnsureEngine() {
  if (!ProcessPresentationLibrary()) {
    auto lib = std::make_unique<PresentationLibrary>();
    ASSERT_TRUE(LoadEmbeddedPresentationLibrary(*lib));
    SetProcessPresentationLibrary(std::move(lib));
  }
  if (S57Catalogue::Instance().ObjectClasses().empty()) {
    ASSERT_TRUE(LoadObjectCatalogue());
  }
  // Runs on each call, after the other two, because the table holds symbol numbers from the
  // library and class codes from the catalogue. A failed ASSERT above returns from this function
  // before getting here.
  InitCspSymbolTable();
}

SettingsSnapshot SaveSettings() {
  const DisplaySettings& s = DisplaySettings::Instance();
  // The values are matched to SettingsSnapshot by position. The five switches share one type, as
  // do the four depths, so swapping two of them would compile and restore the wrong setting.
  return SettingsSnapshot{s.twoShades,     s.shallowPattern, s.shallowDangers, s.isolatedDangerNoScaleMin,
                          s.symbolizedBoundaries, s.safetyDepth, s.shallowContour, s.safetyContour,
                          s.deepContour,   s.categoryMode,   s.textGroups,     s.viewingGroups};
}

void RestoreSettings(const SettingsSnapshot& saved) {
  DisplaySettings& s = DisplaySettings::Instance();
  s.twoShades = saved.twoShades;
  s.shallowPattern = saved.shallowPattern;
  s.shallowDangers = saved.shallowDangers;
  s.isolatedDangerNoScaleMin = saved.isolatedDangerNoScaleMin;
  s.symbolizedBoundaries = saved.symbolizedBoundaries;
  s.safetyDepth = saved.safetyDepth;
  s.shallowContour = saved.shallowContour;
  s.safetyContour = saved.safetyContour;
  s.deepContour = saved.deepContour;
  s.categoryMode = saved.categoryMode;
  s.textGroups = saved.textGroups;
  s.viewingGroups = saved.viewingGroups;
  // The point flags are not part of the snapshot, so they go back to zero rather than to an
  // earlier value.
  SetCurrentPointFlags(0);
}

void ResetSettings() {
  DisplaySettings& s = DisplaySettings::Instance();
  s.twoShades = false;
  s.safetyDepth = 10.0;
  s.shallowContour = 5.0;
  s.safetyContour = 10.0;
  s.deepContour = 20.0;
  s.shallowPattern = false;
  s.shallowDangers = false;
  s.isolatedDangerNoScaleMin = false;
  s.categoryMode = 2;
  s.symbolizedBoundaries = true;
  // With both maps empty, a test that depends on a group has to list it itself after this call.
  s.viewingGroups.clear();
  s.textGroups.clear();
  SetCurrentPointFlags(0);
}

std::vector<uint8_t> ExtraBytes(const FeatureExtra& extra) {
  std::vector<uint8_t> out;
  extra.WriteTo(&out);
  return out;
}

ExtraDepthList SurroundingDepths(std::vector<double> depths, uint8_t flag) {
  ExtraDepthList e;
  e.flag = flag;
  e.depths = std::move(depths);
  return e;
}

namespace {

TestSupport::Attributes Codes(const Attrs& attrs) {
  TestSupport::Attributes out;
  for (const auto& [acronym, value] : attrs) {
    const int32_t code = CspAttributeCode(acronym);
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value. An
    // unknown acronym fails the test by name, and its pair is still added with code 0.
    EXPECT_NE(code, 0) << acronym;
    out.emplace_back(code, value);
  }
  return out;
}

std::string TempCellPath() {
  static int counter = 0;
  // The process id keeps test programs running side by side apart, and the counter separates calls
  // within one process.
  return (std::filesystem::temp_directory_path() /
          ("csp_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".vtc"))
      .string();
}

const char* PatternName(uint8_t p) { return p == 0 ? "SOLD" : p == 1 ? "DASH" : p == 2 ? "DOTT" : "?"; }

}  // namespace

void LoadPoint(const Attrs& attrs, const std::vector<uint8_t>& extra, uint8_t pointFlags) {
  const std::vector<uint8_t> bytes = TestSupport::FeatureRecordBytes(Codes(attrs), extra);
  ASSERT_TRUE(FeatureRecord::Current().LoadBytes(bytes.data(), bytes.size()));
  // The flags are held apart from the record, so they are set on each load; the default of 0
  // clears those of the previous point.
  SetCurrentPointFlags(pointFlags);
}

// Writes a cell holding just this feature, then reads it back in two steps: the edges into the
// current area or line data, the attributes into the current record. The current point flags are
// left alone.
void LoadEdges(uint8_t primitive, const Attrs& attrs, const std::vector<uint8_t>& edgeFlags,
               const std::vector<uint8_t>& extra) {
  TestSupport::CellWriter writer(0);
  std::vector<TestSupport::EdgeRef> edges;
  // Two flag bytes, for instance, give edges at offsets 1000 and 1100, each 16 long.
  for (size_t i = 0; i < edgeFlags.size(); ++i) edges.push_back({edgeFlags[i], EdgeOffset(int(i)), 16});
  const std::vector<int32_t> rings = primitive == 3 ? std::vector<int32_t>{1} : std::vector<int32_t>{};
  const auto [offset, size] = writer.AddLineFeature(edges, Codes(attrs), rings, extra);
  const std::string path = TempCellPath();
  ASSERT_TRUE(writer.WriteTo(path));
  CellFileHandle file;
  ASSERT_TRUE(file.Open(path));
  if (primitive == 3) {
    ASSERT_TRUE(CurrentAreaData().Read(file, offset, size));
  } else {
    ASSERT_TRUE(CurrentLineData().Read(file, offset, size));
  }
  // The attribute record starts where the edge data ends, hence the offset plus the size.
  ASSERT_TRUE(FeatureRecord::Current().Load(file, offset + uint32_t(size)));
  file.Close();
  std::remove(path.c_str());
}

int32_t ClassCode(const char* acronym) { return ObjectCodeForAcronym(acronym); }

std::string Describe(const InstBS* inst) {
  const PresentationLibrary* lib = ProcessPresentationLibrary();
  if (!inst) return "null";
  // Formatted output longer than 159 characters is cut, so texts to compare should stay short.
  char buf[160];
  switch (inst->type) {
    case kInstSY:
      return "SY(" + lib->SymbolName(static_cast<const InstSY*>(inst)->symbol) + ")";
    case kInstSYA: {
      auto* s = static_cast<const InstSYA*>(inst);
      return "SYA(" + lib->SymbolName(s->symbol) + "," + s->rotationAttribute + ")";
    }
    case kInstSYD: {
      auto* s = static_cast<const InstSYD*>(inst);
      // %g drops trailing zeros, so 135.0 reads 135 and 10.5 stays 10.5.
      std::snprintf(buf, sizeof buf, "SYD(%s,%g)", lib->SymbolName(s->symbol).c_str(), double(s->rotation));
      return buf;
    }
    case kInstSYS: {
      std::string out = "SYS(";
      const auto& symbols = static_cast<const InstSYS*>(inst)->symbols;
      for (size_t i = 0; i < symbols.size(); ++i) out += (i ? "," : "") + lib->SymbolName(symbols[i]);
      return out + ")";
    }
    case kInstLS: {
      auto* l = static_cast<const InstLS*>(inst);
      std::snprintf(buf, sizeof buf, "LS(%s,%d,%s)", PatternName(l->pattern), l->width,
                    lib->ColourName(l->colour).c_str());
      return buf;
    }
    case kInstLC:
      return "LC(" + lib->LinestyleName(static_cast<const InstLC*>(inst)->lineStyle) + ")";
    case kInstAC:
      return "AC(" + lib->ColourName(static_cast<const InstAC*>(inst)->colour) + ")";
    case kInstAP:
      return "AP(" + lib->PatternName(static_cast<const InstAP*>(inst)->areaPattern) + ")";
    case kInstTX:
    case kInstTE: {
      // Both text kinds are read through InstTX. Point size, horizontal justification, text group
      // and wrap are not printed, so a difference in them has to be tested on the instruction
      // itself.
      auto* t = static_cast<const InstTX*>(inst);
      std::snprintf(buf, sizeof buf, "%s(%s,%d,%d,%d,%s,%s)", inst->type == kInstTX ? "TX" : "TE", t->text.c_str(),
                    t->vJust, t->xOffset, t->yOffset, lib->ColourName(t->colour).c_str(),
                    t->halo ? lib->ColourName(t->haloColour).c_str() : "-");
      return buf;
    }
    case kInstDIR: {
      auto* d = static_cast<const InstDIR*>(inst);
      std::snprintf(buf, sizeof buf, "DIR(%g,%g)", double(d->range), double(d->orientation));
      return buf;
    }
    case kInstSEC: {
      auto* s = static_cast<const InstSEC*>(inst);
      // The end may pass 360: a sector from 350 through north to 10 prints as 350,370.
      std::snprintf(buf, sizeof buf, "SEC(%g,%g,%g,%d,%s)", double(s->range), double(s->sectorStart),
                    double(s->sectorEnd), s->arcRadius, lib->ColourName(s->colour).c_str());
      return buf;
    }
    case kInstCS:
      return "CS(" + std::to_string(static_cast<const InstCS*>(inst)->procedure) + ")";
    default:
      // An unhandled type shows its number, so a failed comparison tells which one turned up.
      return "?" + std::to_string(inst->type);
  }
}

std::string Describe(const InstructionList& list) {
  std::string out;
  for (const auto& inst : list) {
    if (!out.empty()) out += ";";
    out += Describe(inst.get());
  }
  return out;
}

}  // namespace Vantir::CspTest
