// The camera dialog: its views, the player's message, and opening it from the chart.
#include "dialogs/camera_dialog.h"

#include <vector>

#include "app/engine_tick.h"
#include "app/root_handlers.h"
#include "dialogs/camera_items.h"
#include "dialogs/camera_player.h"
#include "render/canvas/canvas.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "render/frame/layer_list.h"
#include "ui/forms/dialog_frame.h"
#include "ui/widgets/form_title.h"
#include "ui/core/ui_window.h"

namespace Vantir::UI {
namespace {

// Carries a click on the chart to a camera's video: the registered hook calls OpenCameraAt, which
// hit-tests the camera layers and passes the camera found to OpenCameraDialog, which makes or
// reuses the window's one dialog and has it play. The dialog keeps its player from construction to
// destruction, so later cameras go to the same player. Build must run before the title can show a
// camera's name. Drawing asks the player for its message at each paint, so the dialog stores no
// playing state of its own.
constexpr float kCameraDialogWidthMm = 128;
constexpr float kCameraDialogHeightMm = 88;
constexpr float kMessageHeightMm = 4;
constexpr float kMessageInsetMm = 6;
constexpr int32_t kVideoAreaId = 1;
constexpr Color kVideoBack{16, 16, 16, 255};
constexpr Color kMessageText{220, 220, 220, 255};

// A factory that returns null is treated like an empty one, so the caller gets a player either
// way.
std::unique_ptr<CameraPlayer> MakePlayer(const CameraPlayerFactory& makePlayer) {
  std::unique_ptr<CameraPlayer> player = makePlayer ? makePlayer() : nullptr;
  return player ? std::move(player) : std::make_unique<UnavailableCameraPlayer>();
}

}  // namespace

// A null player is replaced here, which is why the other methods can use player_ without checking
// it.
CameraDialog::CameraDialog(std::unique_ptr<CameraPlayer> player)
    : uiForm(kCameraDialogId), player_(player ? std::move(player) : std::make_unique<UnavailableCameraPlayer>()) {
  // Centred over the window.
  SetXAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  SetXSize(SizeAnchor(LayoutLength::Mm(kCameraDialogWidthMm)));
  SetYAnchor1(PointAnchor(0.5f, LayoutRef(0, 0.5f)));
  SetYSize(SizeAnchor(LayoutLength::Mm(kCameraDialogHeightMm)));
  Pack().Root()->onDraw = [](uiView* v, Canvas* canvas) { FillDialogBody(v, canvas); };
}

CameraDialog::~CameraDialog() { player_->Stop(); }

void CameraDialog::Build() {
  // The title bar pointer doubles as the "already built" mark; without this return a second call
  // would add both views again under the same ids.
  if (titleBar_) return;
  titleBar_ = AddClosableTitle(Pack(), "", [this] { Close(); });

  auto* area = new uiView(kVideoAreaId);
  area->SetXAnchor1(PointAnchor(0, LayoutRef(0, 0)));
  area->SetXAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  // The top edge hangs from the bottom of the title bar, found by its view id, so the area takes
  // whatever height the title leaves.
  area->SetYAnchor1(PointAnchor(0, LayoutRef(kFormTitleId, 1)));
  area->SetYAnchor2(PointAnchor(1, LayoutRef(0, 1)));
  area->onDraw = [this](uiView* v, Canvas* canvas) { DrawVideoArea(v, canvas); };
  Pack().AddView(area);
}

const std::string& CameraDialog::Title() const {
  // The result is a reference, so the empty title used before Build needs a string that outlives
  // the call.
  static const std::string none;
  return titleBar_ ? titleBar_->Text : none;
}

void CameraDialog::PlayCamera(const CameraItem& camera) {
  if (titleBar_) titleBar_->Text = camera.name;
  Show(true);
  player_->Play(camera.description);
  // A dialog that is in no window still shows and plays; only the layout and repaint are left out.
  if (uiWindow* window = GetWindow()) {
    window->Layout();
    window->Invalidate();
  }
}

void CameraDialog::Close() {
  player_->Stop();
  Hide(true);
  if (uiWindow* window = GetWindow()) {
    window->Layout();
    window->Invalidate();
  }
}

void CameraDialog::DrawVideoArea(const uiView* area, Canvas* canvas) const {
  const RectF f = area->Frame();
  if (f.Width() <= 0 || f.Height() <= 0) return;
  canvas->SetFillColor(kVideoBack);
  canvas->DrawRect(f, Canvas::DrawMode::kFill);
  const std::string message = player_->Message();
  // An empty message means the player is showing video, so only the background is drawn here.
  if (message.empty()) return;
  const uiWindow* window = area->GetWindow();
  // The unit scale is millimetres per pixel, so dividing by it gives pixels: at 0.25, the 6 mm
  // inset becomes 24 pixels and the 4 mm text 16.
  const float mmPerPixel = window ? window->GetUnitScale() : kDefaultUnitScale;
  RectF box = f;
  box.left += kMessageInsetMm / mmPerPixel;
  box.right -= kMessageInsetMm / mmPerPixel;
  canvas->SetFont("Consolas", kMessageHeightMm / mmPerPixel);
  canvas->SetTextColor(kMessageText);
  canvas->DrawAlignedText(message, box,
                          {.align = Canvas::TextAlign::kCentre, .vAlign = Canvas::TextVAlign::kCentre, .boxed = true});
}

CameraDialog* OpenCameraDialog(uiWindow& window, const CameraItem& camera, const CameraPlayerFactory& makePlayer) {
  // The cast also gives null when the id belongs to a view of another type; a new dialog is then
  // made, and the parent check below catches a refusal.
  auto* dialog = dynamic_cast<CameraDialog*>(window.FindView(kCameraDialogId));
  if (!dialog) {
    dialog = new CameraDialog(MakePlayer(makePlayer));
    dialog->Build();
    window.ShowModeless(dialog, false);
    if (dialog->GetParent() == nullptr) {
      // The window refused it (an id clash): nothing holds it.
      delete dialog;
      return nullptr;
    }
  }
  // New and reused dialogs both pass here; for a reused one makePlayer has not been called, as it
  // keeps its first player.
  dialog->PlayCamera(camera);
  return dialog;
}

bool OpenCameraAt(uiWindow& window, const LayerList& layers, const Viewport& viewport, const Mercator& mercator,
                  float pixelSizeMm, float x, float y, const CameraPlayerFactory& makePlayer) {
  std::vector<CameraItem> found;
  for (int32_t i = 0; i < layers.Count(); ++i) {
    const std::shared_ptr<TrackingLayer> layer = layers.At(i);
    if (!layer || layer->LayerId() != kCameraLayerId) continue;
    const auto* cameras = dynamic_cast<const CameraLayer*>(layer.get());
    // A miss moves on to the next layer. After a hit `found` holds exactly one item, so front() is
    // valid, and no further layer is tried even if the dialog cannot be opened.
    if (!cameras || !HitTestCameraItems(*cameras, viewport, mercator, pixelSizeMm, x, y, found)) continue;
    return OpenCameraDialog(window, found.front(), makePlayer) != nullptr;
  }
  return false;
}

void RegisterCameraDialog() {
  GetRootHandlerHooks().cameraClick = [](CCorvaneDlg&, uiWindow& root, float x, float y) {
    Chart& chart = MainChart();
    return OpenCameraAt(root, chart.InteractiveLayerList(), chart.SyncViewport(), GetMercator(), GetPixelSizeMm(),
                        x, y);
  };
}

}  // namespace Vantir::UI
