// Display instructions: factory, stored bodies, copy, equality and hash of the fifteen kinds.
#include "presentation/instruction.h"

#include <cmath>
#include <cstring>

#include "foundation/byte_buffer.h"
#include "foundation/byte_cursor.h"
#include "presentation/byte_io.h"
#include "presentation/library_index.h"

namespace Vantir {
namespace {

// Runs a record reader on a cursor at `pos` and hands back the position it reached, after a
// failure too (a short string that is cut off leaves it at the string's count).
template <typename Read>
bool ReadFrom(const uint8_t* data, size_t size, size_t& pos, Read read) {
  // A start position past the end is refused before a cursor is built, and pos keeps its value. A
  // position equal to size is let through, and the reader then finds nothing left.
  if (pos > size) return false;
  ByteCursor in(data, size, pos);
  const bool ok = read(in);
  pos = in.Position();
  return ok;
}

// A colour token as a short string, looked up in the library's token index (-1: empty token).
bool ReadColour(ByteCursor& in, const PresentationLibrary* lib, int16_t& index) {
  std::string token;
  if (!in.ShortString(token)) return false;
  // The index is written only once the whole string has been read, so a failed read leaves the
  // caller's value alone.
  index = token.empty() ? int16_t{-1} : ColourIndexOf(lib, token);
  return true;
}

using PslBytes::PutI16;
using PslBytes::PutI32;
using PslBytes::PutU16;
using PslBytes::PutU8;
void PutU32(std::vector<uint8_t>& out, uint32_t v) { PutI32(out, static_cast<int32_t>(v)); }
// Stores the bit pattern of the float, copied with memcpy because reading it through a uint32_t
// pointer would break the aliasing rules.
void PutF32(std::vector<uint8_t>& out, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  PutU32(out, u);
}

// Hashes the bytes of the object as they lie in memory. That suits integers, where equal values
// have equal bytes; floats have to go through HashFloat because of the two zeros. The result
// depends on the machine's byte order.
template <typename T>
void HashValue(uint64_t& seed, const T& v) {
  HashMix(seed, Fnv1a64(&v, sizeof v));
}
void HashFloat(uint64_t& seed, float v) {
  if (v == 0.0f) v = 0.0f;  // -0 and +0 compare equal, so they must hash alike
  HashValue(seed, v);
}
void HashString(uint64_t& seed, const std::string& s) { HashMix(seed, Fnv1a64(s.data(), s.size())); }

// Symbols are stored by name and held by index. An empty name becomes -1 without a lookup, and a
// string that can't be read leaves the index unchanged.
bool ReadSymbolName(ByteCursor& in, const PresentationLibrary* lib, int16_t& index) {
  std::string name;
  if (!in.ShortString(name)) return false;
  index = name.empty() ? int16_t{-1} : SymbolIndexOf(lib, name);
  return true;
}

// The shared first step of the Equals methods: it returns the other instruction as T, or null when
// there is none or its type differs. The type test is what makes the static_cast valid, so T must
// be the class that belongs to self's type.
template <typename T>
const T* Same(const InstBS* self, const InstBS* other) {
  if (!other || other->type != self->type) return nullptr;
  return static_cast<const T*>(other);
}

// The position in this list is the procedure id minus one: CLRLIN is 1, RESARE 15 and WRECKS 28.
// Inserting or moving a name changes the ids of others, so the order has to stay.
constexpr std::string_view kProcedureNames[kProcedureCount] = {
    "CLRLIN", "DATCVR", "DEPARE", "DEPCNT", "DEPVAL", "LEGLIN", "LIGHTS", "LITDSN", "OBSTRN", "OWNSHP",
    "PASTRK", "QUAPOS", "QUALIN", "QUAPNT", "RESARE", "RESTRN", "RESCSP", "SAFCON", "SLCONS", "SEABED",
    "SNDFRM", "SOUNDG", "SYMINS", "TOPMAR", "UDWHAZ", "VESSEL", "VRMEBL", "WRECKS"};

}  // namespace

// Id 0 means no procedure, as in ProcedureIdOf; for it, and for ids past the list, the result is
// an empty view.
std::string_view ProcedureName(uint8_t id) {
  if (id < 1 || id > kProcedureCount) return {};
  return kProcedureNames[id - 1];
}

// Compares the first six characters and ignores what follows, so both DEPARE and DEPARE01 give 3.
// Shorter text and unknown names give 0. Case matters.
uint8_t ProcedureIdOf(std::string_view text) {
  if (text.size() < 6) return 0;
  std::string_view head = text.substr(0, 6);
  for (int i = 0; i < kProcedureCount; ++i)
    if (kProcedureNames[i] == head) return static_cast<uint8_t>(i + 1);
  return 0;
}

// The 64-bit FNV-1a hash: each byte is XORed in before the multiplication, which wraps modulo
// 2^64. With n = 0 no byte is read and the starting constant comes back.
uint64_t Fnv1a64(const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  uint64_t h = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 0x100000001B3ull;
  }
  return h;
}

