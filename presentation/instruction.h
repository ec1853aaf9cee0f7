// S-52 display instructions: the fifteen kinds (text, symbols, lines, fills, procedure calls), their
// stored binary bodies, deep copy, equality and hashing.
//
// An instruction keeps library indexes (signed 16-bit positions in the loaded presentation
// library's colour-token, symbol, line-style and pattern lists; -1 for a name the library lacks),
// never names. The stored form keeps names, resolved to indexes when read. Instructions are plain
// values once built: made on one thread, then only read (mostly by the render thread).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Vantir {

class PresentationLibrary;

// Type ids of the instruction kinds.
enum InstType : uint8_t {
  kInstTX = 1,
  kInstTE = 2,
  kInstSY = 3,
  kInstSYA = 4,
  kInstSYD = 5,
  kInstSYS = 6,
  kInstDIR = 7,
  kInstSEC = 8,
  kInstLS = 9,
  kInstLC = 10,
  kInstAC = 11,
  kInstAP = 12,
  kInstCS = 13,
  kInstDP = 14,
  kInstSL = 15,
};

// Conditional symbology procedure ids carried by InstCS (1 CLRLIN ... 28 WRECKS).
inline constexpr int kProcedureCount = 28;
// Six-letter procedure name of an id, empty outside 1..28.
std::string_view ProcedureName(uint8_t id);
// Id of the procedure whose name equals the first six characters of `text`; 0 when none does.
uint8_t ProcedureIdOf(std::string_view text);

// Abstract base of every instruction.
class InstBS {
 public:
  explicit InstBS(uint8_t type) : type(type) {}
  virtual ~InstBS() = default;

  // Reads this kind's stored body from data[pos..size) and advances pos past it; names resolve
  // through the library (null: every name becomes -1). Never reads at or beyond `size`: false
  // when the body does not fit, with pos left where the missing bytes begin.
  virtual bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) = 0;
  // Appends this kind's stored body; an index outside the library's list is written as an empty name.
  virtual void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const = 0;
  virtual std::unique_ptr<InstBS> Clone() const = 0;
  // False for null or another type id; otherwise per kind.
  virtual bool Equals(const InstBS* other) const = 0;
  // Mixes the type id and the fields into the running seed.
  virtual void HashCombine(uint64_t& seed) const = 0;

  uint8_t type;

 protected:
  InstBS(const InstBS&) = default;
  InstBS& operator=(const InstBS&) = default;
};

// Text: an attribute value (acronym) or an apostrophe-enclosed literal.
class InstTX : public InstBS {
 public:
  InstTX() : InstBS(kInstTX) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  std::string text;
  int16_t pointSize = 10;
  uint8_t hJust = 3;       // 1 centre, 2 right, 3 left
  uint8_t vJust = 3;       // 1 bottom, 2 centre, 3 top
  uint8_t extraParam = 1;  // carried, never drawn
  uint8_t fontStyle = 0;   // 0 regular, 1 bold, 2 italic, 3 bold italic
  uint8_t wrap = 0;
  int8_t xOffset = 0;      // half text heights
  int8_t yOffset = 0;      // text heights
  uint8_t halo = 0;
  int16_t haloColour = 0;  // meaningful only when halo is non-zero
  int16_t colour = 0;
  int32_t textGroup = 0;

 protected:
  explicit InstTX(uint8_t type) : InstBS(type) {}
  bool ReadTextBody(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib);
  void WriteTextBody(std::vector<uint8_t>& out, const PresentationLibrary* lib) const;
  bool TextFieldsEqual(const InstTX& o) const;
  void HashTextFields(uint64_t& seed) const;
};

// Formatted text: `text` is a printf-style format, each attribute (acronym or 'literal') feeds the
// next conversion.
class InstTE : public InstTX {
 public:
  InstTE() : InstTX(kInstTE) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  std::vector<std::string> attributes;
};

// Upright point symbol.
class InstSY : public InstBS {
 public:
  InstSY() : InstBS(kInstSY) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  int16_t symbol = 0;

