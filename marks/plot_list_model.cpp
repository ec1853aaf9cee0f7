// The plot list's rows: grouping, drawing and the selection clicks.
#include "marks/plot_list_model.h"

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>

#include "marks/user_mark.h"
#include "marks/user_mark_store.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/lists/list_selection.h"
#include "ui/core/ui_pack.h"
#include "ui/widgets/shortened_text.h"
#include "ui/widgets/ui_palette.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

// Turns the marks of the store into list rows and handles drawing and clicks on them. Rebuild
// fills rows_ with one header per mark type followed by the marks of that type, and the other
// methods find their mark through RowAt. The packs given out by PackAt hold a row index and call
// DrawRow and ClickRow with it, so they show whatever the last Rebuild put at that index.
// Selection is kept as mark ids, shared by the click handling and the drawing. After a Rebuild the
// caller must reload the list.
constexpr float kHeaderRowMm = 10;
constexpr float kMarkRowMm = 15;
constexpr float kStrokeMm = 0.2f;
constexpr float kPlotNumberColumn = 0.2f;  // of the row width
constexpr float kFirstLine = 0.6f;     // of the row height
constexpr const char* kPlotListFont = "Consolas";

// An unknown kind gives an empty text, so the row is still drawn, just without a kind label.
const char* KindText(uint8_t kind) {
  switch (kind) {
    case kMarkPoint: return "点";
    case kMarkLine: return "线";
    case kMarkArea: return "面";
    case kMarkCircle: return "圆";
    default: return "";
  }
}

// A warning distance as a wide stream writes a double: at most six significant digits.
std::string DistanceText(double metres) {
  // The default stream format drops trailing zeros: 500.0 becomes "500" and 0.5 stays "0.5", but
  // 1234567 becomes "1.23457e+06".
  std::ostringstream out;
  out << metres;
  return out.str();
}

void Text(Canvas* canvas, const std::string& text, const RectF& r, Canvas::TextAlign align) {
  canvas->DrawAlignedText(text, r, {.align = align, .vAlign = Canvas::TextVAlign::kCentre});
}

}  // namespace

// Defined here because headers_ owns UserMark objects and the header only forward-declares that
// type; deleting them needs the full definition.
UserMarkListModel::~UserMarkListModel() = default;

uiPack* UserMarkListModel::PackAt(int32_t index, float) {
  if (!RowAt(index)) return nullptr;
  // The callbacks capture the index and not the mark, so no pointer into the store is held by a
  // pack.
  return recycledPacks_.Take([this, index](uiView* v, Canvas* canvas) { DrawRow(index, v, canvas); },
                             [this, index](uiView*) { ClickRow(index); });
}

void UserMarkListModel::Recycle(int32_t, uiPack* pack) { recycledPacks_.Keep(pack); }

void UserMarkListModel::ItemSize(int32_t index, float&, float& height) {
  const UserMark* row = RowAt(index);
  // An index outside the rows gets the mark height. With pixels of 0.25 mm, a header is 40 pixels
  // high and a mark row 60; the width is left as passed in.
  height = (row && row->isGroupHeader ? kHeaderRowMm : kMarkRowMm) / GetPixelSizeMm();
}

// Collects the distinct types first, then walks the store once per type. Marks of types 1, 0, 1
// give the rows: header of type 0, its mark, header of type 1, its two marks numbered 1 and 2.
void UserMarkListModel::Rebuild() {
  rows_.clear();
  headers_.clear();
  anchor_ = -1;
  selected_.clear();
  UserMarkStore& store = UserMarkStore::Instance();
  std::vector<int32_t> types;
  for (int32_t i = 0; i < store.Count(); ++i) types.push_back(store.At(i)->markType);
  std::sort(types.begin(), types.end());
  // std::unique drops only neighbouring duplicates, so the sort has to come first; it also sets
  // the order of the groups.
  types.erase(std::unique(types.begin(), types.end()), types.end());

  std::lock_guard<std::mutex> lock(store.Mutex());
  for (size_t g = 0; g < types.size(); ++g) {
    auto header = std::make_unique<UserMark>();
    // The first header gets -1, the second -2, so a receiver of onRow can tell a header from a
    // mark by the sign.
    header->id = -static_cast<int32_t>(g + 1);
    header->isGroupHeader = true;
    header->markType = types[g];
    rows_.push_back(header.get());
    // Moving the unique_ptr does not move the header itself, so the raw pointer just put in rows_
    // stays good, even when headers_ grows.
    headers_.push_back(std::move(header));
    int32_t ordinal = 0;
    for (int32_t i = 0; i < store.Count(); ++i) {
      UserMark* mark = store.At(i);
      if (mark->markType != types[g]) continue;
      // The number is written into the store's own mark and starts again at 1 in each group.
      mark->groupOrdinal = ++ordinal;
      rows_.push_back(mark);
    }
  }
}

const UserMark* UserMarkListModel::RowAt(int32_t row) const {
  return row >= 0 && row < static_cast<int32_t>(rows_.size()) ? rows_[static_cast<size_t>(row)] : nullptr;
}

bool UserMarkListModel::IsSelected(int32_t row) const {
  const UserMark* mark = RowAt(row);
  // The lookup is by id, so a selected id that has no row is simply not shown.
  return mark && selected_.count(mark->id) != 0;
}

