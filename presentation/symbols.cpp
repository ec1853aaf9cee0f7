// Symbol records, path programs, bounding boxes and the symbol collection.
#include "presentation/symbols.h"

#include <cmath>

#include "foundation/byte_cursor.h"
#include "presentation/byte_io.h"
#include "presentation/presentation_library.h"

namespace Vantir {

namespace {


// Reads, writes and measures vector symbols, and keeps them in a list searchable by name. A path
// is stored as two streams, opcodes and coordinates, which PathWalker steps through together;
// SkPath::Bounds builds its box from those steps. A symbol call has no geometry of its own: its
// box comes from the library symbol it names, so SymbolBounds, InkBounds and CalledBox call one
// another, with a depth argument that ends the recursion. The binary readers move the caller's
// position only on success.
RectS PointBox(int16_t x, int16_t y) { return RectS{x, y, x, y}; }

void Grow(RectS& box, int16_t x, int16_t y) { box.Unite(PointBox(x, y), false); }

// Keeps the low 16 bits, so a box pushed past the edge wraps: 32770 becomes -32766.
int16_t Wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

RectS Shift(const RectS& r, int32_t dx, int32_t dy) {
  return RectS{Wrap16(r.left + dx), Wrap16(r.top + dy), Wrap16(r.right + dx), Wrap16(r.bottom + dy)};
}

int16_t RoundHalfAway(double v) { return static_cast<int16_t>(static_cast<int32_t>(v > 0 ? v + 0.5 : v - 0.5)); }

// Box of the called symbol's strokes: geometry (ink false) or ink.
RectS CalledBox(const SkSC& call, const PresentationLibrary* library, int depth, bool ink) {
  // The depth limit ends chains of symbols that call themselves or each other; past it the call
  // contributes a zero box.
  if (!library || depth >= kMaxSymbolCallDepth) return RectS{};
  // An unknown name gives index -1, for which At returns null, so the check below covers it.
  const Symbol* called = library->symbols.At(library->symbols.IndexOf(call.symbolName));
  if (!called) return RectS{};
  RectS inner{};
  if (ink) {
    inner = SymbolBounds(called->strokes, library, depth + 1);
  } else {
    for (size_t i = 0; i < called->strokes.size(); ++i) {
      RectS b = called->strokes[i]->Bounds(library, depth + 1);
      // The first stroke seeds the box; starting from the zero box would pull the origin into it.
      if (i == 0)
        inner = b;
      else
        inner.Unite(b, false);
    }
  }
  // Moves the called symbol's pivot onto the call position: with pivot x 100 and call x 300, a
  // left edge of 80 becomes 280.
  return Shift(inner, int32_t{call.atX} - called->pivotX, int32_t{call.atY} - called->pivotY);
}

}  // namespace

// ---- path programs ----

bool PathWalker::Next(PathCommand& cmd) {
  const std::vector<uint8_t>& ops = path_.opcodes;
  const std::vector<int16_t>& xy = path_.coordinates;
  if (op_ >= ops.size()) return false;
  // Remembered before op_ advances, so the start of the current command stays known after the
  // step.
  opStart_ = op_;
  cmd = PathCommand{};
  cmd.op = ops[op_];
  size_t need = 0, extra = 0;
  switch (cmd.op) {
    case kOpMove: need = 2; break;
    case kOpLine:
      // Leaving `extra` at 0 marks a missing parameter byte, which the check after the switch
      // turns into the end of the path. A line with a count byte of 0 still sets it to 1 and is
      // valid.
      if (op_ + 1 >= ops.size()) break;
      need = size_t{2} * ops[op_ + 1];
      extra = 1;
      break;
    case kOpCubic: need = 6; break;
    case kOpQuad: need = 4; break;
    case kOpArc:
      if (op_ + 2 >= ops.size()) break;
      cmd.large = ops[op_ + 1];
      cmd.ccw = ops[op_ + 2];
      need = 3;
      extra = 2;
      break;
    case kOpEllipse: need = 4; break;
    default: break;  // "Z" and unknown bytes take no coordinates
  }
  if ((cmd.op == kOpLine || cmd.op == kOpArc) && extra == 0) {
    op_ = ops.size();  // parameter bytes missing: the path ends here
    return false;
  }
  // The subtraction cannot go below zero, because coord_ advances only after this check has
  // passed. Jumping to the end makes later calls answer false too.
  if (xy.size() - coord_ < need) {
    op_ = ops.size();
    return false;
  }
  cmd.count = static_cast<int>(need);
  // Points into the path's own vector, so the command must not be used after the coordinates
  // change.
  cmd.coords = need ? xy.data() + coord_ : nullptr;
  coord_ += need;
  // Steps over the opcode and its parameter bytes: 1 for a move, 2 for a line, 3 for an arc.
  op_ += 1 + extra;
  return true;
}

void SkPath::Clear() {
  pen.reset();
  brush.reset();
  opcodes.clear();
  coordinates.clear();
}

// Reads a pen flag with its fields, a brush flag with its fields, then the counted opcodes and the
// counted coordinates. Any failure empties the path and leaves pos alone.
bool SkPath::ReadBinary(const uint8_t* data, size_t size, size_t& pos) {
  Clear();
  ByteCursor c(data, size, pos);
  uint8_t hasPen, hasBrush;
  if (!data || !c.U8(hasPen)) return false;
  if (hasPen) {
    pen = std::make_unique<SkPen>();
    if (!c.U8(pen->alpha) || !c.ShortString(pen->colour) || !c.U8(pen->width) || !c.U8(pen->cap) ||
        !c.U8(pen->join)) {
      Clear();
      return false;
    }
  }
  if (!c.U8(hasBrush)) {
    Clear();
    return false;
  }
  if (hasBrush) {
    brush = std::make_unique<SkBrush>();
    if (!c.U8(brush->alpha) || !c.ShortString(brush->colour)) {
      Clear();
      return false;
    }
  }
  uint16_t opCount, coordCount;
  const uint8_t* ops = nullptr;
  if (!c.U16(opCount) || !c.Bytes(opCount, &ops)) {
    Clear();
    return false;
  }
  opcodes.assign(ops, ops + opCount);
  // Checking the bytes left before the resize means the reads below cannot run short, so their
  // results need no test. With 5 bytes left, at most 2 coordinates are accepted.
  if (!c.U16(coordCount) || c.Left() / 2 < coordCount) {
    Clear();
    return false;
  }
  coordinates.resize(coordCount);
  for (int16_t& v : coordinates) c.I16(v);
  pos = c.Position();
  return true;
}

void SkPath::WriteBinary(std::vector<uint8_t>& out) const {
  using namespace PslBytes;
  PutU8(out, pen ? 1 : 0);
  if (pen) {
    PutU8(out, pen->alpha);
    PutShortString(out, pen->colour);
    PutU8(out, pen->width);
    PutU8(out, pen->cap);
    PutU8(out, pen->join);
  }
  PutU8(out, brush ? 1 : 0);
  if (brush) {
    PutU8(out, brush->alpha);
    PutShortString(out, brush->colour);
  }
  // The count field has 16 bits, so only the first 65535 entries are written and the count always
  // matches what follows.
  size_t ops = std::min<size_t>(opcodes.size(), 0xFFFF);
  PutU16(out, static_cast<uint16_t>(ops));
  out.insert(out.end(), opcodes.begin(), opcodes.begin() + static_cast<std::ptrdiff_t>(ops));
  size_t coords = std::min<size_t>(coordinates.size(), 0xFFFF);
  PutU16(out, static_cast<uint16_t>(coords));
  for (size_t i = 0; i < coords; ++i) PutI16(out, coordinates[i]);
}

// Curve control points are included as they stand, so the box can be larger than the curve but
// needs no curve maths. The current point starts at (0, 0) and so does the box, so a path that
// begins with a line or an arc also covers the origin.
RectS SkPath::Bounds(const PresentationLibrary*, int) const {
  if (opcodes.empty() || coordinates.empty()) return RectS{};
  RectS box{};
  int16_t cx = 0, cy = 0;
  PathWalker walker(*this);
  PathCommand cmd;
  while (walker.Next(cmd)) {
    bool first = walker.OpcodeOffset() == 0;
    const int16_t* p = cmd.coords;
    switch (cmd.op) {
      case kOpMove:
        if (first)
          box = PointBox(p[0], p[1]);
        else
          Grow(box, p[0], p[1]);
        cx = p[0];
        cy = p[1];
        break;
      case kOpLine:
      case kOpCubic:
      case kOpQuad:
        for (int i = 0; i + 1 < cmd.count; i += 2) {
          Grow(box, p[i], p[i + 1]);
          cx = p[i];
          cy = p[i + 1];
        }
        break;
      case kOpArc:
        // An arc stores only its end point, so its start is the current point tracked in cx and
        // cy.
        box.Unite(ArcBounds(cx, cy, p[0], p[1], p[2], cmd.large != 0, cmd.ccw != 0), false);
        cx = p[0];
        cy = p[1];
        break;
      case kOpEllipse:
        if (first)
          box = PointBox(p[0], p[1]);
        else
          Grow(box, p[0], p[1]);
        // The ellipse's two coordinate pairs are both taken into the box, and the current point
        // stays where it was.
        Grow(box, p[2], p[3]);
        break;
      default: break;
    }
  }
  return box;
}

RectS SkPath::InkBounds(const PresentationLibrary* library, int depth) const {
  RectS box = Bounds(library, depth);
  if (!pen) return box;
  // Width 0 counts as 1. The margin comes to 10 coordinate units for each unit of width, so width
  // 2 adds 20 on every side, or 200 when join is 1.
  float w = pen->width == 0 ? 1.0f : static_cast<float>(pen->width);
  if (pen->join == 1) w *= 10.0f;
  float half = w * 0.5f * 0.2f / 0.01f;
  // Rounding up keeps the box from cutting into the stroke.
  int32_t m = static_cast<int32_t>(std::ceil(half));
  return RectS{Wrap16(box.left - m), Wrap16(box.top - m), Wrap16(box.right + m), Wrap16(box.bottom + m)};
}

RectS ArcBounds(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t r, bool large, bool ccw) {
  // The box of the two end points is the answer for a radius of zero or less, for equal end points
  // and for a chord longer than the diameter, where no such circle exists.
  RectS box{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  if (r <= 0 || (x0 == x1 && y0 == y1)) return box;
  const double pi = 3.14159265358979323846;
  double h = std::hypot(double(x1) - x0, double(y1) - y0);
  if (h > 2.0 * r) return box;
  // The angle of the chord, with y negated because coordinates grow downward. v is the angle
  // between the chord and the radius at an end point, and a is the distance from the chord's
  // middle to the centre.
  double u = std::atan2(double(y0) - y1, double(x1) - x0);
  if (u < 0) u += 2 * pi;
  double v = std::acos(h * 0.5 / r);
  double a = std::sqrt(double(r) * r - h * h * 0.25);
  double sweep, base, dir;
  // Two circles pass through both end points; the flags choose the side of the chord on which the
  // centre lies, and the length and sign of the sweep.
  if (large && ccw) {
    sweep = -(2 * v + pi), base = u - v, dir = u - pi / 2;
  } else if (large) {
    sweep = 2 * v + pi, base = u + v, dir = u + pi / 2;
  } else if (ccw) {
    sweep = -(pi - 2 * v), base = u + v, dir = u + pi / 2;
  } else {
    sweep = pi - 2 * v, base = u - v, dir = u - pi / 2;
  }
  double mx = (x0 + x1) * 0.5, my = (y0 + y1) * 0.5;
  double cx = std::cos(dir) * a + mx, cy = my - std::sin(dir) * a;
  auto norm = [](double g) {
    g = std::fmod(g, 360.0);
    if (g < 0) g += 360.0;
    if (g >= 360.0) g -= 360.0;
    return g;
  };
  const double deg = 57.29577951308232;
  // Converts the start to degrees with y downward: 0 is right, 90 bottom, 180 left and 270 top.
  double G = norm((2 * pi - (base + pi)) * deg);
  double D = sweep * deg;
  // A negative sweep is turned into a positive one from its other end, so the tests below only
  // deal with rising angles.
  if (D < 0) {
    G = norm(G + D);
    D = -D;
  }
  if (!(D > 0)) return box;
  double N = G + D;
  // Each line adds one extreme point of the circle if the arc passes it; 450, 540 and 630 are 90,
  // 180 and 270 reached after a full turn. From (0, 0) to (200, 0) with radius 100 and both flags
  // false, G is 180 and N is 360, so the top point (100, -100) is added and the box becomes 0,
  // -100, 200, 0.
  if (G > 0 && N >= 360) Grow(box, RoundHalfAway(cx + r), RoundHalfAway(cy));
  if ((G <= 90 && N > 90) || N >= 450) Grow(box, RoundHalfAway(cx), RoundHalfAway(cy + r));
  if ((G <= 180 && N > 180) || N >= 540) Grow(box, RoundHalfAway(cx - r), RoundHalfAway(cy));
  if ((G <= 270 && N > 270) || N >= 630) Grow(box, RoundHalfAway(cx), RoundHalfAway(cy - r));
  return box;
}

// ---- symbol calls ----

void SkSC::Clear() {
  atX = atY = 0;
  symbolName.clear();
}

bool SkSC::ReadBinary(const uint8_t* data, size_t size, size_t& pos) {
  Clear();
  ByteCursor c(data, size, pos);
  if (!data || !c.I16(atX) || !c.I16(atY) || !c.ShortString(symbolName)) {
    Clear();
    return false;
  }
  pos = c.Position();
  return true;
}

void SkSC::WriteBinary(std::vector<uint8_t>& out) const {
  PslBytes::PutI16(out, atX);
  PslBytes::PutI16(out, atY);
  PslBytes::PutShortString(out, symbolName);
}

RectS SkSC::Bounds(const PresentationLibrary* library, int depth) const {
  return CalledBox(*this, library, depth, false);
}

RectS SkSC::InkBounds(const PresentationLibrary* library, int depth) const {
  return CalledBox(*this, library, depth, true);
}

// ---- symbols ----

void Symbol::Clear() {
  name.clear();
  pivotX = pivotY = 0;
  strokes.clear();
}

bool Symbol::ReadBinary(const uint8_t* data, size_t size, size_t& pos) {
  Clear();
  ByteCursor c(data, size, pos);
  uint16_t strokeCount;
  if (!data || !c.ShortString(name) || !c.I16(pivotX) || !c.I16(pivotY) || !c.U16(strokeCount)) {
    Clear();
    return false;
  }
  for (uint16_t i = 0; i < strokeCount; ++i) {
    uint8_t kind;
    std::unique_ptr<Stroke> stroke;
    // An unreadable or unknown kind leaves `stroke` null, which the check below turns into a
    // failure of the whole symbol.
    if (c.U8(kind)) {
      if (kind == 1) stroke = std::make_unique<SkPath>();
      if (kind == 2) stroke = std::make_unique<SkSC>();
    }
    // The stroke parses from its own position and reports where it ended; the Seek then moves this
    // cursor there for the next stroke.
    size_t at = c.Position();
    if (!stroke || !stroke->ReadBinary(data, size, at) || !c.Seek(at)) {
      Clear();
      return false;
    }
    strokes.push_back(std::move(stroke));
  }
  pos = c.Position();
  return true;
}

void Symbol::WriteBinary(std::vector<uint8_t>& out) const {
  PslBytes::PutShortString(out, name);
  PslBytes::PutI16(out, pivotX);
  PslBytes::PutI16(out, pivotY);
  size_t n = std::min<size_t>(strokes.size(), 0xFFFF);
  PslBytes::PutU16(out, static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) {
    PslBytes::PutU8(out, strokes[i]->kind);
    strokes[i]->WriteBinary(out);
  }
}

// Returns the zero box for an empty list; otherwise the first stroke seeds the box. `depth` is
// passed on unchanged, since only a symbol call adds a level.
RectS SymbolBounds(const StrokeList& strokes, const PresentationLibrary* library, int depth) {
  RectS box{};
  for (size_t i = 0; i < strokes.size(); ++i) {
    RectS b = strokes[i]->InkBounds(library, depth);
    if (i == 0)
      box = b;
    else
      box.Unite(b, false);
  }
  return box;
}

// ---- the collection ----

void Symbols::Clear() {
  elements_.clear();
  nameIndex_.clear();
}

bool Symbols::Append(std::unique_ptr<Symbol> element) {
  if (!element || nameIndex_.count(element->name)) return false;
  // Count() is taken before the element is added, so it equals the new element's position. The map
  // is keyed by the name at this moment, so a stored element must not be renamed.
  nameIndex_.emplace(element->name, Count());
  elements_.push_back(std::move(element));
  return true;
}

bool Symbols::ReadBinary(IReader& reader) {
  Clear();
  int32_t count;
  if (!ReadInt32(reader, count)) return false;
  std::vector<uint8_t> record;
  // A count of zero or less reads no records and leaves an empty list, which still counts as
  // success.
  for (int32_t i = 0; i < count; ++i) {
    int32_t length;
    if (!ReadInt32(reader, length) || length < 1 || !ReadBlock(reader, length, record)) {
      Clear();
      return false;
    }
    std::unique_ptr<Symbol> element = NewElement();
    size_t pos = 0;
    // Each record has its own length, so bytes left over after the element has parsed are ignored
    // and the next record still starts in the right place.
    if (!element->ReadBinary(record.data(), record.size(), pos) || !Append(std::move(element))) {
      Clear();
      return false;
    }
  }
  return true;
}

void Symbols::WriteBinary(std::vector<uint8_t>& out) const {
  PslBytes::PutI32(out, Count());
  std::vector<uint8_t> record;
  for (const auto& element : elements_) {
    record.clear();
    // The element goes into a scratch buffer first because its length has to be written ahead of
    // it.
    element->WriteBinary(record);
    PslBytes::PutI32(out, static_cast<int32_t>(record.size()));
    out.insert(out.end(), record.begin(), record.end());
  }
}

bool Symbols::WriteBinary(FileReader& file) const {
  std::vector<uint8_t> bytes;
  WriteBinary(bytes);
  // The size is passed to Write as an int32, so anything larger is refused before a byte is
  // written.
  if (bytes.size() > 0x7FFFFFFF) return false;
  int32_t n = static_cast<int32_t>(bytes.size());
  return file.Write(bytes.data(), n) == n;
}

int32_t Symbols::IndexOf(std::string_view name) const {
  auto it = nameIndex_.find(name);
  return it == nameIndex_.end() ? -1 : it->second;
}

const Symbol* Symbols::At(int32_t index) const {
  // Taking any int32 lets callers pass the -1 from IndexOf straight in and test only for null.
  if (index < 0 || index >= Count()) return nullptr;
  return elements_[static_cast<size_t>(index)].get();
}

void EraseFirstChar(std::string& text) {
  if (!text.empty()) text.erase(0, 1);
}

}  // namespace Vantir
