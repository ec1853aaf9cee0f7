// Text helpers: conversions, trimming, splitting, key/value lists, percent-encoding, hexadecimal.
#include "foundation/text_convert.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Vantir {

namespace {

// Text moves between encodings by way of UTF-16: CodePageToWide decodes, WideToCodePage encodes,
// and the remaining conversions chain those two. UTF-8 takes the hand-written decoder and encoder,
// which replace bad input and carry on; other code pages take iconv, where one bad character
// empties the whole result. Trimming feeds the splitter, which the key/value parser runs twice,
// first for entries and then within each entry.
constexpr char16_t kReplacement = 0xFFFD;

// strchr also finds the terminating NUL of `set`, so without the second test a NUL byte in the
// string would count as a member of every set.
bool InSet(char c, const char* set) { return std::strchr(set, c) != nullptr && c != '\0'; }

// Appends the UTF-16 form of code point `cp` (which must be a valid scalar value).
void PutUtf16(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten, 0x200, give
    // 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

// Each continuation byte carries six bits and the lead byte the rest: U+20AC becomes E2 82 AC.
// Surrogates are not checked here; EncodeUtf8 replaces unpaired ones before calling.
void PutUtf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes UTF-8 up to the first NUL. Each maximal ill-formed subsequence becomes one U+FFFD
// (overlong forms, encoded surrogates and values above U+10FFFF are ill-formed).
std::u16string DecodeUtf8(const std::string& s) {
  std::u16string out;
  const size_t n = s.size();
  // One unit per byte is always enough: even a four-byte sequence yields only two units.
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0) break;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int len = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only begin overlong forms, so they fall to the last branch together with
    // stray continuation bytes and F5 to FF.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
      // After E0 a second byte under A0 would encode a value below 0x800; after ED one above 9F
      // would encode a surrogate.
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
      // After F0 a second byte under 90 would encode a value below 0x10000; after F4 one above 8F
      // would pass U+10FFFF.
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 1; k < len; ++k, ++j) {
      const unsigned char t = j < n ? static_cast<unsigned char>(s[j]) : 0;
      const unsigned char tlo = k == 1 ? lo : 0x80, thi = k == 1 ? hi : 0xBF;
      // A sequence cut off by the end of the string fails like a wrong byte. The offending byte is
      // not consumed: E2 41 gives U+FFFD and then 'A'. Since j is at least i + 1, the outer loop
      // still advances.
      if (j >= n || t < tlo || t > thi) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (t & 0x3F);
    }
    if (!ok) {
      out.push_back(kReplacement);
      i = j;  // resume at the byte that broke the sequence
      continue;
    }
    PutUtf16(cp, out);
    i = j;
  }
  return out;
}

// Encodes UTF-16 up to the first NUL; unpaired surrogates become U+FFFD.
std::string EncodeUtf8(const std::u16string& s) {
  std::string out;
  out.reserve(s.size() * 3 / 2 + 1);
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    char32_t c = s[i];
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // The reverse of PutUtf16: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    PutUtf8(c, out);
  }
  return out;
}

bool IsUtf8CodePage(int codePage) { return codePage == kCodePageAnsi || codePage == kCodePageUtf8; }

std::string IconvName(int codePage) {
  // GB18030 extends GBK, so encoding to 936 can also produce four-byte codes for characters that
  // GBK lacks.
  if (codePage == 936 || codePage == 54936) return "GB18030";
  char name[24];
  std::snprintf(name, sizeof name, "CP%d", codePage);
  return name;
}

// Runs iconv over the whole input; false on any failure (unknown code page, bad input).
bool IconvAll(const char* to, const char* from, const char* in, size_t inLen, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.assign(inLen * 4 + 16, '\0');
  char* src = const_cast<char*>(in);
  size_t srcLeft = inLen;
  size_t used = 0;
  bool ok = true;
  while (true) {
    // Recomputed on every turn, because the resize below may move the buffer.
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t r = srcLeft ? iconv(cd, &src, &srcLeft, &dst, &dstLeft) : iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    // Updated before the result is examined: iconv may have written part of the output when it
    // stops with E2BIG, and the next turn continues after those bytes.
    used = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) {
      if (srcLeft == 0) break;
      continue;
    }
    // A full buffer is the only error worth a retry; an invalid or truncated sequence ends the
    // conversion.
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    ok = false;
    break;
  }
  iconv_close(cd);
  if (!ok) {
    out.clear();
    return false;
  }
  out.resize(used);
  return true;
}

}  // namespace

