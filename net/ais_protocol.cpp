// AIS server frames, requests and checked reply readers.
#include "net/ais_protocol.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>

namespace Vantir {

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

size_t BeginFrame(std::vector<uint8_t>& out) {
  const size_t start = out.size();
  out.resize(start + kAisFrameHeaderSize);
  return start;
}

void EndFrame(std::vector<uint8_t>& out, size_t start, int16_t type) {
  const uint32_t length = uint32_t(out.size() - start - kAisFrameHeaderSize);
  for (int i = 0; i < 4; ++i) out[start + i] = uint8_t(length >> (8 * i));
  out[start + 4] = uint8_t(uint16_t(type));
  out[start + 5] = uint8_t(uint16_t(type) >> 8);
}

// Bounds-checked little-endian reading over one payload.
struct Cursor {
  const uint8_t* data;
  size_t size;
  size_t at;

  bool Has(size_t n) const { return n <= size - at; }
  bool Skip(size_t n) {
    if (!Has(n)) return false;
    at += n;
    return true;
  }
  template <typename T>
  bool Get(T* v) {
    if (!Has(sizeof(T))) return false;
    uint64_t u = 0;
    for (size_t i = 0; i < sizeof(T); ++i) u |= uint64_t(data[at + i]) << (8 * i);
    at += sizeof(T);
    *v = static_cast<T>(u);
    return true;
  }
  // A uint8 length and its bytes, cut to `width` bytes into a NUL-terminated field.
  bool Text(char* field, size_t width) {
    uint8_t n;
    if (!Get(&n) || !Has(n)) return false;
    const size_t kept = std::min<size_t>(n, width);
    std::memcpy(field, data + at, kept);
    std::memset(field + kept, 0, width + 1 - kept);
    at += n;
    return true;
  }
  bool Text(std::string* text) {
    uint8_t n;
    if (!Get(&n) || !Has(n)) return false;
    text->assign(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return true;
  }
};

int32_t FloorDegree(int32_t e6) {
  int32_t d = e6 / 1000000;
  if (e6 % 1000000 != 0 && e6 < 0) --d;
  return d;
}

}  // namespace

int WriteVarint(uint32_t value, std::vector<uint8_t>& out) {
  int n = 1;
  while (value >= 0x80) {
    out.push_back(uint8_t(value | 0x80));
    value >>= 7;
    ++n;
  }
  out.push_back(uint8_t(value));
  return n;
}

bool ReadVarint(const uint8_t* data, size_t size, size_t* cursor, uint32_t* value) {
  uint32_t v = 0;
  size_t at = *cursor;
  for (int i = 0; i < 5; ++i) {
    if (at >= size) return false;
    const uint8_t b = data[at++];
    v |= uint32_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  *cursor = at;
  *value = v;
  return true;
}

int32_t AisCellKey(int32_t lon, int32_t lat) {
  const int32_t lonDeg = std::clamp(FloorDegree(lon), -180, 179);
  const int32_t latDeg = std::clamp(FloorDegree(lat), -90, 89);
  return int32_t((uint32_t(latDeg) << 16) | (uint32_t(lonDeg) & 0xFFFF));
}

void AppendHelloFrame(std::vector<uint8_t>& out) {
  const size_t start = BeginFrame(out);
  EndFrame(out, start, kAisFrameHello);
}

void AppendSearchFrame(std::vector<uint8_t>& out, uint8_t kind, const std::string& text, int32_t maximum) {
  size_t n = std::min<size_t>(text.size(), 255);
  // Never cut inside a UTF-8 sequence: back up over continuation bytes.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  const size_t start = BeginFrame(out);
  out.push_back(kind);
  out.push_back(uint8_t(n));
  out.insert(out.end(), text.begin(), text.begin() + long(n));
  PutU32(out, uint32_t(maximum));
  EndFrame(out, start, kAisFrameSearch);
}

void AppendRegionFrame(std::vector<uint8_t>& out, int16_t type, const AisDegreeBounds& bounds,
                       const AisSyncGroups& groups) {
  const size_t start = BeginFrame(out);
  PutU16(out, uint16_t(bounds.west));
  PutU16(out, uint16_t(bounds.south));
  PutU16(out, uint16_t(bounds.east));
  PutU16(out, uint16_t(bounds.north));
  size_t groupCount = 0;
  for (const auto& g : groups) groupCount += g.second.empty() ? 0 : 1;
  WriteVarint(uint32_t(groupCount), out);
  bool first = true;
  int64_t previous = 0;
  for (const auto& [time, keys] : groups) {
    if (keys.empty()) continue;
    if (first) PutU64(out, uint64_t(time));
    const uint64_t step = first ? 0 : uint64_t(time - previous);
    WriteVarint(step > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(step), out);
    WriteVarint(uint32_t(keys.size()), out);
    int32_t last = 0;
    bool firstKey = true;
    for (int32_t key : keys) {
      WriteVarint(firstKey ? uint32_t(key) : uint32_t(key) - uint32_t(last), out);
      last = key;
      firstKey = false;
    }
    previous = time;
    first = false;
  }
  EndFrame(out, start, type);
}

void AppendSelectedFrame(std::vector<uint8_t>& out, int32_t mmsi, int64_t serverTime) {
  const size_t start = BeginFrame(out);
  PutU32(out, uint32_t(mmsi));
  PutU64(out, uint64_t(serverTime));
  EndFrame(out, start, kAisFrameSelected);
}

AisFrameCheck PeekAisFrame(const uint8_t* data, size_t size, int16_t* type, int32_t* payloadLength) {
  if (size < size_t(kAisFrameHeaderSize)) {
    // A length already known to be bad need not wait for the type bytes.
    if (size >= 4) {
      const int32_t length = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                     uint32_t(data[3]) << 24);
      if (length < 0 || length > kAisMaxPayload) return AisFrameCheck::kInvalid;
    }
    return AisFrameCheck::kIncomplete;
  }
  const int32_t length =
      int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
  if (length < 0 || length > kAisMaxPayload) return AisFrameCheck::kInvalid;
  *type = int16_t(uint16_t(data[4] | data[5] << 8));
  *payloadLength = length;
  return size - kAisFrameHeaderSize >= size_t(length) ? AisFrameCheck::kComplete : AisFrameCheck::kIncomplete;
}

bool ReadAisServerShip(const uint8_t* data, size_t size, size_t* cursor, bool shortAge, AisServerShip* s) {
  Cursor c{data, size, *cursor};
  if (!c.Get(&s->dynamicFlag)) return false;
  s->age = 0;
  if (s->dynamicFlag != 0) {
    if (shortAge) {
      uint16_t age;
      if (!c.Get(&age)) return false;
      s->age = age;
    } else if (!c.Get(&s->age)) {
      return false;
    }
  }
  if (s->dynamicFlag == 1) {
    if (!c.Get(&s->lon) || !c.Get(&s->lat) || !c.Skip(1) || !c.Get(&s->sog) || !c.Get(&s->cog) ||
        !c.Get(&s->hdg) || !c.Get(&s->rot) || !c.Get(&s->accuracy) || !c.Get(&s->naviStat))
      return false;
  }
  uint8_t staticFlag;
  if (!c.Get(&staticFlag)) return false;
  s->hasStatic = staticFlag != 0;
  s->hasVoyage = false;
  if (s->hasStatic) {
    uint8_t voyageFlag;
    if (!c.Get(&s->length) || !c.Get(&s->width) || !c.Get(&s->left) || !c.Get(&s->trail) ||
        !c.Text(s->callSign, 7) || !c.Text(s->name, 20) || !c.Get(&s->shipType) || !c.Get(&s->epfd) ||
        !c.Get(&voyageFlag))
      return false;
    s->hasVoyage = voyageFlag != 0;
    if (s->hasVoyage) {
      if (!c.Get(&s->imo) || !c.Get(&s->eta[0]) || !c.Get(&s->eta[1]) || !c.Get(&s->eta[2]) ||
          !c.Get(&s->eta[3]) || !c.Get(&s->draught) || !c.Text(s->destination, 20))
        return false;
    }
  }
  *cursor = c.at;
  return true;
}

bool ReadAisServerAtoN(const uint8_t* data, size_t size, size_t* cursor, AisServerAtoN* a) {
  Cursor c{data, size, *cursor};
  if (!c.Get(&a->flag)) return false;
  a->age = 0;
  if (a->flag != 0 && !c.Get(&a->age)) return false;
  a->name.clear();
  if (a->flag == 1) {
    if (!c.Get(&a->aidType) || !c.Get(&a->accuracy) || !c.Get(&a->lat) || !c.Get(&a->lon) ||
        !c.Get(&a->length) || !c.Get(&a->width) || !c.Get(&a->left) || !c.Get(&a->trail) ||
        !c.Get(&a->epfd) || !c.Get(&a->offPosition) || !c.Get(&a->virtualAid) || !c.Get(&a->assigned) ||
        !c.Text(&a->name))
      return false;
  }
  *cursor = c.at;
  return true;
}

bool DecodeAisSearchReply(const uint8_t* payload, size_t size, AisSearchReply* reply) {
  Cursor c{payload, size, 0};
  uint32_t count;
  uint8_t form;
  if (!c.Get(&count) || !c.Get(&form)) return false;
  const size_t smallest = form < 4 ? 5 : 4;
  if (count > (size - c.at) / smallest) return false;
  reply->entries.clear();
  reply->entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    int32_t mmsi;
    std::string name;
    if (!c.Get(&mmsi)) return false;
    if (form < 4 && !c.Text(&name)) return false;
    reply->entries.emplace_back(mmsi, std::move(name));
  }
  return true;
}

