// Builders of NMEA sentences for tests: an AIS message bit writer, 6-bit armouring and the sentence
// frame with its checksum, and GPS sentences with a correct checksum.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vantir::TestSupport {

// Collects message bits most significant first.
class AisBitWriter {
 public:
  AisBitWriter& Put(uint32_t value, int bits);
  AisBitWriter& PutSigned(int32_t value, int bits) { return Put(static_cast<uint32_t>(value), bits); }
  // Six-bit AIS text of exactly `chars` characters, padded with '@'.
  AisBitWriter& PutText(const std::string& text, int chars);
  int BitCount() const { return static_cast<int>(bits_.size()); }
  const std::vector<uint8_t>& Bits() const { return bits_; }

 private:
  std::vector<uint8_t> bits_;  // one bit per entry
};

// Armours bits [from, from + count) into payload characters; *fill receives the fill-bit count.
std::string ArmourBits(const AisBitWriter& writer, int from, int count, int* fill);

// "!AIVDM,count,number,seq,A,payload,fill*hh\r\n"; seq < 0 leaves the sequence field empty.
std::string AisSentence(const std::string& payload, int fill, int count = 1, int number = 1, int seq = -1,
                        const char* talkerAndName = "AIVDM");
// Splits a message into one or two sentences (two when `splitAt` > 0: the first fragment gets the
// first `splitAt` bits).
std::vector<std::string> AisSentences(const AisBitWriter& writer, int splitAt = 0, int seq = 1,
                                      const char* talkerAndName = "AIVDM");

// "$" + body + "*hh\r\n" with the checksum of body.
std::string GpsSentence(const std::string& body);

// Message builders with the field layouts of ITU-R M.1371 (positions in 1/10000 minute).
struct PositionFields {
  int type = 1;
  int32_t mmsi = 0;
  int navStatus = 0;
  int rot = -128;
  int sogTenths = 0;
  int accuracy = 0;
  int32_t lonE4Min = 0;
  int32_t latE4Min = 0;
  int cogTenths = 0;
  int heading = 511;
  int second = 60;
};
AisBitWriter PositionMessage(const PositionFields& f);

struct StaticFields {
  int32_t mmsi = 0;
  int32_t imo = 0;
  std::string callSign, name, destination;
  int shipType = 0;
  int toBow = 0, toStern = 0, toPort = 0, toStarboard = 0;
  int epfd = 0;
  int month = 0, day = 0, hour = 24, minute = 60;
  int draughtTenths = 0;
};
AisBitWriter StaticVoyageMessage(const StaticFields& f);  // type 5, 424 bits

}  // namespace Vantir::TestSupport
