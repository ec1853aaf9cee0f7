// The service endpoint configuration: the endpoint document of the maker's web host (services with
// their URLs and ship-type groups with their colours, per workspace), its cached copy in the
// configuration store, the process-wide endpoints it sets and the ship-type style table.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Vantir {

struct ServiceEntry {
  std::string name;
  std::string auth;
  std::string address;  // a URL
};

class ShipItem {
 public:
  std::string name;
  std::string color;  // empty, or exactly three bytes red, green, blue
  uint8_t code = 0;   // AIS ship and cargo type
  bool visible = true;
};

struct ShipTypeGroup {
  std::string group;
  std::vector<ShipItem> data;
};

// The applied document. Written by one thread at a time during start-up (the user-interface
// thread, or the download worker while that thread waits), read afterwards.
struct ServiceConfig {
  int32_t version = 0;
  std::vector<ServiceEntry> services;
  std::vector<ShipItem> shipItems;  // never filled by the document
  std::vector<ShipTypeGroup> shipTypes;
};
ServiceConfig& GetServiceConfig();

// Where the services the program uses live; written by ApplyServiceConfig under the same rule as
// ServiceConfig.
struct ServiceEndpoints {
  std::string ruleEngineHost;
  int32_t ruleEnginePort = 0;
  std::string focusedShipHost;
  int32_t focusedShipPort = 0;
  std::string focusedShipPath;
  std::string aisHost;
  int32_t aisPort = 0;
  std::string historyHost;
  uint16_t historyPort = 0;
  std::string historyPath;
};
ServiceEndpoints& GetServiceEndpoints();

// The ship-type style table: type code to style. Every reader and writer holds ShipTypeStylesMutex.
std::mutex& ShipTypeStylesMutex();
std::map<uint8_t, ShipItem>& ShipTypeStyles();
// The style of a code, inserted as a new visible item when absent; the caller holds the mutex.
ShipItem& ShipTypeStyleAt(uint8_t code);
// A copy of ServiceConfig::shipItems.
std::vector<ShipItem> GetShipTypeStyles();

// Called on the user-interface thread (from a task's finishing step) after the endpoints have been
// applied, so that the application can re-point the AIS server client to aisHost/aisPort. Set by the
// application at start-up; may be empty.
void SetServiceEndpointsAppliedHook(std::function<void()> hook);

// Configuration-store keys of the cached document.
inline constexpr const char* kInterfaceKey = "Interface";
inline constexpr const char* kInterfaceDataKey = "InterfaceData";

// Workspace names are compared without regard to ASCII case everywhere; this is their stored form.
std::string LowerWorkspaceName(const std::string& name);
bool SameWorkspace(const std::string& a, const std::string& b);

// The cache blob: MessagePack array [version, services, shipItems, shipTypes].
std::vector<uint8_t> PackServiceConfig(const ServiceConfig& config);
// Reads a blob into `config` (fields beyond the blob's array length keep their values). False, and
// `config` unchanged, when the blob is damaged, of the wrong shape or claims more than it holds.
bool UnpackServiceConfig(const uint8_t* data, size_t size, ServiceConfig& config);

// A list of ship-type groups alone, as the ship filter stores it: a MessagePack array of
// [group name, [[name, colour (bin), code, visible], ...]] elements. Unpacking fails, leaving
// `groups` unchanged, on any damage; a colour other than three bytes is read as none.
std::vector<uint8_t> PackShipTypeGroups(const std::vector<ShipTypeGroup>& groups);
bool UnpackShipTypeGroups(const uint8_t* data, size_t size, std::vector<ShipTypeGroup>* groups);

// Start-up: applies the cached copy, then downloads the document on a worker thread and waits for
// it, at most about kServiceConfigDeadlineSeconds.
inline constexpr uint32_t kServiceConfigDeadlineSeconds = 10;
void StartServiceConfigLoad();
// Applies the cached copy when it belongs to the configured workspace; returns that workspace
// name, lower-cased.
std::string LoadCachedServiceConfig();
// One request for "/download/interfaces.json" on the maker's web host; its completion runs
// OnServiceConfigDownloaded. `cancel` (may be null) makes it give up, the request or the handling of
// the document received.
void DownloadServiceConfig(const std::string& workspace, const std::atomic<bool>* cancel = nullptr);
// Checks, caches and applies a received document (status is the HTTP status). Of the elements for
// the workspace only the last one read counts: it is cached in one transaction and applied once.
// Once `cancel` (may be null) is set nothing more is read, stored or applied.
void OnServiceConfigDownloaded(const std::string& body, const std::string& workspace, int32_t status,
                               const std::atomic<bool>* cancel = nullptr);
// Sets the endpoints from ServiceConfig and merges its ship types into the style table.
void ApplyServiceConfig();

}  // namespace Vantir