bool DecodeAisPositionsReply(const uint8_t* payload, size_t size, AisPositionsReply* reply) {
  Cursor c{payload, size, 0};
  uint32_t count;
  if (!c.Get(&reply->frameTime) || !c.Get(&count)) return false;
  if (count > (size - c.at) / 6) return false;
  reply->items.clear();
  reply->items.reserve(count);
  int64_t lon = 0, lat = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t word;
    uint16_t info;
    if (!c.Get(&word) || !c.Get(&info)) return false;
    AisCompactItem item;
    item.mmsi = int32_t(word & 0x3FFFFFFF);
    item.moved = !(word & 0x80000000u);
    item.age = uint16_t(info & 0x3FFF);
    if (item.moved) {
      uint32_t dLon, dLat;
      if (!ReadVarint(payload, size, &c.at, &dLon) || !ReadVarint(payload, size, &c.at, &dLat)) return false;
      lon += (info & 0x4000) ? -int64_t(dLon) : int64_t(dLon);
      lat += (info & 0x8000) ? -int64_t(dLat) : int64_t(dLat);
      // The running sums may leave any sane range in a damaged or hostile frame; such an item carries
      // no usable position.
      item.validPosition = lon >= -180000000 && lon <= 180000000 && lat >= -90000000 && lat <= 90000000;
      item.lon = item.validPosition ? int32_t(lon) : kAisNoMmsi;
      item.lat = item.validPosition ? int32_t(lat) : kAisNoMmsi;
    }
    reply->items.push_back(item);
  }
  return true;
}

