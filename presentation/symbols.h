// Vector symbols of the presentation library: strokes (path programs with pen and brush, and calls of
// other symbols), the symbol record, the name-indexed symbol collection and the bounding boxes the
// painter sizes its bitmaps from. Coordinates are int16 hundredths of a millimetre, y downward.
// Filled once when the library is loaded and read-only afterwards; no locks.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/reader.h"
#include "foundation/value_types.h"

namespace Vantir {

class PresentationLibrary;

// How deep symbol calls are followed when a symbol is measured or expanded. A symbol that calls
// itself, directly or through others, stops there instead of recursing without end.
inline constexpr int kMaxSymbolCallDepth = 8;

struct SkPen {
  std::string colour;   // colour token
  uint8_t alpha = 255;  // 255 opaque
  uint8_t width = 1;    // units of 0.2 mm at symbol scale 1
  uint8_t cap = 1;      // 1 flat, 2 square, other round
  uint8_t join = 0;     // 1 miter (limit 10), 2 bevel, other round
};

struct SkBrush {
  std::string colour;
  uint8_t alpha = 255;
};

class Stroke {
 public:
  explicit Stroke(uint8_t kind) : kind(kind) {}
  virtual ~Stroke() = default;
  virtual void Clear() = 0;
  // Reads the body of the stroke's kind (the kind byte is the symbol's), never past `size`.
  virtual bool ReadBinary(const uint8_t* data, size_t size, size_t& pos) = 0;
  virtual void WriteBinary(std::vector<uint8_t>& out) const = 0;
  virtual bool FromJson(const nlohmann::json& j) = 0;
  virtual void ToJson(nlohmann::json& j) const = 0;
  // Box of the stroke's geometry / of what it inks (pen width included), in symbol units. `depth`
  // counts the symbol calls already followed; past kMaxSymbolCallDepth a call measures as empty.
  virtual RectS Bounds(const PresentationLibrary* library, int depth = 0) const = 0;
  virtual RectS InkBounds(const PresentationLibrary* library, int depth = 0) const = 0;

  const uint8_t kind;  // 1 path, 2 symbol call
};

// Path opcodes.
inline constexpr uint8_t kOpMove = 'M', kOpLine = 'L', kOpCubic = 'C', kOpQuad = 'Q', kOpArc = 'A',
                         kOpEllipse = 'E', kOpClose = 'Z';

class SkPath : public Stroke {
 public:
  SkPath() : Stroke(1) {}
  void Clear() override;
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos) override;
  void WriteBinary(std::vector<uint8_t>& out) const override;
  bool FromJson(const nlohmann::json& j) override;
  void ToJson(nlohmann::json& j) const override;
  RectS Bounds(const PresentationLibrary* library, int depth = 0) const override;
  RectS InkBounds(const PresentationLibrary* library, int depth = 0) const override;

  std::unique_ptr<SkPen> pen;
  std::unique_ptr<SkBrush> brush;
  std::vector<uint8_t> opcodes;
  std::vector<int16_t> coordinates;
};

// One decoded command of a path program.
struct PathCommand {
  uint8_t op = 0;         // opcode byte; unknown bytes come through with no coordinates
  uint8_t large = 0;      // "A" only
  uint8_t ccw = 0;        // "A" only
  int count = 0;          // number of coordinates in `coords`
  const int16_t* coords = nullptr;
};

// Walks a path program. Next answers false at the end, and also as soon as a command lacks its
// parameter bytes or asks for more coordinates than remain: the rest of that path is skipped.
class PathWalker {
 public:
  explicit PathWalker(const SkPath& path) : path_(path) {}
  bool Next(PathCommand& cmd);
  size_t OpcodeOffset() const { return opStart_; }  // offset of the command last returned

 private:
  const SkPath& path_;
  size_t op_ = 0, coord_ = 0, opStart_ = 0;
};

class SkSC : public Stroke {
 public:
  SkSC() : Stroke(2) {}
  void Clear() override;
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos) override;
  void WriteBinary(std::vector<uint8_t>& out) const override;
  bool FromJson(const nlohmann::json& j) override;
  void ToJson(nlohmann::json& j) const override;
  RectS Bounds(const PresentationLibrary* library, int depth = 0) const override;
  RectS InkBounds(const PresentationLibrary* library, int depth = 0) const override;

  int16_t atX = 0, atY = 0;
  std::string symbolName;
};

using StrokeList = std::vector<std::unique_ptr<Stroke>>;

class Symbol {
 public:
  Symbol() = default;
  virtual ~Symbol() = default;
  Symbol(const Symbol&) = delete;
  Symbol& operator=(const Symbol&) = delete;

  virtual void Clear();
  // Reads one record from `pos` without passing `size`; on false the symbol is cleared.
  virtual bool ReadBinary(const uint8_t* data, size_t size, size_t& pos);
  virtual void WriteBinary(std::vector<uint8_t>& out) const;
  virtual bool FromJson(const nlohmann::json& j);
  virtual void ToJson(nlohmann::json& j) const;

  std::string name;
  int16_t pivotX = 0, pivotY = 0;
  StrokeList strokes;
};

// All-zero for no strokes; otherwise the union of the strokes' ink boxes.
RectS SymbolBounds(const StrokeList& strokes, const PresentationLibrary* library, int depth = 0);

// The box swept by a circular arc of radius r from (x0, y0) to (x1, y1), grown from the box of its
// end points by the extreme points it passes.
RectS ArcBounds(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t r, bool large, bool ccw);

// A name-indexed, ordered collection of symbols. Line styles and patterns derive from it.
class Symbols {
 public:
  Symbols() = default;
  virtual ~Symbols() { Clear(); }
  Symbols(const Symbols&) = delete;
  Symbols& operator=(const Symbols&) = delete;

  // Reads a section: int32 count, then per element an int32 record length and the record.
  // On false the collection is empty.
  bool ReadBinary(IReader& reader);
  // Appends the same section layout.
  void WriteBinary(std::vector<uint8_t>& out) const;
  // Writes the section to an open file; false as soon as a write comes back short.
  bool WriteBinary(FileReader& file) const;
  bool ReadJson(const nlohmann::json& array);
  void WriteJson(nlohmann::json& array) const;
  void Clear();

  int32_t IndexOf(std::string_view name) const;
  const Symbol* At(int32_t index) const;
  int32_t Count() const { return static_cast<int32_t>(elements_.size()); }
  // Appends an element; false (and the element dropped) when its name is already present.
  bool Append(std::unique_ptr<Symbol> element);
  // A new empty element of the collection's own type.
  virtual std::unique_ptr<Symbol> NewElement() const { return std::make_unique<Symbol>(); }

 private:
  std::vector<std::unique_ptr<Symbol>> elements_;
  std::map<std::string, int32_t, std::less<>> nameIndex_;
};

// Removes the first character of `text` (nothing for an empty text).
void EraseFirstChar(std::string& text);

}  // namespace Vantir
