// The tile server stand-in: block list, blocks and object queries served from what the test set.
#include "tests/support/tile_server_fixture.h"

#include <cstdlib>
#include <utility>

#include <msgpack.hpp>

#include "tests/support/gzip_writer.h"

namespace Vantir::Test {
namespace {

// The decimal value of `key=` in a query string; false when absent or not a number.
bool QueryNumber(const std::string& target, const std::string& key, int64_t* out) {
  // Any text without a question mark has no parameters, so the search stops before `out` is
  // touched.
  const size_t q = target.find('?');
  if (q == std::string::npos) return false;
  size_t at = q + 1;
  while (at < target.size()) {
    // With no further '&' find gives npos, and min cuts that down to the end of the target.
    const size_t end = std::min(target.find('&', at), target.size());
    // The match is made only where a parameter starts, so key "k" is not found inside "ak=5". For
    // "/getblock?b=3&v=7" and key "v", `at` goes from 10 to 14, `end` is 17 and the text is "7".
    if (target.compare(at, key.size() + 1, key + "=") == 0) {
      const std::string text = target.substr(at + key.size() + 1, end - at - key.size() - 1);
      char* stop = nullptr;
      *out = std::strtoll(text.c_str(), &stop, 10);
      // strtoll stops at the first character it can't use, so "12x" is refused here, though `out`
      // already holds 12 by then.
      return !text.empty() && *stop == '\0';
    }
    at = end + 1;
  }
  return false;
}

FixtureReply Reply(int status, std::string body) {
  FixtureReply reply;
  reply.status = status;
  reply.reason = status == 200 ? "OK" : "Error";
  reply.body = std::move(body);
  return reply;
}

// The string is built from the byte range rather than a C string, so zero bytes in the compressed
// data are kept.
std::string Gzip(const std::string& payload) {
  const std::vector<uint8_t> bytes = TestSupport::Compress(payload);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::string PackShipBlock(const ShipBlock& block) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> pk(buffer);
  pk.pack_array(2);
  pk.pack(block.version);
  pk.pack_array(static_cast<uint32_t>(block.ships.size()));
  for (const CachedShip& s : block.ships) {
    // MessagePack arrays carry their length up front and no end mark, so this number has to equal
    // the count of pack calls below. The fields have no keys: a reader knows them by position
    // alone.
    pk.pack_array(11);
    pk.pack(s.id);
    pk.pack(s.mmsi);
    pk.pack(s.length);
    pk.pack(s.width);
    pk.pack(s.left);
    pk.pack(s.trail);
    pk.pack(s.name);
    pk.pack(s.call_sign);
    pk.pack(s.imo_no);
    pk.pack(s.ship_type);
    pk.pack(s.source);
  }
  return std::string(buffer.data(), buffer.size());
}

// Only the two array headers and the version go through the packer; the rows are appended as raw
// bytes. Version 1, count 3 and row "\x90" give 92 01 93 90 90 90. A row has to be exactly one
// packed object, or the count no longer fits what follows.
std::string PackRepeatedRows(int64_t version, uint32_t count, const std::string& row) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> pk(buffer);
  pk.pack_array(2);
  pk.pack(version);
  pk.pack_array(count);
  std::string out(buffer.data(), buffer.size());
  out.reserve(out.size() + size_t{count} * row.size());
  for (uint32_t i = 0; i < count; ++i) out += row;
  return out;
}

// The handler captures `this`, so server_ is declared last in the class: the mutex, maps and flags
// that Handle uses are built before it and destroyed after it.
TileServerFixture::TileServerFixture() : server_([this](const FixtureRequest& r) { return Handle(r); }) {}

TileServerFixture::~TileServerFixture() { Stop(); }

bool TileServerFixture::Start() { return server_.Start(); }

void TileServerFixture::Stop() {
  {
    // The flag is set under the mutex so that a WaitForTarget caller can't test it, miss the
    // notification and then sleep on. The lock is dropped before server_.Stop(), since a Handle
    // call still running needs it to finish.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  arrived_.notify_all();
  server_.Stop();
}

void TileServerFixture::SetBlock(int32_t number, const ShipBlock& block, BlockReply reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  BlockEntry entry;
  entry.block = block;
  entry.reply = reply;
  // The whole entry is replaced, so a payload set earlier for this number is dropped too.
  blocks_[number] = std::move(entry);
}

void TileServerFixture::SetBlockPayload(int32_t number, int64_t version, const std::string& payload) {
  std::lock_guard<std::mutex> lock(mutex_);
  BlockEntry entry;
  // The version serves the block list only; BlockReplyFor sends the payload without comparing
  // versions.
  entry.block.version = version;
  entry.rawPayload = true;
  entry.payload = payload;
  blocks_[number] = std::move(entry);
}

void TileServerFixture::SetBlockListBody(const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  listBody_ = body;
  // A separate flag marks the body as set, so a test can also serve an empty list body.
  listBodySet_ = true;
}

void TileServerFixture::SetQueryReply(int32_t mmsi, const std::string& json, int status) {
  std::lock_guard<std::mutex> lock(mutex_);
  // This also ends a stall set for the same MMSI, as both setters write the same map entry; the
  // later call wins.
  queries_[mmsi] = QueryEntry{json, status, false};
}

void TileServerFixture::StallQuery(int32_t mmsi) {
  std::lock_guard<std::mutex> lock(mutex_);
  queries_[mmsi] = QueryEntry{std::string(), 200, true};
}

std::vector<std::string> TileServerFixture::Targets() {
  std::lock_guard<std::mutex> lock(mutex_);
  return targets_;
}

bool TileServerFixture::WaitForTarget(const std::string& prefix) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto seen = [&] {
    for (const std::string& t : targets_) {
      if (t.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
  };
  // The whole history is searched, so a matching request from before the call returns at once.
  // There is no time limit: only a match or Stop ends the wait.
  arrived_.wait(lock, [&] { return stopping_ || seen(); });
  // The search is repeated because Stop may have ended the wait; a target that did arrive still
  // counts as true.
  return seen();
}

FixtureReply TileServerFixture::Handle(const FixtureRequest& request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    targets_.push_back(request.target);
  }
  // The target is announced before the reply is built, so a woken test may change a block or query
  // before this request reads it. Arrival doesn't mean that the reply has been made.
  arrived_.notify_all();
  std::lock_guard<std::mutex> lock(mutex_);
  if (request.target == "/getblocklist") {
    if (listBodySet_) return Reply(200, listBody_);
    std::string body = "{\"blockVersions\":[";
    // The map is ordered, so its last key is the highest block number. The list is indexed by
    // block number, and gaps are filled with version 0: blocks 0 and 2 at versions 5 and 9 give
    // [5,0,9].
    const int32_t count = blocks_.empty() ? 0 : blocks_.rbegin()->first + 1;
    for (int32_t i = 0; i < count; ++i) {
      auto it = blocks_.find(i);
      if (i != 0) body += ',';
      body += std::to_string(it == blocks_.end() ? 0 : it->second.block.version);
    }
    return Reply(200, body + "]}");
  }
  if (request.target.rfind("/getblock?", 0) == 0) return BlockReplyFor(request.target);
  int64_t mmsi = 0;
  if (request.target.rfind("/query?", 0) == 0 && QueryNumber(request.target, "k", &mmsi)) {
    auto it = queries_.find(static_cast<int32_t>(mmsi));
    if (it != queries_.end() && it->second.stall) {
      FixtureReply reply;
      reply.action = FixtureReply::Action::Stall;
      return reply;
    }
    if (it != queries_.end()) return Reply(it->second.status, it->second.body);
    // An MMSI that no test has set is answered as a successful query without rows, not as an
    // error.
    return Reply(200, "[]");
  }
  return Reply(404, "");
}

// Called with the lock held.
FixtureReply TileServerFixture::BlockReplyFor(const std::string& target) {
  int64_t number = 0;
  int64_t version = 0;
  if (!QueryNumber(target, "b", &number) || !QueryNumber(target, "v", &version)) return Reply(400, "");
  auto it = blocks_.find(static_cast<int32_t>(number));
  if (it == blocks_.end()) return Reply(404, "");
  const BlockEntry& entry = it->second;
  if (entry.rawPayload) return Reply(200, Gzip(entry.payload));
  // The ships are cleared in a copy, so the stored block stays whole for a later request with
  // another version.
  ShipBlock sent = entry.block;
  if (version == sent.version) sent.ships.clear();
  std::string gz = Gzip(PackShipBlock(sent));
  switch (entry.reply) {
    case BlockReply::kNormal:
      return Reply(200, gz);
    case BlockReply::kNotGzip:
      return Reply(200, PackShipBlock(sent));
    case BlockReply::kDamagedGzip:
      // XOR with a nonzero value is sure to change the byte. The length and the gzip signature at
      // the start stay as they were, so the damage shows only once the data is unpacked.
      gz[gz.size() / 2] = static_cast<char>(gz[gz.size() / 2] ^ 0x55);
      return Reply(200, gz);
    case BlockReply::kNotABlock:
      // This unpacks as gzip and parses as MessagePack, but has a string where the version
      // belongs.
      return Reply(200, Gzip("\x92\xa1x\x90"));  // ["x", []]
    case BlockReply::kServerError:
      // The body is still the good block, so only the status tells the client to reject it.
      return Reply(500, gz);
    case BlockReply::kEmpty:
      return Reply(200, "");
    case BlockReply::kStall: {
      FixtureReply reply;
      reply.action = FixtureReply::Action::Stall;
      return reply;
    }
  }
  return Reply(500, "");
}

}  // namespace Vantir::Test
