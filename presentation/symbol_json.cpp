// JSON form of symbols, line styles and patterns: one object per element, strokes as nested objects,
// a path's program as one short text such as "M10,20;L30,20,30,40;Z". Readers answer false and never
// let a JSON exception escape.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "presentation/area_patterns.h"
#include "presentation/symbols.h"

namespace Vantir {

namespace {

using json = nlohmann::json;

// Splits at `sep`, trims white space from every piece and drops empty pieces.
std::vector<std::string> SplitTrim(const std::string& text, char sep) {
  // Dropping empty pieces means "10,,20" and "10, 20," both give two pieces, so callers that count
  // pieces accept stray separators. No returned piece is ever empty.
  std::vector<std::string> out;
  size_t start = 0;
  // Using <= lets a text that ends in the separator make one last pass with an empty piece, which
  // is dropped; end + 1 then passes the size and ends the loop.
  while (start <= text.size()) {
    size_t end = text.find(sep, start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    const char* ws = " \t\n\r\v\f";
    size_t a = piece.find_first_not_of(ws);
    if (a != std::string::npos) {
      size_t b = piece.find_last_not_of(ws);
      out.push_back(piece.substr(a, b - a + 1));
    }
    start = end + 1;
  }
  return out;
}

// Decimal integer by its leading digits (optional sign), 0 without digits, saturating to int32.
int32_t ParseInt(const std::string& text) {
  // strchr also matches the terminating zero of its list, so an embedded NUL has to be excluded by
  // hand.
  size_t i = 0;
  while (i < text.size() && std::strchr(" \t\n\r\v\f", text[i]) && text[i] != '\0') ++i;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Holding the value at 2147483648 keeps the 64-bit product from overflowing on long digit runs
    // and still lets "-2147483648" come out exactly; the positive case is cut to INT_MAX below.
    if (v > int64_t{INT_MAX} + 1) v = int64_t{INT_MAX} + 1;
  }
  if (neg) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  return static_cast<int32_t>(v);
}

// Keeps the low 16 bits instead of saturating: "40000" becomes -25536 and "65535" becomes -1. To8
// does the same with 8 bits, so "300" becomes 44.
int16_t To16(const std::string& t) { return static_cast<int16_t>(static_cast<uint16_t>(ParseInt(t))); }
uint8_t To8(const std::string& t) { return static_cast<uint8_t>(ParseInt(t)); }

// x and y are written only once both parts are present, so a false answer leaves them as they
// were.
bool ParsePair(const json& j, const char* key, int16_t& x, int16_t& y) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string()) return false;
  std::vector<std::string> parts = SplitTrim(it->get<std::string>(), ',');
  if (parts.size() != 2) return false;
  x = To16(parts[0]);
  y = To16(parts[1]);
  return true;
}

// The pieces joined by ",".
std::string Joined(std::initializer_list<std::string> pieces) {
  std::string out;
  for (const std::string& p : pieces) {
    // The second test compares addresses so that an empty first piece still gets its comma;
    // without it the positions of the later parts would shift.
    if (!out.empty() || &p != pieces.begin()) out.push_back(',');
    out.append(p);
  }
  return out;
}

std::string Pair(int x, int y) { return Joined({std::to_string(x), std::to_string(y)}); }

// Appends to two parallel streams: opcodes with their parameter bytes in ops, numbers in xy. A
// false answer may leave both partly filled, and SkPath::FromJson clears them.
// "M10,20;L30,20,30,40;Z" gives the opcodes M, L, 2, Z and the coordinates 10, 20, 30, 20, 30, 40.
bool ParsePathText(const std::string& text, std::vector<uint8_t>& ops, std::vector<int16_t>& xy) {
  for (const std::string& command : SplitTrim(text, ';')) {
    // Indexing is valid because SplitTrim returns no empty piece.
    char letter = command[0];
    if (letter < 'A' || letter > 'Z') return false;
    if (letter == 'Z') {
      if (command != "Z") return false;
      ops.push_back(kOpClose);
      continue;
    }
    std::string rest = command;
    EraseFirstChar(rest);
    std::vector<std::string> nums = SplitTrim(rest, ',');
    size_t n = nums.size();
    switch (letter) {
      case 'M':
      case 'C':
      case 'Q':
      case 'E': {
        size_t want = letter == 'M' ? 2 : letter == 'C' ? 6 : 4;
        if (n != want) return false;
        ops.push_back(static_cast<uint8_t>(letter));
        for (const auto& s : nums) xy.push_back(To16(s));
        break;
      }
      case 'L': {
        if (n % 2 != 0) return false;
        size_t points = n / 2;
        // The point count is a single byte, so a long line is cut into runs: 300 points become a
        // run of 255 and a run of 45. The coordinates stay one unbroken sequence, which lets them
        // be appended after the loop. An "L" without numbers adds nothing.
        while (points > 0) {
          size_t step = std::min<size_t>(points, 255);
          ops.push_back(kOpLine);
          ops.push_back(static_cast<uint8_t>(step));
          points -= step;
        }
        for (const auto& s : nums) xy.push_back(To16(s));
        break;
      }
      case 'A':
        if (n != 5) return false;
        ops.push_back(kOpArc);
        // The text order is x, y, radius, large, ccw. The two flags travel in the opcode stream as
        // parameter bytes, the other three in the coordinate stream, which is how PathWalker reads
        // them back.
        ops.push_back(To8(nums[3]));
        ops.push_back(To8(nums[4]));
        for (size_t i = 0; i < 3; ++i) xy.push_back(To16(nums[i]));
        break;
      default: return false;
    }
  }
  // The binary form stores both lengths as 16-bit counts, so a longer program is refused here.
  return ops.size() <= 0xFFFF && xy.size() <= 0xFFFF;
}

