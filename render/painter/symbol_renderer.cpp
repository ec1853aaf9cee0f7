// S-52 painter: settings, symbol sprites, area fills and patterns. Lines are in painter_lines.cpp.
#include "render/painter/symbol_renderer.h"

#include <algorithm>
#include <cmath>

#include "foundation/shape.h"
#include "presentation/display_settings.h"
#include "presentation/instruction.h"
#include "presentation/prepared_line_style.h"
#include "presentation/presentation_library.h"
#include "presentation/symbol_transform.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "render/canvas/image.h"
#include "render/painter/symbol_interpreter.h"

namespace Vantir {
namespace {

// Scratch images of one symbol are never larger than this on either side: a scale or pixel size
// that would ask for more gives no sprite instead of an unbounded allocation.
constexpr int32_t kMaxSpriteSide = 4096;

// Coordinates beyond 16 bits stick to the limit instead of wrapping round to the other side.
int16_t ClampToInt16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

RectS ToRectS(const RectI& r) {
  return RectS{ClampToInt16(r.left), ClampToInt16(r.top), ClampToInt16(r.right), ClampToInt16(r.bottom)};
}

// An all-zero box means "nothing measured" or "nothing remembered" throughout this painter, and
// this is the test for it.
bool IsZero(const RectS& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }
bool IsZero(const RectI& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

// The references are borrowed: the symbol keeps its strokes and must outlive the list.
StrokeRefs RefsOf(const Symbol& symbol) {
  StrokeRefs refs;
  refs.reserve(symbol.strokes.size());
  for (const auto& s : symbol.strokes) refs.push_back(s.get());
  return refs;
}

void SinCosDegrees(uint16_t angle, float* sin, float* cos) {
  // Angle 0 gives exact values, so unturned symbols take the plain branch in MakeSymbolSprite.
  if (angle == 0) {
    *sin = 0.0f;
    *cos = 1.0f;
    return;
  }
  float a = static_cast<float>(angle) * 3.14159265358979f / 180.0f;
  *sin = std::sin(a);
  *cos = std::cos(a);
}

}  // namespace

// The dash lengths depend on scale and pixel size, so they are worked out here for the initial
// values and again whenever one of the two changes.
SymbolRenderer::SymbolRenderer() { UpdateDashLengths(); }

SymbolRenderer::~SymbolRenderer() {
  UnbindCanvas();
  ClearCaches();
}

float SymbolRenderer::UnitPixels() const { return SymbolUnitPixels(symbolScale_, pixelSizeMm_); }

// Brings library, pixel size, scale and palette in line with the process-wide settings. The
// library has to come first, because SelectPalette looks the palette up in it. Values that have
// not changed leave the caches alone. Returns false while there is no palette to draw with.
bool SymbolRenderer::SyncSettings() {
  const PresentationLibrary* process = ProcessPresentationLibrary();
  if (!ownLibrary_ && process != library_) {
    // The library was replaced: the palette held belongs to the old one, which may be gone already,
    // so it is not read; SelectPalette below chooses the settings' palette of the new one.
    ClearCaches();
    library_ = process;
    palette_ = nullptr;
  }
  SetPixelSizeMm(GetPixelSizeMm());
  SetSymbolScale(DisplaySettings::Instance().symbolScale);
  SelectPalette(DisplaySettings::Instance().GetPaletteId());
  return palette_ != nullptr;
}

void SymbolRenderer::SetLibrary(const PresentationLibrary* library) {
  // A library given here is kept, and SyncSettings no longer replaces it; null lets SyncSettings
  // follow the process-wide one again. The flag is set before the early return, so handing in the
  // library already held pins it too.
  ownLibrary_ = library != nullptr;
  if (library == library_) return;
  // The id is taken before the palette is dropped, so the new library starts with the palette of
  // the same id, or with palette 0 when it has none.
  uint8_t id = palette_ ? palette_->id : 0;
  ClearCaches();
  library_ = library;
  palette_ = nullptr;
  if (library_) {
    palette_ = library_->colourTables.GetPalette(id);
    if (!palette_ && id != 0) palette_ = library_->colourTables.GetPalette(0);
  }
}

void SymbolRenderer::SelectPalette(uint8_t id) {
  if (id == kNoPalette) {
    palette_ = nullptr;
    ClearCaches();
    return;
  }
  if (library_ == nullptr) return;
  if (palette_ && palette_->id == id) return;
  const Palette* next = library_->colourTables.GetPalette(id);
  // An id the library lacks falls back to palette 0. If that is the palette already held, the
  // comparison below finds no change and the sprites stay.
  if (!next && id != 0) next = library_->colourTables.GetPalette(0);
  if (next != palette_) {
    palette_ = next;
    ClearCaches();
  }
}

void SymbolRenderer::SetPixelSizeMm(float mm) {
  // The pixel size is a divisor in the length calculations, so zero, negative and non-finite
  // values are refused. A value equal to the current one returns as well, because going on would
  // throw away every sprite.
  if (!std::isfinite(mm) || std::fabs(mm - pixelSizeMm_) <= 1e-6f || std::fabs(mm) <= 1e-6f || mm < 0) return;
  pixelSizeMm_ = mm;
  UpdateDashLengths();
  ClearCaches();
}

void SymbolRenderer::SetSymbolScale(float scale) {
  if (!std::isfinite(scale) || scale <= 0 || std::fabs(scale - symbolScale_) <= 1e-6f) return;
  symbolScale_ = scale;
  UpdateDashLengths();
  ClearCaches();
}

void SymbolRenderer::UpdateDashLengths() {
  // Rounded up to whole pixels. At scale 1 and 0.25 mm pixels, dash and gap come to 14.4 and 7.2,
  // so 15 and 8, and dot and gap to 2.4 and 4.8, so 3 and 5.
  auto len = [this](float mm) { return static_cast<int32_t>(std::ceil(symbolScale_ * mm / pixelSizeMm_)); };
  dashLength_ = len(3.6f);
  dashGap_ = len(1.8f);
  dotLength_ = len(0.6f);
  dotGap_ = len(1.2f);
  // The dot is the shortest of the four, so testing it is enough, and all four are replaced
  // together to keep their proportions.
  if (dotLength_ <= 0) {
    dashLength_ = 6;
    dashGap_ = 3;
    dotLength_ = 1;
    dotGap_ = 2;
  }
}

float SymbolRenderer::LineWidthPx(uint8_t width) const {
  // Width 2 at scale 1 and 0.25 mm pixels gives 2 pixels; width 0 still gives a line of half a
  // pixel.
  return std::max(0.5f, width * symbolScale_ * 0.25f / pixelSizeMm_);
}

void SymbolRenderer::BindCanvas(Canvas* canvas) {
  if (canvas == nullptr) return;
  // The key describes the fill set on the canvas bound until now and says nothing about the new
  // one.
  if (bound_) patternFillKey_.reset();
  canvas_ = canvas;
  // DrawPolylineEx goes back to this cap and join after using others, so the two places must
  // agree.
  canvas_->SetLineCap(Canvas::kCapFlat);
  canvas_->SetLineJoin(Canvas::kJoinRound);
  bound_ = true;
}

void SymbolRenderer::UnbindCanvas() {
  if (!bound_) return;
  patternFillKey_.reset();
  canvas_ = nullptr;
  bound_ = false;
}

// Everything dropped here was made for one library, palette, scale and pixel size, so each setter
// calls this after a change. The pattern key has to go as well: a new palette can give a tile of
// the same size and offset in other colours, and SetPatternFill would keep the old one. Sprite
// pointers returned earlier are invalid afterwards.
void SymbolRenderer::ClearCaches() {
  patternFillKey_.reset();
  if (symbolSprites_) symbolSprites_->Clear();
  if (lineSymbolSprites_) lineSymbolSprites_->Clear();
  if (patternSprites_) patternSprites_->Clear();
  preparedLineStyles_.clear();
  stroker_.reset();
}

// ---- sprites ----

RectI SymbolRenderer::MakeSymbolSprite(const StrokeRefs& strokes, int16_t pivotX, int16_t pivotY, float sin,
                                       float cos) {
  // Finds the pixel box a symbol really inks, relative to its pivot. The bounds of the strokes
  // only give the size of a roomy scratch image; the symbol is drawn into it and the box is read
  // off the pixels. The zero box stands for both failure and no ink.
  const RectI zero{0, 0, 0, 0};
  if (library_ == nullptr || palette_ == nullptr || strokes.empty()) return zero;
  RectS b{};
  bool first = true;
  for (const Stroke* s : strokes) {
    if (s == nullptr) continue;
    RectS r = s->InkBounds(library_);
    // The first stroke's box is taken as it is, since uniting it with the initial zero box would
    // stretch the result to the coordinate origin.
    if (first) {
      b = r;
      first = false;
    } else {
      b.Unite(r, false);
    }
  }
  if (first) return zero;
  const float k = UnitPixels();
  // The centre of the ink relative to the pivot, in pixels, then turned like any point of the
  // symbol.
  float cx = ((float(b.left) + float(b.right)) / 2.0f - pivotX) * k;
  float cy = ((float(b.top) + float(b.bottom)) / 2.0f - pivotY) * k;
  float rcx = cx * cos + cy * sin, rcy = cy * cos - cx * sin;
  float w, h;
  if (std::fabs(sin) <= 1e-6f && std::fabs(cos - 1.0f) <= 1e-6f) {
    w = (float(b.right) - float(b.left)) * k;
    h = (float(b.bottom) - float(b.top)) * k;
  } else {
    int16_t corners[8] = {b.left, b.top, b.right, b.top, b.right, b.bottom, b.left, b.bottom};
    float m[8];
    TransformSymbolPoints(pivotX, pivotY, corners, 4, m, 0, 0, symbolScale_, pixelSizeMm_, sin, cos);
    w = std::max({m[0], m[2], m[4], m[6]}) - std::min({m[0], m[2], m[4], m[6]});
    h = std::max({m[1], m[3], m[5], m[7]}) - std::min({m[1], m[3], m[5], m[7]});
    // Ellipses keep their axes on the screen while their centres turn, so a turned symbol may ink
    // outside its turned box: the scratch image also holds an unturned box around any point of
    // the turned one. The ink search below finds the true box.
    const float w0 = (float(b.right) - float(b.left)) * k, h0 = (float(b.bottom) - float(b.top)) * k;
    // For an unturned box of 30 by 40 the diagonal is 50, so the image gets at least 80 by 90
    // pixels.
    const float d = std::sqrt(w0 * w0 + h0 * h0);
    w = std::max(w, d + w0);
    h = std::max(h, d + h0);
  }
  // Checked before the conversion to integers, which is undefined for a float that is not finite
  // or does not fit.
  if (!std::isfinite(w) || !std::isfinite(h) || w > kMaxSpriteSide || h > kMaxSpriteSide) return zero;
  const int32_t W = static_cast<int32_t>(std::ceil(w)) + 6, H = static_cast<int32_t>(std::ceil(h)) + 6;
  // Puts the pivot where the ink's centre falls in the middle of the image: with W 26 and the
  // centre 4 pixels right of the pivot, `ox` is 9.
  const int32_t ox = RoundToInt32(W / 2.0f - rcx), oy = RoundToInt32(H / 2.0f - rcy);

  Image image;
  if (!image.Create(W, H, Image::kBgraPremultiplied)) return zero;
  Canvas scratch;
  if (!scratch.BindImage(&image)) return zero;
  scratch.BeginDraw();
  scratch.Clear(Color{0, 0, 0, 0});
  SymbolPlacement at{pivotX, pivotY, float(ox), float(oy), symbolScale_, pixelSizeMm_, sin, cos};
  SymbolCommandInterpreter(library_, &scratch, palette_, strokes.data(), strokes.size(), at);
  // Drawing is ended and the canvas let go before the pixels are locked for reading.
  scratch.EndDraw();
  scratch.Reset();

  ImageLock lock;
  RectI ink;
  if (!lock.Lock(&image) || !lock.OpaqueBounds(Color{0, 0, 0, 0}, &ink)) return zero;
  // Back from image to pivot coordinates: ink starting at column 7 with `ox` 9 gives a left side
  // of -2.
  return RectI{ink.left - ox, ink.top - oy, ink.right - ox, ink.bottom - oy};
}

std::shared_ptr<Image> SymbolRenderer::RenderSpriteInBox(const Symbol& symbol, const RectS& box, float sin,
                                                         float cos) {
  // Draws into an image of exactly the box's size, so the box must come from an earlier
  // measurement at the same scale, pixel size and angle; ink outside it is lost.
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0 || palette_ == nullptr) return nullptr;
  auto image = std::make_shared<Image>();
  if (!image->Create(w, h, Image::kBgraPremultiplied)) return nullptr;
  Canvas scratch;
  if (!scratch.BindImage(image.get())) return nullptr;
  scratch.BeginDraw();
  scratch.Clear(Color{0, 0, 0, 0});
  StrokeRefs refs = RefsOf(symbol);
  // The pivot goes to minus the box's corner, which brings that corner to pixel (0, 0). A box
  // starting at -2 puts the pivot at column 2.
  SymbolPlacement at{symbol.pivotX, symbol.pivotY, float(-box.left), float(-box.top), symbolScale_, pixelSizeMm_,
                     sin, cos};
  SymbolCommandInterpreter(library_, &scratch, palette_, refs.data(), refs.size(), at);
  scratch.EndDraw();
  scratch.Reset();
  // Counts finished sprites only, neither measuring runs nor failed ones.
  ++spriteRenders_;
  return image;
}

std::shared_ptr<Image> SymbolRenderer::MakeSprite(RectS* box, const Symbol& symbol, const StrokeRefs& strokes,
                                                  float sin, float cos) {
  // Two drawings: one to measure, one into the measured box. The box is handed back even if the
  // second fails, and GetSymbolBox makes use of that.
  RectI measured = MakeSymbolSprite(strokes, symbol.pivotX, symbol.pivotY, sin, cos);
  *box = ToRectS(measured);
  if (IsZero(measured)) return nullptr;
  return RenderSpriteInBox(symbol, *box, sin, cos);
}

void SymbolRenderer::DrawSprite(int32_t x, int32_t y, const SymbolSprite& sprite) {
  if (!bound_ || !sprite.bitmap) return;
  // Added in 64 bits, because a position near the 32-bit limit plus the box offset could overflow.
  float left = static_cast<float>(int64_t(x) + sprite.box.left), top = static_cast<float>(int64_t(y) + sprite.box.top);
  canvas_->DrawImage(sprite.bitmap.get(), RectF{left, top, left, top}, RectI{0, 0, 0, 0}, 1.0f);
}

const SymbolSprite* SymbolRenderer::DrawSymbol(uint16_t index, int32_t x, int32_t y, uint16_t angle) {
  if (!symbolSprites_) symbolSprites_ = std::make_unique<SpriteCache>(1000, 2000);
  // The angle sits above the 16 bits of the index, so each angle has a sprite of its own: angle 90
  // and index 5 give 90 * 65536 + 5 = 5898245.
  const uint64_t key = (uint64_t(angle) << 16) | index;
  RectS remembered;
  const SymbolSprite* sprite = symbolSprites_->Find(key, &remembered);
  if (sprite == nullptr) {
    if (library_ == nullptr) return nullptr;
    const Symbol* symbol = library_->symbols.At(index);
    if (symbol == nullptr) return nullptr;
    float sn, cs;
    SinCosDegrees(angle, &sn, &cs);
    RectS box = remembered;
    std::shared_ptr<Image> bitmap =
        IsZero(box) ? MakeSprite(&box, *symbol, RefsOf(*symbol), sn, cs) : RenderSpriteInBox(*symbol, box, sn, cs);
    // A failure is not cached, so a symbol without ink is tried again at the next call.
    if (!bitmap) return nullptr;
    sprite = symbolSprites_->Insert(key, box, std::move(bitmap));
  }
  // Without a bound canvas this draws nothing, but the sprite is cached and returned all the same.
  // The pointer belongs to the cache, and a later insertion may evict its sprite.
  DrawSprite(x, y, *sprite);
  return sprite;
}

const SymbolSprite* SymbolRenderer::DrawSymbolAtHeading(int32_t x, int32_t y, uint16_t index, double heading) {
  // Headings run clockwise and sprite angles counter-clockwise, so 90 becomes 270. A heading of
  // -30 is first brought to 330 and gives 30; one that is not finite counts as 0.
  double a = std::isfinite(heading) ? std::fmod(heading, 360.0) : 0.0;
  if (a < 0) a += 360.0;
  int64_t d = std::llround(a);
  // A heading of 0 would otherwise give 360, a second cache key for the same picture. 359.7 rounds
  // to 360 and gives 0.
  uint16_t angle = d % 65536 == 0 ? 0 : static_cast<uint16_t>(360 - d);
  return DrawSymbol(index, x, y, angle);
}

bool SymbolRenderer::GetSymbolBox(uint16_t index, uint16_t angle, RectS* box, bool renderAndCache) {
  *box = RectS{0, 0, 0, 0};
  if (!symbolSprites_) symbolSprites_ = std::make_unique<SpriteCache>(1000, 2000);
  const uint64_t key = (uint64_t(angle) << 16) | index;
  RectS remembered;
  // Asking for the box counts as use and moves the sprite to the front of the cache.
  if (const SymbolSprite* sprite = symbolSprites_->Find(key, &remembered)) {
    *box = sprite->box;
    return true;
  }
  if (!IsZero(remembered)) {
    *box = remembered;
    return true;
  }
  if (library_ == nullptr) return false;
  const Symbol* symbol = library_->symbols.At(index);
  if (symbol == nullptr) return false;
  float sn, cs;
  SinCosDegrees(angle, &sn, &cs);
  // With `renderAndCache` the sprite is kept, so a following DrawSymbol finds it ready; without it
  // the symbol is only measured and nothing is stored.
  if (renderAndCache) {
    std::shared_ptr<Image> bitmap = MakeSprite(box, *symbol, RefsOf(*symbol), sn, cs);
    if (!IsZero(*box) && bitmap) symbolSprites_->Insert(key, *box, std::move(bitmap));
    // The answer depends on the box alone: if measuring worked but the final bitmap failed, the
    // box is still valid.
    return !IsZero(*box);
  }
  *box = ToRectS(MakeSymbolSprite(RefsOf(*symbol), symbol->pivotX, symbol->pivotY, sn, cs));
  return !IsZero(*box);
}

// ---- areas ----

void SymbolRenderer::FillPolygon(const PointI* points, int32_t count, Color colour) {
  if (!bound_ || points == nullptr || count <= 0) return;
  // The outline has the fill's colour and is centred on the edge, so the painted area reaches one
  // pixel beyond the polygon.
  canvas_->SetStrokeWidth(2.0f);
  canvas_->SetStrokeColor(colour);
  canvas_->SetFillColor(colour);
  canvas_->MoveTo(float(points[0].x), float(points[0].y));
  for (int32_t i = 1; i < count; ++i) canvas_->LineTo(float(points[i].x), float(points[i].y));
  canvas_->ClosePath();
  canvas_->EndPath(Canvas::DrawMode::kFillAndStroke);
}

void SymbolRenderer::FillPolygonRings(const PointI* points, const int32_t* ringSizes, int32_t ringCount,
                                      Color colour) {
  if (!bound_ || points == nullptr || ringSizes == nullptr || ringCount <= 0) return;
  canvas_->SetStrokeWidth(2.0f);
  canvas_->SetStrokeColor(colour);
  canvas_->SetFillColor(colour);
  const PointI* ring = points;
  // All rings become figures of one path that is painted once, so the fill rule sees them
  // together. Painting them one by one would cover the holes.
  for (int32_t r = 0; r < ringCount; ++r) {
    int32_t n = ringSizes[r];
    if (n <= 0) continue;
    canvas_->MoveTo(float(ring[0].x), float(ring[0].y));
    for (int32_t i = 1; i < n; ++i) canvas_->LineTo(float(ring[i].x), float(ring[i].y));
    canvas_->ClosePath();
    ring += n;
  }
  canvas_->EndPath(Canvas::DrawMode::kFillAndStroke);
}

void SymbolRenderer::FillAreaPattern(const PointI* points, int32_t count, int32_t patternIndex) {
  if (!bound_ || points == nullptr || count <= 0) return;
  // A single polygon is the case of one ring.
  int32_t ring[1] = {count};
  FillAreaPatternRings(points, ring, 1, patternIndex);
}

void SymbolRenderer::FillAreaPatternRings(const PointI* points, const int32_t* ringSizes, int32_t ringCount,
                                          int32_t patternIndex) {
  if (!bound_ || points == nullptr || ringSizes == nullptr || ringCount <= 0) return;
  // Starts inside out, so the first point sets all four sides.
  RectI bounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  const PointI* ring = points;
  int32_t total = 0;
  for (int32_t r = 0; r < ringCount; ++r) {
    for (int32_t i = 0; i < ringSizes[r]; ++i) {
      bounds.left = std::min(bounds.left, ring[i].x);
      bounds.top = std::min(bounds.top, ring[i].y);
      bounds.right = std::max(bounds.right, ring[i].x);
      bounds.bottom = std::max(bounds.bottom, ring[i].y);
    }
    if (ringSizes[r] > 0) {
      ring += ringSizes[r];
      total += ringSizes[r];
    }
  }
  // An unknown pattern (or one that inks nothing) draws nothing, rather than filling the area with
  // whatever fill the canvas held before.
  if (total == 0 || !SetPatternFill(patternIndex, bounds)) return;
  // The first pass left `ring` behind the last point, so it starts over.
  ring = points;
  for (int32_t r = 0; r < ringCount; ++r) {
    int32_t n = ringSizes[r];
    if (n <= 0) continue;
    canvas_->MoveTo(float(ring[0].x), float(ring[0].y));
    for (int32_t i = 1; i < n; ++i) canvas_->LineTo(float(ring[i].x), float(ring[i].y));
    canvas_->ClosePath();
    ring += n;
  }
  // No outline here, unlike the colour fills, so the pattern ends at the polygon's edge.
  canvas_->EndPath(Canvas::DrawMode::kFill);
}

// Sets the canvas fill to a tile of the pattern, repeated over the area. The cached sprite and the
// spacing give the tile's size, `bounds` can widen the spacing, and the tile is only rebuilt when
// its key has changed.
bool SymbolRenderer::SetPatternFill(int32_t patternIndex, const RectI& bounds) {
  if (!bound_) return false;
  // When the canvas no longer holds a pattern, the key describes a fill that is gone and is
  // overwritten, so that the comparison below does not rely on it.
  if (canvas_->CurrentState().fillPattern == nullptr && patternFillKey_) *patternFillKey_ = PatternFillKey{};
  if (library_ == nullptr) return false;
  const Pattern* pattern = static_cast<const Pattern*>(library_->patterns.At(patternIndex));
  if (pattern == nullptr) return false;
  if (!patternSprites_) patternSprites_ = std::make_unique<SpriteCache>(50, 50);
  const uint64_t key = static_cast<uint16_t>(patternIndex);
  RectS remembered;
  const SymbolSprite* sprite = patternSprites_->Find(key, &remembered);
  if (sprite == nullptr) {
    RectS box = remembered;
    std::shared_ptr<Image> bitmap = IsZero(box) ? MakeSprite(&box, *pattern, RefsOf(*pattern), 0.0f, 1.0f)
                                                : RenderSpriteInBox(*pattern, box, 0.0f, 1.0f);
    if (!bitmap) return false;
    sprite = patternSprites_->Insert(key, box, std::move(bitmap));
  }
  int32_t sw = sprite->box.right - sprite->box.left, sh = sprite->box.bottom - sprite->box.top;
  if (sw <= 0) sw = 1;
  if (sh <= 0) sh = 1;
  const float k = UnitPixels();
  int32_t gapX = RoundToInt32(pattern->horzMin * k), gapY = RoundToInt32(pattern->vertMin * k);
  if (pattern->spaceType != 0) {
    // Variable spacing: a sixth of the area less the sprite is the room for a gap. An area 600
    // wide and a sprite 20 wide give 80; a largest gap of 50 pixels then yields 50, and one of 120
    // yields 80. With less room than the smallest gap, the smallest stays.
    int32_t c = static_cast<int32_t>((int64_t(bounds.right) - bounds.left) / 6 - sw);
    if (c >= gapX) gapX = std::min(RoundToInt32(pattern->horzMax * k), c);
    c = static_cast<int32_t>((int64_t(bounds.bottom) - bounds.top) / 6 - sh);
    if (c >= gapY) gapY = std::min(RoundToInt32(pattern->vertMax * k), c);
  }
  const int32_t cw = sw + (gapX >= 1 ? gapX : 0), ch = sh + (gapY >= 1 ? gapY : 0);
  const bool linear = pattern->fillType == 1;
  // A linear pattern repeats a single cell; any other needs two by two cells to hold its staggered
  // rows.
  const int32_t tw = linear ? cw : 2 * cw, th = linear ? ch : 2 * ch;
  if (tw > kMaxSpriteSide * 2 || th > kMaxSpriteSide * 2) return false;
  // The grid's origin lies at minus the canvas's position in it; the pattern is moved there (within
  // one tile), so that neighbouring tiles continue each other's pattern.
  const float offX = static_cast<float>((tw - patternOriginX_ % tw) % tw);
  const float offY = static_cast<float>((th - patternOriginY_ % th) % th);
  // The canvas already holds this very tile at this offset, so building it again can be skipped.
  if (patternFillKey_ && patternFillKey_->index == patternIndex && patternFillKey_->tileWidth == tw &&
      patternFillKey_->tileHeight == th && std::fabs(patternFillKey_->offsetX - offX) <= 1e-6f &&
      std::fabs(patternFillKey_->offsetY - offY) <= 1e-6f) {
    return true;
  }
  Image tile;
  if (!tile.Create(tw, th, Image::kBgraPremultiplied)) return false;
  {
    Canvas scratch;
    if (!scratch.BindImage(&tile)) return false;
    scratch.BeginDraw();
    scratch.Clear(Color{0, 0, 0, 0});
    auto put = [&](int32_t x, int32_t y) {
      scratch.DrawImage(sprite->bitmap.get(), RectF{float(x), float(y), float(x), float(y)}, RectI{0, 0, 0, 0}, 1.0f);
    };
    put(0, 0);
    if (!linear) {
      put(cw, 0);
      // The second row is shifted by the cell less the sprite: with a cell of 30 and a sprite of
      // 10, the upper row starts at 0 and 30 and the lower at 20 and 50. All four end within the
      // tile of 60, so none is cut at its edge.
      put(2 * cw - sw, ch);
      put(cw - sw, ch);
    }
    scratch.EndDraw();
  }
  canvas_->SetFillPattern(&tile, Matrix2D::Translation(offX, offY));
  // Written only after the fill is set, so that an earlier failure leaves a key that still matches
  // the canvas.
  if (!patternFillKey_) patternFillKey_ = std::make_unique<PatternFillKey>();
  *patternFillKey_ = PatternFillKey{patternIndex, tw, th, offX, offY};
  return true;
}

// ---- the process-wide painter ----

SymbolRenderer& GetSymbolRenderer() {
  // Built at the first call and shared by the free drawing functions, which therefore all use the
  // same bound canvas, palette and caches.
  static SymbolRenderer renderer;
  return renderer;
}

void FillAreaColour(const GeometryI& geometry, const InstAC& instruction) {
  SymbolRenderer& r = GetSymbolRenderer();
  const Palette* palette = r.CurrentPalette();
  // The alpha comes from the instruction and never from the palette, so without a palette the area
  // is black with the instruction's alpha.
  Color c = palette ? palette->ColourAt(instruction.colour) : Color{0, 0, 0, 0};
  Color colour{c.r, c.g, c.b, instruction.alpha};
  if (geometry.PartCount() < 2) {
    r.FillPolygon(geometry.Points(), geometry.PointCount(), colour);
  } else {
    r.FillPolygonRings(geometry.Points(), geometry.PartSizes(), geometry.PartCount(), colour);
  }
}

}  // namespace Vantir
