// The application facade: plain functions through which panels, forms and the root handlers reach
// the engine's process-wide objects (the AIS feeds, the target store, the own ship, the ship
// display options) without knowing them, the text forms of AIS values, and the callbacks that turn
// feed and chart-data events into toasts on the main window.
//
// User-interface thread unless a function says otherwise. Each function takes the lock of the
// object it reads and copies the values out before formatting; the store and own-ship mutexes are
// never held together here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Vantir {

class uiWindow;

// ---- toasts on the main window (any thread) ----
// The window that shows the standard toasts; null while there is no main window.
void SetToastWindow(uiWindow* root);
// The standard toast: font 5 mm, light grey on dark grey, centred 8 mm above the bottom, 3 s.
// Nothing without a main window.
void ShowStandardToast(const std::string& text);
// A fault the operator must read, as a standard toast that keeps its time (toasts asked after it,
// faults included, wait until it has been shown for its 3 s). Shown now, or, while there is no main
// window yet (a fault found at start-up), as soon as SetToastWindow gives one; several faults found
// before the window are shown one after the other in the order they were found.
void ShowFaultToast(const std::string& text);
// Forgets a toast still waiting for a main window.
void DropPendingToast();

// ---- feeds ----
void SetWifiFeedPaused(bool paused);
// Nothing when the port is not 1 .. 65535 or the host is empty.
void RegisterServerFeed(const std::string& host, int32_t port);
bool DisconnectServerFeed();
void SetServerFeedPaused(bool paused);
// [state, age]: state 0 closed, 1 connecting, 2 active, 3 paused, -1 not registered; age in seconds
// since the last activity, -1 when none.
void GetFeedStatus(bool server, std::vector<int32_t>* out);
// The program's words for a feed whose connection is down (closed, or connecting again).
inline constexpr const char* kFeedNotConnectedText = "船位服务未连接";
// The server AIS feed: off (not registered, or paused); waiting: connected, and the server has sent
// nothing on this connection yet but has not owed a reply for long; live: connected, and the server
// has sent data on this connection and is not quiet; or lost: not connected (closed, or connecting
// again), or connected to a server that has owed a reply for longer than AISClient::kQuietSeconds
// without a byte. While it is lost the ships shown are not live; while it waits they are not live
// either, but the connection is too young to call it lost.
enum class ServerFeed { kOff, kWaiting, kLive, kLost };
ServerFeed ServerFeedState();
bool ServerFeedDown();  // ServerFeedState() is kLost

// ---- target store ----
int32_t PickShipAt(float x, float y);
void FocusShip(int32_t mmsi);
int32_t GetFocusedShip();
bool CenterOnFocusedShip();
std::string ShipNameById(int32_t mmsi);
void ClearTargets();
// [age, lon, lat, sog, cog, hdg, rot, navi_stat] of the focused ship (while a replay runs and no
// ship is focused, of the own ship when its position is valid). False with an empty list otherwise.
bool OwnShipVector(std::vector<int32_t>* out);
// Ten lines of the focused ship's static and voyage data (same sources as OwnShipVector); an IMO
// number that is not known is an empty line.
bool ShipStaticInfoLines(std::vector<std::string>* out);
// The MMSI and name of the ship those two describe: the focused ship, or while a replay runs and no
// ship the store holds is focused, the replayed ship of the own-ship record. Otherwise the focused
// MMSI (INT_MAX when none) with an empty name.
int32_t DescribedShipId(std::string* name);
// Asks the AIS server (unless a replay runs) and searches the local store by name prefix; one
// "MMSI;name" line per local result.
void RunShipSearch(const std::string& query, std::vector<std::string>* out);
std::string ShipSearchText();
// Raised when the AIS server answered a ship search; returns and clears it (any thread).
bool TakePositionServiceUpdate();

// ---- own ship ----
// [age, lon, lat, sog, cog, hdg, rot, source kind]; age -1 while the position is not valid.
void GpsVector(std::vector<int32_t>* out);
void OwnShipDimensions(std::vector<int32_t>* out);
std::string OwnShipName();
int32_t OwnShipDraught();
// Runs the own ship's relative-motion query to a screen point of the main chart.
bool MeasureFromOwnShip(float x, float y);
// [lon, lat, distance, bearing, relative bearing, remaining time] of the last query while its
// answer is valid (remaining time 0x7FFFFFFF when the ship does not close the point); false and an
// empty list otherwise, never stale values.
bool GetOwnShipMotion(std::vector<double>* out);

// ---- ship display options ----
void SetShipVectorOptions(bool headLine, bool vecLine, int32_t vectorPeriod, bool pastTrack, int32_t trackRecordTime);
void SetShipLabelType(int32_t labelType);

// ---- texts ----
std::string NavStatusName(int32_t code);
std::string ShipTypeName(uint8_t code);
// An IMO number as shown to the operator: empty for 0 (what AIS sends for "not available") and for
// the unset value 0x7FFFFFFF, a number nobody could look up.
std::string ImoNumberText(int64_t imo);
std::string FormatLatitude(int32_t microDegrees);
std::string FormatLongitude(int32_t microDegrees);
// -1 when `time` is 0 or negative; else now - time, 0 when negative.
int64_t AgeSince(int64_t now, int64_t time);

// ---- callbacks ----
// The AIS server client's status (network I/O thread): 0 a search was answered, 1 unknown error,
// anything else a network error.
void ShowFeedStatus(uint8_t status);
void ShowChartDownloadProgress(int32_t done, int32_t total);
void ShowChartDataStatus(bool changed);

}  // namespace Vantir