std::string PathText(const SkPath& path) {
  std::string out;
  PathWalker walker(path);
  PathCommand cmd;
  while (walker.Next(cmd)) {
    // Only a command at offset 0 may go without the leading ';', and only a move or an ellipse
    // makes use of that. A program that starts otherwise yields text such as ";L5,5", which still
    // parses because the empty piece before the ';' is dropped.
    bool first = walker.OpcodeOffset() == 0;
    auto coords = [&](int from, int to) {
      for (int i = from; i < to; ++i) {
        if (i > from) out += ',';
        out += std::to_string(cmd.coords[i]);
      }
    };
    switch (cmd.op) {
      case kOpMove:
      case kOpEllipse:
        if (!first) out += ';';
        out += static_cast<char>(cmd.op);
        coords(0, cmd.count);
        break;
      case kOpLine:
      case kOpCubic:
      case kOpQuad:
        out += ';';
        out += static_cast<char>(cmd.op);
        coords(0, cmd.count);
        break;
      case kOpArc:
        out += ";A";
        coords(0, 3);
        out += ',';
        out += std::to_string(cmd.large);
        out += ',';
        out += std::to_string(cmd.ccw);
        break;
      case kOpClose: out += ";Z"; break;
      default: break;  // bytes without meaning have no text form
    }
  }
  return out;
}

}  // namespace

bool SkPath::FromJson(const json& j) {
  Clear();
  try {
    if (!j.is_object()) return false;
    auto penIt = j.find("pen"), brushIt = j.find("brush"), pathIt = j.find("path");
    // A path needs at least one of pen and brush; either may be absent, but not both.
    if (penIt == j.end() && brushIt == j.end()) return false;
    if ((penIt != j.end() && !penIt->is_string()) || (brushIt != j.end() && !brushIt->is_string())) return false;
    if (pathIt == j.end() || !pathIt->is_string()) return false;
    if (penIt != j.end()) {
      std::vector<std::string> p = SplitTrim(penIt->get<std::string>(), ',');
      // Nothing has been stored yet, so the Clear at the top still holds and no second one is
      // needed. An empty colour name also ends here, since SplitTrim drops it and the count comes
      // out short.
      if (p.size() != 3 && p.size() != 5) return false;
      pen = std::make_unique<SkPen>();
      pen->alpha = To8(p[0]);
      pen->colour = p[1];
      pen->width = To8(p[2]);
      // With three parts, cap and join keep the values SkPen starts with. ToJson leaves them out
      // exactly when cap is 1 and join is 0, so a round trip relies on those being the starting
      // values.
      if (p.size() == 5) {
        pen->cap = To8(p[3]);
        pen->join = To8(p[4]);
      }
    }
    if (brushIt != j.end()) {
      std::vector<std::string> b = SplitTrim(brushIt->get<std::string>(), ',');
      if (b.size() != 2) {
        Clear();
        return false;
      }
      brush = std::make_unique<SkBrush>();
      brush->alpha = To8(b[0]);
      brush->colour = b[1];
    }
    // ParsePathText may fail halfway, after the pen and brush are already set, so the whole path
    // is emptied.
    if (!ParsePathText(pathIt->get<std::string>(), opcodes, coordinates)) {
      Clear();
      return false;
    }
    return true;
  } catch (const json::exception&) {
    Clear();
    return false;
  }
}

void SkPath::ToJson(json& j) const {
  if (pen) {
    if (pen->cap == 1 && pen->join == 0)
      j["pen"] = Joined({std::to_string(pen->alpha), pen->colour, std::to_string(pen->width)});
    else
      j["pen"] = Joined({std::to_string(pen->alpha), pen->colour, std::to_string(pen->width), std::to_string(pen->cap),
                         std::to_string(pen->join)});
  }
  if (brush) j["brush"] = Joined({std::to_string(brush->alpha), brush->colour});
  if (!opcodes.empty() && !coordinates.empty()) j["path"] = PathText(*this);
}

