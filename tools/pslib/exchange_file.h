// Reader of the S-52 library exchange file (S52RAZDS.RLE): modules of tagged fields, from which the
// vector symbols (SYMB), complex line styles (LNST) and area patterns (PATT) are taken.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace PslGen {

// One drawing module as the exchange file defines it. Coordinates and sizes in 0.01 mm.
struct ExchangeModule {
  char kind = 0;             // 'S' symbol, 'L' line style, 'P' pattern
  std::string name;
  bool vector = true;        // false for raster definitions (not converted from this file)
  int pivotX = 0, pivotY = 0;
  int width = 0, height = 0;  // box of the drawing
  std::map<char, std::string> colours;  // colour letter -> colour token
  std::string commands;      // the vector commands, all lines joined
  // Patterns only.
  bool staggered = true;     // STG (else LIN)
  bool constantSpacing = true;  // CON (else SCL)
  int minDistance = 0, maxDistance = 0;
};

// Reads every symbol, line-style and pattern module; false with a message when the file cannot be
// read or a module's definition field is malformed.
bool ReadExchangeFile(const std::string& path, std::vector<ExchangeModule>& modules, std::string& error);

}  // namespace PslGen
