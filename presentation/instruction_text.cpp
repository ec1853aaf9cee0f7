// Parsers of the own and the S-52 text forms of display instructions.
#include "presentation/instruction_text.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text_convert.h"
#include "presentation/library_index.h"

namespace Vantir {
namespace {

// Parses semicolon-separated statements into instructions appended to the caller's list, which is
// not cleared first. ParseStatements cuts the text into a two-character key and comma-split
// arguments and hands both to OwnStatement or S52Statement. The two share the symbol, line,
// pattern and procedure builders but read texts and fill opacity differently, and only the own
// form knows DP and SL. Names are resolved to library indexes on the way. A statement that no
// builder accepts adds nothing, without an error, and parsing goes on with the next one.
std::string_view Trim(std::string_view s, std::string_view set) {
  size_t b = s.find_first_not_of(set);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(set);
  return s.substr(b, e - b + 1);
}

// Pieces between commas, each trimmed of white space; empty pieces are dropped.
std::vector<std::string> SplitArguments(std::string_view args) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= args.size()) {
    size_t comma = args.find(',', start);
    if (comma == std::string_view::npos) comma = args.size();
    std::string_view piece = Trim(args.substr(start, comma - start), kWhitespace);
    // Dropping an empty piece moves later ones forward: "SOLD,,CHBLK" gives two pieces, which
    // AddSimpleLine then rejects by count.
    if (!piece.empty()) pieces.emplace_back(piece);
    // After the last piece comma equals args.size(), so start passes the end and the loop stops.
    start = comma + 1;
  }
  return pieces;
}

// atoi: optional sign, then digits up to the first other character; 0 without digits. Saturates
// instead of overflowing; callers keep the low-order bits of the field's width.
int64_t AtoI(std::string_view s) {
  s = Trim(s, kWhitespace);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t v = 0;
  // Below this limit v * 10 + 9 still fits in 64 bits. Once v reaches it, further digits are
  // skipped but still walked over, and the negation at the end cannot overflow either.
  constexpr int64_t kLimit = INT64_MAX / 10 - 10;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (v < kLimit) v = v * 10 + (s[i] - '0');
  }
  return negative ? -v : v;
}

// atof in the "C" locale, narrowed to a float (out-of-range values become infinities).
float AtoF(std::string_view s) {
  s = Trim(s, kWhitespace);
  // from_chars does not accept a leading plus sign, which atof does.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  double v = 0.0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // from_chars leaves v untouched on a range error, so the sign has to come from the text.
  if (r.ec == std::errc::result_out_of_range) {
    v = (!s.empty() && s[0] == '-') ? -HUGE_VAL : HUGE_VAL;
  } else if (r.ec != std::errc()) {
    v = 0.0;
  }
  // Converting a double beyond the float range is undefined, so such values are caught before the
  // cast: 1e39 becomes infinity.
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -INFINITY;
  return static_cast<float>(v);
}

template <typename T>
T Low(std::string_view s) {
  // Going through uint64_t makes the narrowing keep the low bits: as uint8_t, 300 gives 44 and -1
  // gives 255; as int8_t, 200 gives -56.
  return static_cast<T>(static_cast<uint64_t>(AtoI(s)));
}

// Removes whole runs of apostrophes at either end and does not ask for a matching pair.
std::string_view StripApostrophes(std::string_view s) { return Trim(s, "'"); }

bool StartsWithApostrophe(const std::string& s) { return !s.empty() && s.front() == '\''; }
bool EndsWithApostrophe(const std::string& s) { return !s.empty() && s.back() == '\''; }

// Joins pieces first+1 .. last onto pieces[first] with single commas and erases them.
void JoinPieces(std::vector<std::string>& pieces, size_t first, size_t last) {
  // Needs first <= last < pieces.size(); with first == last nothing changes. The pieces were
  // trimmed earlier, so 'a, b' comes back as 'a,b', without the space.
  for (size_t k = first + 1; k <= last; ++k) {
    pieces[first] += ',';
    pieces[first] += pieces[k];
  }
  pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(first + 1), pieces.begin() + static_cast<std::ptrdiff_t>(last + 1));
}

// ---- statements shared by both forms -----------------------------------------------------------

void AddSymbol(const std::vector<std::string>& a, const PresentationLibrary* lib, InstructionList& list) {
  if (a.empty() || a.size() > 2) return;
  int16_t symbol = SymbolIndexOf(lib, a[0]);
  // An unknown symbol drops the statement, whereas an unknown colour elsewhere in these builders
  // is stored as the lookup returned it.
  if (symbol < 0) return;
  // The second argument picks the kind: a number gives a fixed rotation, a six-character word
  // names the rotating attribute, anything else adds nothing. The number test comes first, so
  // "123.45", also six characters long, is an angle.
  if (a.size() == 1) {
    auto sy = std::make_unique<InstSY>();
    sy->symbol = symbol;
    list.push_back(std::move(sy));
  } else if (IsNumberText(a[1])) {
    auto syd = std::make_unique<InstSYD>();
    syd->symbol = symbol;
    syd->rotation = AtoF(a[1]);
    list.push_back(std::move(syd));
  } else if (a[1].size() == 6) {
    auto sya = std::make_unique<InstSYA>();
    sya->symbol = symbol;
    sya->rotationAttribute = a[1];
    list.push_back(std::move(sya));
  }
}

