// Our own printf-style formatter for TE texts (see text_format.h for what it accepts).
#include "presentation/text_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "foundation/text_convert.h"
#include "presentation/instruction.h"

namespace Vantir {
namespace {

// ParseSpec checks both limits after each digit, so its int sums stay small: 255 * 10 + 9 at most
// for the width. The buffer in FormatFixed also rests on the precision limit: 309 digits, a point
// and 64 decimals make 374 of its 400 characters.
constexpr int kMaxWidth = 255;
constexpr int kMaxPrecision = 64;

struct Spec {
  bool left = false;   // '-'
  bool plus = false;   // '+'
  bool space = false;  // ' '
  bool zero = false;   // '0'
  int width = 0;
  int precision = -1;  // -1: not given
  char conversion = 0;
};

std::string_view TrimSpaces(std::string_view s) {
  size_t b = s.find_first_not_of(kWhitespace);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(kWhitespace) - b + 1);
}

// Leading decimal digits with an optional sign; 0 without digits. Saturates at the int64 range.
int64_t WholeNumberOf(std::string_view s) {
  s = TrimSpaces(s);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  uint64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    // Checked before multiplying: up to this bound v * 10 + 9 still fits in 64 bits. Past it v is
    // pinned to the maximum, which the two returns below turn into the int64 limit of the right
    // sign.
    if (v > (UINT64_MAX - 9) / 10) {
      v = UINT64_MAX;
      break;
    }
    v = v * 10 + static_cast<uint64_t>(s[i] - '0');
  }
  // Magnitudes above INT64_MAX are sorted out before the cast, as they have no positive int64 to
  // negate; 2^63 itself correctly becomes INT64_MIN.
  if (negative) return v > uint64_t{INT64_MAX} ? INT64_MIN : -static_cast<int64_t>(v);
  return v > uint64_t{INT64_MAX} ? INT64_MAX : static_cast<int64_t>(v);
}

// A decimal number in the "C" locale; 0 when the text does not begin with one.
double DecimalOf(std::string_view s) {
  s = TrimSpaces(s);
  // std::from_chars takes a leading '-' but not a '+'. It also reads "inf" and "nan", so
  // FormatFixed can meet both.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  double v = 0.0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) return (!s.empty() && s[0] == '-') ? -HUGE_VAL : HUGE_VAL;
  if (r.ec != std::errc()) return 0.0;
  return v;
}

// Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so a two-byte letter fills
// one column of the width, not two.
size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// Writes sign + body padded to the width: spaces on the left (or right with '-'), or zeros between
// sign and body with '0'.
void Pad(std::string& out, const Spec& spec, std::string_view sign, std::string_view body, bool zeroAllowed) {
  size_t len = sign.size() + Utf8Length(body);
  size_t fill = static_cast<size_t>(spec.width) > len ? static_cast<size_t>(spec.width) - len : 0;
  // Tested before '0', so '-' wins when both flags are given: zeros put after a number would
  // change its value.
  if (spec.left) {
    out.append(sign);
    out.append(body);
    out.append(fill, ' ');
  } else if (spec.zero && zeroAllowed) {
    out.append(sign);
    out.append(fill, '0');
    out.append(body);
  } else {
    out.append(fill, ' ');
    out.append(sign);
    out.append(body);
  }
}

std::string_view SignOf(bool negative, const Spec& spec) {
  if (negative) return "-";
  if (spec.plus) return "+";
  if (spec.space) return " ";
  return {};
}

