// Spatial layer stores on the chart: layers drawn into tiles with their style, the default style or
// a per-row style (damaged row styles fall back), hidden and out-of-scale layers, and their texts
// placed per frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "chartdata/data_source.h"
#include "presentation/colour_tables.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/instruction_text.h"
#include "presentation/presentation_library.h"
#include "render/s52/chart_drawing_state.h"
#include "render/canvas/display_units.h"
#include "render/s52/source_drawing.h"
#include "render/painter/symbol_renderer.h"
#include "tools/fixtures/chart_pass_runner.h"
#include "tools/fixtures/demo_chart.h"
#include "tests/support/colours.h"
#include "tests/support/geometry_blob_writer.h"
#include "tests/support/spatial_store_writer.h"
#include "tests/support/painter_fixture.h"

namespace Vantir {
namespace {

using TestSupport::ChartPassRunner;
using TestSupport::PixelAt;

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The STYLE blob (or a row style): uint32 byte count, then the instructions.
std::vector<uint8_t> StyleBlob(const std::string& s52, int32_t declared = -1) {
  InstructionList list;
  ParseS52InstructionText(s52, ProcessPresentationLibrary(), list);
  std::vector<uint8_t> body;
  WriteInstructionList(list, body, ProcessPresentationLibrary());
  const uint32_t n = declared >= 0 ? uint32_t(declared) : uint32_t(body.size());
  std::vector<uint8_t> out{uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

using TestSupport::TokenColour;

using TestSupport::NearRgb;

// Whether anything but the background was drawn within `radius` of (x, y).
bool Inked(const Image& image, int32_t x, int32_t y, int32_t radius, Color background) {
  for (int32_t dy = -radius; dy <= radius; ++dy) {
    for (int32_t dx = -radius; dx <= radius; ++dx) {
      if (!NearRgb(PixelAt(image, x + dx, y + dy), background, 8)) return true;
    }
  }
  return false;
}

class SourceDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestSupport::EnsureChartEngine());
    SetPixelSizeMm(0.2f);
    DisplaySettings& s = DisplaySettings::Instance();
    savedGroups_ = s.textGroups;
    savedDeclutter_ = s.declutterText;
    s.textGroups[26] = true;
    s.declutterText = true;
    path_ = (std::filesystem::temp_directory_path() / ("stores_" + std::to_string(::getpid()) + ".vtd")).string();
    centre_ = TestSupport::DemoHarbourPoint(0, 0);
    runner_.SetView(centre_, 5000, 512, 512);
    ASSERT_TRUE(writer_.Create(path_));
  }
  void TearDown() override {
    store_.Close();
    writer_.Close();
    std::remove(path_.c_str());
    DisplaySettings::Instance().textGroups = savedGroups_;
    DisplaySettings::Instance().declutterText = savedDeclutter_;
  }
  // World centimetres of a view pixel.
  PointI W(int32_t x, int32_t y) {
    double mx, my;
    runner_.View().ScreenToMap(x, y, &mx, &my);
    return PointI{int32_t(std::lround(mx * 100)), int32_t(std::lround(my * 100))};
  }
  int64_t AddPoint(const std::string& layer, int32_t x, int32_t y,
                   const std::vector<std::pair<std::string, std::string>>& values = {}) {
    const PointI p = W(x, y);
    return writer_.AddRow(layer, 1, {}, RectI{p.x, p.y, p.x, p.y}, values);
  }
  int64_t AddSquare(const std::string& layer, int32_t x, int32_t y, int32_t half) {
    const PointI a = W(x - half, y + half), b = W(x + half, y - half);
    const std::vector<PointI> ring{{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}, {a.x, a.y}};
    return writer_.AddRow(layer, 3, TestSupport::SoundGeometryBlob(3, ring), RectI{a.x, a.y, b.x, b.y});
  }
  void Extent(const std::string& layer, const std::string& extra = "") {
    const PointI a = W(0, 512), b = W(512, 0);
    ASSERT_TRUE(writer_.Execute("UPDATE VANTIR_REGISTRY SET VANTIR_X1=" + std::to_string(a.x) + ",VANTIR_X2=" +
                                std::to_string(b.x) + ",VANTIR_Y1=" + std::to_string(a.y) + ",VANTIR_Y2=" +
                                std::to_string(b.y) + extra + " WHERE NAME='" + layer + "'"));
  }
  void Open() {
    writer_.Close();
    ASSERT_TRUE(store_.Open(path_));
    runner_.AddStore(&store_);
  }

