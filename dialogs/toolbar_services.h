// What the main toolbar opens and asks that other subsystems own: the side panels it puts into
// the side shelf, the forms it pushes and the display category of the chart. The program fills
// these at start-up; an entry whose service is not registered does nothing when clicked.
//
// UI thread only. A panel factory returns a new, built block (the shelf takes it); a form
// factory returns a new form (the window takes it).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Vantir {

class uiBlock;
class uiForm;
class uiView;
class uiWindow;
struct Feature;

namespace UI {

// Block types of the side panels, as their blocks report them.
inline constexpr int32_t kShipSearchBlock = 1;
inline constexpr int32_t kSettingsBlock = 3;
inline constexpr int32_t kFeatureListBlock = 9;  // the monitored-area list, the shelf's remembered block
inline constexpr int32_t kShipFilterBlock = 17;
inline constexpr int32_t kShipPlaybackBlock = 21;
inline constexpr int32_t kPlotListBlock = 22;
inline constexpr int32_t kRegionPlaybackBlock = 24;
inline constexpr int32_t kRegionStatisticsBlock = 26;

// The view id of the save-focused-area form while it is shown.
inline constexpr int32_t kRegionSaverId = 1012;

using PanelFactory = std::function<uiBlock*()>;

struct ToolbarServices {
  // The monitored-area list the side shelf starts with and keeps as its remembered block.
  PanelFactory featureList;
  // Side panels, each created and built.
  PanelFactory settings;          // "设置"
  PanelFactory shipSearch;        // "船舶"
  PanelFactory shipPlayback;      // "历史回放"
  PanelFactory regionPlayback;    // "区域回放"
  PanelFactory regionStatistics;  // "区域统计"
  PanelFactory pilotPlans;        // "业务船舶"
  PanelFactory watchList;         // "关注船舶"
  PanelFactory shipFilter;        // "船舶过滤"
  PanelFactory plotList;          // "标绘"

  // The selected area ids of the monitored-area list panel, ascending; false when its list has
  // no model.
  std::function<bool(uiBlock* featureList, std::vector<int32_t>* ids)> selectedAreaIds;
  // Pushes the two-button confirmation form; `onOk` runs when the operator confirms.
  std::function<void(uiWindow* window, const std::string& title, const std::string& message,
                     std::function<void()> onOk)>
      confirm;
  // Pushes the monitoring-rule form of the area and builds it.
  std::function<void(uiWindow* window, const std::shared_ptr<Feature>& area)> openRuleForm;
  // The save-focused-area form: a new one, and its build operation (also run again on an open one).
  std::function<uiForm*()> makeRegionSaver;
  std::function<void(uiView* regionSaver)> buildRegionSaver;

  // The S-52 display category of the chart (1 base, 2 standard, 3 all) and its setter.
  std::function<int32_t()> displayCategory;
  std::function<void(int32_t)> setDisplayCategory;
};

// Each subsystem fills its own entries: take GetToolbarServices(), set the entries, and hand the
// whole back, so that what others registered stays.
void SetToolbarServices(ToolbarServices services);
const ToolbarServices& GetToolbarServices();

}  // namespace UI
}  // namespace Vantir
