// The operator-path fixture: the suite's program session and the ways about its window.
#include "tests/acceptance/operator_test.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <set>
#include <variant>

#include "ais/ship_store.h"
#include "app/main_dialog.h"
#include "app/root_parts.h"
#include "app/screenshot.h"
#include "chartdata/mercator.h"
#include "dialogs/settings_page.h"
#include "dialogs/toolbar_item.h"
#include "dialogs/toolbar_services.h"
#include "dialogs/toolbar_shelf.h"
#include "panels/feature_list.h"
#include "panels/group_list.h"
#include "render/frame/chart.h"
#include "render/frame/frame_renderer.h"
#include "render/overlays/ruler.h"
#include "render/thread/engine_lock.h"
#include "services/engine_geodesy.h"
#include "services/json_features.h"
#include "services/monitored_area.h"
#include "services/region_replay.h"
#include "tests/acceptance/screen_probes.h"
#include "tools/demoservices/demo_services.h"
#include "tools/demoservices/demo_traffic.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/forms/settings_rows.h"
#include "ui/widgets/text_view.h"
#include "ui/lists/ui_list.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_toast.h"
#include "ui/core/ui_window.h"

namespace Vantir::Acceptance {

// Drives one running program the way an operator does: a helper finds a view, list row or chart
// point in window coordinates, waits through PumpUntil until it rests, then clicks it through the
// shared session. StartSession has to create that session first, since the helpers dereference it
// unchecked. SetUp and TearDown bracket each test, so the next one finds the side shelf back to
// the area list alone. Checks on ships compare the ship store, read under its mutex, with the
// demo's traffic and the chart's frame count.
ProgramSession* OperatorTest::session_ = nullptr;
std::string OperatorTest::startError_;

// A failed start is kept as text instead of asserted here, so SetUp can fail each test of the
// suite with the reason. The session object exists even then, and TearDownTestSuite deletes it
// either way.
void OperatorTest::StartSession(const SessionTraffic& traffic) {
  session_ = new ProgramSession;
  // The text is static and outlives a suite; without clearing it, an earlier suite's failed start
  // would fail this one too.
  startError_.clear();
  const auto* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
  if (!session_->Start(suite ? suite->name() : "suite", &startError_, traffic) && startError_.empty())
    startError_ = "the program did not start";
}

void OperatorTest::TearDownTestSuite() {
  delete session_;
  // The pointer is static as well, so it is reset rather than left dangling for a later suite in
  // the same process.
  session_ = nullptr;
}

void OperatorTest::SetUp() {
  ASSERT_TRUE(startError_.empty()) << startError_;
  // What every test starts from, and leaves: the live view with the area list, nothing over it.
  ASSERT_TRUE(RegionReplay::Instance().IsReplayStopped()) << "a replay runs";
  // Ids from kFirstModalMaskId up to, but not including, kToastId count as modal forms, so a toast
  // still showing does not fail the test.
  for (const auto& [id, view] : session_->Root().Registry())
    ASSERT_FALSE(id >= kFirstModalMaskId && id < kToastId) << "a modal form is open";
  uiShelf* shelf = Shelf();
  ASSERT_NE(shelf, nullptr);
  std::string types;
  for (uiBlock* b : shelf->GetModel()->Blocks()) types += " " + std::to_string(b->TypeId());
  // Both halves are needed: the count alone would accept some other single panel, and the type
  // alone would accept the area list with a second panel beside it.
  ASSERT_TRUE(shelf->GetModel()->Count() == 1 && ShelfBlock(UI::kFeatureListBlock))
      << "the side shelf holds the panels" << types << " instead of the area list alone; the screen is in "
      << session_->Picture("not_neutral");
}

void OperatorTest::TearDown() {
  // The entry is clicked only while ruler mode is on, because on an idle ruler the click would be
  // a stray action.
  if (IsRulerMode()) ClickEntry("量尺");
  // Closing a panel can bring back the one it stood in for, so the shelf is read afresh in each
  // round. The limit of four ends the loop when a panel refuses to close.
  for (int guard = 0; guard < 4; ++guard) {
    uiShelf* shelf = Shelf();
    if (!shelf) return;
    uiBlock* other = nullptr;
    for (uiBlock* b : shelf->GetModel()->Blocks())
      if (b->TypeId() != UI::kFeatureListBlock) other = b;
    if (!other) return;
    ClosePanel(other->TypeId());
  }
}

// ---- where the window shows things ----

RectF OperatorTest::WindowRect(const uiView* view) {
  if (!view) return RectF{};
  // Frames are relative to the pack, so its offset is added: with an offset of (100, 40), a frame
  // of 10, 5, 60, 25 becomes 110, 45, 160, 65 in the window. A view without a pack keeps its
  // frame.
  const PointF o = view->GetPack() ? view->GetPack()->offset : PointF{};
  const RectF& f = view->Frame();
  return RectF{f.left + o.x, f.top + o.y, f.right + o.x, f.bottom + o.y};
}

// The match is exact and covers both text view classes; if several views show the text, the first
// in registry order wins.
uiView* OperatorTest::ViewWithText(uiPack& pack, const std::string& text) {
  for (const auto& [id, view] : pack.Registry()) {
    if (auto* label = dynamic_cast<UI::TextView*>(view); label && label->Text == text) return view;
    if (auto* label = dynamic_cast<uiTextView*>(view)) {
      // The text is a variant, and only its string alternative is compared; a view holding another
      // alternative is passed over.
      if (const auto* literal = std::get_if<std::string>(&label->text); literal && *literal == text) return view;
    }
  }
  return nullptr;
}

// A failed ASSERT leaves only this function, not its caller, so a test that depends on the click
// has to check its effect.
void OperatorTest::ClickView(const uiView* view, const std::string& what) {
  ASSERT_NE(view, nullptr) << "no " << what;
  // Three passes of the loop with the view in one place: a panel sliding in or a list scrolling
  // to it has come to rest.
  RectF last = WindowRect(view);
  int still = 0;
  ASSERT_TRUE(PumpUntil(
      [&] {
        const RectF now = WindowRect(view);
        // A change in left, top or right resets the count, so the three equal readings must come
        // in a row.
        still = now.left == last.left && now.top == last.top && now.right == last.right ? still + 1 : 0;
        last = now;
        return still >= 3;
      },
      what + " at rest"));
  ASSERT_GT(last.right - last.left, 2) << what << " has no width";
  session_->Click(last);
}

void OperatorTest::ClickText(uiPack& pack, const std::string& text) { ClickView(ViewWithText(pack, text), text); }

// Returns an empty rectangle when the list or its model is missing.
RectF OperatorTest::ListItemRect(uiList* list, int32_t index) {
  if (!list || !list->GetModel()) return RectF{};
  float w = 0, h = 0;
  list->GetModel()->ItemSize(index, w, h);
  const RectF f = list->Frame();
  const PointF o = list->GetPack() ? list->GetPack()->offset : PointF{};
  // Distance from the list's leading edge: an item at offset 250 in a list scrolled to 200 starts
  // 50 pixels in, and a negative value means it starts before the visible part.
  const float along = list->ItemOffset(index) - list->DisplayOffset();
  if (list->orientation == uiList::kHorizontal)
    return RectF{o.x + f.left + along, o.y + f.top, o.x + f.left + along + w, o.y + f.top + h};
  // A vertical row takes the list's full width; the model's item width counts only in horizontal
  // lists.
  return RectF{o.x + f.left, o.y + f.top + along, o.x + f.right, o.y + f.top + along + h};
}

bool OperatorTest::RestingListItem(uiList* list, int32_t index, const std::string& what, RectF* rect) {
  // EXPECT is used with an explicit return because ASSERT needs a void function.
  EXPECT_NE(list, nullptr) << "no list for " << what;
  if (!list) return false;
  // Items near the end cannot reach the list's start: with an item offset of 900 and a maximum of
  // 700 the list scrolls to 700, and the item rests 200 pixels in.
  list->SetScrollOffset(std::min(list->ItemOffset(index), list->MaxOffset()), true);
  RectF last = ListItemRect(list, index);
  int still = 0;
  if (!PumpUntil(
          [&] {
            const RectF now = ListItemRect(list, index);
            still = now.top == last.top && now.left == last.left ? still + 1 : 0;
            last = now;
            return still >= 3;
          },
          what + " at rest"))
    return false;
  // Only rows of vertical lists are halved: a row from 0 to 300 becomes 0 to 150, so its middle is
  // at 75. The output is written only on success.
  if (list->orientation != uiList::kHorizontal) last.right = last.left + (last.right - last.left) / 2;
  *rect = last;
  return true;
}

void OperatorTest::ClickListItem(uiList* list, int32_t index, const std::string& what) {
  RectF rect;
  ASSERT_TRUE(RestingListItem(list, index, what, &rect));
  session_->Click(rect);
}

PointF OperatorTest::ScreenPointOf(double lon, double lat) {
  double x = 0, y = 0;
  EngineMercator().Forward(lon, lat, &x, &y);
  return ScreenPointOfMap(x, y);
}

// The point holds for the view at the time of the call; after the chart moves, turns or changes
// scale it must be computed again.
PointF OperatorTest::ScreenPointOfMap(double x, double y) {
  double sx = 0, sy = 0;
  MainChart().SyncViewport().MapToScreenD(x, y, &sx, &sy);
  return PointF{float(sx), float(sy)};
}

void OperatorTest::ShowChartAt(double lon, double lat, double scale) {
  double x = 0, y = 0;
  EngineMercator().Forward(lon, lat, &x, &y);
  MainChart().CenterOn(x, y, false);
  MainChart().SetScaleDenominator(scale);
  ASSERT_TRUE(PumpUntil([] { return MainChartFrameComplete(); }, "the chart drawn at the new view"));
}

RectF OperatorTest::ScreenBoundsOf(const Feature& area) {
  // Bounds in world centimetres; corners may swap on a turned chart.
  const PointF a = ScreenPointOfMap(area.bounds[0] / 100.0, area.bounds[1] / 100.0);
  // Stored bounds are divided by 100 to get the metres the viewport takes, so 12345 becomes
  // 123.45.
  const PointF b = ScreenPointOfMap(area.bounds[2] / 100.0, area.bounds[3] / 100.0);
  return RectF{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// ---- toolbar and side shelf ----

UI::ToolbarShelf* OperatorTest::Toolbar() {
  // A missing view and one of another class both give null here.
  return dynamic_cast<UI::ToolbarShelf*>(session_->Root().FindView(kMainToolbarId));
}

void OperatorTest::ClickEntry(const std::string& caption) {
  UI::ToolbarShelf* bar = Toolbar();
  ASSERT_NE(bar, nullptr);
  for (int32_t i = 0; i < bar->GetModel()->Count(); ++i) {
    UI::ToolbarItem* item = bar->ItemAt(i);
    if (!item || item->Caption() != caption) continue;
    // The toolbar is one row across the window: every entry shows without scrolling.
    const RectF f = bar->Frame();
    // Same arithmetic as for list items: with the bar at 0, unscrolled, an entry at offset 480 and
    // 80 wide is clicked at x = 520.
    const float left = f.left + bar->ItemOffset(i) - bar->DisplayOffset();
    ASSERT_LE(left + item->Width(), f.right) << caption << " is scrolled out of the toolbar";
    session_->Click(PointF{left + item->Width() / 2, (f.top + f.bottom) / 2});
    return;
  }
  // Reached only when no caption matched, as a match returns from inside the loop.
  FAIL() << "no toolbar entry " << caption;
}

uiShelf* OperatorTest::Shelf() { return dynamic_cast<uiShelf*>(session_->Root().FindView(kSideShelfId)); }

uiBlock* OperatorTest::ShelfBlock(int32_t type) {
  uiShelf* shelf = Shelf();
  if (!shelf) return nullptr;
  const int32_t index = shelf->GetModel()->IndexOfType(type);
  return index < 0 ? nullptr : shelf->GetModel()->BlockAt(index);
}

uiBlock* OperatorTest::AwaitPanel(int32_t type, const std::string& what) {
  if (!PumpUntil([&] { return ShelfBlock(type) != nullptr; }, what)) return nullptr;
  // Looked up again after the wait, so the caller gets the panel the shelf holds now.
  return ShelfBlock(type);
}

void OperatorTest::ClosePanel(int32_t type) {
  uiBlock* panel = ShelfBlock(type);
  ASSERT_NE(panel, nullptr) << "no panel " << type << " to close";
  // The close button is sought in the panel's own pack, so another panel's button with the same id
  // is not hit.
  ClickView(panel->Pack().FindView(UI::kFormTitleCloseId), "the panel's close button");
  // The shelf shows the panel it had before (the area list, or the panel this one stood in for).
  ASSERT_TRUE(PumpUntil([&] { return ShelfBlock(type) == nullptr && Shelf()->GetModel()->Count() > 0; },
                        "the panel closed"));
}

uiView* OperatorTest::FormView(int32_t id) { return session_->Root().FindView(id); }

std::string OperatorTest::ShownToast() {
  auto* toast = dynamic_cast<uiToast*>(session_->Root().FindView(kToastId));
  // A toast view that is present but not in the shown state counts as no toast.
  return toast && toast->visibility == uiView::kShown ? toast->ShownSpec().text : std::string();
}

namespace {

// The settings panel's row with the label, on the page it shows now.
UI::StRowBase* SettingsRow(UI::Settings* settings, const std::string& label, uiList** page, int32_t* index) {
  // The last child of PageRoot is taken as the page on show; the count is checked first, since an
  // empty root would give index -1.
  auto* shown = settings && settings->PageRoot && settings->PageRoot->ChildCount() > 0
                    ? dynamic_cast<uiShelf*>(settings->PageRoot->ChildAt(settings->PageRoot->ChildCount() - 1))
                    : nullptr;
  if (!shown) return nullptr;
  for (int32_t i = 0; i < shown->GetModel()->Count(); ++i)
    if (auto* row = dynamic_cast<UI::StRowBase*>(shown->GetModel()->BlockAt(i)); row && row->LabelText == label) {
      *page = shown;
      *index = i;
      // The page and index outputs are set only on a match, so callers may use them only after a
      // non-null result.
      return row;
    }
  return nullptr;
}

// Whether every ship of the store within a screen's width of the screen stands where the demo's
// traffic puts it now.
bool StoreShowsTraffic(Demo::DemoAisServer& server) {
  // Positions are copied out first, so the ship store's mutex is taken only after the traffic
  // callback has returned.
  std::map<uint32_t, std::pair<int32_t, int32_t>> traffic;
  server.WithTraffic([&](Demo::DemoTraffic& t) {
    for (const Demo::DemoShip& ship : t.Ships()) {
      const Demo::ReportedMotion m = t.Reported(ship);
      traffic[uint32_t(ship.mmsi)] = {m.lon, m.lat};
    }
  });
  const Viewport view = MainChart().SyncViewport();
  // One screen of margin on each side: for a width of 1000, x from -1000 to 2000 counts. Ships
  // farther out may lag without holding up the wait.
  const RectF near{-float(kScreenWidth), -float(kScreenHeight), 2.0f * kScreenWidth, 2.0f * kScreenHeight};
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  for (const auto& ship : ShipStore::Instance().Ships()) {
    if (!ship->HasPosition()) continue;
    double sx = 0, sy = 0;
    view.MapToScreenD(ship->x, ship->y, &sx, &sy);
    const auto it = traffic.find(ship->mmsi);
    // Positions are compared as exact integers. Ships the traffic does not know are ignored, and
    // an empty store passes.
    if (Inside(near, PointF{float(sx), float(sy)}) && it != traffic.end() &&
        it->second != std::make_pair(ship->lon, ship->lat))
      return false;
  }
  return true;
}

// How many frames the main chart has shown.
uint64_t FramesShown() {
  std::lock_guard<std::mutex> lock(EngineMutex());
  const FrameRenderer* renderer = MainChart().Renderer();
  // A chart without a renderer yet counts as zero frames.
  return renderer ? renderer->FramesShown() : 0;
}

}  // namespace

void OperatorTest::ClickSettingsRow(UI::Settings* settings, const std::string& label) {
  uiList* page = nullptr;
  int32_t index = -1;
  ASSERT_TRUE(PumpUntil([&] { return SettingsRow(settings, label, &page, &index) != nullptr; },
                        "the settings row " + label));
  ClickListItem(page, index, label);
}

// ---- monitored areas ----

UI::BkFeatureList* OperatorTest::AreaList() {
  return dynamic_cast<UI::BkFeatureList*>(ShelfBlock(UI::kFeatureListBlock));
}

std::shared_ptr<Feature> OperatorTest::AreaNamed(const std::string& name) {
  OP::JsonFeatures& store = OP::JsonFeatures::Instance();
  for (int i = 0; i < store.Count(); ++i) {
    std::shared_ptr<Feature> f = store.At(i);
    // Group heads share the store with areas and may not stand in for one, even under the same
    // name.
    if (f && !f->isGroupHead && f->name == name) return f;
  }
  return nullptr;
}

void OperatorTest::ClickAreaRow(const std::string& name) {
  int32_t row = -1;
  ASSERT_TRUE(PumpUntil(
      [&] {
        UI::BkFeatureList* list = AreaList();
        if (!list) return false;
        OP::JsonFeatures& store = OP::JsonFeatures::Instance();
        // The store index serves as the row index, and the list's own count bounds it so that a
        // row the list does not have yet is not clicked. Names must be unique: this loop keeps the
        // last match, AreaNamed the first.
        for (int i = 0; i < store.Count() && i < list->List()->Model().Count(); ++i)
          if (std::shared_ptr<Feature> f = store.At(i); f && !f->isGroupHead && f->name == name) row = i;
        return row >= 0;
      },
      "the row of " + name + " in the area list"));
  ClickListItem(AreaList()->List(), row, "the row of " + name);
  ASSERT_TRUE(PumpUntil(
      [&] {
        std::shared_ptr<Feature> f = AreaNamed(name);
        // The selection must be exactly this one id; a second selected area keeps the wait going.
        return f && AreaList()->List()->Model().SelectedIds() == std::set<int32_t>{f->id};
      },
      name + " selected"));
}

// ---- ships ----

std::vector<OperatorTest::ShipOnScreen> OperatorTest::ShipsWithin(const RectF& area) {
  const Viewport view = MainChart().SyncViewport();
  std::vector<ShipOnScreen> ships;
  std::lock_guard<std::mutex> lock(ShipStore::Instance().mutex);
  for (const auto& ship : ShipStore::Instance().Ships()) {
    if (!ship->HasPosition()) continue;
    double sx = 0, sy = 0;
    view.MapToScreenD(ship->x, ship->y, &sx, &sy);
    // Left and top edges are inside, right and bottom outside, so a ship on the border of two
    // adjoining rectangles is counted once.
    if (sx < area.left || sx >= area.right || sy < area.top || sy >= area.bottom) continue;
    // Values are copied, so the result stays usable after the lock is released, though the ships
    // may have moved on.
    ships.push_back(ShipOnScreen{ship->mmsi, PointF{float(sx), float(sy)}, ship->pos_time});
  }
  return ships;
}

// Releases the hold whether or not HoldShipsStill succeeded. It needs the live session, so it must
// go out of scope before the suite is torn down.
OperatorTest::ShipsLetGo::~ShipsLetGo() { Session().Services().ais().Hold(false); }

bool OperatorTest::HoldShipsStill() {
  Demo::DemoAisServer& server = Session().Services().ais();
  // The hold comes first, as moving ships would keep changing the positions the store has to
  // match. It is not undone here on failure; that is left to the caller's ShipsLetGo.
  server.Hold(true);
  if (!PumpUntil([&] { return StoreShowsTraffic(server); }, "the ships in the store where the demo holds them"))
    return false;
  // Counted only once the store matches: if 40 frames were shown by then, frame 41 may hold older
  // positions, so the wait runs until 42.
  const uint64_t settled = FramesShown();
  // The frame shown next may have been begun before; the one after it was not.
  return PumpUntil([&] { return FramesShown() >= settled + 2 && MainChartFrameComplete(); },
                   "a frame drawn after the ships stood still");
}

}  // namespace Vantir::Acceptance
