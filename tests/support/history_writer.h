// Writers of the history service's MessagePack replies for tests and benchmarks: replay blocks,
// static records, tracks and statistics pages, plus a generator of a moving fleet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "services/history_records.h"

namespace Vantir::Test {

std::string PackReplayReply(int32_t code, double t1, double t2, const std::vector<ReplayRecord>& records);
std::string PackShipsReply(int32_t code, const std::vector<ShipStaticRecord>& records);
std::string PackTrackReply(int32_t code, double t1, double t2, const std::vector<HistoryPoint>& points);
std::string PackStatReply(int32_t code, double t1, double t2, const std::vector<StatItem>& items);

// A damaged or hostile reply: the head of a reply whose record list declares `declared` records,
// then `rest` as it stands in place of them. `paged`: the [code, time1, time2, list] shape of the
// replay, track and statistics replies; otherwise the [code, list] shape of the static records.
std::string PackDeclaredListReply(bool paged, uint32_t declared, const std::string& rest);

// `ships` ships (MMSI 412000000 + i) spread over a 1 by 1 degree box at 121 E, 31 N, each with one
// record per second of [start, end], moving east by 10 millionths of a degree a second (longitude
// offset (t % 10000) * 10).
std::vector<ReplayRecord> MakeFleetRecords(int ships, int64_t start, int64_t end);

// The request arrays the services send, decoded for checks (and by the demo history service): every
// element as a double, or as text. False for bytes that are not one MessagePack value or that claim
// more elements than they hold.
struct PackedValue {
  bool isText = false;
  bool isArray = false;
  double number = 0;
  std::string text;
  std::vector<PackedValue> items;
  uint8_t firstByte = 0;  // the encoding's first byte
};
bool UnpackForTest(const std::string& bytes, PackedValue* out);

}  // namespace Vantir::Test
