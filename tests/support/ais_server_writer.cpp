// Writers of AIS server replies.
#include "tests/support/ais_server_writer.h"

#include <lz4.h>

#include <cstdlib>

namespace Vantir::TestSupport {

namespace {

// Builds AIS replies as byte vectors through Put, which writes an integer low byte first in as
// many bytes as its type has, so a uint16_t of 0x1234 becomes 34 12. A full-records reply passes
// through three steps: RecordsBlock lays out the records, RecordsPayload compresses them, and
// AisFrame puts the header in front. The other payload writers produce bytes that go to AisFrame
// directly. No state is kept between calls, and the field order in the code is the wire order.
template <typename T>
void Put(std::vector<uint8_t>& out, T v) {
  const uint64_t u = static_cast<uint64_t>(v);
  for (size_t i = 0; i < sizeof(T); ++i) out.push_back(uint8_t(u >> (8 * i)));
}

// The length goes into one byte, so text is cut at 255 bytes; without the cut, a 256-byte string
// would announce length 0.
void PutText(std::vector<uint8_t>& out, const std::string& s) {
  const size_t n = s.size() > 255 ? 255 : s.size();
  out.push_back(uint8_t(n));
  out.insert(out.end(), s.begin(), s.begin() + long(n));
}

// Writes seven bits per byte, lowest first, with the top bit set on each byte that has a
// successor. 300 becomes AC 02, and 0 still takes one byte.
void PutVarint(std::vector<uint8_t>& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(uint8_t(v | 0x80));
    v >>= 7;
  }
  out.push_back(uint8_t(v));
}

}  // namespace

// The flags written here decide which fields follow: any nonzero dynamicFlag brings an age, but
// only 1 brings the position part. The MMSI is left to the caller. A short age keeps the low 16
// bits, so 70000 is written as 4464.
void AppendShipRecord(std::vector<uint8_t>& out, const WireShip& s, bool shortAge) {
  Put<uint8_t>(out, s.dynamicFlag);
  if (s.dynamicFlag != 0) {
    if (shortAge)
      Put<uint16_t>(out, uint16_t(s.age));
    else
      Put<int64_t>(out, s.age);
  }
  if (s.dynamicFlag == 1) {
    Put<int32_t>(out, s.lon);
    Put<int32_t>(out, s.lat);
    Put<uint8_t>(out, 0);
    Put<uint16_t>(out, s.sog);
    Put<uint16_t>(out, s.cog);
    Put<uint16_t>(out, s.hdg);
    Put<int16_t>(out, s.rot);
    Put<uint8_t>(out, s.accuracy);
    Put<uint8_t>(out, s.naviStat);
  }
  Put<uint8_t>(out, s.hasStatic ? 1 : 0);
  if (!s.hasStatic) return;
  Put<uint16_t>(out, s.length);
  Put<uint16_t>(out, s.width);
  Put<uint16_t>(out, s.left);
  Put<uint16_t>(out, s.trail);
  PutText(out, s.callSign);
  PutText(out, s.name);
  Put<uint8_t>(out, s.shipType);
  Put<uint8_t>(out, s.epfd);
  Put<uint8_t>(out, s.hasVoyage ? 1 : 0);
  // Voyage fields are nested in the static part, so hasVoyage has no effect when hasStatic is
  // false.
  if (!s.hasVoyage) return;
  Put<int32_t>(out, s.imo);
  for (uint8_t b : s.eta) Put<uint8_t>(out, b);
  Put<uint16_t>(out, s.draught);
  PutText(out, s.destination);
}

// Latitude precedes longitude here, the reverse of a ship record. A flag of 0 ends the record
// after one byte, and a flag above 1 ends it after the age.
void AppendAtoNRecord(std::vector<uint8_t>& out, const WireAtoN& a) {
  Put<uint8_t>(out, a.flag);
  if (a.flag != 0) Put<uint16_t>(out, a.age);
  if (a.flag != 1) return;
  Put<uint8_t>(out, a.aidType);
  Put<uint8_t>(out, a.accuracy);
  Put<int32_t>(out, a.lat);
  Put<int32_t>(out, a.lon);
  Put<uint16_t>(out, a.length);
  Put<uint16_t>(out, a.width);
  Put<uint16_t>(out, a.left);
  Put<uint16_t>(out, a.trail);
  Put<uint8_t>(out, a.epfd);
  Put<uint8_t>(out, a.offPosition);
  Put<uint8_t>(out, a.virtualAid);
  Put<uint8_t>(out, a.assigned);
  PutText(out, a.name);
}

