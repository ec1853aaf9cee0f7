// RedisValue: one RESP value as the Redis connections send and receive it: nil, a signed 64-bit
// integer, a byte string (simple string, error or bulk string, told apart by `kind`) or an array.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Vantir {

// A plain value type: copying copies the whole tree. No locks; one thread at a time.
class RedisValue {
 public:
  // What RESP type a byte string came from or is to be written as; KindNone for the others.
  enum : uint8_t { KindNone = 0, KindSimple = 1, KindError = 2, KindBulk = 3 };

  using Array = std::vector<RedisValue>;
  // Alternatives in this order: 0 nil, 1 integer, 2 byte string, 3 array.
  using Payload = std::variant<std::monostate, int64_t, std::string, Array>;

  RedisValue() = default;
  explicit RedisValue(int64_t number) : value(number) {}
  RedisValue(std::string bytes, uint8_t stringKind) : value(std::move(bytes)), kind(stringKind) {}
  explicit RedisValue(Array items) : value(std::move(items)) {}

  // Appends a copy of `item` when this value is an array; false (and nothing changed) otherwise.
  bool PushBack(const RedisValue& item);
  bool PushBack(RedisValue&& item);
  // Appends each string as a bulk string when this value is an array; does nothing otherwise.
  // A command is an empty array plus the command word and its arguments.
  void AppendBulkStrings(std::initializer_list<std::string_view> strings);
  void AppendBulkStrings(const std::vector<std::string>& strings);

  bool IsNil() const { return value.index() == 0; }
  bool IsInteger() const { return value.index() == 1; }
  bool IsString() const { return value.index() == 2; }
  bool IsArray() const { return value.index() == 3; }
  // A byte string written as a bulk string (what GET answers and pub/sub messages carry).
  bool IsBulk() const { return IsString() && kind == KindBulk; }

  // Accessors of the alternatives; reading the wrong one throws std::bad_variant_access.
  int64_t Integer() const { return std::get<1>(value); }
  const std::string& Str() const { return std::get<2>(value); }
  const Array& Items() const { return std::get<3>(value); }

  friend bool operator==(const RedisValue& a, const RedisValue& b) {
    return a.kind == b.kind && a.value == b.value;
  }

  Payload value;
  uint8_t kind = KindNone;
};

// A command: an array of bulk strings, the command word first.
RedisValue MakeRedisCommand(std::initializer_list<std::string_view> words);

}  // namespace Vantir
