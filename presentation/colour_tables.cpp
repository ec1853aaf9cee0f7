// Colour section reader and writer.
#include "presentation/colour_tables.h"

#include "foundation/byte_cursor.h"
#include "presentation/byte_io.h"

namespace Vantir {

// Reads and writes the colour section as length-prefixed blocks: the token names first, then the
// palettes. A palette checks its colour count against its owner's token list, so
// ColourTables::Read fills the tokens before it parses a palette, and SetTokens has to come before
// AddPalette. A lookup by name goes from token to index to colour, which works because the
// palettes and the token list share one order. A section read that fails clears everything, so no
// half-filled table remains.
bool Palette::Read(const uint8_t* data, size_t size, size_t& pos) {
  id = 0;
  colours.clear();
  ByteCursor c(data, size, pos);
  uint8_t readId;
  int32_t count;
  if (!data || !c.U8(readId) || !c.I32(count)) return false;
  int32_t expected = owner_ ? owner_->TokenCount() : 0;
  // Dividing the bytes left avoids the overflow that count * 3 could have: with 10 bytes left, 10
  // / 3 = 3, so a count of 4 is refused. The check comes before the resize and is why the reads in
  // the loop need no test of their own. Without an owner only a count of 0 passes.
  if (count != expected || count < 0 || c.Left() / 3 < static_cast<size_t>(count)) return false;
  colours.resize(static_cast<size_t>(count));
  for (Color& col : colours) {
    c.U8(col.r);
    c.U8(col.g);
    c.U8(col.b);
    col.a = 255;
  }
  id = readId;
  pos = c.Position();
  return true;
}

void Palette::Write(std::vector<uint8_t>& out) const {
  PslBytes::PutU8(out, id);
  PslBytes::PutI32(out, Count());
  for (const Color& col : colours) {
    out.push_back(col.r);
    out.push_back(col.g);
    out.push_back(col.b);
  }
}

Color Palette::ColourAt(int32_t index) const {
  if (index < 0 || index >= Count()) return Color{};
  return colours[static_cast<size_t>(index)];
}

Color Palette::ColourByToken(std::string_view token) const {
  if (!owner_) return Color{};
  return ColourAt(owner_->TokenIndex(token));
}

void ColourTables::Clear() {
  palettes_.clear();
  tokenNames_.clear();
  tokenIndex_.clear();
}

bool ColourTables::Read(IReader& reader) {
  Clear();
  int32_t blockSize;
  if (!ReadInt32(reader, blockSize) || blockSize < 1) return false;
  std::vector<uint8_t> buffer;
  if (!ReadBlock(reader, blockSize, buffer)) return false;

  ByteCursor c(buffer.data(), buffer.size(), 0);
  int32_t tokenCount;
  if (!c.I32(tokenCount)) return false;
  for (int32_t i = 0; i < tokenCount; ++i) {
    std::string name;
    if (!c.ShortString(name)) {
      Clear();
      return false;
    }
    tokenNames_.push_back(name);
    // A repeated name keeps both positions in the list, but the lookup gives the later one: for A,
    // B, A the index of A is 2.
    tokenIndex_[name] = i;
  }

  int32_t paletteCount;
  if (!ReadInt32(reader, paletteCount)) {
    Clear();
    return false;
  }
  for (int32_t p = 0; p < paletteCount; ++p) {
    int32_t length;
    if (!ReadInt32(reader, length) || length < 1 || !ReadBlock(reader, length, buffer)) {
      Clear();
      return false;
    }
    auto palette = std::make_unique<Palette>(this);
    size_t pos = 0;
    if (!palette->Read(buffer.data(), buffer.size(), pos) || palettes_.count(palette->id)) {
      Clear();
      return false;
    }
    uint8_t id = palette->id;
    palettes_[id] = std::move(palette);
  }
  return true;
}

void ColourTables::Write(std::vector<uint8_t>& out) const {
  // Each block is built apart because its size goes out ahead of it; a palette of two colours
  // takes 1 + 4 + 6 = 11 bytes.
  std::vector<uint8_t> block;
  PslBytes::PutI32(block, TokenCount());
  for (const std::string& name : tokenNames_) PslBytes::PutShortString(block, name);
  PslBytes::PutI32(out, static_cast<int32_t>(block.size()));
  out.insert(out.end(), block.begin(), block.end());
  PslBytes::PutI32(out, static_cast<int32_t>(palettes_.size()));
  for (const auto& [id, palette] : palettes_) {
    block.clear();
    palette->Write(block);
    PslBytes::PutI32(out, static_cast<int32_t>(block.size()));
    out.insert(out.end(), block.begin(), block.end());
  }
}

const Palette* ColourTables::GetPalette(uint8_t id) const {
  auto it = palettes_.find(id);
  return it == palettes_.end() ? nullptr : it->second.get();
}

int32_t ColourTables::TokenIndex(std::string_view name) const {
  auto it = tokenIndex_.find(name);
  return it == tokenIndex_.end() ? -1 : it->second;
}

const std::string* ColourTables::TokenName(int32_t index) const {
  if (index < 0 || index >= TokenCount()) return nullptr;
  return &tokenNames_[static_cast<size_t>(index)];
}

void ColourTables::SetTokens(std::vector<std::string> names) {
  // The palettes go too: they were sized for the old tokens and would no longer match by index.
  Clear();
  tokenNames_ = std::move(names);
  for (size_t i = 0; i < tokenNames_.size(); ++i) tokenIndex_[tokenNames_[i]] = static_cast<int32_t>(i);
}

bool ColourTables::AddPalette(uint8_t id, const std::vector<Color>& colours) {
  if (static_cast<int32_t>(colours.size()) != TokenCount() || palettes_.count(id)) return false;
  auto palette = std::make_unique<Palette>(this);
  palette->id = id;
  palette->colours = colours;
  // The written form has no alpha, so opaque here means the palette reads back equal.
  for (Color& c : palette->colours) c.a = 255;
  palettes_[id] = std::move(palette);
  return true;
}

}  // namespace Vantir
