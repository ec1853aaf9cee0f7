// Cutting the NMEA stream into lines: split line ends, several lines per block, partial lines, and
// the limit on bytes without a line end.
#include "net/nmea_line_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Vantir {
namespace {

struct Collector {
  std::vector<std::string> lines;
  bool Feed(NmeaLineBuffer& b, const std::string& s) {
    return b.Append(reinterpret_cast<const uint8_t*>(s.data()), s.size(),
                    [this](const char* l, int n) { lines.emplace_back(l, size_t(n)); });
  }
};

TEST(NmeaLineBuffer, LinesAcrossBlocks) {
  NmeaLineBuffer b;
  Collector c;
  EXPECT_TRUE(c.Feed(b, "$A*00\r"));
  EXPECT_TRUE(c.lines.empty());
  EXPECT_TRUE(c.Feed(b, "\n$B*01\r\n$C*02\r\n$D"));  // CR and LF split across blocks
  EXPECT_EQ(c.lines, (std::vector<std::string>{"$A*00\r\n", "$B*01\r\n", "$C*02\r\n"}));
  EXPECT_EQ(b.Pending(), 2u);
  EXPECT_TRUE(c.Feed(b, "\n\r\n"));  // a lone LF does not end a line
  EXPECT_EQ(c.lines.back(), "$D\n\r\n");
}

TEST(NmeaLineBuffer, LimitOfPendingBytes) {
  NmeaLineBuffer b;
  Collector c;
  EXPECT_TRUE(c.Feed(b, std::string(1024, 'x')));
  EXPECT_FALSE(c.Feed(b, "y"));
  b.Clear();
  EXPECT_TRUE(c.Feed(b, std::string(1000, 'x') + "\r\n" + std::string(1024, 'z')));
  EXPECT_EQ(c.lines.size(), 1u);
}

}  // namespace
}  // namespace Vantir
