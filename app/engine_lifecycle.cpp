// Engine start and stop, application data start and shut-down.
#include "app/engine_lifecycle.h"

#include <clocale>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "ais/ship_block_sync.h"
#include "ais/ship_upkeep.h"
#include "ais/shoreline_cache.h"
#include "ais/target_feeds.h"
#include "app/app_config.h"
#include "app/app_facade.h"
#include "app/chart_file_reports.h"
#include "app/engine_tick.h"
#include "chartdata/cell_catalog.h"
#include "chartdata/chart_data_hooks.h"
#include "chartdata/data_folder_watch.h"
#include "chartdata/s57_catalogue.h"
#include "foundation/app_folder.h"
#include "foundation/china_offset.h"
#include "foundation/file_system.h"
#include "foundation/resource.h"
#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "net/ais_client.h"
#include "net/net_client_manager.h"
#include "net/pilot_plan_feed.h"
#include "net/service_config.h"
#include "net/wifi_client.h"
#include "presentation/csp_table.h"
#include "presentation/display_settings.h"
#include "presentation/presentation_library.h"
#include "presentation/style_record.h"
#include "render/frame/chart.h"
#include "render/canvas/display_units.h"
#include "render/thread/engine_lock.h"
#include "render/thread/graphics_thread.h"
#include "render/thread/render_thread.h"
#include "render/canvas/resource_image_cache.h"
#include "render/tiles/small_block_pool.h"
#include "render/painter/symbol_renderer.h"
#include "render/tiles/tile_cache.h"

namespace Vantir {
namespace {

struct EngineState {
  bool engineStarted = false;
  bool dataInitialised = false;
  std::vector<std::pair<std::function<void()>, std::function<void()>>> extensions;
};

EngineState& Engine() {
  static EngineState state;
  return state;
}

// The configuration store; a file that SQLite cannot read as a store is kept aside in the same
// folder under a new name (nothing of it is lost, nothing is written over) and a fresh store takes
// its place. `keptAs` is then the path it was kept under, empty otherwise.
bool OpenConfigurationStore(const std::string& path, std::string* keptAs) {
  keptAs->clear();
  SqliteBase& db = GetConfigDb();
  if (db.OpenConfig(path)) return true;
  db.Close();
  if (!FileExists(path)) return false;
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".damaged-%lld", static_cast<long long>(std::time(nullptr)));
  std::string aside = path + suffix;
  for (int n = 2; FileExists(aside); ++n) aside = path + suffix + "-" + std::to_string(n);
  if (!MovePath(path, aside)) return false;
  *keptAs = aside;
  if (db.OpenConfig(path)) return true;
  db.Close();
  return false;
}

// Says once, on stderr and in a toast that waits for the main window, that the settings start
// afresh and where the store that could not be read was kept.
void ReportConfigurationStoreKeptAside(const std::string& path, const std::string& keptAs) {
  std::fprintf(stderr, "corvane: the configuration store %s cannot be read; it is kept as %s and a new one "
               "is used, every setting starts from its default\n", path.c_str(), keptAs.c_str());
  ShowFaultToast("配置文件 " + std::filesystem::path(path).filename().string() + " 已损坏，已另存为 " +
                 std::filesystem::path(keptAs).filename().string() + "，设置恢复为默认值");
}

void LoadChinaOffsetList() {
  const std::string path = FindFallbackFile("outofchina.json");
  if (path.empty()) return;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  std::string text;
  char chunk[1024];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  std::fclose(f);
  if (!text.empty()) LoadOffsetExcludeRects(text);
}

bool LoadPresentationData() {
  auto library = std::make_unique<PresentationLibrary>();
  if (!LoadEmbeddedPresentationLibrary(*library)) return false;
  SetProcessPresentationLibrary(std::move(library));
  return LoadObjectCatalogue();
}

// What the chart-data hooks read of the views and the engine.
void InstallChartDataEnvironment() {
  ChartDataEnvironment environment;
  environment.pixelSizeMm = [] { return GetPixelSizeMm(); };
  environment.activeViews = [] {
    std::vector<ActiveChartView> views;
    Chart& chart = MainChart();
    if (!chart.IsActive()) return views;
    ActiveChartView view;
    {
      std::lock_guard<std::mutex> lock(EngineMutex());
      view.viewport = chart.ViewportRef();
    }
    view.setFrameReady = [] { MainChart().SetFrameReady(); };
    views.push_back(std::move(view));
    return views;
  };
  SetChartDataEnvironment(std::move(environment));
}

// The Wi-Fi AIS receiver joins the feeds when the configuration names it; an address given only in
// part is said on stderr instead of being ignored.
void RegisterWifiFeed() {
  std::string problem;
  if (!RegisterWifiClientFromConfig(GetConfigDb(), WIFIClient::Instance(), &problem) && !problem.empty()) {
    std::fprintf(stderr, "corvane: %s\n", problem.c_str());
  }
}

void StopRenderThreadAndTasks() {
  RenderThread::Stop();
  TaskManager& tasks = TaskManager::Instance();
  tasks.CancelAll();
  for (;;) {
    tasks.Tick();
    if (tasks.IsIdle()) break;
    SleepMs(10);
  }
}

}  // namespace

bool IsEngineStarted() { return Engine().engineStarted; }
bool IsDataInitialised() { return Engine().dataInitialised; }

bool EnsureDirectory(const std::string& path, bool replaceFile) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.pop_back();
  if (trimmed.empty()) return false;
  std::error_code ec;
  const std::filesystem::path p(trimmed);
  const auto status = std::filesystem::symlink_status(p, ec);
  if (!ec && std::filesystem::is_directory(status)) return true;
  if (!ec && std::filesystem::exists(status)) {
    if (!replaceFile) return false;
    if (!std::filesystem::remove(p, ec) || ec) return false;
  }
  return MakeDirectory(trimmed);
}

