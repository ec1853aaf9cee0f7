// The AIS server's binary protocol: frames (int32 payload length, int16 type, payload; little-endian,
// unpadded), the requests the client sends and checked readers of the replies. Readers check a whole
// payload before anything is applied, so a damaged reply changes nothing; every count and length is
// checked against the bytes present and a sane maximum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/large_page_blocks.h"

namespace Vantir {

enum AisFrameType : int16_t {
  kAisFrameSearch = 1,
  kAisFramePositions = 2,
  kAisFrameRecords = 3,
  kAisFrameSelected = 4,
  kAisFrameHello = 100,
};

constexpr int kAisFrameHeaderSize = 6;
// Largest payload accepted from the server. A region reply of 20,000 full records compresses to well
// under 1 MiB; anything far beyond is a damaged stream.
constexpr int32_t kAisMaxPayload = 8 << 20;
// Largest decompressed size of a full-record block.
constexpr uint32_t kAisMaxRawSize = 64u << 20;
// Largest decompressed size of a full-record block per byte of its LZ4 block. Real records (MMSIs,
// positions, names) pack by two or three at most; LZ4 can pack 255 bytes into one, so without this
// bound a reply of a few hundred kilobytes could claim the whole of kAisMaxRawSize.
constexpr uint32_t kAisMaxRecordsInflation = 16;
constexpr int32_t kAisNoMmsi = 0x7FFFFFFF;

// Appends `value` in base-128 groups, least significant first; returns the bytes appended (1..5).
int WriteVarint(uint32_t value, std::vector<uint8_t>& out);
// Reads a varint at *cursor: stops at the first byte with bit 7 clear or after five bytes. False
// (cursor unchanged) when the bytes end first.
bool ReadVarint(const uint8_t* data, size_t size, size_t* cursor, uint32_t* value);

// Whole-degree cell of a position in millionths of a degree: (latitude degree << 16) | (longitude
// degree & 0xFFFF), degrees rounded towards minus infinity and clamped to -180..179 and -90..89.
int32_t AisCellKey(int32_t lon, int32_t lat);
inline int16_t AisCellLongitude(int32_t key) { return int16_t(uint32_t(key) & 0xFFFF); }
inline int16_t AisCellLatitude(int32_t key) { return int16_t(uint32_t(key) >> 16); }

// Degree bounds of a region request (inclusive).
struct AisDegreeBounds {
  int16_t west = 0, south = 0, east = 0, north = 0;
  bool Contains(int32_t key) const {
    const int16_t lon = AisCellLongitude(key), lat = AisCellLatitude(key);
    return lon >= west && lon <= east && lat >= south && lat <= north;
  }
};

// Known cells grouped by their sync time, oldest first.
using AisSyncGroups = std::map<int64_t, std::set<int32_t>>;

// Frame builders; each appends one complete frame to `out`.
void AppendHelloFrame(std::vector<uint8_t>& out);
// The text is cut to at most 255 bytes, at a UTF-8 character boundary.
void AppendSearchFrame(std::vector<uint8_t>& out, uint8_t kind, const std::string& text, int32_t maximum);
void AppendRegionFrame(std::vector<uint8_t>& out, int16_t type, const AisDegreeBounds& bounds,
                       const AisSyncGroups& groups);
void AppendSelectedFrame(std::vector<uint8_t>& out, int32_t mmsi, int64_t serverTime);

enum class AisFrameCheck { kIncomplete, kComplete, kInvalid };
// Looks at the frame at the front of a receive buffer. kInvalid: negative or oversized length.
AisFrameCheck PeekAisFrame(const uint8_t* data, size_t size, int16_t* type, int32_t* payloadLength);

// One ship record as sent inside type 3 and type 4 replies. Texts are cut to their field width.
struct AisServerShip {
  int32_t mmsi = 0;
  uint8_t dynamicFlag = 0;  // 0 none, 1 full, other: age only
  int64_t age = 0;
  int32_t lon = 0, lat = 0;
  uint16_t sog = 0, cog = 0, hdg = 0;
  int16_t rot = 0;
  uint8_t accuracy = 0, naviStat = 0;
  bool hasStatic = false;
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  char callSign[8] = {};
  char name[21] = {};
  uint8_t shipType = 0, epfd = 0;
  bool hasVoyage = false;
  int32_t imo = 0;
  uint8_t eta[4] = {};
  uint16_t draught = 0;
  char destination[21] = {};
};

struct AisServerAtoN {
  int32_t mmsi = 0;
  uint8_t flag = 0;  // 0 nothing, 1 full report, other: age only
  uint16_t age = 0;
  uint8_t aidType = 0, accuracy = 0;
  int32_t lat = 0, lon = 0;
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  uint8_t epfd = 0, offPosition = 0, virtualAid = 0, assigned = 0;
  std::string name;
};

struct AisCompactItem {
  int32_t mmsi = 0;
  bool moved = false;
  uint16_t age = 0;
  int32_t lon = 0, lat = 0;  // running values; meaningful for moved items only
  bool validPosition = false;
};

struct AisPositionsReply {
  int64_t frameTime = 0;
  std::vector<AisCompactItem> items;
};

// One entry of a full-record block (int32 MMSI and its record) at *at, which moves past it; false
// (cursor unspecified) when the entry runs past `size`.
bool ReadAisRecordEntry(const uint8_t* data, size_t size, size_t* at, AisServerShip* ship);
bool ReadAisRecordEntry(const uint8_t* data, size_t size, size_t* at, AisServerAtoN* aid);

// The ship or aid entries of a full-record block, read one at a time, in order, from the
// decompressed block itself: a reply of 20,000 ships would otherwise be copied out into a couple of
// megabytes of plain records, fresh pages every few seconds, and a block of entries of five bytes
// each would become a list of records ten times its size. The decoder has read every entry once
// before it hands the block over, so reading them again cannot run past it. The bytes are the
// decoder's scratch: they must stay as they are for as long as the entries are read.
template <class Record>
class AisRecordEntries {
 public:
  class Iterator {
   public:
    using value_type = Record;
    using difference_type = std::ptrdiff_t;
    using reference = const Record&;
    using pointer = const Record*;
    using iterator_category = std::input_iterator_tag;

