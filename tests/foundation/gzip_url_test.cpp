// gzip member decompression (bounded growth, damaged input) and URL splitting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/gzip.h"
#include "foundation/url_parts.h"
#include "tools/fixtures/gzip_writer.h"

using namespace Vantir;
using Vantir::TestSupport::Compress;
using Vantir::TestSupport::DeflateWrapper;

namespace {
// Takes the count returned by GunzipBuffer because out is usually longer than the text. n must lie
// between 0 and out.size().
std::string Text(const std::vector<uint8_t>& out, int32_t n) { return std::string(out.begin(), out.begin() + n); }

// A linear congruential generator with a fixed seed: the same text on every run, and hard to
// compress, so the compressed stream stays long. The unsigned arithmetic wraps modulo 2^32 by
// design.
std::string Pseudorandom(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 12345;
  for (char& c : s) {
    x = x * 1103515245u + 12345u;
    // The top byte is used because the low bits of such a generator repeat after short periods.
    c = static_cast<char>(x >> 24);
  }
  return s;
}
}  // namespace

TEST(Gunzip, DecompressesIntoTheStartOfTheArray) {
  std::vector<uint8_t> gz = Compress("abc");
  std::vector<uint8_t> out;
  ASSERT_EQ(GunzipBuffer(gz.data(), static_cast<int32_t>(gz.size()), out), 3);
  // The array is left at its working size, not trimmed to the 3 bytes; only the return value says
  // where the text ends.
  EXPECT_EQ(out.size(), 1024u);
  EXPECT_EQ(Text(out, 3), "abc");

  std::vector<uint8_t> prior(10, 'z');  // earlier contents are overwritten from the first byte
  ASSERT_EQ(GunzipBuffer(gz.data(), static_cast<int32_t>(gz.size()), prior), 3);
  EXPECT_EQ(Text(prior, 3), "abc");

  const std::string big = Pseudorandom(300000);
  std::vector<uint8_t> gzBig = Compress(big);
  out.clear();
  ASSERT_EQ(GunzipBuffer(gzBig.data(), static_cast<int32_t>(gzBig.size()), out), 300000);
  EXPECT_EQ(Text(out, 300000), big);
  EXPECT_LT(out.size(), 2 * 300000u);  // geometric growth, not one step per kilobyte

  // Bytes after the member are not read.
  gz.insert(gz.end(), {'j', 'u', 'n', 'k'});
  // out still has its size from the large text, so only the count tells how much of it is new.
  EXPECT_EQ(GunzipBuffer(gz.data(), static_cast<int32_t>(gz.size()), out), 3);
}

TEST(Gunzip, StopsAtTheCallersMaximum) {
  const std::string payload(5000, 'a');
  std::vector<uint8_t> gz = Compress(payload);
  std::vector<uint8_t> out;
  // The maximum is inclusive: exactly 5000 bytes fit.
  EXPECT_EQ(GunzipBuffer(gz.data(), static_cast<int32_t>(gz.size()), out, 5000), 5000);
  EXPECT_EQ(Text(out, 5000), payload);
  out.clear();
  // One byte too few gives 0, not a shortened text.
  EXPECT_EQ(GunzipBuffer(gz.data(), static_cast<int32_t>(gz.size()), out, 4999), 0);
  // The limit holds for the array as well as for the result, so growth has to stop at 4999 even
  // when a larger step would be due.
  EXPECT_LE(out.size(), 4999u);

  // A small bomb: 16 MB of zeros in a few tens of kilobytes never allocates past the limit.
  std::vector<uint8_t> bomb = Compress(std::string(16 << 20, '\0'));
  out.clear();
  EXPECT_EQ(GunzipBuffer(bomb.data(), static_cast<int32_t>(bomb.size()), out, 1 << 20), 0);
  EXPECT_LE(out.size(), size_t{1} << 20);
}

