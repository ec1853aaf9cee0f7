// Reading, applying and saving the application configuration.
#include "app/app_config.h"

#include <cmath>

#include "app/app_facade.h"
#include "app/engine_tick.h"
#include "app/map_view.h"
#include "chartdata/mercator.h"
#include "foundation/sqlite_base.h"
#include "net/pilot_plan_feed.h"
#include "net/service_config.h"
#include "ui/core/measure_canvas.h"
#include "presentation/display_settings.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"

namespace Vantir {
namespace {

// The four scalar readers work alike: the lookup reports through found whether the key exists, and
// the field is assigned only then. A missing key therefore leaves whatever the field held before,
// which on a second Load is the earlier value rather than the class default.
void ReadDouble(const SqliteBase& db, const char* key, double* field) {
  bool found = false;
  const double v = db.GetConfigDouble(key, &found);
  if (found) *field = v;
}

void ReadFloat(const SqliteBase& db, const char* key, float* field) {
  bool found = false;
  const float v = db.GetConfigFloat(key, &found);
  if (found) *field = v;
}

void ReadInt(const SqliteBase& db, const char* key, int32_t* field) {
  bool found = false;
  const int32_t v = db.GetConfigInt(key, &found);
  if (found) *field = v;
}

void ReadBool(const SqliteBase& db, const char* key, bool* field) {
  bool found = false;
  const bool v = db.GetConfigBool(key, &found);
  if (found) *field = v;
}

// Unlike the scalar readers, this one empties the field first, so a missing key gives an empty
// list instead of keeping the old one.
void ReadBlob(const SqliteBase& db, const char* key, std::vector<uint8_t>* field) {
  field->clear();
  bool found = false;
  std::vector<uint8_t> bytes;
  db.GetConfigBlob(key, bytes, &found);
  if (found) *field = std::move(bytes);
}

}  // namespace

// NaN and infinity can come out of the store as well as numbers, hence the finite test. The upper
// limit is inclusive: 2000 passes, 0 does not.
bool IsUsableScreenSize(float inches) {
  return std::isfinite(inches) && inches > 0 && inches <= kMaxScreenSizeInches;
}

namespace {

// The primary screen's diagonal in pixels; 0 when no screen can be measured.
double ScreenDiagonalPixels() {
  int32_t w = 0, h = 0;
  GetScreenResolution(&w, &h);
  // Widening to double before multiplying keeps the squares from overflowing int32. A 1920 x 1080
  // screen gives about 2202.9.
  return std::sqrt(double(w) * w + double(h) * h);
}

constexpr double kMmPerInch = 25.4;
constexpr float kDefaultPixelSizeMm = 0.2f;

}  // namespace

float PixelSizeForScreenSize(float inches) {
  const double diagonal = ScreenDiagonalPixels();
  return IsUsableScreenSize(inches) && diagonal > 0 ? float(inches * kMmPerInch / diagonal) : kDefaultPixelSizeMm;
}

// The inverse of PixelSizeForScreenSize: 0.2 mm on a 1920 x 1080 screen gives about 17.3 inches.
float ScreenSizeForPixelSize(float mm) { return float(mm * ScreenDiagonalPixels() / kMmPerInch); }

// With the store closed, found stays false and the result is 1. Load calls this too, so the field
// and a caller that asks before Load follow the same rule.
float StoredScaleFactor() {
  const SqliteBase& db = GetConfigDb();
  bool found = false;
  const float factor = db.IsOpen() ? db.GetConfigFloat(ConfigKey::kScaleFactor, &found) : 0;
  return found && factor > 0 ? factor : 1.0f;
}

// Built on the first call; the language makes that construction thread-safe, but nothing here
// guards later access to the fields.
AppConfig& GetAppConfig() {
  static AppConfig config;
  return config;
}

// With the store closed this returns before Apply and RefreshPilotPlanFeed, so neither the engine
// settings nor the feed is touched.
void AppConfig::Load() {
  SqliteBase& db = GetConfigDb();
  if (!db.IsOpen()) return;
  ReadDouble(db, ConfigKey::kChartScale, &chartScale);
  ReadDouble(db, ConfigKey::kChartCenterX, &chartCenterX);
  ReadDouble(db, ConfigKey::kChartCenterY, &chartCenterY);
  ReadFloat(db, ConfigKey::kSymbolScale, &symbolScale);
  ReadFloat(db, ConfigKey::kFontScale, &fontScale);
  ReadFloat(db, ConfigKey::kScreenSize, &screenSize);
  if (!IsUsableScreenSize(screenSize)) screenSize = 0;  // a damaged size: the default pixel size
  ReadBool(db, ConfigKey::kTwoShades, &twoShades);
  ReadFloat(db, ConfigKey::kShallowContour, &shallowContour);
  ReadFloat(db, ConfigKey::kSafetyContour, &safetyContour);
  ReadFloat(db, ConfigKey::kDeepContour, &deepContour);
  ReadBool(db, ConfigKey::kSimplified, &simplified);
  ReadBool(db, ConfigKey::kSymbolized, &symbolized);
  ReadBool(db, ConfigKey::kImportantText, &importantText);
  ReadBool(db, ConfigKey::kOtherText, &otherText);
  ReadBool(db, ConfigKey::kLightDescs, &lightDescs);
  ReadBool(db, ConfigKey::kShowBorder, &showBorder);
  ReadInt(db, ConfigKey::kDownMode, &downMode);
  ReadBool(db, ConfigKey::kHeadLine, &headLine);
  ReadBool(db, ConfigKey::kVecLine, &vecLine);
  ReadInt(db, ConfigKey::kVectorPeriod, &vectorPeriod);
  ReadBool(db, ConfigKey::kPastTrack, &pastTrack);
  ReadInt(db, ConfigKey::kTrackRecordTime, &trackRecordTime);
  ReadInt(db, ConfigKey::kLabelType, &labelType);
  // The settings page writes the AIS switch; it is kept across restarts.
  ReadBool(db, ConfigKey::kAisEnabled, &aisEnabled);

  bool found = false;
  std::string history = db.GetConfigText(ConfigKey::kSearchHistory, &found);
  if (found) {
    SearchHistoryFromJson(searchHistory, history);
    // The text is moved only after it has been parsed, since moving it first would leave the
    // parser without input.
    searchHistoryJson = std::move(history);
  }

  ReadInt(db, ConfigKey::kQueryHour, &queryHour);
  ReadInt(db, ConfigKey::kRefreshTime, &refreshTime);
  scaleFactor = StoredScaleFactor();
  // A stored 0 counts as not set for both periods and is replaced by the default.
  if (queryHour == 0) queryHour = 8;
  if (refreshTime == 0) refreshTime = 5;
  // Read without a found flag, so the field takes what the store returns even for a missing key.
  mouseTracking = db.GetConfigBool(ConfigKey::kMouseTracking);

  ReadBlob(db, ConfigKey::kFocusedArea, &focusedAreas);
  ReadBlob(db, ConfigKey::kShipFocus, &followedShips);
  ReadBlob(db, ConfigKey::kShipFilter, &shipFilter);
  // Must follow the read of the ship filter, because the function unpacks that blob from the
  // process-wide object.
  ApplyStoredShipFilter();
  // The address comes from the service endpoints, not from the store. It is only copied here;
  // ApplyAisEnabled does the registering.
  aisHost = GetServiceEndpoints().aisHost;
  aisPort = GetServiceEndpoints().aisPort;
  Apply();
  RefreshPilotPlanFeed();
}

// Unpacks into a local list before taking the mutex, so a failed unpack never reaches the table
// and the lock covers only the swap. Others that take the same mutex cannot meet a half-filled
// table.
void ApplyStoredShipFilter() {
  std::vector<ShipTypeGroup> groups;
  const std::vector<uint8_t>& blob = GetAppConfig().shipFilter;
  if (!UnpackShipTypeGroups(blob.data(), blob.size(), &groups) || groups.empty()) return;
  std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
  ShipTypeStyles().clear();
  for (const ShipTypeGroup& group : groups) {
    // Items are filed by their own code, so the grouping is not carried into the table.
    for (const ShipItem& item : group.data) ShipTypeStyleAt(item.code) = item;
  }
}

void AppConfig::Apply() {
  // Must come first: the next line hands the engine the mmPerPixel worked out here.
  UpdateUnitScale();
  ApplyUnitScale(mmPerPixel);
  SetSymbolScale(symbolScale);
  SetFontScale(fontScale);
  SetShipVectorOptions(headLine, vecLine, vectorPeriod, pastTrack, trackRecordTime);
  SetShipLabelType(labelType);
  DisplaySettings::Instance().SetCategoryMode(2);
  // The safety contour is passed twice, as the second and fourth arguments; with the defaults the
  // call is (false, 8, 5, 8, 20).
  SetDepthSettings(twoShades, safetyContour, shallowContour, safetyContour, deepContour);
  SetSymbolStyles(simplified, symbolized);
  SetTextGroups(importantText, otherText, lightDescs);
  // The engine takes the opposite sense, hidden rather than shown, hence the negation.
  SetCellOutlinesHidden(!showBorder);
  SetDownMode(static_cast<uint8_t>(downMode));
}

// Refreshes the three view fields from the live chart before writing them. Before a map view
// exists the getters hand back these same fields, so the loaded view is written again unchanged.
// Other settings are not saved here.
void AppConfig::Save() {
  SqliteBase& db = GetConfigDb();
  if (!db.IsOpen()) return;
  GetChartCenter(&chartCenterX, &chartCenterY);
  db.SetConfigDouble(ConfigKey::kChartCenterX, chartCenterX, 6, true);
  db.SetConfigDouble(ConfigKey::kChartCenterY, chartCenterY, 6, true);
  chartScale = GetChartScale();
  db.SetConfigDouble(ConfigKey::kChartScale, chartScale, 6, true);
}

void AppConfig::UpdateUnitScale() { mmPerPixel = PixelSizeForScreenSize(screenSize); }

// Without a usable size, reports the diagonal implied by the pixel size in use, so the caller gets
// a plausible figure instead of 0.
float AppConfig::GetScreenSizeInches() const {
  return IsUsableScreenSize(screenSize) ? screenSize : ScreenSizeForPixelSize(mmPerPixel);
}

void AppConfig::ApplyAisEnabled() {
  if (aisEnabled) {
    // RegisterServerFeed ignores an empty host or a port outside 1 to 65535, so with the default
    // port 0 nothing is registered.
    RegisterServerFeed(aisHost, aisPort);
    SetServerFeedPaused(false);
  } else {
    DisconnectServerFeed();
  }
}

// The address fields are updated even while the feed is off, so a later ApplyAisEnabled uses the
// new server.
void AppConfig::ApplyServiceEndpoints() {
  const ServiceEndpoints& endpoints = GetServiceEndpoints();
  aisHost = endpoints.aisHost;
  aisPort = endpoints.aisPort;
  if (!aisEnabled) return;
  DisconnectServerFeed();
  RegisterServerFeed(aisHost, aisPort);
}

double GetChartScale() {
  if (IsMapViewNotCreated()) return GetAppConfig().chartScale;
  return MainChart().SyncViewport().CurrentScaleDenominator(GetMercator(), GetPixelSizeMm());
}

void GetChartCenter(double* longitude, double* latitude) {
  if (IsMapViewNotCreated()) {
    *longitude = GetAppConfig().chartCenterX;
    *latitude = GetAppConfig().chartCenterY;
    return;
  }
  // The view centre is in projected map coordinates; the inverse projection turns it into the
  // degrees that the configuration holds.
  const PointD centre = MapViewCentre();
  GetMercator().Inverse(centre.x, centre.y, longitude, latitude);
}

}  // namespace Vantir
