// Edge entries, the intern set of shared instruction lists and the sharing protocol.
#include "presentation/csp_drawer.h"

#include "chartdata/cell_geometry.h"
#include "presentation/display_settings.h"
#include "presentation/csp_table.h"

namespace Vantir {

CspDrawer::CspDrawer() {
  // At a load factor of 1, eight buckets hold eight lists before the set has to grow.
  interned_.max_load_factor(1.0f);
  interned_.rehash(8);
}

// The qualified call states that only this class's Clear runs; an override can't be reached once
// the derived part is destroyed.
CspDrawer::~CspDrawer() { CspDrawer::Clear(); }

void CspDrawer::Clear() {
  // Edge entries and the intern set hold raw pointers into the owned lists, so both are emptied
  // before the lists are destroyed.
  edges_.clear();
  interned_.clear();
  owned_.clear();
}

// The edge offset is the key, so features sharing an edge meet in one entry. After priority 5, a 3
// is refused, while another 5 replaces list, direction and reference together.
bool CspDrawer::AddFeature(uint32_t edgeOffset, uint32_t edgeSize, bool lineWork, bool reversed, uint8_t priority,
                           const InstructionList* list, uint32_t featureRef) {
  auto it = edges_.find(edgeOffset);
  if (it != edges_.end()) {
    EdgeEntry& e = it->second;
    if (priority < e.priority) return false;
    e.featureRef = featureRef;
    e.lineWork = lineWork;
    e.reversed = reversed;
    e.priority = priority;
    e.list = list;
    return true;
  }
  edges_.emplace(edgeOffset, EdgeEntry{edgeOffset, edgeSize, featureRef, lineWork, reversed, priority, list});
  return true;
}

bool CspDrawer::AddFeatureList(uint8_t primitive, bool lineWork, uint8_t priority, const InstructionList* list,
                               uint32_t featureRef) {
  const LineData* edges = nullptr;
  uint8_t skip = kEdgeNotDrawn;
  if (primitive == 2) {
    edges = &CurrentLineData();
  } else if (primitive == 3) {
    edges = &CurrentAreaData();
    skip |= kEdgeNotAreaBoundary;
  } else {
    return false;
  }
  bool any = false;
  const int32_t n = edges->EdgeCount();
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t flags = edges->EdgeFlag(i);
    if (flags & skip) continue;
    // Virtual, so a pass's acceptance filter applies to every edge.
    if (AddFeature(edges->EdgeOffset(i), uint32_t(edges->EdgeSize(i)), lineWork, (flags & kEdgeReversed) != 0,
                   priority, list, featureRef)) {
      any = true;
    }
  }
  return any;
}

const InstructionList* CspDrawer::FindSharedInstructionList(const InstructionList& list) const {
  // The lookup compares contents, not addresses, so the caller's list may be a temporary.
  auto it = interned_.find(&list);
  return it == interned_.end() ? nullptr : *it;
}

const InstructionList* CspDrawer::InternInstructionList(std::unique_ptr<InstructionList> list) {
  if (!list) return nullptr;
  const InstructionList* p = list.get();
  // Moving the owner leaves the list's address unchanged, so edges that already point at it stay
  // valid. Its contents must not change afterwards, since the set hashes them.
  owned_.push_back(std::move(list));
  interned_.insert(p);
  return p;
}

bool CspDrawer::IsFeatureDisplayed(uint8_t displayCategory, int32_t scaleMinimum, int32_t viewingGroup) const {
  if (scaleMinimum < 0) return false;
  // Zero means no limit. With a scale minimum of 50000, a denominator of 50001 still passes and
  // 50001.5 does not.
  if (scaleMinimum > 0 && scaleDenominator > double(scaleMinimum) &&
      scaleDenominator - double(scaleMinimum) > 1.0) {
    return false;
  }
  const DisplaySettings& settings = CspSettings();
  // Mode 1 shows category 1 only, mode 2 shows 1, 2 and 4, and other modes hide no category.
  switch (settings.categoryMode) {
    case 1:
      if (displayCategory != 1) return false;
      break;
    case 2:
      if (displayCategory != 1 && displayCategory != 2 && displayCategory != 4) return false;
      break;
    default:
      break;
  }
  bool on = true;
  // An unlisted viewing group doesn't hide the feature.
  if (settings.FindViewingGroup(viewingGroup, on) && !on) return false;
  return true;
}

SharedListUse::SharedListUse(CspDrawer& drawer, InstructionList built) : drawer_(drawer) {
  if (built.empty()) return;
  if (const InstructionList* shared = drawer.FindSharedInstructionList(built)) {
    list_ = shared;  // `built` and its instructions are destroyed on return
    return;
  }
  own_ = std::make_unique<InstructionList>(std::move(built));
  list_ = own_.get();
}

SharedListUse::~SharedListUse() {
  // Edges may still point at a taken list, so ownership passes to the drawer until Clear. A reused
  // list has no owner here and needs no handover.
  if (own_ && taken_) drawer_.InternInstructionList(std::move(own_));
}

bool SharedListUse::AddEdge(uint32_t offset, uint32_t size, bool lineWork, bool reversed, uint8_t priority,
                            uint32_t featureRef) {
  if (!list_) return false;
  const bool took = drawer_.AddFeature(offset, size, lineWork, reversed, priority, list_, featureRef);
  // Once set, the flag stays set: a later refusal must not free a list that an earlier edge holds.
  taken_ = taken_ || took;
  return took;
}

bool SharedListUse::AddAll(uint8_t primitive, bool lineWork, uint8_t priority, uint32_t featureRef) {
  if (!list_) return false;
  const bool took = drawer_.AddFeatureList(primitive, lineWork, priority, list_, featureRef);
  taken_ = taken_ || took;
  return took;
}

}  // namespace Vantir