void AddSimpleLine(const std::vector<std::string>& a, const PresentationLibrary* lib, InstructionList& list) {
  if (a.size() != 3) return;
  auto ls = std::make_unique<InstLS>();
  // Every word other than DASH and DOTT, misspellings included, means a solid line.
  ls->pattern = a[0] == "DASH" ? 1 : a[0] == "DOTT" ? 2 : 0;
  ls->width = Low<uint8_t>(a[1]);
  ls->colour = ColourIndexOf(lib, a[2]);
  list.push_back(std::move(ls));
}

void AddComplexLine(const std::vector<std::string>& a, const PresentationLibrary* lib, InstructionList& list) {
  if (a.size() != 1) return;
  int16_t index = LineStyleIndexOf(lib, a[0]);
  if (index < 0) return;
  auto lc = std::make_unique<InstLC>();
  lc->lineStyle = index;
  list.push_back(std::move(lc));
}

void AddPattern(const std::vector<std::string>& a, const PresentationLibrary* lib, InstructionList& list) {
  if (a.empty()) return;
  // Only the first argument is read; further ones are ignored instead of rejecting the statement.
  int16_t index = PatternIndexOf(lib, a[0]);
  if (index < 0) return;
  auto ap = std::make_unique<InstAP>();
  ap->areaPattern = index;
  list.push_back(std::move(ap));
}

void AddProcedure(const std::vector<std::string>& a, InstructionList& list) {
  if (a.size() != 1) return;
  // Only the first six characters count, so WRECKS05 resolves to the same id as WRECKS, 28.
  uint8_t id = ProcedureIdOf(a[0]);
  if (id == 0) return;
  auto cs = std::make_unique<InstCS>();
  cs->procedure = id;
  list.push_back(std::move(cs));
}

// ---- own form -----------------------------------------------------------------------------------

// The twelve fields from pointSize to textGroup, starting at a[at].
void FillTextFields(InstTX& tx, const std::vector<std::string>& a, size_t at, const PresentationLibrary* lib) {
  // The caller must have checked that a[at + 11] exists; nothing is tested here.
  tx.pointSize = Low<int16_t>(a[at]);
  tx.hJust = Low<uint8_t>(a[at + 1]);
  tx.vJust = Low<uint8_t>(a[at + 2]);
  tx.extraParam = Low<uint8_t>(a[at + 3]);
  tx.fontStyle = Low<uint8_t>(a[at + 4]);
  tx.wrap = Low<uint8_t>(a[at + 5]);
  tx.xOffset = Low<int8_t>(a[at + 6]);
  tx.yOffset = Low<int8_t>(a[at + 7]);
  tx.halo = Low<uint8_t>(a[at + 8]);
  // The halo colour's place must be filled even when halo is 0, because an empty piece would be
  // dropped and shift the fields after it.
  tx.haloColour = tx.halo != 0 ? ColourIndexOf(lib, a[at + 9]) : int16_t{0};
  tx.colour = ColourIndexOf(lib, a[at + 10]);
  tx.textGroup = Low<int32_t>(a[at + 11]);
}

