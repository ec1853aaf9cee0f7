// The search box: its edit and clear button, the text-change rule, the history rows and the
// delayed check of the AIS feed.
#include "panels/search_edit.h"

#include "app/app_config.h"
#include "app/app_facade.h"
#include "foundation/sqlite_base.h"
#include "panels/search_item_view.h"
#include "panels/shelf_panel.h"
#include "render/canvas/canvas.h"
#include "render/canvas/image.h"
#include "render/canvas/resource_image_cache.h"
#include "ui/host/edit_view.h"
#include "ui/widgets/form_text_view.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/widgets/standard_toast.h"
#include "ui/widgets/ui_palette.h"
#include "ui/lists/ui_view_list.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

constexpr int32_t kMagnifierImageId = 143;
constexpr int64_t kFeedCheckDelayMs = 2000;
// Shared by the edit field and the clear button, so both keep the same height on the box's middle
// line.
constexpr float kFieldHeightMm = 6;
constexpr float kFieldFontMm = 4.32f;
constexpr int32_t kFieldCharacters = 20;
constexpr float kClearRowSlotMm = 8;
constexpr float kSearchEditCornerMm = 1.5f;
constexpr float kClearTextInsetMm = 1.5f;
constexpr Color kBoxOutline{200, 210, 30, 208};
constexpr Color kFieldBack{80, 80, 80, 255};
constexpr Color kFieldText{255, 255, 255, 255};
constexpr Color kPlaceholderText{200, 200, 200, 255};
constexpr Color kClearBack{75, 73, 59, 200};
constexpr Color kClearHot{0, 255, 0, 48};
constexpr Color kWhite{255, 255, 255, 255};
constexpr const char* kClearHistoryText = "清空历史搜索";

// The last row of the history: "清空历史搜索" on a rounded strip.
uiView* MakeClearHistoryRow(SearchEdit* box) {
  auto* row = new uiView;
  row->onDraw = [](uiView* v, Canvas* canvas) {
    const RectF& r = v->Frame();
    // Pixels per millimetre, since ViewUnitScale gives millimetres per pixel: at 0.25 mm per pixel
    // this is 4, and the 1.5 mm corner becomes 6 pixels.
    const float mm = 1 / ViewUnitScale(v);
    const int32_t pointer = v->GetPointerState();
    const bool hot = pointer == uiWindow::kHover || pointer == uiWindow::kPressed;
    canvas->SetFillColor(hot ? UiPalette::accent : UiPalette::panelBack);
    canvas->DrawRoundRect(r, kSearchEditCornerMm * mm, kSearchEditCornerMm * mm, Canvas::DrawMode::kFill);
    RectF text = r;
    text.left += kClearTextInsetMm * mm;
    canvas->SetFont("Consolas", r.Height() / 2);
    canvas->SetTextColor(UiPalette::red);
    canvas->DrawAlignedText(kClearHistoryText, text, {.vAlign = Canvas::TextVAlign::kCentre});
  };
  row->onClick = [box](uiView*, float, float) { box->ClearHistory(); };
  return row;
}

}  // namespace

SearchEdit::SearchEdit(std::string placeholder) : uiGroup(kSearchEditId), placeholder_(std::move(placeholder)) {
  onDraw = [this](uiView*, Canvas* canvas) { DrawBox(canvas); };
}

SearchEdit::~SearchEdit() = default;

void SearchEdit::Build() {
  // A second call, or a call before the box belongs to a pack, does nothing, so the children are
  // never added twice.
  if (edit_ || !GetPack()) return;
  edit_ = new uiEditView(kSearchEditFieldId);
  // The field starts 2 pixels before the end of the icon square (a length in two units: the
  // pixels are taken off once the millimetres are placed).
  edit_->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(kSearchEditHeightMm)));
  // The field's own layout handler keeps the edit control over it while it is edited.
  edit_->onLayout = [follow = edit_->onLayout](uiView* v) {
    RectF f = v->Frame();
    f.left -= 2;
    v->SetFrame(f);
    // The capture took the old handler before the assignment replaced it. It runs after SetFrame,
    // so the edit control follows the shifted frame and not the one first laid out.
    if (follow) follow(v);
  };
  edit_->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-10)));
  edit_->SetYAnchor1(PointAnchor(0.5f, LayoutRef(this, 0.5f)));
  edit_->SetYSize(SizeAnchor(LayoutLength::Mm(kFieldHeightMm)));
  edit_->backColor = kFieldBack;
  edit_->textColor = kFieldText;
  edit_->fontSize = kFieldFontMm;
  edit_->textLimit = kFieldCharacters;
  edit_->onDraw = [this](uiView*, Canvas* canvas) { DrawField(canvas); };
  edit_->onTextChanged = [this](uiEditView* e) { OnTextChanged(e); };
  AddChild(edit_);

  auto* clear = new TextView(kSearchEditClearId);
  clear->Text = "清除";
  clear->TextColor = kWhite;
  clear->BorderColor = kWhite;
  clear->BackColor = kClearBack;
  clear->HoverColor = kClearHot;
  clear->PressedColor = kClearHot;
  // The button runs from 9.5 mm to 0.5 mm before the box's right edge, 9 mm wide. The field ends
  // at 10 mm, which leaves a gap of 0.5 mm; move these offsets together.
  clear->SetXAnchor1(PointAnchor(0, LayoutRef(0, 1), LayoutLength::Mm(-9.5f)));
  clear->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-0.5f)));
  clear->SetYAnchor1(PointAnchor(0.5f, LayoutRef(this, 0.5f)));
  clear->SetYSize(SizeAnchor(LayoutLength::Mm(kFieldHeightMm)));
  clear->onClick = [this](uiView*, float, float) { edit_->ClearText(); };
  clear->onDoubleClick = [](uiView*, float, float) {};
  AddChild(clear);
}

