// Text helpers: trimming, splitting, key/value lists, percent-encoding, hexadecimal text and the
// UTF-8/UTF-16/code-page conversions, including malformed input.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/text_convert.h"

using namespace Vantir;

// Checks the text helpers with fixed tables and single literals, comparing each result with an
// exact expected string. The trimming helpers change their argument in place, while the splitting,
// key/value and hexadecimal helpers add to a container the caller passes in, so several tests fill
// that container first to see that its contents survive. The conversions return new strings and
// are tried in both directions, then on embedded NULs, malformed sequences and unknown code pages.
TEST(TextTrim, TrimsOnlyTheGivenSet) {
  struct Case {
    std::string in;
    const char* set;
    std::string left, right;
  } cases[] = {
      {"xxabcxx", "x", "abcxx", "xxabc"},
      {"xxx", "x", "", ""},
      {"xxx", nullptr, "xxx", "xxx"},
      {"", "x", "", ""},
      {"abc", "", "abc", "abc"},
      {"yxaxy", "xy", "axy", "yxa"},
  };
  for (const Case& c : cases) {
    // Each trim works in place, so each side gets its own copy. With the set "xy", "yxaxy" loses y
    // and x from the left and stops at a, giving "axy".
    std::string l = c.in, r = c.in;
    TrimLeft(l, c.set);
    TrimRight(r, c.set);
    EXPECT_EQ(l, c.left) << c.in;
    EXPECT_EQ(r, c.right) << c.in;
  }
  std::string s = "\t\n\v\f\r a b \r\n";
  TrimSpace(s);
  EXPECT_EQ(s, "a b");
  std::u16string w = u"\t \u4E2D\u6587 \v";
  TrimSpaceW(w);
  EXPECT_EQ(w, u"\u4E2D\u6587");
  std::u16string allSpace = u" \t ";
  TrimSpaceW(allSpace);
  EXPECT_TRUE(allSpace.empty());
  EXPECT_TRUE(IsAsciiDigit('0') && IsAsciiDigit('9'));
  // '/' and ':' are the ASCII neighbours of '0' and '9', so an off-by-one range fails here. 0x660
  // is a digit in Unicode but not in ASCII.
  EXPECT_FALSE(IsAsciiDigit('/') || IsAsciiDigit(':') || IsAsciiDigit(0x660));
}

