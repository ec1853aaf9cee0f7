// NMEA AIS (VDM/VDO) and GPS sentence decoding.
#include "net/nmea_decoder.h"

#include <algorithm>
#include <array>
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
constexpr int kSentenceWords = (6 * kMaxPayloadChars + 63) / 64;

// Six-bit values of the armouring characters '0'..'W' and '`'..'w'; kNotArmour for every other byte.
constexpr uint8_t kNotArmour = 0xFF;
constexpr std::array<uint8_t, 256> kSixBitValue = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    const bool armour = (c >= '0' && c <= 'W') || (c >= '`' && c <= 'w');
    const int v = c - 48;
    table[c] = armour ? uint8_t(v > 40 ? v - 8 : v) : kNotArmour;
  }
  return table;
}();

// A field of 1 to 32 bits at a bit offset of a message held in 64-bit words, most significant bit
// first. The words hold one spare zero word past the message, so the word after the field's first
// one may always be read.
uint32_t Field(const uint64_t* words, int offset, int count) {
  const int shift = offset & 63;
  const uint64_t* w = words + (offset >> 6);
  // (x >> 1) >> (63 - shift) is x >> (64 - shift) without the undefined shift by 64 when shift is 0.
  const uint64_t aligned = (w[0] << shift) | ((w[1] >> 1) >> (63 - shift));
  return uint32_t(aligned >> (64 - count));
}

// Zeroes every bit from `bitCount` on (the fill bits of the last character, and anything after).
void ClearFrom(uint64_t* words, int wordCount, int bitCount) {
  int w = bitCount >> 6;
  if (w >= wordCount) return;
  if (const int kept = bitCount & 63) words[w++] &= ~(~uint64_t(0) >> kept);
  for (; w < wordCount; ++w) words[w] = 0;
}

// Exclusive or of n bytes, eight at a time.
uint8_t XorOfBytes(const char* text, int n) {
  uint64_t wide = 0;
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t chunk;
    std::memcpy(&chunk, text + i, 8);
    wide ^= chunk;
  }
  wide ^= wide >> 32;
  wide ^= wide >> 16;
  wide ^= wide >> 8;
  uint8_t sum = uint8_t(wide);
  for (; i < n; ++i) sum ^= uint8_t(text[i]);
  return sum;
}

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

void ReadText(const uint64_t* words, int offset, int chars, char* out) {
  for (int i = 0; i < chars; ++i) {
    const uint32_t v = Field(words, offset + 6 * i, 6);
    out[i] = char(v < 32 ? v + 64 : v);
  }
  out[chars] = '\0';
}

struct Dimensions {
  uint16_t length, width, left, trail;
};

