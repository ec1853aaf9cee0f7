// The S-52 passes on the demo harbour and on small fixture cells: which features the display
// rules let through, the drawing order with shared edges drawn once in the winning style, light
// sectors, texts decluttered within a frame, and soundings that agree across tile borders.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "chartdata/cell_file.h"
#include "chartdata/cell_geometry.h"
#include "chartdata/feature_links.h"
#include "chartdata/feature_record.h"
#include "chartdata/s57_catalogue.h"
#include "presentation/colour_tables.h"
#include "presentation/csp_procedures.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/instruction_text.h"
#include "presentation/presentation_library.h"
#include "presentation/style_record.h"
#include "render/s52/chart_drawing_state.h"
#include "render/painter/chart_text_drawer.h"
#include "render/s52/chart_texts.h"
#include "render/s52/declutter_plane.h"
#include "render/canvas/display_units.h"
#include "render/s52/instruction_extent.h"
#include "render/s52/s57_draw_frame.h"
#include "render/s52/s57_draw_tile.h"
#include "render/painter/symbol_renderer.h"
#include "render/s52/tile_soundings.h"
#include "render/geometry/view_transform.h"
#include "tools/fixtures/cell_writer.h"
#include "tools/fixtures/chart_pass_runner.h"
#include "tools/fixtures/demo_chart.h"
#include "tools/fixtures/le_bytes.h"
#include "tests/support/colours.h"
#include "tests/support/painter_fixture.h"

namespace Vantir {
namespace {

using TestSupport::ChartPassRunner;
using TestSupport::DemoChartFolder;
using TestSupport::DemoHarbourPoint;
using TestSupport::PixelAt;

using TestSupport::TokenColour;

using TestSupport::NearRgb;

// Whether some pixel within `radius` of (x, y) has the colour.
bool ColourNear(const Image& image, int32_t x, int32_t y, int32_t radius, Color colour) {
  for (int32_t dy = -radius; dy <= radius; ++dy) {
    for (int32_t dx = -radius; dx <= radius; ++dx) {
      if (NearRgb(PixelAt(image, x + dx, y + dy), colour, 20)) return true;
    }
  }
  return false;
}

// Keeps the process-wide settings as the test found them.
class SettingsGuard {
 public:
  SettingsGuard() : s_(DisplaySettings::Instance()), saved_(Copy(s_)) {}
  ~SettingsGuard() { Restore(); }

 private:
  struct Saved {
    uint8_t categoryMode, paletteId;
    bool simplifiedPoints, symbolizedBoundaries, ignoreDates, declutterText, declutterSoundings;
    int64_t displayDate;
    std::map<int32_t, bool> textGroups, viewingGroups;
  };
  static Saved Copy(const DisplaySettings& s) {
    return Saved{s.categoryMode,  s.paletteId,   s.simplifiedPoints,   s.symbolizedBoundaries, s.ignoreDates,
                 s.declutterText, s.declutterSoundings, s.displayDate, s.textGroups,           s.viewingGroups};
  }
  void Restore() {
    s_.categoryMode = saved_.categoryMode;
    s_.paletteId = saved_.paletteId;
    s_.simplifiedPoints = saved_.simplifiedPoints;
    s_.symbolizedBoundaries = saved_.symbolizedBoundaries;
    s_.ignoreDates = saved_.ignoreDates;
    s_.declutterText = saved_.declutterText;
    s_.declutterSoundings = saved_.declutterSoundings;
    s_.displayDate = saved_.displayDate;
    s_.textGroups = saved_.textGroups;
    s_.viewingGroups = saved_.viewingGroups;
  }
  DisplaySettings& s_;
  Saved saved_;
};

class PassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TestSupport::EnsureChartEngine());
    SetPixelSizeMm(0.2f);
    DisplaySettings& s = DisplaySettings::Instance();
    s.categoryMode = 3;
    s.displayDate = 1796990400;  // 12 December 2026
    for (int32_t g : {11, 21, 23, 24, 25, 26, 27, 28, 29, 31, 50}) s.textGroups[g] = true;
  }
  SettingsGuard guard_;
};

// ---- display rules on a fixture cell: one red square area ----

class DisplayRuleTest : public PassTest {
 protected:
  void TearDown() override { std::remove(path_.c_str()); }

