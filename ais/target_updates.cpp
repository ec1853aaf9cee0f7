// Updates of one target record from one report: positions with their track and compact position,
// static and voyage data with the name index, and aids to navigation.
#include <cmath>
#include <cstring>

#include "ais/record_image.h"
#include "ais/ship_record.h"
#include "ais/ship_store.h"
#include "chartdata/mercator.h"
#include "foundation/clock.h"
#include "net/nmea_decoder.h"

namespace Vantir {

bool IsValidPositionE6(int32_t lon, int32_t lat) {
  return lat >= -90000000 && lat <= 90000000 && lon >= -180000000 && lon <= 180000000;
}

bool IsValidLonLat(double lon, double lat) { return lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180; }

namespace {

// A move goes into the track when the ship is under way and moved at all, or moved more than a metre
// on the ground (the projected distance scaled back to the ground at the ship's latitude).
bool MovedForTrack(const ShipRecord& r, double oldX, double oldY, const Mercator& projection) {
  const double d =
      std::hypot(r.x - oldX, r.y - oldY) * projection.ParallelRadius(r.lat / 1e6) / projection.semiMajorAxis;
  return (r.sog > 0 && d > 0) || d > 1.0;
}

// Copies the record's position into its compact position in the store (created on first use); a
// copy that changes nothing is not counted as a change of the store.
ShipPosition* PublishPosition(const ShipRecord& r) {
  ShipStore& store = ShipStore::Instance();
  ShipPosition* position = store.FindOrAddPositionUncounted(int32_t(r.mmsi));
  if (position) {
    const RecordImage<ShipPosition> before(*position);
    position->time = r.pos_time;
    position->lon = r.lon;
    position->lat = r.lat;
    position->x = r.x;
    position->y = r.y;
    if (before.Differs(*position)) store.NoteChanged();
  }
  return position;
}

}  // namespace

ShipPosition* ShipRecord::UpdatePosition(bool ownShip, int64_t time, int32_t lon, int32_t lat,
                                         const Mercator& projection, uint16_t newHdg, uint16_t newSog,
                                         uint16_t newCog, int64_t ms) {
  // A position out of range (the not-available value included) would be clamped by the projection to
  // the edge of the world; it is no position at all.
  if (!IsValidPositionE6(lon, lat)) return nullptr;
  const bool oldValid = IsValidPositionE6(this->lon, this->lat);
  const int64_t oldTime = pos_time;
  const double oldX = x, oldY = y;
  const uint16_t oldHdg = hdg, oldSog = sog, oldCog = cog;
  const int64_t oldMs = recv_ms;
  this->lat = lat;
  this->lon = lon;
  hdg = newHdg;
  sog = newSog;
  cog = newCog;
  pos_time = time;
  recv_ms = ms;
  projection.Forward(lon / 1e6, lat / 1e6, &x, &y);
  if (ownShip) return nullptr;
  if (oldValid && MovedForTrack(*this, oldX, oldY, projection)) {
    if (!track) track = std::make_unique<TrackPoints>();
    if (track->Empty()) track->AppendFull(oldTime, oldX, oldY, oldHdg, oldSog, oldCog, oldMs);
    track->AppendFull(pos_time, x, y, hdg, sog, cog, recv_ms);
  }
  return PublishPosition(*this);
}

ShipPosition* ShipRecord::UpdatePositionNow(bool ownShip, int32_t lon, int32_t lat, const Mercator& projection,
                                            uint16_t hdg, uint16_t sog, uint16_t cog) {
  const int64_t ms = NowMilliseconds();
  return UpdatePosition(ownShip, ms / 1000, lon, lat, projection, hdg, sog, cog, ms);
}

ShipPosition* ShipRecord::UpdatePositionOnly(bool ownShip, int64_t time, int32_t lon, int32_t lat,
                                             const Mercator& projection) {
  if (!IsValidPositionE6(lon, lat)) return nullptr;
  const bool oldValid = IsValidPositionE6(this->lon, this->lat);
  const int64_t oldTime = pos_time;
  const double oldX = x, oldY = y;
  this->lat = lat;
  this->lon = lon;
  pos_time = time;
  projection.Forward(lon / 1e6, lat / 1e6, &x, &y);
  if (ownShip) return nullptr;
  if (oldValid && MovedForTrack(*this, oldX, oldY, projection)) {
    if (!track) track = std::make_unique<TrackPoints>();
    if (track->Empty()) track->Append(oldTime, oldX, oldY);
    track->Append(pos_time, x, y);
  }
  return PublishPosition(*this);
}

void ShipRecord::Reset() {
  track.reset();
  *this = ShipRecord();
}

namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// Copies `count` characters upper-cased (the text is zero-filled to its width); true when any changed.
bool CopyUpper(char* field, const char* text, int count) {
  bool changed = false;
  bool ended = false;
  for (int i = 0; i < count; ++i) {
    const char c = ended ? '\0' : Upper(text[i]);
    if (text[i] == '\0') ended = true;
    if (field[i] != c) {
      field[i] = c;
      changed = true;
    }
  }
  field[count] = '\0';
  return changed;
}

}  // namespace