TEST(Gunzip, RefusesOtherWrappersAndDamagedMembers) {
  const std::string payload = Pseudorandom(4000);
  std::vector<uint8_t> out;
  for (DeflateWrapper w : {DeflateWrapper::kZlib, DeflateWrapper::kRaw}) {
    std::vector<uint8_t> other = Compress(payload, w);
    EXPECT_EQ(GunzipBuffer(other.data(), static_cast<int32_t>(other.size()), out), 0);
  }
  // Confirms that the fixture really wrote a zlib header; otherwise the refusals above would prove
  // little.
  EXPECT_EQ(Compress("x", DeflateWrapper::kZlib)[0], 0x78);

  const std::vector<uint8_t> gz = Compress(payload);
  // Every truncation fails.
  for (size_t n = 1; n < gz.size(); n += (n < 40 ? 1 : 97)) {
    out.clear();
    EXPECT_EQ(GunzipBuffer(gz.data(), static_cast<int32_t>(n), out), 0) << n;
  }
  // A flipped bit in the CRC-32 or the length of the trailer, or in the compressed data, fails.
  for (size_t pos : {gz.size() - 8, gz.size() - 3, gz.size() / 2, size_t{10}}) {
    std::vector<uint8_t> bad = gz;
    bad[pos] ^= 0x01;
    out.clear();
    EXPECT_EQ(GunzipBuffer(bad.data(), static_cast<int32_t>(bad.size()), out), 0) << pos;
  }
  std::vector<uint8_t> empty = Compress("");
  // A valid member with no content also returns 0, so callers cannot tell it from a failure.
  EXPECT_EQ(GunzipBuffer(empty.data(), static_cast<int32_t>(empty.size()), out), 0);
  EXPECT_EQ(GunzipBuffer(nullptr, 10, out), 0);
  EXPECT_EQ(GunzipBuffer(gz.data(), -1, out), 0);
  // Starts with the gzip magic and the deflate method, so the refusal has to come from what
  // follows.
  const uint8_t junk[] = {0x1F, 0x8B, 0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(GunzipBuffer(junk, sizeof junk, out), 0);
}

TEST(ParsedUrl, SplitsTheParts) {
  const std::string url = "http://example.test:8080/a/b?x=1#frag";
  ParsedUrl p;
  ASSERT_TRUE(p.Parse(&url, false));
  EXPECT_EQ(p.Schema(), "http");
  EXPECT_EQ(p.Host(), "example.test");
  EXPECT_EQ(p.Port(), 8080);
  EXPECT_EQ(p.Path(), "/a/b");
  // The query excludes both the question mark and the fragment.
  EXPECT_EQ(p.Query(), "x=1");

  const std::string noPort = "https://127.0.0.1/";
  ASSERT_TRUE(p.Parse(&noPort, false));
  // An absent port reads as 0; no default is filled in from the scheme.
  EXPECT_EQ(p.Port(), 0);
  EXPECT_EQ(p.Schema(), "https");
  EXPECT_EQ(p.Host(), "127.0.0.1");
  EXPECT_EQ(p.Path(), "/");
  EXPECT_EQ(p.Query(), "");

  const std::string authority = "127.0.0.1:6379";
  // With true the text is a bare host and port, without a scheme.
  ASSERT_TRUE(p.Parse(&authority, true));
  EXPECT_EQ(p.Host(), "127.0.0.1");
  EXPECT_EQ(p.Port(), 6379);
}

TEST(ParsedUrl, RejectsBadInputAndClearsOldParts) {
  ParsedUrl fresh;
  EXPECT_EQ(fresh.Host(), "");
  EXPECT_EQ(fresh.Port(), 0);

  const std::string good = "http://h:1/p";
  ParsedUrl p;
  ASSERT_TRUE(p.Parse(&good, false));
  // A failed Parse must also drop the parts of the earlier good URL.
  EXPECT_FALSE(p.Parse(nullptr, false));
  EXPECT_EQ(p.Host(), "");
  EXPECT_EQ(p.Port(), 0);

  // The rows are a port above 65535, a missing host, no URL form at all and a port that is not a
  // number.
  for (const std::string bad : {"http://h:99999/", "http://", "not a url", "http://h:x/"}) {
    EXPECT_FALSE(p.Parse(&bad, false)) << bad;
    EXPECT_EQ(p.Host(), "") << bad;
  }
  // Longer than the parser's 16-bit offsets can describe.
  const std::string huge = "http://h/" + std::string(70000, 'a');
  EXPECT_FALSE(p.Parse(&huge, false));

  // The caller's string shrinking after Parse never makes a part read past its end.
  std::string mutableUrl = "http://host/long/path";
  ASSERT_TRUE(p.Parse(&mutableUrl, false));
  // The parts are read from the caller's string on demand, so it must outlive their use. The path
  // began at offset 11, now past the end, and reads as empty.
  mutableUrl = "x";
  EXPECT_EQ(p.Path(), "");
}
