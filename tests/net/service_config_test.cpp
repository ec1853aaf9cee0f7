// The service endpoint configuration: the endpoint document, its cache, applying it, and the
// bounded download at start-up.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "net/remote_settings.h"
#include "net/service_config.h"
#include "tests/support/allocation_meter.h"
#include "tools/fixtures/http_fixture_server.h"

namespace Vantir {
namespace {

constexpr const char* kDocument = R"([
  {"WorkSpace": "elsewhere", "Version": 9,
   "Services": [{"name": "history", "auth": "", "address": "http://10.0.0.1:1/x"}]},
  {"WorkSpace": "Harbour", "Version": 3,
   "Services": [
     {"name": "ruleengine", "auth": "k", "address": "https://rules.test/api?key=1"},
     {"name": "focusedship", "auth": "", "address": "http://ships.test:8080/groups/list?x=y"},
     {"name": "shiplocation", "auth": "", "address": "tcp://ais.test"},
     {"name": "history", "auth": "", "address": "https://hist.test/h/q?z=1"},
     {"name": "history", "auth": "", "address": "http://second.test/"},
     {"name": "unused", "auth": "", "address": "http://u.test/"},
     {"name": "ruleengine2", "address": null}
   ],
   "ShipTypes": [
     {"group": "cargo", "data": [
       {"name": "货船", "color": "FF8000", "code": 70},
       {"name": "short", "color": "FF80", "code": 71},
       {"name": "odd", "color": "00ff7fA", "code": 72},
       {"name": "no code", "color": "zz0102"}
     ]}
   ]}
])";

class ServiceConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetServiceConfig() = ServiceConfig();
    GetServiceEndpoints() = ServiceEndpoints();
    {
      std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
      ShipTypeStyles().clear();
    }
    SetServiceEndpointsAppliedHook(nullptr);
    dir_ = std::filesystem::temp_directory_path() /
           ("service-config-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(GetConfigDb().OpenConfig((dir_ / "config.db").string()));
  }
  void TearDown() override {
    SetServiceEndpointsAppliedHook(nullptr);
    GetConfigDb().Close();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  static ShipItem Style(uint8_t code) {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    return ShipTypeStyleAt(code);
  }
  std::filesystem::path dir_;
};

TEST_F(ServiceConfigTest, AppliesTheWorkspaceEntryWhateverItsCase) {
  OnServiceConfigDownloaded(kDocument, "harbour", 200);
  const ServiceConfig& config = GetServiceConfig();
  EXPECT_EQ(config.version, 3);
  ASSERT_EQ(config.services.size(), 7u);
  EXPECT_EQ(config.services[6].address, "");  // null member: default

  const ServiceEndpoints& ep = GetServiceEndpoints();
  EXPECT_EQ(ep.ruleEngineHost, "rules.test");
  EXPECT_EQ(ep.ruleEnginePort, 443);
  EXPECT_EQ(ep.focusedShipHost, "ships.test");
  EXPECT_EQ(ep.focusedShipPort, 8080);
  EXPECT_EQ(ep.focusedShipPath, "/groups/list");
  EXPECT_EQ(ep.aisHost, "ais.test");
  EXPECT_EQ(ep.aisPort, 0);  // no port given: the AIS client will refuse to register
  EXPECT_EQ(ep.historyHost, "hist.test");  // the first entry of a name wins
  EXPECT_EQ(ep.historyPort, 443);
  EXPECT_EQ(ep.historyPath, "/h/q");

  EXPECT_EQ(Style(70).name, "货船");
  EXPECT_EQ(Style(70).color, std::string("\xFF\x80\x00", 3));
  EXPECT_EQ(Style(71).color, "");            // two bytes: no colour
  EXPECT_EQ(Style(72).color, std::string("\x00\xff\x7f", 3));  // odd last digit ignored
  EXPECT_EQ(Style(0).name, "no code");
  EXPECT_EQ(Style(0).color, std::string("\x00\x01\x02", 3));  // non-digits count as 0
  EXPECT_TRUE(Style(70).visible);

  // Cached for the workspace, in its stored lower-case form.
  EXPECT_EQ(GetConfigDb().GetConfigText(kInterfaceKey), "harbour");
  std::vector<uint8_t> blob;
  ASSERT_GT(GetConfigDb().GetConfigBlob(kInterfaceDataKey, blob), 0);
  ServiceConfig cached;
  ASSERT_TRUE(UnpackServiceConfig(blob.data(), blob.size(), cached));
  EXPECT_EQ(cached.version, 3);
  EXPECT_EQ(cached.services.size(), 7u);
  ASSERT_EQ(cached.shipTypes.size(), 1u);
  EXPECT_EQ(cached.shipTypes[0].data[0].color, std::string("\xFF\x80\x00", 3));
}

