// RedisValue: array building helpers.
#include "net/redis_value.h"

namespace Vantir {

// Builds commands as arrays grown in place: MakeRedisCommand appends its words to an empty array,
// and the result takes further arguments through the same helpers.
bool RedisValue::PushBack(const RedisValue& item) {
  Array* items = std::get_if<3>(&value);
  if (!items) return false;
  items->push_back(item);
  return true;
}

bool RedisValue::PushBack(RedisValue&& item) {
  Array* items = std::get_if<3>(&value);
  if (!items) return false;
  items->push_back(std::move(item));
  return true;
}

void RedisValue::AppendBulkStrings(std::initializer_list<std::string_view> strings) {
  Array* items = std::get_if<3>(&value);
  if (!items) return;
  // Copies the viewed bytes, so the views need not outlive the call.
  for (std::string_view s : strings) items->emplace_back(std::string(s), KindBulk);
}

void RedisValue::AppendBulkStrings(const std::vector<std::string>& strings) {
  Array* items = std::get_if<3>(&value);
  if (!items) return;
  for (const std::string& s : strings) items->emplace_back(s, KindBulk);
}

RedisValue MakeRedisCommand(std::initializer_list<std::string_view> words) {
  // Must start as an empty array: a default RedisValue is nil, and the append would silently do
  // nothing.
  RedisValue command{RedisValue::Array{}};
  command.AppendBulkStrings(words);
  return command;
}

}  // namespace Vantir
