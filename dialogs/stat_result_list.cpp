// The region statistics result list: grouping of the pages, row packs, drawing and selection.
#include "dialogs/stat_result_list.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "ais/ship_cache_db.h"
#include "ais/ship_store.h"
#include "app/app_facade.h"
#include "foundation/clock.h"
#include "foundation/date_text.h"
#include "render/canvas/canvas.h"
#include "render/canvas/display_units.h"
#include "ui/lists/list_selection.h"
#include "ui/core/ui_pack.h"

namespace Vantir::UI {

namespace {

constexpr float kHeaderHeightMm = 10;
constexpr float kShipHeightMm = 12;
constexpr Color kHeaderFill{128, 128, 128, 200};
constexpr Color kTimeText{255, 255, 255, 232};
constexpr const char* kResultListFont = "Consolas";

// The key a type name sorts by: its GB18030 bytes, or the name itself when it does not convert.
std::string GbKey(const std::string& utf8) {
  iconv_t cd = iconv_open("GB18030", "UTF-8");
  if (cd == iconv_t(-1)) return utf8;
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size();
  char* dst = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
  iconv_close(cd);
  if (r == size_t(-1)) return utf8;
  out.resize(out.size() - outLeft);
  return out;
}

// The MMSI of an item's text as the C library reads a leading decimal integer; 0 when there is
// none or it does not fit an MMSI.
uint32_t ItemMmsi(const std::string& text) {
  errno = 0;
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (errno != 0 || v <= 0 || v > 0xFFFFFFFFLL) return 0;
  return uint32_t(v);
}

// One item of a page with the name and type it is listed under.
struct KnownItem {
  std::string typeName;
  int32_t mmsi = 0;
  std::string shipName;
  double time = 0;
};

// Names and types of the items of a rebuild: from the target store, and for what the store does
// not know (a ship gone from it since the period, a ship not named yet) from the ship static-data
// cache, opened once on first need. The statistics are of a past period, so most of their ships
// are no longer in the store; every item is listed, under kUnknownTypeName when no type is known,
// by its MMSI when no name is.
class ItemLookup {
 public:
  KnownItem Find(const StatItem& item) {
    KnownItem k;
    k.time = item.value1;
    const uint32_t mmsi = ItemMmsi(item.id);
    k.mmsi = int32_t(mmsi);
    if (mmsi != 0) {
      FromStore(&k);
      if (k.shipName.empty() || k.typeName.empty()) FromCache(&k);
      if (k.shipName.empty()) k.shipName = std::to_string(mmsi);
    }
    if (k.typeName.empty()) k.typeName = kUnknownTypeName;
    return k;
  }

 private:
  static void FromStore(KnownItem* k) {
    ShipStore& store = ShipStore::Instance();
    std::lock_guard<std::mutex> lock(store.mutex);
    const ShipRecord* ship = store.FindShip(uint32_t(k->mmsi));
    if (!ship) return;
    k->mmsi = int32_t(ship->mmsi);
    k->typeName = ShipTypeName(ship->ship_type);
    k->shipName = ship->GetName();
  }
  void FromCache(KnownItem* k) {
    if (!triedCache_) {
      triedCache_ = true;
      cacheOpen_ = cache_.Open(ShipCachePath(), false);
    }
    std::string name;
    uint8_t type = 0;
    if (!cacheOpen_ || !cache_.FindNameAndType(k->mmsi, name, type)) return;
    if (k->shipName.empty()) k->shipName = name;
    if (k->typeName.empty()) k->typeName = ShipTypeName(type);
  }

