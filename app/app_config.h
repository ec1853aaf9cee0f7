// The application configuration: the chart view to restore, the display settings, the ship display
// options, the AIS feed switch and the lists that panels keep, read from the configuration store at
// start-up and applied to the engine; the chart centre and scale are written back when the main
// window closes. Missing keys keep the defaults below.
//
// One process-wide object (GetAppConfig). User-interface thread only, except the ship-type style
// table, which Load replaces under its mutex.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/search_history.h"


namespace Vantir {

// Configuration-store keys of the application.
namespace ConfigKey {
inline constexpr const char* kChartScale = "ChartScale";
inline constexpr const char* kChartCenterX = "ChartCenterX";
inline constexpr const char* kChartCenterY = "ChartCenterY";
inline constexpr const char* kSymbolScale = "SymbolScale";
inline constexpr const char* kFontScale = "FontScale";
inline constexpr const char* kScreenSize = "ScreenSize";
inline constexpr const char* kScaleFactor = "ScaleFactor";
inline constexpr const char* kMouseTracking = "MouseTracking";
inline constexpr const char* kAisEnabled = "AisEnabled";
inline constexpr const char* kMapRotate = "mapRotate";
inline constexpr const char* kOnlineMap = "OnlineMap";
inline constexpr const char* kAgreement = "Agreement";
inline constexpr const char* kQueryHour = "QueryHour";
inline constexpr const char* kRefreshTime = "refreshTime";
inline constexpr const char* kLabelType = "LabelType";
inline constexpr const char* kSearchHistory = "SearchHistory";
inline constexpr const char* kShipFocus = "ShipFocus";
inline constexpr const char* kFocusedArea = "FoucsedArea";
inline constexpr const char* kShipFilter = "ShipFilter";
inline constexpr const char* kHeadLine = "Other.HeadLine";
inline constexpr const char* kVecLine = "Other.VecLine";
inline constexpr const char* kVectorPeriod = "Other.VECPER";
inline constexpr const char* kPastTrack = "Other.PastTrack";
inline constexpr const char* kTrackRecordTime = "Other.TrackRecordTime";
inline constexpr const char* kTwoShades = "TwoShades";
inline constexpr const char* kShallowContour = "ShallowContour";
inline constexpr const char* kSafetyContour = "SafetyContour";
inline constexpr const char* kDeepContour = "DeepContour";
inline constexpr const char* kSimplified = "Simplified";
inline constexpr const char* kSymbolized = "Symbolized";
inline constexpr const char* kImportantText = "ImportantText";
inline constexpr const char* kOtherText = "OtherText";
inline constexpr const char* kLightDescs = "LightDescs";
inline constexpr const char* kShowBorder = "ShowBorder";
inline constexpr const char* kDownMode = "DownMode";
}  // namespace ConfigKey

// The largest screen diagonal taken, in inches; larger entries are damage or typing errors.
inline constexpr float kMaxScreenSizeInches = 2000;
// A diagonal from which a pixel size can be worked out: finite, above 0, at most the largest.
bool IsUsableScreenSize(float inches);
// The size of a pixel of the primary screen in millimetres when the screen measures `inches`
// across; 0.2 when the size is not usable or no screen can be measured.
float PixelSizeForScreenSize(float inches);
// The diagonal in inches at which a pixel of the primary screen measures `mm` (0 without a screen).
float ScreenSizeForPixelSize(float mm);
// The display zoom kept in the configuration store; 1 when the store is closed, holds none or holds
// one that is not above 0 (what the main window opens with).
float StoredScaleFactor();

class AppConfig {
 public:
  double chartScale = 30000000.0;
  double chartCenterX = 122.0;  // degrees of longitude
  double chartCenterY = 31.0;   // degrees of latitude
  float symbolScale = 0.6f;
  float fontScale = 0.7f;
  float screenSize = 0;  // screen diagonal in inches, 0 when not known
  float mmPerPixel = 0.2f;
  bool aisEnabled = true;
  std::string aisHost;
  int32_t aisPort = 0;
  bool twoShades = false;
  float shallowContour = 5.0f;
  float safetyContour = 8.0f;
  float deepContour = 20.0f;
  bool simplified = true;
  bool symbolized = true;
  bool importantText = true;
  bool otherText = true;
  bool lightDescs = false;
  bool showBorder = true;
  int32_t downMode = 1;
  std::string searchHistoryJson;  // the ship search history as stored
  SearchHistory searchHistory;    // the same, read (newest first)
  int32_t refreshTime = 5;
  int32_t queryHour = 8;
  float scaleFactor = 1.0f;
  // The panels' lists as stored (MessagePack arrays); the panels read and write their records.
  std::vector<uint8_t> focusedAreas;
  std::vector<uint8_t> followedShips;
  std::vector<uint8_t> shipFilter;
  bool headLine = true;
  bool vecLine = true;
  int32_t vectorPeriod = 360;
  bool pastTrack = true;
  int32_t trackRecordTime = 360;
  int32_t labelType = 1;
  bool mouseTracking = false;

  // Reads every key (only when the configuration store is open), applies the result and starts
  // the pilot-plan feed.
  void Load();
  // Pushes the fields into the engine.
  void Apply();
  // Writes the current chart centre and scale.
  void Save();
  // mmPerPixel from the screen size and the primary screen's diagonal (0.2 without a size).
  void UpdateUnitScale();
  float GetScreenSizeInches() const;
  // Registers and resumes the AIS server client at aisHost:aisPort when aisEnabled, else
  // disconnects it.
  void ApplyAisEnabled();
  // Takes the AIS server's address from the service endpoints just applied and, when aisEnabled,
  // re-points the AIS server client there (a refused address leaves it disconnected).
  void ApplyServiceEndpoints();
};

AppConfig& GetAppConfig();

// When the stored ship filter (AppConfig::shipFilter) lists any group, its types replace the whole
// ship-type style table; an empty or damaged filter leaves the table alone.
void ApplyStoredShipFilter();

// The chart scale denominator and centre (degrees): the configured ones before the main chart view
// exists, the view's afterwards.
double GetChartScale();
void GetChartCenter(double* longitude, double* latitude);

}  // namespace Vantir
