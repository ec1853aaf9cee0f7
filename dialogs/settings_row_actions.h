// What the rows of the settings pages do when clicked, and the value texts they show. Each action
// receives its row; a row in no window opens nothing. Changes are written to the configuration
// store when it is open and applied through the shell in every case.
//
// UI thread only.
#pragma once

#include <functional>
#include <string>

namespace Vantir::UI {

class StNormalItem;
class StSwitchItem;

using RowAction = std::function<void(StNormalItem*)>;
using SwitchAction = std::function<void(StSwitchItem*)>;

// Value texts.
std::string ScreenSizeText();   // "24.0英寸"
std::string ScaleFactorText();  // "1.5倍"
// Whole degrees of the stored rotation, brought in line with the chart's first ("359°").
std::string RotationText();
// Makes the row show the chart's rotation whenever it is drawn: the chart turns from elsewhere too.
void FollowChartRotation(StNormalItem* row);
std::string WorkspaceText();    // the configured workspace name

// Normal rows.
void OpenSymbolScale(StNormalItem* row);
void OpenFontScale(StNormalItem* row);
void OpenScreenSize(StNormalItem* row);
void OpenScaleFactor(StNormalItem* row);
void OpenRotation(StNormalItem* row);
void OpenShipDisplayPage(StNormalItem* row);
void CheckVersion(StNormalItem* row);
void OpenOnlineMapChoice(StNormalItem* row);
void OpenRefreshSettings(StNormalItem* row);
void OpenAbout(StNormalItem* row);

// Switch rows.
void ToggleMouseTracking(StSwitchItem* row);
void ToggleAisService(StSwitchItem* row);
void ToggleCourseVector(StSwitchItem* row);
void TogglePastTrack(StSwitchItem* row);
void ToggleHeadingLine(StSwitchItem* row);
void ToggleShipNames(StSwitchItem* row);

// The online map a choice label names (0 road map, 1 satellite imagery, 2 none), after showing it.
int32_t ApplyOnlineMapChoice(const std::string& label);

}  // namespace Vantir::UI
