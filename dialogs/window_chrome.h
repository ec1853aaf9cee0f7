// The window chrome around the chart: the application title bar in the top right corner, the main
// toolbar from the left edge to the title bar, and the side shelf hanging below the title bar down
// to the status bar, starting with the monitored-area list. Each function adds its part to the
// root window's pack; the program's assembly of the main window calls them in this order.
//
// UI thread only. The root pack owns what is added.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Vantir {
class uiWindow;
namespace UI {

class AppTitle;
class ToolbarShelf;
class TransShelf;

AppTitle* AddAppTitle(uiWindow& root);
ToolbarShelf* AddMainToolbar(uiWindow& root);
// The monitored-area list comes from ToolbarServices::featureList (none when not registered).
TransShelf* AddSideShelf(uiWindow& root);

// The caption of status item 0..4 for the root window's pointer, and whether it is an alert (set
// *alert to draw the entry on the alert colour); false leaves the item blank.
using StatusCaptionFn = std::function<bool(int32_t item, uiWindow& root, std::string* caption, bool* alert)>;
inline constexpr int32_t kStatusItemCount = 5;
// How often the status bar asks for its captions between draws, in milliseconds.
inline constexpr int64_t kStatusCheckMs = 500;
inline constexpr float kStatusBarMm = 8;
// The status bar along the bottom, kStatusBarMm high: five text entries that grow to their
// captions, each caption asked for whenever the entry is drawn; an alert caption is drawn on the
// interface's red. Every kStatusCheckMs the bar asks for them as well and has the window drawn
// again when one changed, so that a text that changes while nothing else is drawn (the feed status
// of a lost connection) is shown.
ToolbarShelf* AddStatusBar(uiWindow& root, StatusCaptionFn caption);

}  // namespace UI
}  // namespace Vantir
