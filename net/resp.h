// The RESP codec of the Redis connections: EncodeResp writes a value as wire bytes, RespParser
// decodes received bytes into values one reply at a time across arbitrary block boundaries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/redis_value.h"

namespace Vantir {

// Appends the wire form of `value` to `out` (never clears it) and returns the number of bytes
// appended. A byte string with KindNone writes nothing.
size_t EncodeResp(const RedisValue& value, std::vector<uint8_t>& out);

// Decimal text with an optional leading '-'; "" and "-" give 0. Values beyond the int64 range
// saturate instead of wrapping.
int64_t ParseRespInteger(const char* chars, size_t count);

enum class RespState : int32_t {
  ReadType = 0,
  ReadTypeInArray = 1,
  SimpleText = 2,
  SimpleTextEnd = 3,
  ErrorText = 4,
  ErrorTextEnd = 5,
  IntegerText = 6,
  IntegerEnd = 7,
  BulkLength = 8,
  BulkLengthEnd = 9,
  BulkData = 10,
  BulkDataCR = 11,
  BulkDataLF = 12,
  ArrayLength = 13,
  ArrayLengthEnd = 14,
};

enum class RespResult : int32_t { Complete = 0, NeedMore = 1, ProtocolError = 2 };

// Limits on what a server may announce. Beyond them the reply is a protocol error, so a damaged or
// hostile stream can neither make the decoder allocate without bound nor recurse without bound.
constexpr int64_t kRespMaxBulkLength = 64LL * 1024 * 1024;   // one bulk string
constexpr int64_t kRespMaxArrayCount = 1024 * 1024;          // elements announced by one array
constexpr size_t kRespMaxDepth = 32;                          // arrays open at once
constexpr size_t kRespMaxLineLength = 64 * 1024;              // a simple string or error line
constexpr int64_t kRespMaxReplyBytes = 256LL * 1024 * 1024;   // payload and elements of one reply

// Incremental decoder of one connection; used only by the thread that runs that connection.
// Feed consumes bytes up to the end of the first complete reply; the caller reads Value(), calls
// Reset and feeds the remaining bytes again. After ProtocolError the decoder must be Reset before
// it sees bytes of another connection.
class RespParser {
 public:
  RespParser();

  // `length` bytes at `data`; returns the bytes consumed and the outcome. On NeedMore every byte
  // was consumed and the partial reply is carried into the next call.
  std::pair<size_t, RespResult> Feed(const uint8_t* data, size_t length);
  void Reset();

  // The value completed last; after Complete, the whole reply.
  const RedisValue& Value() const { return value_; }

  // A reply in progress, for inspection: no state is carried between replies; the bulk bytes still
  // expected; the current line or bulk payload so far; the open arrays (innermost last) with the
  // number of elements each still expects.
  bool BetweenReplies() const { return savedStates_.empty(); }
  int64_t BulkRemaining() const { return bulkRemaining_; }
  const std::string& PendingText() const { return text_; }
  const std::vector<RedisValue>& OpenArrays() const { return arrayValues_; }
  const std::vector<int64_t>& OpenArrayCounts() const { return arrayCounts_; }

 private:
  // Counts payload bytes and elements of the reply in progress against kRespMaxReplyBytes.
  bool Charge(int64_t bytes);

  std::vector<RespState> savedStates_;  // the state a previous block ended in (at most one entry)
  int64_t bulkRemaining_ = 0;
  std::string text_;
  RedisValue value_;
  std::vector<int64_t> arrayCounts_;
  std::vector<RedisValue> arrayValues_;
  int64_t replyBytes_ = 0;
};

}  // namespace Vantir
