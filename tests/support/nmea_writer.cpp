// Builders of NMEA sentences for tests.
#include "tests/support/nmea_writer.h"

#include <cstdio>

namespace Vantir::TestSupport {

// Collects AIS fields as single bits, armours them six at a time into printable characters and
// frames them as checksummed sentences. The message builders chain the Put calls in field order,
// since a field's position is set only by the bits before it. AisSentences then takes a finished
// writer through ArmourBits and AisSentence, and GPS sentences share the checksum step. Put keeps
// the low bits of a value, so -128 in 8 bits becomes 10000000.
AisBitWriter& AisBitWriter::Put(uint32_t value, int bits) {
  for (int b = bits - 1; b >= 0; --b) bits_.push_back(uint8_t((value >> b) & 1u));
  return *this;
}

AisBitWriter& AisBitWriter::PutText(const std::string& text, int chars) {
  for (int i = 0; i < chars; ++i) {
    const unsigned char c = i < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[i]) : '@';
    // 'A' (65) becomes 1 and '5' (53) stays 53. Lower case has no six-bit code, so text must be
    // upper case; text beyond `chars` is cut.
    Put(c >= 64 ? c - 64 : c, 6);
  }
  return *this;
}

std::string ArmourBits(const AisBitWriter& writer, int from, int count, int* fill) {
  std::string out;
  const auto& bits = writer.Bits();
  // Rounds up to whole characters: 424 bits need 71 characters, leaving 71 * 6 - 424 = 2 fill
  // bits.
  const int chars = (count + 5) / 6;
  for (int i = 0; i < chars; ++i) {
    int v = 0;
    for (int b = 0; b < 6; ++b) {
      const int at = from + 6 * i + b;
      // Positions past the range count as 0 even when the writer holds more bits, as it does for a
      // first fragment.
      v = (v << 1) | ((at < from + count) ? bits[at] : 0);
    }
    // Values 0 to 39 map to '0' to 'W', and 40 to 63 map to '`' to 'w', skipping the characters
    // between.
    out.push_back(char(v < 40 ? v + 48 : v + 56));
  }
  *fill = chars * 6 - count;
  return out;
}

static std::string Checksummed(char lead, const std::string& body) {
  unsigned sum = 0;
  // The checksum covers the body only, not the lead character or the '*'.
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  std::string sentence(1, lead);
  sentence += body;
  sentence += tail;
  return sentence;
}

std::string AisSentence(const std::string& payload, int fill, int count, int number, int seq,
                        const char* talkerAndName) {
  std::string body = talkerAndName;
  for (const std::string& part : {std::to_string(count), std::to_string(number)}) {
    body += ',';
    body += part;
  }
  body += ',';
  if (seq >= 0) body += std::to_string(seq);
  body += ",A,";
  body += payload;
  body += ',';
  body += std::to_string(fill);
  return Checksummed('!', body);
}

std::vector<std::string> AisSentences(const AisBitWriter& writer, int splitAt, int seq, const char* talkerAndName) {
  int fill = 0;
  if (splitAt <= 0) {
    // The payload first: it sets the fill count that the sentence carries.
    const std::string payload = ArmourBits(writer, 0, writer.BitCount(), &fill);
    return {AisSentence(payload, fill, 1, 1, -1, talkerAndName)};
  }
  std::vector<std::string> out;
  // splitAt must be less than the bit count. Splitting 424 bits at 336 gives 56 characters with
  // fill 0, then 88 bits in 15 characters with fill 2.
  std::string first = ArmourBits(writer, 0, splitAt, &fill);
  out.push_back(AisSentence(first, fill, 2, 1, seq, talkerAndName));
  std::string second = ArmourBits(writer, splitAt, writer.BitCount() - splitAt, &fill);
  out.push_back(AisSentence(second, fill, 2, 2, seq, talkerAndName));
  return out;
}

std::string GpsSentence(const std::string& body) { return Checksummed('$', body); }

// The widths add up to 168 bits, 28 characters without fill; changing one shifts every later
// field.
AisBitWriter PositionMessage(const PositionFields& f) {
  AisBitWriter w;
  w.Put(f.type, 6).Put(0, 2).Put(f.mmsi, 30).Put(f.navStatus, 4).PutSigned(f.rot, 8).Put(f.sogTenths, 10);
  w.Put(f.accuracy, 1).PutSigned(f.lonE4Min, 28).PutSigned(f.latE4Min, 27).Put(f.cogTenths, 12);
  w.Put(f.heading, 9).Put(f.second, 6).Put(0, 2).Put(0, 3).Put(0, 1).Put(0, 19);
  return w;
}

AisBitWriter StaticVoyageMessage(const StaticFields& f) {
  AisBitWriter w;
  // The four statements add 232, 42, 28 and 122 bits, which make the 424; a seven-character text
  // takes 42 bits.
  w.Put(5, 6).Put(0, 2).Put(f.mmsi, 30).Put(0, 2).Put(f.imo, 30).PutText(f.callSign, 7).PutText(f.name, 20);
  w.Put(f.shipType, 8).Put(f.toBow, 9).Put(f.toStern, 9).Put(f.toPort, 6).Put(f.toStarboard, 6).Put(f.epfd, 4);
  w.Put(f.month, 4).Put(f.day, 5).Put(f.hour, 5).Put(f.minute, 6).Put(f.draughtTenths, 8);
  w.PutText(f.destination, 20).Put(0, 1).Put(0, 1);
  return w;
}

}  // namespace Vantir::TestSupport
