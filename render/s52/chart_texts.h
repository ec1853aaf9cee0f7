// One S-52 text (TX or TE) through the chart text drawer: font, colour and halo from the
// instruction, single-line or wrapped layout, and placement against a declutter plane trying the
// anchor, one text height down and one text height up. Used for the texts of cells and of spatial
// layer stores alike.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/value_types.h"

namespace Vantir {

class InstTX;
class Plane;

// Draws the text where it is.
void DrawPlainText(std::string_view text, int32_t x, int32_t y, const InstTX& instruction);
// Draws the text at the first of the three places whose box meets `view` and overlaps nothing in
// `plane`, and takes that box in the plane; false (nothing drawn, no room taken) when none fits.
bool DrawDeclutteredText(std::string_view text, int32_t x, int32_t y, const InstTX& instruction, Plane& plane,
                         const RectI& view);

// Number of UTF-16 units of a UTF-8 text (the wrap rule counts these).
size_t Utf16Length(std::string_view utf8);

}  // namespace Vantir
