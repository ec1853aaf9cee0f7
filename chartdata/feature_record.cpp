// Feature record reading and attribute access.
#include "chartdata/feature_record.h"

#include <cstdlib>
#include <cstring>

#include "chartdata/cell_file.h"

namespace Vantir {

namespace {

constexpr int32_t kMinBodyLength = 14;  // 8 reserved bytes, attribute count, two array counts

uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int32_t I32At(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void AddPiece(const std::string& value, size_t begin, size_t end, uint32_t* flags) {
  while (begin < end && IsBlank(value[begin])) ++begin;
  while (end > begin && IsBlank(value[end - 1])) --end;
  if (begin == end) return;
  std::string piece = value.substr(begin, end - begin);
  long v = std::strtol(piece.c_str(), nullptr, 10);
  if (v >= 0 && v <= 31) *flags |= 1u << v;
}

}  // namespace

FeatureRecord& FeatureRecord::Current() {
  static FeatureRecord record;
  return record;
}

void FeatureRecord::Clear() {
  attributes_.clear();
  extra_.reset();
  length_ = 0;
}

bool FeatureRecord::Load(CellFileHandle& file, uint32_t offset) {
  Clear();
  uint8_t lengthBytes[4];
  if (!file.ReadAt(offset, lengthBytes, 4)) return false;
  int32_t length = I32At(lengthBytes);
  // The length comes from the file: it must fit there before the buffer grows for it.
  if (length < kMinBodyLength || !file.Holds(uint64_t(offset) + 4, uint64_t(length))) return false;
  if (buffer_.size() < size_t(length)) buffer_.resize(size_t(length));
  if (!file.ReadAt(uint64_t(offset) + 4, buffer_.data(), size_t(length))) return false;
  length_ = length;
  if (!Parse()) {
    Clear();
    return false;
  }
  return true;
}

bool FeatureRecord::LoadBytes(const uint8_t* data, size_t size) {
  Clear();
  if (size < 4) return false;
  int32_t length = I32At(data);
  if (length < kMinBodyLength || size_t(length) > size - 4) return false;
  if (buffer_.size() < size_t(length)) buffer_.resize(size_t(length));
  std::memcpy(buffer_.data(), data + 4, size_t(length));
  length_ = length;
  if (!Parse()) {
    Clear();
    return false;
  }
  return true;
}

bool FeatureRecord::Parse() {
  const uint8_t* b = buffer_.data();
  const size_t end = size_t(length_);
  size_t pos = 8;
  uint16_t count = U16At(b + pos);
  pos += 2;
  for (uint16_t i = 0; i < count; ++i) {
    if (end - pos < 6) return false;
    int32_t code = I32At(b + pos);
    uint16_t v = U16At(b + pos + 4);
    if (end - pos - 6 < v) return false;
    attributes_.emplace_back(code, static_cast<uint32_t>(pos + 4));
    pos += 6 + size_t(v);
  }
  for (int array = 0; array < 2; ++array) {
    if (end - pos < 2) return false;
    uint16_t m = U16At(b + pos);
    pos += 2;
    if ((end - pos) / 8 < m) return false;
    pos += 8 * size_t(m);
  }
  if (pos < end) {
    uint8_t kind = b[pos++];
    extra_ = ReadFeatureExtra(kind, b + pos, end - pos);
  }
  return true;
}

const uint8_t* FeatureRecord::Find(int32_t code) const {
  for (auto it = attributes_.rbegin(); it != attributes_.rend(); ++it) {
    if (it->first == code) return buffer_.data() + it->second;
  }
  return nullptr;
}

bool FeatureRecord::GetAttribute(int32_t code, std::string* text) const {
  const uint8_t* p = Find(code);
  if (!p) return false;
  uint16_t v = U16At(p);
  text->assign(reinterpret_cast<const char*>(p + 2), v);
  return true;
}

uint32_t ParseListValue(const std::string& value) {
  uint32_t flags = 0;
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
  return true;
}

}  // namespace Vantir
