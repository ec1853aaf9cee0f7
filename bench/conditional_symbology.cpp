// Conditional symbology: features per second through the procedures on a generated cell with a
// realistic mix (depth areas with edge depth tables, depth contours, soundings, lights with sectors,
// wrecks and obstructions), each feature loaded from the cell as a drawing pass would.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "chartdata/feature_extra.h"
#include "chartdata/feature_record.h"
#include "chartdata/s57_catalogue.h"
#include "presentation/csp_drawer.h"
#include "presentation/csp_feature.h"
#include "presentation/csp_procedures.h"
#include "presentation/csp_table.h"
#include "presentation/presentation_library.h"
#include "tools/fixtures/cell_writer.h"

namespace {

using namespace Vantir;

// Times the conditional symbology procedures on a cell file written to the temporary folder.
// Fixture prepares the process-wide library, catalogue and symbol table, writes 3,000 features,
// opens the file, and deletes it at the end. BM_ProcedureMix loads each feature into shared
// current objects and then calls the procedure its Kind selects, so reading is part of the
// measured time. BM_SoundingDigits formats depths from memory and needs the fixture for its set-up
// alone.
enum class Kind { kDepthArea, kContour, kSounding, kLight, kWreck, kObstruction, kObstructionArea };

// Where a feature lies in the file. Lines and areas use geometryOffset and geometrySize, points
// use recordOffset; the fields of the other form stay 0. The class code is filled in just for the
// depth areas, wrecks and obstructions.
struct Feature {
  Kind kind;
  uint32_t geometryOffset = 0;  // lines and areas
  int32_t geometrySize = 0;
  uint32_t recordOffset = 0;
  int32_t classCode = 0;
};

std::vector<uint8_t> Bytes(const FeatureExtra& e) {
  std::vector<uint8_t> out;
  e.WriteTo(&out);
  return out;
}

struct Fixture {
  std::string path;
  CellFileHandle file;
  std::vector<Feature> features;
  bool ok = false;