  // Writes a cell of one 200 m square area of the class with `style` (S-52 text), its record's
  // SCAMIN, the feature's attributes and geometry flags; draws it into a 256 px tile at 1:5000.
  Color Draw(const std::string& style, uint8_t category, int32_t group, int32_t scamin,
             const TestSupport::Attributes& attributes = {}, uint8_t flags = 0, bool suppress = false) {
    path_ = (std::filesystem::temp_directory_path() / ("rules_" + std::to_string(::getpid()) + ".vtc")).string();
    const PointD c = DemoHarbourPoint(0, 0);
    TestSupport::CellWriter writer(1);
    writer.extent = RectD{c.x - 500, c.y - 500, c.x + 500, c.y + 500};
    const int32_t x1 = int32_t((c.x - 100) * 100), y1 = int32_t((c.y - 100) * 100);
    const int32_t x2 = int32_t((c.x + 100) * 100), y2 = int32_t((c.y + 100) * 100);
    const uint32_t edge = writer.AddEdge({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
    auto [offset, size] = writer.AddLineFeature({{0, edge, 40}}, attributes, {1}, {}, flags);
    IndexRecord rec = writer.IndexEntries(uint32_t(ObjectCodeForAcronym("ADMARE")), 3,
                                          {{x1, y1, x2, y2, TestSupport::LineEntryBytes(x1, y1, x2, y2, offset, size)}});
    rec.style1 = rec.style2 = 1;
    rec.scaleMinimum = scamin;
    writer.SetIndexRecord(0, rec);
    InstructionList list;
    ParseS52InstructionText(style, ProcessPresentationLibrary(), list);
    std::vector<uint8_t> body;
    WriteInstructionList(list, body, ProcessPresentationLibrary());
    writer.SetStyleBlock(TestSupport::StyleRecordBytes(3, 'O', category, group, body));
    if (suppress) {
      writer.SetFeatureLinkTable({{}, {}, {}, {{TestSupport::FeatureIdBytes(7, 1, 1), int32_t(offset)}}});
    }
    EXPECT_TRUE(writer.WriteTo(path_));
    ChartPassRunner runner;
    EXPECT_TRUE(runner.OpenCells("", {path_.substr(0, path_.size() - 4)}));
    if (suppress) {
      std::string ftb = path_ + ".ftb";
      TestSupport::WriteFileBytes(ftb, TestSupport::SuppressionTableBytes({}, {}, {}, {TestSupport::FeatureIdBytes(7, 1, 1)}));
      FeatureLinkTables tables;
      EXPECT_TRUE(tables.Load(ftb));
      EXPECT_TRUE(runner.Cells()[0]->LoadFeatureLinks(tables));
      std::remove(ftb.c_str());
    }
    runner.SetView(c, 5000, 256, 256);
    Image tile;
    EXPECT_TRUE(runner.DrawTile(tile, 0, 0, 256));
    return PixelAt(tile, 128, 128);
  }

  std::string path_;
};

TEST_F(DisplayRuleTest, CategoryViewingGroupScaleAndDates) {
  DisplaySettings& s = DisplaySettings::Instance();
  const Color red = [] {
    GetSymbolRenderer().SyncSettings();
    GetSymbolRenderer().SelectPalette(0);
    return TokenColour("CHRED");
  }();
  const std::string fill = "AC(CHRED)";
  struct Case {
    const char* what;
    uint8_t mode, category;
    int32_t scamin;
    TestSupport::Attributes attributes;
    uint8_t flags;
    bool filled;
  } cases[] = {
      {"base shows base", 1, 1, 0, {}, 0, true},
      {"base hides standard", 1, 2, 0, {}, 0, false},
      {"standard hides other", 2, 3, 0, {}, 0, false},
      {"standard shows mariner's standard", 2, 4, 0, {}, 0, true},
      {"all shows other", 3, 3, 0, {}, 0, true},
      {"SCAMIN larger than the scale", 3, 3, 10000, {}, 0, true},
      {"SCAMIN smaller than the scale", 3, 3, 4000, {}, 0, false},
      {"SCAMIN negative", 3, 3, -1, {}, 0, false},
      {"ended", 3, 3, 0, {{S57Catalogue::Instance().FindAttribute("DATEND")->code, "20200101"}}, 0x10, false},
      {"ended but not marked dated", 3, 3, 0, {{S57Catalogue::Instance().FindAttribute("DATEND")->code, "20200101"}}, 0,
       true},
      {"winter period in December", 3, 3, 0,
       {{S57Catalogue::Instance().FindAttribute("PERSTA")->code, "--1101"},
        {S57Catalogue::Instance().FindAttribute("PEREND")->code, "--0301"}},
       0x10, true},
  };
  for (const Case& c : cases) {
    s.categoryMode = c.mode;
    EXPECT_EQ(NearRgb(Draw(fill, c.category, 0, c.scamin, c.attributes, c.flags), red), c.filled) << c.what;
  }
  s.categoryMode = 3;
  s.viewingGroups[26000] = false;
  EXPECT_FALSE(NearRgb(Draw(fill, 1, 26000, 0), red)) << "viewing group off";
  s.viewingGroups[26000] = true;
  EXPECT_TRUE(NearRgb(Draw(fill, 1, 26000, 0), red)) << "viewing group on";
  s.ignoreDates = true;
  EXPECT_TRUE(NearRgb(Draw(fill, 1, 0, 0, {{S57Catalogue::Instance().FindAttribute("DATEND")->code, "20200101"}}, 0x10), red))
      << "dates ignored";
  s.ignoreDates = false;
  EXPECT_FALSE(NearRgb(Draw(fill, 1, 0, 0, {}, 0, true), red)) << "suppressed by the feature links";
}

TEST_F(PassTest, DamagedGeometryIsDroppedWithoutReadingPastIt) {
  // Areas whose records lie about their edges: an edge reference past the end of the file, ring
  // sizes that name more edges than the record holds, a style block whose record runs past it.
  const std::string path =
      (std::filesystem::temp_directory_path() / ("damaged_" + std::to_string(::getpid()) + ".vtc")).string();
  const PointD c = DemoHarbourPoint(0, 0);
  const int32_t x1 = int32_t((c.x - 100) * 100), y1 = int32_t((c.y - 100) * 100);
  const int32_t x2 = int32_t((c.x + 100) * 100), y2 = int32_t((c.y + 100) * 100);
  struct Case {
    const char* what;
    int damage;
  } cases[] = {{"edge past the end", 0}, {"ring sizes beyond the edges", 1}, {"edge size past the end", 2}};
  for (const Case& k : cases) {
    TestSupport::CellWriter writer(1);
    writer.extent = RectD{c.x - 500, c.y - 500, c.x + 500, c.y + 500};
    const uint32_t edge = writer.AddEdge({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
    std::vector<TestSupport::EdgeRef> refs{{0, edge, 40}};
    std::vector<int32_t> rings{1};
    if (k.damage == 0) refs[0].offset = 1u << 30;
    if (k.damage == 1) rings = {3, 2};
    if (k.damage == 2) refs[0].size = 1 << 30;
    auto [offset, size] = writer.AddLineFeature(refs, {}, rings);
    IndexRecord rec = writer.IndexEntries(uint32_t(ObjectCodeForAcronym("ADMARE")), 3,
                                          {{x1, y1, x2, y2, TestSupport::LineEntryBytes(x1, y1, x2, y2, offset, size)}});
    rec.style1 = rec.style2 = 1;
    writer.SetIndexRecord(0, rec);
    InstructionList list;
    ParseS52InstructionText("AC(CHRED);LS(SOLD,2,CHBLK)", ProcessPresentationLibrary(), list);
    std::vector<uint8_t> body;
    WriteInstructionList(list, body, ProcessPresentationLibrary());
    writer.SetStyleBlock(TestSupport::StyleRecordBytes(3, 'O', 1, 0, body));
    ASSERT_TRUE(writer.WriteTo(path));
    ChartPassRunner runner;
    ASSERT_TRUE(runner.OpenCells("", {path.substr(0, path.size() - 4)}));
    runner.SetView(c, 5000, 256, 256);
    Image tile;
    ASSERT_TRUE(runner.DrawTile(tile, 0, 0, 256)) << k.what;
    EXPECT_FALSE(NearRgb(PixelAt(tile, 128, 128), TokenColour("CHRED"))) << k.what;
    Image frame;
    ASSERT_TRUE(frame.Create(256, 256, 1));
    ASSERT_TRUE(runner.DrawFrame(frame)) << k.what;
  }
  std::remove(path.c_str());
}

TEST(TileSoundingChoice, ShallowestPerKeyAndOneBorderAtATime) {
  BorderSoundings left, corners;
  // Two soundings crossing the left border at the same y: the shallower wins, then smaller x, y.
  RecordBorderSounding(kBorderLeft, kBorderLeft, {0, 3, 40, 120}, left, corners);
  RecordBorderSounding(kBorderLeft, kBorderLeft, {1, 5, 40, 80}, left, corners);
  RecordBorderSounding(kBorderLeft, kBorderLeft, {2, 2, 40, 80}, left, corners);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left.at(40).number, 2);
  // A corner goes to the corner map under its flags.
  RecordBorderSounding(kBorderLeft, kBorderLeft | kBorderTop, {3, 1, 1, 50}, left, corners);
  EXPECT_EQ(left.size(), 1u);
  ASSERT_EQ(corners.count(kBorderLeft | kBorderTop), 1u);
  // Along one border, a sounding whose box overlaps one chosen before is passed over; one chosen on
  // another border already is not tested again.
  const RectI box{-5, -5, 5, 5};
  BorderSoundings border;
  border[10] = {7, 0, 10, 30};
  border[14] = {8, 0, 14, 30};  // overlaps number 7
  border[40] = {9, 0, 40, 30};
  std::set<int32_t> chosen{9};
  PlaceBorderSoundings(border, box, chosen);
  EXPECT_EQ(chosen, (std::set<int32_t>{7, 9}));
}

// ---- the demo harbour ----

class HarbourTest : public PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    ASSERT_TRUE(runner_.OpenCells(DemoChartFolder(), {TestSupport::kDemoOverviewCell, TestSupport::kDemoApproachCell,
                                                      TestSupport::kDemoHarbourCell}));
  }
  VTCFile& HarbourCell() { return *runner_.Cells()[2]; }
  // Screen position of a harbour point in the runner's view.
  PointI Screen(double east, double north) {
    const PointD p = DemoHarbourPoint(east, north);
    int32_t x, y;
    runner_.View().MapToScreen(p.x, p.y, &x, &y);
    return PointI{x, y};
  }
  ChartPassRunner runner_;
};

TEST_F(HarbourTest, SharedEdgesAreDrawnOnceInTheWinningStyle) {
  runner_.SetView(DemoHarbourPoint(0, 0), 25000, 1024, 1024);
  runner_.SetUpTarget(0, 0, 1024, 1024);
  runner_.SetCellScale(HarbourCell());
  S57DrawT& pass = S57DrawT::Instance();
  pass.CollectCell(HarbourCell());
  ASSERT_TRUE(pass.DrawAreaItems());
  ASSERT_TRUE(pass.DrawLineItems());
  // Contour edges: 10 m is the safety contour (DEPARE's edge, priority 8) and wins over the contour
  // line (priority 5) on the very same edge; the 5 m contour keeps the contour style.
  const int16_t safety = LookupColourIndex("DEPSC"), contour = LookupColourIndex("DEPCN");
  int safetyEdges = 0, contourEdges = 0;
  for (const auto& [offset, entry] : pass.Edges()) {
    ASSERT_NE(entry.list, nullptr);
    for (const auto& inst : *entry.list) {
      if (inst->type != kInstLS) continue;
      const int16_t colour = static_cast<const InstLS&>(*inst).colour;
      if (colour == safety) {
        ++safetyEdges;
        EXPECT_EQ(entry.priority, 8);
      }
      if (colour == contour) ++contourEdges;
    }
  }
  EXPECT_EQ(safetyEdges, 3);  // the three edges of the 10 m ring, once each
  EXPECT_GE(contourEdges, 6);  // the 0 and 5 m rings at least
  // The drawing order of the edges: priority, then feature key (area boundaries, key 0, first).
  std::vector<const EdgeEntry*> sorted;
  for (const auto& [offset, entry] : pass.Edges()) sorted.push_back(&entry);
  SortEdgeEntries(sorted);
  for (size_t i = 1; i < sorted.size(); ++i) {
    EXPECT_TRUE(sorted[i - 1]->priority < sorted[i]->priority ||
                (sorted[i - 1]->priority == sorted[i]->priority && sorted[i - 1]->featureRef <= sorted[i]->featureRef));
  }
  ASSERT_TRUE(pass.DrawEdges());
  EXPECT_TRUE(pass.Edges().empty());
  pass.DrawPointItems();
  pass.Clear();
}

TEST_F(HarbourTest, DepthBandsLandAndLightSectorsInTheTile) {
  for (uint8_t palette : {0, 1, 2}) {
    runner_.SetPalette(palette);
    runner_.SetView(DemoHarbourPoint(1200, 0), 10000, 1024, 1024);
    Image tile;
    ASSERT_TRUE(runner_.DrawTile(tile, 0, 0, 1024));
    // Colours of the depth bands and the land, each well inside its band on the fairway's axis
    // (east) and on the island (west): 0 to 5 m very shallow, 5 to 10 medium shallow, beyond 20 deep.
    struct Probe {
      double east, north;
      const char* token;
    } probes[] = {{400, 300, "LANDA"}, {1250, -600, "DEPVS"}, {2000, -900, "DEPMS"}};
    for (const Probe& p : probes) {
      const PointI s = Screen(p.east, p.north);
      EXPECT_TRUE(ColourNear(tile, s.x, s.y, 4, TokenColour(p.token)))
          << p.token << " in palette " << int(palette) << " at " << s.x << "," << s.y;
    }
    // The sectored light at (760, 0): its red sector (bearings 255 to 267 from seaward) is drawn
    // on the seaward side, east-north-east of the light; the green one (273 to 285) east-south-east.
    const PointI light = Screen(760, 0);
    bool red = false, green = false;
    for (double angle = 76; angle <= 86; angle += 2) {
      for (double r = 90; r <= 135; r += 3) {
        const double a = angle * 3.14159265 / 180;
        red = red || ColourNear(tile, light.x + int(r * std::sin(a)), light.y - int(r * std::cos(a)), 1, TokenColour("LITRD"));
        const double b = (180 - angle) * 3.14159265 / 180;
        green = green || ColourNear(tile, light.x + int(r * std::sin(b)), light.y - int(r * std::cos(b)), 1, TokenColour("LITGN"));
      }
    }
    EXPECT_TRUE(red) << "palette " << int(palette);
    EXPECT_TRUE(green) << "palette " << int(palette);
  }
}

TEST_F(HarbourTest, TextsAreDeclutteredAcrossTheFrame) {
  runner_.SetView(DemoHarbourPoint(1500, 0), 15000, 1024, 768);
  Image frame;
  ASSERT_TRUE(frame.Create(1024, 768, 1));
  ASSERT_TRUE(runner_.DrawFrame(frame));
  const int32_t placed = DrawingState().framePlane.Count();
  EXPECT_GT(placed, 5);  // names of buoys, beacons, the bay, the island, the lights
  // Without declutter every text is drawn where it is and none takes room.
  DisplaySettings::Instance().declutterText = false;
  Image plain;
  ASSERT_TRUE(plain.Create(1024, 768, 1));
  ASSERT_TRUE(runner_.DrawFrame(plain));
  EXPECT_EQ(DrawingState().framePlane.Count(), 0);
}

TEST_F(PassTest, DeclutterTriesDownThenUpThenDrops) {
  ChartPassRunner runner;
  runner.SetView(DemoHarbourPoint(0, 0), 10000, 400, 300);
  Image image;
  ASSERT_TRUE(image.Create(400, 300, 1));
  runner.CanvasRef().BindImage(&image);
  runner.CanvasRef().BeginDraw();
  GetChartTextDrawer().BindCanvas(&runner.CanvasRef());
  GetSymbolRenderer().SyncSettings();
  GetSymbolRenderer().SelectPalette(0);
  InstTX tx;
  tx.pointSize = 12;
  tx.colour = LookupColourIndex("CHBLK");
  Plane plane;
  const RectI view{0, 0, 400, 300};
  EXPECT_TRUE(DrawDeclutteredText("Demo", 200, 150, tx, plane, view));
  EXPECT_TRUE(DrawDeclutteredText("Demo", 200, 150, tx, plane, view));
  EXPECT_TRUE(DrawDeclutteredText("Demo", 200, 150, tx, plane, view));
  EXPECT_FALSE(DrawDeclutteredText("Demo", 200, 150, tx, plane, view));
  EXPECT_EQ(plane.Count(), 3);
  // Outside the view a text takes no room, and an empty one nothing at all.
  EXPECT_FALSE(DrawDeclutteredText("Far", 2000, 150, tx, plane, view));
  EXPECT_FALSE(DrawDeclutteredText("", 50, 50, tx, plane, view));
  EXPECT_EQ(plane.Count(), 3);
  // Boxes that only touch do not collide.
  const RectF box = GetChartTextDrawer().MeasureText(20, 20, "Edge", tx.hJust, tx.vJust, 0, 0);
  Plane touching;
  touching.Add(RectI{0, 0, int32_t(std::lround(box.left)), 300});
  EXPECT_TRUE(DrawDeclutteredText("Edge", 20, 20, tx, touching, view));
  GetChartTextDrawer().UnbindCanvas();
  runner.CanvasRef().EndDraw();
  runner.CanvasRef().Reset();
}

TEST_F(HarbourTest, AdjacentTilesAgreeOnEveryBorderSounding) {
  const int32_t size = 512;
  runner_.SetView(DemoHarbourPoint(2500, 1500), 10000, 2 * size, size);
  VTCFile& cell = HarbourCell();
  const IndexRecord* soundings = nullptr;
  for (const IndexRecord& r : cell.IndexRecords()) {
    if (r.objectCode == kSoundingObjectCode) soundings = &r;
  }
  ASSERT_NE(soundings, nullptr);
  ASSERT_TRUE(cell.LoadStyles());
  Image tile;
  auto draw = [&](int32_t column, std::vector<PointI>& drawn) {
    ASSERT_TRUE(tile.Create(size, size, 1));
    runner_.CanvasRef().BindImage(&tile);
    runner_.CanvasRef().BeginDraw();
    GetSymbolRenderer().SyncSettings();
    GetSymbolRenderer().SelectPalette(0);
    GetSymbolRenderer().BindCanvas(&runner_.CanvasRef());
    runner_.SetUpTarget(column * size, 0, size, size);
    runner_.SetCellScale(cell);
    RectI box{0, 0, 0, 0};
    for (const auto& inst : cell.Style(soundings->style1)->instructions) InstructionExtent(*inst, 1, box);
    DrawingState().queryRect = PassViewTransform().ScreenRectToWorld(WidenByExtent(DrawingState().targetRect, box));
    DrawTileSoundings(cell, *soundings, &drawn);
    GetSymbolRenderer().UnbindCanvas();
    runner_.CanvasRef().EndDraw();
    runner_.CanvasRef().Reset();
  };
  std::vector<PointI> left, right;
  draw(0, left);
  draw(1, right);
  ASSERT_GT(left.size(), 20u);
  ASSERT_GT(right.size(), 20u);
  // Soundings whose digits straddle the shared border (x = size in the view): drawn by both tiles
  // or by neither.
  runner_.SetUpTarget(0, 0, 2 * size, size);
  std::set<std::pair<int32_t, int32_t>> inLeft, inRight;
  for (const PointI& p : left) inLeft.insert({p.x, p.y});
  for (const PointI& p : right) inRight.insert({p.x, p.y});
  int straddling = 0;
  FeatureIterator it;
  it.InitAll(&cell, *soundings);
  std::vector<int16_t> digits;
  while (it.Next()) {
    const PointEntry p = it.CurrentPoint();
    int32_t x, y;
    PassViewTransform().WorldToScreenI(p.x, p.y, &x, &y);
    if (y < 0 || y >= size) continue;
    FormatSoundingDigits(double(p.depth) / cell.SoundingDivisor(), false, false, digits);
    RectI d{0, 0, 0, 0};
    SymbolListExtent(digits, d);
    if (!(x + d.left < size && size < x + d.right)) continue;
    if (y + d.top <= 0 || y + d.bottom >= size) continue;  // not across the top or bottom borders as well
    ++straddling;
    const std::pair<int32_t, int32_t> key{p.x, p.y};
    EXPECT_EQ(inLeft.count(key), inRight.count(key)) << "sounding at " << x << "," << y;
  }
  EXPECT_GT(straddling, 0);
}

}  // namespace
}  // namespace Vantir