std::string GetHistoryFolder() { return GetAppFolder() + "hisdb/"; }
std::string GetUserFolder() { return GetAppFolder() + "userdb/"; }

bool StartEngine(const std::string& appName, const std::string& baseFolder, bool startRenderThread) {
  EngineState& engine = Engine();
  if (engine.engineStarted) return true;
  if (appName.empty()) return false;

  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
  std::setlocale(LC_TIME, "C");
  std::signal(SIGPIPE, SIG_IGN);
  // Fontconfig is set up once on this thread before any drawing thread exists.
  InitGraphicsProcess();

  if (!baseFolder.empty()) setenv("CORVANE_BASE", baseFolder.c_str(), 1);
  InitAppFolder();
  const std::string base = GetBaseFolder();
  bool configOpened = false;
  auto fail = [&] {
    if (configOpened) StopEngine();
    return false;
  };
  if (!EnsureDirectory(base, false)) return fail();
  if (!EnsureDirectory(GetAppFolder(), true) || !EnsureDirectory(GetDataFolder(), true)) return fail();
  const std::string configPath = GetAppFolder() + ".vantir.cfg";
  std::string configKeptAs;
  if (!OpenConfigurationStore(configPath, &configKeptAs)) return fail();
  configOpened = true;

  if (!LoadPresentationData()) return fail();
  LoadChinaOffsetList();
  InitCspSymbolTable();
  InstallCellStyleTableBuilder();
  SmallBlockPool::Start();
  // A symbol-scale change reaches the chart painter inside the render pause that makes it.
  DisplaySettings::Instance().SetSymbolScaleHook([](float scale) { GetSymbolRenderer().SetSymbolScale(scale); });
  if (!GetSymbolRenderer().SyncSettings()) return fail();

  // A catalogue or cell that is missing or damaged is named to the operator once (the toast waits
  // for the main window).
  InstallChartFileReports();
  if (!configKeptAs.empty()) ReportConfigurationStoreKeptAside(configPath, configKeptAs);
  CellCatalog& catalog = CellCatalog::Instance();
  catalog.SetDataFolder(GetDataFolder());
  catalog.Load();
  InstallChartDataEnvironment();
  RegisterChartDataHooks();
  if (startRenderThread) RenderThread::Start();
  engine.engineStarted = true;
  return true;
}

void StopEngine() {
  Engine().engineStarted = false;
  StopRenderThreadAndTasks();
  RemoveChartFileReports();
  TileCache::Instance().Clear();
  CellCatalog::Instance().Reset();
  StyleRecordPool::Instance().Clear();
  SmallBlockPool::Shutdown();
  // The painter forgets its palette before the library that owns the palette goes.
  GetSymbolRenderer().SelectPalette(SymbolRenderer::kNoPalette);
  SetProcessPresentationLibrary(nullptr);
  DisplaySettings::Instance().SetSymbolScaleHook(nullptr);
  GetConfigDb().Close();
}

bool InitEngine(const std::string& appName) {
  EngineState& engine = Engine();
  if (engine.dataInitialised) return true;
  if (!StartEngine(appName, "", false)) return false;

  // A document applied later than the configuration was read re-points the AIS server client.
  SetServiceEndpointsAppliedHook([] { GetAppConfig().ApplyServiceEndpoints(); });
  StartServiceConfigLoad();
  const std::string history = GetHistoryFolder();
  if (!FileExists(history)) MakeDirectory(history);
  SetDataDirectory(history);
  const std::string user = GetUserFolder();
  if (!FileExists(user)) MakeDirectory(user);

  ShipUpkeep::Instance().Start();
  InstallTargetFeeds();
  RegisterWifiFeed();
  AISClient& ais = AISClient::Instance();
  // A reply applied to the ships brings a frame when it changed what a frame layer shows; one that
  // changed nothing drawn brings none, and the picture already shown is not painted again.
  ais.session.onChanged = [] { MainChart().RequestLayerLook(); };
  ais.session.statusCallback = ShowFeedStatus;
  NetClientManager::Instance().StartIoThread();
  RegisterDataChangeCallbacks(ShowChartDataStatus, ShowChartDownloadProgress);
  // Charts copied into the data folder while the program runs are drawn without a restart.
  if (!DataFolderWatch::Instance().Start(GetDataFolder())) {
    std::fprintf(stderr, "corvane: the data folder %s cannot be watched; charts copied in show after a restart\n",
                 GetDataFolder().c_str());
  }
  for (auto& extension : engine.extensions) {
    if (extension.first) extension.first();
  }
  engine.dataInitialised = true;
  StartShipBlockSync();
  return true;
}

void ShutdownEngine() {
  EngineState& engine = Engine();
  if (!engine.dataInitialised) return;
  // No change of the data folder reaches the engine from here on.
  DataFolderWatch::Instance().Stop();
  for (auto it = engine.extensions.rbegin(); it != engine.extensions.rend(); ++it) {
    if (it->second) it->second();
  }
  UnregisterDataChangeCallbacks();
  SetServiceEndpointsAppliedHook(nullptr);
  StopPilotPlanFeed();
  NetClientManager::Instance().StopIoThread();
  ShipUpkeep::Instance().Stop();
  ClearShipLayerCache();
  MainChart().SetActive(false);
  ResourceImageCache::Instance().Clear();
  StopEngine();
  engine.dataInitialised = false;
}

void RegisterEngineExtension(std::function<void()> start, std::function<void()> stop) {
  Engine().extensions.emplace_back(std::move(start), std::move(stop));
}

void ClearEngineExtensions() { Engine().extensions.clear(); }

}  // namespace Vantir
