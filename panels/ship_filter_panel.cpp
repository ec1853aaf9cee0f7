// The ship filter panel: its list of group headers and type rows, the group buttons, and saving
// the filter.
#include "panels/ship_filter_panel.h"

#include <mutex>

#include "app/app_config.h"
#include "foundation/sqlite_base.h"
#include "panels/ship_filter_rows.h"
#include "panels/shelf_panel.h"
#include "render/canvas/canvas.h"
#include "ui/widgets/form_title.h"
#include "ui/lists/ui_view_list.h"

namespace Vantir::UI {

namespace {

// Shows the ship-type groups as list rows and carries every edit from a row to the style table and
// on to the configuration store. A row's callback or a header's button yields a changed ShipItem,
// WriteStyle puts it into the table, and SaveShipFilter copies the table back into groups_ before
// packing and storing them. The rows hold their own copies, so an edit that skipped WriteStyle
// would be missing from the stored filter.
constexpr float kShipFilterPanelFallbackHeightMm = 100;
constexpr Color kShipFilterPanelPanelBack{75, 73, 59, 200};
constexpr const char* kShipFilterKey = "ShipFilter";

// Takes the mutex itself, and std::mutex is not recursive, so a caller must not already hold it.
void WriteStyle(const ShipItem& item) {
  std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
  ShipTypeStyleAt(item.code) = item;
}

// A row without an integer "type" counts as 0, which is neither kGroupRowType (18) nor
// kTypeRowType (19), so it would end a group in ApplyGroupButton.
int32_t RowType(const uiView* row) {
  const auto it = row->properties.find("type");
  return it != row->properties.end() && it->is_number_integer() ? it->get<int32_t>() : 0;
}

}  // namespace

// Build comes first because FillGroups appends its rows to the list_ made there.
BkShipSetting::BkShipSetting() {
  Build();
  FillGroups();
}

BkShipSetting::~BkShipSetting() = default;

float BkShipSetting::Height() const { return PanelHeightIn(*this, kShipFilterPanelFallbackHeightMm); }

void BkShipSetting::Build() {
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) {
    canvas->SetFillColor(kShipFilterPanelPanelBack);
    canvas->DrawRect(v->Frame(), Canvas::DrawMode::kFill);
  };
  AddPanelTitle(*this, "船舶过滤");
  list_ = new uiViewList;
  AddPanelList(*this, list_, kFormTitleId);
}

void BkShipSetting::FillGroups() {
  groups_ = ShipFilterGroups();
  // Without a stored filter the panel starts from the service's types, all switched on; they are
  // stored only at the first change.
  if (groups_.empty()) {
    groups_ = GetServiceConfig().shipTypes;
    for (ShipTypeGroup& group : groups_) {
      for (ShipItem& item : group.data) item.visible = true;
    }
  }
  for (const ShipTypeGroup& group : groups_) {
    auto* header = new BkGroupItem(group.group);
    header->properties["type"] = kGroupRowType;
    header->onGroupButton = [this](BkGroupItem* h, bool mode) { ApplyGroupButton(h, mode); };
    AppendListRow(list_, header, kGroupRowSlotMm, 0);
    for (const ShipItem& item : group.data) {
      auto* row = new BkShipSettingItem(item);
      row->properties["type"] = kTypeRowType;
      row->onVisibilityChanged = [this](ShipItem changed) { OnItemChanged(changed); };
      row->onColorChanged = [this](ShipItem changed) { OnItemChanged(changed); };
      AppendListRow(list_, row, kTypeRowSlotMm, kTypeRowGapMm);
      // Seeds the table with what the row shows, since SaveShipFilter later reads each type back
      // from there.
      WriteStyle(item);
    }
  }
  list_->Reload();
}

void BkShipSetting::OnItemChanged(const ShipItem& item) {
  WriteStyle(item);
  SaveShipFilter(*this);
}

// Walks the rows below the header. With types on, off, on, a click in mode false gives off, on,
// off; in mode true all three are on.
void BkShipSetting::ApplyGroupButton(BkGroupItem* header, bool mode) {
  const int32_t at = list_->IndexOfView(header);
  if (at < 0) return;
  const auto count = static_cast<int32_t>(list_->items.size());
  for (int32_t i = at + 1; i < count; ++i) {
    uiView* view = list_->ItemViews(i).front();
    // The next group's header ends the group; the last group ends with the list. The check also
    // makes the cast below valid.
    if (RowType(view) != kTypeRowType) break;
    auto* row = static_cast<BkShipSettingItem*>(view);
    ShipItem item = row->GetItem();
    item.visible = mode ? true : !item.visible;
    // SetItem raises no callback, so the group is saved once after the loop and not once per row.
    row->SetItem(item);
    WriteStyle(item);
  }
  SaveShipFilter(*this);
}

std::vector<ShipTypeGroup> ShipFilterGroups() {
  std::vector<ShipTypeGroup> groups;
  const std::vector<uint8_t>& blob = GetAppConfig().shipFilter;
  UnpackShipTypeGroups(blob.data(), blob.size(), &groups);
  return groups;
}

// The inner block releases the style mutex before the database write, so the render thread does
// not wait for the store.
bool SaveShipFilter(BkShipSetting& panel) {
  {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    const auto& table = ShipTypeStyles();
    for (ShipTypeGroup& group : panel.groups_) {
      for (ShipItem& item : group.data) {
        // A type with no entry in the table keeps the values it has in groups_.
        if (auto it = table.find(item.code); it != table.end()) item = it->second;
      }
    }
  }
  SqliteBase& db = GetConfigDb();
  if (!db.IsOpen()) return false;
  // One write replaces the stored filter: it is never missing, and a refused write leaves both the
  // stored and the program's filter as they were.
  std::vector<uint8_t> blob = PackShipTypeGroups(panel.groups_);
  if (!db.SetConfigBlob(kShipFilterKey, blob.data(), static_cast<int>(blob.size()))) return false;
  // The blob is moved only after the store has read it.
  GetAppConfig().shipFilter = std::move(blob);
  return true;
}

}  // namespace Vantir::UI
