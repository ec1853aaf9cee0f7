// The life of the engine: StartEngine creates the process-wide drawing and data objects (folders,
// configuration store, presentation library, object catalogue, chart catalogue, procedures,
// small-block pool), InitEngine adds the application data (service endpoints, history and user
// folders, the AIS upkeep thread, the feeds, the network I/O thread, the chart-data callbacks and
// the watch over the data folder, the static-data sync). ShutdownEngine and StopEngine take all of it down again in an order that
// never lets a thread reach a freed object.
//
// User-interface thread only. Both starts are idempotent; both stops are safe on a partly started
// engine (a failed start frees what it made).
#pragma once

#include <functional>
#include <string>

namespace Vantir {

// The application name, also the name of the application folder.
inline constexpr const char* kApplicationName = "Vantir.Corvane";

// Starts the engine once: folders (base, application, data), configuration store, presentation
// library and object catalogue (embedded, or the fallback files), the China offset list, the
// procedures' symbol table, the small-block pool, the chart catalogue of the data folder (a folder
// without one shows an empty chart), the chart-data hooks. With `startRenderThread` the render
// thread starts too. False (everything freed again) when a required step fails.
bool StartEngine(const std::string& appName, const std::string& baseFolder, bool startRenderThread);
// Frees what StartEngine made, render thread and tasks first.
void StopEngine();
bool IsEngineStarted();

// StartEngine plus the application data. Waits for the endpoint document (at most its deadline).
bool InitEngine(const std::string& appName);
// The reverse of InitEngine; nothing when it has not succeeded.
void ShutdownEngine();
bool IsDataInitialised();

// True when `path` is a directory afterwards: a missing one is created (one level); a plain file
// there is deleted first only with `replaceFile`.
bool EnsureDirectory(const std::string& path, bool replaceFile);

// The folder beside the data folder that keeps history data ("hisdb/") and user data ("userdb/").
std::string GetHistoryFolder();
std::string GetUserFolder();

// Steps of the start-up that belong to later subsystems (user marks, corrections, web maps),
// registered by the composition root: `start` runs at the end of InitEngine, `stop` at the start of
// ShutdownEngine (in reverse registration order).
void RegisterEngineExtension(std::function<void()> start, std::function<void()> stop);
void ClearEngineExtensions();

}  // namespace Vantir