TEST(TextSplit, PiecesAreTrimmedAndCounted) {
  struct Case {
    std::string text, sep;
    bool drop;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a, b,,c ", ",", false, {"a", "b", "", "c"}},
      {"a, b,,c ", ",", true, {"a", "b", "c"}},
      {"aaa", "aa", false, {"", "a"}},  // occurrences do not overlap
      {"a,", ",", false, {"a", ""}},
      {"abc", ",", false, {"abc"}},
      {"", ",", false, {}},
      {"abc", "", false, {}},
      {"  ", ",", true, {}},
      {"1::2::", "::", true, {"1", "2"}},
  };
  for (const Case& c : cases) {
    // The entry already present shows that pieces are appended and that the returned count covers
    // the new ones alone.
    std::vector<std::string> out = {"kept"};
    int n = SplitString(c.text, c.sep, c.drop, out);
    EXPECT_EQ(n, static_cast<int>(c.pieces.size())) << c.text;
    std::vector<std::string> want = {"kept"};
    want.insert(want.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(out, want) << c.text;
  }
  std::vector<std::string> out;
  EXPECT_EQ(SplitNonEmpty("  ", out, ","), 0);
  EXPECT_EQ(SplitNonEmpty("x,,y", out, ","), 2);
}

TEST(TextSplit, KeyValueListsKeepOnlyWellFormedPairs) {
  std::unordered_map<std::string, std::string> m = {{"old", "1"}};
  // "b" has no value and "c=2=3" splits into three parts, so both are skipped. The later a=4
  // replaces a=1, and the entry from before the call stays.
  ParseKeyValueList("a=1;b;c=2=3;a=4", ";", "=", m);
  EXPECT_EQ(m, (std::unordered_map<std::string, std::string>{{"old", "1"}, {"a", "4"}}));

  m.clear();
  ParseKeyValueList("k = v ", ";", "=", m);
  EXPECT_EQ(m["k"], "v");

  m.clear();
  ParseKeyValueList("max-age=3600, public", ",", "=", m);
  // The size is checked before the lookup because operator[] inserts a missing key.
  EXPECT_EQ(m.size(), 1u);
  EXPECT_EQ(m["max-age"], "3600");

  m.clear();
  ParseKeyValueList("a=1", ";", "", m);
  EXPECT_TRUE(m.empty());
  ParseKeyValueList("=1;x=", ";", "=", m);  // empty key or value still makes a pair
  EXPECT_EQ(m[""], "1");
  EXPECT_EQ(m["x"], "");
}

TEST(TextUrl, PercentEncodesEverythingButUnreserved) {
  // A space turns into '+', and other escapes use lower-case hex digits, one escape per byte, so
  // the two-byte e-acute gives two.
  EXPECT_EQ(UrlEncode("a b/\xC3\xA9"), "a+b%2f%c3%a9");
  EXPECT_EQ(UrlEncode("AZaz09-_.~"), "AZaz09-_.~");
  // The explicit length keeps the leading NUL in the string. A literal '+' has to be escaped,
  // since a bare one stands for a space.
  EXPECT_EQ(UrlEncode(std::string("\0\xFF+", 3)), "%00%ff%2b");
  EXPECT_EQ(UrlEncode(""), "");
}

TEST(TextHex, RoundTripsAndToleratesBadDigits) {
  std::string out = "x";
  const unsigned char bytes[] = {0x00, 0xAB, 0x7F};
  BytesToHex(bytes, 2, out);
  EXPECT_EQ(out, "x00AB");
  BytesToHex(bytes, 0, out);
  EXPECT_EQ(out, "x00AB");

  std::string raw;
  // "4a" gives 0x4A. In "6G" the bad digit counts as zero, giving 0x60, and the unpaired 7 is
  // dropped.
  HexToBytes("4a6G7", raw);
  EXPECT_EQ(raw, std::string("\x4A\x60", 2));
  raw.clear();
  HexToBytes("", raw);
  EXPECT_TRUE(raw.empty());

  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  std::string hex, back;
  BytesToHex(all.data(), all.size(), hex);
  HexToBytes(hex, back);
  EXPECT_EQ(back, all);
  back.clear();
  HexToBytes("ffFFaA", back);
  EXPECT_EQ(back, "\xFF\xFF\xAA");
}

TEST(TextConvert, Utf8AndUtf16RoundTrip) {
  const std::string utf8 = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // A, e-acute, a CJK ideograph, an emoji
  // The emoji needs a surrogate pair, so ten UTF-8 bytes correspond to five UTF-16 units.
  const std::u16string wide = u"A\u00E9\u4E2D\U0001F600";
  EXPECT_EQ(Utf8ToWide(utf8), wide);
  EXPECT_EQ(WideToUtf8(wide), utf8);
  EXPECT_EQ(CodePageToWide(utf8, kCodePageAnsi), wide);
  EXPECT_EQ(WideToCodePage(wide, kCodePageAnsi), utf8);
  EXPECT_EQ(Utf8ToWide(""), u"");
  EXPECT_EQ(WideToUtf8(u""), "");
}

TEST(TextConvert, StopsAtEmbeddedNul) {
  // The explicit length carries the NUL and the text after it into the string; without it the
  // constructor itself would stop at the NUL.
  EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), u"ab");
  EXPECT_EQ(WideToUtf8(std::u16string(u"ab\0cd", 5)), "ab");
  EXPECT_EQ(CodePageToWide(std::string("\xD6\xD0\0x", 4), kCodePageGbk), u"\u4E2D");
}

TEST(TextConvert, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string in;
    std::u16string want;
  } cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\x80z", u"a\uFFFDz"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate: E D is fine, A0 is not allowed after it
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE4\xB8", u"\uFFFD"},                  // truncated at the end
      {"\xE4\xB8z", u"\uFFFDz"},
  };
  // Where a valid prefix breaks off, as in E4 B8 before z, the prefix becomes one replacement and
  // z is kept. Bytes that cannot begin or continue a sequence get one each.
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.in), c.want);
  EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
  EXPECT_EQ(WideToUtf8(u"x" + std::u16string(1, char16_t(0xDC00))), "x\xEF\xBF\xBD");
}

TEST(TextConvert, ChineseCodePageThroughIconv) {
  const std::string gbk = "\xD6\xD0\xCE\xC4";  // two ideographs in GBK
  EXPECT_EQ(CodePageToWide(gbk, kCodePageGbk), u"\u4E2D\u6587");
  EXPECT_EQ(Utf8ToCodePage("\xE4\xB8\xAD\xE6\x96\x87", kCodePageGbk), gbk);
  EXPECT_EQ(CodePageToUtf8(gbk, kCodePageGbk), "\xE4\xB8\xAD\xE6\x96\x87");
  // A lone lead byte cannot be converted: nothing, never a partial text.
  EXPECT_EQ(CodePageToWide("\xD6\xD0\xD6", kCodePageGbk), u"");
  // A code page that does not exist converts nothing.
  EXPECT_EQ(CodePageToWide("abc", 12345), u"");
  EXPECT_EQ(WideToCodePage(u"abc", 12345), "");
}
