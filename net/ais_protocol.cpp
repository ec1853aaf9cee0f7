// AIS server frames, requests and checked reply readers.
#include "net/ais_protocol.h"

#include <lz4.h>

#include <algorithm>
#include <cstring>

#include "foundation/byte_cursor.h"

namespace Vantir {

namespace {

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  // The shifts fix the byte order as little-endian whatever the host's own order is, as PutU32 and
  // PutU64 do for the wider values.
  out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Returns an offset, not a pointer, because the payload appended next can reallocate the vector.
// Starting at out.size() lets several frames queue in one buffer.
size_t BeginFrame(std::vector<uint8_t>& out) {
  const size_t start = out.size();
  out.resize(start + kAisFrameHeaderSize);
  return start;
}

// Call once the whole payload is in `out`: the length is whatever follows the six header bytes at
// `start`. A frame without payload gets length 0.
void EndFrame(std::vector<uint8_t>& out, size_t start, int16_t type) {
  const uint32_t length = uint32_t(out.size() - start - kAisFrameHeaderSize);
  for (int i = 0; i < 4; ++i) out[start + i] = uint8_t(length >> (8 * i));
  out[start + 4] = uint8_t(uint16_t(type));
  out[start + 5] = uint8_t(uint16_t(type) >> 8);
}

// A uint8 length and its bytes, cut to `width` bytes into a NUL-terminated field.
bool ReadFixedText(ByteCursor& c, char* field, size_t width) {
  // The field must hold width + 1 bytes. All n bytes are taken from the cursor even when fewer are
  // kept, so the next read starts at the right place: 25 bytes for a width of 20 keep 20 and add
  // one NUL, while 3 bytes are followed by 18 NULs.
  uint8_t n;
  const uint8_t* bytes;
  if (!c.U8(n) || !c.Bytes(n, &bytes)) return false;
  const size_t kept = std::min<size_t>(n, width);
  std::memcpy(field, bytes, kept);
  std::memset(field + kept, 0, width + 1 - kept);
  return true;
}

// A uint8 length and its bytes.
bool ReadText(ByteCursor& c, std::string* text) {
  uint8_t n;
  return c.U8(n) && c.Text(n, *text);
}

// Up to five bytes of seven bits each, least significant first.
bool ReadVarint(ByteCursor& c, uint32_t* value) {
  uint32_t v = 0;
  for (int i = 0; i < 5; ++i) {
    uint8_t b;
    if (!c.U8(b)) return false;
    // The fifth group is shifted by 28, so only its low four bits fit in the result. A fifth byte
    // ends the loop even if its bit 7 is set.
    v |= uint32_t(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  *value = v;
  return true;
}

// Fields are filled as they are read, so a failed read leaves the record half written. Fields the
// flags leave out of the bytes, such as the position when dynamicFlag is not 1, keep what the
// caller had in them.
bool ReadShip(ByteCursor& c, bool shortAge, AisServerShip* s) {
  if (!c.U8(s->dynamicFlag)) return false;
  s->age = 0;
  if (s->dynamicFlag != 0) {
    // Entries of a full-record block carry a 16-bit age, the selected ship's reply a 64-bit one.
    // The wrong choice would shift every later field by six bytes.
    if (shortAge) {
      uint16_t age;
      if (!c.U16(age)) return false;
      s->age = age;
    } else if (!c.I64(s->age)) {
      return false;
    }
  }
  if (s->dynamicFlag == 1) {
    if (!c.I32(s->lon) || !c.I32(s->lat) || !c.Skip(1) || !c.U16(s->sog) || !c.U16(s->cog) || !c.U16(s->hdg) ||
        !c.I16(s->rot) || !c.U8(s->accuracy) || !c.U8(s->naviStat))
      return false;
  }
  uint8_t staticFlag;
  if (!c.U8(staticFlag)) return false;
  s->hasStatic = staticFlag != 0;
  s->hasVoyage = false;
  // The voyage flag exists only inside the static part, so hasVoyage is never true without
  // hasStatic.
  if (s->hasStatic) {
    uint8_t voyageFlag;
    if (!c.U16(s->length) || !c.U16(s->width) || !c.U16(s->left) || !c.U16(s->trail) ||
        !ReadFixedText(c, s->callSign, 7) || !ReadFixedText(c, s->name, 20) || !c.U8(s->shipType) ||
        !c.U8(s->epfd) || !c.U8(voyageFlag))
      return false;
    s->hasVoyage = voyageFlag != 0;
    if (s->hasVoyage) {
      if (!c.I32(s->imo) || !c.U8(s->eta[0]) || !c.U8(s->eta[1]) || !c.U8(s->eta[2]) || !c.U8(s->eta[3]) ||
          !c.U16(s->draught) || !ReadFixedText(c, s->destination, 20))
        return false;
    }
  }
  return true;
}

bool ReadAtoN(ByteCursor& c, AisServerAtoN* a) {
  if (!c.U8(a->flag)) return false;
  a->age = 0;
  if (a->flag != 0 && !c.U16(a->age)) return false;
  a->name.clear();
  if (a->flag == 1) {
    // Latitude comes before longitude here, the reverse of a ship record.
    if (!c.U8(a->aidType) || !c.U8(a->accuracy) || !c.I32(a->lat) || !c.I32(a->lon) || !c.U16(a->length) ||
        !c.U16(a->width) || !c.U16(a->left) || !c.U16(a->trail) || !c.U8(a->epfd) || !c.U8(a->offPosition) ||
        !c.U8(a->virtualAid) || !c.U8(a->assigned) || !ReadText(c, &a->name))
      return false;
  }
  return true;
}

int32_t FloorDegree(int32_t e6) {
  int32_t d = e6 / 1000000;
  // Division truncates towards zero, so negative values with a remainder need one more step down:
  // -1500000 gives -1, then -2, while -2000000 stays -2.
  if (e6 % 1000000 != 0 && e6 < 0) --d;
  return d;
}

}  // namespace

int WriteVarint(uint32_t value, std::vector<uint8_t>& out) {
  int n = 1;
  while (value >= 0x80) {
    // The cast keeps the low eight bits, and bit 7 marks that more follow. 300 (0x12C) becomes
    // 0xAC then 0x02, which reads back as 44 + 2 * 128.
    out.push_back(uint8_t(value | 0x80));
    value >>= 7;
    ++n;
  }
  out.push_back(uint8_t(value));
  return n;
}

bool ReadVarint(const uint8_t* data, size_t size, size_t* cursor, uint32_t* value) {
  ByteCursor c(data, size, *cursor);
  if (!ReadVarint(c, value)) return false;
  *cursor = c.Position();
  return true;
}

int32_t AisCellKey(int32_t lon, int32_t lat) {
  // The clamp puts exactly 180 degrees east into cell 179 and the north pole into cell 89, rather
  // than into cells of their own.
  const int32_t lonDeg = std::clamp(FloorDegree(lon), -180, 179);
  const int32_t latDeg = std::clamp(FloorDegree(lat), -90, 89);
  // Without the mask, the sign bits of a western longitude would overwrite the latitude half.
  // Longitude -0.5 and latitude 59.3 degrees give -1 and 59, so the key is 0x003BFFFF.
  return int32_t((uint32_t(latDeg) << 16) | (uint32_t(lonDeg) & 0xFFFF));
}

void AppendHelloFrame(std::vector<uint8_t>& out) {
  const size_t start = BeginFrame(out);
  EndFrame(out, start, kAisFrameHello);
}

void AppendSearchFrame(std::vector<uint8_t>& out, uint8_t kind, const std::string& text, int32_t maximum) {
  // The length travels in one byte, hence the limit of 255. If a three-byte character starts at
  // byte 254, the loop below steps n back from 255 to 254 and drops it whole.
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
  // Empty groups are skipped when writing, so they must not be counted either, or the count would
  // promise groups that never follow.
  for (const auto& g : groups) groupCount += g.second.empty() ? 0 : 1;
  WriteVarint(uint32_t(groupCount), out);
  bool first = true;
  int64_t previous = 0;
  for (const auto& [time, keys] : groups) {
    if (keys.empty()) continue;
    // Only the first written group carries its full time; it still gets a step of 0, so every
    // group has the same layout after that. Times 1000 and 1060 go out as 1000, step 0, then step
    // 60.
    if (first) PutU64(out, uint64_t(time));
    // Groups run oldest first, so the unsigned difference is the exact step even where the times
    // (frame times from the server) lie further apart than an int64 difference holds.
    const uint64_t step = first ? 0 : uint64_t(time) - uint64_t(previous);
    // A step too large for 32 bits is written as the largest 32-bit value instead of wrapping to a
    // small one.
    WriteVarint(step > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(step), out);
    WriteVarint(uint32_t(keys.size()), out);
    int32_t last = 0;
    bool firstKey = true;
    for (int32_t key : keys) {
      // The set is in ascending order, so the differences are positive and neighbouring cells on
      // one latitude usually cost one byte. The first key goes out whole, and a southern one,
      // being negative, takes five bytes.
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
  ByteCursor c(data, size);
  int32_t length = 0;
  int16_t frameType = 0;
  // A length already known to be bad need not wait for the type bytes.
  if (c.I32(length) && (length < 0 || length > kAisMaxPayload)) return AisFrameCheck::kInvalid;
  if (!c.Ok() || !c.I16(frameType)) return AisFrameCheck::kIncomplete;
  *type = frameType;
  *payloadLength = length;
  // Both header reads have succeeded, so size is at least 6 and the unsigned subtraction cannot
  // wrap. The outputs are already set when only the payload is short: a length of 20 needs 26
  // bytes in all.
  return size - kAisFrameHeaderSize >= size_t(length) ? AisFrameCheck::kComplete : AisFrameCheck::kIncomplete;
}

bool ReadAisServerShip(const uint8_t* data, size_t size, size_t* cursor, bool shortAge, AisServerShip* s) {
  ByteCursor c(data, size, *cursor);
  if (!ReadShip(c, shortAge, s)) return false;
  *cursor = c.Position();
  return true;
}

bool ReadAisServerAtoN(const uint8_t* data, size_t size, size_t* cursor, AisServerAtoN* a) {
  ByteCursor c(data, size, *cursor);
  if (!ReadAtoN(c, a)) return false;
  *cursor = c.Position();
  return true;
}

bool DecodeAisSearchReply(const uint8_t* payload, size_t size, AisSearchReply* reply) {
  ByteCursor c(payload, size);
  uint32_t count;
  uint8_t form;
  if (!c.U32(count) || !c.U8(form)) return false;
  // An entry is a four-byte MMSI, plus at least a length byte when the form carries names.
  // Dividing the bytes left by this bounds the count before reserve: 50 bytes left allow at most
  // 10 named entries.
  const size_t smallest = form < 4 ? 5 : 4;
  if (count > c.Left() / smallest) return false;
  if (reply) {
    reply->entries.clear();
    reply->entries.reserve(count);
  }
  std::string name;
  for (uint32_t i = 0; i < count; ++i) {
    int32_t mmsi;
    if (!c.I32(mmsi)) return false;
    if (form < 4 && !ReadText(c, &name)) return false;
    if (reply) reply->entries.emplace_back(mmsi, form < 4 ? name : std::string());
  }
  return true;
}

bool DecodeAisPositionsReply(const uint8_t* payload, size_t size, AisPositionsReply* reply) {
  ByteCursor c(payload, size);
  uint32_t count;
  if (!c.I64(reply->frameTime) || !c.U32(count)) return false;
  // Six bytes are the word and info that even an unmoved item has; the varints come on top.
  if (count > c.Left() / 6) return false;
  reply->items.clear();
  reply->items.reserve(count);
  // Positions are sent as differences from the previous moved item, so one running sum spans the
  // whole reply and items must be read in order. 64 bits hold sums that would overflow an int32
  // before the range check.
  int64_t lon = 0, lat = 0;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t word;
    uint16_t info;
    if (!c.U32(word) || !c.U16(info)) return false;
    AisCompactItem item;
    item.mmsi = int32_t(word & 0x3FFFFFFF);
    // Bit 31 set means not moved: no differences follow, the sums stay as they are and the item's
    // own lon and lat remain 0.
    item.moved = !(word & 0x80000000u);
    item.age = uint16_t(info & 0x3FFF);
    if (item.moved) {
      uint32_t dLon, dLat;
      if (!ReadVarint(c, &dLon) || !ReadVarint(c, &dLat)) return false;
      // The magnitude and its sign travel apart: bit 14 of info makes the longitude step negative,
      // bit 15 the latitude step. After 10000000, a step of 5 with bit 14 set gives 9999995.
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
  ByteCursor c(payload, size);
  if (!c.I64(reply->serverTime) || !c.I32(reply->mmsi)) return false;
  // This MMSI means that no record follows; reply->ship is then left untouched.
  if (reply->mmsi == kAisNoMmsi) return true;
  reply->ship = AisServerShip();
  reply->ship.mmsi = reply->mmsi;
  return ReadShip(c, false, &reply->ship);
}

AisRecordsDecode DecodeAisRecordsReply(const uint8_t* payload, size_t size, AisReplyBytes& scratch,
                                       AisRecordsReply* reply) {
  ByteCursor in(payload, size);
  uint32_t raw = 0;
  if (!in.U32(raw)) return AisRecordsDecode::kInvalid;
  // With 1000 compressed bytes, a claim of 20000 is over 16 times and gives kBadBlock, while
  // 300000 is over 255016 and gives kInvalid. The minimum of 16 is the block's own header: an
  // eight-byte time and two four-byte counts.
  const size_t compressed = in.Left();
  // LZ4 cannot expand a block by more than 255 times; a larger claim is a lie.
  if (raw < 16 || raw > kAisMaxRawSize || uint64_t(raw) > uint64_t(compressed) * 255 + 16)
    return AisRecordsDecode::kInvalid;
  // A claim LZ4 could meet but real records never do is not worth its memory.
  if (uint64_t(raw) > uint64_t(compressed) * kAisMaxRecordsInflation) return AisRecordsDecode::kBadBlock;
  // This overwrites the block that entries of an earlier reply read from, so finish with those
  // before decoding again into the same scratch.
  scratch.resize(raw);
  const int produced = LZ4_decompress_safe(reinterpret_cast<const char*>(in.Here()),
                                           reinterpret_cast<char*>(scratch.data()), int(compressed), int(raw));
  // LZ4 returns a negative number for a malformed block and never writes past raw bytes; a block
  // that ends early shows up as a smaller count.
  if (produced < 0 || uint32_t(produced) != raw) return AisRecordsDecode::kBadBlock;

  ByteCursor c(scratch.data(), raw);
  uint32_t ships, atons;
  if (!c.I64(reply->frameTime) || !c.U32(ships) || !c.U32(atons)) return AisRecordsDecode::kInvalid;
  // Smallest entries: a ship is MMSI + dynamic flag + static flag, an aid MMSI + flag.
  const size_t left = c.Left();
  // Each count may fit alone but not both together: with 60 bytes left, 10 ships and 10 aids pass
  // the first two tests but need 110. The 64-bit sum cannot wrap.
  if (ships > left / 6 || atons > left / 5 || uint64_t(ships) * 6 + uint64_t(atons) * 5 > left)
    return AisRecordsDecode::kInvalid;
  // A check that fails from here on leaves the reply with no entries, since the ranges are set
  // only after the last entry has been read.
  reply->ships = AisRecordShips();
  reply->atons = AisRecordAtoNs();
  // The entries are read here only to find that each one is whole; the reader of the reply reads
  // them again, one at a time, from the block.
  const size_t shipsAt = c.Position();
  AisServerShip ship;
  for (uint32_t i = 0; i < ships; ++i)
    if (!c.I32(ship.mmsi) || !ReadShip(c, true, &ship)) return AisRecordsDecode::kInvalid;
  // No offset for the aids is sent; they start where the last ship ends, which is known only after
  // walking all the ships.
  const size_t atonsAt = c.Position();
  AisServerAtoN aid;
  for (uint32_t i = 0; i < atons; ++i)
    if (!c.I32(aid.mmsi) || !ReadAtoN(c, &aid)) return AisRecordsDecode::kInvalid;
  reply->ships = AisRecordShips(scratch.data() + shipsAt, atonsAt - shipsAt, ships);
  reply->atons = AisRecordAtoNs(scratch.data() + atonsAt, c.Position() - atonsAt, atons);
  return AisRecordsDecode::kOk;
}

// AisRecordEntries steps through the block with this and its twin below. They must read exactly as
// the checking loops in DecodeAisRecordsReply do, short age included, or entries that passed there
// would be misread here.
bool ReadAisRecordEntry(const uint8_t* data, size_t size, size_t* at, AisServerShip* ship) {
  ByteCursor c(data, size, *at);
  if (!c.I32(ship->mmsi) || !ReadShip(c, true, ship)) return false;
  *at = c.Position();
  return true;
}

bool ReadAisRecordEntry(const uint8_t* data, size_t size, size_t* at, AisServerAtoN* aid) {
  ByteCursor c(data, size, *at);
  if (!c.I32(aid->mmsi) || !ReadAtoN(c, aid)) return false;
  *at = c.Position();
  return true;
}

}  // namespace Vantir
