// The row packs a list model keeps for reuse: the list hands a pack back when the row leaves the
// viewport (Recycle), and the next PackAt takes it again before a new one is made. Each row's
// root view gets the model's draw and click handlers bound to its index.
//
// UI thread only. Owns the packs it keeps (deleted with it); a pack handed out belongs to the list
// until it comes back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/core/ui_pack.h"

namespace Vantir {

class RecycledPacks {
 public:
  using RowDraw = std::function<void(uiView* row, Canvas* canvas)>;
  using RowClick = std::function<void(uiView* row)>;

  RecycledPacks() = default;
  ~RecycledPacks();
  RecycledPacks(const RecycledPacks&) = delete;
  RecycledPacks& operator=(const RecycledPacks&) = delete;

  // A kept pack, or a new one, whose root view draws and clicks with the given handlers.
  uiPack* Take(RowDraw draw, RowClick click);
  // Keeps a pack the list gave back; null is ignored.
  void Keep(uiPack* pack);
  size_t Size() const { return packs_.size(); }

 private:
  std::vector<uiPack*> packs_;
};

}  // namespace Vantir