  // Each early return leaves ok false, so a benchmark must check ok before it uses the file or the
  // features.
  Fixture() {
    // The library outlives the fixture: a later fixture in the same process finds it installed and
    // does not load it again.
    if (!ProcessPresentationLibrary()) {
      auto lib = std::make_unique<PresentationLibrary>();
      if (!LoadEmbeddedPresentationLibrary(*lib)) return;
      SetProcessPresentationLibrary(std::move(lib));
    }
    if (S57Catalogue::Instance().ObjectClasses().empty() && !LoadObjectCatalogue()) return;
    InitCspSymbolTable();
    auto code = [](const char* acronym) { return CspAttributeCode(acronym); };
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> depth(0.0, 40.0);
    std::uniform_int_distribution<int> small(0, 15);
    TestSupport::CellWriter writer(0);
    uint32_t nextEdge = 0x10000;
    auto edges = [&](int n) {
      // nextEdge grows before it is used, so the first reference gets 0x10040 and no two
      // references in the cell get the same value. About one in 16 carries 4 instead of 1.
      std::vector<TestSupport::EdgeRef> refs;
      for (int i = 0; i < n; ++i) refs.push_back({uint8_t(small(rng) == 0 ? 4 : 1), nextEdge += 64, 64});
      return refs;
    };
    auto number = [](double v) {
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", v);
      return std::string(text);
    };
    // 150 rounds of twenty: 900 depth areas, 300 contours, 750 soundings, 450 lights, 300 wrecks,
    // 150 point obstructions and 150 obstruction areas.
    for (int i = 0; i < 3000; ++i) {
      Feature f;
      const int pick = i % 20;
      if (pick < 6) {
        f.kind = Kind::kDepthArea;
        f.classCode = ObjectCodeForAcronym("DEPARE");
        const double d1 = depth(rng);
        ExtraEdgeDepths table;
        table.edgeCount = 8;
        table.codes.assign(4, 0);
        for (int j = 0; j < 8; ++j) {
          const uint8_t c = uint8_t(j % 3 == 0 ? 1 : j % 3 == 1 ? 2 : 4);
          // Four bits per edge, two edges to a byte, the even one in the low half: edges 0 and 1
          // have codes 1 and 2, giving 0x21. Codes 1 and 2 add one value each and code 4 none, so
          // eight edges store six values, in edge order.
          table.codes[size_t(j / 2)] |= uint8_t(c << ((j % 2) * 4));
          if (c & 1) table.values.push_back(j % 2 ? 10.0 : 5.0);
          if (c & 2) table.values.push_back(depth(rng));
        }
        auto [offset, size] = writer.AddLineFeature(
            edges(8), {{code("DRVAL1"), number(d1)}, {code("DRVAL2"), number(d1 + 5)}}, {1}, Bytes(table));
        f.geometryOffset = offset;
        f.geometrySize = size;
      } else if (pick < 8) {
        f.kind = Kind::kContour;
        auto [offset, size] = writer.AddLineFeature(edges(4), {{code("VALDCO"), number(double(5 * small(rng)))}});
        f.geometryOffset = offset;
        f.geometrySize = size;
      } else if (pick < 13) {
        f.kind = Kind::kSounding;
        // The record holds no depth; the timed loop draws the depths itself.
        f.recordOffset = writer.AddPointFeature({{code("TECSOU"), small(rng) == 0 ? "6" : "1"}});
      } else if (pick < 16) {
        f.kind = Kind::kLight;
        ExtraPairList others;
        // The three sectors join into a full circle, the last one running through north from 250
        // to 10.
        others.pairs = {{10, 120}, {120, 250}, {250, 10}};
        f.recordOffset = writer.AddPointFeature({{code("COLOUR"), pick == 13 ? "3" : pick == 14 ? "4" : "1"},
                                                 {code("SECTR1"), std::to_string(small(rng) * 20)},
                                                 {code("SECTR2"), std::to_string(small(rng) * 20 + 30)},
                                                 {code("LITCHR"), "2"},
                                                 {code("SIGGRP"), "(3)"},
                                                 {code("SIGPER"), "10"},
                                                 {code("VALNMR"), "12"}},
                                                Bytes(others));
      } else {
        ExtraDepthList around;
        around.depths = {depth(rng), depth(rng)};
        f.kind = pick < 18 ? Kind::kWreck : pick < 19 ? Kind::kObstruction : Kind::kObstructionArea;
        // The draw is made for pick 18 alone and turns about half of those into UWTROC. Wrecks get
        // the OBSTRN code too, but their procedure is not passed it.
        f.classCode = ObjectCodeForAcronym(pick == 18 && small(rng) < 8 ? "UWTROC" : "OBSTRN");
        Attributes attrs = {{code("WATLEV"), std::to_string(1 + small(rng) % 5)}};
        // About six in ten get a sounding, so the procedures also run on features without one.
        if (small(rng) < 10) attrs.push_back({code("VALSOU"), number(depth(rng))});
        if (f.kind == Kind::kObstructionArea) {
          auto [offset, size] = writer.AddLineFeature(edges(6), attrs, {1}, Bytes(around));
          f.geometryOffset = offset;
          f.geometrySize = size;
        } else {
          f.recordOffset = writer.AddPointFeature(attrs, Bytes(around));
        }
      }
      features.push_back(f);
    }
    path = (std::filesystem::temp_directory_path() / ("bench_csp_" + std::to_string(::getpid()) + ".vtc")).string();
    // Opening is tried only after a successful write, and ok needs both.
    ok = writer.WriteTo(path) && file.Open(path);
  }
  ~Fixture() {
    file.Close();
    std::remove(path.c_str());
  }
  using Attributes = TestSupport::Attributes;
};

void BM_ProcedureMix(benchmark::State& state) {
  Fixture fx;
  if (!fx.ok) {
    state.SkipWithError("fixture");
    return;
  }
  CspDrawer drawer;
  InstructionList out;
  std::vector<int16_t> digits;
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> soundings(0.0, 60.0);
  for (auto _ : state) {
    // Every pass starts from a cleared drawer; the drawer's counters below are read once, after
    // the last pass.
    drawer.Clear();
    for (const Feature& f : fx.features) {
      out.clear();
      switch (f.kind) {
        case Kind::kDepthArea:
          CurrentAreaData().Read(fx.file, f.geometryOffset, f.geometrySize);
          // The record begins where the geometry ends: geometry at 1000 with size 300 puts it at
          // 1300.
          FeatureRecord::Current().Load(fx.file, f.geometryOffset + uint32_t(f.geometrySize));
          drawer.ApplyDepare(true, 1, true, f.classCode, out);
          break;
        case Kind::kContour:
          CurrentLineData().Read(fx.file, f.geometryOffset, f.geometrySize);
          FeatureRecord::Current().Load(fx.file, f.geometryOffset + uint32_t(f.geometrySize));
          // The contour is not an argument: the procedure depends on the loads above, which must
          // come first or it would meet the previous feature's data.
          drawer.ApplyDepcnt(3);
          break;
        case Kind::kSounding: {
          FeatureRecord::Current().Load(fx.file, f.recordOffset);
          bool swept = false, low = false;
          SoundingQualityFlags(false, &swept, &low);
          // One loaded record serves eight depths but counts as one item, so a pass formats 6,000
          // soundings for 750 features. Drawing the random depths is timed as well.
          for (int k = 0; k < 8; ++k) FormatSoundingDigits(soundings(rng), swept, low, digits);
          benchmark::DoNotOptimize(digits.data());
          break;
        }
        case Kind::kLight: {
          FeatureRecord::Current().Load(fx.file, f.recordOffset);
          drawer.ApplyLights(out);
          std::string text;
          FormatLightDescription(&text);
          benchmark::DoNotOptimize(text.data());
          break;
        }
        case Kind::kWreck:
        case Kind::kObstruction: {
          FeatureRecord::Current().Load(fx.file, f.recordOffset);
          // Built anew for each feature, so nothing a procedure might write there reaches the next
          // one.
          ProcedureContext context{4, 2, 34050, 0, {}};
          if (f.kind == Kind::kWreck) {
            drawer.ApplyWrecks(1, context);
          } else {
            drawer.ApplyObstrn(f.classCode, 1, context);
          }
          break;
        }
        case Kind::kObstructionArea: {
          CurrentAreaData().Read(fx.file, f.geometryOffset, f.geometrySize);
          FeatureRecord::Current().Load(fx.file, f.geometryOffset + uint32_t(f.geometrySize));
          ProcedureContext context{4, 2, 34050, 0, {}};
          drawer.ApplyObstrn(f.classCode, 3, context);
          break;
        }
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  // Makes the reported item rate features per second.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(fx.features.size()));
  state.counters["shared_lists"] = double(drawer.SharedListCount());
  state.counters["edges"] = double(drawer.Edges().size());
}
BENCHMARK(BM_ProcedureMix)->Unit(benchmark::kMillisecond);

void BM_SoundingDigits(benchmark::State& state) {
  Fixture fx;
  if (!fx.ok) {
    state.SkipWithError("fixture");
    return;
  }
  std::vector<double> depths(4096);
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> d(-5.0, 200.0);
  // Drawn before the loop, so the generator stays out of the time; the range includes negative
  // depths.
  for (double& v : depths) v = d(rng);
  std::vector<int16_t> digits;
  for (auto _ : state) {
    for (double v : depths) {
      FormatSoundingDigits(v, false, false, digits);
      benchmark::DoNotOptimize(digits.data());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(depths.size()));
}
// One iteration is all 4,096 depths: 409.6 microseconds would mean 0.1 per sounding.
BENCHMARK(BM_SoundingDigits)->Unit(benchmark::kMicrosecond);

}  // namespace
