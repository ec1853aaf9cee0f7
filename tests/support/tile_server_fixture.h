// A loopback stand-in for the tile server's ship static-data endpoints: "/getblocklist" (JSON),
// "/getblock?b=&v=" (gzip of a MessagePack block) and "/query?t=1&k=&c=3" (JSON rows). Tests set
// what each block and query holds, and may make a block reply damaged, failed or stalled.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "ais/ship_cache_db.h"
#include "tests/support/http_fixture_server.h"

namespace Vantir::Test {

// The MessagePack form of a block as the server sends it (before gzip).
std::string PackShipBlock(const ShipBlock& block);
// A block [version, [row, row, ...]] whose list holds `count` copies of the packed bytes `row`, as a
// damaged or hostile server might send it (an empty array "\x90" for a row, say).
std::string PackRepeatedRows(int64_t version, uint32_t count, const std::string& row);

class TileServerFixture {
 public:
  // How the server answers a block request.
  enum class BlockReply { kNormal, kNotGzip, kDamagedGzip, kNotABlock, kServerError, kStall, kEmpty };

  TileServerFixture();
  ~TileServerFixture();

  bool Start();
  void Stop();
  uint16_t port() const { return server_.port(); }

  // Block i of the list. A request whose version equals the block's gets [version] back (nothing
  // new); any other version gets the whole block.
  void SetBlock(int32_t number, const ShipBlock& block, BlockReply reply = BlockReply::kNormal);
  // Block i is `version` in the list and its reply is the gzip of `payload` whatever version is asked.
  void SetBlockPayload(int32_t number, int64_t version, const std::string& payload);
  // The reply to "/getblocklist" exactly (default: built from the blocks set).
  void SetBlockListBody(const std::string& body);
  // The reply to "/query" for an MMSI: the JSON text of its rows and the status.
  void SetQueryReply(int32_t mmsi, const std::string& json, int status = 200);
  // The query for the MMSI gets no answer until the server stops.
  void StallQuery(int32_t mmsi);

  // The targets requested so far, in order.
  std::vector<std::string> Targets();
  // Blocks until a request whose target starts with `prefix` has arrived, or the server stops.
  bool WaitForTarget(const std::string& prefix);
  std::vector<FixtureRequest> Requests() { return server_.requests(); }

 private:
  FixtureReply Handle(const FixtureRequest& request);
  FixtureReply BlockReplyFor(const std::string& target);

  struct BlockEntry {
    ShipBlock block;
    BlockReply reply = BlockReply::kNormal;
    bool rawPayload = false;  // `payload` is sent in place of the packed block
    std::string payload;
  };
  struct QueryEntry {
    std::string body;
    int status = 200;
    bool stall = false;
  };

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<std::string> targets_;
  std::map<int32_t, BlockEntry> blocks_;
  std::map<int32_t, QueryEntry> queries_;
  std::string listBody_;
  bool listBodySet_ = false;
  bool stopping_ = false;
  HttpFixtureServer server_;
};

}  // namespace Vantir::Test
