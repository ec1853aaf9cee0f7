// Text helpers shared by the whole program: UTF-16/UTF-8/code-page conversion, trimming, splitting,
// key/value lists, URL percent-encoding and hexadecimal text. Free functions on owned strings;
// none reports an error (a failed conversion gives an empty string). Safe from any thread.
#pragma once

#include <locale.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vantir {

// The six characters every default trim removes.
inline constexpr const char* kWhitespace = "\t\n\v\f\r ";

// Code pages. 0 is the machine's "ANSI" code page, which is UTF-8 on this platform. 936 (and
// 54936) are the Chinese GBK/GB18030 code pages, converted through iconv; other numbers are tried
// as iconv's "CP<n>".
inline constexpr int kCodePageAnsi = 0;
inline constexpr int kCodePageGbk = 936;
inline constexpr int kCodePageUtf8 = 65001;

bool IsAsciiDigit(unsigned int c);

// The "C" numeric locale, made once: numbers are read with a point as decimal separator through it
// (strtod_l) whatever the process locale says.
locale_t ClassicNumericLocale();

// Remove leading (trailing) characters found in `set`. A null set or an empty string leaves the
// string as it is.
void TrimLeft(std::string& s, const char* set);
void TrimRight(std::string& s, const char* set);
void TrimSpace(std::string& s);
void TrimSpaceW(std::u16string& s);

// Appends the pieces of `text` between non-overlapping occurrences of `sep`, each trimmed of
// whitespace; empty pieces are skipped when `dropEmpty` is set. Returns how many were appended.
// An empty text or separator appends nothing.
int SplitString(const std::string& text, const std::string& sep, bool dropEmpty, std::vector<std::string>& out);
int SplitNonEmpty(const std::string& text, std::vector<std::string>& out, const std::string& sep);

// Adds "key<kvSep>value" entries separated by `entrySep` to `out` (the last occurrence of a key
// wins; entries that are not exactly one key and one value are skipped; `out` is not cleared).
void ParseKeyValueList(const std::string& text, const std::string& entrySep, const std::string& kvSep,
                       std::unordered_map<std::string, std::string>& out);

// Conversions. The source is taken up to its first NUL. Malformed UTF-8 or unpaired surrogates
// become U+FFFD; a code page that cannot convert the text gives an empty string.
std::string WideToCodePage(const std::u16string& s, int codePage);
std::u16string CodePageToWide(const std::string& s, int codePage);
std::string WideToUtf8(const std::u16string& s);
std::u16string Utf8ToWide(const std::string& s);
std::string CodePageToUtf8(const std::string& s, int codePage);
std::string Utf8ToCodePage(const std::string& s, int codePage);

// Percent-encoding for query strings: unreserved ASCII is kept, space becomes '+', every other byte
// becomes "%xx" in lower-case hexadecimal.
std::string UrlEncode(const std::string& s);

// Appends two upper-case hexadecimal digits per byte.
void BytesToHex(const void* data, size_t count, std::string& out);
// Appends one byte per pair of characters (an odd last character is ignored; a character that is
// not a hexadecimal digit counts as 0).
void HexToBytes(const std::string& hex, std::string& out);

}  // namespace Vantir
