// NMEA AIS (VDM/VDO) and GPS sentence decoding.
#include "net/nmea_decoder.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/clock.h"

namespace Vantir {

AisDecodeContext& SharedAisDecodeContext() {
  static AisDecodeContext context;
  return context;
}

GpsContext& SharedGpsContext() {
  static GpsContext context;
  return context;
}

uint32_t ReadBits(const uint8_t* bits, int offset, int count) {
  // Two bytes always cover a field of at most 8 bits; the second is read only when needed.
  const int byte = offset >> 3;
  const int shift = offset & 7;
  uint32_t word = uint32_t(bits[byte]) << 8;
  if (shift + count > 8) word |= bits[byte + 1];
  return (word >> (16 - shift - count)) & ((1u << count) - 1u);
}

uint32_t ReadBitsWide(const uint8_t* bits, int offset, int count) {
  uint32_t value = 0;
  while (count > 0) {
    const int take = count > 8 ? 8 : count;
    value = (value << take) | ReadBits(bits, offset, take);
    offset += take;
    count -= take;
  }
  return value;
}

int AppendBits(uint8_t* target, int offset, const uint8_t* source, int count) {
  for (int i = 0; i < count; ++i) {
    const int bit = (source[i >> 3] >> (7 - (i & 7))) & 1;
    const int at = offset + i;
    const uint8_t mask = uint8_t(0x80u >> (at & 7));
    if (bit)
      target[at >> 3] |= mask;
    else
      target[at >> 3] &= uint8_t(~mask);
  }
  return offset + count;
}

void CleanAisText(char* text) {
  if (text == nullptr) return;
  const size_t former = std::strlen(text);
  if (char* at = static_cast<char*>(std::memchr(text, '@', former))) std::memset(at, 0, size_t(text + former - at));
  size_t out = 0;
  bool pendingSpace = false;
  for (size_t i = 0; i < former && text[i] != '\0'; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (c == ' ') {
      pendingSpace = out > 0;  // leading spaces are dropped, runs collapse to one
      continue;
    }
    if (!keep) continue;  // anything else (hyphens included) is dropped
    if (pendingSpace) text[out++] = ' ';
    pendingSpace = false;
    text[out++] = char(c);
  }
  std::memset(text + out, 0, former - out);
}

namespace {

constexpr int kMaxPayloadChars = 62;
constexpr int kMaxSentenceBits = 6 * kMaxPayloadChars;

int32_t SignExtend(uint32_t value, int bits) {
  const uint32_t sign = 1u << (bits - 1);
  return int32_t((value ^ sign) - sign);
}

// Ten-thousandths of a minute to millionths of a degree (x 100 / 60), halves away from zero.
int32_t MinutesE4ToDegreesE6(int32_t v) {
  const int64_t a = std::llabs(int64_t(v));
  const int64_t q = (a * 10 + 3) / 6;
  return int32_t(v < 0 ? -q : q);
}

// Tenths of a knot to millimetres per second (x 185200 / 3600 = x 463 / 9), halves up.
uint16_t KnotsE1ToMmPerSecond(uint32_t tenths) { return uint16_t((tenths * 463u * 2u + 9u) / 18u); }

int16_t RateOfTurn(int32_t r) {
  if (r == -128) return 0;
  const double v = double(r) * double(r) / 22.401289 * 100.0 / 60.0;
  const double rounded = std::floor(v + 0.5);
  return int16_t(r < 0 ? -rounded : rounded);
}

void ReadText(const uint8_t* bits, int offset, int chars, char* out) {
  for (int i = 0; i < chars; ++i) {
    const uint32_t v = ReadBits(bits, offset + 6 * i, 6);
    out[i] = char(v < 32 ? v + 64 : v);
  }
  out[chars] = '\0';
}

struct Dimensions {
  uint16_t length, width, left, trail;
};

Dimensions ReadDimensions(const uint8_t* bits, int offset) {
  const uint32_t a = ReadBitsWide(bits, offset, 9);
  const uint32_t b = ReadBitsWide(bits, offset + 9, 9);
  const uint32_t c = ReadBits(bits, offset + 18, 6);
  const uint32_t d = ReadBits(bits, offset + 24, 6);
  return {uint16_t((a + b) * 10), uint16_t((c + d) * 10), uint16_t(c * 10), uint16_t(b * 10)};
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

void DecodePosition(AisPositionReport& r, const uint8_t* bits, uint8_t other) {
  r.other = other;
  r.mmsi = int32_t(ReadBitsWide(bits, 8, 30));
  r.navStatus = uint8_t(ReadBits(bits, 38, 4));
  r.rot = RateOfTurn(SignExtend(ReadBits(bits, 42, 8), 8));
  r.sog = KnotsE1ToMmPerSecond(ReadBitsWide(bits, 50, 10));
  r.accuracy = uint8_t(ReadBits(bits, 60, 1));
  r.lon = MinutesE4ToDegreesE6(SignExtend(ReadBitsWide(bits, 61, 28), 28));
  r.lat = MinutesE4ToDegreesE6(SignExtend(ReadBitsWide(bits, 89, 27), 27));
  r.cog = uint16_t(ReadBitsWide(bits, 116, 12) * 10);
  r.hdg = uint16_t(ReadBitsWide(bits, 128, 9) * 100);
  r.second = uint8_t(ReadBits(bits, 137, 6));
}

// The dynamic fields shared by types 18 and 19.
template <typename Report>
void DecodeClassBDynamic(Report& r, const uint8_t* bits, uint8_t other) {
  r.other = other;
  r.mmsi = int32_t(ReadBitsWide(bits, 8, 30));
  r.sog = KnotsE1ToMmPerSecond(ReadBitsWide(bits, 46, 10));
  r.accuracy = uint8_t(ReadBits(bits, 56, 1));
  r.lon = MinutesE4ToDegreesE6(SignExtend(ReadBitsWide(bits, 57, 28), 28));
  r.lat = MinutesE4ToDegreesE6(SignExtend(ReadBitsWide(bits, 85, 27), 27));
  r.cog = uint16_t(ReadBitsWide(bits, 112, 12) * 10);
  r.hdg = uint16_t(ReadBitsWide(bits, 124, 9) * 100);
  r.second = uint8_t(ReadBits(bits, 133, 6));
}

void DecodeClassBExtended(AisClassBExtended& r, const uint8_t* bits, uint8_t other) {
  DecodeClassBDynamic(r, bits, other);
  ReadText(bits, 143, 20, r.name);
  CleanAisText(r.name);
  r.shipType = uint8_t(ReadBits(bits, 263, 8));
  const Dimensions d = ReadDimensions(bits, 271);
  r.length = d.length, r.width = d.width, r.left = d.left, r.trail = d.trail;
  r.epfd = uint8_t(ReadBits(bits, 301, 4));
  r.dte = uint8_t(ReadBits(bits, 306, 1));
}

// Type 5 up to the draught; the destination and DTE flag only when the message is complete.
void DecodeStaticVoyage(AisStaticVoyage& r, const uint8_t* bits, uint8_t other, bool complete) {
  r.other = other;
  r.mmsi = int32_t(ReadBitsWide(bits, 8, 30));
  r.imo = int32_t(ReadBitsWide(bits, 40, 30));
  ReadText(bits, 70, 7, r.callSign);
  CleanAisText(r.callSign);
  ReadText(bits, 112, 20, r.name);
  CleanAisText(r.name);
  r.shipType = uint8_t(ReadBits(bits, 232, 8));
  const Dimensions d = ReadDimensions(bits, 240);
  r.length = d.length, r.width = d.width, r.left = d.left, r.trail = d.trail;
  r.epfd = uint8_t(ReadBits(bits, 270, 4));
  r.etaMonth = uint8_t(ReadBits(bits, 274, 4));
  r.etaDay = uint8_t(ReadBits(bits, 278, 5));
  r.etaHour = uint8_t(ReadBits(bits, 283, 5));
  r.etaMinute = uint8_t(ReadBits(bits, 288, 6));
  r.draught = uint16_t(ReadBits(bits, 294, 8) * 100);
  std::memset(r.destination, 0, sizeof r.destination);
  if (complete) {
    ReadText(bits, 302, 20, r.destination);
    if (char* at = std::strchr(r.destination, '@')) std::memset(at, 0, size_t(r.destination + 20 - at));
    r.dte = uint8_t(ReadBits(bits, 422, 1));
  } else {
    r.dte = 1;
  }
}

void DecodeAid(AisAidReport& r, const uint8_t* bits, int bitCount) {
  r.mmsi = int32_t(ReadBitsWide(bits, 8, 30));
  r.aidType = uint8_t(ReadBits(bits, 38, 5));
  ReadText(bits, 43, 20, r.name);
  CleanAisText(r.name);
  r.accuracy = uint8_t(ReadBits(bits, 163, 1));
  r.lon = MinutesE4ToDegreesE6(SignExtend(ReadBitsWide(bits, 164, 28), 28));
  r.lat = MinutesE4ToDegreesE6(SignExtend(ReadBitsWide(bits, 192, 27), 27));
  const Dimensions d = ReadDimensions(bits, 219);
  r.length = d.length, r.width = d.width, r.left = d.left, r.trail = d.trail;
  r.epfd = uint8_t(ReadBits(bits, 249, 4));
  r.second = uint8_t(ReadBits(bits, 253, 6));
  r.offPosition = uint8_t(ReadBits(bits, 259, 1));
  r.virtualAid = uint8_t(ReadBits(bits, 269, 1));
  r.assigned = uint8_t(ReadBits(bits, 270, 1));
  int extension = bitCount > 272 ? (bitCount - 272) / 6 : 0;
  if (extension > 14) extension = 14;
  std::memset(r.nameExtension, 0, sizeof r.nameExtension);
  ReadText(bits, 272, extension, r.nameExtension);
  CleanAisText(r.nameExtension);
}

}  // namespace

int ParseAisSentence(AisDecodeContext& context, int length, const char* text) {
  if (text == nullptr || length < 19 || length > 84) return kAisNone;
  if (text[0] != '!' || text[6] != ',') return kAisNone;
  for (int i = 1; i < 6; ++i)
    if (text[i] == ',') return kAisNone;
  if (text[3] != 'V' || text[4] != 'D' || (text[5] != 'M' && text[5] != 'O')) return kAisNone;
  const uint8_t other = text[5] == 'M' ? 1 : 0;

  const char count = text[7];
  if ((count != '1' && count != '2') || text[8] != ',') return kAisNone;
  const int fragmentCount = count - '0';
  if (text[9] < '1' || text[9] > '9' || text[10] != ',') return kAisNone;
  const int fragment = text[9] - '0';
  if (fragment > fragmentCount) return kAisNone;

  int p = 11;
  uint8_t sequenceId = 0;
  if (text[p] != ',') {
    if (text[p] < '0' || text[p] > '9' || text[p + 1] != ',') return kAisNone;
    sequenceId = uint8_t(text[p] - '0');
    ++p;
  }
  ++p;  // past the comma; the channel is empty or one character
  if (p < length && text[p] != ',') ++p;
  if (p >= length || text[p] != ',') return kAisNone;
  ++p;

  uint8_t bits[(kMaxSentenceBits + 7) / 8 + 1] = {};
  int chars = 0;
  int bitCount = 0;
  while (p < length) {
    const unsigned char c = static_cast<unsigned char>(text[p]);
    if (!((c >= '0' && c <= 'W') || (c >= '`' && c <= 'w'))) break;
    if (++chars > kMaxPayloadChars) return kAisNone;
    int v = c - 48;
    if (v > 40) v -= 8;
    // Six bits at bitCount, most significant first.
    for (int b = 5; b >= 0; --b, ++bitCount)
      if ((v >> b) & 1) bits[bitCount >> 3] |= uint8_t(0x80u >> (bitCount & 7));
    ++p;
  }
  if (chars == 0) return kAisNone;
  if (p + 4 >= length) return kAisNone;  // needs ",F*hh" after the payload
  if (text[p] != ',' || text[p + 1] < '0' || text[p + 1] > '5' || text[p + 2] != '*') return kAisNone;
  uint8_t sum = 0;
  for (int i = 1; i < p + 2; ++i) sum ^= uint8_t(text[i]);
  if (sum != ((HexValue(text[p + 3]) << 4) | HexValue(text[p + 4]))) return kAisNone;
  bitCount -= text[p + 1] - '0';

  if (fragmentCount == 1) {
    if (bitCount <= 5) return kAisNone;
    const uint32_t type = ReadBits(bits, 0, 6);
    if (type >= 1 && type <= 3) {
      if (bitCount != 168) return kAisNone;
      DecodePosition(context.position, bits, other);
      return kAisPosition;
    }
    if (type == 18) {
      if (bitCount != 168) return kAisNone;
      DecodeClassBDynamic(context.classB, bits, other);
      return kAisClassBPosition;
    }
    if (type == 21) {
      if (bitCount < 271) return kAisNone;
      DecodeAid(context.aid, bits, bitCount);
      return kAisAid;
    }
    if (type == 24) {
      const uint32_t part = ReadBits(bits, 38, 2);
      if (bitCount == 160 && part == 0) {
        AisStaticPartA& r = context.staticA;
        r.other = other;
        r.mmsi = int32_t(ReadBitsWide(bits, 8, 30));
        ReadText(bits, 40, 20, r.name);
        CleanAisText(r.name);
        return kAisStaticPartA;
      }
      if (bitCount == 168 && part == 1) {
        AisStaticPartB& r = context.staticB;
        r.other = other;
        r.mmsi = int32_t(ReadBitsWide(bits, 8, 30));
        r.shipType = uint8_t(ReadBits(bits, 40, 8));
        ReadText(bits, 90, 7, r.callSign);
        CleanAisText(r.callSign);
        const Dimensions d = ReadDimensions(bits, 132);
        r.length = d.length, r.width = d.width, r.left = d.left, r.trail = d.trail;
        return kAisStaticPartB;
      }
    }
    return kAisNone;
  }

  AisFragments& f = context.fragments;
  if (fragment == 1) {
    // The first fragment replaces whatever was stored, before its type is looked at.
    std::memset(f.bits, 0, sizeof f.bits);
    AppendBits(f.bits, 0, bits, bitCount);
    f.sequenceId = sequenceId;
    f.firstBits = int16_t(bitCount);
    f.secondBits = 0;
    if (bitCount < 6) return kAisNone;
    const uint32_t type = ReadBits(f.bits, 0, 6);
    if (type == 5 && bitCount >= 302) {
      DecodeStaticVoyage(context.staticVoyage, f.bits, other, false);
      return kAisStaticFirst;
    }
    if (type == 21 && bitCount >= 271) {
      DecodeAid(context.aid, f.bits, bitCount);
      return kAisAidFirst;
    }
    return kAisNone;
  }

  // Second fragment: joined only onto a stored first fragment of the same sequence id; the assembly
  // state is cleared either way.
  int kind = kAisNone;
  if (f.firstBits > 0 && f.sequenceId == sequenceId) {
    f.secondBits = int16_t(bitCount);
    const int total = AppendBits(f.bits, f.firstBits, bits, bitCount);
    const uint32_t type = total >= 6 ? ReadBits(f.bits, 0, 6) : 0;
    if (type == 5 && total == 424) {
      DecodeStaticVoyage(context.staticVoyage, f.bits, other, true);
      kind = kAisStaticVoyage;
    } else if (type == 19 && total == 312) {
      DecodeClassBExtended(context.classBExtended, f.bits, other);
      kind = kAisClassBExtended;
    } else if (type == 21 && total >= 271) {
      DecodeAid(context.aid, f.bits, total);
      kind = kAisAid;
    }
  }
  f.firstBits = 0;
  f.secondBits = 0;
  return kind;
}

// ---------------------------------------------------------------------------------------------------
// GPS sentences

namespace {

// The comma-separated fields of a sentence body (after the 6-character address, before '*').
struct Fields {
  static constexpr int kMax = 20;
  const char* start[kMax];
  int size[kMax];
  int count = 0;

