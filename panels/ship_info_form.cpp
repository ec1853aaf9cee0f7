// The ship information form: construction, the refresh of the shown ship, the three buttons and
// the opener that places the form beside the ship.
#include "panels/ship_info_form.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/app_facade.h"
#include "app/root_parts.h"
#include "panels/followed_ships.h"
#include "panels/followed_ships_store.h"
#include "panels/ship_info_place.h"
#include "panels/ship_info_rows.h"
#include "panels/ship_locator.h"
#include "panels/ship_playback.h"
#include "render/canvas/canvas.h"
#include "ui/forms/dialog_frame.h"
#include "ui/widgets/form_text_view.h"
#include "ui/widgets/form_title.h"
#include "ui/core/gesture_recognizers.h"
#include "ui/widgets/standard_toast.h"
#include "ui/lists/ui_info_block.h"
#include "ui/lists/ui_shelf.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {

namespace {

// Shows one ship in a modeless form with a static and a dynamic column and three buttons, and
// opens that form beside the ship on the chart. RefreshShownShip is the one place that fetches the
// described ship; it fills the title and the follow button's text when the form is built, after
// each drawing of that button and when an open form is reused. The follow button's click asks for
// the ship again instead of relying on those cached values. ShowShipInfoNear works out a corner in
// pixels and hands it to ShowShipInfoAt, which keeps at most one form per window.
constexpr float kShipInfoFormWidthMm = 100;
constexpr float kShipInfoFormHeightMm = 75;
// Used both to make the form draggable and to work out its corner in ShowShipInfoNear; with two
// different heights the corner would be computed for a form of another size.
constexpr float kDraggableHeightMm = 90;
constexpr float kCentreHeightFraction = 0.45f;
constexpr float kInsetMm = 2;
// On the 100 mm form the static column runs from 2 to 45 mm and the dynamic one from 45 to 98 mm.
constexpr float kStaticColumnEnd = 0.45f;  // of the form's width
// Room for the separator and the buttons: these start 4 mm below the columns and are 6 mm high,
// which leaves 5 mm under them.
constexpr float kColumnsBottomGapMm = 15;
constexpr float kSeparatorHeightMm = 2;
constexpr float kSeparatorWidthMm = 0.1f;
constexpr float kButtonTopGapMm = 4;
constexpr float kShipInfoFormButtonWidthMm = 15;
constexpr float kShipInfoFormButtonHeightMm = 6;
constexpr float kButtonGapMm = 2;
constexpr float kShipInfoFormButtonTextScale = 0.45f;
constexpr Color kShipInfoFormSeparatorColor{200, 200, 200, 200};

constexpr const char* kLocateText = "定位";
constexpr const char* kFollowText = "关注";
constexpr const char* kUnfollowText = "取消关注";
constexpr const char* kHistoryText = "历史轨迹";
constexpr const char* kNoShipText = "没有选中船舶";
constexpr const char* kFollowedText = "关注成功，请在关注列表中查看";

// One maker for the whole program, empty until SetShipPlaybackPanelMaker is called. The local
// static is created at first use, so setting it does not depend on the initialisation order of
// other globals.
std::function<uiBlock*()>& ShipPlaybackPanelMaker() {
  static std::function<uiBlock*()> make;
  return make;
}

void DrawInfoSeparator(uiView* v, Canvas* canvas) {
  const RectF& f = v->Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  canvas->SetStrokeColor(kShipInfoFormSeparatorColor);
  canvas->SetStrokeWidth(kSeparatorWidthMm / ViewUnitScale(v));
  // The view is 2 mm high but the line only 0.1 mm thick, so it runs 1 mm below the columns.
  const float y = (f.top + f.bottom) / 2;
  canvas->DrawLine(f.left, y, f.right, y);
}

// After a follow or an unfollow: the followed-ships panel shows the new list, which is stored.
void PublishFollowedShips(uiWindow* window) {
  // Call this after FollowedShips has been changed, since both calls work from the list as it
  // stands.
  RefreshWatchListIn(window);
  SaveShipFocus();
}

}  // namespace