void ShipRecord::ApplyNameText(bool ownShip, const char* text20) {
  const std::string oldName = GetName();
  if (!CopyUpper(name, text20, 20)) return;
  const std::string newName = GetName();
  ShipStore& store = ShipStore::Instance();
  if (ownShip) {
    // The own ship's caller holds only OwnShip::mutex; the index belongs to the store.
    std::lock_guard<std::mutex> lock(store.mutex);
    store.nameIndex.Erase(oldName, mmsi);
    store.nameIndex.Insert(newName, mmsi);
  } else {
    store.nameIndex.Erase(oldName, mmsi);
    store.nameIndex.Insert(newName, mmsi);
  }
}

void ShipRecord::ApplyStaticVoyage(bool ownShip, const AisStaticVoyage& r, bool withDestination) {
  if (r.imo != 0 && r.imo != 0x7FFFFFFF) imo_no = uint32_t(r.imo);
  CopyUpper(call_sign, r.callSign, 7);
  ApplyNameText(ownShip, r.name);
  ship_type = r.shipType;
  length = r.length;
  width = r.width;
  left = r.left;
  trail = r.trail;
  epfd = r.epfd;
  draught = r.draught;
  const uint8_t newEta[4] = {r.etaMonth, r.etaDay, r.etaHour, r.etaMinute};
  if (std::memcmp(eta, newEta, 4) != 0) std::memcpy(eta, newEta, 4);
  if (withDestination && std::memcmp(destination, r.destination, sizeof destination) != 0)
    std::memcpy(destination, r.destination, sizeof destination);
  destination[20] = '\0';
}

void ShipRecord::ApplyClassBStatic(bool ownShip, const AisClassBExtended& r) {
  ApplyNameText(ownShip, r.name);
  ship_type = r.shipType;
  length = r.length;
  width = r.width;
  left = r.left;
  trail = r.trail;
  epfd = r.epfd;
}

void ShipRecord::ApplyName(bool ownShip, const AisStaticPartA& r) { ApplyNameText(ownShip, r.name); }

void ShipRecord::ApplyTypeAndDims(bool, const AisStaticPartB& r) {
  ship_type = r.shipType;
  length = r.length;
  width = r.width;
  left = r.left;
  trail = r.trail;
  CopyUpper(call_sign, r.callSign, 7);
}

void AtoNRecord::ApplyNmea(const AisAidReport& r, bool withName, const Mercator& projection, int64_t now) {
  if (!IsValidPositionE6(r.lon, r.lat)) return;
  time = now;
  aid_type = r.aidType;
  accuracy = r.accuracy;
  lat = r.lat;
  lon = r.lon;
  projection.Forward(lon / 1e6, lat / 1e6, &x, &y);
  length = r.length;
  width = r.width;
  left = r.left;
  trail = r.trail;
  epfd = r.epfd;
  off_position = r.offPosition;
  virtual_aid = r.virtualAid;
  assigned = r.assigned;
  if (withName) {
    name.assign(r.name, strnlen(r.name, 20));
    name.append(r.nameExtension, strnlen(r.nameExtension, 14));
  }
  source = 1;
}

}  // namespace Vantir