void OwnStatement(std::string_view key, const std::vector<std::string>& a, const PresentationLibrary* lib,
                  InstructionList& list) {
  if (key == "TX") {
    // One text and twelve fields. The text keeps its apostrophes, which tell a literal from an
    // acronym.
    if (a.size() != 13) return;
    auto tx = std::make_unique<InstTX>();
    tx->text = a[0];
    FillTextFields(*tx, a, 1, lib);
    list.push_back(std::move(tx));
  } else if (key == "TE") {
    if (a.size() <= 13) return;
    auto te = std::make_unique<InstTE>();
    te->text = a[0];
    // The fields are counted from the end, since the number of attributes varies. With 15 pieces
    // attrEnd is 3: a[1] and a[2] are attributes and the fields start at a[3].
    size_t attrEnd = a.size() - 12;
    te->attributes.assign(a.begin() + 1, a.begin() + static_cast<std::ptrdiff_t>(attrEnd));
    FillTextFields(*te, a, attrEnd, lib);
    list.push_back(std::move(te));
  } else if (key == "SY") {
    AddSymbol(a, lib, list);
  } else if (key == "LS") {
    AddSimpleLine(a, lib, list);
  } else if (key == "LC") {
    AddComplexLine(a, lib, list);
  } else if (key == "AC") {
    if (a.empty() || a.size() > 2) return;
    auto ac = std::make_unique<InstAC>();
    ac->colour = ColourIndexOf(lib, a[0]);
    // Here the argument is the alpha itself, not a transparency step as in the S-52 form.
    ac->alpha = a.size() == 2 ? Low<uint8_t>(a[1]) : uint8_t{255};
    list.push_back(std::move(ac));
  } else if (key == "AP") {
    AddPattern(a, lib, list);
  } else if (key == "CS") {
    AddProcedure(a, list);
  } else if (key == "DP") {
    if (a.size() != 1) return;
    auto dp = std::make_unique<InstDP>();
    dp->depthAttribute = a[0];
    list.push_back(std::move(dp));
  } else if (key == "SL") {
    if (a.size() != 4) return;
    auto sl = std::make_unique<InstSL>();
    sl->width = Low<uint8_t>(a[0]);
    sl->colour = ColourIndexOf(lib, a[1]);
    // Any other word gives 0, which stands for round in both cap and join.
    sl->cap = a[2] == "BUTT" ? 1 : a[2] == "SQUARE" ? 2 : 0;
    sl->join = a[3] == "MITER" ? 1 : a[3] == "BEVEL" ? 2 : 0;
    list.push_back(std::move(sl));
  }
}

// ---- S-52 form ----------------------------------------------------------------------------------

// HJUST, VJUST, SPACE, CHARS, XOFFS, YOFFS, COLOUR, DISPLAY starting at a[at].
void FillS52TextFields(InstTX& tx, const std::vector<std::string>& a, size_t at, const PresentationLibrary* lib) {
  int64_t h = AtoI(a[at]);
  // A value outside 1..3 leaves the default of InstTX, 3, in place; vJust is treated the same way.
  if (h >= 1 && h <= 3) tx.hJust = static_cast<uint8_t>(h);
  int64_t v = AtoI(a[at + 1]);
  if (v >= 1 && v <= 3) tx.vJust = static_cast<uint8_t>(v);
  tx.wrap = AtoI(a[at + 2]) == 3 ? 1 : 0;
  // CHARS is 'pwsNN...': font, weight ('6' bold), slant, then the body size in points.
  std::string_view chars = StripApostrophes(a[at + 3]);
  // '15110' leaves the style regular and gives 10 points from the characters after the third;
  // '16110' is the same size in bold. A string of three characters or fewer keeps both defaults.
  if (chars.size() > 3) {
    if (chars[1] == '6') tx.fontStyle = 1;
    tx.pointSize = Low<int16_t>(chars.substr(3));
  }
  tx.xOffset = Low<int8_t>(a[at + 4]);
  tx.yOffset = Low<int8_t>(a[at + 5]);
  tx.colour = ColourIndexOf(lib, a[at + 6]);
  tx.textGroup = Low<int32_t>(a[at + 7]);
}

void S52Text(std::vector<std::string>& a, const PresentationLibrary* lib, InstructionList& list) {
  if (a.size() > 9) {
    // The string held commas: glue it back together.
    size_t last = a.size() - 9;
    // With 11 pieces last is 2, so pieces 0 to 2 become one and nine remain: the text and eight
    // fields. Surplus pieces are accepted only when the apostrophes show that they belong to one
    // literal.
    if (!StartsWithApostrophe(a[0]) || !EndsWithApostrophe(a[last])) return;
    JoinPieces(a, 0, last);
  }
  if (a.size() != 9) return;
  auto tx = std::make_unique<InstTX>();
  tx->text = a[0];
  FillS52TextFields(*tx, a, 1, lib);
  list.push_back(std::move(tx));
}

void S52FormattedText(std::vector<std::string>& a, const PresentationLibrary* lib, InstructionList& list) {
  if (a.size() > 9) {
    // Quoted format strings and attribute lists may have been cut at their commas; the last eight
    // pieces are the numeric and colour fields and never take part.
    for (size_t i = 0; a.size() >= 8 && i < a.size() - 8; ++i) {
      // For '%s,%s','A','B' and eight fields there are 12 pieces. At i = 0 the closing apostrophe
      // is found in piece 1 and the two are joined; 'A' and 'B' close themselves, leaving 11
      // pieces.
      if (!StartsWithApostrophe(a[i])) continue;
      // Taken afresh on each pass, because every join shortens the vector and moves the first
      // field forward.
      size_t limit = a.size() - 8;
      size_t close = limit;
      for (size_t j = i; j < limit; ++j) {
        if (EndsWithApostrophe(a[j])) {
          close = j;
          break;
        }
      }
      // limit is the index of the first field, which the search never reaches, so it can stand for
      // "not found".
      if (close == limit) {
        // No closing piece: everything up to the fields is taken into the run.
        if (a.size() >= 9 && a.size() - 9 > i) JoinPieces(a, i, a.size() - 9);
      } else if (close > i) {
        JoinPieces(a, i, close);
      }
    }
  }
  // At least a format, one attribute and the eight fields. Checked after the joins, which may have
  // lowered the count.
  if (a.size() < 10) return;
  auto te = std::make_unique<InstTE>();
  te->text = a[0];
  size_t fields = a.size() - 8;
  // Attribute names arrive quoted, as in 'OBJNAM', and lose their outer apostrophes; the format in
  // a[0] keeps its own.
  for (size_t k = 1; k < fields; ++k) te->attributes.emplace_back(StripApostrophes(a[k]));
  FillS52TextFields(*te, a, fields, lib);
  list.push_back(std::move(te));
}

