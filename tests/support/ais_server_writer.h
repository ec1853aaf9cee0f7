// Writers of AIS server replies for tests and the fake AIS server: frames, ship and aid records,
// compact positions, LZ4-compressed full-record blocks, and their damaged variants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vantir::TestSupport {

struct WireShip {
  int32_t mmsi = 0;
  uint8_t dynamicFlag = 1;
  int64_t age = 0;
  int32_t lon = 0, lat = 0;
  uint16_t sog = 0, cog = 0, hdg = 0;
  int16_t rot = 0;
  uint8_t accuracy = 0, naviStat = 0;
  bool hasStatic = false;
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  std::string callSign, name;
  uint8_t shipType = 0, epfd = 0;
  bool hasVoyage = false;
  int32_t imo = 0;
  uint8_t eta[4] = {};
  uint16_t draught = 0;
  std::string destination;
};

struct WireAtoN {
  int32_t mmsi = 0;
  uint8_t flag = 1;
  uint16_t age = 0;
  uint8_t aidType = 0, accuracy = 0;
  int32_t lat = 0, lon = 0;
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  uint8_t epfd = 0, offPosition = 0, virtualAid = 0, assigned = 0;
  std::string name;
};

struct WireCompact {
  int32_t mmsi = 0;
  bool moved = true;
  uint16_t age = 0;
  int32_t lon = 0, lat = 0;  // absolute; the writer codes the differences
};

void AppendShipRecord(std::vector<uint8_t>& out, const WireShip& ship, bool shortAge);
void AppendAtoNRecord(std::vector<uint8_t>& out, const WireAtoN& aid);

std::vector<uint8_t> AisFrame(int16_t type, const std::vector<uint8_t>& payload);
// The uncompressed block of a type 3 reply.
std::vector<uint8_t> RecordsBlock(int64_t frameTime, const std::vector<WireShip>& ships,
                                  const std::vector<WireAtoN>& atons);
// raw size + LZ4 block of `block`; `claimedRaw` overrides the raw size when not 0.
std::vector<uint8_t> RecordsPayload(const std::vector<uint8_t>& block, uint32_t claimedRaw = 0);
std::vector<uint8_t> PositionsPayload(int64_t frameTime, const std::vector<WireCompact>& items);
std::vector<uint8_t> SelectedPayload(int64_t serverTime, int32_t mmsi, const WireShip* ship);
std::vector<uint8_t> SearchPayload(const std::vector<std::pair<int32_t, std::string>>& entries, uint8_t form);

}  // namespace Vantir::TestSupport
