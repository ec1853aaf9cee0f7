// Loading and looking up the user-mark style catalogues.
#include "presentation/mark_styles.h"

#include <nlohmann/json.hpp>

#include "foundation/resource.h"
#include "presentation/instruction_text.h"
#include "presentation/presentation_library.h"

namespace Vantir {

// Builds ordered catalogues of named instruction lists from JSON text and finds styles by name,
// position or mark kind. Load resolves the text of each usable element through
// ParseInstructionText, then lets Keeps filter the result by the catalogue's kind. The entries own
// the styles in document order while the name map only points at them, so the two must change
// together. LoadEmbeddedMarkStyles fills the three static catalogues from the module's resources.
bool MarkStyleCatalog::Keeps(uint8_t type) const {
  switch (kind_) {
    case 1: return type == kInstSY || type == kInstSYD;
    case 2: return type == kInstLS || type == kInstLC || type == kInstSL;
    case 3: return type == kInstLS || type == kInstLC || type == kInstAC || type == kInstAP || type == kInstSL;
    default: return false;
  }
}

bool MarkStyleCatalog::Load(const std::string& text, const PresentationLibrary* library) {
  if (kind_ < 1 || kind_ > 3) return false;
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_array()) return false;
  if (!library) library = ProcessPresentationLibrary();

  // The refusals all lie above this line, which is why a failed load keeps the old content. Style
  // pointers obtained earlier from Find or At dangle from here on.
  Clear();
  for (const nlohmann::json& element : doc) {
    if (!element.is_object()) continue;
    auto name = element.find("name");
    auto inst = element.find("inst");
    if (name == element.end() || inst == element.end() || !name->is_string() || !inst->is_string()) continue;
    auto style = std::make_unique<MarkStyle>();
    style->name = name->get<std::string>();
    InstructionList parsed;
    ParseInstructionText(inst->get<std::string>(), library, parsed);
    for (auto& instruction : parsed) {
      if (instruction && Keeps(instruction->type)) style->instructions.push_back(std::move(instruction));
    }
    // A repeated name redirects the map but leaves the earlier style in the list: with two styles
    // "A", Count() is 2, At(0) gives the first and Find the second. The pointer survives growth of
    // the vector, which moves the owners and not the styles.
    byName_[style->name] = style.get();
    entries_.push_back(std::move(style));
  }
  return true;
}

const MarkStyle* MarkStyleCatalog::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second;
}

const MarkStyle* MarkStyleCatalog::At(int32_t index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return entries_[static_cast<size_t>(index)].get();
}

void MarkStyleCatalog::Clear() {
  byName_.clear();
  entries_.clear();
}

MarkStyleCatalog& PointMarkStyles() {
  static MarkStyleCatalog catalog(1);
  return catalog;
}

MarkStyleCatalog& LineMarkStyles() {
  static MarkStyleCatalog catalog(2);
  return catalog;
}

MarkStyleCatalog& AreaMarkStyles() {
  static MarkStyleCatalog catalog(3);
  return catalog;
}

const MarkStyleCatalog* MarkStylesForKind(uint8_t kind) {
  switch (kind) {
    case 1: return &PointMarkStyles();
    case 2:
    case 4: return &LineMarkStyles();
    case 3: return &AreaMarkStyles();
    default: return nullptr;
  }
}

bool LoadEmbeddedMarkStyles() {
  struct Source {
    int id;
    MarkStyleCatalog* catalog;
  };
  const Source sources[] = {{102, &PointMarkStyles()}, {103, &LineMarkStyles()}, {104, &AreaMarkStyles()}};
  bool all = true;
  for (const Source& s : sources) {
    ResourceBlock block;
    if (!LoadModuleResource(&block, nullptr, s.id, u"JSON") || !block.Data()) {
      all = false;
      continue;
    }
    const std::string text(reinterpret_cast<const char*>(block.Data()), static_cast<size_t>(block.Size()));
    // Load stands left of && so that it still runs after an earlier catalogue has failed.
    all = s.catalog->Load(text) && all;
  }
  return all;
}

}  // namespace Vantir