void FormatWhole(std::string& out, const Spec& spec, std::string_view arg) {
  int64_t v = WholeNumberOf(arg);
  // Subtracting in unsigned arithmetic gives INT64_MIN its magnitude 2^63, which negating the
  // int64 could not represent.
  uint64_t magnitude = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::array<char, 24> digits;
  auto r = std::to_chars(digits.data(), digits.data() + digits.size(), magnitude);
  std::string body(digits.data(), r.ptr);
  if (spec.precision >= 0) {
    // The precision is the least number of digits; a zero with precision 0 prints no digit.
    if (spec.precision == 0 && magnitude == 0) body.clear();
    if (body.size() < static_cast<size_t>(spec.precision)) body.insert(0, spec.precision - body.size(), '0');
  }
  // A given precision switches zero padding off: "%05.3d" with 7 makes the body "007" and puts two
  // spaces before it, not two zeros.
  Pad(out, spec, SignOf(v < 0, spec), body, spec.precision < 0);
}

void FormatFixed(std::string& out, const Spec& spec, std::string_view arg) {
  double v = DecimalOf(arg);
  // signbit rather than v < 0 keeps the minus of a negative zero, so "-0" under "%.1f" prints
  // "-0.0".
  bool negative = std::signbit(v);
  double magnitude = std::fabs(v);
  std::string body;
  if (std::isnan(v)) {
    body = spec.conversion == 'F' ? "NAN" : "nan";
  } else if (std::isinf(v)) {
    body = spec.conversion == 'F' ? "INF" : "inf";
  } else {
    // Room for 309 integer digits, the point and kMaxPrecision decimals.
    std::array<char, 400> buf;
    int precision = spec.precision < 0 ? 6 : spec.precision;
    auto r = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude, std::chars_format::fixed, precision);
    if (r.ec != std::errc()) return;
    body.assign(buf.data(), r.ptr);
  }
  // "%03.0lf" with "7.4" rounds to the body "7" and is filled to "007"; infinity and NaN are
  // filled with spaces even under '0'.
  Pad(out, spec, SignOf(negative, spec), body, std::isfinite(v));
}

void FormatString(std::string& out, const Spec& spec, std::string_view arg) {
  // The precision counts bytes, while Pad counts characters for the width. With "%.1s" a single
  // two-byte letter is backed up to length 0 and prints nothing, rather than half a letter.
  if (spec.precision >= 0 && arg.size() > static_cast<size_t>(spec.precision)) {
    // Cut at the precision, but never inside a UTF-8 character.
    size_t n = static_cast<size_t>(spec.precision);
    while (n > 0 && (static_cast<uint8_t>(arg[n]) & 0xC0) == 0x80) --n;
    arg = arg.substr(0, n);
  }
  Pad(out, spec, {}, arg, false);
}

// Parses the conversion after a '%' at format[i]; i ends on the conversion character.
bool ParseSpec(std::string_view f, size_t& i, Spec& spec) {
  // Flags come in any order and may repeat. A leading 0 is taken here, never as a width digit:
  // "%03.0lf" gives the zero flag, width 3, precision 0 and, after the skipped l, conversion 'f'.
  for (++i; i < f.size(); ++i) {
    char c = f[i];
    if (c == '-') spec.left = true;
    else if (c == '+') spec.plus = true;
    else if (c == ' ') spec.space = true;
    else if (c == '0') spec.zero = true;
    else break;
  }
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
    spec.width = spec.width * 10 + (f[i] - '0');
    if (spec.width > kMaxWidth) return false;
  }
  if (i < f.size() && f[i] == '.') {
    spec.precision = 0;
    for (++i; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) {
      spec.precision = spec.precision * 10 + (f[i] - '0');
      if (spec.precision > kMaxPrecision) return false;
    }
  }
  // Length modifiers say how the C library would fetch the argument; ours come as text.
  if (i < f.size() && (f[i] == 'h' || f[i] == 'l')) {
    char m = f[i++];
    if (i < f.size() && f[i] == m) ++i;
  } else if (i < f.size() && f[i] == 'L') {
    ++i;
  }
  if (i >= f.size()) return false;
  // A '*' is no digit, so it ends up here as the conversion and is refused like an unknown letter.
  spec.conversion = f[i];
  switch (spec.conversion) {
    case 'd':
    case 'i':
    case 'f':
    case 'F':
    case 's':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool FormatInstructionText(std::string_view format, const std::vector<std::string>& args, std::string& out) {
  out.clear();
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    Spec spec;
    // ParseSpec leaves i on the conversion character and the loop's ++i steps past it. A refusal
    // drops the text built so far, so callers never see a half-filled text.
    if (!ParseSpec(format, i, spec) || next >= args.size()) {
      out.clear();
      return false;
    }
    const std::string& arg = args[next++];
    switch (spec.conversion) {
      case 'd':
      case 'i': FormatWhole(out, spec, arg); break;
      case 'f':
      case 'F': FormatFixed(out, spec, arg); break;
      default: FormatString(out, spec, arg); break;
    }
  }
  return true;
}

