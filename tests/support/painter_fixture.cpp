// Painter test library and pixel helpers.
#include "tests/support/painter_fixture.h"

#include <algorithm>
#include <cstdlib>

#include <cairo.h>

#include "presentation/colour_tables.h"
#include "render/painter/symbol_renderer.h"
#include "tests/support/psl_fixture.h"

namespace Vantir::TestSupport {

// Builds a library of small test shapes, puts libraries into use, and draws on, reads and compares
// in-memory images. The state shared here is the renderer from GetSymbolRenderer:
// ReplaceProcessLibrary and SharedPainterOnLibrary change its library or palette, and TokenColour
// reads whichever palette is current. A PixelTarget starts drawing when constructed and must be
// finished before its pixels are read, which At does itself.
void BuildPainterLibrary(PresentationLibrary& library) {
  library.Clear();
  library.colourTables.SetTokens({"CHBLK", "CHRED", "CHGRN", "OUTLW", "CHYLW"});
  library.colourTables.AddPalette(0, {kPainterBlack, kPainterRed, kPainterGreen, kPainterBlue, kPainterYellow});
  Color grey{128, 128, 128, 255};
  // One grey for all five tokens, so pixels show at once which palette was used.
  library.colourTables.AddPalette(1, {grey, grey, grey, grey, grey});

  auto symbol = [&](const std::string& name, int16_t px, int16_t py) {
    auto s = std::make_unique<Symbol>();
    s->name = name;
    s->pivotX = px;
    s->pivotY = py;
    return s;
  };
  // The number after 'L' counts the points that follow the starting one: 3 here, with four
  // coordinate pairs in each path that uses it.
  const std::vector<uint8_t> square = {'M', 'L', 3, 'Z'};

  // The pivot is the centre of the 200 by 200 square.
  auto sq = symbol("SQUARE", 100, 100);
  sq->strokes.push_back(MakePath("", 0, "CHRED", square, {0, 0, 200, 0, 200, 200, 0, 200}));
  library.symbols.Append(std::move(sq));

  auto bar = symbol("BAR", 0, 20);
  bar->strokes.push_back(MakePath("", 0, "CHRED", square, {0, 0, 400, 0, 400, 40, 0, 40}));
  library.symbols.Append(std::move(bar));

  auto hline = symbol("HLINE", 0, 0);
  hline->strokes.push_back(MakePath("CHBLK", 5, "", {'M', 'L', 1}, {0, 0, 200, 0}));
  library.symbols.Append(std::move(hline));

  auto corner = symbol("CORNER", 0, 0);
  auto cpath = MakePath("CHBLK", 5, "", {'M', 'L', 2}, {0, 0, 400, 0, 400, 400});
  cpath->pen->join = 1;
  corner->strokes.push_back(std::move(cpath));
  library.symbols.Append(std::move(corner));

  auto ellipse = symbol("ELLIPSE", 0, 0);
  ellipse->strokes.push_back(MakePath("", 0, "CHGRN", {'E'}, {200, -50, 600, 50}));
  library.symbols.Append(std::move(ellipse));

  auto lonly = symbol("LONLY", 0, 0);
  // A line with no 'M' before it, so the path has one point and no explicit start.
  lonly->strokes.push_back(MakePath("CHBLK", 2, "", {'L', 1}, {400, 400}));
  library.symbols.Append(std::move(lonly));

  auto loop = symbol("LOOP", 100, 100);
  loop->strokes.push_back(MakePath("", 0, "CHRED", square, {0, 0, 200, 0, 200, 200, 0, 200}));
  // The symbol names itself, so following calls without a limit would never end. The square comes
  // first and can be drawn before the call.
  loop->strokes.push_back(MakeCall(100, 100, "LOOP"));
  library.symbols.Append(std::move(loop));
  auto selfA = symbol("SELFA", 0, 0);
  // SELFA and SELFB name each other, a cycle that a check for direct self-reference would miss.
  // SELFA's square follows its call, so it appears only if drawing returns from the cycle.
  selfA->strokes.push_back(MakeCall(10, 0, "SELFB"));
  selfA->strokes.push_back(MakePath("", 0, "CHRED", square, {0, 0, 100, 0, 100, 100, 0, 100}));
  library.symbols.Append(std::move(selfA));
  auto selfB = symbol("SELFB", 0, 0);
  selfB->strokes.push_back(MakeCall(10, 0, "SELFA"));
  library.symbols.Append(std::move(selfB));

  auto skipper = symbol("SKIPPER", 100, 100);
  // No symbol of this name is added here. The call precedes the square, so the square shows
  // whether drawing continues past a missing symbol.
  skipper->strokes.push_back(MakeCall(0, 0, "NOSUCH"));
  skipper->strokes.push_back(MakePath("", 0, "CHRED", square, {0, 0, 200, 0, 200, 200, 0, 200}));
  library.symbols.Append(std::move(skipper));

  // OUTLINE has a pen and no fill, FILLED a fill and no pen, on the same square and pivot, so the
  // two can be compared directly.
  auto outline = symbol("OUTLINE", 100, 100);
  outline->strokes.push_back(MakePath("CHBLK", 2, "", square, {0, 0, 200, 0, 200, 200, 0, 200}));
  library.symbols.Append(std::move(outline));
  auto filled = symbol("FILLED", 100, 100);
  filled->strokes.push_back(MakePath("", 0, "CHGRN", square, {0, 0, 200, 0, 200, 200, 0, 200}));
  library.symbols.Append(std::move(filled));

  auto tinyArc = symbol("TINYARC", 0, 0);
  tinyArc->strokes.push_back(MakePath("CHBLK", 2, "", {'M', 'A', 0, 0}, {0, 0, 200, 0, 2}));
  library.symbols.Append(std::move(tinyArc));

  auto dashsym = std::make_unique<Linestyle>();
  dashsym->name = "DASHSYM";
  dashsym->strokes.push_back(MakePath("CHBLK", 2, "", {'M', 'L', 1}, {0, 0, 400, 0}));
  // The triangle starts at 500, leaving a gap of 100 after the line, and points to 700 on the
  // line's own axis.
  dashsym->strokes.push_back(MakePath("", 0, "CHRED", {'M', 'L', 2, 'Z'}, {500, -100, 700, 0, 500, 100}));
  library.lineStyles.Append(std::move(dashsym));

  // The two patterns differ only in name and fillType, so a difference in their output comes from
  // the fill type.
  for (int stagger = 0; stagger < 2; ++stagger) {
    auto p = std::make_unique<Pattern>();
    p->name = stagger ? "STAGGER" : "DOTS";
    p->fillType = stagger ? 0 : 1;
    p->spaceType = 0;
    // Equal minimum and maximum leave no range to choose a spacing from.
    p->horzMin = p->horzMax = p->vertMin = p->vertMax = 100;
    p->strokes.push_back(MakePath("", 0, "CHGRN", square, {0, 0, 100, 0, 100, 100, 0, 100}));
    library.patterns.Append(std::move(p));
  }
}

void ReplaceProcessLibrary(std::unique_ptr<PresentationLibrary> library) {
  // Deselected first, so that no palette of the old library stays current while the library is
  // replaced.
  GetSymbolRenderer().SelectPalette(SymbolRenderer::kNoPalette);
  SetProcessPresentationLibrary(std::move(library));
}

SharedPainterOnLibrary::SharedPainterOnLibrary(const PresentationLibrary& library) {
  // The renderer is given the library's address, so the library must outlive this object. Palette
  // 0 is selected afterwards so that it is taken from this library.
  GetSymbolRenderer().SetLibrary(&library);
  GetSymbolRenderer().SelectPalette(0);
}

// Leaves the renderer with no library instead of restoring an earlier one, so these objects must
// not be nested.
SharedPainterOnLibrary::~SharedPainterOnLibrary() { GetSymbolRenderer().SetLibrary(nullptr); }

PixelTarget::PixelTarget(int32_t w, int32_t h) {
  image.Create(w, h, Image::kBgraPremultiplied);
  canvas.BindImage(&image);
  canvas.BeginDraw();
}

void PixelTarget::Finish() {
  // Lets At call this for each pixel while EndDraw runs only once. Drawing is not begun again, so
  // all drawing must come before the first read.
  if (finished) return;
  canvas.EndDraw();
  finished = true;
}

Color PixelTarget::At(int32_t x, int32_t y) {
  Finish();
  ImageLock lock;
  // A failed lock reads as transparent black, the same value as an empty pixel.
  if (!lock.Lock(&image)) return Color{0, 0, 0, 0};
  return lock.PixelAt(x, y);
}

int32_t MaxPixelDifference(Image& a, int32_t ax, int32_t ay, Image& b, int32_t bx, int32_t by, int32_t w, int32_t h) {
  ImageLock la, lb;
  // -1 marks a failed lock, so a caller must not test only for a small result; 0 means the areas
  // are equal.
  if (!la.Lock(&a) || !lb.Lock(&b)) return -1;
  int32_t worst = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      Color p = la.PixelAt(ax + x, ay + y), q = lb.PixelAt(bx + x, by + y);
      // Takes the largest single channel difference, alpha included, not a sum: differences of 3,
      // 0, 7 and 1 give 7.
      worst = std::max({worst, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b), std::abs(p.a - q.a)});
    }
  }
  return worst;
}

Color TokenColour(const char* token) {
  const Palette* palette = GetSymbolRenderer().CurrentPalette();
  // Without a current palette the result is a default Color, so select one before comparing.
  return palette ? palette->ColourByToken(token) : Color{};
}

}  // namespace Vantir::TestSupport

namespace Vantir::TestSupport {
bool SaveImagePng(Image& image, const std::string& path) {
  if (!image.Pixels()) return false;
  // Completes pending drawing so that the surface's pixels are up to date when written.
  cairo_surface_flush(image.Pixels());
  return cairo_surface_write_to_png(image.Pixels(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}
}  // namespace Vantir::TestSupport