 protected:
  explicit InstSY(uint8_t type) : InstBS(type) {}
};

// Point symbol rotated by the value of a feature attribute (such as ORIENT).
class InstSYA : public InstSY {
 public:
  InstSYA() : InstSY(kInstSYA) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  std::string rotationAttribute;
};

// Point symbol rotated by a fixed angle in degrees.
class InstSYD : public InstSY {
 public:
  InstSYD() : InstSY(kInstSYD) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  float rotation = 0.0f;
};

// Several upright symbols at one anchor (the digits of a depth). Built at drawing time only: its
// stored body is empty.
class InstSYS : public InstBS {
 public:
  InstSYS() : InstBS(kInstSYS) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  std::vector<int16_t> symbols;
};

// Direction line of a directional light. Built at drawing time only.
class InstDIR : public InstBS {
 public:
  InstDIR() : InstBS(kInstDIR) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  float range = 0.0f;        // sea miles
  float orientation = 0.0f;  // degrees
};

// Light sector: two legs and an arc. Built at drawing time only.
class InstSEC : public InstBS {
 public:
  InstSEC() : InstBS(kInstSEC) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  float range = 0.0f;
  float sectorStart = 0.0f;
  float sectorEnd = 0.0f;
  int32_t arcRadius = 0;  // millimetres on screen
  int16_t colour = 0;
};

// Simple line style.
class InstLS : public InstBS {
 public:
  InstLS() : InstBS(kInstLS) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  uint8_t pattern = 0;  // 0 solid, 1 dashed, 2 dotted
  uint8_t width = 1;    // units of 0.25 mm
  int16_t colour = 0;
};

// Complex line style.
class InstLC : public InstBS {
 public:
  InstLC() : InstBS(kInstLC) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  int16_t lineStyle = 0;
};

// Area colour fill.
class InstAC : public InstBS {
 public:
  InstAC() : InstBS(kInstAC) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  int16_t colour = 0;
  uint8_t alpha = 255;
};

// Area pattern fill.
class InstAP : public InstBS {
 public:
  InstAP() : InstBS(kInstAP) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  int16_t areaPattern = 0;
};

// Call of a conditional symbology procedure.
class InstCS : public InstBS {
 public:
  InstCS() : InstBS(kInstCS) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  uint8_t procedure = 0;
};

// Value of a feature attribute drawn as sounding digits.
class InstDP : public InstBS {
 public:
  InstDP() : InstBS(kInstDP) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  std::string depthAttribute;
};

// Polyline with width, colour, cap and join.
class InstSL : public InstBS {
 public:
  InstSL() : InstBS(kInstSL) {}
  bool ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) override;
  void WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const override;
  std::unique_ptr<InstBS> Clone() const override;
  bool Equals(const InstBS* other) const override;
  void HashCombine(uint64_t& seed) const override;

  int16_t colour = 0;
  uint8_t width = 1;
  uint8_t cap = 1;   // 1 flat, 2 square, other round
  uint8_t join = 0;  // 1 miter, 2 bevel, other round
};

struct InstructionFactory {
  // A new instruction of the kind with its defaults; null for 0 and ids above 15.
  static std::unique_ptr<InstBS> Create(uint8_t type);
};

// Whole-degree angle that the symbol renderer expects for a clockwise rotation: the angle reduced
// to [0, 360), rounded half away from zero, then 360 minus it (0 stays 0, 360 becomes 0).
uint16_t ReverseDegrees(double degrees);

// One short string holding a colour token, resolved to its index (-1 when absent or cut short;
// false only when the bytes end before the string does).
bool ReadColourName(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib, int16_t& index);
// Appends the token at `index` as a short string, or an empty one when the index is not in the list.
void WriteColourName(std::vector<uint8_t>& out, const PresentationLibrary* lib, int16_t index);

// Hash helpers of the instruction hash: 64-bit FNV-1a over the bytes, mixed into the seed.
uint64_t Fnv1a64(const void* bytes, size_t n);
void HashMix(uint64_t& seed, uint64_t h);

}  // namespace Vantir