bool FormatTEText(const InstTE& te, const AttributeText& lookup, std::string& out) {
  out.clear();
  std::string_view format = te.text;
  while (!format.empty() && format.front() == '\'') format.remove_prefix(1);
  while (!format.empty() && format.back() == '\'') format.remove_suffix(1);

  // All arguments are gathered before formatting, so one missing attribute fails the whole text
  // even when the format has no conversion for it.
  std::vector<std::string> args;
  for (const std::string& element : te.attributes) {
    if (!element.empty() && element.front() == '\'') {
      std::string_view literal = element;
      while (!literal.empty() && literal.front() == '\'') literal.remove_prefix(1);
      while (!literal.empty() && literal.back() == '\'') literal.remove_suffix(1);
      args.emplace_back(literal);
      continue;
    }
    // A quoted list of acronyms ("OBJNAM,INFORM") arrives as one element: one argument each.
    std::string_view rest = element;
    while (!rest.empty()) {
      size_t comma = rest.find(',');
      std::string_view acronym = TrimSpaces(rest.substr(0, comma));
      rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
      if (acronym.empty()) continue;
      std::string value;
      if (!lookup || !lookup(acronym, value)) return false;
      args.push_back(std::move(value));
    }
  }
  return FormatInstructionText(format, args, out);
}

void FormatChartText(std::string_view format, const std::vector<std::string>& values, std::string& out) {
  out.clear();
  while (!format.empty() && format.front() == '\'') format.remove_prefix(1);
  while (!format.empty() && format.back() == '\'') format.remove_suffix(1);
  if (format.empty()) return;
  bool anyValue = false;
  for (const std::string& v : values) anyValue = anyValue || !v.empty();
  // An empty `values` ends here too, so a format of plain text yields nothing without a value to
  // go with it.
  if (!anyValue) return;

  // Wider than what FormatInstructionText accepts, so an unsupported conversion such as %x is
  // still recognised as one: it uses up its value and the text after it goes on.
  constexpr std::string_view kConversions = "cCdiouxXeEfgGnpsS";
  constexpr size_t kMaxPiece = 31;
  size_t next = 0;  // next value
  size_t at = 0;    // position in the format
  while (at < format.size()) {
    const size_t percent = format.find('%', at);
    if (percent == std::string_view::npos) break;
    if (next >= values.size()) break;  // values ran out: the rest stays as written
    out.append(format.substr(at, percent - at));
    const size_t letter = format.find_first_of(kConversions, percent + 1);
    if (letter == std::string_view::npos) return;  // no conversion: the rest is dropped
    const std::string& value = values[next++];
    const char conversion = format[letter];
    if (conversion == 's' || conversion == 'S') {
      out.append(value);
    } else if (!value.empty()) {
      std::string piece;
      // Each conversion goes through alone with its own value: "clr %4.1lf m" with "12.34" appends
      // "clr ", then "12.3", and " m" follows after the loop. A refusal costs this piece only.
      if (FormatInstructionText(format.substr(percent, letter - percent + 1), {value}, piece)) {
        out.append(piece.substr(0, kMaxPiece));
      }
    }
    at = letter + 1;
  }
  out.append(format.substr(at));
}

}  // namespace Vantir