// The title bar must be built before the columns: their top is anchored to it, and BuildButtons
// writes the ship's name into it through RefreshShownShip.
ShipInfoForm::ShipInfoForm() : uiForm(kShipInfoFormId) {
  SetXAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  SetXSize(SizeAnchor(LayoutLength::Mm(kShipInfoFormWidthMm)));
  SetYAnchor1(PointAnchor(0.5f, LayoutRef(0, kCentreHeightFraction)));
  SetYSize(SizeAnchor(LayoutLength::Mm(kShipInfoFormHeightMm)));
  Pack().Root()->onDraw = FillDialogBody;
  BuildTitleBar();
  BuildColumns();
}

ShipInfoForm::~ShipInfoForm() = default;

void ShipInfoForm::BuildTitleBar() {
  auto* title = AddClosableTitle(Pack(), "", nullptr);
  title->Alignment = 0;
  // Set after creation because the handler needs the title bar itself, through which it finds the
  // window at the time of the click.
  title->OnClose = [title] {
    if (uiWindow* window = title->GetWindow()) window->CloseModeless(kShipInfoFormId);
  };
  titleBar_ = title;
}

// Both columns get seven rows, each tied to the line or value id that tells it what to show.
void ShipInfoForm::BuildColumns() {
  auto* sta = new ShipStaGroup;
  sta->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(kInsetMm)));
  sta->SetXAnchor2(PointAnchor(1, LayoutRef(0, kStaticColumnEnd)));
  sta->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1)));
  sta->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kColumnsBottomGapMm)));
  Pack().AddView(sta);
  sta->AddRow("MMSI", kLineMmsi, "");
  sta->AddRow("呼号", kLineCallSign, "");
  sta->AddRow("IMO", kLineImo, "");
  sta->AddRow("类型", kLineShipType, "");
  sta->AddRow("船长", kLineLength, "米");
  sta->AddRow("船宽", kLineBeam, "米");
  sta->AddRow("吃水", kLineDraught, "米");

  auto* dyn = new ShipDynGroup;
  dyn->SetXAnchor1(PointAnchor(0, LayoutRef(sta, 1)));
  dyn->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kInsetMm)));
  // Top and bottom come from the static column, so both columns keep the same height when that one
  // is changed.
  dyn->SetYAnchor1(PointAnchor(0, LayoutRef(sta, 0)));
  dyn->SetYAnchor2(PointAnchor(1, LayoutRef(sta, 1)));
  Pack().AddView(dyn);
  dyn->AddRow("船首向", kValueHeading);
  dyn->AddRow("对地航速", kValueSpeed);
  dyn->AddRow("航向", kValueCourse);
  dyn->AddRow("纬度", kValueLatitude);
  dyn->AddRow("经度", kValueLongitude);
  dyn->AddRow("更新时间", kValueAge);
  dyn->AddRow("状态", kValueNavStatus);

  auto* separator = new uiView;
  separator->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Mm(kInsetMm)));
  separator->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1), LayoutLength::Mm(-kInsetMm)));
  separator->SetYAnchor1(PointAnchor(0, LayoutRef(sta, 1)));
  separator->SetYSize(SizeAnchor(LayoutLength::Mm(kSeparatorHeightMm)));
  separator->onDraw = DrawInfoSeparator;
  Pack().AddView(separator);
  BuildButtons(sta);
}

