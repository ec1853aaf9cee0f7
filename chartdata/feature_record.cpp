// Feature record reading and attribute access.
#include "chartdata/feature_record.h"

#include <cstdlib>
#include <cstring>

#include "chartdata/cell_file.h"
#include "foundation/byte_cursor.h"

namespace Vantir {

namespace {

constexpr int32_t kMinBodyLength = 14;  // 8 reserved bytes, attribute count, two array counts

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Sets the bit for one list element, text in [begin, end) with blanks trimmed from both sides: " 6
// " sets bit 6, 0x40.
void AddPiece(const std::string& value, size_t begin, size_t end, uint32_t* flags) {
  while (begin < end && IsBlank(value[begin])) ++begin;
  while (end > begin && IsBlank(value[end - 1])) --end;
  // strtol would give 0 for an empty piece and set bit 0, so the gap in "4,,6" has to be dropped
  // here.
  if (begin == end) return;
  std::string piece = value.substr(begin, end - begin);
  long v = std::strtol(piece.c_str(), nullptr, 10);
  // Shifting a 32-bit value by 32 or more is undefined, so the range test must come before the
  // shift.
  if (v >= 0 && v <= 31) *flags |= 1u << v;
}

}  // namespace

FeatureRecord& FeatureRecord::Current() {
  static FeatureRecord record;
  return record;
}

// buffer_ is left alone so that its memory is reused; with length_ at 0 its old bytes no longer
// count as a record.
void FeatureRecord::Clear() {
  attributes_.clear();
  extra_.reset();
  length_ = 0;
}

bool FeatureRecord::Load(CellFileHandle& file, uint32_t offset) {
  Clear();
  uint8_t lengthBytes[4];
  int32_t length = 0;
  if (!file.ReadAt(offset, lengthBytes, 4) || !ByteCursor(lengthBytes).I32(length)) return false;
  // The length comes from the file: it must fit there before the buffer grows for it.
  if (length < kMinBodyLength || !file.Holds(uint64_t(offset) + 4, uint64_t(length))) return false;
  // The buffer only grows and may be longer than the current record. Reads must be bounded by
  // length_, not by buffer_.size().
  if (buffer_.size() < size_t(length)) buffer_.resize(size_t(length));
  if (!file.ReadAt(uint64_t(offset) + 4, buffer_.data(), size_t(length))) return false;
  // Parse takes its bounds from length_, so this has to be set before the call.
  length_ = length;
  if (!Parse()) {
    Clear();
    return false;
  }
  return true;
}

bool FeatureRecord::LoadBytes(const uint8_t* data, size_t size) {
  Clear();
  ByteCursor in(data, size);
  int32_t length = 0;
  const uint8_t* body = nullptr;
  if (!in.I32(length) || length < kMinBodyLength || !in.Bytes(size_t(length), &body)) return false;
  if (buffer_.size() < size_t(length)) buffer_.resize(size_t(length));
  std::memcpy(buffer_.data(), body, size_t(length));
  length_ = length;
  if (!Parse()) {
    Clear();
    return false;
  }
  return true;
}

bool FeatureRecord::Parse() {
  ByteCursor in(buffer_.data(), size_t(length_));
  uint16_t count = 0;
  if (!in.Skip(8) || !in.U16(count)) return false;
  for (uint16_t i = 0; i < count; ++i) {
    // An attribute: int32 code, then its value as a short string, found again later by the
    // position of the value's length.
    const uint32_t valueAt = static_cast<uint32_t>(in.Position() + 4);
    ByteCursor head;
    int32_t code;
    uint16_t v;
    // The six bytes are the code and the value's length; the text is then skipped unread. The
    // first attribute starts at 10, its length field at 14 and its text at 16, so with three
    // characters the next one starts at 19.
    if (!in.Sub(6, head) || !head.I32(code) || !head.U16(v) || !in.Skip(v)) return false;
    attributes_.emplace_back(code, valueAt);
  }
  for (int array = 0; array < 2; ++array) {
    uint16_t m;
    if (!in.U16(m) || !in.Skip(8 * size_t(m))) return false;
  }
  uint8_t kind;
  // A record may end before the kind byte, and an extra that can't be read gives null. Neither
  // fails the record.
  if (in.U8(kind)) extra_ = ReadFeatureExtra(kind, in.Here(), in.Left());
  return true;
}

// Searches from the back so that the later of two equal codes wins. The pointer is good only until
// the next load, which overwrites the buffer.
const uint8_t* FeatureRecord::Find(int32_t code) const {
  for (auto it = attributes_.rbegin(); it != attributes_.rend(); ++it) {
    if (it->first == code) return buffer_.data() + it->second;
  }
  return nullptr;
}

bool FeatureRecord::GetAttribute(int32_t code, std::string* text) const {
  const uint8_t* p = Find(code);
  if (!p) return false;
  // The value was checked to lie inside the record when the record was parsed.
  ByteCursor in(p, static_cast<size_t>(buffer_.data() + length_ - p));
  return in.ShortString(*text);
}

uint32_t ParseListValue(const std::string& value) {
  uint32_t flags = 0;
  // A comma takes precedence over a slash: "1/2,3" is split into "1/2" and "3", and strtol stops
  // at the slash, giving bits 1 and 3, 0x0A.
  char separator = value.find(',') != std::string::npos   ? ','
                   : value.find('/') != std::string::npos ? '/'
                                                          : '\0';
  if (separator == '\0') {
    AddPiece(value, 0, value.size(), &flags);
    return flags;
  }
  size_t begin = 0;
  for (;;) {
    size_t at = value.find(separator, begin);
    size_t end = at == std::string::npos ? value.size() : at;
    AddPiece(value, begin, end, &flags);
    if (at == std::string::npos) break;
    begin = at + 1;
  }
  return flags;
}

bool FeatureRecord::ParseListAttribute(int32_t code, uint32_t* flags) const {
  *flags = 0;
  if (code == 0) return false;
  std::string value;
  if (!GetAttribute(code, &value)) return false;
  *flags = ParseListValue(value);
  // True tells only that the attribute is present; the flags may still be 0 when no element is in
  // range.
  return true;
}

}  // namespace Vantir
