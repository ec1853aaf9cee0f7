// RESP encoding and the incremental, bounded RESP decoder.
#include "net/resp.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Vantir {
namespace {

// Converts between RedisValue trees and RESP bytes. EncodeResp appends a value recursively, while
// RespParser::Feed runs a state machine over received blocks that may end at any byte. Finished
// values land in value_; inside an array they are moved to the innermost entry of arrayValues_,
// whose missing elements arrayCounts_ tracks, and full arrays close outwards until the reply is
// complete. Charge adds up what a reply costs, and Reset has to run between replies to start that
// sum again.
constexpr uint8_t CR = '\r';
constexpr uint8_t LF = '\n';

// A bulk payload takes room for the bytes it has brought so far and grows as the rest arrives, and
// a bulk buffer grown past kKeptBulkCapacity is given back after the reply: what the server
// announces costs nothing until its bytes are there. An array takes room for a pub/sub message's
// elements at most; a longer one grows as its elements arrive, so that a run of array headers of
// a few bytes each does not reserve kilobytes apiece.
constexpr int64_t kKeptBulkCapacity = 64 * 1024;
constexpr int64_t kInitialArrayReserve = 4;
// "-" and 19 digits: the widest int64 line.
constexpr size_t kMaxNumberLine = 20;

// Digits are produced lowest first and appended in reverse: -42 is collected as "24-" and written
// as "-42", with 3 returned. The do loop runs at least once, so 0 still gives "0".
size_t AppendDecimal(int64_t number, std::vector<uint8_t>& out) {
  char digits[24];
  size_t n = 0;
  // Work in unsigned so that INT64_MIN has a magnitude.
  uint64_t magnitude = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  do {
    digits[n++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) digits[n++] = '-';
  for (size_t i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(digits[n - 1 - i]));
  return n;
}

size_t AppendLine(uint8_t type, const std::string& bytes, std::vector<uint8_t>& out) {
  out.push_back(type);
  out.insert(out.end(), bytes.begin(), bytes.end());
  out.push_back(CR);
  out.push_back(LF);
  // The 3 covers the type byte and the closing CR LF.
  return bytes.size() + 3;
}

// A number line is "-" alone, or an optional "-" followed by digits, with a value in range.
bool CheckedNumber(const std::string& line, int64_t* number) {
  // A lone "-" passes this check and ends up as 0, because the digit loop then has nothing to
  // read.
  if (line.empty() || line.size() > kMaxNumberLine) return false;
  const bool negative = line[0] == '-';
  uint64_t magnitude = 0;
  for (size_t i = negative ? 1 : 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c < '0' || c > '9') return false;  // a '-' after the first character
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, since a line of 20 digits can exceed even the unsigned range.
    if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) return false;
    magnitude = magnitude * 10 + digit;
  }
  // The negative side reaches one further: a magnitude of 2^63 is accepted as INT64_MIN but
  // refused without the sign.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (magnitude > limit) return false;
  *number = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
  return true;
}

}  // namespace

// The case numbers are the positions of the alternatives in the value's variant: nil, integer,
// string, array. Reordering the variant would silently change what is written here. A string's
// kind then picks its wire form.
size_t EncodeResp(const RedisValue& value, std::vector<uint8_t>& out) {
  switch (value.value.index()) {
    case 0: {
      static const char kNil[] = "$-1\r\n";
      out.insert(out.end(), kNil, kNil + 5);
      return 5;
    }
    case 1: {
      out.push_back(':');
      const size_t n = AppendDecimal(value.Integer(), out);
      out.push_back(CR);
      out.push_back(LF);
      return n + 3;
    }
    case 2: {
      const std::string& bytes = value.Str();
      switch (value.kind) {
        case RedisValue::KindSimple: return AppendLine('+', bytes, out);
        case RedisValue::KindError: return AppendLine('-', bytes, out);
        case RedisValue::KindBulk: {
          out.push_back('$');
          const size_t digits = AppendDecimal(static_cast<int64_t>(bytes.size()), out);
          out.push_back(CR);
          out.push_back(LF);
          out.insert(out.end(), bytes.begin(), bytes.end());
          out.push_back(CR);
          out.push_back(LF);
          // The 5 is the "$" and two CR LF pairs: "foo" becomes "$3", CR LF, "foo", CR LF, which
          // is 3 + 1 + 5 = 9 bytes.
          return bytes.size() + digits + 5;
        }
        default: return 0;
      }
    }
    case 3: {
      const RedisValue::Array& items = value.Items();
      out.push_back('*');
      size_t n = AppendDecimal(static_cast<int64_t>(items.size()), out) + 3;
      out.push_back(CR);
      out.push_back(LF);
      for (const RedisValue& item : items) n += EncodeResp(item, out);
      return n;
    }
    default: return 0;  // valueless after a failed assignment: never produced here
  }
}

