// Colour tokens and palettes of the presentation library: the ordered list of S-52 colour names
// (a token's position is its colour index) and the day, dusk and night colour tables.
// Filled once when the library is loaded, read-only afterwards; any thread may read it without a lock.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/reader.h"
#include "foundation/value_types.h"

namespace Vantir {

class ColourTables;

// One colour table: a colour per token of its owner. Owned by the ColourTables that read it.
class Palette {
 public:
  explicit Palette(const ColourTables* owner = nullptr) : owner_(owner) {}

  // Reads a palette block (uint8 id, int32 count, count RGB triples) from `pos`, never past `size`.
  // False when the block is short or its count differs from the owner's token count; the palette
  // is then empty with id 0.
  bool Read(const uint8_t* data, size_t size, size_t& pos);
  void Write(std::vector<uint8_t>& out) const;

  // The colour at an index; all-zero (transparent black) outside [0, count).
  Color ColourAt(int32_t index) const;
  // The colour of a token name through the owner's token index; all-zero for an unknown name.
  Color ColourByToken(std::string_view token) const;

  uint8_t id = 0;
  std::vector<Color> colours;
  int32_t Count() const { return static_cast<int32_t>(colours.size()); }

 private:
  const ColourTables* owner_;
};

class ColourTables {
 public:
  ColourTables() = default;
  ~ColourTables() { Clear(); }
  ColourTables(const ColourTables&) = delete;
  ColourTables& operator=(const ColourTables&) = delete;

  // Reads the colour section (int32 block size, token block, int32 palette count, palette blocks)
  // and leaves the reader after the last palette. On false the section is empty.
  bool Read(IReader& reader);
  // Appends the section in the layout Read expects.
  void Write(std::vector<uint8_t>& out) const;
  void Clear();

  // Null when there is no palette of that id.
  const Palette* GetPalette(uint8_t id) const;
  // The colour index of a token (exact, case-sensitive), or -1.
  int32_t TokenIndex(std::string_view name) const;
  // The token at an index, or null outside the list.
  const std::string* TokenName(int32_t index) const;
  int32_t TokenCount() const { return static_cast<int32_t>(tokenNames_.size()); }
  const std::vector<std::string>& TokenNames() const { return tokenNames_; }
  const std::map<uint8_t, std::unique_ptr<Palette>>& Palettes() const { return palettes_; }

  // Building (the library generator and tests): replaces the tokens, clearing the palettes.
  void SetTokens(std::vector<std::string> names);
  // Adds a palette with one colour per token; false when the count differs or the id is taken.
  bool AddPalette(uint8_t id, const std::vector<Color>& colours);

 private:
  std::vector<std::string> tokenNames_;
  std::map<std::string, int32_t, std::less<>> tokenIndex_;
  std::map<uint8_t, std::unique_ptr<Palette>> palettes_;
};

}  // namespace Vantir
