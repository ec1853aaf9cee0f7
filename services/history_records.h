// The records of the history service and their MessagePack forms: HistoryPoint (one recorded ship
// sample), the "/replay" reply with its records, the "/ships" static records, the track reply and the
// region statistics page. Readers follow one rule: a record is an array read by position, extra
// elements are skipped, and a value of the wrong type or out of its field's range makes the whole
// reply unreadable (the reader returns false). A reply's own array may stop short and sets only its
// leading fields; an item of its list (a point, a replay or static record, a statistics item) must
// carry every field its kind needs, or the reply is unreadable. Also the packers of the request
// bodies. Plain functions, safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vantir {

class MsgReader;

struct HistoryPoint {
  int32_t lon = 0, lat = 0;  // millionths of a degree
  uint16_t sog = 0;          // mm/s; 52577 and above not available
  uint16_t cog = 0;          // 0.01 degree; 35991 and above not available
  uint16_t hdg = 0;          // 0.01 degree; above 35900 not available
  int16_t rot = 0;
  uint8_t accuracy = 0;
  uint8_t navi_stat = 0;
  uint8_t flag3 = 0;  // carried, not applied
  double time = 0;    // Unix seconds
};

struct ReplayRecord {
  std::string id;  // the MMSI in decimal
  HistoryPoint point;
};

struct ReplayReply {
  int32_t code = 0;
  double time1 = 0, time2 = 0;
  std::vector<ReplayRecord> records;
};

struct ShipStaticRecord {
  std::string id;
  HistoryPoint point;
  double time = 0;
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  std::string imo;
  std::string callSign;
  std::string name;
  uint8_t type = 0, epfd = 0;
  uint8_t eta[4] = {};
  uint16_t draught = 0;
  std::string destination;
  uint8_t last = 0;
};

struct QueryShipsResult {
  int32_t code = 0;
  std::vector<ShipStaticRecord> records;
};

struct QueryTrackResult {
  int32_t code = 0;
  double time1 = 0, time2 = 0;
  std::vector<HistoryPoint> points;
};

struct StatItem {
  std::string id;
  double value1 = 0, value2 = 0;
};

struct SStatResult {
  int32_t code = 0;
  double time1 = 0, time2 = 0;
  std::vector<StatItem> items;
};

// The service's times are seconds since 1970 as doubles; beyond this they lie outside int64.
inline constexpr double kLargestSeconds = 9.2e18;
// A time truncated to its whole second (toward zero); 0 for one outside int64 or not a number.
int64_t TruncateSeconds(double seconds);

bool ReadHistoryPoint(MsgReader& in, HistoryPoint& out);
bool ReadReplayRecords(MsgReader& in, std::vector<ReplayRecord>& out);
bool ReadShipStaticRecord(MsgReader& in, ShipStaticRecord& out);

// Whole bodies; false for anything unreadable (the output may then be partly filled).
bool ReadReplayReply(const std::string& body, ReplayReply& out);
// `mostRecords`: the ships asked for; a reply holds a record of each at most.
bool ReadQueryShipsResult(const std::string& body, QueryShipsResult& out, size_t mostRecords = SIZE_MAX);
bool ReadQueryTrackResult(const std::string& body, QueryTrackResult& out);
bool ReadStatResult(const std::string& body, SStatResult& out);

// The longest body each reply may have: what a real reply of its kind can hold, with its records at
// their largest real size (history_records.cpp says how each is reckoned). A longer body fails the
// request, so that no reply read on the user-interface thread holds it for long.
uint64_t ReplayReplyLimit();
uint64_t ShipsReplyLimit(size_t idsAsked);
uint64_t TrackReplyLimit(double start, double end);
uint64_t StatReplyLimit();

// Request bodies.
std::string PackReplayRequest(double minLon, double minLat, double maxLon, double maxLat, double start, double end);
std::string PackShipsRequest(const std::vector<std::string>& ids);
std::string PackTrackRequest(int32_t shipId, double start, double end);
std::string PackStatRequest(int32_t kind, const std::vector<double>& area, double start, double end);

}  // namespace Vantir