// Reads digits up to the first other character and clamps at the limit of the sign's side. For
// "9223372036854775808" the check before the last digit compares 922337203685477580 with
// 922337203685477579, so the result is INT64_MAX. CheckedNumber, in contrast, rejects such a line.
int64_t ParseRespInteger(const char* chars, size_t count) {
  if (count == 0) return 0;
  const bool negative = chars[0] == '-';
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  uint64_t magnitude = 0;
  for (size_t i = negative ? 1 : 0; i < count; ++i) {
    const char c = chars[i];
    if (c < '0' || c > '9') break;  // the decoder lets only digits through
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

RespParser::RespParser() { text_.reserve(64); }

void RespParser::Reset() {
  savedStates_.clear();
  bulkRemaining_ = 0;
  text_.clear();
  // Clearing a string keeps its capacity, so a large buffer has to be swapped away to free it.
  if (text_.capacity() > kKeptBulkCapacity) {
    // Give a large payload's buffer back instead of holding it for the connection's lifetime.
    std::string().swap(text_);
    text_.reserve(64);
  }
  value_ = RedisValue();
  arrayCounts_.clear();
  arrayValues_.clear();
  // This is the only place where the sum returns to 0. Without a Reset after each reply, the costs
  // of successive replies would add up until Charge refuses a valid one.
  replyBytes_ = 0;
}

bool RespParser::Charge(int64_t bytes) {
  // Compared by subtraction, so the sum cannot overflow. A refused charge leaves the total
  // unchanged.
  if (bytes > kRespMaxReplyBytes - replyBytes_) return false;
  replyBytes_ += bytes;
  return true;
}

// Takes up the state the previous block ended in, then handles one byte at a time, except for bulk
// payloads, which are copied in runs. It stops right behind the first complete reply, so bytes of
// the next one stay with the caller. An empty block changes nothing.
std::pair<size_t, RespResult> RespParser::Feed(const uint8_t* data, size_t length) {
  RespState state = RespState::ReadType;
  if (!savedStates_.empty()) {
    state = savedStates_.back();
    savedStates_.clear();
  }
  size_t pos = 0;
  // The position returned already includes the offending byte. Open arrays and partial text stay
  // behind until Reset.
  const auto fail = [&]() {
    savedStates_.clear();
    return std::make_pair(pos, RespResult::ProtocolError);
  };

  // Copies as much of the bulk payload as this block holds.
  const auto copyPayload = [&]() {
    // The run ends at the payload or at the block, whichever comes first. With 10 bytes missing
    // and 4 in the block, 4 are copied, 6 remain and the state stays BulkData.
    const size_t run = static_cast<size_t>(std::min<int64_t>(bulkRemaining_, static_cast<int64_t>(length - pos)));
    text_.append(reinterpret_cast<const char*>(data + pos), run);
    pos += run;
    bulkRemaining_ -= static_cast<int64_t>(run);
    state = bulkRemaining_ > 0 ? RespState::BulkData : RespState::BulkDataCR;
  };

  while (pos < length) {
    bool completed = false;
    if (state == RespState::BulkData) {
      copyPayload();
      continue;
    }
    const uint8_t byte = data[pos++];
    switch (state) {
      case RespState::ReadType:
      case RespState::ReadTypeInArray:
        text_.clear();
        switch (byte) {
          case '$': bulkRemaining_ = 0; state = RespState::BulkLength; break;
          case '*': state = RespState::ArrayLength; break;
          case '+': state = RespState::SimpleText; break;
          case '-': state = RespState::ErrorText; break;
          case ':': state = RespState::IntegerText; break;
          default: return fail();
        }
        break;

      case RespState::SimpleText:
      case RespState::ErrorText:
        // Only printable ASCII may stand in a line, so a bare LF, a tab or a UTF-8 byte is a
        // protocol error.
        if (byte == CR) {
          state = state == RespState::SimpleText ? RespState::SimpleTextEnd : RespState::ErrorTextEnd;
        } else if (byte >= 32 && byte <= 126 && text_.size() < kRespMaxLineLength) {
          text_.push_back(static_cast<char>(byte));
        } else {
          return fail();
        }
        break;

      case RespState::SimpleTextEnd:
      case RespState::ErrorTextEnd:
        // The fixed size of a value is charged with the text, so that a flood of empty strings
        // also reaches the limit.
        if (byte != LF || !Charge(static_cast<int64_t>(text_.size() + sizeof(RedisValue)))) return fail();
        value_ = RedisValue(text_, state == RespState::SimpleTextEnd ? RedisValue::KindSimple : RedisValue::KindError);
        completed = true;
        break;

      case RespState::IntegerText:
      case RespState::BulkLength:
      case RespState::ArrayLength:
        if (byte == CR) {
          if (text_.empty()) return fail();
          // Relies on the enum order: each of these three text states is directly followed by its
          // End state, as in BulkLength 8 and BulkLengthEnd 9. New states must not be put between
          // them.
          state = static_cast<RespState>(static_cast<int32_t>(state) + 1);
        } else if (((byte >= '0' && byte <= '9') || (byte == '-' && text_.empty())) && text_.size() < kMaxNumberLine) {
          text_.push_back(static_cast<char>(byte));
        } else {
          return fail();
        }
        break;

      case RespState::IntegerEnd: {
        int64_t number = 0;
        if (byte != LF || !CheckedNumber(text_, &number) || !Charge(sizeof(RedisValue))) return fail();
        value_ = RedisValue(number);
        text_.clear();
        completed = true;
        break;
      }

      case RespState::BulkLengthEnd: {
        // -1 is the nil string. The range is tested before Charge, so the sum is only ever given a
        // length between 0 and kRespMaxBulkLength.
        int64_t announced = 0;
        if (byte != LF || !CheckedNumber(text_, &announced)) return fail();
        text_.clear();
        if (announced == -1) {
          if (!Charge(sizeof(RedisValue))) return fail();
          value_ = RedisValue();
          completed = true;
        } else if (announced < -1 || announced > kRespMaxBulkLength ||
                   !Charge(announced + static_cast<int64_t>(sizeof(RedisValue)))) {
          return fail();
        } else {
          bulkRemaining_ = announced;
          if (announced == 0) {
            state = RespState::BulkDataCR;
          } else {
            // Reserves no more than this block can deliver: with 1,000,000 bytes announced and 200
            // at hand, room for 200 is asked for.
            text_.reserve(static_cast<size_t>(std::min(announced, static_cast<int64_t>(length - pos))));
            copyPayload();
          }
        }
        break;
      }

      case RespState::BulkDataCR:
        if (byte != CR) return fail();
        state = RespState::BulkDataLF;
        break;

      case RespState::BulkDataLF:
        if (byte != LF) return fail();
        value_ = RedisValue(std::move(text_), RedisValue::KindBulk);
        // A moved-from string has unspecified content, so it is emptied explicitly.
        text_.clear();
        completed = true;
        break;

      case RespState::ArrayLengthEnd: {
        // Empty and nil arrays complete at once and never go on the stack, which is why each open
        // array expects at least one element. With 32 arrays open, a further one with elements is
        // refused. The announced elements are charged before any of them arrives.
        int64_t count = 0;
        if (byte != LF || !CheckedNumber(text_, &count)) return fail();
        text_.clear();
        if (count == -1 || count == 0) {
          if (!Charge(sizeof(RedisValue))) return fail();
          value_ = count == 0 ? RedisValue(RedisValue::Array{}) : RedisValue();
          completed = true;
        } else if (count < -1 || count > kRespMaxArrayCount || arrayValues_.size() >= kRespMaxDepth ||
                   !Charge(count * static_cast<int64_t>(sizeof(RedisValue)))) {
          return fail();
        } else {
          RedisValue::Array items;
          items.reserve(static_cast<size_t>(std::min(count, kInitialArrayReserve)));
          arrayValues_.emplace_back(std::move(items));
          // arrayValues_ and arrayCounts_ grow and shrink together; the last entries of both
          // describe the innermost array.
          arrayCounts_.push_back(count);
          state = RespState::ReadTypeInArray;
        }
        break;
      }

      case RespState::BulkData:
        break;  // handled before a byte is taken
    }

    if (!completed) continue;
    state = RespState::ReadType;
    if (arrayValues_.empty()) return {pos, RespResult::Complete};
    arrayValues_.back().PushBack(std::move(value_));
    --arrayCounts_.back();
    // One element can close several arrays. For an array of one array holding only 7, the counts
    // are 1, 1 when the 7 arrives; the inner drops to 0 and moves into the outer, which drops to 0
    // too and completes the reply.
    while (arrayCounts_.back() == 0) {
      value_ = std::move(arrayValues_.back());
      arrayValues_.pop_back();
      arrayCounts_.pop_back();
      if (arrayValues_.empty()) return {pos, RespResult::Complete};
      arrayValues_.back().PushBack(std::move(value_));
      --arrayCounts_.back();
    }
    value_ = RedisValue();
    state = RespState::ReadTypeInArray;
  }

  // Between replies nothing is saved, which is what BetweenReplies tests. Inside an array the
  // state is ReadTypeInArray and is saved even when the block ends exactly after an element.
  if (arrayValues_.empty() && state == RespState::ReadType) return {pos, RespResult::NeedMore};
  savedStates_.push_back(state);
  return {length, RespResult::NeedMore};
}

}  // namespace Vantir
