// Instruction makers of the conditional procedures.
#include "presentation/csp_instructions.h"

#include "presentation/presentation_library.h"

namespace Vantir {

// Builds single drawing instructions for the conditional procedures. The makers that take a
// symbol, colour, line style or pattern name look it up first and return null on a negative index,
// so nothing half-filled reaches a list; index 0 is a valid result. The caller owns the returned
// instruction and normally passes it to AppendIfMade, which skips null. The two light text makers
// share one helper for colour, size and halo, then set their own placement.
std::unique_ptr<InstSY> MakeSY(std::string_view symbol) {
  const int16_t index = LookupSymbolIndex(symbol);
  if (index < 0) return nullptr;
  auto sy = std::make_unique<InstSY>();
  sy->symbol = index;
  return sy;
}

std::unique_ptr<InstSYD> MakeSYD(std::string_view symbol, float rotation) {
  const int16_t index = LookupSymbolIndex(symbol);
  if (index < 0) return nullptr;
  auto sy = std::make_unique<InstSYD>();
  sy->symbol = index;
  sy->rotation = rotation;
  return sy;
}

// Only the symbol is resolved here. The attribute name is stored as text, so an unknown attribute
// does not make this return null.
std::unique_ptr<InstSYA> MakeSYA(std::string_view symbol, std::string_view attribute) {
  const int16_t index = LookupSymbolIndex(symbol);
  if (index < 0) return nullptr;
  auto sy = std::make_unique<InstSYA>();
  sy->symbol = index;
  sy->rotationAttribute = std::string(attribute);
  return sy;
}

// Takes symbol indexes that are already resolved, so an empty list is the only case that gives
// null.
std::unique_ptr<InstSYS> MakeSYS(const std::vector<int16_t>& symbols) {
  if (symbols.empty()) return nullptr;
  auto sys = std::make_unique<InstSYS>();
  sys->symbols = symbols;
  return sys;
}

std::unique_ptr<InstLS> MakeLS(uint8_t pattern, uint8_t width, std::string_view colour) {
  const int16_t index = LookupColourIndex(colour);
  if (index < 0) return nullptr;
  auto ls = std::make_unique<InstLS>();
  ls->pattern = pattern;
  ls->width = width;
  ls->colour = index;
  return ls;
}

std::unique_ptr<InstLC> MakeLC(std::string_view lineStyle) {
  const int16_t index = LookupLinestyleIndex(lineStyle);
  if (index < 0) return nullptr;
  auto lc = std::make_unique<InstLC>();
  lc->lineStyle = index;
  return lc;
}

std::unique_ptr<InstAC> MakeAC(std::string_view colour) {
  const int16_t index = LookupColourIndex(colour);
  if (index < 0) return nullptr;
  auto ac = std::make_unique<InstAC>();
  ac->colour = index;
  // 255 is the top of an 8-bit alpha range, so the fill is opaque.
  ac->alpha = 255;
  return ac;
}

std::unique_ptr<InstAP> MakeAP(std::string_view pattern) {
  const int16_t index = LookupPatternIndex(pattern);
  if (index < 0) return nullptr;
  auto ap = std::make_unique<InstAP>();
  ap->areaPattern = index;
  return ap;
}

namespace {

// Fills the text fields that both light texts share; false when the colour does not resolve.
bool FillLightText(InstTX& tx, std::string_view haloColour, std::string_view colour) {
  // The text colour is required and is resolved before any field is written. On false both callers
  // return null, which destroys the instruction they had just allocated.
  const int16_t colourIndex = LookupColourIndex(colour);
  if (colourIndex < 0) return false;
  tx.colour = colourIndex;
  tx.pointSize = 10;
  tx.hJust = 3;
  tx.extraParam = 1;
  tx.fontStyle = 0;
  tx.textGroup = 23;
  // The halo starts off and is switched on only together with a valid colour index. An unknown
  // halo colour therefore costs the halo but not the text.
  tx.halo = 0;
  tx.haloColour = 0;
  if (!haloColour.empty()) {
    const int16_t haloIndex = LookupColourIndex(haloColour);
    if (haloIndex >= 0) {
      tx.halo = 1;
      tx.haloColour = haloIndex;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<InstTX> MakeLightTX(std::string_view text, uint8_t vJust, int8_t xOffset, int8_t yOffset,
                                    std::string_view haloColour, std::string_view colour) {
  auto tx = std::make_unique<InstTX>();
  if (!FillLightText(*tx, haloColour, colour)) return nullptr;
  tx->text = std::string(text);
  tx->vJust = vJust;
  tx->wrap = 0;
  tx->xOffset = xOffset;
  tx->yOffset = yOffset;
  return tx;
}

// Stores the format and the attribute names unformatted; no attribute is read here. Unlike
// MakeLightTX, placement is fixed, with offsets 3 and 1 and wrap 1, so callers choose only content
// and colours.
std::unique_ptr<InstTE> MakeLightTE(std::string_view format, const std::vector<std::string>& attributes,
                                    std::string_view haloColour, std::string_view colour) {
  auto te = std::make_unique<InstTE>();
  if (!FillLightText(*te, haloColour, colour)) return nullptr;
  te->text = std::string(format);
  te->attributes = attributes;
  te->vJust = 3;
  te->wrap = 1;
  te->xOffset = 3;
  te->yOffset = 1;
  return te;
}

}  // namespace Vantir
