// The RESP codec: encoding, decoding across every block boundary, and damaged or hostile input.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "net/resp.h"
#include "tests/support/allocation_meter.h"
#include "tests/support/redis_server_process.h"

namespace Vantir {
namespace {

using Array = RedisValue::Array;
using TestSupport::AllocationMeter;

// Checks the RESP codec in both directions, mostly on wire text written out by hand. The feeding
// helpers push a string through a fresh RespParser whole, cut at chosen offsets or one byte at a
// time, and report the last result, the bytes used by the last block and the decoded value. The
// tests use them to show that the outcome does not depend on where blocks end, that malformed
// input stops at a known byte, and that announced sizes are bounded and cost little memory.
// EncodeResp is compared with literal wire text, fed back through the parser, and used to talk to
// a real redis-server.
RedisValue Bulk(std::string s) { return RedisValue(std::move(s), RedisValue::KindBulk); }
RedisValue Simple(std::string s) { return RedisValue(std::move(s), RedisValue::KindSimple); }
RedisValue Error(std::string s) { return RedisValue(std::move(s), RedisValue::KindError); }
RedisValue Int(int64_t v) { return RedisValue(v); }

const uint8_t* BytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

std::string Encoded(const RedisValue& v) {
  std::vector<uint8_t> out;
  EncodeResp(v, out);
  return std::string(out.begin(), out.end());
}

// Feeds `wire` in blocks of the given sizes (the last block takes the rest). Every block before
// the last must consume itself whole with NeedMore; the outcome of the last block is returned.
struct FeedOutcome {
  RespResult result = RespResult::NeedMore;
  // Counted from the start of the last block fed, not from the start of the wire: with one cut at
  // 4 in a 10-byte reply, it is 6.
  size_t consumedInLast = 0;
  RedisValue value;
};

// The cuts are ascending offsets into the wire, not block lengths. {7, 100} gives the blocks [0,
// 7), [7, 100) and [100, end), and an empty list feeds everything at once.
FeedOutcome FeedInBlocks(const std::string& wire, const std::vector<size_t>& cuts) {
  RespParser parser;
  FeedOutcome outcome;
  size_t start = 0;
  // Runs once more than there are cuts, since the piece behind the last cut is a block too.
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t end = i < cuts.size() ? cuts[i] : wire.size();
    const auto [used, result] = parser.Feed(BytesOf(wire) + start, end - start);
    // An early Complete or ProtocolError ends the feeding here, with the value left at its
    // default. Callers notice by the result, the consumed count or the value.
    if (i < cuts.size() && result != RespResult::NeedMore) {
      outcome.result = result;
      outcome.consumedInLast = used;
      return outcome;
    }
    if (i < cuts.size()) {
      // The next block starts at the cut whatever the parser used, so bytes left over after
      // NeedMore would be lost without this check.
      EXPECT_EQ(used, end - start) << "NeedMore must consume the whole block";
    }
    outcome.result = result;
    outcome.consumedInLast = used;
    start = end;
  }
  outcome.value = parser.Value();
  return outcome;
}

// Byte by byte: every block but the one that completes the reply is NeedMore.
FeedOutcome FeedBytewise(const std::string& wire) {
  RespParser parser;
  FeedOutcome outcome;
  for (size_t i = 0; i < wire.size(); ++i) {
    const auto [used, result] = parser.Feed(BytesOf(wire) + i, 1);
    outcome.result = result;
    outcome.consumedInLast = used;
    if (result != RespResult::NeedMore) {
      // Only an early Complete is a failure. An early ProtocolError is expected, since the
      // malformed cases carry more bytes behind the offending one.
      if (i + 1 != wire.size() && result == RespResult::Complete) {
        ADD_FAILURE() << "completed early at " << i;
      }
      break;
    }
  }
  outcome.value = parser.Value();
  return outcome;
}

struct ValidCase {
  const char* name;
  // A std::string rather than a C string, because some payloads contain NUL bytes.
  std::string wire;
  RedisValue expected;
};

std::vector<ValidCase> ValidCases() {
  // The bulk with a NUL needs explicit lengths, as a plain literal would end at the NUL: 4 header
  // bytes, 7 of payload and the closing CR LF make 13. Nil bulk and nil array both decode to the
  // default RedisValue, while an empty array stays distinct from it. In the case ending in nested
  // arrays, the final *0 completes itself and the three arrays around it at once.
  return {
      {"simple", "+OK\r\n", Simple("OK")},
      {"error", "-ERR unknown command\r\n", Error("ERR unknown command")},
      {"integer", ":1234\r\n", Int(1234)},
      {"negative integer", ":-42\r\n", Int(-42)},
      {"lone minus is zero", ":-\r\n", Int(0)},
      {"int64 extremes", "*2\r\n:9223372036854775807\r\n:-9223372036854775808\r\n",
       RedisValue(Array{Int(INT64_MAX), Int(INT64_MIN)})},
      {"bulk with CR LF and NUL inside", std::string("$7\r\na\r\nb\0c\r\r\n", 13),
       Bulk(std::string("a\r\nb\0c\r", 7))},
      {"empty bulk", "$0\r\n\r\n", Bulk("")},
      {"nil bulk", "$-1\r\n", RedisValue()},
      {"empty array", "*0\r\n", RedisValue(Array{})},
      {"nil array", "*-1\r\n", RedisValue()},
      {"pub/sub message", "*3\r\n$7\r\nmessage\r\n$4\r\nplan\r\n$11\r\nAddOrUpdate\r\n",
       RedisValue(Array{Bulk("message"), Bulk("plan"), Bulk("AddOrUpdate")})},
      {"nested [[1], 2]", "*2\r\n*1\r\n:1\r\n:2\r\n", RedisValue(Array{RedisValue(Array{Int(1)}), Int(2)})},
      {"array ending in nested arrays", "*2\r\n:0\r\n*1\r\n*1\r\n*0\r\n",
       RedisValue(Array{Int(0), RedisValue(Array{RedisValue(Array{RedisValue(Array{})})})})},
      {"nil and empty elements", "*4\r\n$-1\r\n*-1\r\n*0\r\n$0\r\n\r\n",
       RedisValue(Array{RedisValue(), RedisValue(), RedisValue(Array{}), Bulk("")})},
  };
}

TEST(RespParser, DecodesEveryKindWholeBytewiseAndAtEverySplit) {
  for (const ValidCase& c : ValidCases()) {
    SCOPED_TRACE(c.name);
    const FeedOutcome whole = FeedInBlocks(c.wire, {});
    EXPECT_EQ(whole.result, RespResult::Complete);
    EXPECT_EQ(whole.consumedInLast, c.wire.size());
    EXPECT_EQ(whole.value, c.expected);

    const FeedOutcome bytewise = FeedBytewise(c.wire);
    EXPECT_EQ(bytewise.result, RespResult::Complete);
    // The reply must be complete at its very last byte, neither earlier nor only when more data
    // follows.
    EXPECT_EQ(bytewise.consumedInLast, 1u);
    EXPECT_EQ(bytewise.value, c.expected);

    // Starts at 1 and stops before the size, so that neither block is empty. Each cut gets a new
    // parser inside FeedInBlocks.
    for (size_t cut = 1; cut < c.wire.size(); ++cut) {
      const FeedOutcome split = FeedInBlocks(c.wire, {cut});
      ASSERT_EQ(split.result, RespResult::Complete) << "cut at " << cut;
      EXPECT_EQ(split.consumedInLast, c.wire.size() - cut);
      EXPECT_EQ(split.value, c.expected) << "cut at " << cut;
    }
  }
}

TEST(RespParser, StopsAfterFirstReplyAndDecodesTheRestAfterReset) {
  const std::string wire = "+OK\r\n*2\r\n$3\r\nfoo\r\n:7\r\n";
  RespParser parser;
  auto [used, result] = parser.Feed(BytesOf(wire), wire.size());
  ASSERT_EQ(result, RespResult::Complete);
  // Just the 5 bytes of +OK CR LF are used; the caller has to offer the other 17 again after
  // Reset.
  EXPECT_EQ(used, 5u);
  EXPECT_EQ(parser.Value(), Simple("OK"));
  parser.Reset();
  std::tie(used, result) = parser.Feed(BytesOf(wire) + 5, wire.size() - 5);
  ASSERT_EQ(result, RespResult::Complete);
  EXPECT_EQ(used, wire.size() - 5);
  EXPECT_EQ(parser.Value(), RedisValue(Array{Bulk("foo"), Int(7)}));
  // Asked without a further Reset: a finished reply already counts as being between replies.
  EXPECT_TRUE(parser.BetweenReplies());
}

TEST(RespParser, ResetDropsAPartialReply) {
  RespParser parser;
  // Leaves an array open and a bulk with 2 of its 5 bytes. If Reset kept that state, the next
  // three bytes would be swallowed as payload and the LF would arrive where a CR is due.
  const std::string partial = "*3\r\n$5\r\nab";
  EXPECT_EQ(parser.Feed(BytesOf(partial), partial.size()).second, RespResult::NeedMore);
  parser.Reset();
  const std::string fresh = ":5\r\n";
  const auto [used, result] = parser.Feed(BytesOf(fresh), fresh.size());
  EXPECT_EQ(result, RespResult::Complete);
  EXPECT_EQ(used, fresh.size());
  EXPECT_EQ(parser.Value(), Int(5));
}

struct BadCase {
  const char* name;
  std::string wire;
  size_t errorAfter;  // bytes consumed up to and including the offending byte
};

TEST(RespParser, RejectsMalformedInputAtTheOffendingByte) {
  // A bad character fails at once, so :12a stops after 4 bytes. A length such as -2 is judged when
  // its line is complete, after the LF, hence 5. The overflowing integer also runs to its end: the
  // colon, 19 digits and CR LF make 22. An integer without digits fails at the CR, although a lone
  // minus is accepted as zero.
  const std::vector<BadCase> cases = {
      {"unknown type byte", "!oops\r\n", 1},
      {"TAB in simple string", "+a\tb\r\n", 3},
      {"byte 200 in simple string", "+a\xc8\r\n", 3},
      {"control byte in error", "-E\x01\r\n", 3},
      {"empty integer", ":\r\n", 2},
      {"letter in integer", ":12a\r\n", 4},
      {"CR without LF", "+OK\rX", 5},
      {"missing CR after bulk", "$2\r\nabX\r\n", 7},
      {"missing LF after bulk", "$2\r\nab\rX", 8},
      {"bulk length -2", "$-2\r\n", 5},
      {"array count -2", "*-2\r\n", 5},
      {"minus inside a number", ":1-2\r\n", 3},
      {"integer overflow", ":9223372036854775808\r\n", 22},
      {"bad element inside array", "*2\r\n:1\r\n?\r\n", 9},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FeedOutcome whole = FeedInBlocks(c.wire, {});
    EXPECT_EQ(whole.result, RespResult::ProtocolError);
    EXPECT_EQ(whole.consumedInLast, c.errorAfter);
    // Only the result is compared here, since each block is one byte long and the consumed count
    // would say nothing about the position.
    const FeedOutcome bytewise = FeedBytewise(c.wire);
    EXPECT_EQ(bytewise.result, RespResult::ProtocolError);
  }
}

TEST(RespParser, BoundsWhatAServerMayAnnounce) {
  const std::string deep = [] {
    std::string s;
    // The <= writes one header more than the limit allows; allowedDepth below uses < and lands
    // exactly on it, so the two strings pin both sides of the bound.
    for (size_t i = 0; i <= kRespMaxDepth; ++i) s += "*1\r\n";
    return s + ":1\r\n";
  }();
  const std::string allowedDepth = [] {
    std::string s;
    for (size_t i = 0; i < kRespMaxDepth; ++i) s += "*1\r\n";
    return s + ":1\r\n";
  }();
  // None of these delivers what it announces or ends its overlong line. The parser has to refuse
  // on the header or the line length alone; if it waited for the rest, the result would be
  // NeedMore and the check would fail.
  const std::vector<std::pair<const char*, std::string>> hostile = {
      {"bulk beyond the limit", "$" + std::to_string(kRespMaxBulkLength + 1) + "\r\n"},
      {"absurd bulk length", "$99999999999999999999\r\n"},
      {"array beyond the limit", "*" + std::to_string(kRespMaxArrayCount + 1) + "\r\n"},
      {"nesting beyond the limit", deep},
      {"endless simple string", "+" + std::string(kRespMaxLineLength + 1, 'x')},
      {"endless number line", ":" + std::string(100, '1')},
  };
  for (const auto& [name, wire] : hostile) {
    SCOPED_TRACE(name);
    EXPECT_EQ(FeedInBlocks(wire, {}).result, RespResult::ProtocolError);
  }
  EXPECT_EQ(FeedInBlocks(allowedDepth, {}).result, RespResult::Complete);

  // Many large arrays in one reply add up: the reply as a whole is bounded too.
  std::string manyArrays = "*1024\r\n";
  for (int i = 0; i < 1024; ++i) manyArrays += "*" + std::to_string(kRespMaxArrayCount) + "\r\n";
  EXPECT_EQ(FeedInBlocks(manyArrays, {}).result, RespResult::ProtocolError);
}

TEST(RespParser, ReservesBulkRoomOnlyAsPayloadArrives) {
  RespParser parser;
  // Announces the largest allowed bulk but brings 3 bytes of it, so a buffer sized by the
  // announcement would show up in the capacity checked below.
  const std::string head = "$" + std::to_string(kRespMaxBulkLength) + "\r\nabc";
  const auto [used, result] = parser.Feed(BytesOf(head), head.size());
  EXPECT_EQ(result, RespResult::NeedMore);
  EXPECT_EQ(used, head.size());
  EXPECT_EQ(parser.PendingText(), "abc");
  EXPECT_LT(parser.PendingText().capacity(), size_t{1} << 20);
  // The count covers payload still to come, without the closing CR LF: the announced length less
  // the 3 bytes of abc.
  EXPECT_EQ(parser.BulkRemaining(), kRespMaxBulkLength - 3);

  RespParser arrays;
  const std::string arrayHead = "*" + std::to_string(kRespMaxArrayCount) + "\r\n:1\r\n";
  EXPECT_EQ(arrays.Feed(BytesOf(arrayHead), arrayHead.size()).second, RespResult::NeedMore);
  ASSERT_EQ(arrays.OpenArrays().size(), 1u);
  EXPECT_LT(arrays.OpenArrays()[0].Items().capacity(), size_t{1} << 16);
  // Holds the elements still missing, not the announced count, so the one integer that has arrived
  // lowers it by 1.
  EXPECT_EQ(arrays.OpenArrayCounts()[0], kRespMaxArrayCount - 1);
}

// Announced counts and lengths take room only as their elements and bytes arrive: a run of array
// headers of seven bytes each, each announcing a thousand elements, once took room for all of them
// before a single element had come.
TEST(RespParser, HeadersAloneTakeAFewTimesTheirBytes) {
  ASSERT_TRUE(AllocationMeter::Available());
  std::string headers;
  // Each header is the first element of the array before it, so all of them stay open at once, at
  // the deepest nesting that is still allowed.
  for (size_t i = 0; i < kRespMaxDepth; ++i) headers += "*1000\r\n";
  const std::string bulkHead = "$" + std::to_string(kRespMaxBulkLength) + "\r\nabc";
  for (const std::string& wire : {headers, headers + bulkHead}) {
    RespParser parser;
    size_t peak = 0;
    {
      // The meter lives only around Feed. The wire and the parser exist before it starts, and the
      // peak has to be read before it goes out of scope.
      AllocationMeter meter;
      EXPECT_EQ(parser.Feed(BytesOf(wire), wire.size()).second, RespResult::NeedMore);
      peak = meter.PeakBytes();
    }
    EXPECT_EQ(parser.OpenArrays().size(), kRespMaxDepth);
    // 64 times the wire allows 448 bytes for a 7-byte header. Room for a thousand elements per
    // header would take at least 1000 bytes each and break the bound.
    EXPECT_LE(peak, 64 * wire.size());
  }
}

TEST(RespEncode, WritesTheWireForm) {
  struct Case {
    RedisValue value;
    std::string wire;
  };
  // A string value marked KindNone has no wire form: nothing is appended and the returned count is
  // 0. The binary bulk again needs explicit lengths, 4 for the payload and 10 for the wire.
  const std::vector<Case> cases = {
      {RedisValue(), "$-1\r\n"},
      {Int(-42), ":-42\r\n"},
      {Int(INT64_MIN), ":-9223372036854775808\r\n"},
      {Simple("OK"), "+OK\r\n"},
      {Error("ERR x"), "-ERR x\r\n"},
      {Bulk(std::string("a\0\r\n", 4)), std::string("$4\r\na\0\r\n\r\n", 10)},
      {MakeRedisCommand({"GET", "plans"}), "*2\r\n$3\r\nGET\r\n$5\r\nplans\r\n"},
      {RedisValue(Array{RedisValue(Array{Int(1)}), RedisValue()}), "*2\r\n*1\r\n:1\r\n$-1\r\n"},
      {RedisValue(std::string("ignored"), RedisValue::KindNone), ""},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out = {'x'};  // appends, never clears
    // The returned count covers only the bytes added by this call, so the 'x' already in the
    // vector is not part of it.
    const size_t n = EncodeResp(c.value, out);
    EXPECT_EQ(std::string(out.begin() + 1, out.end()), c.wire);
    EXPECT_EQ(n, c.wire.size());
    EXPECT_EQ(out.front(), 'x');
  }
}

TEST(RespEncode, RoundTripsThroughTheParser) {
  // A payload made of nothing but LF shows that a bulk ends by its length and not at a line end.
  RedisValue tree(Array{Bulk(std::string(70000, '\n')), Error("WRONGTYPE"), Int(0),
                        RedisValue(Array{RedisValue(), Simple("PONG"), RedisValue(Array{})})});
  const std::string wire = Encoded(tree);
  EXPECT_EQ(FeedInBlocks(wire, {}).value, tree);
  // The first cut splits the length header after $70. The payload begins at offset 12 and ends at
  // 70012, so the last cut leaves 2 payload bytes for the final block.
  EXPECT_EQ(FeedInBlocks(wire, {7, 100, 4096, 69990, 70010}).value, tree);
}

TEST(RedisValue, ArrayHelpersOnlyChangeArrays) {
  RedisValue number(int64_t{3});
  // On a value that is not an array, PushBack reports false, while AppendBulkStrings gives no
  // sign; the comparison after them shows that neither changed the number.
  EXPECT_FALSE(number.PushBack(Int(1)));
  number.AppendBulkStrings({"SUBSCRIBE", "a"});
  EXPECT_EQ(number, Int(3));

  RedisValue list(Array{});
  EXPECT_TRUE(list.PushBack(Int(1)));
  list.AppendBulkStrings(std::vector<std::string>{"x", "y"});
  EXPECT_EQ(list, RedisValue(Array{Int(1), Bulk("x"), Bulk("y")}));
  RedisValue copy = list;
  copy.PushBack(RedisValue());
  EXPECT_EQ(list.Items().size(), 3u);  // copies are deep
  // Str() does not convert: asking an integer for its text throws instead of returning "3".
  EXPECT_THROW(number.Str(), std::bad_variant_access);
}

TEST(ParseRespInteger, ReadsSignAndDigits) {
  // Out-of-range text is clamped to the nearest int64 limit, unlike in RespParser, which rejects
  // an integer reply that overflows. Empty text and a lone minus both give 0.
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"", 0}, {"-", 0}, {"0", 0}, {"17", 17}, {"-17", -17},
      {"9223372036854775807", INT64_MAX}, {"-9223372036854775808", INT64_MIN},
      {"99999999999999999999", INT64_MAX}, {"-99999999999999999999", INT64_MIN},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ParseRespInteger(text.data(), text.size()), expected) << text;
}

