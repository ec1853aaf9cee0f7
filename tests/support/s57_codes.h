// The numeric codes of S-57 attributes by their acronyms, for tests that build features by hand.
#pragma once

#include <cstdint>

#include "chartdata/s57_catalogue.h"

namespace Vantir::TestSupport {

// The code of a catalogued attribute acronym ("OBJNAM"); the acronym must be in the catalogue.
inline int32_t AttributeCode(const char* acronym) { return S57Catalogue::Instance().FindAttribute(acronym)->code; }

}  // namespace Vantir::TestSupport