TEST_F(ServiceConfigTest, IgnoresWhatIsNotANewDocumentForTheWorkspace) {
  struct Case {
    const char* name;
    std::string body;
    int32_t status;
  };
  const std::vector<Case> cases = {
      {"other workspace only", R"([{"WorkSpace": "elsewhere", "Version": 5, "Services": []}])", 200},
      {"not an array", R"({"WorkSpace": "harbour", "Version": 5})", 200},
      {"bad JSON", R"([{"WorkSpace": "harbour", )", 200},
      {"empty body", "", 200},
      {"status 404", kDocument, 404},
  };
  for (const Case& c : cases) {
    OnServiceConfigDownloaded(c.body, "harbour", c.status);
    EXPECT_EQ(GetServiceConfig().version, 0) << c.name;
    bool found = true;
    GetConfigDb().GetConfigText(kInterfaceKey, &found);
    EXPECT_FALSE(found) << c.name;
  }

  // The version already applied changes nothing, not even the cache.
  OnServiceConfigDownloaded(kDocument, "harbour", 200);
  GetConfigDb().SetConfigText(kInterfaceKey, "marker");
  OnServiceConfigDownloaded(
      R"([{"WorkSpace": "harbour", "Version": 3, "Services": [{"name": "ruleengine", "address": "http://x.test:1/"}]}])",
      "harbour", 200);
  EXPECT_EQ(GetConfigDb().GetConfigText(kInterfaceKey), "marker");
  EXPECT_EQ(GetServiceEndpoints().ruleEngineHost, "rules.test");
}

TEST_F(ServiceConfigTest, ANonObjectEndsTheDocumentKeepingEarlierChanges) {
  OnServiceConfigDownloaded(R"([{"WorkSpace": "harbour", "Version": 4, "Services": [{"name": "ruleengine",
      "address": "http://a.test/"}]}, 17, {"WorkSpace": "harbour", "Version": 5}])", "harbour", 200);
  EXPECT_EQ(GetServiceConfig().version, 4);
  EXPECT_EQ(GetServiceEndpoints().ruleEngineHost, "a.test");

  // A damaged entry inside the used element: the version is taken, nothing else is.
  OnServiceConfigDownloaded(R"([{"WorkSpace": "harbour", "Version": 6, "Services": ["x"]}])", "harbour", 200);
  EXPECT_EQ(GetServiceConfig().version, 6);
  EXPECT_EQ(GetServiceConfig().services.size(), 1u);
}

TEST_F(ServiceConfigTest, ALaterDocumentReplacesListedCodesOnly) {
  OnServiceConfigDownloaded(kDocument, "harbour", 200);
  {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    ShipTypeStyleAt(70).visible = false;
    ShipTypeStyleAt(30).name = "fishing";
  }
  OnServiceConfigDownloaded(R"([{"WorkSpace": "harbour", "Version": 4, "ShipTypes": [{"group": "g", "data": [
      {"name": "first", "code": 70}, {"name": "again", "code": 70, "color": "010203"}]}]}])", "harbour", 200);
  EXPECT_EQ(Style(70).name, "again");  // listed twice: the later item
  EXPECT_TRUE(Style(70).visible);
  EXPECT_EQ(Style(30).name, "fishing");
  EXPECT_EQ(Style(71).name, "short");
}

TEST_F(ServiceConfigTest, AnItemWhoseCodeIsNotATypeCodeIsLeftOut) {
  {
    std::lock_guard<std::mutex> lock(ShipTypeStylesMutex());
    ShipTypeStyleAt(0).name = "type 0";
  }
  OnServiceConfigDownloaded(R"([{"WorkSpace": "harbour", "Version": 4, "ShipTypes": [{"group": "g", "data": [
      {"name": "big", "code": 256, "color": "000000"}, {"name": "negative", "code": -1},
      {"name": "huge", "code": 1e300}, {"name": "last", "code": 255}]}]}])", "harbour", 200);
  EXPECT_EQ(Style(0).name, "type 0");
  EXPECT_TRUE(Style(0).color.empty());
  EXPECT_EQ(Style(255).name, "last");
  ASSERT_EQ(GetServiceConfig().shipTypes.size(), 1u);
  ASSERT_EQ(GetServiceConfig().shipTypes[0].data.size(), 1u);
  EXPECT_EQ(GetServiceConfig().shipTypes[0].data[0].name, "last");
}