bool SkSC::FromJson(const json& j) {
  Clear();
  try {
    if (!j.is_object()) return false;
    auto nameIt = j.find("symbolName");
    if (nameIt == j.end() || !nameIt->is_string()) return false;
    // The name is stored only after the position has parsed, so a bad "at" leaves the call empty.
    if (!ParsePair(j, "at", atX, atY)) return false;
    symbolName = nameIt->get<std::string>();
    return true;
  } catch (const json::exception&) {
    return false;
  }
}

void SkSC::ToJson(json& j) const {
  j["at"] = Pair(atX, atY);
  j["symbolName"] = symbolName;
}

bool Symbol::FromJson(const json& j) {
  Clear();
  try {
    if (!j.is_object()) return false;
    auto nameIt = j.find("name");
    if (nameIt == j.end() || !nameIt->is_string()) return false;
    name = nameIt->get<std::string>();
    auto strokesIt = j.find("strokes");
    if (!ParsePair(j, "pivot", pivotX, pivotY) || strokesIt == j.end() || !strokesIt->is_array()) {
      Clear();
      return false;
    }
    for (const json& s : *strokesIt) {
      if (!s.is_object()) {
        Clear();
        return false;
      }
      // The presence of "path" alone picks the stroke type. An object with a pen but no path is
      // therefore read as a symbol call and fails for want of "symbolName", which rejects the
      // whole symbol.
      std::unique_ptr<Stroke> stroke;
      if (s.contains("path"))
        stroke = std::make_unique<SkPath>();
      else
        stroke = std::make_unique<SkSC>();
      if (!stroke->FromJson(s)) {
        Clear();
        return false;
      }
      strokes.push_back(std::move(stroke));
    }
    return true;
  } catch (const json::exception&) {
    Clear();
    return false;
  }
}

void Symbol::ToJson(json& j) const {
  j["name"] = name;
  j["pivot"] = Pair(pivotX, pivotY);
  json list = json::array();
  for (const auto& s : strokes) {
    json o = json::object();
    s->ToJson(o);
    list.push_back(std::move(o));
  }
  j["strokes"] = std::move(list);
}

bool Pattern::FromJson(const json& j) {
  Clear();
  if (!Symbol::FromJson(j)) {
    Clear();
    return false;
  }
  try {
    const char* keys[] = {"fillType", "spaceType", "horzMin", "horzMax", "vertMin", "vertMax"};
    int64_t values[6];
    for (int i = 0; i < 6; ++i) {
      auto it = j.find(keys[i]);
      // Fractional numbers such as 2.0 are refused, as are numbers given as strings. All six
      // values are collected before the first is assigned, so a bad key never leaves a
      // half-updated set.
      if (it == j.end() || !it->is_number_integer()) return false;
      values[i] = it->is_number_unsigned() ? static_cast<int64_t>(it->get<uint64_t>()) : it->get<int64_t>();
    }
    fillType = static_cast<uint8_t>(values[0]);
    spaceType = static_cast<uint8_t>(values[1]);
    // The narrowing keeps the low bits: 70000 is stored as 4464, and a type value of 258 as 2.
    horzMin = static_cast<int16_t>(static_cast<uint16_t>(values[2]));
    horzMax = static_cast<int16_t>(static_cast<uint16_t>(values[3]));
    vertMin = static_cast<int16_t>(static_cast<uint16_t>(values[4]));
    vertMax = static_cast<int16_t>(static_cast<uint16_t>(values[5]));
    return true;
  } catch (const json::exception&) {
    return false;
  }
}

void Pattern::ToJson(json& j) const {
  j["fillType"] = fillType;
  j["spaceType"] = spaceType;
  j["horzMin"] = horzMin;
  j["horzMax"] = horzMax;
  j["vertMin"] = vertMin;
  j["vertMax"] = vertMax;
  Symbol::ToJson(j);
}

bool Symbols::ReadJson(const json& array) {
  Clear();
  try {
    if (!array.is_array()) return false;
    for (const json& item : array) {
      std::unique_ptr<Symbol> element = NewElement();
      // Append refuses a null element or a name already in the list, so a duplicate fails the
      // whole read. Elements keep the array's order, which fixes their indexes.
      if (!element->FromJson(item) || !Append(std::move(element))) {
        Clear();
        return false;
      }
    }
    return true;
  } catch (const json::exception&) {
    Clear();
    return false;
  }
}

void Symbols::WriteJson(json& array) const {
  try {
    // This makes an empty collection come out as [] and not null, which ReadJson would reject. An
    // existing array is extended, not replaced.
    if (array.is_null()) array = json::array();
    for (int32_t i = 0; i < Count(); ++i) {
      json o;
      // `o` starts as null and turns into an object with the first key that ToJson assigns.
      At(i)->ToJson(o);
      array.push_back(std::move(o));
    }
  } catch (const json::exception&) {
  }
}

}  // namespace Vantir
