// The presentation library compiled into the program: it loads, every name the portrayal procedures
// use resolves in its collection, every colour a stroke names is a token of every palette, the digit
// sets are consecutive, and a few converted symbols have the geometry their source data gives.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/reader.h"
#include "foundation/resource.h"
#include "presentation/presentation_library.h"

namespace Vantir {
namespace {

class EmbeddedLibrary : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ResourceBlock block;
    ASSERT_TRUE(LoadModuleResource(&block, nullptr, u"IDR_VANTIR_PSLB", u"VANTIR_RES"));
    MemReader reader(block.Data(), block.Size());
    library_ = new PresentationLibrary;
    ASSERT_TRUE(library_->Load(&reader));
  }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }
  static const PresentationLibrary& Lib() { return *library_; }

  static const Symbol& SymbolNamed(const char* name) {
    const Symbol* s = Lib().symbols.At(Lib().symbols.IndexOf(name));
    EXPECT_NE(s, nullptr) << name;
    static Symbol empty;
    return s ? *s : empty;
  }

  static PresentationLibrary* library_;
};
PresentationLibrary* EmbeddedLibrary::library_ = nullptr;

TEST_F(EmbeddedLibrary, HeaderColourTokensAndPalettes) {
  EXPECT_EQ(Lib().version, 20170405);
  EXPECT_EQ(Lib().colourTables.TokenCount(), 67);
  EXPECT_EQ(Lib().ColourName(0), "NODTA");
  EXPECT_EQ(Lib().ColourName(66), "DEP04");
  ASSERT_NE(Lib().colourTables.GetPalette(0), nullptr);
  ASSERT_NE(Lib().colourTables.GetPalette(1), nullptr);
  ASSERT_NE(Lib().colourTables.GetPalette(2), nullptr);
  EXPECT_EQ(Lib().colourTables.GetPalette(3), nullptr);
  const Palette& day = *Lib().colourTables.GetPalette(0);
  const Palette& dusk = *Lib().colourTables.GetPalette(1);
  const Palette& night = *Lib().colourTables.GetPalette(2);
  EXPECT_EQ(day.ColourByToken("CHBLK"), Color::FromRgb(7, 7, 7));
  EXPECT_EQ(dusk.ColourByToken("CHBLK"), Color::FromRgb(68, 75, 68));
  EXPECT_EQ(night.ColourByToken("DEP04"), Color::FromRgb(0, 0, 38));
  EXPECT_EQ(day.ColourByToken("DEPVS"), Color::FromRgb(129, 195, 226));
  EXPECT_EQ(day.ColourByToken("chblk"), Color{});
  EXPECT_EQ(day.ColourAt(-1), Color{});
  EXPECT_EQ(day.ColourAt(67), Color{});
}

TEST_F(EmbeddedLibrary, EveryNameOfThePortrayalProceduresResolves) {
  const char* symbols[] = {
      "ACHRES51", "ACHRES61", "ACHRES71", "CTYARE51", "CTYARE71", "DANGER01", "DANGER02", "DANGER03", "ENTRES51",
      "ENTRES61", "ENTRES71", "FSHRES51", "FSHRES61", "FSHRES71", "INFARE51", "ISODGR01", "LIGHTS11", "LIGHTS12",
      "LIGHTS13", "LIGHTS81", "LIGHTS82", "LITDEF11", "LOWACC01", "OBSTRN01", "OBSTRN03", "OBSTRN11", "QUESMRK1",
      "RSRDEF51", "TMARDEF1", "TMARDEF2", "TOPMAR02", "TOPMAR04", "TOPMAR05", "TOPMAR06", "TOPMAR07", "TOPMAR08",
      "TOPMAR10", "TOPMAR12", "TOPMAR13", "TOPMAR14", "TOPMAR16", "TOPMAR17", "TOPMAR18", "TOPMAR22", "TOPMAR24",
      "TOPMAR25", "TOPMAR26", "TOPMAR27", "TOPMAR28", "TOPMAR30", "TOPMAR32", "TOPMAR33", "TOPMAR34", "TOPMAR36",
      "TOPMAR65", "TOPMAR85", "TOPMAR86", "TOPMAR87", "TOPMAR88", "TOPMAR89", "UWTROC03", "UWTROC04", "WRECKS01",
      "WRECKS04", "WRECKS05", "SOUNDSA1", "SOUNDSB1", "SOUNDSC2", "SOUNDGB1", "SOUNDGC2"};
  for (const char* name : symbols) EXPECT_GE(Lib().SymbolIndex(name), 0) << name;
  for (const char* name : {"CTYARE51", "ACHRES51", "FSHRES51", "LOWACC21", "LOWACC31", "LOWACC41"})
    EXPECT_GE(Lib().LinestyleIndex(name), 0) << name;
  for (const char* name : {"DIAMOND1", "DRGARE01", "FOULAR01"}) EXPECT_GE(Lib().PatternIndex(name), 0) << name;
  for (const char* name : {"CHBLK", "CHBRN", "CHGRD", "CHGRF", "CHMGD", "CHMGF", "CSTLN", "DEPCN", "DEPDW", "DEPIT",
                           "DEPMD", "DEPMS", "DEPSC", "DEPVS", "LITGN", "LITRD", "LITYW"})
    EXPECT_GE(Lib().ColourIndex(name), 0) << name;
}