void UserMarkListModel::SetSelected(int32_t row, bool on) {
  const UserMark* mark = RowAt(row);
  // Headers are refused here as well as in ClickRow, which keeps their negative ids out of
  // selected_ for any caller of this method.
  if (!mark || mark->isGroupHeader) return;
  if (on) {
    selected_.insert(mark->id);
  } else {
    selected_.erase(mark->id);
  }
}

void UserMarkListModel::DrawRow(int32_t row, uiView* view, Canvas* canvas) const {
  const UserMark* mark = RowAt(row);
  RectF r = view->Frame();
  if (!mark || !r.HasArea()) return;
  r.top += 1;  // a one-pixel gap between the rows
  // Starting colours for both kinds of row; the stroke colour is the one DrawMark uses for its
  // dividing lines.
  canvas->SetTextColor(list_->textColor);
  canvas->SetStrokeColor(list_->lineColor);
  if (mark->isGroupHeader) {
    DrawHeader(*mark, r, canvas);
  } else {
    DrawMark(*mark, IsSelected(row), view->GetPointerState(), r, canvas);
  }
}

void UserMarkListModel::DrawHeader(const UserMark& header, const RectF& r, Canvas* canvas) const {
  canvas->SetFont(kPlotListFont, 0.6f * r.Height());
  canvas->SetFillColor(UiPalette::gray);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
  canvas->SetTextColor(UiPalette::white);
  // Only the left edge is moved in, by 2 mm; the text is aligned to that edge.
  const RectF text{r.left + 2 / GetPixelSizeMm(), r.top, r.right, r.bottom};
  Text(canvas, header.markType != kMarkTypeFree ? "预警标绘" : "自由标绘", text, Canvas::TextAlign::kLeading);
}

// Splits the row into a number column, 20% of the width, and two text lines to its right, the
// first taking 60% of the height. In a row 200 pixels wide and 60 high, the vertical line is at 40
// and the horizontal one at 36.
void UserMarkListModel::DrawMark(const UserMark& mark, bool selected, int32_t pointer, const RectF& r,
                                 Canvas* canvas) const {
  const float h = r.Height();
  const float mm = 1 / GetPixelSizeMm();
  canvas->SetFont(kPlotListFont, 0.25f * h);
  const bool hot = pointer == uiWindow::kHover || pointer == uiWindow::kPressed;
  // Selection wins over hover, so a selected row keeps its colour under the pointer.
  canvas->SetFillColor(selected ? list_->selectedRowColor : hot ? UiPalette::accent : UiPalette::panelBack);
  canvas->DrawRect(r, Canvas::DrawMode::kFill);
  canvas->SetLineCap(Canvas::kCapFlat);
  canvas->SetStrokeWidth(kStrokeMm * mm);

  const float x = r.left + kPlotNumberColumn * r.Width();
  const float y = r.top + kFirstLine * h;
  canvas->SetTextColor(UiPalette::white);
  Text(canvas, std::to_string(mark.groupOrdinal), RectF{r.left + mm, r.top, x, r.bottom}, Canvas::TextAlign::kCentre);
  canvas->DrawLine(x, r.top + mm, x, r.bottom - mm);
  canvas->DrawLine(x, y, r.right, y);

  // The kind at the end of the first line, and the name before it, shortened to end 1 mm short of it.
  canvas->SetFont(kPlotListFont, 0.4f * (y - r.top));
  canvas->SetTextColor(UiPalette::lightGray);
  const float kindRight = r.right - 1.5f * mm;
  Text(canvas, KindText(mark.kind), RectF{x, r.top, kindRight, y}, Canvas::TextAlign::kTrailing);
  // Measured while the kind's font is still set; after the next SetFont the width would no longer
  // match the text drawn.
  const float kindLeft = kindRight - canvas->MeasureText(0, 0, KindText(mark.kind)).Width();
  canvas->SetFont(kPlotListFont, 0.25f * h);
  canvas->SetTextColor(list_->textColor);
  DrawShortenedText(canvas, mark.markName, RectF{x + mm, r.top, kindLeft - mm, y});

  const std::string second =
      mark.markType != kMarkTypeFree ? "距" + DistanceText(mark.toDistance) + "米时明显显示" : mark.style;
  DrawShortenedText(canvas, second, RectF{x + mm, y, r.right - mm, r.bottom});
}

// Hands the selection rules to ApplyListClick through callbacks, with anchor_ passed by pointer so
// that it can be updated. The callback onRow runs last and therefore sees the new selection.
void UserMarkListModel::ClickRow(int32_t row) {
  ListSelectionOps ops;
  ops.selectable = [this](int32_t i) { return !RowAt(i)->isGroupHeader; };
  ops.isSelected = [this](int32_t i) { return IsSelected(i); };
  ops.setSelected = [this](int32_t i, bool on) { SetSelected(i, on); };
  ops.clear = [this] { selected_.clear(); };
  ApplyListClick(LiveKeyModifiers(), row, Count(), &anchor_, ops);
  if (uiWindow* w = list_->GetWindow()) w->Invalidate();
  const UserMark* mark = RowAt(row);
  if (mark && list_->onRow) list_->onRow(mark->id);
}

UserMarkList::UserMarkList(int32_t id) : uiList(id), model_(std::make_unique<UserMarkListModel>(this)) {
  orientation = kVertical;
  SetModel(model_.get());
}

UserMarkList::~UserMarkList() {
  // model_ is destroyed before the uiList base, so the list is emptied and detached while the
  // model still exists; otherwise the base would be left with a dangling pointer.
  Clear();
  SetModel(nullptr);
}

void UserMarkList::Rebuild() { model_->Rebuild(); }

}  // namespace Vantir::UI
