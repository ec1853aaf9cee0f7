// For harnesses whose reader resolves names against the presentation library: the program's own
// embedded library, loaded once for the life of the process.
#pragma once

#include "presentation/presentation_library.h"

namespace FuzzLibrary {

inline const Vantir::PresentationLibrary* Get() {
  static const Vantir::PresentationLibrary* library = [] {
    auto* lib = new Vantir::PresentationLibrary();
    if (!Vantir::LoadEmbeddedPresentationLibrary(*lib)) __builtin_trap();
    return lib;
  }();
  return library;
}

}  // namespace FuzzLibrary
