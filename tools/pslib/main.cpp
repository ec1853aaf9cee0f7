// pslib_gen: builds the embedded presentation library (vantir.pslb) from the S-52 library data.
//
//   pslib_gen --data <folder with S52RAZDS.RLE, chartsymbols.xml, rastersymbols-day.png>
//             --out <vantir.pslb> [--json <file>] [--draw <name> ...] [--draw-dir <folder>]
//
// Vector symbols, line styles and patterns come from the exchange file; symbols (and patterns) that
// exist only as raster pictures are traced from the day raster sheet. Symbols are sorted by name, so
// that every digit set (SOUNDG.., SOUNDS.., SAFCON..) sits at consecutive indexes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "presentation/presentation_library.h"
#include "tools/pslib/colour_section.h"
#include "tools/pslib/exchange_file.h"
#include "tools/pslib/raster_symbols.h"
#include "tools/pslib/symbol_picture.h"
#include "tools/pslib/vector_commands.h"

using namespace Vantir;
using namespace PslGen;

namespace {

// Returns the exit code 1, so that main can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "pslib_gen: %s\n", message.c_str());
  return 1;
}

template <typename T>
void SortByName(std::vector<std::unique_ptr<T>>& list) {
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->name < b->name; });
}

// Looks through symbols, then line styles, then patterns, so a name used in more than one list
// gives the earliest of these. A null result means that no list has it.
const Symbol* FindAny(const PresentationLibrary& lib, const std::string& name) {
  if (const Symbol* s = lib.symbols.At(lib.symbols.IndexOf(name))) return s;
  if (const Symbol* s = lib.lineStyles.At(lib.lineStyles.IndexOf(name))) return s;
  return lib.patterns.At(lib.patterns.IndexOf(name));
}

// Every pen and brush colour must be a token and every symbol call must resolve.
bool CheckReferences(const PresentationLibrary& lib, const Symbols& list, std::string& error) {
  for (int32_t i = 0; i < list.Count(); ++i) {
    const Symbol* s = list.At(i);
    for (const auto& stroke : s->strokes) {
      // The kind decides the cast: 1 is a path, and any other stroke is taken as a symbol call. A
      // new stroke kind needs its own branch here before the cast.
      if (stroke->kind == 1) {
        const auto& p = static_cast<const SkPath&>(*stroke);
        // Pen and brush are both optional, so a missing one enters the list as null and is
        // skipped.
        for (const std::string* c : {p.pen ? &p.pen->colour : nullptr, p.brush ? &p.brush->colour : nullptr}) {
          if (c && lib.ColourIndex(*c) < 0) return error = s->name + ": unknown colour token " + *c, false;
        }
      } else if (lib.SymbolIndex(static_cast<const SkSC&>(*stroke).symbolName) < 0) {
        return error = s->name + ": calls missing symbol " + static_cast<const SkSC&>(*stroke).symbolName, false;
      }
    }
  }
  return true;
}

