// Exchange file reader. Each line is a 4-letter field tag, a 5-character length and the field text;
// modules end with a line "****".
#include "tools/pslib/exchange_file.h"

#include <cstdlib>
#include <fstream>

namespace PslGen {

namespace {

// Reads the n characters at `at` as a decimal number. A field that would run past the end of s
// gives 0. atoi takes leading zeros, so "00750" gives 750, and text without a number also gives 0.
int Num(const std::string& s, size_t at, size_t n) {
  if (at + n > s.size()) return 0;
  return std::atoi(s.substr(at, n).c_str());
}

// Cuts the text into groups of six characters, a letter and a five-character token: "ACHBLKBDEPSC"
// maps A to CHBLK and B to DEPSC. A shorter rest at the end is ignored, and a repeated letter
// takes the later token.
void ParseColourRefs(const std::string& text, std::map<char, std::string>& out) {
  for (size_t i = 0; i + 6 <= text.size(); i += 6) out[text[i]] = text.substr(i + 1, 5);
}

}  // namespace

bool ReadExchangeFile(const std::string& path, std::vector<ExchangeModule>& modules, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  ExchangeModule current;
  bool open = false;
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the carriage return of CRLF files, which would otherwise end up in the
    // last field or the commands.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("****", 0) == 0) {
      // A module is stored when its end line is reached, and needs both a kind and a name.
      if (open && current.kind && !current.name.empty()) modules.push_back(current);
      current = ExchangeModule{};
      open = false;
      continue;
    }
    // Tag and length take 9 characters. The length is not used: the text runs to the end of the
    // line.
    if (line.size() < 9 || line[0] == ';') continue;
    std::string tag = line.substr(0, 4);
    std::string text = line.substr(9);
    if (tag == "SYMB" || tag == "LNST" || tag == "PATT") {
      current = ExchangeModule{};
      current.kind = tag[0];
      open = true;
    } else if (!open) {
      continue;
    } else if (tag == "SYMD") {
      // name(8) type(1) pivot col(5) row(5) width(5) height(5) box col(5) row(5)
      if (text.size() < 39) return error = "short SYMD: " + text, false;
      // The 39 characters are 8 + 1 + 6 * 5; the box position in the last ten is not kept.
      current.name = text.substr(0, 8);
      current.vector = text[8] == 'V';
      current.pivotX = Num(text, 9, 5);
      current.pivotY = Num(text, 14, 5);
      current.width = Num(text, 19, 5);
      current.height = Num(text, 24, 5);
    } else if (tag == "LIND") {
      // name(8) pivot col(5) row(5) width(5) height(5) box col(5) row(5)
      if (text.size() < 38) return error = "short LIND: " + text, false;
      current.name = text.substr(0, 8);
      current.pivotX = Num(text, 8, 5);
      current.pivotY = Num(text, 13, 5);
      current.width = Num(text, 18, 5);
      current.height = Num(text, 23, 5);
    } else if (tag == "PATD") {
      // name(8) type(1) STG/LIN(3) CON/SCL(3) min(5) max(5) pivot col(5) row(5) width(5) height(5) box(10)
      if (text.size() < 55) return error = "short PATD: " + text, false;
      current.name = text.substr(0, 8);
      current.vector = text[8] == 'V';
      current.staggered = text.compare(9, 3, "LIN") != 0;
      current.constantSpacing = text.compare(12, 3, "SCL") != 0;
      current.minDistance = Num(text, 15, 5);
      current.maxDistance = Num(text, 20, 5);
      current.pivotX = Num(text, 25, 5);
      current.pivotY = Num(text, 30, 5);
      current.width = Num(text, 35, 5);
      current.height = Num(text, 40, 5);
    } else if (tag == "SCRF" || tag == "LCRF" || tag == "PCRF") {
      ParseColourRefs(text, current.colours);
    } else if (tag == "SVCT" || tag == "LVCT" || tag == "PVCT") {
      // Joined without a separator, in file order, so a command may continue on the next line.
      current.commands += text;
    }
  }
  return true;
}

}  // namespace PslGen