  bool Empty(int i) const { return i >= count || size[i] == 0; }
  char First(int i) const { return Empty(i) ? '\0' : start[i][0]; }
};

bool AllDigits(const char* s, int n) {
  for (int i = 0; i < n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

int DigitsValue(const char* s, int n) {
  int v = 0;
  for (int i = 0; i < n; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

// ddmm.mmmm (degreeDigits 2) or dddmm.mmmm (3) to millionths of a degree.
bool ParseCoordinate(const char* s, int n, int degreeDigits, int32_t* out) {
  int point = 0;
  while (point < n && s[point] != '.') ++point;
  if (point != degreeDigits + 2 || !AllDigits(s, point)) return false;
  const int degrees = DigitsValue(s, degreeDigits);
  const int minutes = DigitsValue(s + degreeDigits, 2);
  if (minutes >= 60) return false;
  const char* frac = s + point + 1;
  const int fracLen = point < n ? n - point - 1 : 0;
  if (!AllDigits(frac, fracLen)) return false;
  int64_t millionths = 0;
  for (int i = 0; i < 6; ++i) millionths = millionths * 10 + (i < fracLen ? frac[i] - '0' : 0);
  if (fracLen > 6 && frac[6] >= '5') ++millionths;
  const int64_t m = int64_t(minutes) * 1000000 + millionths;
  int64_t q = m / 60;
  if (m % 60 >= 30) ++q;
  *out = int32_t(int64_t(degrees) * 1000000 + q);
  return true;
}

// x.yy to hundredths; empty gives 0.
bool ParseHundredths(const char* s, int n, uint32_t* out) {
  *out = 0;
  if (n == 0) return true;
  int point = 0;
  while (point < n && s[point] != '.') ++point;
  if (point > 7 || !AllDigits(s, point)) return false;
  const char* frac = s + point + 1;
  const int fracLen = point < n ? n - point - 1 : 0;
  if (!AllDigits(frac, fracLen)) return false;
  uint32_t v = uint32_t(DigitsValue(s, point)) * 100;
  if (fracLen > 0) v += uint32_t(frac[0] - '0') * 10;
  if (fracLen > 1) v += uint32_t(frac[1] - '0');
  if (fracLen > 2 && frac[2] >= '5') ++v;
  *out = v;
  return true;
}

uint16_t KnotsE2ToMmPerSecond(uint32_t hundredths) {
  const uint64_t v = (uint64_t(hundredths) * 18520 * 2 + 3600) / 7200;
  return v >= 65536 ? 0xFFFF : uint16_t(v);
}

bool ParseFloatField(const Fields& f, int i, float* out) {
  if (f.Empty(i)) return false;
  const char* end = f.start[i] + f.size[i];
  auto [ptr, ec] = std::from_chars(f.start[i], end, *out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

int ParseGpsSentence(GpsContext& context, const char* text) { return ParseGpsSentence(context, text, NowSeconds()); }

int ParseGpsSentence(GpsContext& c, const char* text, int64_t now) {
  if (text == nullptr) return kGpsNone;
  int length = int(strnlen(text, 4096));
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
  if (length <= 9 || text[0] != '$' || text[length - 3] != '*') return kGpsNone;
  uint8_t sum = 0;
  for (int i = 1; i < length - 3; ++i) sum ^= uint8_t(text[i]);
  if (sum != ((HexValue(text[length - 2]) << 4) | HexValue(text[length - 1]))) return kGpsNone;
  for (int i = 1; i < 6; ++i)
    if (text[i] == ',') return kGpsNone;
  if (text[6] != ',') return kGpsNone;

  Fields f;
  // Field 0 is the address; fields 1.. follow each comma up to the '*'.
  const int bodyEnd = length - 3;
  int start = 0;
  for (int i = 0; i <= bodyEnd && f.count < Fields::kMax; ++i) {
    if (i == bodyEnd || text[i] == ',') {
      f.start[f.count] = text + start;
      f.size[f.count] = i - start;
      ++f.count;
      start = i + 1;
    }
  }
  const char talker[3] = {text[1], text[2], '\0'};
  const char* name = text + 3;

  if (std::memcmp(name, "RMC", 3) == 0) {
    c.status = 'V';
    if (f.First(2) != 'A' && f.First(2) != 'a') return kGpsNone;
    int32_t lat, lon;
    if (f.Empty(3) || f.Empty(5) || !ParseCoordinate(f.start[3], f.size[3], 2, &lat) ||
        !ParseCoordinate(f.start[5], f.size[5], 3, &lon))
      return kGpsNone;
    uint32_t speed, course;
    if (!ParseHundredths(f.Empty(7) ? "" : f.start[7], f.Empty(7) ? 0 : f.size[7], &speed) ||
        !ParseHundredths(f.Empty(8) ? "" : f.start[8], f.Empty(8) ? 0 : f.size[8], &course))
      return kGpsNone;
    if (f.First(4) == 'S' || f.First(4) == 's') lat = -lat;
    if (f.First(6) == 'W' || f.First(6) == 'w') lon = -lon;
    c.lat = lat;
    c.lon = lon;
    c.speed = KnotsE2ToMmPerSecond(speed);
    c.course = uint16_t(course > 65535 ? 65535 : course);
    c.status = 'A';
    c.fixTime = now;
    std::memcpy(c.talker, talker, 3);
    return kGpsRmc;
  }
  if (std::memcmp(name, "GGA", 3) == 0) {
    c.status = 'V';
    c.satellites = 0;
    c.fixQuality = 0;
    c.hdop = 0;
    int32_t lat, lon;
    if (f.Empty(2) || f.Empty(4) || !ParseCoordinate(f.start[2], f.size[2], 2, &lat) ||
        !ParseCoordinate(f.start[4], f.size[4], 3, &lon))
      return kGpsNone;
    if (f.Empty(6) || !AllDigits(f.start[6], f.size[6]) || f.size[6] > 2) return kGpsNone;
    const int quality = DigitsValue(f.start[6], f.size[6]);
    if (quality == 0) return kGpsNone;
    if (f.First(3) == 'S' || f.First(3) == 's') lat = -lat;
    if (f.First(5) == 'W' || f.First(5) == 'w') lon = -lon;
    c.lat = lat;
    c.lon = lon;
    c.fixQuality = uint8_t(quality);
    if (!f.Empty(7) && f.size[7] <= 3 && AllDigits(f.start[7], f.size[7]))
      c.satellites = uint8_t(DigitsValue(f.start[7], f.size[7]));
    if (!f.Empty(8)) {
      const char* s = f.start[8];
      const int n = f.size[8];
      int point = 0;
      while (point < n && s[point] != '.') ++point;
      if (point <= 4 && AllDigits(s, point)) {
        int v = DigitsValue(s, point) * 10;
        if (point + 1 < n && s[point + 1] >= '0' && s[point + 1] <= '9') v += s[point + 1] - '0';
        if (point + 2 < n && s[point + 2] >= '5' && s[point + 2] <= '9') ++v;
        c.hdop = uint16_t(v);
      }
    }
    c.status = 'A';
    c.fixTime = now;
    std::memcpy(c.talker, talker, 3);
    return kGpsGga;
  }
  if (std::memcmp(name, "VTG", 3) == 0) {
    uint32_t course, speed;
    if (!ParseHundredths(f.Empty(1) ? "" : f.start[1], f.Empty(1) ? 0 : f.size[1], &course) ||
        !ParseHundredths(f.Empty(5) ? "" : f.start[5], f.Empty(5) ? 0 : f.size[5], &speed))
      return kGpsNone;
    c.course = uint16_t(course > 65535 ? 65535 : course);
    c.speed = KnotsE2ToMmPerSecond(speed);
    c.fixTime = now;
    std::memcpy(c.talker, talker, 3);
    return kGpsVtg;
  }
  if (std::memcmp(name, "ROT", 3) == 0) {
    c.rateStatus = 'V';
    float rate = 0;
    if (!ParseFloatField(f, 1, &rate)) return kGpsNone;
    if (f.First(2) != 'A' && f.First(2) != 'a') return kGpsNone;
    c.rateStatus = 'A';
    c.rateTime = now;
    c.rate = rate;
    return kGpsRot;
  }
  if (std::memcmp(name, "HDT", 3) == 0) {
    c.headingStatus = 'V';
    float heading = 0;
    if (!ParseFloatField(f, 1, &heading)) return kGpsNone;
    if (f.First(2) != 'T' && f.First(2) != 't') return kGpsNone;
    c.headingStatus = 'A';
    c.headingTime = now;
    c.heading = heading;
    return kGpsHdt;
  }
  return kGpsNone;
}

}  // namespace Vantir