// Folds one hash into the running seed. The shifted copies of the seed make the result depend on
// order, so fields must be mixed in the same sequence for equal instructions. The added constant
// lets even a zero hash change a zero seed.
void HashMix(uint64_t& seed, uint64_t h) { seed ^= h + 0x9E3779B9ull + (seed << 6) + (seed >> 2); }

bool ReadColourName(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib, int16_t& index) {
  return ReadFrom(data, size, pos, [&](ByteCursor& in) { return ReadColour(in, lib, index); });
}

// The counterpart of ReadColourName. Bodies hold names instead of indexes, so they can be read
// with a library that numbers its colours differently.
void WriteColourName(std::vector<uint8_t>& out, const PresentationLibrary* lib, int16_t index) {
  AppendShortString(ColourNameAt(lib, index), out);
}

// Turns an angle into the whole degrees that complete it to a full circle, in the range 0 to 359.
// 90 gives 270; -90 is first brought to 270 and gives 90. NaN and infinities give 0.
uint16_t ReverseDegrees(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  double a = std::fmod(degrees, 360.0);
  if (a < 0) a += 360.0;
  // Adding 360 to a tiny negative remainder can round to exactly 360, which has to become 0 again.
  if (a >= 360.0) a -= 360.0;
  double r = std::round(a);  // halves away from zero; a is never negative here
  if (r == 0.0) return 0;
  // An angle such as 359.7 rounds to 360 and gives 0 here, while 0.4 has already returned above.
  return static_cast<uint16_t>(static_cast<int>(360.0 - r) % 360);
}

// Makes an instruction of the given kind with its default fields; ReadBinary can then fill it from
// a stored body. An unknown type gives null, so callers must test the result before using it. A
// new kind needs its own case here.
std::unique_ptr<InstBS> InstructionFactory::Create(uint8_t type) {
  switch (type) {
    case kInstTX: return std::make_unique<InstTX>();
    case kInstTE: return std::make_unique<InstTE>();
    case kInstSY: return std::make_unique<InstSY>();
    case kInstSYA: return std::make_unique<InstSYA>();
    case kInstSYD: return std::make_unique<InstSYD>();
    case kInstSYS: return std::make_unique<InstSYS>();
    case kInstDIR: return std::make_unique<InstDIR>();
    case kInstSEC: return std::make_unique<InstSEC>();
    case kInstLS: return std::make_unique<InstLS>();
    case kInstLC: return std::make_unique<InstLC>();
    case kInstAC: return std::make_unique<InstAC>();
    case kInstAP: return std::make_unique<InstAP>();
    case kInstCS: return std::make_unique<InstCS>();
    case kInstDP: return std::make_unique<InstDP>();
    case kInstSL: return std::make_unique<InstSL>();
    default: return nullptr;
  }
}

// ---- TX / TE ------------------------------------------------------------------------------------

