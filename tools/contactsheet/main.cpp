// Contact sheet of the embedded presentation library: draws every symbol, line style and area
// pattern with the S-52 painter into one picture per palette, each in a labelled cell, so that the
// portrayal can be checked by eye. Usage: contact_sheet <output folder>; writes
// "contact-sheet-<palette id>.png" there.
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "presentation/presentation_library.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"
#include "render/painter/symbol_renderer.h"

namespace Vantir {
namespace {

constexpr int32_t kColumns = 12;
constexpr int32_t kCellWidth = 140;
constexpr int32_t kSymbolCellHeight = 110;
// Shared by the line style and the pattern cells.
constexpr int32_t kWideCellHeight = 120;
constexpr int32_t kHeader = 36;

// An all-zero colour counts as missing and gives the fallback; opaque black has alpha 255 and is
// kept.
Color Token(const Palette& palette, const char* token, Color fallback) {
  const Color c = palette.ColourByToken(token);
  return c.a == 0 && c.r == 0 && c.g == 0 && c.b == 0 ? fallback : c;
}

// Rounds up, so a last row that is partly filled counts: 25 items give 36 / 12 = 3 rows, 24 give 2
// and 0 give none.
int32_t Rows(int32_t count) { return (count + kColumns - 1) / kColumns; }

// Draws one sheet for one palette. It keeps references, so the library and the palette must
// outlive it.
class SheetWriter {
 public:
  SheetWriter(const PresentationLibrary& library, const Palette& palette) : library_(library), palette_(palette) {}

  bool Write(const std::string& path) {
    const int32_t symbols = library_.symbols.Count(), styles = library_.lineStyles.Count(),
                  patterns = library_.patterns.Count();
    // Must equal the steps that `y` takes below, three headers and three blocks of rows, or the
    // last cells fall outside the picture. 25 symbols, for example, take 3 * 110 = 330 pixels.
    const int32_t height = 3 * kHeader + Rows(symbols) * kSymbolCellHeight + Rows(styles) * kWideCellHeight +
                           Rows(patterns) * kWideCellHeight;
    Image image;
    if (!image.Create(kColumns * kCellWidth, height, Image::kBgraPremultiplied)) return false;
    if (!canvas_.BindImage(&image)) return false;
    canvas_.BeginDraw();
    background_ = Token(palette_, "DEPDW", Color{255, 255, 255, 255});
    ink_ = Token(palette_, "CHBLK", Color{0, 0, 0, 255});
    canvas_.Clear(background_);
    painter_.SetLibrary(&library_);
    painter_.SelectPalette(palette_.id);
    painter_.BindCanvas(&canvas_);

    int32_t y = 0;
    // Header moves `y` past itself, so the cells after it start at the new value and only their
    // rows are added here.
    Header(y, "Symbols (" + std::to_string(symbols) + "), pivot marked by a grey cross");
    for (int32_t i = 0; i < symbols; ++i) SymbolCell(i, y);
    y += Rows(symbols) * kSymbolCellHeight;
    Header(y, "Complex line styles (" + std::to_string(styles) + ")");
    for (int32_t i = 0; i < styles; ++i) LineStyleCell(i, y);
    y += Rows(styles) * kWideCellHeight;
    Header(y, "Area patterns (" + std::to_string(patterns) + ")");
    for (int32_t i = 0; i < patterns; ++i) PatternCell(i, y);

    // The painter lets go of the canvas, and the canvas of the image, before the image is
    // destroyed at the end of this method; both members live longer than it does.
    painter_.UnbindCanvas();
    canvas_.EndDraw();
    canvas_.Reset();
    cairo_surface_flush(image.Pixels());
    return cairo_surface_write_to_png(image.Pixels(), path.c_str()) == CAIRO_STATUS_SUCCESS;
  }

 private:
  void Header(int32_t& y, const std::string& text) {
    canvas_.SetFont("", 18.0f, Canvas::FontStyle{.bold = true});
    canvas_.SetTextColor(ink_);
    canvas_.DrawText(8, float(y + 8), text);
    y += kHeader;
  }

  // Cells run left to right and then down. Index 14 with top 36 and height 110 is column 2 of row
  // 1: x = 280 and y = 36 + 110 = 146.
  RectF Cell(int32_t index, int32_t top, int32_t height) const {
    const float x = float((index % kColumns) * kCellWidth), y = float(top + (index / kColumns) * height);
    return RectF{x, y, x + kCellWidth, y + height};
  }

