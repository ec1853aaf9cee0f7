// Shelves and blocks: a shelf is a list whose items are blocks, self-contained panels with a pack
// of their own that report their type and size. The shelf owns its model and the blocks the model
// holds. With drag reordering switched on, a long press on a block lifts it: a placeholder of its
// size takes its place, a floating copy (the drag view, in a host pack above the shelf) follows
// the pointer, moving the placeholder along the shelf, or takes the block out of the shelf when
// dragged across it.
//
// Ownership: a block belongs to at most one shelf model at a time, which deletes it when the model
// goes; a removed block belongs to whoever removed it. The drag view is owned by its host pack.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/lists/ui_list.h"
#include "ui/core/ui_pack.h"
#include "ui/core/ui_view.h"

namespace Vantir {

class uiEditView;
class uiShelf;

class uiBlock {
 public:
  // The block's pack, which knows its block.
  class BlockPack : public uiPack {
   public:
    explicit BlockPack(uiBlock* block) : block_(block) {}
    uiBlock* Block() const { return block_; }

   private:
    uiBlock* block_;
  };

  uiBlock();
  // A block still held by a shelf model leaves it first.
  virtual ~uiBlock();
  uiBlock(const uiBlock&) = delete;
  uiBlock& operator=(const uiBlock&) = delete;

  virtual int32_t TypeId() const { return 0; }
  // The width of its shelf's frame (0 outside a shelf) unless a block says otherwise.
  virtual float Width() const;
  virtual float Height() const = 0;

  BlockPack& Pack() { return pack_; }
  uiShelf* GetShelf() const { return shelf_; }
  // Which drags may move it in a reorder: uiView::kAxisVertical, kAxisHorizontal or kAxesBoth.
  int32_t DragAxes() const { return dragAxes_; }
  void SetDragAxes(int32_t axes) { dragAxes_ = axes; }
  // Whether a long press on the block lifts it for reordering.
  bool HasReorderTrigger() const { return bool(pack_.Root()->onLongPress); }

  // The field the block offers for typing, when it has one (a search box): it takes the keys when
  // the block is shown as a shelf's information block (ui_info_block.h).
  uiEditView* typingField = nullptr;

 private:
  friend class uiShelfModel;
  friend class uiShelf;

  void SetReorderTrigger(bool on);

  BlockPack pack_;
  uiShelf* shelf_ = nullptr;
  int32_t dragAxes_ = uiView::kAxesBoth;
};

// The ordered blocks of one shelf; owns them.
class uiShelfModel : public uiListModel {
 public:
  explicit uiShelfModel(uiShelf* shelf) : shelf_(shelf) {}
  ~uiShelfModel() override;

  int32_t Count() override { return static_cast<int32_t>(blocks_.size()); }
  uiPack* PackAt(int32_t index, float width) override;
  void Recycle(int32_t, uiPack*) override {}  // blocks keep their packs
  void ItemSize(int32_t index, float& width, float& height) override;

  uiBlock* BlockAt(int32_t index) const;
  // -1 when the block is null, belongs to another shelf or is not held.
  int32_t IndexOf(const uiBlock* block) const;
  int32_t IndexOfType(int32_t typeId) const;
  // Takes the block (the shelf is not reloaded). False without a shelf, for a null block, or for a
  // block some shelf model already holds.
  bool Append(uiBlock* block);
  // As Append at the index: 0 or less inserts at the front, at or past the count appends.
  bool Insert(int32_t index, uiBlock* block);
  // Gives the block up without deleting it; false unless this model holds it.
  bool Remove(uiBlock* block);
  uiBlock* RemoveAt(int32_t index);
  const std::vector<uiBlock*>& Blocks() const { return blocks_; }

 private:
  friend class uiShelf;
  uiShelf* shelf_;
  std::vector<uiBlock*> blocks_;
};

class uiShelf : public uiList {
 public:
  // The placeholder of a lifted block: an empty block of its size.
  class NullBlock : public uiBlock {
   public:
    float Width() const override { return width; }
    float Height() const override { return height; }
    float width = 0;
    float height = 0;
    bool inModel = false;
  };

  // The floating copy of a lifted block, in the host pack; its id is the shelf's plus 0x10000.
  class DragView : public uiView {
   public:
    explicit DragView(int32_t id) : uiView(id) {}
    ~DragView() override;
    uiShelf* shelf = nullptr;
  };

  // Axis a lifted block moves along, decided by its first millimetre of movement.
  enum DragAxis : int32_t { kUndecided = 0, kDragHorizontal = 1, kDragVertical = 2 };
  static constexpr int32_t kDragViewIdOffset = 0x10000;

  uiShelf();
  explicit uiShelf(int32_t id);
  ~uiShelf() override;

  std::function<void(uiBlock*)> onDroppedOut;  // a block dragged out was dropped; it is the handler's
  std::function<void(uiBlock*)> onMoved;       // a lifted block was dropped back into the shelf

  uiShelfModel* GetModel() const { return model_; }
  // Switches reordering on (in `host`, normally the root window's pack) or off; false when the
  // drag view cannot be made, added or removed. A paging shelf never reorders.
  bool EnableDragReorder(uiPack* host, bool enable);

  // ---- drag state ----
  DragView* GetDragView() const { return dragView_; }
  uiBlock* DraggedBlock() const { return draggedBlock_; }
  NullBlock* Placeholder() const { return nullBlock_; }
  int32_t CurrentDragAxis() const { return dragAxis_; }
  int32_t NullIndex() const { return nullIndex_; }
  bool DroppedOut() const { return droppedOut_; }
  // Whether the lifted block would go back into the shelf if dropped now (the green tint).
  bool WouldReturn() const { return !droppedOut_ || nullBlock_->inModel; }

 private:
  friend class uiBlock;

  void Init();
  // The long press on a held block (its reorder trigger).
  void StartDrag(uiBlock* block);
  void PlaceDragViewOver(const RectF& windowRect);
  void OnDragViewLayout();
  void OnDragViewDraw(Canvas* canvas);
  void OnDragViewDrag(uint32_t phase, const uiDragData& drag);
  bool DecideAxis(float dx, float dy);
  void MoveDragView(float delta);
  void ReorderPlaceholder();
  void DragAcross();
  // Ends a drag whose pointer was released (the tick), or any drag (destruction).
  void EndDrag();
  void SetTriggers(bool on);

  uiShelfModel* model_;
  DragView* dragView_ = nullptr;
  uiBlock* draggedBlock_ = nullptr;
  NullBlock* nullBlock_;
  int32_t dragAxis_ = kUndecided;
  int32_t nullIndex_ = -1;
  bool droppedOut_ = false;
  float savedOffset_ = 0;
};

}  // namespace Vantir