bool InstTX::ReadTextBody(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) {
  // Reads the fields in exactly the order in which WriteTextBody puts them; the two must change
  // together, and InstTE depends on them as well. Fields are set as they are read, so after a
  // failure the object may be partly filled.
  return ReadFrom(data, size, pos, [&](ByteCursor& in) {
    if (!in.ShortString(text) || !in.I16(pointSize)) return false;
    if (!in.U8(hJust) || !in.U8(vJust) || !in.U8(extraParam) || !in.U8(fontStyle) || !in.U8(wrap) ||
        !in.I8(xOffset) || !in.I8(yOffset) || !in.U8(halo))
      return false;
    // The halo colour is in the bytes only when halo is non-zero. Resetting it first keeps a value
    // from an earlier read out of the object.
    haloColour = 0;
    if (halo != 0 && !ReadColour(in, lib, haloColour)) return false;
    return ReadColour(in, lib, colour) && in.I32(textGroup);
  });
}

void InstTX::WriteTextBody(std::vector<uint8_t>& out, const PresentationLibrary* lib) const {
  AppendShortString(text, out);
  PutI16(out, pointSize);
  // The two offsets are signed and go out with their bits unchanged: -3 is written as 253, and the
  // I8 read brings back -3.
  for (uint8_t b : {hJust, vJust, extraParam, fontStyle, wrap, static_cast<uint8_t>(xOffset),
                    static_cast<uint8_t>(yOffset), halo})
    PutU8(out, b);
  if (halo != 0) WriteColourName(out, lib, haloColour);
  WriteColourName(out, lib, colour);
  PutI32(out, textGroup);
}

// The halo colour counts only when both sides have a halo. HashTextFields makes the same
// exception, since equal instructions have to hash alike.
bool InstTX::TextFieldsEqual(const InstTX& o) const {
  if (halo != o.halo) return false;
  if (halo != 0 && haloColour != o.haloColour) return false;
  return text == o.text && pointSize == o.pointSize && hJust == o.hJust && vJust == o.vJust &&
         extraParam == o.extraParam && fontStyle == o.fontStyle && wrap == o.wrap && xOffset == o.xOffset &&
         yOffset == o.yOffset && colour == o.colour && textGroup == o.textGroup;
}

void InstTX::HashTextFields(uint64_t& seed) const {
  // Mixing in the type sets InstTX and InstTE apart, although they share these text fields.
  HashValue(seed, type);
  HashString(seed, text);
  HashValue(seed, pointSize);
  HashValue(seed, hJust);
  HashValue(seed, vJust);
  HashValue(seed, extraParam);
  HashValue(seed, fontStyle);
  HashValue(seed, wrap);
  HashValue(seed, xOffset);
  HashValue(seed, yOffset);
  HashValue(seed, halo);
  if (halo != 0) HashValue(seed, haloColour);
  HashValue(seed, colour);
  HashValue(seed, textGroup);
}

bool InstTX::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) {
  return ReadTextBody(data, size, pos, lib);
}
void InstTX::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const { WriteTextBody(out, lib); }
std::unique_ptr<InstBS> InstTX::Clone() const { return std::make_unique<InstTX>(*this); }
// The type test in Same keeps a plain text from equalling an InstTE with identical text fields,
// which carries an attribute list as well.
bool InstTX::Equals(const InstBS* other) const {
  const InstTX* o = Same<InstTX>(this, other);
  return o && TextFieldsEqual(*o);
}
void InstTX::HashCombine(uint64_t& seed) const { HashTextFields(seed); }

