// Row packs kept for reuse by list models.
#include "ui/lists/recycled_packs.h"

namespace Vantir {

// Keeps spare packs on a stack: Keep pushes one, Take pops the latest or makes a new one, and
// those still kept are deleted here.
RecycledPacks::~RecycledPacks() {
  for (uiPack* p : packs_) delete p;
}

uiPack* RecycledPacks::Take(RowDraw draw, RowClick click) {
  uiPack* pack;
  if (!packs_.empty()) {
    pack = packs_.back();
    packs_.pop_back();
  } else {
    pack = new uiPack;
  }
  uiGroup* row = pack->Root();
  // Both handlers are replaced on every Take, so a reused pack loses those of its former row.
  row->onDraw = [draw = std::move(draw)](uiView* v, Canvas* canvas) { draw(v, canvas); };
  row->onClick = [click = std::move(click)](uiView* v, float, float) { click(v); };
  return pack;
}

void RecycledPacks::Keep(uiPack* pack) {
  if (pack) packs_.push_back(pack);
}

}  // namespace Vantir