void S52Statement(std::string_view key, std::vector<std::string>& a, const PresentationLibrary* lib,
                  InstructionList& list) {
  if (key == "TX") {
    S52Text(a, lib, list);
  } else if (key == "TE") {
    S52FormattedText(a, lib, list);
  } else if (key == "SY") {
    AddSymbol(a, lib, list);
  } else if (key == "LS") {
    AddSimpleLine(a, lib, list);
  } else if (key == "LC") {
    AddComplexLine(a, lib, list);
  } else if (key == "AC") {
    if (a.empty() || a.size() > 2) return;
    auto ac = std::make_unique<InstAC>();
    ac->colour = ColourIndexOf(lib, a[0]);
    if (a.size() == 2) {
      static constexpr uint8_t kAlphaOfTransparency[4] = {255, 192, 128, 64};
      // The S-52 argument is a transparency step: 0 is opaque, 2 gives alpha 128, and a step
      // outside 0..3 counts as opaque.
      int64_t t = AtoI(a[1]);
      ac->alpha = (t >= 0 && t <= 3) ? kAlphaOfTransparency[t] : uint8_t{255};
    }
    list.push_back(std::move(ac));
  } else if (key == "AP") {
    AddPattern(a, lib, list);
  } else if (key == "CS") {
    AddProcedure(a, list);
  }
}

// Calls statement once per stretch between semicolons. An empty stretch gives an empty key, which
// matches no branch, and the last statement needs no closing semicolon.
template <typename Statement>
void ParseStatements(std::string_view text, Statement&& statement) {
  size_t pos = 0;
  while (pos < text.size()) {
    size_t semi = text.find(';', pos);
    std::string_view stmt = text.substr(pos, semi == std::string_view::npos ? std::string_view::npos : semi - pos);
    pos = semi == std::string_view::npos ? text.size() : semi + 1;
    // Not trimmed: a space after ';' makes a keyword that matches nothing.
    std::string_view key = stmt.substr(0, 2);
    std::vector<std::string> args;
    // The brackets are dropped by position, not checked: SY(BOYCAR01) has 12 characters, and the 8
    // from index 3 are the argument. SY() has only four and gets no arguments.
    if (stmt.size() > 4) args = SplitArguments(stmt.substr(3, stmt.size() - 4));
    statement(key, args);
  }
}

}  // namespace

// Tests the whole string, white space not allowed, without converting it. AddSymbol relies on it
// to tell an angle from an attribute name.
bool IsNumberText(std::string_view s) {
  if (s.empty()) return false;
  bool seenPoint = false;
  bool seenExp = false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') continue;
    if (c == '+' || c == '-') {
      // A sign may open the number or follow the exponent letter, as in 1e-5; the i == 0 test also
      // guards the look at s[i - 1].
      if (i == 0 || (s[i - 1] == 'e' || s[i - 1] == 'E')) continue;
      return false;
    }
    if (c == '.') {
      // Rejects a second point, a point inside the exponent and a lone ".".
      if (seenPoint || seenExp || s.size() == 1) return false;
      seenPoint = true;
      continue;
    }
    if (c == 'e' || c == 'E') {
      // The exponent letter can be neither first nor last, so "e5" and "5e" both fail.
      if (seenExp || i == 0 || i + 1 == s.size()) return false;
      seenExp = true;
      continue;
    }
    return false;
  }
  return true;
}

void ParseInstructionText(std::string_view text, const PresentationLibrary* lib, InstructionList& list) {
  ParseStatements(text, [&](std::string_view key, std::vector<std::string>& args) {
    OwnStatement(key, args, lib, list);
  });
}

void ParseS52InstructionText(std::string_view text, const PresentationLibrary* lib, InstructionList& list) {
  // The arguments are passed as a modifiable vector because the S-52 text parsers join pieces in
  // place.
  ParseStatements(text, [&](std::string_view key, std::vector<std::string>& args) {
    S52Statement(key, args, lib, list);
  });
}

}  // namespace Vantir
