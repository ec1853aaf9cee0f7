// The drawer that the conditional procedures write into: the per-edge entries of one cell's line
// work (each shared edge drawn once, in the style of the feature that wins on priority), the intern
// set of instruction lists built by procedures, and the procedures that draw line work themselves.
// The chart view's S-52 passes extend it with their item lists and their acceptance filters.
//
// Render thread only. The drawer owns the lists in its intern set and destroys them in Clear; it
// never owns a list handed to AddFeature (a style record's list or an interned one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

#include "presentation/instruction_list.h"

namespace Vantir {

class ExtraEdgeDepths;

// What the passes hand to the obstruction and wreck procedures for one feature.
struct ProcedureContext {
  uint8_t priority = 0;
  uint8_t displayCategory = 0;
  int32_t viewingGroup = 0;
  int32_t scaleMinimum = 0;
  InstructionList output;  // empty at the call; the pass owns what the procedure appends
};

// One edge's entry: the list to draw on it and who drew it.
struct EdgeEntry {
  uint32_t offset = 0;
  uint32_t size = 0;  // kept from the first writer
  uint32_t featureRef = 0;
  bool lineWork = false;
  bool reversed = false;
  uint8_t priority = 0;
  const InstructionList* list = nullptr;
};

class CspDrawer {
 public:
  CspDrawer();
  virtual ~CspDrawer();
  CspDrawer(const CspDrawer&) = delete;
  CspDrawer& operator=(const CspDrawer&) = delete;

  // Empties the edge entries and destroys every interned list.
  virtual void Clear();
  // Empties the edge entries only; interned lists stay (texts collected from edges still use them).
  void ClearEdges() { edges_.clear(); }

  // Records `list` for one edge: refused (false) when the edge already holds a list of higher
  // priority; otherwise stored or overwritten (a later feature of equal priority takes the edge).
  virtual bool AddFeature(uint32_t edgeOffset, uint32_t edgeSize, bool lineWork, bool reversed, uint8_t priority,
                          const InstructionList* list, uint32_t featureRef);
  // AddFeature for every drawable edge of the current line (primitive 2: edges without the
  // not-drawn bit) or area (primitive 3: also without the not-boundary bit). True when any edge
  // was taken; false for any other primitive.
  virtual bool AddFeatureList(uint8_t primitive, bool lineWork, uint8_t priority, const InstructionList* list,
                              uint32_t featureRef);

  // The interned list equal to `list` (same length, pairwise equal instructions), or null.
  const InstructionList* FindSharedInstructionList(const InstructionList& list) const;
  // Enters a list into the intern set, which owns it from then on; returns its address. A list
  // equal to one already interned is kept alive too (edges may point at it) but not entered.
  const InstructionList* InternInstructionList(std::unique_ptr<InstructionList> list);
  size_t SharedListCount() const { return interned_.size(); }

  const std::map<uint32_t, EdgeEntry>& Edges() const { return edges_; }

  // The display filter on values given one by one: false for a negative scale minimum, for a
  // positive one that the pass's scale denominator exceeds by more than 1, for a display category
  // that the category mode hides, or for a viewing group that is listed and off.
  virtual bool IsFeatureDisplayed(uint8_t displayCategory, int32_t scaleMinimum, int32_t viewingGroup) const;
  // Scale denominator of the pass, set for each cell before its features are collected.
  double scaleDenominator = 0.0;

  // Procedures that draw line work through this drawer (the current feature record and edge lists
  // are those of the feature being drawn).
  void ApplyResare(InstructionList& out, uint8_t& priority);
  void ApplyDepare(bool fill, uint8_t priority, bool safetyEdges, int32_t objectCode, InstructionList& out);
  // The safety-contour edges of the current area from its edge depth table (DEPARE's second half).
  void DrawSafetyEdges(const ExtraEdgeDepths& table, double drval1);
  void ApplyDepcnt(uint8_t priority);
  void ApplySlcons(uint8_t priority, const InstructionList& others, uint32_t featureRef);
  void SlconsLineStyle(uint8_t priority);
  void ApplyQualin(int32_t objectCode, uint8_t priority, const InstructionList& others, uint32_t featureRef);
  void ApplyLights(InstructionList& out);
  bool ApplyObstrn(int32_t objectCode, uint8_t primitive, ProcedureContext& context);
  bool ApplyWrecks(uint8_t primitive, ProcedureContext& context);
  void ApplySymins(InstructionList& out);

 private:
  struct ListHash {
    size_t operator()(const InstructionList* list) const { return size_t(InstructionListHash(*list)); }
  };
  struct ListEqual {
    bool operator()(const InstructionList* a, const InstructionList* b) const {
      return InstructionListEquals(*a, *b);
    }
  };

  std::map<uint32_t, EdgeEntry> edges_;
  std::unordered_set<const InstructionList*, ListHash, ListEqual> interned_;
  std::vector<std::unique_ptr<InstructionList>> owned_;
};

// One list of a procedure call under the sharing protocol: an equal interned list replaces the
// newly built one; at the end of the call (destruction) a list of the procedure's own making is
// interned when the drawer took it for at least one edge and destroyed otherwise.
class SharedListUse {
 public:
  // An empty `built` list makes no list (List() is null and nothing is handed over).
  SharedListUse(CspDrawer& drawer, InstructionList built);
  ~SharedListUse();
  SharedListUse(const SharedListUse&) = delete;
  SharedListUse& operator=(const SharedListUse&) = delete;

  const InstructionList* List() const { return list_; }
  bool AddEdge(uint32_t offset, uint32_t size, bool lineWork, bool reversed, uint8_t priority, uint32_t featureRef);
  bool AddAll(uint8_t primitive, bool lineWork, uint8_t priority, uint32_t featureRef);

 private:
  CspDrawer& drawer_;
  std::unique_ptr<InstructionList> own_;
  const InstructionList* list_ = nullptr;
  bool taken_ = false;
};

}  // namespace Vantir
