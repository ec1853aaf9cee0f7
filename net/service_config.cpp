// The endpoint document: reading it, caching it as MessagePack, applying it to the endpoints and
// the ship-type style table.
#include "net/service_config.h"

#include <algorithm>
#include <climits>

#include <msgpack.hpp>
#include <nlohmann/json.hpp>

#include "foundation/async_task.h"
#include "foundation/msgpack_reader.h"
#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "foundation/url_parts.h"
#include "net/msgpack_text.h"

namespace Vantir {
namespace {

using json = nlohmann::json;

std::function<void()>& AppliedHook() {
  static std::function<void()> hook;
  return hook;
}

// A member that is a string, or "" when it is missing, null or of another type.
std::string TextMember(const json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;  // anything else counts as 0
}

// Pairs of hexadecimal digits; an odd last digit is ignored. Only three bytes make a colour.
std::string DecodeColor(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])));
  }
  return bytes.size() == 3 ? bytes : std::string();
}

// Whether an object has the member with a value of the given type.
bool HasMember(const json& object, const char* key, bool (json::*isType)() const noexcept) {
  const auto it = object.find(key);
  return it != object.end() && ((*it).*isType)();
}

// Entries, groups and items are taken only when they carry what they are used by: a service its
// name (the endpoints look services up by it), a group its item list, an item at least one of its
// name, colour and code. One that carries nothing would still cost a record of dozens of bytes, and
// be cached, for the two or three bytes of its "{}".
bool CarriesService(const json& s) {
  const auto name = s.find("name");
  return name != s.end() && name->is_string() && !name->get_ref<const std::string&>().empty();
}
bool CarriesGroup(const json& g) { return HasMember(g, "data", &json::is_array); }
bool CarriesItem(const json& d) {
  return HasMember(d, "name", &json::is_string) || HasMember(d, "color", &json::is_string) ||
         HasMember(d, "code", &json::is_number);
}

// Reads one used element of the document into fresh lists. False when an element that must be an
// object is not one, which ends the processing of the document.
bool ReadElement(const json& element, std::vector<ServiceEntry>& services, std::vector<ShipTypeGroup>& groups) {
  const auto svc = element.find("Services");
  if (svc != element.end() && svc->is_array()) {
    for (const json& s : *svc) {
      if (!s.is_object()) return false;
      if (!CarriesService(s)) continue;
      services.push_back(ServiceEntry{TextMember(s, "name"), TextMember(s, "auth"), TextMember(s, "address")});
    }
  }
  const auto types = element.find("ShipTypes");
  if (types != element.end() && types->is_array()) {
    for (const json& g : *types) {
      if (!g.is_object()) return false;
      if (!CarriesGroup(g)) continue;
      ShipTypeGroup group;
      group.group = TextMember(g, "group");
      const auto data = g.find("data");
      if (data != g.end() && data->is_array()) {
        for (const json& d : *data) {
          if (!d.is_object()) return false;
          if (!CarriesItem(d)) continue;
          ShipItem item;
          item.name = TextMember(d, "name");
          item.color = DecodeColor(TextMember(d, "color"));
          const auto code = d.find("code");
          if (code != d.end() && code->is_number()) {
            // A code outside 0..255 is not an AIS type code: the item would restyle (or hide) the
            // ships of type 0 in its place, so it is left out.
            const double v = code->get<double>();
            if (!(v >= 0 && v < 256)) continue;
            item.code = static_cast<uint8_t>(v);
          }
          group.data.push_back(std::move(item));
        }
      }
      groups.push_back(std::move(group));
    }
  }
  return true;
}

void PackItem(msgpack::packer<msgpack::sbuffer>& pk, const ShipItem& item) {
  pk.pack_array(4);
  pk.pack(item.name);
  pk.pack_bin(static_cast<uint32_t>(item.color.size()));
  pk.pack_bin_body(item.color.data(), static_cast<uint32_t>(item.color.size()));
  pk.pack(item.code);
  pk.pack(item.visible);
}

