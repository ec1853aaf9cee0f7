// Decoding of NMEA 0183 sentences from a Wi-Fi AIS receiver: AIS messages in !--VDM / !--VDO
// sentences (6-bit armoured ITU-R M.1371 payloads, two-fragment messages joined) and the GPS sentences
// RMC, GGA, VTG, ROT and HDT. Pure decoding: results land in a decode context that the caller reads
// after each sentence. Contexts are not thread-safe; each is used by one thread at a time.
#pragma once

#include <cstdint>

namespace Vantir {

// Decoded message kinds of ParseAisSentence.
enum AisKind : int {
  kAisNone = 0,
  kAisPosition = 1,         // types 1, 2, 3
  kAisStaticFirst = 2,      // type 5 from its first fragment only (no destination)
  kAisStaticVoyage = 3,     // type 5 complete
  kAisClassBPosition = 4,   // type 18
  kAisClassBExtended = 5,   // type 19
  kAisStaticPartA = 6,      // type 24 part A
  kAisStaticPartB = 7,      // type 24 part B
  kAisAidFirst = 8,         // type 21 from its first fragment
  kAisAid = 9,              // type 21 complete
};

// Units everywhere: positions in millionths of a degree, speed in mm/s, course and heading in
// hundredths of a degree, dimensions in decimetres, draught in millimetres. `other` is 1 for a VDM
// sentence (another ship) and 0 for VDO (the own ship). Texts are NUL-terminated and zero-filled.
struct AisPositionReport {
  uint8_t other = 0;
  int32_t mmsi = 0;
  uint8_t navStatus = 0;
  int16_t rot = 0;
  uint16_t sog = 0;
  uint8_t accuracy = 0;
  int32_t lon = 0;
  int32_t lat = 0;
  uint16_t cog = 0;
  uint16_t hdg = 0;
  uint8_t second = 0;
};

struct AisStaticVoyage {
  uint8_t other = 0;
  int32_t mmsi = 0;
  int32_t imo = 0;
  char callSign[8] = {};
  char name[21] = {};
  uint8_t shipType = 0;
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  uint8_t epfd = 0;
  uint8_t etaMonth = 0, etaDay = 0, etaHour = 0, etaMinute = 0;
  uint16_t draught = 0;
  char destination[21] = {};
  uint8_t dte = 0;
};

struct AisClassBPosition {
  uint8_t other = 0;
  int32_t mmsi = 0;
  uint16_t sog = 0;
  uint8_t accuracy = 0;
  int32_t lon = 0;
  int32_t lat = 0;
  uint16_t cog = 0;
  uint16_t hdg = 0;
  uint8_t second = 0;
};

struct AisClassBExtended {
  uint8_t other = 0;
  int32_t mmsi = 0;
  uint16_t sog = 0;
  uint8_t accuracy = 0;
  int32_t lon = 0;
  int32_t lat = 0;
  uint16_t cog = 0;
  uint16_t hdg = 0;
  uint8_t second = 0;
  char name[21] = {};
  uint8_t shipType = 0;
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  uint8_t epfd = 0;
  uint8_t dte = 0;
};

struct AisStaticPartA {
  uint8_t other = 0;
  int32_t mmsi = 0;
  char name[21] = {};
};

struct AisStaticPartB {
  uint8_t other = 0;
  int32_t mmsi = 0;
  uint8_t shipType = 0;
  char callSign[8] = {};
  uint16_t length = 0, width = 0, left = 0, trail = 0;
};

struct AisAidReport {
  int32_t mmsi = 0;
  uint8_t aidType = 0;
  char name[21] = {};
  uint8_t accuracy = 0;
  int32_t lon = 0;
  int32_t lat = 0;
  uint16_t length = 0, width = 0, left = 0, trail = 0;
  uint8_t epfd = 0;
  uint8_t second = 0;
  uint8_t offPosition = 0;
  uint8_t virtualAid = 0;
  uint8_t assigned = 0;
  char nameExtension[15] = {};
};

// Assembly state of a two-fragment message: the first fragment's bits followed by the second's, in
// 64-bit words most significant bit first, with one spare zero word at the end.
struct AisFragments {
  static constexpr int kMaxBits = 2 * 372;
  static constexpr int kWords = (kMaxBits + 63) / 64 + 1;
  uint8_t sequenceId = 0;
  int16_t firstBits = 0;  // 0 = no first fragment stored
  int16_t secondBits = 0;
  uint64_t words[kWords] = {};
};

// One slot per message family, each overwritten by the next decoded message of that family.
struct AisDecodeContext {
  AisPositionReport position;
  AisStaticVoyage staticVoyage;
  AisClassBPosition classB;
  AisClassBExtended classBExtended;
  AisStaticPartA staticA;
  AisStaticPartB staticB;
  AisAidReport aid;
  AisFragments fragments;
};

// GPS sentence kinds of ParseGpsSentence.
enum GpsKind : int { kGpsNone = 0, kGpsRmc = 1, kGpsGga = 2, kGpsVtg = 3, kGpsRot = 4, kGpsHdt = 5 };

struct GpsContext {
  int64_t fixTime = -1;       // wall-clock seconds of the last accepted RMC, GGA or VTG
  char status = 'V';          // 'A' after a valid RMC or GGA
  int32_t lat = 0x7FFFFFFF;   // millionths of a degree
  int32_t lon = 0x7FFFFFFF;
  uint16_t speed = 0;         // mm/s; 0xFFFF when it does not fit
  uint16_t course = 0;        // hundredths of a degree
  uint8_t satellites = 0;
  uint8_t fixQuality = 0;
  uint16_t hdop = 0;          // tenths
  char talker[3] = {};
  int64_t rateTime = -1;
  char rateStatus = 'V';
  float rate = 0;             // degrees per minute
  int64_t headingTime = -1;
  char headingStatus = 'V';
  float heading = 0;          // degrees
};

// The process-wide contexts used by the Wi-Fi feed on the network I/O thread.
AisDecodeContext& SharedAisDecodeContext();
GpsContext& SharedGpsContext();

// Checks one AIS sentence of `length` bytes (a trailing CR LF may be included), joins two-fragment
// messages and decodes the supported types into their slot. Returns the AisKind, 0 when the sentence
// is not a valid, complete and supported message.
int ParseAisSentence(AisDecodeContext& context, int length, const char* text);

// Parses one NUL-terminated GPS sentence; `now` is the wall-clock second stamped on accepted fixes.
// Returns the GpsKind, 0 when not accepted.
int ParseGpsSentence(GpsContext& context, const char* text, int64_t now);
int ParseGpsSentence(GpsContext& context, const char* text);

// Cleans an AIS text in place: cut at the first '@', characters other than ASCII letters, digits and
// spaces dropped, leading and trailing spaces dropped and runs of spaces collapsed; the freed tail is
// zero-filled up to the former length.
void CleanAisText(char* text);

// Bit access, most significant bit first, bit 0 being the top bit of bits[0]. The caller guarantees
// that offset + count lies within the buffer.
uint32_t ReadBits(const uint8_t* bits, int offset, int count);      // 1..8 bits
uint32_t ReadBitsWide(const uint8_t* bits, int offset, int count);  // 1..32 bits
// Appends `count` bits of `source` (from its bit 0) at bit `offset` of `target`; returns the new offset.
int AppendBits(uint8_t* target, int offset, const uint8_t* source, int count);

}  // namespace Vantir