  ShipCacheDb cache_;
  bool triedCache_ = false;
  bool cacheOpen_ = false;
};

// Type names in dictionary order, with the unknown type last.
bool GroupBefore(const std::string& a, const std::string& b) {
  const bool unknownA = a == kUnknownTypeName, unknownB = b == kUnknownTypeName;
  if (unknownA != unknownB) return unknownB;
  return TypeNameBefore(a, b);
}

// The groups of one page, appended to `rows`. Each item is looked up once, so a header's count is
// always the number of rows under it even while the store changes.
void AppendPageGroups(const SStatResult& page, ItemLookup& lookup, std::vector<FocusRow>& rows) {
  std::vector<KnownItem> known;
  known.reserve(page.items.size());
  for (const StatItem& item : page.items) known.push_back(lookup.Find(item));
  std::vector<std::string> names;
  for (const KnownItem& k : known)
    if (std::find(names.begin(), names.end(), k.typeName) == names.end()) names.push_back(k.typeName);
  std::sort(names.begin(), names.end(), GroupBefore);
  for (const std::string& name : names) {
    const auto count = std::count_if(known.begin(), known.end(), [&](const KnownItem& k) { return k.typeName == name; });
    FocusRow header;
    header.IsHeader = true;
    header.Text = name + "(" + std::to_string(count) + ")";
    rows.push_back(std::move(header));
    int32_t number = 0;
    for (const KnownItem& k : known) {
      if (k.typeName != name) continue;
      FocusRow row;
      row.GroupIndex = ++number;
      row.Mmsi = k.mmsi;
      row.Text = k.shipName;
      row.TimeText = FormatDateTime(k.time);
      rows.push_back(std::move(row));
    }
  }
}

}  // namespace

bool TypeNameBefore(const std::string& a, const std::string& b) { return GbKey(a) < GbKey(b); }

// ---- FocusListModel ----

FocusListModel::~FocusListModel() = default;

void FocusListModel::Rebuild(const std::vector<SStatResult>& pages) {
  rows_.clear();
  ItemLookup lookup;
  for (const SStatResult& page : pages)
    if (!page.items.empty()) AppendPageGroups(page, lookup, rows_);
  for (size_t i = 0; i < rows_.size(); ++i) rows_[i].Index = int32_t(i);
  if (!rows_.empty() && anchor_ >= RowCount()) anchor_ = 0;
}

uiPack* FocusListModel::PackAt(int32_t index, float) {
  if (!InRange(index)) return nullptr;
  return recycledPacks_.Take([this, index](uiView* v, Canvas* canvas) { DrawRow(index, v, canvas); },
                             [this, index](uiView*) { ClickRow(index, LiveKeyModifiers()); });
}

void FocusListModel::Recycle(int32_t, uiPack* pack) { recycledPacks_.Keep(pack); }

void FocusListModel::ItemSize(int32_t index, float&, float& height) {
  const bool header = InRange(index) && rows_[size_t(index)].IsHeader;
  height = MmToPixels(header ? kHeaderHeightMm : kShipHeightMm);
}

bool FocusListModel::IsSelected(int32_t row) const { return InRange(row) && selected_.count(rows_[size_t(row)].Index) != 0; }

void FocusListModel::SetSelected(int32_t row, bool selected) {
  if (!IsShipRow(row)) return;
  if (selected) {
    selected_.insert(rows_[size_t(row)].Index);
  } else {
    selected_.erase(rows_[size_t(row)].Index);
  }
}

void FocusListModel::ClickRow(int32_t row, KeyModifiers keys) {
  ApplyListClick(keys, row, Count(), &anchor_,
                 ListSelectionOps{.selectable = [this](int32_t i) { return IsShipRow(i); },
                                  .isSelected = [this](int32_t i) { return IsSelected(i); },
                                  .setSelected = [this](int32_t i, bool on) { SetSelected(i, on); },
                                  .clear = [this] { selected_.clear(); }});
  if (IsShipRow(row) && owner_ && owner_->OnShipClicked) owner_->OnShipClicked(row, uint32_t(rows_[size_t(row)].Mmsi));
}

void FocusListModel::DrawRow(int32_t index, uiView* row, Canvas* canvas) const {
  if (!owner_ || !InRange(index)) return;
  const RectF r = row->Frame();
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas->SetTextColor(owner_->TextColor);
  canvas->SetStrokeColor(owner_->LineColor);
  RectF body = r;
  body.top += 1;  // a one-pixel gap above every row
  const FocusRow& data = rows_[size_t(index)];
  if (data.IsHeader) {
    DrawHeaderRow(data, body, canvas);
    return;
  }
  const int32_t pointer = row->GetPointerState();
  const Color fill = IsSelected(index)                   ? owner_->SelectedRowColor
                     : (pointer == 1 || pointer == 2) ? owner_->HotRowColor
                                                       : owner_->RowColor;
  DrawShipRow(data, body, fill, canvas);
}

void FocusListModel::DrawHeaderRow(const FocusRow& r, const RectF& body, Canvas* canvas) const {
  const float h = body.Height();
  canvas->SetFont(kResultListFont, 0.5f * h);
  canvas->SetFillColor(kHeaderFill);
  canvas->DrawRect(body, Canvas::DrawMode::kFill);
  RectF text = body;
  text.left += MmToPixels(1.5f) + 0.6f * h;
  canvas->DrawAlignedText(r.Text, text, {.align = Canvas::TextAlign::kLeading, .vAlign = Canvas::TextVAlign::kCentre});
}

void FocusListModel::DrawShipRow(const FocusRow& r, const RectF& body, Color fill, Canvas* canvas) const {
  const float h = body.Height();
  canvas->SetFillColor(fill);
  canvas->SetLineCap(Canvas::kCapFlat);
  canvas->SetStrokeWidth(1);
  canvas->DrawRect(body, Canvas::DrawMode::kFill);

  const float x = body.left + 0.15f * body.Width();
  canvas->SetFont(kResultListFont, 0.5f * h);
  canvas->DrawAlignedText(std::to_string(r.GroupIndex), RectF{body.left + MmToPixels(1), body.top, x, body.bottom},
                          {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre});

  const float divider = body.top + 0.6f * h;
  canvas->DrawLine(x, body.top + MmToPixels(1), x, body.bottom - MmToPixels(1));
  canvas->DrawLine(x, divider, body.right, divider);

  const Canvas::LabelStyle left{.align = Canvas::TextAlign::kLeading, .vAlign = Canvas::TextVAlign::kCentre};
  canvas->SetFont(kResultListFont, 0.3f * h);
  canvas->DrawAlignedText(r.Text, RectF{x + MmToPixels(1), body.top, body.right, divider}, left);
  canvas->SetFont(kResultListFont, 0.25f * h);
  canvas->SetTextColor(kTimeText);
  canvas->DrawAlignedText(r.TimeText, RectF{x + MmToPixels(1), divider, body.right, body.bottom}, left);
}

// ---- uiFocusList ----

uiFocusList::uiFocusList(int32_t id) : uiList(id), model_(new FocusListModel(this)) {
  orientation = kVertical;
  SetModel(model_);
}

uiFocusList::~uiFocusList() {
  // The shown rows go back to the model first; the model then deletes every pack with itself.
  Clear();
  SetModel(nullptr);
  delete model_;
}

uiView* uiFocusList::ViewAt(float x, float y, const uiViewPredicate& predicate) {
  if (y >= Frame().top + ContentLength()) return nullptr;
  return uiList::ViewAt(x, y, predicate);
}

void SetStatPages(uiFocusList* list, const std::vector<SStatResult>& pages) {
  if (list && list->GetModel()) list->Model().Rebuild(pages);
}

}  // namespace Vantir::UI