// Checks that digit d of a set sits d places after its zero, for example SOUNDG17 seven places
// after SOUNDG10. This holds when the symbols were sorted by name before they were appended and no
// other name falls between the digits.
bool CheckDigitSets(const PresentationLibrary& lib, std::string& error) {
  struct Set {
    const char* prefix;
    int sets;
  } sets[] = {{"SOUNDS", 6}, {"SOUNDG", 6}, {"SAFCON", 7}};
  for (const Set& s : sets) {
    for (int k = 0; k < s.sets; ++k) {
      char zero[32];
      std::snprintf(zero, sizeof zero, "%s%d0", s.prefix, k);
      int base = lib.SymbolIndex(zero);
      for (int d = 0; d < 10; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d%d", s.prefix, k, d);
        // For d = 0 both lookups use the same name and agree even when it is missing, so the test
        // of base is what catches a set without its zero.
        if (base < 0 || lib.SymbolIndex(name) != base + d) return error = std::string("digit set broken at ") + name, false;
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data, out, jsonOut, drawDir = ".";
  std::vector<std::string> draw;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the following argument and moves i past it. At the end of the list it gives an empty
    // string, which the check after the loop reports for --data and --out.
    auto next = [&]() { return i + 1 < argc ? std::string(argv[++i]) : std::string(); };
    if (a == "--data") data = next();
    else if (a == "--out") out = next();
    else if (a == "--json") jsonOut = next();
    else if (a == "--draw") draw.push_back(next());
    else if (a == "--draw-dir") drawDir = next();
    else return Fail("unknown argument " + a);
  }
  if (data.empty() || out.empty()) return Fail("usage: pslib_gen --data <folder> --out <file> [--json f] [--draw name]");

  std::string error;
  std::vector<ExchangeModule> modules;
  if (!ReadExchangeFile(data + "/S52RAZDS.RLE", modules, error)) return Fail(error);
  XmlLibrary xml;
  if (!ReadChartSymbolsXml(data + "/chartsymbols.xml", xml, error)) return Fail(error);
  RasterSheet sheet;
  if (!ReadRasterSheet(data + "/rastersymbols-day.png", sheet, error)) return Fail(error);

  std::vector<std::unique_ptr<Symbol>> symbols, lineStyles, patterns;
  // A name is unique within its own list, so a symbol and a pattern may share one. The tracing
  // pass below reads the same sets to leave out pictures whose vector form was already converted.
  std::set<std::string> names[3];  // symbols, line styles, patterns already taken
  int duplicates = 0;
  for (const ExchangeModule& m : modules) {
    // Skipped before its name is taken, so that the tracing pass can still supply this name from a
    // picture.
    if (!m.vector) continue;
    int slot = m.kind == 'S' ? 0 : m.kind == 'L' ? 1 : 2;
    // The first module of a name wins; later ones are counted for the report.
    if (!names[slot].insert(m.name).second) {
      ++duplicates;
      continue;
    }
    std::unique_ptr<Symbol> s;
    if (m.kind == 'P') {
      auto p = std::make_unique<Pattern>();
      // Staggered is stored as 0 and linear as 1, constant spacing as 0 and scaled as 1. The
      // tracing pass below must use the same coding.
      p->fillType = m.staggered ? 0 : 1;
      p->spaceType = m.constantSpacing ? 0 : 1;
      // The source gives one minimum and one maximum distance, which serve both directions.
      p->horzMin = p->vertMin = static_cast<int16_t>(m.minDistance);
      p->horzMax = p->vertMax = static_cast<int16_t>(m.maxDistance);
      s = std::move(p);
    } else if (m.kind == 'L') {
      s = std::make_unique<Linestyle>();
    } else {
      s = std::make_unique<Symbol>();
    }
    s->name = m.name;
    s->pivotX = static_cast<int16_t>(m.pivotX);
    s->pivotY = static_cast<int16_t>(m.pivotY);
    if (!ConvertVectorCommands(m.commands, m.colours, s->strokes, error)) return Fail(m.name + ": " + error);
    (slot == 0 ? symbols : slot == 1 ? lineStyles : patterns).push_back(std::move(s));
  }

  // One scale for all traced pictures, chosen so that both forms of a symbol come out the same size:
  // the median, over the symbols that have both forms (pictures of at least 8 pixels), of the vector
  // form's ink width and height over the picture's inked width and height in pixels.
  std::vector<double> ratios;
  // Example: a vector form with ink 300 units wide and a picture with 10 inked pixels across give
  // the ratio 30. Below 8 pixels, a single pixel more or less would shift the ratio by more than
  // an eighth.
  for (const RasterEntry& e : xml.entries) {
    if (e.kind != 'S' || !e.hasVector || e.colours.empty() || e.width < 8 || e.height < 8) continue;
    // At this point the list holds converted vector forms and nothing traced, so the match is a
    // true vector form. The loop has to stay ahead of the tracing pass.
    auto it = std::find_if(symbols.begin(), symbols.end(), [&](const auto& x) { return x->name == e.name; });
    if (it == symbols.end()) continue;
    Symbol pixels;
    TraceStats ignored;
    // Traced at scale 1.0, so the bounds come out in pixels. A picture that cannot be traced is
    // left out of the measurement without ending the run.
    if (!TraceRasterSymbol(e, sheet, xml.dayColours, 1.0, pixels, ignored, error)) continue;
    RectS px = SymbolBounds(pixels.strokes, nullptr), ink = SymbolBounds((*it)->strokes, nullptr);
    if (px.Width() > 0) ratios.push_back(double(ink.Width()) / px.Width());
    if (px.Height() > 0) ratios.push_back(double(ink.Height()) / px.Height());
  }
  if (ratios.empty()) return Fail("no symbol has both a vector and a raster form");
  // Puts the middle element in its sorted place without sorting the rest. With an even count this
  // is the upper of the two middle values, for example the third smallest of four. The median
  // keeps a few odd pictures from moving the scale.
  std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
  double unitsPerPixel = ratios[ratios.size() / 2];

  TraceStats stats;
  int traced = 0, tracedPatterns = 0, withoutColourRefs = 0;
  ColourTables allTokens;
  BuildColourSection(allTokens);
  for (const RasterEntry& e : xml.entries) {
    int slot = e.kind == 'S' ? 0 : 2;
    // Leaves out names that have a vector form, and also a second picture of the same name, since
    // each traced name is added to the set below.
    if (names[slot].count(e.name)) continue;
    std::unique_ptr<Symbol> s;
    if (e.kind == 'P') {
      auto p = std::make_unique<Pattern>();
      s = std::move(p);
    } else {
      s = std::make_unique<Symbol>();
    }
    // A picture without colour letters may use any colour token.
    RasterEntry entry = e;
    // The tracer takes its candidate colours from this map, so each token needs a key of its own.
    // The letters are invented: 67 tokens run from '!' (33) to 'c' (99), which still fits a signed
    // char. Tokens without a day colour are dropped by the tracer.
    if (entry.colours.empty()) {
      ++withoutColourRefs;
      char letter = '!';
      for (const std::string& token : allTokens.TokenNames()) entry.colours[letter++] = token;
    }
    // Unlike in the two measuring loops, a failure here ends the run, because the symbol would be
    // absent from the library. The pixel counts of this pass alone go into the final report.
    if (!TraceRasterSymbol(entry, sheet, xml.dayColours, unitsPerPixel, *s, stats, error)) return Fail(error);
    if (e.kind == 'P') {
      auto* p = static_cast<Pattern*>(s.get());
      p->fillType = e.staggered ? 0 : 1;
      p->spaceType = e.constantSpacing ? 0 : 1;
      p->horzMin = p->vertMin = static_cast<int16_t>(e.minDistance);
      p->horzMax = p->vertMax = static_cast<int16_t>(e.maxDistance);
      ++tracedPatterns;
    } else {
      ++traced;
    }
    names[slot].insert(e.name);
    (slot == 0 ? symbols : patterns).push_back(std::move(s));
  }

  // The data set has no contour-label digits: derive the SAFCON sets from the grey sounding digits
  // (same geometry and placement rules), drawn in the safety-contour colour.
  int derived = 0;
  // Indexed by the SAFCON set number, giving the SOUNDG set to copy. SAFCON07 and SAFCON17 both
  // come from SOUNDG17, and SAFCON63 comes from SOUNDG53.
  const int sourceSet[7] = {1, 1, 2, 3, 4, 5, 5};
  for (int k = 0; k < 7; ++k) {
    for (int d = 0; d < 10; ++d) {
      char from[32], to[32];
      std::snprintf(from, sizeof from, "SOUNDG%d%d", sourceSet[k], d);
      std::snprintf(to, sizeof to, "SAFCON%d%d", k, d);
      // A digit that the data does supply is kept as it is.
      if (names[0].count(to)) continue;
      auto it = std::find_if(symbols.begin(), symbols.end(), [&](const auto& x) { return x->name == from; });
      if (it == symbols.end()) return Fail(std::string("no ") + from + " to derive " + to + " from");
      // Copies the symbol by writing it to its binary form and reading that into a new one. The
      // copy thus gets strokes of its own, and recolouring them leaves the sounding digit
      // unchanged.
      std::vector<uint8_t> record;
      (*it)->WriteBinary(record);
      auto copy = std::make_unique<Symbol>();
      size_t pos = 0;
      if (!copy->ReadBinary(record.data(), record.size(), pos)) return Fail(std::string("cannot copy ") + from);
      copy->name = to;
      for (auto& stroke : copy->strokes) {
        // Symbol calls carry no pen or brush to recolour.
        if (stroke->kind != 1) continue;
        auto& path = static_cast<SkPath&>(*stroke);
        if (path.pen) path.pen->colour = "DEPSC";
        if (path.brush) path.brush->colour = "DEPSC";
      }
      names[0].insert(to);
      symbols.push_back(std::move(copy));
      ++derived;
    }
  }

  // Size check: trace the pictures of symbols that also have a vector form and compare ink widths.
  std::vector<double> sizeRatios;
  // A ratio of 1.0 means that the picture and the library symbol have the same ink width. The
  // result is printed at the end and does not stop the run.
  for (const RasterEntry& e : xml.entries) {
    if (e.kind != 'S' || !e.hasVector || e.colours.empty()) continue;
    auto it = std::find_if(symbols.begin(), symbols.end(), [&](const auto& x) { return x->name == e.name; });
    if (it == symbols.end()) continue;
    Symbol tracedCopy;
    TraceStats ignored;
    if (!TraceRasterSymbol(e, sheet, xml.dayColours, unitsPerPixel, tracedCopy, ignored, error)) continue;
    RectS a = SymbolBounds(tracedCopy.strokes, nullptr), b = SymbolBounds((*it)->strokes, nullptr);
    if (a.Width() > 0 && b.Width() > 0) sizeRatios.push_back(double(a.Width()) / b.Width());
  }
  // Sorted so that the report can pick the median and quartiles by index: of 40 ratios it prints
  // those at 10, 20 and 30.
  std::sort(sizeRatios.begin(), sizeRatios.end());

  // Sorting comes after the vector, traced and derived symbols have all been added, and before
  // they are appended, because the order in the library sets the indexes that CheckDigitSets
  // tests.
  SortByName(symbols);
  SortByName(lineStyles);
  SortByName(patterns);

  PresentationLibrary lib;
  lib.version = 20170405;
  BuildColourSection(lib.colourTables);
  for (auto& s : symbols) lib.symbols.Append(std::move(s));
  for (auto& s : lineStyles) lib.lineStyles.Append(std::move(s));
  for (auto& s : patterns) lib.patterns.Append(std::move(s));

  // Runs once all three lists and the colour tables are filled, since a line style or pattern may
  // call any symbol and a symbol may call one that sorts after it.
  for (const Symbols* list : {static_cast<const Symbols*>(&lib.symbols), static_cast<const Symbols*>(&lib.lineStyles),
                              static_cast<const Symbols*>(&lib.patterns)}) {
    if (!CheckReferences(lib, *list, error)) return Fail(error);
  }
  if (!CheckDigitSets(lib, error)) return Fail(error);

  std::vector<uint8_t> bytes;
  lib.WriteBinary(bytes);
  // What was written must load back and write the same bytes again.
  MemReader reader(bytes.data(), static_cast<int32_t>(bytes.size()));
  PresentationLibrary check;
  std::vector<uint8_t> again;
  if (!check.Load(&reader)) return Fail("the written library does not load");
  check.WriteBinary(again);
  // Comparing the bytes also catches a field that loads without an error but with another value.
  if (again != bytes) return Fail("the written library does not read back identically");

  FILE* f = std::fopen(out.c_str(), "wb");
  // fclose belongs to the test because buffered bytes may reach the disk only then, and a full
  // disk can show up as late as that.
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
    return Fail("cannot write " + out);

  if (!jsonOut.empty()) {
    nlohmann::json doc = nlohmann::json::object();
    lib.symbols.WriteJson(doc["symbols"]);
    lib.lineStyles.WriteJson(doc["lineStyles"]);
    lib.patterns.WriteJson(doc["patterns"]);
    std::ofstream(jsonOut) << doc.dump(1) << "\n";
  }
  // The library file is already written here, so an unknown name makes the run fail but leaves
  // that file in place.
  for (const std::string& name : draw) {
    const Symbol* s = FindAny(lib, name);
    if (!s) return Fail("nothing named " + name);
    // Two pictures per name, palettes 0 and 2; the dusk palette is not drawn. A symbol X gives
    // X-day.png and X-night.png in the chosen folder.
    for (uint8_t pal : {uint8_t{0}, uint8_t{2}}) {
      std::string file = drawDir + "/" + name + (pal == 0 ? "-day" : "-night") + ".png";
      if (!DrawSymbolPng(lib, *s, 12.0, pal, file)) return Fail("cannot draw " + file);
    }
  }

  std::printf("vantir.pslb: %zu bytes, %d colour tokens, %zu palettes\n", bytes.size(),
              lib.colourTables.TokenCount(), lib.colourTables.Palettes().size());
  std::printf("symbols %d (%d traced from pictures), line styles %d, patterns %d (%d traced)\n", lib.symbols.Count(),
              traced, lib.lineStyles.Count(), lib.patterns.Count(), tracedPatterns);
  std::printf("%d contour-label digit symbols derived from sounding digits\n", derived);
  std::printf("picture scale %.3f hundredths of a millimetre per pixel; %d duplicate modules skipped\n", unitsPerPixel,
              duplicates);
  std::printf("%d traced pictures without colour letters matched against every token\n", withoutColourRefs);
  if (!sizeRatios.empty())
    std::printf("traced/vector ink width over %zu symbols with both forms: median %.3f, quartiles %.3f..%.3f\n",
                sizeRatios.size(), sizeRatios[sizeRatios.size() / 2], sizeRatios[sizeRatios.size() / 4],
                sizeRatios[sizeRatios.size() * 3 / 4]);
  std::printf("traced pixels: %ld opaque, %ld partly transparent, %ld transparent\n", stats.opaque, stats.partial,
              stats.transparent);
  return 0;
}