Dimensions ReadDimensions(const uint64_t* words, int offset) {
  const uint32_t all = Field(words, offset, 30);
  const uint32_t a = all >> 21;
  const uint32_t b = (all >> 12) & 0x1FF;
  const uint32_t c = (all >> 6) & 0x3F;
  const uint32_t d = all & 0x3F;
  return {uint16_t((a + b) * 10), uint16_t((c + d) * 10), uint16_t(c * 10), uint16_t(b * 10)};
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

void DecodePosition(AisPositionReport& r, const uint64_t* words, uint8_t other) {
  r.other = other;
  r.mmsi = int32_t(Field(words, 8, 30));
  r.navStatus = uint8_t(Field(words, 38, 4));
  r.rot = RateOfTurn(SignExtend(Field(words, 42, 8), 8));
  r.sog = KnotsE1ToMmPerSecond(Field(words, 50, 10));
  r.accuracy = uint8_t(Field(words, 60, 1));
  r.lon = MinutesE4ToDegreesE6(SignExtend(Field(words, 61, 28), 28));
  r.lat = MinutesE4ToDegreesE6(SignExtend(Field(words, 89, 27), 27));
  r.cog = uint16_t(Field(words, 116, 12) * 10);
  r.hdg = uint16_t(Field(words, 128, 9) * 100);
  r.second = uint8_t(Field(words, 137, 6));
}

// The dynamic fields shared by types 18 and 19.
template <typename Report>
void DecodeClassBDynamic(Report& r, const uint64_t* words, uint8_t other) {
  r.other = other;
  r.mmsi = int32_t(Field(words, 8, 30));
  r.sog = KnotsE1ToMmPerSecond(Field(words, 46, 10));
  r.accuracy = uint8_t(Field(words, 56, 1));
  r.lon = MinutesE4ToDegreesE6(SignExtend(Field(words, 57, 28), 28));
  r.lat = MinutesE4ToDegreesE6(SignExtend(Field(words, 85, 27), 27));
  r.cog = uint16_t(Field(words, 112, 12) * 10);
  r.hdg = uint16_t(Field(words, 124, 9) * 100);
  r.second = uint8_t(Field(words, 133, 6));
}

void DecodeClassBExtended(AisClassBExtended& r, const uint64_t* words, uint8_t other) {
  DecodeClassBDynamic(r, words, other);
  ReadText(words, 143, 20, r.name);
  CleanAisText(r.name);
  r.shipType = uint8_t(Field(words, 263, 8));
  const Dimensions d = ReadDimensions(words, 271);
  r.length = d.length, r.width = d.width, r.left = d.left, r.trail = d.trail;
  r.epfd = uint8_t(Field(words, 301, 4));
  r.dte = uint8_t(Field(words, 306, 1));
}

// Type 5 up to the draught; the destination and DTE flag only when the message is complete.
void DecodeStaticVoyage(AisStaticVoyage& r, const uint64_t* words, uint8_t other, bool complete) {
  r.other = other;
  r.mmsi = int32_t(Field(words, 8, 30));
  r.imo = int32_t(Field(words, 40, 30));
  ReadText(words, 70, 7, r.callSign);
  CleanAisText(r.callSign);
  ReadText(words, 112, 20, r.name);
  CleanAisText(r.name);
  r.shipType = uint8_t(Field(words, 232, 8));
  const Dimensions d = ReadDimensions(words, 240);
  r.length = d.length, r.width = d.width, r.left = d.left, r.trail = d.trail;
  r.epfd = uint8_t(Field(words, 270, 4));
  r.etaMonth = uint8_t(Field(words, 274, 4));
  r.etaDay = uint8_t(Field(words, 278, 5));
  r.etaHour = uint8_t(Field(words, 283, 5));
  r.etaMinute = uint8_t(Field(words, 288, 6));
  r.draught = uint16_t(Field(words, 294, 8) * 100);
  std::memset(r.destination, 0, sizeof r.destination);
  if (complete) {
    ReadText(words, 302, 20, r.destination);
    if (char* at = std::strchr(r.destination, '@')) std::memset(at, 0, size_t(r.destination + 20 - at));
    r.dte = uint8_t(Field(words, 422, 1));
  } else {
    r.dte = 1;
  }
}

void DecodeAid(AisAidReport& r, const uint64_t* words, int bitCount) {
  r.mmsi = int32_t(Field(words, 8, 30));
  r.aidType = uint8_t(Field(words, 38, 5));
  ReadText(words, 43, 20, r.name);
  CleanAisText(r.name);
  r.accuracy = uint8_t(Field(words, 163, 1));
  r.lon = MinutesE4ToDegreesE6(SignExtend(Field(words, 164, 28), 28));
  r.lat = MinutesE4ToDegreesE6(SignExtend(Field(words, 192, 27), 27));
  const Dimensions d = ReadDimensions(words, 219);
  r.length = d.length, r.width = d.width, r.left = d.left, r.trail = d.trail;
  r.epfd = uint8_t(Field(words, 249, 4));
  r.second = uint8_t(Field(words, 253, 6));
  r.offPosition = uint8_t(Field(words, 259, 1));
  r.virtualAid = uint8_t(Field(words, 269, 1));
  r.assigned = uint8_t(Field(words, 270, 1));
  int extension = bitCount > 272 ? (bitCount - 272) / 6 : 0;
  if (extension > 14) extension = 14;
  std::memset(r.nameExtension, 0, sizeof r.nameExtension);
  ReadText(words, 272, extension, r.nameExtension);
  CleanAisText(r.nameExtension);
}

void DecodeStaticPartA(AisStaticPartA& r, const uint64_t* words, uint8_t other) {
  r.other = other;
  r.mmsi = int32_t(Field(words, 8, 30));
  ReadText(words, 40, 20, r.name);
  CleanAisText(r.name);
}

void DecodeStaticPartB(AisStaticPartB& r, const uint64_t* words, uint8_t other) {
  r.other = other;
  r.mmsi = int32_t(Field(words, 8, 30));
  r.shipType = uint8_t(Field(words, 40, 8));
  ReadText(words, 90, 7, r.callSign);
  CleanAisText(r.callSign);
  const Dimensions d = ReadDimensions(words, 132);
  r.length = d.length, r.width = d.width, r.left = d.left, r.trail = d.trail;
}

// The checked frame of one sentence and its unarmoured payload.
struct AisSentence {
  uint8_t other = 0;
  int fragmentCount = 0;
  int fragment = 0;
  uint8_t sequenceId = 0;
  int bitCount = 0;
  uint64_t words[kSentenceWords + 1] = {};  // the payload and one spare zero word
};

// Checks the frame (address, fragment fields, payload alphabet and length, fill bits, checksum) and
// unarmours the payload six bits at a time into whole words. False on any fault.
bool ReadAisSentence(int length, const char* text, AisSentence* out) {
  if (text == nullptr || length < 19 || length > 84) return false;
  if (text[0] != '!' || text[6] != ',') return false;
  for (int i = 1; i < 6; ++i)
    if (text[i] == ',') return false;
  if (text[3] != 'V' || text[4] != 'D' || (text[5] != 'M' && text[5] != 'O')) return false;
  out->other = text[5] == 'M' ? 1 : 0;

  const char count = text[7];
  if ((count != '1' && count != '2') || text[8] != ',') return false;
  out->fragmentCount = count - '0';
  if (text[9] < '1' || text[9] > '9' || text[10] != ',') return false;
  out->fragment = text[9] - '0';
  if (out->fragment > out->fragmentCount) return false;

  int p = 11;
  if (text[p] != ',') {
    if (text[p] < '0' || text[p] > '9' || text[p + 1] != ',') return false;
    out->sequenceId = uint8_t(text[p] - '0');
    ++p;
  }
  ++p;  // past the comma; the channel is empty or one character
  if (p < length && text[p] != ',') ++p;
  if (p >= length || text[p] != ',') return false;
  ++p;

  // Characters enter a left-aligned accumulator; a full word is stored and the rest of a character
  // that did not fit starts the next.
  const int payload = p;
  uint64_t pending = 0;
  int pendingBits = 0;
  int word = 0;
  for (; p < length; ++p) {
    const uint8_t v = kSixBitValue[static_cast<unsigned char>(text[p])];
    if (v == kNotArmour) break;
    if (p - payload >= kMaxPayloadChars) return false;
    const int room = 64 - pendingBits;
    if (room > 6) {
      pending |= uint64_t(v) << (room - 6);
      pendingBits += 6;
    } else {
      out->words[word++] = pending | (uint64_t(v) >> (6 - room));
      pendingBits = 6 - room;
      pending = pendingBits > 0 ? uint64_t(v) << (64 - pendingBits) : 0;
    }
  }
  const int chars = p - payload;
  if (chars == 0) return false;
  if (pendingBits > 0) out->words[word] = pending;

  if (p + 4 >= length) return false;  // needs ",F*hh" after the payload
  if (text[p] != ',' || text[p + 1] < '0' || text[p + 1] > '5' || text[p + 2] != '*') return false;
  const uint8_t sum = XorOfBytes(text + 1, p + 1);
  if (sum != ((HexValue(text[p + 3]) << 4) | HexValue(text[p + 4]))) return false;
  out->bitCount = 6 * chars - (text[p + 1] - '0');
  ClearFrom(out->words, kSentenceWords, out->bitCount);
  return true;
}

int DecodeSingle(AisDecodeContext& context, const AisSentence& s) {
  if (s.bitCount <= 5) return kAisNone;
  const uint64_t* words = s.words;
  const uint32_t type = Field(words, 0, 6);
  if (type >= 1 && type <= 3) {
    if (s.bitCount != 168) return kAisNone;
    DecodePosition(context.position, words, s.other);
    return kAisPosition;
  }
  if (type == 18) {
    if (s.bitCount != 168) return kAisNone;
    DecodeClassBDynamic(context.classB, words, s.other);
    return kAisClassBPosition;
  }
  // A class B extended report fits one sentence (52 characters), which is how receivers send it.
  if (type == 19) {
    if (s.bitCount != 312) return kAisNone;
    DecodeClassBExtended(context.classBExtended, words, s.other);
    return kAisClassBExtended;
  }
  if (type == 21) {
    if (s.bitCount < 271) return kAisNone;
    DecodeAid(context.aid, words, s.bitCount);
    return kAisAid;
  }
  if (type == 24) {
    const uint32_t part = Field(words, 38, 2);
    if (s.bitCount == 160 && part == 0) {
      DecodeStaticPartA(context.staticA, words, s.other);
      return kAisStaticPartA;
    }
    if (s.bitCount == 168 && part == 1) {
      DecodeStaticPartB(context.staticB, words, s.other);
      return kAisStaticPartB;
    }
  }
  return kAisNone;
}

// The first fragment replaces whatever was stored, before its type is looked at.
int DecodeFirstFragment(AisDecodeContext& context, const AisSentence& s) {
  AisFragments& f = context.fragments;
  std::memset(f.words, 0, sizeof f.words);
  std::memcpy(f.words, s.words, sizeof s.words);
  f.sequenceId = s.sequenceId;
  f.firstBits = int16_t(s.bitCount);
  f.secondBits = 0;
  if (s.bitCount < 6) return kAisNone;
  const uint32_t type = Field(f.words, 0, 6);
  if (type == 5 && s.bitCount >= 302) {
    DecodeStaticVoyage(context.staticVoyage, f.words, s.other, false);
    return kAisStaticFirst;
  }
  if (type == 21 && s.bitCount >= 271) {
    DecodeAid(context.aid, f.words, s.bitCount);
    return kAisAidFirst;
  }
  return kAisNone;
}

// The second fragment's bits go after the first's: each of its words is split across two words of
// the joined message.
int JoinSecondFragment(AisFragments& f, const AisSentence& s) {
  const int first = f.firstBits;
  const int base = first >> 6;
  const int shift = first & 63;
  for (int i = 0; i < kSentenceWords; ++i) {
    f.words[base + i] |= shift ? s.words[i] >> shift : s.words[i];
    if (shift) f.words[base + i + 1] |= s.words[i] << (64 - shift);
  }
  f.secondBits = int16_t(s.bitCount);
  return first + s.bitCount;
}

// Joined only onto a stored first fragment of the same sequence id; the assembly state is cleared
// either way.
int DecodeSecondFragment(AisDecodeContext& context, const AisSentence& s) {
  AisFragments& f = context.fragments;
  int kind = kAisNone;
  if (f.firstBits > 0 && f.sequenceId == s.sequenceId) {
    const int total = JoinSecondFragment(f, s);
    const uint32_t type = total >= 6 ? Field(f.words, 0, 6) : 0;
    if (type == 5 && total == 424) {
      DecodeStaticVoyage(context.staticVoyage, f.words, s.other, true);
      kind = kAisStaticVoyage;
    } else if (type == 19 && total == 312) {
      DecodeClassBExtended(context.classBExtended, f.words, s.other);
      kind = kAisClassBExtended;
    } else if (type == 21 && total >= 271) {
      DecodeAid(context.aid, f.words, total);
      kind = kAisAid;
    }
  }
  f.firstBits = 0;
  f.secondBits = 0;
  return kind;
}

}  // namespace