void SearchEdit::OnTextChanged(uiEditView* edit) {
  const std::string text = edit->Text();
  // An installed onSearch takes over completely: the history, the ship search and the feed check
  // are all skipped, for empty text too, and historyShown_ keeps its value.
  if (onSearch) {
    onSearch(text);
    return;
  }
  if (text.empty()) {
    ShowHistory();
    return;
  }
  historyShown_ = false;
  std::vector<std::string> localMatches;
  RunShipSearch(text, &localMatches);
  if (uiWindow* w = GetWindow()) {
    // The task captures the window and not the box, so it does not need the box to exist two
    // seconds later.
    w->PostDelayed([w] { CheckFeedStatus(w); }, kFeedCheckDelayMs);
  }
}

void SearchEdit::ShowHistory() {
  // Set before the empty search runs, and also when there is no result list to fill.
  historyShown_ = true;
  std::vector<std::string> none;
  RunShipSearch(std::string(), &none);
  if (!resultList_) return;
  // AppendListRow adds to what is there, so the old rows have to leave first or the history would
  // follow them.
  EmptyList();
  for (const OP::SearchItem& item : GetAppConfig().searchHistory) {
    auto* card = new SearchItemView(item);
    card->OnItemClicked = [this](OP::SearchItem picked) {
      // onHistoryPicked is looked up at the click, so it may be set or changed after the rows were
      // built.
      if (onHistoryPicked) onHistoryPicked(picked);
    };
    AppendListRow(resultList_, card, kSearchCardSlotMm, kSearchCardGapMm);
  }
  // Added even when the history is empty; the list then holds this row alone.
  AppendListRow(resultList_, MakeClearHistoryRow(this), kClearRowSlotMm, kSearchCardGapMm);
  resultList_->Reload();
}

void SearchEdit::ClearHistory() {
  // This also takes away the clear row whose click led here, which is why EmptyList defers the
  // removal.
  if (resultList_) EmptyList();
  GetAppConfig().searchHistory.clear();
  // Must follow the clear, because it saves whatever the configuration holds at that moment.
  StoreSearchHistory();
}

// Needs resultList_ to be set; both callers test it first.
void SearchEdit::EmptyList() {
  // The rows may be running their own click handler right now: they go at the next tick.
  resultList_->ReloadLater(resultList_->TakeItems());
}

void SearchEdit::DrawBox(Canvas* canvas) {
  const RectF& r = Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas->SetStrokeColor(kBoxOutline);
  canvas->SetStrokeWidth(1);
  canvas->DrawRect(r, Canvas::DrawMode::kStroke);
  if (Image* icon = ResourceImageCache::Instance().GetImage(kMagnifierImageId)) {
    // As wide as the box is high: a box from x 100 with a height of 40 pixels gets its icon in 100
    // to 140. Build starts the field near the end of this square.
    const RectF square{r.left, r.top, r.left + r.Height(), r.bottom};
    canvas->DrawImage(icon, square, RectI{0, 0, icon->Width(), icon->Height()}, 1.0f);
  }
}

void SearchEdit::DrawField(Canvas* canvas) const {
  const RectF& r = edit_->Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const bool empty = edit_->Text().empty();
  canvas->SetFont("Consolas", kFieldFontMm / ViewUnitScale(edit_));
  canvas->SetTextColor(empty ? kPlaceholderText : kFieldText);
  canvas->DrawAlignedText(empty ? placeholder_ : edit_->Text(), r, {.vAlign = Canvas::TextVAlign::kCentre});
}

std::string FeedStatusMessage(const std::vector<int32_t>& status) {
  // Checked before status[0] is read, so an empty answer gives the error text. {2, 0} gives an
  // empty string, meaning nothing to report, {3, 0} the paused text and {7, 0} the not connected
  // text.
  if (status.size() != 2) return "获取船位服务状态出错";
  switch (status[0]) {
    case 2:
      return std::string();
    case -1:
      return "船位服务未开启";
    case 3:
      return "船位服务已暂停";
    default:
      return kFeedNotConnectedText;
  }
}

void CheckFeedStatus(uiWindow* window) {
  std::vector<int32_t> status;
  GetFeedStatus(true, &status);
  const std::string message = FeedStatusMessage(status);
  if (!message.empty()) ShowStandardToast(window, message);
}

void StoreSearchHistory() {
  SqliteBase& db = GetConfigDb();
  // With the database closed, searchHistoryJson also keeps its old text; only the list in memory
  // has changed.
  if (!db.IsOpen()) return;
  AppConfig& config = GetAppConfig();
  config.searchHistoryJson = SearchHistoryToJson(config.searchHistory);
  db.SetConfigText(kSearchHistoryKey, config.searchHistoryJson);
}

}  // namespace Vantir::UI