// Lays the buttons out as a chain from the static column's left edge: with 15 mm buttons and 2 mm
// gaps they span 2 to 17, 19 to 34 and 36 to 51 mm.
void ShipInfoForm::BuildButtons(uiView* staticColumn) {
  TextView* locate = AddButton(kLocateText);
  locate->SetXAnchor1(PointAnchor(0, LayoutRef(staticColumn, 0)));
  locate->SetYAnchor1(PointAnchor(0, LayoutRef(staticColumn, 1), LayoutLength::Mm(kButtonTopGapMm)));
  locate->SetYSize(SizeAnchor(LayoutLength::Mm(kShipInfoFormButtonHeightMm)));
  locate->onClick = [this](uiView* v, float, float) { Locate(v); };

  // This button needs its id: RefreshShownShip and RefreshFollowButton find it in the pack by it.
  TextView* follow = AddButton(kFollowText, kShipInfoFollowButtonId);
  PlaceRightOf(follow, locate);
  follow->onClick = [this](uiView* v, float, float) { FollowOrUnfollow(v); };
  // Comes after the button is in the pack, so that this first refresh sets its text as well as the
  // title.
  RefreshShownShip();
  // Every drawing of the button shows the ship focused now.
  follow->onDraw = [this](uiView* v, Canvas* canvas) {
    // The label is painted with the text as it stands; the refresh after it prepares the next
    // drawing.
    static_cast<TextView*>(v)->DrawLabel(canvas);
    RefreshShownShip();
  };

  TextView* history = AddButton(kHistoryText);
  PlaceRightOf(history, follow);
  history->onClick = [this](uiView* v, float, float) { OpenShipPlayback(v); };
}

TextView* ShipInfoForm::AddButton(const std::string& text, int32_t id) {
  TextView* button = MakeDialogButton(id, text);
  button->TextScale = kShipInfoFormButtonTextScale;
  button->SetXSize(SizeAnchor(LayoutLength::Mm(kShipInfoFormButtonWidthMm)));
  Pack().AddView(button);
  return button;
}

// Sets only the left edge, top and bottom; the width comes from AddButton. The height is taken
// from the left neighbour, so only the first button needs one of its own.
void ShipInfoForm::PlaceRightOf(TextView* button, uiView* left) {
  button->SetXAnchor1(PointAnchor(0, LayoutRef(left, 1), LayoutLength::Mm(kButtonGapMm)));
  button->SetYAnchor1(PointAnchor(0, LayoutRef(left, 0)));
  button->SetYAnchor2(PointAnchor(1, LayoutRef(left, 1)));
}

// Refreshes the title and the remembered ship too, not just the button; without the button in the
// pack it does nothing.
void ShipInfoForm::RefreshFollowButton() {
  if (Pack().FindView(kShipInfoFollowButtonId)) RefreshShownShip();
}

// The ship whose values the columns show: during a playback, with no ship focused, the replayed one.
void ShipInfoForm::RefreshShownShip() {
  // One call yields both the id and the name, so the title and the follow state describe the same
  // ship.
  shownMmsi_ = DescribedShipId(&shipName_);
  if (titleBar_) titleBar_->Text = shipName_;
  if (auto* follow = dynamic_cast<TextView*>(Pack().FindView(kShipInfoFollowButtonId))) {
    follow->Text = IsFollowed(shownMmsi_) ? kUnfollowText : kFollowText;
  }
}

void ShipInfoForm::Locate(uiView* button) {
  if (!CenterOnFocusedShip()) ShowStandardToast(button, kLocateFailedText);
}

// Whether to follow or unfollow is decided by the list itself, not by the button's text, which
// may still show the ship focused at the last repaint.
void ShipInfoForm::FollowOrUnfollow(uiView* button) {
  uiWindow* window = button->GetWindow();
  if (!window) return;
  auto* follow = static_cast<TextView*>(button);
  std::string name;
  // Asked anew because shownMmsi_ dates from the last refresh and the focus may have moved since.
  const int32_t mmsi = DescribedShipId(&name);
  std::vector<TargetShip>& ships = FollowedShips();
  // INT_MAX stands for no ship; without this return it would be added to the list as if it were an
  // MMSI.
  if (mmsi == INT_MAX) {
    ShowStandardToast(window, kNoShipText);
    return;
  }
  if (IsFollowed(mmsi)) {
    // Removes every entry with this MMSI, so the ship is gone even if the list held it twice.
    std::erase_if(ships, [mmsi](const TargetShip& s) { return s.Mmsi == mmsi; });
    PublishFollowedShips(window);
    // Set here because the next drawing paints the label before it refreshes the text.
    follow->Text = kFollowText;
    return;
  }
  // Reached only when the MMSI is not in the list, so following does not add a ship twice.
  ships.push_back(TargetShip{mmsi, name});
  PublishFollowedShips(window);
  ShowStandardToast(window, kFollowedText);
  follow->Text = kUnfollowText;
}