// Reads in two steps: the shared text body moves pos to its end, and the second cursor starts
// there with a 16-bit count and that many short strings.
bool InstTE::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) {
  if (!ReadTextBody(data, size, pos, lib)) return false;
  // Without this, reading into an object that already has attributes would append to them.
  attributes.clear();
  return ReadFrom(data, size, pos, [&](ByteCursor& in) {
    uint16_t count;
    if (!in.U16(count)) return false;
    // Each element takes at least its two count bytes: a count the bytes cannot hold is damage.
    if (in.Left() / 2 < count) return false;
    attributes.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
      std::string s;
      if (!in.ShortString(s)) return false;
      attributes.push_back(std::move(s));
    }
    return true;
  });
}
void InstTE::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const {
  WriteTextBody(out, lib);
  // The count field has 16 bits, so at most 65535 attributes are written and the rest are left
  // out. The loop uses the same limit, which keeps the count and the strings in step.
  size_t n = attributes.size() > 0xFFFF ? 0xFFFF : attributes.size();
  PutU16(out, static_cast<uint16_t>(n));
  for (size_t i = 0; i < n; ++i) AppendShortString(attributes[i], out);
}
// InstTE needs its own Clone: the one inherited from the text instruction would copy the text
// fields alone and lose the attributes.
std::unique_ptr<InstBS> InstTE::Clone() const { return std::make_unique<InstTE>(*this); }
bool InstTE::Equals(const InstBS* other) const {
  const InstTE* o = Same<InstTE>(this, other);
  return o && TextFieldsEqual(*o) && attributes == o->attributes;
}
void InstTE::HashCombine(uint64_t& seed) const {
  HashTextFields(seed);
  // Each string is hashed separately before it is mixed in, so the borders between strings and
  // their order both affect the result.
  for (const std::string& a : attributes) HashString(seed, a);
}

// ---- symbols ------------------------------------------------------------------------------------

bool InstSY::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) {
  return ReadFrom(data, size, pos, [&](ByteCursor& in) { return ReadSymbolName(in, lib, symbol); });
}
void InstSY::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const {
  // Writes the name behind the index, the reverse of ReadSymbolName.
  AppendShortString(SymbolNameAt(lib, symbol), out);
}
std::unique_ptr<InstBS> InstSY::Clone() const { return std::make_unique<InstSY>(*this); }
bool InstSY::Equals(const InstBS* other) const {
  const InstSY* o = Same<InstSY>(this, other);
  return o && symbol == o->symbol;
}
// Equality and hash use the library index, not the name, so they are meaningful only between
// instructions resolved against the same library.
void InstSY::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashValue(seed, symbol);
}

bool InstSYA::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) {
  // The symbol name comes first, then the attribute name. The && stops at the first failure, so
  // the second string is never read from a wrong position.
  return ReadFrom(data, size, pos, [&](ByteCursor& in) { return ReadSymbolName(in, lib, symbol) && in.ShortString(rotationAttribute); });
}
void InstSYA::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const {
  AppendShortString(SymbolNameAt(lib, symbol), out);
  AppendShortString(rotationAttribute, out);
}
std::unique_ptr<InstBS> InstSYA::Clone() const { return std::make_unique<InstSYA>(*this); }
bool InstSYA::Equals(const InstBS* other) const {
  const InstSYA* o = Same<InstSYA>(this, other);
  return o && symbol == o->symbol && rotationAttribute == o->rotationAttribute;
}
void InstSYA::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashValue(seed, symbol);
  HashString(seed, rotationAttribute);
}

bool InstSYD::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) {
  const bool read =
      ReadFrom(data, size, pos, [&](ByteCursor& in) { return ReadSymbolName(in, lib, symbol) && in.F32(rotation); });
  // A rotation that is not a finite number is drawn as none; read so, the instruction equals itself
  // (a NaN would not) and its style pools as one record.
  if (read && !std::isfinite(rotation)) rotation = 0.0f;
  // The result tells only whether the bytes could be read; a rotation replaced by 0 still counts
  // as success.
  return read;
}
void InstSYD::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const {
  AppendShortString(SymbolNameAt(lib, symbol), out);
  PutF32(out, rotation);
}
std::unique_ptr<InstBS> InstSYD::Clone() const { return std::make_unique<InstSYD>(*this); }
bool InstSYD::Equals(const InstBS* other) const {
  const InstSYD* o = Same<InstSYD>(this, other);
  // Compares exactly, without a tolerance. Rotations of -0 and +0 are equal here, and HashFloat
  // makes their hashes agree.
  return o && symbol == o->symbol && rotation == o->rotation;
}
void InstSYD::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashValue(seed, symbol);
  HashFloat(seed, rotation);
}