    Iterator() = default;
    const Record& operator*() const { return record_; }
    const Record* operator->() const { return &record_; }
    Iterator& operator++() {
      if (left_ > 0 && --left_ > 0) Load();
      return *this;
    }
    // Iterators compare by the entries still to read.
    bool operator==(const Iterator& other) const { return left_ == other.left_; }

   private:
    friend class AisRecordEntries;
    Iterator(const uint8_t* data, size_t size, uint32_t count) : data_(data), size_(size), left_(count) {
      if (left_ > 0) Load();
    }
    // The entry at at_ into record_, the fields it leaves out as in a fresh record; bytes that do
    // not read end the iterator.
    void Load() {
      record_ = Record();
      if (!ReadAisRecordEntry(data_, size_, &at_, &record_)) left_ = 0;
    }

    const uint8_t* data_ = nullptr;
    size_t size_ = 0, at_ = 0;
    uint32_t left_ = 0;  // the entry in record_ and those after it
    Record record_;
  };

  AisRecordEntries() = default;
  // `count` entries at `data`, `size` bytes in all, already checked.
  AisRecordEntries(const uint8_t* data, size_t size, uint32_t count) : data_(data), size_(size), count_(count) {}

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  Iterator begin() const { return Iterator(data_, size_, count_); }
  Iterator end() const { return Iterator(); }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  uint32_t count_ = 0;
};

using AisRecordShips = AisRecordEntries<AisServerShip>;
using AisRecordAtoNs = AisRecordEntries<AisServerAtoN>;

struct AisRecordsReply {
  int64_t frameTime = 0;
  // Both over the scratch the reply was decoded into.
  AisRecordShips ships;
  AisRecordAtoNs atons;
};

struct AisSelectedReply {
  int64_t serverTime = 0;
  int32_t mmsi = kAisNoMmsi;
  AisServerShip ship;  // only when mmsi != kAisNoMmsi
};

struct AisSearchReply {
  std::vector<std::pair<int32_t, std::string>> entries;
};

// Record readers: read one record at *cursor and advance it; false (cursor unspecified) when the
// record runs past `size`.
bool ReadAisServerShip(const uint8_t* data, size_t size, size_t* cursor, bool shortAge, AisServerShip* ship);
bool ReadAisServerAtoN(const uint8_t* data, size_t size, size_t* cursor, AisServerAtoN* aid);

// Whole-payload readers; false when the payload is damaged (a count, length or record that runs past
// the payload, or trailing bytes that belong to nothing). A null search reply only checks the
// entries: the client discards them, and a list of them is ten times the bytes they take.
bool DecodeAisSearchReply(const uint8_t* payload, size_t size, AisSearchReply* reply);
bool DecodeAisPositionsReply(const uint8_t* payload, size_t size, AisPositionsReply* reply);
bool DecodeAisSelectedReply(const uint8_t* payload, size_t size, AisSelectedReply* reply);

enum class AisRecordsDecode {
  kOk,
  // The LZ4 block does not decode to exactly the raw size, or claims more than
  // kAisMaxRecordsInflation times its size (it is then not decompressed): dropped, connection kept.
  kBadBlock,
  kInvalid,   // implausible raw size or a damaged block content: the stream cannot be trusted
};
// The bytes of a reply, received or decompressed: megabytes for a moment, every few seconds.
using AisReplyBytes = std::vector<uint8_t, Platform::LargePageAllocator<uint8_t>>;

// `scratch` receives the decompressed block (reused between calls); the reply's ships are read from
// it, so it must not change while they are. Every record is read once here: a damaged block is
// refused before any ship of it is handed on.
AisRecordsDecode DecodeAisRecordsReply(const uint8_t* payload, size_t size, AisReplyBytes& scratch,
                                       AisRecordsReply* reply);

}  // namespace Vantir