std::vector<uint8_t> AisFrame(int16_t type, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> out;
  // The length counts the payload alone, not the six header bytes: a 10-byte payload gives a
  // 16-byte frame that announces 10.
  Put<int32_t>(out, int32_t(payload.size()));
  Put<int16_t>(out, type);
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> RecordsBlock(int64_t frameTime, const std::vector<WireShip>& ships,
                                  const std::vector<WireAtoN>& atons) {
  std::vector<uint8_t> block;
  Put<int64_t>(block, frameTime);
  // Both counts stand before the first record, so all ships must be written before the first aid.
  Put<uint32_t>(block, uint32_t(ships.size()));
  Put<uint32_t>(block, uint32_t(atons.size()));
  for (const WireShip& s : ships) {
    Put<int32_t>(block, s.mmsi);
    AppendShipRecord(block, s, true);
  }
  for (const WireAtoN& a : atons) {
    Put<int32_t>(block, a.mmsi);
    AppendAtoNRecord(block, a);
  }
  return block;
}

std::vector<uint8_t> RecordsPayload(const std::vector<uint8_t>& block, uint32_t claimedRaw) {
  std::vector<uint8_t> out;
  Put<uint32_t>(out, claimedRaw ? claimedRaw : uint32_t(block.size()));
  const int bound = LZ4_compressBound(int(block.size()));
  // The spare byte keeps the buffer non-empty even when LZ4_compressBound returns 0 for a size it
  // does not accept; the compression then fails and the abort below is reached.
  std::vector<char> packed(size_t(bound) + 1);
  const int n = LZ4_compress_default(reinterpret_cast<const char*>(block.data()), packed.data(), int(block.size()), bound);
  if (n <= 0) std::abort();
  out.insert(out.end(), packed.begin(), packed.begin() + n);
  return out;
}

std::vector<uint8_t> PositionsPayload(int64_t frameTime, const std::vector<WireCompact>& items) {
  std::vector<uint8_t> out;
  Put<int64_t>(out, frameTime);
  Put<uint32_t>(out, uint32_t(items.size()));
  // Differences run from the last moved item, starting at 0, 0, so the first moved item carries
  // its absolute position. Items that have not moved leave this base alone.
  int64_t lon = 0, lat = 0;
  for (const WireCompact& it : items) {
    uint32_t word = uint32_t(it.mmsi) & 0x3FFFFFFF;
    // The age keeps 14 bits because bits 14 and 15 hold the signs of the differences.
    uint16_t info = it.age & 0x3FFF;
    if (!it.moved) {
      Put<uint32_t>(out, word | 0x80000000u);
      Put<uint16_t>(out, info);
      continue;
    }
    // Subtracting in 64 bits avoids int32_t overflow; the largest magnitude, 4294967295, still
    // fits the uint32_t passed to PutVarint. Going from longitude 100 to 70 sets 0x4000 and writes
    // 30.
    const int64_t dLon = it.lon - lon, dLat = it.lat - lat;
    if (dLon < 0) info |= 0x4000;
    if (dLat < 0) info |= 0x8000;
    Put<uint32_t>(out, word);
    Put<uint16_t>(out, info);
    PutVarint(out, uint32_t(std::llabs(dLon)));
    PutVarint(out, uint32_t(std::llabs(dLat)));
    lon = it.lon;
    lat = it.lat;
  }
  return out;
}

std::vector<uint8_t> SelectedPayload(int64_t serverTime, int32_t mmsi, const WireShip* ship) {
  std::vector<uint8_t> out;
  Put<int64_t>(out, serverTime);
  Put<int32_t>(out, mmsi);
  // With a null ship the reply ends after the 12 bytes of time and MMSI. The MMSI comes from the
  // parameter, not from the ship.
  if (ship) AppendShipRecord(out, *ship, false);
  return out;
}

std::vector<uint8_t> SearchPayload(const std::vector<std::pair<int32_t, std::string>>& entries, uint8_t form) {
  std::vector<uint8_t> out;
  Put<uint32_t>(out, uint32_t(entries.size()));
  Put<uint8_t>(out, form);
  for (const auto& [mmsi, name] : entries) {
    Put<int32_t>(out, mmsi);
    // Forms 4 and up carry MMSIs only.
    if (form < 4) PutText(out, name);
  }
  return out;
}

}  // namespace Vantir::TestSupport