// Digit d of a set is the set's 0-symbol index plus d; so each set's ten digits must be consecutive.
TEST_F(EmbeddedLibrary, DigitSetsSitAtConsecutiveIndexes) {
  struct Set {
    const char* prefix;
    int sets;
  } sets[] = {{"SOUNDS", 6}, {"SOUNDG", 6}, {"SAFCON", 7}};
  for (const Set& s : sets) {
    for (int k = 0; k < s.sets; ++k) {
      std::string zero = std::string(s.prefix) + char('0' + k) + '0';
      int16_t base = Lib().SymbolIndex(zero);
      ASSERT_GE(base, 0) << zero;
      for (int d = 0; d < 10; ++d) {
        std::string name = std::string(s.prefix) + char('0' + k) + char('0' + d);
        EXPECT_EQ(Lib().SymbolName(base + d), name);
      }
    }
  }
}

// Every stroke of every symbol, line style and pattern draws in every palette: its colours are tokens,
// its calls resolve, its path program consumes its coordinates exactly, and its ink box is not empty.
TEST_F(EmbeddedLibrary, EveryElementResolvesAndMeasures) {
  int calls = 0;
  for (const Symbols* list : {static_cast<const Symbols*>(&Lib().symbols),
                              static_cast<const Symbols*>(&Lib().lineStyles),
                              static_cast<const Symbols*>(&Lib().patterns)}) {
    ASSERT_GT(list->Count(), 0);
    for (int32_t i = 0; i < list->Count(); ++i) {
      const Symbol& s = *list->At(i);
      EXPECT_FALSE(s.strokes.empty()) << s.name;
      for (const auto& stroke : s.strokes) {
        if (stroke->kind == 2) {
          ++calls;
          EXPECT_GE(Lib().SymbolIndex(static_cast<const SkSC&>(*stroke).symbolName), 0) << s.name;
          continue;
        }
        const auto& path = static_cast<const SkPath&>(*stroke);
        EXPECT_TRUE(path.pen || path.brush) << s.name;
        for (const std::string* colour : {path.pen ? &path.pen->colour : nullptr,
                                          path.brush ? &path.brush->colour : nullptr}) {
          if (!colour) continue;
          for (uint8_t id : {0, 1, 2}) {
            EXPECT_EQ(Lib().colourTables.GetPalette(id)->ColourByToken(*colour).a, 255) << s.name << " " << *colour;
          }
        }
        size_t used = 0;
        PathWalker walker(path);
        PathCommand cmd;
        while (walker.Next(cmd)) used += static_cast<size_t>(cmd.count);
        EXPECT_EQ(used, path.coordinates.size()) << s.name;
      }
      RectS box = SymbolBounds(s.strokes, &Lib());
      EXPECT_GT(box.Width() + box.Height(), 0) << s.name;
    }
  }
  RecordProperty("symbolCalls", calls);
}

TEST_F(EmbeddedLibrary, CircleFromCiCommand) {
  // ACHBRT07: "SPA;SW1;PU1261,1101;CI101;" with A = CHMGD.
  const Symbol& s = SymbolNamed("ACHBRT07");
  int circles = 0;
  for (const auto& stroke : s.strokes) {
    const auto* path = dynamic_cast<const SkPath*>(stroke.get());
    if (!path || path->opcodes != std::vector<uint8_t>{kOpEllipse}) continue;
    ++circles;
    EXPECT_EQ(path->coordinates, (std::vector<int16_t>{1160, 1000, 1362, 1202}));
    ASSERT_TRUE(path->pen);
    EXPECT_EQ(path->pen->colour, "CHMGD");
    EXPECT_EQ(path->pen->width, 2);  // one 0.32 mm unit is 1.6 units of 0.2 mm
    EXPECT_FALSE(path->brush);
  }
  EXPECT_EQ(circles, 1);
  EXPECT_EQ(s.pivotX, 1264);
  EXPECT_EQ(s.pivotY, 1062);
}

