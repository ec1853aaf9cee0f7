// One entry of a toolbar or status bar: an icon, a text, an icon with a caption, or a separator
// line, as a block of a row (or column) shelf. Its length along the shelf is in millimetres, its
// other size follows the shelf. It shows a hover and a pressed fill, can be shown active (a tool
// that is switched on) and runs one action when clicked.
//
// UI thread only. The shelf's model owns the entry once it has been appended. The entry's view
// (the root of its block pack) carries its drawing and clicks; an owner may wrap its draw handler.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ui/lists/ui_shelf.h"

namespace Vantir::UI {

enum ToolbarItemKind : int32_t {
  kIconItem = 0,
  kTextItem = 1,
  kIconCaptionItem = 2,
  kSeparatorItem = 3,
};

// The icon id of entries without an icon: separators and text entries.
inline constexpr int32_t kNoSeparatorIcon = 0x7FFFFFFF;
inline constexpr int32_t kNoTextIcon = -1;

class ToolbarItem : public uiBlock {
 public:
  ToolbarItem(int32_t kind, std::string caption, int32_t iconId);
  ~ToolbarItem() override = default;

  // -1: an entry is never found by a shelf's look-up of a block type.
  int32_t TypeId() const override { return blockTypeId_; }
  // In a row shelf: the length in pixels along the row and the shelf's height; in a column shelf:
  // the shelf's width and the length; 0 in no shelf.
  float Width() const override;
  float Height() const override;

  void SetAction(std::function<void()> action) { action_ = std::move(action); }
  void SetLength(float mm) { lengthMm_ = mm; }
  void SetActive(bool active) { active_ = active; }
  void SetIconId(int32_t id) { iconId_ = id; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }
  // A text entry in a row grows to fit its caption.
  void SetAutoSize(bool autoSize) { autoSize_ = autoSize; }

  float Length() const { return lengthMm_; }
  int32_t Kind() const { return kind_; }
  bool Active() const { return active_; }
  const std::string& Caption() const { return caption_; }
  int32_t IconId() const { return iconId_; }
  bool AutoSize() const { return autoSize_; }
  uiView* View() { return Pack().Root(); }

 private:
  bool InRow() const;
  void Draw(Canvas* canvas);
  void DrawFills(Canvas* canvas, const RectF& full);
  void DrawIcon(Canvas* canvas, const RectF& inner);
  void DrawText(Canvas* canvas, const RectF& inner);
  void DrawIconAndCaption(Canvas* canvas, const RectF& full, const RectF& inner);
  void DrawSeparator(Canvas* canvas, const RectF& full);

  std::function<void()> action_;
  float lengthMm_ = 8;
  int32_t kind_;
  bool active_ = false;
  std::string caption_;
  int32_t iconId_;
  int32_t blockTypeId_ = -1;
  bool autoSize_ = false;
};

}  // namespace Vantir::UI