  // Called last for each cell, so the outline and the name lie over the drawing. The half-pixel
  // inset puts the one-pixel stroke on whole pixels and inside the cell.
  void Frame(const RectF& cell, const std::string& name) {
    canvas_.SetStrokeWidth(1.0f);
    canvas_.SetStrokeColor(Color{128, 128, 128, 96});
    canvas_.DrawRect(RectF{cell.left + 0.5f, cell.top + 0.5f, cell.right - 0.5f, cell.bottom - 0.5f},
                     Canvas::DrawMode::kStroke);
    canvas_.SetFont("", 11.0f);
    canvas_.SetTextColor(ink_);
    canvas_.DrawAlignedText(name, RectF{cell.left, cell.bottom - 18, cell.right, cell.bottom - 2},
                            Canvas::LabelStyle{.align = Canvas::TextAlign::kCentre});
  }

  void SymbolCell(int32_t index, int32_t top) {
    const RectF cell = Cell(index, top, kSymbolCellHeight);
    // The pivot goes to the middle of the space above the 18-pixel name strip: 70 across and (110
    // - 18) / 2 = 46 down. The cross is drawn first, so the symbol may cover it.
    const int32_t cx = int32_t(cell.left) + kCellWidth / 2, cy = int32_t(cell.top) + (kSymbolCellHeight - 18) / 2;
    canvas_.SetStrokeWidth(1.0f);
    canvas_.SetStrokeColor(Color{128, 128, 128, 160});
    canvas_.DrawLine(float(cx - 4), float(cy), float(cx + 5), float(cy));
    canvas_.DrawLine(float(cx), float(cy - 4), float(cx), float(cy + 5));
    painter_.DrawSymbol(static_cast<uint16_t>(index), cx, cy, 0);
    Frame(cell, library_.SymbolName(index));
  }

  void LineStyleCell(int32_t index, int32_t top) {
    const RectF cell = Cell(index, top, kWideCellHeight);
    const int32_t l = int32_t(cell.left), t = int32_t(cell.top);
    // A bent line, so that the symbols can be seen turning with it.
    PointI line[] = {{l + 10, t + 25}, {l + 90, t + 25}, {l + 125, t + 85}};
    painter_.DrawComplexLine(line, 3, index);
    Frame(cell, library_.LinestyleName(index));
  }

  void PatternCell(int32_t index, int32_t top) {
    const RectF cell = Cell(index, top, kWideCellHeight);
    const int32_t l = int32_t(cell.left), t = int32_t(cell.top);
    // 124 by 90 pixels, clear of the name strip; the outline below repeats these corners, so
    // change both together.
    PointI area[] = {{l + 8, t + 8}, {l + kCellWidth - 8, t + 8}, {l + kCellWidth - 8, t + kWideCellHeight - 22},
                     {l + 8, t + kWideCellHeight - 22}};
    painter_.FillAreaPattern(area, 4, index);
    canvas_.SetStrokeWidth(1.0f);
    canvas_.SetStrokeColor(ink_);
    canvas_.DrawRect(RectF{float(l + 8), float(t + 8), float(l + kCellWidth - 8), float(t + kWideCellHeight - 22)},
                     Canvas::DrawMode::kStroke);
    Frame(cell, library_.PatternName(index));
  }

  const PresentationLibrary& library_;
  const Palette& palette_;
  Canvas canvas_;
  SymbolRenderer painter_;
  // Write replaces both colours from the palette before anything is drawn.
  Color background_{255, 255, 255, 255};
  Color ink_{0, 0, 0, 255};
};

}  // namespace
}  // namespace Vantir

// In sanitizer builds: fontconfig keeps a few blocks of its configuration to the end of the
// process; nothing of ours is suppressed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: contact_sheet <output folder>\n");
    return 2;
  }
  Vantir::PresentationLibrary library;
  if (!Vantir::LoadEmbeddedPresentationLibrary(library)) {
    std::fprintf(stderr, "contact_sheet: the embedded presentation library could not be loaded\n");
    return 1;
  }
  // One sheet that fails does not stop the others; the exit status tells at the end.
  int failures = 0;
  for (const auto& [id, palette] : library.colourTables.Palettes()) {
    std::string path = std::string(argv[1]) + "/contact-sheet-" + std::to_string(id) + ".png";
    // A new writer for each palette, so no canvas or painter state carries over.
    Vantir::SheetWriter writer(library, *palette);
    if (writer.Write(path)) {
      std::printf("%s\n", path.c_str());
    } else {
      std::fprintf(stderr, "contact_sheet: could not write %s\n", path.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
