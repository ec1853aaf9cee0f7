// Column schema with unique lower-cased names, and the conversions of field values.
#include "foundation/field_schema.h"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>

#include "foundation/format_buffer.h"
#include "foundation/text_convert.h"

namespace Vantir {
namespace {

// Keeps the ordered columns of a table and converts single attribute values between types. A
// column lives in two places that must stay in step: its descriptor in the vector, and its
// lower-cased name in the index that maps to its position. A value is a tag plus either an inline
// payload or owned bytes. Each typed setter clears the old state through Reset before storing, and
// the readers switch on the tag, giving zero or empty text when there is nothing to convert.
const char* const kReservedNames[] = {"vantir_id", "vantir_rd", "vantir_ge", "vantir_x1",
                                      "vantir_x2", "vantir_y1", "vantir_y2"};

// Only A to Z change, so the bytes of multi-byte UTF-8 characters pass through intact and the
// result does not depend on the locale.
std::string LowerAscii(const std::string& s) {
  std::string out = s;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Expects a name already passed through LowerAscii; the comparison itself is exact.
bool IsReserved(const std::string& lowered) {
  for (const char* r : kReservedNames)
    if (lowered == r) return true;
  return false;
}

// Half away from zero, saturated to the target range (NaN gives 0): a stored double that does
// not fit must not become undefined behaviour.
template <typename Int>
Int RoundToInt(double x) {
  if (std::isnan(x)) return 0;
  // Adding half away from zero and then cutting the fraction gives 2.5 -> 3 and -2.5 -> -3.
  const double r = x > 0 ? std::trunc(x + 0.5) : std::trunc(x - 0.5);
  // For int64_t the maximum becomes 2^63 as a double, which the type cannot hold, so the test must
  // be >= and must come before the cast.
  if (r >= static_cast<double>(std::numeric_limits<Int>::max())) return std::numeric_limits<Int>::max();
  if (r <= static_cast<double>(std::numeric_limits<Int>::min())) return std::numeric_limits<Int>::min();
  return static_cast<Int>(r);
}

// Starts at the highest byte and shifts down to p[0], so the result is the same on any host: 01 02
// 00 00 gives 0x0201 = 513.
uint64_t LittleEndian(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

int32_t FieldSchema::IndexOf(const std::string& name) const {
  auto it = index_.find(LowerAscii(name));
  return it == index_.end() ? -1 : it->second;
}

bool FieldSchema::AddField(const std::string& name, uint8_t type) {
  std::string key = LowerAscii(name);
  std::string suffix;
  if (key.empty() || IsReserved(key) || index_.count(key)) {
    // The index is finite, so a free suffix is always found. Every suffix below the one handed out
    // last for this name is taken (names are never removed), so the search starts there: a list
    // repeating one name many times is named in one pass.
    unsigned& next = nextSuffix_[key];
    // Adding "Name", "NAME" and "name" in turn yields "Name", "NAME_0" and "name_1". A suffixed
    // name that was added explicitly is found in the index and skipped.
    for (;; ++next) {
      char buf[16];
      FormatToBuffer16(buf, "_%u", next);
      if (!index_.count(key + buf)) {
        suffix = buf;
        // The break bypasses the loop's own increment, so the counter is moved past the suffix
        // just used here.
        ++next;
        break;
      }
    }
    key += suffix;
  }
  // The size is read before the push, so it equals the position the new column will take.
  index_[key] = static_cast<int32_t>(fields_.size());
  fields_.push_back(std::make_shared<FieldInfo>(name + suffix, type));
  return true;
}

bool FieldSchema::AddFieldInfo(std::shared_ptr<FieldInfo> info) {
  if (!info) return false;
  // The index stores its own copy of the name, so renaming a shared descriptor later does not
  // change what IndexOf finds.
  const std::string key = LowerAscii(info->name);
  if (index_.count(key)) return false;
  index_[key] = static_cast<int32_t>(fields_.size());
  fields_.push_back(std::move(info));
  return true;
}

void FieldSchema::Clear() {
  fields_.clear();
  index_.clear();
  // Without this, suffix numbering would carry on from the old columns instead of restarting at
  // "_0".
  nextSuffix_.clear();
}

std::shared_ptr<FieldInfo> FieldSchema::FieldAt(int32_t i) const {
  if (i < 0 || i >= FieldCount()) return nullptr;
  return fields_[static_cast<size_t>(i)];
}

FieldValue::FieldValue(const FieldValue& other) : tag_(other.tag_), payload_(other.payload_) {
  // Bytes are duplicated, so the two values never share a buffer; absent bytes stay absent rather
  // than becoming empty.
  if (other.bytes_) bytes_ = std::make_unique<std::string>(*other.bytes_);
}

FieldValue& FieldValue::operator=(const FieldValue& other) {
  if (this != &other) {
    tag_ = other.tag_;
    payload_ = other.payload_;
    bytes_ = other.bytes_ ? std::make_unique<std::string>(*other.bytes_) : nullptr;
  }
  return *this;
}

void FieldValue::Reset(uint8_t tag) {
  bytes_.reset();
  // Zeroes the whole union, so a shorter type such as bool leaves no bytes of the previous value
  // behind.
  payload_ = Payload{};
  tag_ = tag;
}

void FieldValue::SetNull() { Reset(kFieldNone); }
void FieldValue::SetInt(int32_t v) {
  Reset(kFieldInt32);
  payload_.i32 = v;
}
void FieldValue::SetInt64(int64_t v) {
  Reset(kFieldInt64);
  payload_.i64 = v;
}
void FieldValue::SetDouble(double v) {
  Reset(kFieldDouble);
  payload_.d = v;
}
void FieldValue::SetText(const std::string& v) {
  Reset(kFieldText);
  bytes_ = std::make_unique<std::string>(v);
}
void FieldValue::SetBlob(const void* data, size_t size) {
  Reset(kFieldBlob);
  bytes_ = std::make_unique<std::string>();
  if (data && size > 0) bytes_->assign(static_cast<const char*>(data), size);
}
void FieldValue::SetBool(bool v) {
  Reset(kFieldBool);
  payload_.b = v;
}

int32_t FieldValue::ToInt() const {
  switch (tag_) {
    case kFieldInt32: return payload_.i32;
    // Keeps the low 32 bits instead of saturating as doubles and text do: 4294967297 becomes 1.
    case kFieldInt64: return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(payload_.i64)));
    case kFieldDouble: return RoundToInt<int32_t>(payload_.d);
    case kFieldText: {
      if (!bytes_ || bytes_->empty()) return 0;
      // Reads the leading number and ignores the rest, so "12abc" gives 12 and text without a
      // number gives 0. Huge input is clamped by strtoll first, then to the 32-bit limits below.
      const long long v = std::strtoll(bytes_->c_str(), nullptr, 10);
      if (v > INT32_MAX) return INT32_MAX;
      if (v < INT32_MIN) return INT32_MIN;
      return static_cast<int32_t>(v);
    }
    case kFieldBlob:
      if (!bytes_ || bytes_->size() != 4) return 0;
      return static_cast<int32_t>(
          static_cast<uint32_t>(LittleEndian(reinterpret_cast<const uint8_t*>(bytes_->data()), 4)));
    case kFieldBool: return payload_.b ? 1 : 0;
    default: return 0;
  }
}

int64_t FieldValue::ToInt64() const {
  switch (tag_) {
    case kFieldInt32: return payload_.i32;
    case kFieldInt64: return payload_.i64;
    case kFieldDouble: return RoundToInt<int64_t>(payload_.d);
    case kFieldText:
      if (!bytes_ || bytes_->empty()) return 0;
      return std::strtoll(bytes_->c_str(), nullptr, 10);  // saturates on overflow
    case kFieldBlob:
      // The width must match exactly: a four-byte blob that ToInt accepts reads as 0 here.
      if (!bytes_ || bytes_->size() != 8) return 0;
      return static_cast<int64_t>(LittleEndian(reinterpret_cast<const uint8_t*>(bytes_->data()), 8));
    case kFieldBool: return payload_.b ? 1 : 0;
    default: return 0;
  }
}

double FieldValue::ToDouble() const {
  switch (tag_) {
    case kFieldInt32: return payload_.i32;
    case kFieldInt64: return static_cast<double>(payload_.i64);
    case kFieldDouble: return payload_.d;
    case kFieldText:
      if (!bytes_ || bytes_->empty()) return 0.0;
      // The locale is passed explicitly, so the process's current locale cannot change which
      // decimal separator is accepted.
      return strtod_l(bytes_->c_str(), nullptr, ClassicNumericLocale());
    case kFieldBlob: {
      if (!bytes_ || bytes_->size() != 8) return 0.0;
      const uint64_t bits = LittleEndian(reinterpret_cast<const uint8_t*>(bytes_->data()), 8);
      double d;
      // Copies the bit pattern rather than converting the number, so the blob is read as a stored
      // IEEE double.
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
    case kFieldBool: return payload_.b ? 1.0 : 0.0;
    default: return 0.0;
  }
}

std::string FieldValue::ToText() const {
  switch (tag_) {
    case kFieldInt32: return std::to_string(payload_.i32);
    case kFieldInt64: return std::to_string(payload_.i64);
    case kFieldDouble: {
      std::ostringstream out;
      // Keeps a global locale from changing the decimal point or adding digit grouping.
      out.imbue(std::locale::classic());
      // Precision can be lost: 1234567.0 is written as 1.23457e+06.
      out << payload_.d;  // six significant digits, shortest of fixed and scientific
      return out.str();
    }
    case kFieldText: return bytes_ ? *bytes_ : std::string();
    case kFieldBlob: {
      // An empty blob gives empty text, not a bare "0X".
      if (!bytes_ || bytes_->empty()) return {};
      std::string out = "0X";
      BytesToHex(bytes_->data(), bytes_->size(), out);
      return out;
    }
    case kFieldBool: return payload_.b ? "TRUE" : "FALSE";
    default: return {};
  }
}

const uint8_t* FieldValue::RawBytes(int32_t* size) const {
  int32_t n = 0;
  const uint8_t* p = nullptr;
  switch (tag_) {
    // Points into this object, in the host's byte order, so the pointer must not be used after the
    // value is changed or destroyed.
    case kFieldInt32: n = 4; p = payload_.raw; break;
    case kFieldInt64:
    case kFieldDouble: n = 8; p = payload_.raw; break;
    case kFieldBool: n = 1; p = payload_.raw; break;
    case kFieldText:
    case kFieldBlob:
      // A longer string cannot be counted in an int32_t and is reported as null and 0. Present but
      // empty bytes give a non-null pointer with count 0, which tells them apart from absent ones.
      if (bytes_ && bytes_->size() <= static_cast<size_t>(INT32_MAX)) {
        p = reinterpret_cast<const uint8_t*>(bytes_->data());
        n = static_cast<int32_t>(bytes_->size());
      }
      break;
    default: break;
  }
  if (size) *size = n;
  return p;
}

}  // namespace Vantir