// The static makes a single shared locale that lives as long as the process, so callers must not
// free it.
locale_t ClassicNumericLocale() {
  static const locale_t loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

bool IsAsciiDigit(unsigned int c) { return c >= '0' && c <= '9'; }

void TrimLeft(std::string& s, const char* set) {
  if (!set || s.empty()) return;
  size_t i = 0;
  while (i < s.size() && InSet(s[i], set)) ++i;
  s.erase(0, i);
}

void TrimRight(std::string& s, const char* set) {
  if (!set || s.empty()) return;
  size_t n = s.size();
  while (n > 0 && InSet(s[n - 1], set)) --n;
  s.resize(n);
}

void TrimSpace(std::string& s) {
  TrimLeft(s, kWhitespace);
  TrimRight(s, kWhitespace);
}

void TrimSpaceW(std::u16string& s) {
  // The range from tab to carriage return plus the space matches kWhitespace; wider Unicode spaces
  // such as U+3000 stay.
  auto ws = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
  size_t b = 0, e = s.size();
  while (b < e && ws(s[b])) ++b;
  while (e > b && ws(s[e - 1])) --e;
  s = s.substr(b, e - b);
}

int SplitString(const std::string& text, const std::string& sep, bool dropEmpty, std::vector<std::string>& out) {
  // An empty separator would match at `start` without moving it, and the loop would never end.
  if (text.empty() || sep.empty()) return 0;
  int count = 0;
  size_t start = 0;
  while (true) {
    const size_t hit = text.find(sep, start);
    std::string piece = text.substr(start, hit == std::string::npos ? std::string::npos : hit - start);
    // Trimming comes before the emptiness test, so "a, ,b" split at "," yields two pieces with
    // `dropEmpty` and three without.
    TrimSpace(piece);
    if (!dropEmpty || !piece.empty()) {
      out.push_back(std::move(piece));
      ++count;
    }
    if (hit == std::string::npos) break;
    start = hit + sep.size();
  }
  return count;
}

int SplitNonEmpty(const std::string& text, std::vector<std::string>& out, const std::string& sep) {
  return SplitString(text, sep, true, out);
}

void ParseKeyValueList(const std::string& text, const std::string& entrySep, const std::string& kvSep,
                       std::unordered_map<std::string, std::string>& out) {
  std::vector<std::string> entries;
  SplitString(text, entrySep, true, entries);
  for (const std::string& entry : entries) {
    std::vector<std::string> kv;
    // Empty pieces are kept here so that "k=" still counts as a key with an empty value, while
    // "a=b=c" makes three pieces and is skipped.
    SplitString(entry, kvSep, false, kv);
    if (kv.size() == 2) out[kv[0]] = kv[1];
  }
}

std::string WideToCodePage(const std::u16string& s, int codePage) {
  if (s.empty()) return {};
  if (IsUtf8CodePage(codePage)) return EncodeUtf8(s);
  // iconv works by length and would convert past a NUL, so the end is found first.
  size_t n = 0;
  while (n < s.size() && s[n] != 0) ++n;
  std::string out;
  if (!IconvAll(IconvName(codePage).c_str(), "UTF-16LE", reinterpret_cast<const char*>(s.data()), n * 2, out))
    return {};
  return out;
}

std::u16string CodePageToWide(const std::string& s, int codePage) {
  if (s.empty()) return {};
  if (IsUtf8CodePage(codePage)) return DecodeUtf8(s);
  const size_t n = std::strlen(s.c_str());
  std::string bytes;
  if (!IconvAll("UTF-16LE", IconvName(codePage).c_str(), s.data(), n, bytes)) return {};
  // Units are rebuilt from low and high byte, whatever the host's byte order: AC 20 gives 0x20AC.
  std::u16string out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                   (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  return out;
}

std::string WideToUtf8(const std::u16string& s) { return WideToCodePage(s, kCodePageUtf8); }
std::u16string Utf8ToWide(const std::string& s) { return CodePageToWide(s, kCodePageUtf8); }
std::string CodePageToUtf8(const std::string& s, int codePage) { return WideToUtf8(CodePageToWide(s, codePage)); }
std::string Utf8ToCodePage(const std::string& s, int codePage) { return WideToCodePage(Utf8ToWide(s), codePage); }

std::string UrlEncode(const std::string& s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() * 3);
  // The unsigned type keeps bytes from 0x80 up from becoming negative table indexes; C3 gives
  // "%c3".
  for (unsigned char c : s) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

void BytesToHex(const void* data, size_t count, std::string& out) {
  if (count == 0 || data == nullptr) return;
  static const char kHex[] = "0123456789ABCDEF";
  const unsigned char* p = static_cast<const unsigned char*>(data);
  // Built apart and appended last, so `data` may point into `out` itself.
  std::string digits(count * 2, '\0');
  for (size_t i = 0; i < count; ++i) {
    digits[2 * i] = kHex[p[i] >> 4];
    digits[2 * i + 1] = kHex[p[i] & 15];
  }
  out += digits;
}

void HexToBytes(const std::string& hex, std::string& out) {
  auto nibble = [](char c) -> unsigned {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
  };
  // "4A7" gives the single byte 0x4A, and "G1" gives 0x01.
  const size_t pairs = hex.size() / 2;
  out.reserve(out.size() + pairs);
  for (size_t i = 0; i < pairs; ++i)
    out.push_back(static_cast<char>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1])));
}

}  // namespace Vantir