  std::string path_;
  PointD centre_;
  ChartPassRunner runner_;
  TestSupport::SpatialStoreWriter writer_;
  DataSource store_;
  std::map<int32_t, bool> savedGroups_;
  bool savedDeclutter_ = true;
};

TEST_F(SourceDrawingTest, LayersDrawnInTilesWithTheirStyles) {
  using TestSupport::FieldSpec;
  // Default styles: a point layer and an area layer without STYLE.
  ASSERT_TRUE(writer_.AddLayer("Marks", 1, {{"NAME", 4}}));
  AddPoint("Marks", 100, 100);
  Extent("Marks");
  ASSERT_TRUE(writer_.AddLayer("Zones", 3, {}));
  AddSquare("Zones", 300, 300, 40);
  Extent("Zones");
  // Row styles: a symbol for row 1; a blob of 3 bytes and one announcing more than it holds fall
  // back to the layer's STYLE, which holds only a text: nothing is drawn for them in tiles.
  ASSERT_TRUE(writer_.AddLayer("Styled", 1, {{"NAME", 4}, {"VANTIR_STYLE", 5}}));
  const int64_t good = AddPoint("Styled", 100, 300), shortBlob = AddPoint("Styled", 200, 300),
                overlong = AddPoint("Styled", 200, 400);
  ASSERT_TRUE(writer_.SetStyleBlob("Styled", StyleBlob("TX(NAME,1,2,3,'15110',0,0,CHBLK,26)")));
  ASSERT_TRUE(writer_.Execute("UPDATE Styled SET VANTIR_STYLE=X'" + Hex(StyleBlob("SY(BOYLAT13)")) +
                              "' WHERE VANTIR_ID=" + std::to_string(good)));
  ASSERT_TRUE(writer_.Execute("UPDATE Styled SET VANTIR_STYLE=X'0A0000' WHERE VANTIR_ID=" + std::to_string(shortBlob)));
  ASSERT_TRUE(writer_.Execute("UPDATE Styled SET VANTIR_STYLE=X'" + Hex(StyleBlob("SY(BOYLAT13)", 400)) +
                              "' WHERE VANTIR_ID=" + std::to_string(overlong)));
  Extent("Styled");
  // Never drawn: a hidden layer, a layer of attributes only, a layer beyond its SCAMIN.
  ASSERT_TRUE(writer_.AddLayer("Hidden", 3, {}));
  AddSquare("Hidden", 400, 100, 30);
  Extent("Hidden", ",HIDE=1");
  ASSERT_TRUE(writer_.AddLayer("Small", 3, {}));
  AddSquare("Small", 450, 450, 30);
  Extent("Small", ",SCAMIN=4000");
  Open();

  Image tile;
  ASSERT_TRUE(runner_.DrawTile(tile, 0, 0, 512));
  const Color background = PixelAt(tile, 5, 5);
  EXPECT_TRUE(Inked(tile, 100, 100, 6, background));           // DEFSYM01
  EXPECT_TRUE(NearRgb(PixelAt(tile, 300, 300), TokenColour("CHYLW"), 8));  // filled in the default colour
  bool outlined = false;  // the default outline on the square's right side
  for (int32_t x = 336; x <= 344; ++x) outlined = outlined || NearRgb(PixelAt(tile, x, 300), TokenColour("CHGRF"), 8);
  EXPECT_TRUE(outlined);
  EXPECT_TRUE(Inked(tile, 100, 300, 6, background));  // the row's own symbol
  EXPECT_FALSE(Inked(tile, 200, 300, 10, background));
  EXPECT_FALSE(Inked(tile, 200, 400, 10, background));
  EXPECT_FALSE(Inked(tile, 400, 100, 10, background));
  EXPECT_FALSE(Inked(tile, 450, 450, 10, background));
}

TEST_F(SourceDrawingTest, ScaleLimitsOfALayer) {
  ASSERT_TRUE(writer_.AddLayer("Scaled", 1, {}));
  Extent("Scaled", ",SCAMIN=50000,SCAMAX=1000");
  Open();
  const DataSourceLayer& layer = *store_.FindLayer("Scaled");
  ChartDrawingState& state = DrawingState();
  state.latitudeFactor = 1;
  struct Case {
    double scale;
    bool shown;
  } cases[] = {{50000.5, true}, {50002, false}, {999.5, true}, {998, false}, {20000, true}};
  for (const Case& c : cases) {
    state.scaleDenominator = c.scale;
    EXPECT_EQ(SourceLayerShown(layer), c.shown) << c.scale;
  }
  state.latitudeFactor = 0.5;
  state.scaleDenominator = 26000;
  EXPECT_FALSE(SourceLayerShown(layer));
}

TEST_F(SourceDrawingTest, TextsPlacedPerFrame) {
  ASSERT_TRUE(writer_.AddLayer("Notes", 1, {{"NAME", 4}, {"DEPTH", 4}}));
  AddPoint("Notes", 100, 100, {{"NAME", "Alpha"}, {"DEPTH", "12"}});
  AddPoint("Notes", 400, 400, {{"NAME", "Beta"}, {"DEPTH", ""}});
  ASSERT_TRUE(writer_.SetStyleBlob("Notes", StyleBlob("TX('N/A',1,2,3,'15110',0,0,CHBLK,26);"
                                                      "TX(NAME,1,2,3,'15110',0,0,CHBLK,26);"
                                                      "TE('%s m','DEPTH',1,2,3,'15110',0,0,CHBLK,26);"
                                                      "TX(NOSUCH,1,2,3,'15110',0,0,CHBLK,26)")));
  Extent("Notes");
  Open();
  Image frame;
  ASSERT_TRUE(frame.Create(512, 512, 1));
  ASSERT_TRUE(runner_.DrawFrame(frame));
  // Alpha: N/A, its name and "12 m"; Beta: N/A and its name (no depth); the missing field nothing.
  // At one anchor the second text goes one line down, the third one line up.
  EXPECT_EQ(DrawingState().framePlane.Count(), 5);
  // A format with more conversions than values keeps the rest as written.
  DataSourceCursor cursor;
  QueryFilter all;
  ASSERT_TRUE(store_.FindLayer("Notes")->Query(all, cursor, store_.FindLayer("Notes")->GetFieldSchema(), false, false));
  ASSERT_TRUE(cursor.Step());
  InstTE te;
  te.text = "'%d-%d'";
  te.attributes = {"DEPTH"};
  std::string text;
  FormatSourceText(te, cursor, text);
  EXPECT_EQ(text, "12-%d");
  te.attributes = {"'lit'", "", "NAME"};
  te.text = "%s|%s|%s";
  FormatSourceText(te, cursor, text);
  EXPECT_EQ(text, "lit||Alpha");
  cursor.Reset();
}

}  // namespace
}  // namespace Vantir