TEST_F(EmbeddedLibrary, FilledPolygonFromPolygonModeAndFill) {
  // LIGHTS11: "SPP;ST2;PU2250,2220;PM0;PD <14 points>;PM2;FP;" with P = LITRD, 50 % transparent.
  const Symbol& s = SymbolNamed("LIGHTS11");
  ASSERT_FALSE(s.strokes.empty());
  const auto* fill = dynamic_cast<const SkPath*>(s.strokes[0].get());
  ASSERT_NE(fill, nullptr);
  ASSERT_TRUE(fill->brush);
  EXPECT_FALSE(fill->pen);
  EXPECT_EQ(fill->brush->colour, "LITRD");
  EXPECT_EQ(fill->brush->alpha, 128);
  EXPECT_EQ(fill->opcodes, (std::vector<uint8_t>{kOpMove, kOpLine, 14, kOpClose}));
  ASSERT_EQ(fill->coordinates.size(), 30u);
  EXPECT_EQ(fill->coordinates[0], 2250);
  EXPECT_EQ(fill->coordinates[1], 2220);
  EXPECT_EQ(fill->coordinates[2], 2130);
  EXPECT_EQ(fill->coordinates[3], 1657);
  EXPECT_EQ(fill->coordinates[28], 2250);
  EXPECT_EQ(fill->coordinates[29], 2220);
  RectS box = fill->Bounds(&Lib());
  EXPECT_EQ(box, (RectS{2130, 1515, 2362, 2220}));
}

// BOYCAN72 exists only as a 19 x 15 pixel picture (pivot 9, 11) in red, green, black and DEPMD.
// Traced, it must be a brush-only drawing of that picture's size at one common scale of some
// 30 to 40 hundredths of a millimetre per pixel (a symbol pixel is nominally 0.32 mm), with red and
// green both present and no colour outside its letters.
TEST_F(EmbeddedLibrary, TracedRasterSymbolKeepsSizeAndColours) {
  const Symbol& s = SymbolNamed("BOYCAN72");
  std::set<std::string> colours;
  for (const auto& stroke : s.strokes) {
    const auto* path = dynamic_cast<const SkPath*>(stroke.get());
    ASSERT_NE(path, nullptr);
    EXPECT_FALSE(path->pen);
    ASSERT_TRUE(path->brush);
    colours.insert(path->brush->colour);
  }
  for (const std::string& c : colours) EXPECT_TRUE(c == "CHRED" || c == "CHGRN" || c == "CHBLK" || c == "DEPMD") << c;
  EXPECT_TRUE(colours.count("CHRED"));
  EXPECT_TRUE(colours.count("CHGRN"));

  double unit = s.pivotX / 9.0;  // units per pixel, from the pivot's column
  EXPECT_GE(unit, 30.0);
  EXPECT_LE(unit, 40.0);
  EXPECT_NEAR(s.pivotY, 11 * unit, 1.0);
  RectS box = SymbolBounds(s.strokes, &Lib());
  EXPECT_GE(box.left, 0);
  EXPECT_GE(box.top, 0);
  EXPECT_LE(box.right, 19 * unit + 1);
  EXPECT_LE(box.bottom, 15 * unit + 1);
  EXPECT_GE(box.Width(), 15 * unit);  // the picture fills most of its frame
  // The same scale as the vector symbols: a vector can buoy is of about the same size.
  RectS vectorBox = SymbolBounds(SymbolNamed("BOYCAN01").strokes, &Lib());
  EXPECT_NEAR(box.Width(), vectorBox.Width(), vectorBox.Width() / 4);
}

TEST_F(EmbeddedLibrary, PatternsCarryTheirArrangement) {
  const auto* diamond = static_cast<const Pattern*>(Lib().patterns.At(Lib().PatternIndex("DIAMOND1")));
  ASSERT_NE(diamond, nullptr);
  EXPECT_EQ(diamond->fillType, 1);
  EXPECT_EQ(diamond->horzMin, 0);
  const auto* air = static_cast<const Pattern*>(Lib().patterns.At(Lib().PatternIndex("AIRARE02")));
  ASSERT_NE(air, nullptr);
  EXPECT_EQ(air->fillType, 0);
  EXPECT_EQ(air->spaceType, 0);
  EXPECT_EQ(air->horzMin, 2000);
  EXPECT_EQ(air->horzMax, 10000);
  EXPECT_EQ(air->vertMin, 2000);
}

}  // namespace
}  // namespace Vantir
