// Frame cost of the user-mark and correction layers on the embedded library and styles: 500 marks
// (points, 40-vertex lines and areas, circles) and 500 corrections in a 1024 x 768 frame, and a
// view where every mark lies outside the frame (the cost of skipping).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "chartdata/correction_list.h"
#include "chartdata/viewport.h"
#include "foundation/app_folder.h"
#include "marks/user_mark_layer.h"
#include "marks/user_mark_store.h"
#include "presentation/mark_styles.h"
#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/overlays/correction_layer.h"
#include "render/canvas/image.h"
#include "tests/support/mark_store_writer.h"

namespace Vantir {
namespace {

// Used for both sets: Prepare makes this many user marks and as many corrections.
constexpr int32_t kMarks = 500;
constexpr double kExtentM = 20000;  // the marks lie in a 20 km square

// Makes a random walk in centimetres: the start lies in the square, and each step moves up to
// 30000, or 300 m, along each axis. The walk may leave the square, by at most 39 * 300 m = 11.7 km
// for 40 vertices. The caller's generator moves on with each call, so the marks differ.
std::vector<PointI> Wiggle(std::mt19937& rng, int32_t count) {
  std::uniform_real_distribution<double> at(0, kExtentM * 100), step(-30000, 30000);
  PointI p{int32_t(at(rng)), int32_t(at(rng))};
  std::vector<PointI> out;
  for (int32_t i = 0; i < count; ++i) {
    out.push_back(p);
    p.x += int32_t(step(rng));
    p.y += int32_t(step(rng));
  }
  return out;
}

// The library, the styles, a fresh folder with kMarks user marks and kMarks corrections; once.
bool Prepare() {
  // The result is kept for the process, failure included: after a failed set-up every later
  // benchmark is skipped without another try.
  static const bool ready = [] {
    auto library = std::make_unique<PresentationLibrary>();
    if (!LoadEmbeddedPresentationLibrary(*library)) return false;
    SetProcessPresentationLibrary(std::move(library));
    if (!LoadEmbeddedMarkStyles()) return false;
    char pattern[] = "/tmp/corvane-bench-marks-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    // The variable has to be set before InitAppFolder runs, and the folders made before anything
    // is stored in them.
    setenv("CORVANE_BASE", pattern, 1);
    InitAppFolder();
    std::filesystem::create_directories(GetAppFolder() + "userdb");
    std::filesystem::create_directories(GetDataFolder());
    std::mt19937 rng(7);
    // Indexed by kind, which runs from 1 to 4, so the empty entry at 0 is never picked.
    const char* styles[] = {"", "红色灯标", "实线", "默认面", "虚线"};
    std::vector<TestSupport::MarkRowSql> corrections;
    for (int32_t i = 0; i < kMarks; ++i) {
      // The kinds take turns: i = 0 to 3 gives 1 to 4 and i = 4 gives 1 again, so 500 marks hold
      // 125 of each.
      const uint8_t kind = uint8_t(1 + i % 4);
      UserMark m;
      m.kind = kind;
      const std::string style = styles[kind];
      const int32_t id = UserMarkStore::Instance().Add(m, &style);
      // A point or a circle needs a single vertex; lines and areas get 40. The geometry goes in as
      // a second step because it is stored under the id that Add returned.
      const std::vector<PointI> vertices = Wiggle(rng, kind == 1 || kind == 4 ? 1 : 40);
      if (id <= 0 || !UserMarkStore::Instance().UpdateGeometry(id, vertices, kind == 4 ? 150000 : 0)) return false;
      TestSupport::MarkRowSql row;
      const uint8_t prim = uint8_t(1 + i % 3);
      row.prim = std::to_string(prim);
      // The row's fields are pieces of SQL, so a text value carries its own quotes while the
      // number above goes in bare.
      row.name = std::string("'") + (prim == 1 ? "删除符号" : prim == 2 ? "航道边线" : "默认面") + "'";
      row.geom = TestSupport::VertexBlobSql(Wiggle(rng, prim == 1 ? 1 : 40));
      row.json = "'0'";
      corrections.push_back(row);
    }
    if (!TestSupport::WriteMarkStore(CorrectionList::FilePath(), corrections)) return false;
    // The list is loaded only after its file has been written, so it finds the new rows.
    return CorrectionList::Instance().Reload();
  }();
  return ready;
}

// The canvas holds the address of the image beside it, so a Frame must stay where it was built.
// The image is declared first and is therefore destroyed after the canvas.
struct Frame {
  Image image;
  Canvas canvas;
  Viewport view;
  explicit Frame(bool onMarks) {
    image.Create(1024, 768, Image::kBgraPremultiplied);
    canvas.BindImage(&image);
    view.screenWidth = 1024;
    view.screenHeight = 768;
    // The offset moves the view 1000 km away, far beyond the 11.7 km a walk can stray, so no mark
    // reaches it.
    const double off = onMarks ? 0 : 1e6;
    view.FitRect(RectD{off, off, off + kExtentM, off + kExtentM}, 1.0);
  }
};

void BM_UserMarkLayer(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("set-up failed");
  Frame frame(state.range(0) != 0);
  UserMarkLayer layer;
  // BeginDraw and EndDraw are inside the loop, so their cost is part of each frame's time, also
  // when every mark is skipped.
  for (auto _ : state) {
    frame.canvas.BeginDraw();
    layer.DrawMarks(frame.canvas, frame.view);
    frame.canvas.EndDraw();
  }
  state.counters["marks"] = kMarks;
}
BENCHMARK(BM_UserMarkLayer)->Arg(1)->Arg(0)->ArgName("inView")->Unit(benchmark::kMillisecond);

void BM_CorrectionLayer(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("set-up failed");
  Frame frame(state.range(0) != 0);
  CORLyr layer;
  for (auto _ : state) {
    frame.canvas.BeginDraw();
    layer.DrawCorrections(frame.canvas, frame.view);
    frame.canvas.EndDraw();
  }
  state.counters["corrections"] = kMarks;
}
BENCHMARK(BM_CorrectionLayer)->Arg(1)->Arg(0)->ArgName("inView")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Vantir