// Replies as redis-server itself writes them, decoded in one piece and byte by byte.
TEST(RespParser, DecodesRepliesOfARealServer) {
  if (!Vantir::Test::RedisServerProcess::Available()) GTEST_SKIP() << "redis-server is not installed";
  Vantir::Test::RedisServerProcess server("codec-secret");
  ASSERT_TRUE(server.Start());

  std::string large(300000, '\0');
  // 7919 is odd, so each run of 256 bytes holds every byte value once (0, 239, 222 and so on),
  // including NUL, CR and LF.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7919) % 256);
  Vantir::Test::RawRedisConnection connection;
  ASSERT_TRUE(connection.Connect(server.port()));
  struct Step {
    std::vector<std::string> command;
    RedisValue expected;
  };
  // The order matters: AUTH opens the connection for the rest, and the reads depend on the writes
  // before them. A missing key gives nil for GET but an empty array for LRANGE.
  const std::vector<Step> steps = {
      {{"AUTH", "codec-secret"}, Simple("OK")},
      {{"SET", "big", large}, Simple("OK")},
      {{"GET", "big"}, Bulk(large)},
      {{"GET", "missing"}, RedisValue()},
      {{"RPUSH", "list", "a", "", "c\r\n"}, Int(3)},
      {{"LRANGE", "list", "0", "-1"}, RedisValue(Array{Bulk("a"), Bulk(""), Bulk("c\r\n")})},
      {{"LRANGE", "nothing", "0", "-1"}, RedisValue(Array{})},
      {{"EVAL", "return {1, {2, 'x', {}}, -3}", "0"},
       RedisValue(Array{Int(1), RedisValue(Array{Int(2), Bulk("x"), RedisValue(Array{})}), Int(-3)})},
      {{"NOSUCHCOMMAND"}, RedisValue()},  // an error: only its kind is checked
  };
  std::string wire;
  for (const Step& s : steps) {
    RedisValue command(Array{});
    command.AppendBulkStrings(s.command);
    ASSERT_TRUE(connection.SendAll(Encoded(command)));
    std::vector<RedisValue> replies;
    // One reply is awaited before the next command goes out, so raw holds the bytes of this step
    // alone and can be joined to the captured stream.
    const std::string raw = connection.ReadReplies(1, &replies);
    ASSERT_EQ(replies.size(), 1u) << s.command[0];
    wire += raw;
    // The wording of the error belongs to the server, so the nil stored as this step's expected
    // value is a filler and is not compared.
    if (s.command[0] == "NOSUCHCOMMAND") {
      EXPECT_TRUE(replies[0].IsString());
      EXPECT_EQ(replies[0].kind, RedisValue::KindError);
    } else {
      EXPECT_EQ(replies[0], s.expected) << s.command[0];
    }
  }

  // The whole captured stream again, as one block and byte by byte: same replies, same order.
  for (const bool bytewise : {false, true}) {
    SCOPED_TRACE(bytewise ? "byte by byte" : "one block");
    RespParser parser;
    std::vector<RedisValue> decoded;
    size_t pos = 0;
    while (pos < wire.size()) {
      // Even in one-block mode Feed stops after each reply, so the loop offers the whole remainder
      // again, once per reply, moving on by the bytes used.
      const size_t block = bytewise ? 1 : wire.size() - pos;
      const auto [used, result] = parser.Feed(BytesOf(wire) + pos, block);
      ASSERT_NE(result, RespResult::ProtocolError);
      pos += used;
      if (result == RespResult::Complete) {
        // The value is stored before Reset, which makes the parser ready for the next reply.
        decoded.push_back(parser.Value());
        parser.Reset();
      }
    }
    // Has to hold before the loop below indexes decoded by step. It also catches a stream that ran
    // out in the middle of a reply, which would leave one too few.
    ASSERT_EQ(decoded.size(), steps.size());
    // Stops before the last step, whose expected value is only a filler; its kind is checked on
    // the next line.
    for (size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_EQ(decoded[i], steps[i].expected) << i;
    EXPECT_EQ(decoded.back().kind, RedisValue::KindError);
  }
}

}  // namespace
}  // namespace Vantir
