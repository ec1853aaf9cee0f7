// The Wi-Fi feed's sentences applied to ships, aids to navigation and the own ship.
#include "ais/nmea_feed.h"

#include <cstring>
#include <mutex>

#include "ais/own_ship.h"
#include "ais/ship_store.h"
#include "chartdata/mercator.h"
#include "foundation/clock.h"
#include "foundation/ui_wake.h"
#include "net/nmea_decoder.h"

namespace Vantir {

namespace {

// Applies a decoded report of `kind` to one record.
void ApplyToRecord(ShipRecord& record, int kind, const AisDecodeContext& c, bool ownShip, const Mercator& projection) {
  // The caller holds the mutex that guards `record`. A kind added here needs its case in SlotOf
  // too, or its report would go to a ship with MMSI 0.
  switch (kind) {
    case kAisPosition: {
      const AisPositionReport& r = c.position;
      // An unusable position drops the whole report, navigation status and accuracy included.
      if (!IsValidPositionE6(r.lon, r.lat)) return;
      record.UpdatePositionNow(ownShip, r.lon, r.lat, projection, r.hdg, r.sog, r.cog);
      record.navi_stat = r.navStatus;
      record.accuracy = r.accuracy;
      record.source = 0x11;
      return;
    }
    case kAisClassBPosition: {
      const AisClassBPosition& r = c.classB;
      if (!IsValidPositionE6(r.lon, r.lat)) return;
      record.UpdatePositionNow(ownShip, r.lon, r.lat, projection, r.hdg, r.sog, r.cog);
      record.accuracy = r.accuracy;
      record.source = 0x11;
      return;
    }
    case kAisClassBExtended: {
      const AisClassBExtended& r = c.classBExtended;
      if (IsValidPositionE6(r.lon, r.lat)) {
        record.UpdatePositionNow(ownShip, r.lon, r.lat, projection, r.hdg, r.sog, r.cog);
        record.accuracy = r.accuracy;
        record.source = 0x11;
      }
      // The static data does not depend on the position, so it is applied even when the position
      // above was refused.
      record.ApplyClassBStatic(ownShip, r);
      return;
    }
    case kAisStaticFirst:
    case kAisStaticVoyage:
      record.ApplyStaticVoyage(ownShip, c.staticVoyage, kind == kAisStaticVoyage);
      return;
    case kAisStaticPartA:
      record.ApplyName(ownShip, c.staticA);
      return;
    case kAisStaticPartB:
      record.ApplyTypeAndDims(ownShip, c.staticB);
      return;
    default:
      return;
  }
}

// The MMSI and other-ship flag of the slot of a ship kind.
void SlotOf(const AisDecodeContext& c, int kind, int32_t* mmsi, uint8_t* other) {
  switch (kind) {
    case kAisPosition: *mmsi = c.position.mmsi, *other = c.position.other; return;
    case kAisStaticFirst:
    case kAisStaticVoyage: *mmsi = c.staticVoyage.mmsi, *other = c.staticVoyage.other; return;
    case kAisClassBPosition: *mmsi = c.classB.mmsi, *other = c.classB.other; return;
    case kAisClassBExtended: *mmsi = c.classBExtended.mmsi, *other = c.classBExtended.other; return;
    case kAisStaticPartA: *mmsi = c.staticA.mmsi, *other = c.staticA.other; return;
    case kAisStaticPartB: *mmsi = c.staticB.mmsi, *other = c.staticB.other; return;
    // Setting `other` to 1 keeps an unlisted kind away from the own ship, whose MMSI would
    // otherwise be overwritten with 0.
    default: *mmsi = 0, *other = 1; return;
  }
}

}  // namespace

// Tries the line as AIS first, and as GPS only when that gives no kind above 0. The decoded values
// sit in shared contexts until they are applied, so two calls must not overlap. The function locks
// the mutexes itself; the caller must hold neither.
void ApplyNmeaSentence(const char* line, int length, const Mercator& projection) {
  AisDecodeContext& ais = SharedAisDecodeContext();
  const int kind = ParseAisSentence(ais, length, line);
  if (kind == kAisAidFirst || kind == kAisAid) {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (AtoNRecord* aid = store.FindOrAddAtoN(ais.aid.mmsi))
      aid->ApplyNmea(ais.aid, kind == kAisAid, projection, NowSeconds());
    return;
  }
  if (kind > 0) {
    int32_t mmsi;
    uint8_t other;
    SlotOf(ais, kind, &mmsi, &other);
    if (other) {
      ShipStore& store = ShipStore::Instance();
      std::lock_guard<std::mutex> lock(store.mutex);
      if (ShipRecord* ship = store.FindOrAddShip(uint32_t(mmsi))) ApplyToRecord(*ship, kind, ais, false, projection);
    } else {
      OwnShip& own = OwnShip::Instance();
      // Only the kinds that can carry a position claim the source; a name or dimensions report
      // leaves it as it was.
      if (kind == kAisPosition || kind == kAisClassBPosition || kind == kAisClassBExtended) own.source = 3;
      std::lock_guard<std::mutex> lock(own.mutex);
      own.record.mmsi = uint32_t(mmsi);
      ApplyToRecord(own.record, kind, ais, true, projection);
      // Counted after the record is written and before the wake, so the woken thread finds the new
      // count. Static reports count as well.
      ++own.reports;
      WakeUiThread();
    }
    return;
  }

  // GPS sentences need a NUL-terminated text.
  char text[1100];
  // Leaves room for the terminator: a line of 1500 bytes is cut to 1099.
  const int n = length < int(sizeof text) - 1 ? length : int(sizeof text) - 1;
  std::memcpy(text, line, size_t(n));
  text[n] = '\0';
  GpsContext& gps = SharedGpsContext();
  if (ParseGpsSentence(gps, text) == kGpsNone) return;
  OwnShip& own = OwnShip::Instance();
  // From here the own ship's Mmsi, Dimensions and Draught answer 0 until the source is 3 again,
  // although the record keeps the values.
  own.source = 1;
  std::lock_guard<std::mutex> lock(own.mutex);
  if (gps.status == 'A' && IsValidPositionE6(gps.lon, gps.lat)) {
    ShipRecord& r = own.record;
    // The heading already in the record is passed back in, so a GPS fix replaces the position,
    // speed and course but supplies no heading of its own.
    r.UpdatePositionNow(true, gps.lon, gps.lat, projection, r.hdg, gps.speed, gps.course);
    r.accuracy = gps.hdop <= 100 ? 1 : 0;
    r.epfd = 1;
    r.source = 0x21;
    ++own.reports;
    WakeUiThread();
  }
}

}  // namespace Vantir