void ShipInfoForm::OpenShipPlayback(uiView* button) {
  uiWindow* window = button->GetWindow();
  uiShelf* shelf = FindSideShelf(window);
  if (!shelf) return;
  // Done before the check for an open playback panel, so a click also brings back a hidden shelf
  // that already holds one.
  if (shelf->visibility != kShown) shelf->Show(false);
  // Checked before the maker runs; a panel made after all would have no shelf to own it.
  if (shelf->GetModel()->IndexOfType(kShipPlaybackBlockType) >= 0) return;
  const auto& make = ShipPlaybackPanelMaker();
  // With no maker set, or one that returns null, the click opens no panel.
  uiBlock* panel = make ? make() : nullptr;
  if (!panel) return;
  ShowInfoBlock(shelf, panel, kFeatureListBlockType);
  window->Invalidate();
}

// The corner is in pixels of the window. An open form is moved and refreshed rather than replaced,
// so repeated calls do not pile up forms.
void ShowShipInfoAt(uiWindow& root, float left, float top) {
  uiView* open = root.FindView(kShipInfoFormId);
  auto* form = dynamic_cast<ShipInfoForm*>(open);
  if (open && !form) return;  // the id is taken by something else
  if (!form) {
    form = new ShipInfoForm;
    root.ShowModeless(form, false);
    // No parent means that the window did not take the form; it still belongs to this function and
    // has to be deleted here.
    if (!form->GetParent()) {
      delete form;
      return;
    }
    form->MakeDraggableAt(kShipInfoFormWidthMm, kDraggableHeightMm, PointF{left, top}, LayoutLength::kMillimetres);
  } else {
    // Brings the reused form to the ship described now, without waiting for its next drawing.
    form->RefreshFollowButton();
    // A draggable form keeps its place in the offsets of its first anchors.
    form->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(left)));
    form->SetYAnchor1(PointAnchor(0, LayoutRef(0, 0), LayoutLength::Px(top)));
  }
  // The new anchors take effect through the layout, so it runs before the repaint is requested.
  root.Layout();
  root.Invalidate();
}

void ShowShipInfoNear(uiWindow& root, const ShipOnScreen& ship) {
  // The scale is millimetres per pixel: at 0.25 there are 4 pixels to the millimetre, and the 100
  // by 90 mm form measures 400 by 360 pixels.
  const double pixelsPerMm = 1.0 / root.GetUnitScale();
  const RectF window = root.Root()->Frame();
  RectD area{window.left, window.top, window.right, window.bottom};
  // The form opens below the toolbar: over it, it would hide the entries until dragged away.
  const uiView* toolbar = root.FindView(kMainToolbarId);
  // Only a visible toolbar trims the area, and max keeps the top from rising above the window:
  // with a window top of 0 and a toolbar ending at 60, the area starts at 60.
  if (toolbar && toolbar->visibility == uiView::kShown) area.top = std::max(area.top, double(toolbar->Frame().bottom));
  const PointD corner = ShipInfoFormCorner(
      ship, area, PointD{kShipInfoFormWidthMm * pixelsPerMm, kDraggableHeightMm * pixelsPerMm}, pixelsPerMm);
  ShowShipInfoAt(root, float(corner.x), float(corner.y));
}

// Replaces the maker for all forms, including those already open, since it is looked up at each
// click. An empty function leaves the history button without a panel to open.
void SetShipPlaybackPanelMaker(std::function<uiBlock*()> make) { ShipPlaybackPanelMaker() = std::move(make); }

}  // namespace Vantir::UI
