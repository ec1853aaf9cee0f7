// The attribute columns of a data table (FieldInfo, FieldSchema with its case-insensitive name
// index) and the tagged attribute values of a row (FieldValue) with their conversions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vantir {

// Value types: the declared type of a column and the tag of a value.
constexpr uint8_t kFieldNone = 0;  // a value with this tag is written as NULL
constexpr uint8_t kFieldInt32 = 1;
constexpr uint8_t kFieldInt64 = 2;
constexpr uint8_t kFieldDouble = 3;
constexpr uint8_t kFieldText = 4;  // UTF-8
constexpr uint8_t kFieldBlob = 5;
constexpr uint8_t kFieldBool = 6;

// A column descriptor, shared between a schema and the callers that built it.
struct FieldInfo {
  FieldInfo(std::string field_name, uint8_t field_type) : name(std::move(field_name)), type(field_type) {}
  std::string name;  // in the caller's letter case
  uint8_t type;
};

// The ordered columns of one table. A column's index is its position, from 0. Names are unique
// after ASCII lower-casing. Filled once, then read; belongs to one thread.
class FieldSchema {
 public:
  // Index of the column, compared without regard to ASCII case; -1 when absent.
  int32_t IndexOf(const std::string& name) const;
  // Appends a column; a name that is empty, reserved ("vantir_id", ...) or already present gets
  // the first free suffix "_0", "_1", ... Always true.
  bool AddField(const std::string& name, uint8_t type);
  // Appends the descriptor itself when it is non-null and its name is not present yet; no
  // suffix, no reserved-name check.
  bool AddFieldInfo(std::shared_ptr<FieldInfo> info);
  void Clear();

  int32_t FieldCount() const { return static_cast<int32_t>(fields_.size()); }
  // Null when the index is out of range.
  std::shared_ptr<FieldInfo> FieldAt(int32_t i) const;
  const std::vector<std::shared_ptr<FieldInfo>>& Fields() const { return fields_; }

 private:
  std::vector<std::shared_ptr<FieldInfo>> fields_;
  std::map<std::string, int32_t> index_;  // lower-cased name -> field index
  // Lower-cased name -> the first suffix number AddField has not yet tried for it.
  std::map<std::string, unsigned> nextSuffix_;
};

// One attribute value: a tag and its payload; text and blob values own their bytes (absent
// bytes read as empty). Conversions never change the value.
class FieldValue {
 public:
  FieldValue() = default;
  FieldValue(const FieldValue& other);
  FieldValue& operator=(const FieldValue& other);
  FieldValue(FieldValue&&) noexcept = default;
  FieldValue& operator=(FieldValue&&) noexcept = default;

  uint8_t Tag() const { return tag_; }

  void SetNull();
  void SetInt(int32_t v);
  void SetInt64(int64_t v);
  void SetDouble(double v);
  void SetText(const std::string& v);
  // An empty array gives a present, empty byte string.
  void SetBlob(const void* data, size_t size);
  void SetBlob(const std::vector<uint8_t>& bytes) { SetBlob(bytes.data(), bytes.size()); }
  void SetBool(bool v);

  int32_t ToInt() const;
  int64_t ToInt64() const;
  double ToDouble() const;
  std::string ToText() const;
  // The bytes that represent the value and their count: the payload for numbers and bools,
  // the owned bytes for text and blob; null and 0 for no value or absent bytes.
  const uint8_t* RawBytes(int32_t* size) const;

 private:
  void Reset(uint8_t tag);

  uint8_t tag_ = kFieldNone;
  union Payload {
    int32_t i32;
    int64_t i64;
    double d;
    bool b;
    uint8_t raw[8];
  } payload_{};
  std::unique_ptr<std::string> bytes_;  // tags 4 and 5; null means absent
};

}  // namespace Vantir
