// Application of decoded AIS server records to ship and aid-to-navigation records.
#include <algorithm>
#include <cstring>

#include "ais/ship_record.h"
#include "chartdata/mercator.h"
#include "net/ais_protocol.h"
#include "net/nmea_decoder.h"

namespace Vantir {

namespace {
// A local feed's position younger than this many seconds wins over the server's.
constexpr int64_t kLocalFeedPriority = 30;

// The time of a report `age` seconds before `now`. A report is from no later than now and no earlier
// than 1970: an age outside that range (a damaged or hostile record's 64-bit age) is read as the
// nearest end of it, so that the time kept stays a difference from now that fits.
int64_t ReportTime(int64_t now, int64_t age) { return now - std::clamp<int64_t>(age, 0, std::max<int64_t>(now, 0)); }

// Copies at most `count` characters of a wire text up to its terminator; the destination was cleared
// and is longer than `count`, so it stays terminated.
void CopyWireText(char* destination, const char* source, size_t count) {
  std::memcpy(destination, source, strnlen(source, count));
}
}  // namespace

bool ShipRecord::ApplyServerRecord(const AisServerShip& wire, const Mercator& projection, int64_t now,
                                   int64_t nowMs) {
  const bool taken = (source & 0x0F) == 2 || pos_time <= 0 || now - pos_time >= kLocalFeedPriority;
  if (taken) {
    source = 0x12;
    if (wire.dynamicFlag == 1) {
      // An invalid position leaves the ship where it was (UpdatePosition refuses it).
      UpdatePosition(false, ReportTime(now, wire.age), wire.lon, wire.lat, projection, wire.hdg, wire.sog, wire.cog,
                     nowMs);
      rot = wire.rot;
      accuracy = wire.accuracy;
      navi_stat = wire.naviStat;
    } else if (wire.dynamicFlag != 0) {
      pos_time = ReportTime(now, wire.age);
    }
  }
  if (wire.hasStatic) {
    length = wire.length;
    width = wire.width;
    left = wire.left;
    trail = wire.trail;
    std::memset(call_sign, 0, sizeof call_sign);
    if (wire.callSign[0] != '\0') {
      CopyWireText(call_sign, wire.callSign, 7);
      CleanAisText(call_sign);
    }
    if (wire.name[0] != '\0' && std::strncmp(name, wire.name, 20) != 0) {
      std::memset(name, 0, sizeof name);
      CopyWireText(name, wire.name, 20);
      CleanAisText(name);
    }
    ship_type = wire.shipType;
    epfd = wire.epfd;
    if (wire.hasVoyage) {
      imo_no = uint32_t(wire.imo);
      std::memcpy(eta, wire.eta, 4);
      draught = wire.draught;
      std::memset(destination, 0, sizeof destination);
      CopyWireText(destination, wire.destination, 20);
    }
  }
  return taken;
}

bool AtoNRecord::ApplyServerRecord(const AisServerAtoN& wire, const Mercator& projection, int64_t now) {
  const bool taken = source == 2 || time <= 0 || now - time >= kLocalFeedPriority;
  if (!taken) return false;
  source = 2;
  if (wire.flag != 0) time = now - wire.age;
  if (wire.flag == 1) {
    aid_type = wire.aidType;
    accuracy = wire.accuracy;
    if (IsValidPositionE6(wire.lon, wire.lat)) {
      lat = wire.lat;
      lon = wire.lon;
      projection.Forward(lon / 1e6, lat / 1e6, &x, &y);
    }
    length = wire.length;
    width = wire.width;
    left = wire.left;
    trail = wire.trail;
    epfd = wire.epfd;
    off_position = wire.offPosition;
    virtual_aid = wire.virtualAid;
    assigned = wire.assigned;
    name = wire.name;
  }
  return true;
}

}  // namespace Vantir