bool ReadItem(const msgpack::object& o, ShipItem& item) {
  if (o.type != msgpack::type::ARRAY || o.via.array.size < 4) return false;
  const msgpack::object* f = o.via.array.ptr;
  if (!ReadMsgpackText(f[0], item.name) || !ReadMsgpackText(f[1], item.color)) return false;
  if (item.color.size() != 3) item.color.clear();
  if (f[2].type != msgpack::type::POSITIVE_INTEGER || f[2].via.u64 > 255) return false;
  item.code = static_cast<uint8_t>(f[2].via.u64);
  if (f[3].type != msgpack::type::BOOLEAN) return false;
  item.visible = f[3].via.boolean;
  return true;
}

bool ReadItems(const msgpack::object& o, std::vector<ShipItem>& items) {
  if (o.type != msgpack::type::ARRAY) return false;
  for (uint32_t i = 0; i < o.via.array.size; ++i) {
    ShipItem item;
    if (!ReadItem(o.via.array.ptr[i], item)) return false;
    items.push_back(std::move(item));
  }
  return true;
}

void PackGroups(msgpack::packer<msgpack::sbuffer>& pk, const std::vector<ShipTypeGroup>& groups) {
  pk.pack_array(static_cast<uint32_t>(groups.size()));
  for (const ShipTypeGroup& g : groups) {
    pk.pack_array(2);
    pk.pack(g.group);
    pk.pack_array(static_cast<uint32_t>(g.data.size()));
    for (const ShipItem& item : g.data) PackItem(pk, item);
  }
}

bool ReadGroups(const msgpack::object& o, std::vector<ShipTypeGroup>& groups) {
  if (o.type != msgpack::type::ARRAY) return false;
  for (uint32_t i = 0; i < o.via.array.size; ++i) {
    const msgpack::object& g = o.via.array.ptr[i];
    if (g.type != msgpack::type::ARRAY || g.via.array.size < 2) return false;
    ShipTypeGroup group;
    if (!ReadMsgpackText(g.via.array.ptr[0], group.group) || !ReadItems(g.via.array.ptr[1], group.data)) return false;
    groups.push_back(std::move(group));
  }
  return true;
}

// Limits of unpacking a blob of `size` bytes: every element takes at least one byte of the blob,
// so no count may exceed the blob's size; a damaged count then fails instead of reserving room for
// billions of objects.
msgpack::unpack_limit BlobLimits(size_t size) {
  const auto limit = static_cast<std::size_t>(size);
  return msgpack::unpack_limit(limit, limit, limit, limit, limit, 8);
}