// SYS, DIR and SEC exist only in lists built while drawing; their stored body is empty.
bool InstSYS::ReadBinary(const uint8_t*, size_t, size_t&, const PresentationLibrary*) { return true; }
// Writes nothing, and ReadBinary leaves pos where it is and reports success, so a stored
// instruction of this kind would come back with its default fields.
void InstSYS::WriteBinary(std::vector<uint8_t>&, const PresentationLibrary*) const {}
std::unique_ptr<InstBS> InstSYS::Clone() const { return std::make_unique<InstSYS>(*this); }
bool InstSYS::Equals(const InstBS* other) const {
  const InstSYS* o = Same<InstSYS>(this, other);
  // The order of the symbols counts: {3, 5} and {5, 3} are different instructions, and the hash
  // below depends on the order too.
  return o && symbols == o->symbols;
}
void InstSYS::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  for (int16_t s : symbols) HashValue(seed, s);
}

bool InstDIR::ReadBinary(const uint8_t*, size_t, size_t&, const PresentationLibrary*) { return true; }
void InstDIR::WriteBinary(std::vector<uint8_t>&, const PresentationLibrary*) const {}
std::unique_ptr<InstBS> InstDIR::Clone() const { return std::make_unique<InstDIR>(*this); }
bool InstDIR::Equals(const InstBS* other) const {
  const InstDIR* o = Same<InstDIR>(this, other);
  return o && range == o->range && orientation == o->orientation;
}
void InstDIR::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashFloat(seed, range);
  HashFloat(seed, orientation);
}

bool InstSEC::ReadBinary(const uint8_t*, size_t, size_t&, const PresentationLibrary*) { return true; }
void InstSEC::WriteBinary(std::vector<uint8_t>&, const PresentationLibrary*) const {}
std::unique_ptr<InstBS> InstSEC::Clone() const { return std::make_unique<InstSEC>(*this); }
// All five fields must match exactly, angles included: a sector from 0 to 90 differs from one from
// 360 to 450, although both cover the same directions.
bool InstSEC::Equals(const InstBS* other) const {
  const InstSEC* o = Same<InstSEC>(this, other);
  return o && range == o->range && sectorStart == o->sectorStart && sectorEnd == o->sectorEnd &&
         arcRadius == o->arcRadius && colour == o->colour;
}
void InstSEC::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashFloat(seed, range);
  HashFloat(seed, sectorStart);
  HashFloat(seed, sectorEnd);
  HashValue(seed, arcRadius);
  HashValue(seed, colour);
}

// ---- lines and fills ----------------------------------------------------------------------------

bool InstLS::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) {
  // The order is pattern, width, colour, the same as in WriteBinary. The two bytes come before the
  // variable-length colour name.
  return ReadFrom(data, size, pos, [&](ByteCursor& in) { return in.U8(pattern) && in.U8(width) && ReadColour(in, lib, colour); });
}
void InstLS::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const {
  PutU8(out, pattern);
  PutU8(out, width);
  WriteColourName(out, lib, colour);
}
std::unique_ptr<InstBS> InstLS::Clone() const { return std::make_unique<InstLS>(*this); }
bool InstLS::Equals(const InstBS* other) const {
  const InstLS* o = Same<InstLS>(this, other);
  return o && pattern == o->pattern && width == o->width && colour == o->colour;
}
void InstLS::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashValue(seed, pattern);
  HashValue(seed, width);
  HashValue(seed, colour);
}

bool InstLC::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) {
  return ReadFrom(data, size, pos, [&](ByteCursor& in) {
    std::string name;
    if (!in.ShortString(name)) return false;
    // As with symbols and colours, an empty name means no line style and becomes -1 without asking
    // the library.
    lineStyle = name.empty() ? int16_t{-1} : LineStyleIndexOf(lib, name);
    return true;
  });
}
void InstLC::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const {
  AppendShortString(LineStyleNameAt(lib, lineStyle), out);
}
std::unique_ptr<InstBS> InstLC::Clone() const { return std::make_unique<InstLC>(*this); }
bool InstLC::Equals(const InstBS* other) const {
  const InstLC* o = Same<InstLC>(this, other);
  return o && lineStyle == o->lineStyle;
}
void InstLC::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashValue(seed, lineStyle);
}

