// A presentation library holding the colour tokens, symbols, line styles and patterns that the
// display-instruction tests name (as found in real S-52 lookup tables), and writers of damaged
// instruction bytes.
#pragma once

#include <cstdint>
#include <vector>

#include "presentation/presentation_library.h"

namespace Vantir::TestSupport {

// Colour tokens: NODTA, CHBLK, CHYLW, CHGRF, CHGRD, CHMGD, CHBRN, ADINF, NINFO, TRFCD, LANDF, DEPDW,
// CSTLN (in that order, one palette). Symbols: LIGHTS11, RDOCAL02, BRIDGE01, CTNARE51, SOUNDG10.
// Line styles: DWRTCL05, NAVARE51. Patterns: TSSJCT02, DIAMOND1.
void BuildInstructionLibrary(PresentationLibrary& library);

// Every prefix of `bytes` shorter than the whole: the truncated forms a damaged record can take.
std::vector<std::vector<uint8_t>> TruncatedForms(const std::vector<uint8_t>& bytes);

}  // namespace Vantir::TestSupport
