// The user-mark style catalogues: three process-wide, ordered lists of named display-instruction
// lists, one per geometry (point, line and area styles; circles use the line styles). Filled once
// from the embedded JSON documents while the main interface is built, before the render thread
// starts; afterwards only read (by the render thread's layers and the interface's pickers), so no
// lock is used. A mark or correction names its style; the layers look it up here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "presentation/instruction_list.h"

namespace Vantir {

class PresentationLibrary;

struct MarkStyle {
  std::string name;
  InstructionList instructions;  // only the kinds the catalogue keeps; may be empty
};

class MarkStyleCatalog {
 public:
  // `kind` 1 point, 2 line, 3 area; any other kind refuses every load.
  explicit MarkStyleCatalog(uint8_t kind) : kind_(kind) {}
  MarkStyleCatalog(const MarkStyleCatalog&) = delete;
  MarkStyleCatalog& operator=(const MarkStyleCatalog&) = delete;

  // Replaces the content with the document (a JSON array of objects with string "name" and
  // "inst"; other elements are skipped), the instruction texts resolved against `library` (the
  // process-wide one when null). False, with the content unchanged, for a bad kind, text that is
  // not JSON or a document that is not an array.
  bool Load(const std::string& text, const PresentationLibrary* library = nullptr);
  // The style of exactly that name (the later one when a document repeats a name); null when none.
  const MarkStyle* Find(const std::string& name) const;
  void Clear();

  uint8_t Kind() const { return kind_; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // Null outside 0 .. Count() - 1.
  const MarkStyle* At(int32_t index) const;

 private:
  bool Keeps(uint8_t instructionType) const;

  uint8_t kind_;
  std::vector<std::unique_ptr<MarkStyle>> entries_;
  std::map<std::string, const MarkStyle*> byName_;
};

// The three catalogues, created empty on first use.
MarkStyleCatalog& PointMarkStyles();
MarkStyleCatalog& LineMarkStyles();
MarkStyleCatalog& AreaMarkStyles();
// The catalogue a mark of that kind is drawn with (1 points, 2 and 4 lines, 3 areas); null otherwise.
const MarkStyleCatalog* MarkStylesForKind(uint8_t kind);

// Loads the three catalogues from the embedded resources 102 (points), 103 (lines) and 104 (areas)
// of type "JSON". True when all three loaded.
bool LoadEmbeddedMarkStyles();

}  // namespace Vantir