bool DecodeAisSelectedReply(const uint8_t* payload, size_t size, AisSelectedReply* reply) {
  Cursor c{payload, size, 0};
  if (!c.Get(&reply->serverTime) || !c.Get(&reply->mmsi)) return false;
  if (reply->mmsi == kAisNoMmsi) return true;
  reply->ship = AisServerShip();
  reply->ship.mmsi = reply->mmsi;
  size_t at = c.at;
  return ReadAisServerShip(payload, size, &at, false, &reply->ship);
}

AisRecordsDecode DecodeAisRecordsReply(const uint8_t* payload, size_t size, std::vector<uint8_t>& scratch,
                                       AisRecordsReply* reply) {
  if (size < 4) return AisRecordsDecode::kInvalid;
  const uint32_t raw = uint32_t(payload[0]) | uint32_t(payload[1]) << 8 | uint32_t(payload[2]) << 16 |
                       uint32_t(payload[3]) << 24;
  const size_t compressed = size - 4;
  // LZ4 cannot expand a block by more than 255 times; a larger claim is a lie.
  if (raw < 16 || raw > kAisMaxRawSize || uint64_t(raw) > uint64_t(compressed) * 255 + 16)
    return AisRecordsDecode::kInvalid;
  scratch.resize(raw);
  const int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(payload + 4),
                                           reinterpret_cast<char*>(scratch.data()), int(compressed), int(raw));
  if (produced < 0 || uint32_t(produced) != raw) return AisRecordsDecode::kBadBlock;

  Cursor c{scratch.data(), raw, 0};
  uint32_t ships, atons;
  if (!c.Get(&reply->frameTime) || !c.Get(&ships) || !c.Get(&atons)) return AisRecordsDecode::kInvalid;
  // Smallest entries: a ship is MMSI + dynamic flag + static flag, an aid MMSI + flag.
  const size_t left = raw - c.at;
  if (ships > left / 6 || atons > left / 5 || uint64_t(ships) * 6 + uint64_t(atons) * 5 > left)
    return AisRecordsDecode::kInvalid;
  reply->ships.clear();
  reply->atons.clear();
  reply->ships.resize(ships);
  for (uint32_t i = 0; i < ships; ++i) {
    AisServerShip& s = reply->ships[i];
    if (!c.Get(&s.mmsi) || !ReadAisServerShip(scratch.data(), raw, &c.at, true, &s)) return AisRecordsDecode::kInvalid;
  }
  reply->atons.resize(atons);
  for (uint32_t i = 0; i < atons; ++i) {
    AisServerAtoN& a = reply->atons[i];
    if (!c.Get(&a.mmsi) || !ReadAisServerAtoN(scratch.data(), raw, &c.at, &a)) return AisRecordsDecode::kInvalid;
  }
  return AisRecordsDecode::kOk;
}

}  // namespace Vantir
