// RESP decoding: pub/sub announcements and large bulk values (pilot-plan documents) as they arrive
// in the I/O thread's 8192-byte blocks.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "net/resp.h"

namespace {

using Vantir::RedisValue;
using Vantir::RespParser;
using Vantir::RespResult;

std::vector<uint8_t> Wire(const RedisValue& v) {
  std::vector<uint8_t> out;
  Vantir::EncodeResp(v, out);
  return out;
}

// Decodes a buffer of back-to-back replies, `block` bytes at a time; returns the reply count.
size_t DecodeAll(RespParser& parser, const std::vector<uint8_t>& wire, size_t block) {
  size_t replies = 0;
  size_t pos = 0;
  while (pos < wire.size()) {
    // Stops at the next multiple of block, not block bytes further on, so after a reply that ends
    // inside a block the rest of that block is fed next. With 8192, pos 0 and pos 8164 both give
    // 8192, while pos 8192 gives 16384.
    const size_t end = std::min(wire.size(), (pos / block + 1) * block);
    const auto [used, result] = parser.Feed(wire.data() + pos, end - pos);
    pos += used;
    if (result == RespResult::Complete) {
      ++replies;
      // Only a finished reply resets the parser; one cut by a block edge keeps its state for the
      // next Feed. A message of BM_DecodeMessages takes 52 bytes, so the first block ends 28 bytes
      // into the 158th.
      parser.Reset();
    } else if (result == RespResult::ProtocolError) {
      break;
    }
  }
  return replies;
}

void BM_DecodeMessages(benchmark::State& state) {
  std::vector<uint8_t> wire;
  const int count = 1000;
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t> one = Wire(Vantir::MakeRedisCommand({"message", "pilot.plan", "AddOrUpdate"}));
    wire.insert(wire.end(), one.begin(), one.end());
  }
  RespParser parser;
  for (auto _ : state) benchmark::DoNotOptimize(DecodeAll(parser, wire, 8192));
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wire.size()));
}
BENCHMARK(BM_DecodeMessages);

void BM_DecodeLargeBulk(benchmark::State& state) {
  // A bulk string carries its length up front, so the filler need not be a valid document.
  const std::string document(static_cast<size_t>(state.range(0)), '{');
  const std::vector<uint8_t> wire = Wire(RedisValue(document, RedisValue::KindBulk));
  RespParser parser;
  for (auto _ : state) benchmark::DoNotOptimize(DecodeAll(parser, wire, 8192));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(wire.size()));
}
BENCHMARK(BM_DecodeLargeBulk)->Arg(64 << 10)->Arg(4 << 20);

void BM_EncodeGet(benchmark::State& state) {
  const RedisValue command = Vantir::MakeRedisCommand({"GET", "pilot.plan"});
  std::vector<uint8_t> out;
  for (auto _ : state) {
    // clear() keeps the capacity, so after the first pass the buffer need not grow again.
    out.clear();
    benchmark::DoNotOptimize(Vantir::EncodeResp(command, out));
  }
}
BENCHMARK(BM_EncodeGet);

}  // namespace