int ParseAisSentence(AisDecodeContext& context, int length, const char* text) {
  AisSentence sentence;
  if (!ReadAisSentence(length, text, &sentence)) return kAisNone;
  if (sentence.fragmentCount == 1) return DecodeSingle(context, sentence);
  if (sentence.fragment == 1) return DecodeFirstFragment(context, sentence);
  return DecodeSecondFragment(context, sentence);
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

// A speed or course field; an empty one gives 0.
bool ParseOptionalHundredths(const Fields& f, int i, uint32_t* out) {
  return ParseHundredths(f.Empty(i) ? "" : f.start[i], f.Empty(i) ? 0 : f.size[i], out);
}

// Latitude and longitude from fields i (ddmm.mmmm), i + 1 (N/S), i + 2 (dddmm.mmmm), i + 3 (E/W).
bool ParsePosition(const Fields& f, int i, int32_t* lat, int32_t* lon) {
  if (f.Empty(i) || f.Empty(i + 2) || !ParseCoordinate(f.start[i], f.size[i], 2, lat) ||
      !ParseCoordinate(f.start[i + 2], f.size[i + 2], 3, lon))
    return false;
  if (f.First(i + 1) == 'S' || f.First(i + 1) == 's') *lat = -*lat;
  if (f.First(i + 3) == 'W' || f.First(i + 3) == 'w') *lon = -*lon;
  return true;
}

// The checked frame of a GPS sentence: checksum, address and its comma-separated fields.
struct GpsSentence {
  Fields fields;
  char talker[3] = {};
  const char* name = nullptr;  // three characters
};

bool ReadGpsSentence(const char* text, GpsSentence* out) {
  if (text == nullptr) return false;
  int length = int(strnlen(text, 4096));
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
  if (length <= 9 || text[0] != '$' || text[length - 3] != '*') return false;
  const uint8_t sum = XorOfBytes(text + 1, length - 4);
  if (sum != ((HexValue(text[length - 2]) << 4) | HexValue(text[length - 1]))) return false;
  for (int i = 1; i < 6; ++i)
    if (text[i] == ',') return false;
  if (text[6] != ',') return false;

  // Field 0 is the address; fields 1.. follow each comma up to the '*'.
  Fields& f = out->fields;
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
  out->talker[0] = text[1];
  out->talker[1] = text[2];
  out->name = text + 3;
  return true;
}

int ParseRmc(GpsContext& c, const GpsSentence& s, int64_t now) {
  const Fields& f = s.fields;
  c.status = 'V';
  if (f.First(2) != 'A' && f.First(2) != 'a') return kGpsNone;
  int32_t lat, lon;
  if (!ParsePosition(f, 3, &lat, &lon)) return kGpsNone;
  uint32_t speed, course;
  if (!ParseOptionalHundredths(f, 7, &speed) || !ParseOptionalHundredths(f, 8, &course)) return kGpsNone;
  c.lat = lat;
  c.lon = lon;
  c.speed = KnotsE2ToMmPerSecond(speed);
  c.course = uint16_t(course > 65535 ? 65535 : course);
  c.status = 'A';
  c.fixTime = now;
  std::memcpy(c.talker, s.talker, 3);
  return kGpsRmc;
}

// x.yz to tenths, a second fraction digit of 5 or more rounding up. An HDOP beyond the field's
// range (6553.5) keeps the largest value, and one that does not read is taken as that too: either
// way the fix must not pass for a precise one, as a wrapped or zero value would.
uint16_t ParseHdop(const char* s, int n) {
  constexpr uint32_t kLargest = 0xFFFF;
  int point = 0;
  while (point < n && s[point] != '.') ++point;
  const bool anyDigit = point > 0 || (point + 1 < n && s[point + 1] >= '0' && s[point + 1] <= '9');
  if (!anyDigit || !AllDigits(s, point)) return kLargest;
  uint32_t v = 0;
  for (int i = 0; i < point && v <= kLargest; ++i) v = v * 10 + uint32_t(s[i] - '0');
  v *= 10;
  if (point + 1 < n && s[point + 1] >= '0' && s[point + 1] <= '9') v += uint32_t(s[point + 1] - '0');
  if (point + 2 < n && s[point + 2] >= '5' && s[point + 2] <= '9') ++v;
  return uint16_t(std::min(v, kLargest));
}

int ParseGga(GpsContext& c, const GpsSentence& s, int64_t now) {
  const Fields& f = s.fields;
  c.status = 'V';
  c.satellites = 0;
  c.fixQuality = 0;
  c.hdop = 0;
  int32_t lat, lon;
  if (!ParsePosition(f, 2, &lat, &lon)) return kGpsNone;
  if (f.Empty(6) || !AllDigits(f.start[6], f.size[6]) || f.size[6] > 2) return kGpsNone;
  const int quality = DigitsValue(f.start[6], f.size[6]);
  if (quality == 0) return kGpsNone;
  c.lat = lat;
  c.lon = lon;
  c.fixQuality = uint8_t(quality);
  // Three digits may say more satellites than the field holds; it keeps its largest value.
  if (!f.Empty(7) && f.size[7] <= 3 && AllDigits(f.start[7], f.size[7]))
    c.satellites = uint8_t(std::min(DigitsValue(f.start[7], f.size[7]), 255));
  if (!f.Empty(8)) c.hdop = ParseHdop(f.start[8], f.size[8]);
  c.status = 'A';
  c.fixTime = now;
  std::memcpy(c.talker, s.talker, 3);
  return kGpsGga;
}

int ParseVtg(GpsContext& c, const GpsSentence& s, int64_t now) {
  uint32_t course, speed;
  if (!ParseOptionalHundredths(s.fields, 1, &course) || !ParseOptionalHundredths(s.fields, 5, &speed))
    return kGpsNone;
  c.course = uint16_t(course > 65535 ? 65535 : course);
  c.speed = KnotsE2ToMmPerSecond(speed);
  c.fixTime = now;
  std::memcpy(c.talker, s.talker, 3);
  return kGpsVtg;
}

int ParseRot(GpsContext& c, const GpsSentence& s, int64_t now) {
  c.rateStatus = 'V';
  float rate = 0;
  if (!ParseFloatField(s.fields, 1, &rate)) return kGpsNone;
  if (s.fields.First(2) != 'A' && s.fields.First(2) != 'a') return kGpsNone;
  c.rateStatus = 'A';
  c.rateTime = now;
  c.rate = rate;
  return kGpsRot;
}

int ParseHdt(GpsContext& c, const GpsSentence& s, int64_t now) {
  c.headingStatus = 'V';
  float heading = 0;
  if (!ParseFloatField(s.fields, 1, &heading)) return kGpsNone;
  if (s.fields.First(2) != 'T' && s.fields.First(2) != 't') return kGpsNone;
  c.headingStatus = 'A';
  c.headingTime = now;
  c.heading = heading;
  return kGpsHdt;
}

}  // namespace

int ParseGpsSentence(GpsContext& context, const char* text) { return ParseGpsSentence(context, text, NowSeconds()); }

int ParseGpsSentence(GpsContext& context, const char* text, int64_t now) {
  GpsSentence s;
  if (!ReadGpsSentence(text, &s)) return kGpsNone;
  if (std::memcmp(s.name, "RMC", 3) == 0) return ParseRmc(context, s, now);
  if (std::memcmp(s.name, "GGA", 3) == 0) return ParseGga(context, s, now);
  if (std::memcmp(s.name, "VTG", 3) == 0) return ParseVtg(context, s, now);
  if (std::memcmp(s.name, "ROT", 3) == 0) return ParseRot(context, s, now);
  if (std::memcmp(s.name, "HDT", 3) == 0) return ParseHdt(context, s, now);
  return kGpsNone;
}

}  // namespace Vantir