bool InstAC::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) {
  // Here the colour name precedes the byte, the other way round from InstLS, so alpha's position
  // depends on the length of the name.
  return ReadFrom(data, size, pos, [&](ByteCursor& in) { return ReadColour(in, lib, colour) && in.U8(alpha); });
}
void InstAC::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const {
  WriteColourName(out, lib, colour);
  PutU8(out, alpha);
}
std::unique_ptr<InstBS> InstAC::Clone() const { return std::make_unique<InstAC>(*this); }
bool InstAC::Equals(const InstBS* other) const {
  const InstAC* o = Same<InstAC>(this, other);
  return o && colour == o->colour && alpha == o->alpha;
}
void InstAC::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashValue(seed, colour);
  HashValue(seed, alpha);
}

bool InstAP::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) {
  return ReadFrom(data, size, pos, [&](ByteCursor& in) {
    std::string name;
    if (!in.ShortString(name)) return false;
    areaPattern = name.empty() ? int16_t{-1} : PatternIndexOf(lib, name);
    return true;
  });
}
void InstAP::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const {
  // The body is just the pattern's name; the reader looks it up again and gets the index that its
  // own library uses.
  AppendShortString(PatternNameAt(lib, areaPattern), out);
}
std::unique_ptr<InstBS> InstAP::Clone() const { return std::make_unique<InstAP>(*this); }
bool InstAP::Equals(const InstBS* other) const {
  const InstAP* o = Same<InstAP>(this, other);
  return o && areaPattern == o->areaPattern;
}
void InstAP::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashValue(seed, areaPattern);
}

bool InstCS::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary*) {
  // The procedure is stored as a number, so no library is needed. The byte is kept as read,
  // without a range check.
  return ReadFrom(data, size, pos, [&](ByteCursor& in) { return in.U8(procedure); });
}
void InstCS::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary*) const { PutU8(out, procedure); }
std::unique_ptr<InstBS> InstCS::Clone() const { return std::make_unique<InstCS>(*this); }
bool InstCS::Equals(const InstBS* other) const {
  const InstCS* o = Same<InstCS>(this, other);
  return o && procedure == o->procedure;
}
void InstCS::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashValue(seed, procedure);
}

bool InstDP::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary*) {
  // The attribute stays text in the object as well as in the stored body, which is why the library
  // parameter has no name in either direction.
  return ReadFrom(data, size, pos, [&](ByteCursor& in) { return in.ShortString(depthAttribute); });
}
void InstDP::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary*) const {
  AppendShortString(depthAttribute, out);
}
std::unique_ptr<InstBS> InstDP::Clone() const { return std::make_unique<InstDP>(*this); }
bool InstDP::Equals(const InstBS* other) const {
  const InstDP* o = Same<InstDP>(this, other);
  return o && depthAttribute == o->depthAttribute;
}
void InstDP::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashString(seed, depthAttribute);
}

bool InstSL::ReadBinary(const uint8_t* data, size_t size, size_t& pos, const PresentationLibrary* lib) {
  // One colour name followed by three single bytes. If the data ends early, the fields read so far
  // keep their new values and the result is false.
  return ReadFrom(data, size, pos, [&](ByteCursor& in) { return ReadColour(in, lib, colour) && in.U8(width) && in.U8(cap) && in.U8(join); });
}
void InstSL::WriteBinary(std::vector<uint8_t>& out, const PresentationLibrary* lib) const {
  WriteColourName(out, lib, colour);
  PutU8(out, width);
  PutU8(out, cap);
  PutU8(out, join);
}
std::unique_ptr<InstBS> InstSL::Clone() const { return std::make_unique<InstSL>(*this); }
bool InstSL::Equals(const InstBS* other) const {
  const InstSL* o = Same<InstSL>(this, other);
  return o && colour == o->colour && width == o->width && cap == o->cap && join == o->join;
}
// Covers the same fields as Equals. A field added to one must be added to the other, or equal
// instructions could get different hashes.
void InstSL::HashCombine(uint64_t& seed) const {
  HashValue(seed, type);
  HashValue(seed, colour);
  HashValue(seed, width);
  HashValue(seed, cap);
  HashValue(seed, join);
}

}  // namespace Vantir
