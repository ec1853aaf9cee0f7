// The places of the main window that later subsystems fill. The shell builds the root window in a
// fixed order (handlers, title bar, toolbar, side shelf, status bar, ...); the parts themselves are
// widgets of the dialogs and panels subsystems, which the shell's library does not link. The
// program's composition root registers one builder per place before the main dialog opens, and
// BuildMainUi calls each at its turn. A place without a builder is left out.
//
// View ids of the places (the builders give their views these ids, so that anchors and lookups of
// the other parts find them):
//   1 main toolbar, 28 focused-areas form, 201 side shelf, 312 title bar, 314 status bar,
//   1007 ship information form.
//
// User-interface thread only. Builders are kept until replaced or cleared.
#pragma once

#include <cstdint>
#include <functional>

namespace Vantir {

class CCorvaneDlg;
class uiShelf;
class uiWindow;

inline constexpr int32_t kMainToolbarId = 1;
inline constexpr int32_t kFocusedAreaFormId = 28;
inline constexpr int32_t kSideShelfId = 201;
inline constexpr int32_t kTitleBarId = 312;
inline constexpr int32_t kStatusBarId = 314;
inline constexpr int32_t kShipInfoFormId = 1007;

// Side-shelf block types the shell looks for.
inline constexpr int32_t kFeatureListBlockType = 9;
inline constexpr int32_t kPlotListBlockType = 22;
inline constexpr int32_t kCoordinateEditorBlockType = 23;

enum class RootPart : int32_t {
  kTitleBar = 0,      // the application title bar (view 312), added to the root pack
  kMainToolbar,       // the main toolbar (view 1), left of the title bar, as tall as it
  kSideShelf,         // the side shelf (view 201) under the title bar, with the monitored-area panel
  kStatusBar,         // the status bar (view 314) along the bottom; its four items show StatusCaption
  kFocusedAreas,      // the focused-areas form (view 28)
  kUiPalette,         // applies the interface palette (scheme 0)
  kAgreement,         // pushes the user agreement; called only when it has not been accepted
  kCount
};

using RootPartBuilder = std::function<void(CCorvaneDlg& dialog, uiWindow& root)>;

// Replaces the builder of a place; an empty builder removes it.
void RegisterRootPart(RootPart part, RootPartBuilder builder);
// Runs the builder of a place; false when none is registered.
bool BuildRootPart(RootPart part, CCorvaneDlg& dialog, uiWindow& root);
bool HasRootPart(RootPart part);
// Forgets every builder (tests).
void ClearRootParts();

// The side shelf (view 201) of the window; null without a window or shelf.
uiShelf* FindSideShelf(uiWindow* window);

}  // namespace Vantir
