// The registry of the main window's places filled by later subsystems.
#include "app/root_parts.h"

#include <array>

#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

std::array<RootPartBuilder, size_t(RootPart::kCount)>& Builders() {
  static std::array<RootPartBuilder, size_t(RootPart::kCount)> builders;
  return builders;
}

bool Valid(RootPart part) { return int32_t(part) >= 0 && part < RootPart::kCount; }

}  // namespace

void RegisterRootPart(RootPart part, RootPartBuilder builder) {
  if (Valid(part)) Builders()[size_t(part)] = std::move(builder);
}

bool BuildRootPart(RootPart part, CCorvaneDlg& dialog, uiWindow& root) {
  if (!HasRootPart(part)) return false;
  // A copy: a builder may register another one while it runs.
  RootPartBuilder builder = Builders()[size_t(part)];
  builder(dialog, root);
  return true;
}

bool HasRootPart(RootPart part) { return Valid(part) && bool(Builders()[size_t(part)]); }

void ClearRootParts() {
  for (RootPartBuilder& b : Builders()) b = nullptr;
}

uiShelf* FindSideShelf(uiWindow* window) {
  return window ? dynamic_cast<uiShelf*>(window->FindView(kSideShelfId)) : nullptr;
}

}  // namespace Vantir