// The unpacker takes room for an array's objects as soon as it reads the array's count, so nested
// arrays each claiming the whole blob would cost many times its bytes before it fails. A blob whose
// every declared element is present (checked first, allocating nothing per element) cannot claim
// more objects than it has bytes. False when the blob is cut short or damaged; the unpacker may
// still throw on what it refuses.
bool UnpackBlob(const uint8_t* data, size_t size, msgpack::object_handle* handle) {
  MsgReader check(data, size);
  if (!check.Skip()) return false;
  *handle = msgpack::unpack(reinterpret_cast<const char*>(data), size, nullptr, nullptr, BlobLimits(size));
  return true;
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// Where the walk over a document's elements ends: the version the configuration in memory ends
// with, and the last element for the workspace that is to be stored and applied, with the version
// in force when it was read.
struct DocumentWalk {
  int32_t version = 0;
  bool taken = false;
  int32_t takenVersion = 0;
  std::vector<ServiceEntry> services;
  std::vector<ShipTypeGroup> groups;
};

int32_t VersionOf(const json& version) {
  const int64_t v = version.is_number_unsigned()
                        ? static_cast<int64_t>(std::min<uint64_t>(version.get<uint64_t>(), INT32_MAX))
                        : version.get<int64_t>();
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The elements are read in order as though each were applied in turn: an element for the workspace
// takes its version (the version in force already ends the walk) and its lists; anything that is
// not an object where one is expected ends the walk, what was read before it standing. Only the
// last element read counts: storing and applying each in turn left the same cached copy, and a
// document of thousands of them once held start-up for minutes with two commits apiece.
DocumentWalk WalkDocument(const json& doc, const std::string& workspace, int32_t version,
                          const std::atomic<bool>* cancel) {
  DocumentWalk walk;
  walk.version = version;
  try {
    for (const json& element : doc) {
      if (Cancelled(cancel) || !element.is_object()) break;
      const auto ws = element.find("WorkSpace");
      if (ws == element.end() || !ws->is_string() || !SameWorkspace(ws->get_ref<const std::string&>(), workspace)) {
        continue;
      }
      const auto v = element.find("Version");
      if (v != element.end() && v->is_number_integer()) {
        const int32_t v32 = VersionOf(*v);
        if (v32 == walk.version) break;
        walk.version = v32;
      }
      std::vector<ServiceEntry> services;
      std::vector<ShipTypeGroup> groups;
      if (!ReadElement(element, services, groups)) break;
      walk.taken = true;
      walk.takenVersion = walk.version;
      walk.services = std::move(services);
      walk.groups = std::move(groups);
    }
  } catch (const std::exception&) {
    // A value the JSON library refuses to convert ends the document like any other damage.
  }
  return walk;
}

// Caches the element taken (the workspace name and the packed configuration, in one transaction)
// and only then makes it the configuration in force and applies it. Nothing changes when the
// workspace name cannot be stored.
void StoreAndApply(DocumentWalk& walk, const std::string& workspace) {
  SqliteBase& store = GetConfigDb();
  if (!store.IsOpen()) return;
  ServiceConfig next;
  next.version = walk.takenVersion;
  next.services = std::move(walk.services);
  next.shipTypes = std::move(walk.groups);
  const bool transaction = store.Begin();
  bool stored = store.SetConfigText(kInterfaceKey, LowerWorkspaceName(workspace));
  if (stored) {
    const std::vector<uint8_t> blob = PackServiceConfig(next);
    if (!blob.empty()) store.SetConfigBlob(kInterfaceDataKey, blob.data(), static_cast<int>(blob.size()));
  }
  if (transaction) {
    if (stored) stored = store.Commit();
    if (!stored) store.Rollback();
  }
  if (!stored) return;
  GetServiceConfig() = std::move(next);
  ApplyServiceConfig();
}

}  // namespace

ServiceConfig& GetServiceConfig() {
  static ServiceConfig config;
  return config;
}

ServiceEndpoints& GetServiceEndpoints() {
  static ServiceEndpoints endpoints;
  return endpoints;
}

std::mutex& ShipTypeStylesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<uint8_t, ShipItem>& ShipTypeStyles() {
  static std::map<uint8_t, ShipItem> table;
  return table;
}

ShipItem& ShipTypeStyleAt(uint8_t code) { return ShipTypeStyles()[code]; }

std::vector<ShipItem> GetShipTypeStyles() { return GetServiceConfig().shipItems; }

void SetServiceEndpointsAppliedHook(std::function<void()> hook) { AppliedHook() = std::move(hook); }

std::string LowerWorkspaceName(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool SameWorkspace(const std::string& a, const std::string& b) {
  return a.size() == b.size() && LowerWorkspaceName(a) == LowerWorkspaceName(b);
}

std::vector<uint8_t> PackServiceConfig(const ServiceConfig& config) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> pk(buffer);
  pk.pack_array(4);
  pk.pack(config.version);
  pk.pack_array(static_cast<uint32_t>(config.services.size()));
  for (const ServiceEntry& s : config.services) {
    pk.pack_array(3);
    pk.pack(s.name);
    pk.pack(s.auth);
    pk.pack(s.address);
  }
  pk.pack_array(static_cast<uint32_t>(config.shipItems.size()));
  for (const ShipItem& item : config.shipItems) PackItem(pk, item);
  PackGroups(pk, config.shipTypes);
  const auto* begin = reinterpret_cast<const uint8_t*>(buffer.data());
  return std::vector<uint8_t>(begin, begin + buffer.size());
}

bool UnpackServiceConfig(const uint8_t* data, size_t size, ServiceConfig& config) {
  if (!data || size == 0) return false;
  ServiceConfig next = config;
  try {
    msgpack::object_handle handle;
    if (!UnpackBlob(data, size, &handle)) return false;
    const msgpack::object& root = handle.get();
    if (root.type != msgpack::type::ARRAY) return false;
    const uint32_t n = root.via.array.size;
    const msgpack::object* f = root.via.array.ptr;
    if (n > 0) {
      if (f[0].type == msgpack::type::POSITIVE_INTEGER && f[0].via.u64 <= INT32_MAX) {
        next.version = static_cast<int32_t>(f[0].via.u64);
      } else if (f[0].type == msgpack::type::NEGATIVE_INTEGER && f[0].via.i64 >= INT32_MIN) {
        next.version = static_cast<int32_t>(f[0].via.i64);
      } else {
        return false;
      }
    }
    if (n > 1) {
      if (f[1].type != msgpack::type::ARRAY) return false;
      next.services.clear();
      for (uint32_t i = 0; i < f[1].via.array.size; ++i) {
        const msgpack::object& s = f[1].via.array.ptr[i];
        if (s.type != msgpack::type::ARRAY || s.via.array.size < 3) return false;
        ServiceEntry entry;
        if (!ReadMsgpackText(s.via.array.ptr[0], entry.name) || !ReadMsgpackText(s.via.array.ptr[1], entry.auth) ||
            !ReadMsgpackText(s.via.array.ptr[2], entry.address)) {
          return false;
        }
        next.services.push_back(std::move(entry));
      }
    }
    if (n > 2) {
      next.shipItems.clear();
      if (!ReadItems(f[2], next.shipItems)) return false;
    }
    if (n > 3) {
      next.shipTypes.clear();
      if (!ReadGroups(f[3], next.shipTypes)) return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  config = std::move(next);
  return true;
}

std::vector<uint8_t> PackShipTypeGroups(const std::vector<ShipTypeGroup>& groups) {
  msgpack::sbuffer buffer(8192);
  msgpack::packer<msgpack::sbuffer> pk(buffer);
  PackGroups(pk, groups);
  const auto* begin = reinterpret_cast<const uint8_t*>(buffer.data());
  return std::vector<uint8_t>(begin, begin + buffer.size());
}

bool UnpackShipTypeGroups(const uint8_t* data, size_t size, std::vector<ShipTypeGroup>* groups) {
  if (!data || size == 0 || !groups) return false;
  std::vector<ShipTypeGroup> read;
  try {
    msgpack::object_handle handle;
    if (!UnpackBlob(data, size, &handle) || !ReadGroups(handle.get(), read)) return false;
  } catch (const std::exception&) {
    return false;
  }
  *groups = std::move(read);
  return true;
}

void ApplyServiceConfig() {
  const ServiceConfig& config = GetServiceConfig();
  ServiceEndpoints& ep = GetServiceEndpoints();
  // Finds the first entry of the name and takes its URL apart; false leaves the endpoint alone.
  const auto lookup = [&](const char* name, bool defaultPort, std::string& host, int32_t& port,
                          std::string* path) {
    for (const ServiceEntry& s : config.services) {
      if (s.name != name) continue;
      ParsedUrl url;
      if (!url.Parse(&s.address, false)) return;
      host = url.Host();
      port = url.Port();
      if (port == 0 && defaultPort) port = url.Schema() == "https" ? 443 : 80;
      if (path) *path = url.Path();
      return;
    }
  };
  lookup("ruleengine", true, ep.ruleEngineHost, ep.ruleEnginePort, nullptr);
  lookup("focusedship", true, ep.focusedShipHost, ep.focusedShipPort, &ep.focusedShipPath);
  lookup("shiplocation", false, ep.aisHost, ep.aisPort, nullptr);
  int32_t historyPort = ep.historyPort;
  lookup("history", true, ep.historyHost, historyPort, &ep.historyPath);
  ep.historyPort = static_cast<uint16_t>(historyPort);

  if (AppliedHook()) {
    auto* task = new TaskBase;
    task->SetFinish([] {
      if (AppliedHook()) AppliedHook()();
    });
    PostTask(task);
  }

  for (const ShipTypeGroup& group : config.shipTypes) {
    for (const ShipItem& item : group.data) {
      std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
      ShipTypeStyleAt(item.code) = item;
    }
  }
}

void OnServiceConfigDownloaded(const std::string& body, const std::string& workspace, int32_t status,
                               const std::atomic<bool>* cancel) {
  if (status != 200 || body.empty()) return;
  json doc;
  try {
    doc = json::parse(body);
  } catch (const std::exception&) {
    return;
  }
  if (!doc.is_array()) return;
  ServiceConfig& config = GetServiceConfig();
  DocumentWalk walk = WalkDocument(doc, workspace, config.version, cancel);
  // Start-up has stopped waiting: the configuration it went on with stays as it was.
  if (Cancelled(cancel)) return;
  if (walk.taken) StoreAndApply(walk, workspace);
  config.version = walk.version;
}

}  // namespace Vantir