// A service without a name, a group without an item list and an item with none of a name, a colour
// and a code carry nothing that is used: a document of them (two or three bytes each) is not kept or
// cached as records dozens of times their size.
TEST_F(ServiceConfigTest, EntriesThatCarryNothingAreNotKept) {
  std::string empties;
  while (empties.size() < 100000) empties += "{},";
  const std::string document = R"([{"WorkSpace": "harbour", "Version": 4, "Services": [)" + empties +
                               R"({"name": ""}, {"auth": "k", "address": "http://a.test/"},
      {"name": "ruleengine", "address": "http://r.test/"}],
    "ShipTypes": [)" + empties + R"({"group": "no list"}, {"group": "g", "data": [)" + empties +
                               R"({"code": 70}]}]}])";
  OnServiceConfigDownloaded(document, "harbour", 200);
  const ServiceConfig& config = GetServiceConfig();
  EXPECT_EQ(config.version, 4);
  ASSERT_EQ(config.services.size(), 1u);
  EXPECT_EQ(config.services[0].name, "ruleengine");
  ASSERT_EQ(config.shipTypes.size(), 1u);
  ASSERT_EQ(config.shipTypes[0].data.size(), 1u);
  EXPECT_EQ(config.shipTypes[0].data[0].code, 70);
  EXPECT_EQ(GetServiceEndpoints().ruleEngineHost, "r.test");

  std::vector<uint8_t> blob;
  ASSERT_GT(GetConfigDb().GetConfigBlob(kInterfaceDataKey, blob), 0);
  EXPECT_LT(blob.size(), 200u);
}

// The cache blob is unpacked only once every element it declares is present: arrays that each claim
// as many elements as the blob has bytes, nested, once took room for all of them before failing.
TEST_F(ServiceConfigTest, ABlobOfUnbackedCountsTakesAFewTimesItsBytes) {
  ASSERT_TRUE(TestSupport::AllocationMeter::Available());
  std::vector<uint8_t> blob;
  for (int level = 0; level < 8; ++level) {
    blob.push_back(0xdd);  // array 32 claiming 100,000 elements
    for (int shift = 24; shift >= 0; shift -= 8) blob.push_back(uint8_t(100000 >> shift));
  }
  blob.resize(100000, 0xc0);  // nils
  for (const bool groups : {false, true}) {
    SCOPED_TRACE(groups ? "ship-type groups" : "configuration");
    ServiceConfig config;
    std::vector<ShipTypeGroup> read;
    size_t peak = 0;
    bool unpacked = true;
    {
      TestSupport::AllocationMeter meter;
      unpacked = groups ? UnpackShipTypeGroups(blob.data(), blob.size(), &read)
                        : UnpackServiceConfig(blob.data(), blob.size(), config);
      peak = meter.PeakBytes();
    }
    EXPECT_FALSE(unpacked);
    EXPECT_LE(peak, 4 * blob.size());
  }
}

TEST_F(ServiceConfigTest, TheCacheAppliesOnlyToItsWorkspace) {
  OnServiceConfigDownloaded(kDocument, "harbour", 200);
  GetServiceConfig() = ServiceConfig();
  GetServiceEndpoints() = ServiceEndpoints();

  GetConfigDb().SetConfigText(kWorkspaceNameKey, "HARBOUR");
  EXPECT_EQ(LoadCachedServiceConfig(), "harbour");
  EXPECT_EQ(GetServiceConfig().version, 3);
  EXPECT_EQ(GetServiceEndpoints().ruleEngineHost, "rules.test");

  GetServiceConfig() = ServiceConfig();
  GetConfigDb().SetConfigText(kWorkspaceNameKey, "elsewhere");
  EXPECT_EQ(LoadCachedServiceConfig(), "elsewhere");
  EXPECT_EQ(GetServiceConfig().version, 0);
}

TEST_F(ServiceConfigTest, DamagedCacheBlobsAreIgnored) {
  ServiceConfig sample;
  sample.version = 2;
  sample.services.push_back({"history", "", "http://h.test/"});
  sample.shipTypes.push_back({"g", {ShipItem{"n", "abc", 5, false}}});
  const std::vector<uint8_t> good = PackServiceConfig(sample);
  ServiceConfig back;
  ASSERT_TRUE(UnpackServiceConfig(good.data(), good.size(), back));
  EXPECT_EQ(back.version, 2);
  EXPECT_EQ(back.shipTypes[0].data[0].code, 5);
  EXPECT_FALSE(back.shipTypes[0].data[0].visible);

  const std::vector<std::vector<uint8_t>> damaged = {
      {0xdd, 0xff, 0xff, 0xff, 0xff},        // array claiming 4 billion elements
      {0x94, 0x01, 0xdd, 0x7f, 0xff, 0xff, 0xff},  // services claiming 2 billion
      {0xc1},                                // never-used byte
      {0x94, 0xa1, 'x'},                     // version is a string
      {0x92, 0x01, 0x91, 0x93, 0x01, 0x02, 0x03},  // a service of integers
  };
  for (size_t i = 0; i < damaged.size(); ++i) {
    ServiceConfig config = sample;
    EXPECT_FALSE(UnpackServiceConfig(damaged[i].data(), damaged[i].size(), config)) << i;
    EXPECT_EQ(config.version, 2) << "left unchanged " << i;
  }
  // Every truncation of a good blob fails cleanly too.
  for (size_t n = 1; n < good.size(); ++n) {
    ServiceConfig config;
    EXPECT_FALSE(UnpackServiceConfig(good.data(), n, config)) << n;
  }
  // A shorter array keeps the fields it does not reach.
  const std::vector<uint8_t> versionOnly = {0x91, 0x07};
  ServiceConfig config = sample;
  ASSERT_TRUE(UnpackServiceConfig(versionOnly.data(), versionOnly.size(), config));
  EXPECT_EQ(config.version, 7);
  EXPECT_EQ(config.services.size(), 1u);
}

TEST_F(ServiceConfigTest, AppliedHookRunsInTheFinishingStep) {
  int calls = 0;
  SetServiceEndpointsAppliedHook([&] { ++calls; });
  OnServiceConfigDownloaded(kDocument, "harbour", 200);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (calls == 0 && std::chrono::steady_clock::now() < deadline) {
    TaskManager::Instance().Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(calls, 1);
}

// A document of the largest size the download accepts, every element of it for the workspace with a
// newer version: each was once stored in two commits and applied in turn (26,491 of them held start-up
// for two minutes with the store on disk). Only the last one counts: it is stored in one transaction
// and applied once, and what only the earlier elements named is not applied.
TEST_F(ServiceConfigTest, OfManyElementsForTheWorkspaceOnlyTheLastIsStoredAndApplied) {
  std::string document = "[";
  for (int version = 1; document.size() < (1u << 20) - 200; ++version) {
    document += R"({"WorkSpace":"harbour","Version":)" + std::to_string(version) +
                R"(,"Services":[{"name":"ruleengine","address":"http://r.test/"}]},)";
  }
  document +=
      R"({"WorkSpace":"harbour","Version":1000000,"Services":[{"name":"history","address":"http://h.test/"}]}])";
  ASSERT_LE(document.size(), size_t{1} << 20);

  struct Writes {
    int commits = 0;
    int rows = 0;
  } writes;
  sqlite3* db = GetConfigDb().Handle();
  sqlite3_commit_hook(
      db,
      [](void* w) {
        ++static_cast<Writes*>(w)->commits;
        return 0;
      },
      &writes);
  sqlite3_update_hook(
      db, [](void* w, int, const char*, const char*, sqlite3_int64) { ++static_cast<Writes*>(w)->rows; }, &writes);
  int applied = 0;
  SetServiceEndpointsAppliedHook([&] { ++applied; });
  OnServiceConfigDownloaded(document, "harbour", 200);
  sqlite3_commit_hook(db, nullptr, nullptr);
  sqlite3_update_hook(db, nullptr, nullptr);
  TaskManager& tasks = TaskManager::Instance();
  while (!tasks.IsIdle()) {
    tasks.Tick();
    std::this_thread::yield();
  }
  tasks.Tick();

  EXPECT_EQ(writes.commits, 1);
  EXPECT_EQ(writes.rows, 2);  // the workspace name and the packed configuration
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(GetServiceConfig().version, 1000000);
  EXPECT_EQ(GetServiceEndpoints().historyHost, "h.test");
  EXPECT_EQ(GetServiceEndpoints().ruleEngineHost, "");
  std::vector<uint8_t> blob;
  ASSERT_GT(GetConfigDb().GetConfigBlob(kInterfaceDataKey, blob), 0);
  ServiceConfig cached;
  ASSERT_TRUE(UnpackServiceConfig(blob.data(), blob.size(), cached));
  EXPECT_EQ(cached.version, 1000000);
}

// Start-up waits for the document only so long; past that it sets the download's cancel flag and
// goes on with the cached copy. A document received by then is neither stored nor applied.
TEST_F(ServiceConfigTest, ADocumentReceivedAfterStartUpGaveUpChangesNothing) {
  const std::atomic<bool> cancel{true};
  OnServiceConfigDownloaded(kDocument, "harbour", 200, &cancel);
  EXPECT_EQ(GetServiceConfig().version, 0);
  EXPECT_EQ(GetServiceEndpoints().ruleEngineHost, "");
  bool found = true;
  GetConfigDb().GetConfigText(kInterfaceKey, &found);
  EXPECT_FALSE(found);
}

class ServiceConfigDownloadTest : public ServiceConfigTest {
 protected:
  void Serve(Vantir::Test::HttpFixtureServer::Handler handler) {
    server_ = std::make_unique<Vantir::Test::HttpFixtureServer>(std::move(handler));
    ASSERT_TRUE(server_->Start());
    GetConfigDb().SetConfigText(kMakerWebHostKey, "127.0.0.1");
    GetConfigDb().SetConfigInt(kMakerWebPortKey, server_->port());
    GetConfigDb().SetConfigText(kWorkspaceNameKey, "Harbour");
  }
  void TearDown() override {
    if (server_) server_->Stop();
    ServiceConfigTest::TearDown();
  }
  std::unique_ptr<Vantir::Test::HttpFixtureServer> server_;
};

TEST_F(ServiceConfigDownloadTest, DownloadsAndAppliesTheDocument) {
  Serve([](const Vantir::Test::FixtureRequest&) {
    Vantir::Test::FixtureReply reply;
    reply.body = kDocument;
    return reply;
  });
  StartServiceConfigLoad();
  EXPECT_EQ(GetServiceConfig().version, 3);
  EXPECT_EQ(GetServiceEndpoints().historyHost, "hist.test");
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/download/interfaces.json");
}

TEST_F(ServiceConfigDownloadTest, FailuresKeepTheCachedConfiguration) {
  // A cached document for the workspace, then servers that give nothing usable.
  OnServiceConfigDownloaded(kDocument, "harbour", 200);
  struct Case {
    const char* name;
    Vantir::Test::FixtureReply reply;
  };
  Vantir::Test::FixtureReply unknown;
  unknown.body = R"([{"WorkSpace": "elsewhere", "Version": 8}])";
  Vantir::Test::FixtureReply badJson;
  badJson.body = "[{\"WorkSpace\": ";
  Vantir::Test::FixtureReply missing;
  missing.status = 404;
  missing.reason = "Not Found";
  missing.body = kDocument;
  for (const Vantir::Test::FixtureReply& reply : {unknown, badJson, missing}) {
    GetServiceConfig() = ServiceConfig();
    Serve([reply](const Vantir::Test::FixtureRequest&) { return reply; });
    StartServiceConfigLoad();
    EXPECT_EQ(GetServiceConfig().version, 3);  // from the cache
    EXPECT_EQ(GetServiceEndpoints().ruleEngineHost, "rules.test");
    server_->Stop();
  }
}

TEST_F(ServiceConfigDownloadTest, AServerThatNeverAnswersCannotHoldStartUp) {
  Serve([](const Vantir::Test::FixtureRequest&) {
    Vantir::Test::FixtureReply reply;
    reply.action = Vantir::Test::FixtureReply::Action::Stall;
    return reply;
  });
  const auto start = std::chrono::steady_clock::now();
  StartServiceConfigLoad();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, std::chrono::seconds(kServiceConfigDeadlineSeconds + 5));
  EXPECT_EQ(GetServiceConfig().version, 0);
}

}  // namespace
}  // namespace Vantir
