// Tile downloads against the loopback tile service: URL templates, caching headers, conditional
// refresh, empty tiles, failures and the retry flag, subdomains and the Host field, cancelling, and
// a source that outlives its removal while a download still runs.
#include "services/web_map_task.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "app/app_facade.h"
#include "foundation/clock.h"
#include "foundation/date_text.h"
#include "net/http_client.h"
#include "render/canvas/image.h"
#include "tests/services/web_map_test_env.h"
#include "tools/fixtures/loopback_listener.h"
#include "tests/ui/toast_text.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

using Test::WebTileFixture;
using Fault = WebTileFixture::TileFault;

std::string HeaderOf(const Test::FixtureRequest& request, const std::string& name) {
  for (const auto& [n, v] : request.headers)
    if (n == name) return v;
  return "<none>";
}

// TileKey lists are written zoom, x, y, while a template may use the placeholders in another
// order: {3, 6, 2} in "/vt?x=%x&y=%y&z=%z" gives x=6, y=2, z=3. A doubled percent sign yields one,
// and the letters are case sensitive, so %X is refused.
TEST(TileUrl, ExpandsPlaceholdersAndRejectsUnknownOnes) {
  struct Case {
    const char* urlTemplate;
    TileKey tile;
    const char* want;  // null: the expansion fails
  };
  const Case cases[] = {
      {"/t/%z/%x/%y.png", {5, 17, 11}, "/t/5/17/11.png"},
      {"/vt?x=%x&y=%y&z=%z", {3, 6, 2}, "/vt?x=6&y=2&z=3"},
      {"/a%%b/%z", {23, 0, 0}, "/a%b/23"},
      {"/%x%y", {20, 4294967295u, 1048575}, "/42949672951048575"},
      {"/t/%q/%x", {1, 1, 1}, nullptr},
      {"/t/%z%", {1, 1, 1}, nullptr},
      {"%", {1, 1, 1}, nullptr},
      {"/t/%X", {1, 1, 1}, nullptr},
  };
  for (const Case& c : cases) {
    // The marker text shows that a failed expansion leaves the caller's string untouched, instead
    // of half filled with the part before the bad placeholder.
    std::string path = "unchanged";
    const bool ok = ExpandTileUrl(c.urlTemplate, c.tile, &path);
    EXPECT_EQ(ok, c.want != nullptr) << c.urlTemplate;
    EXPECT_EQ(path, c.want ? c.want : "unchanged") << c.urlTemplate;
  }
  EXPECT_EQ((TileKey{12, 3421, 1673}).Text(), "12/3421/1673");
  // Keys order by zoom first and then by x: {1, 9, 9} comes before {2, 0, 0} although its x and y
  // are larger. Sets of tile keys rely on this order.
  EXPECT_LT((TileKey{1, 9, 9}), (TileKey{2, 0, 0}));
  EXPECT_LT((TileKey{2, 1, 9}), (TileKey{2, 2, 0}));
}

// Expiry is an absolute time in seconds, taken from a valid max-age, else from a valid Expires,
// and raised to at least now + 300. So max-age=60s is no number and falls back to Expires at now +
// 7200, while max-age=0 is a number and ends at now + 300. A value too large for the type
// saturates at INT64_MAX. Field names match in any letter case.
TEST(TileCacheHeaders, MaxAgeWinsOverExpiresAndFreshnessIsAtLeastFiveMinutes) {
  const int64_t now = 1700000000;
  const std::string future = FormatHttpDate(now + 7200), past = FormatHttpDate(now - 60);
  struct Case {
    const char* what;
    std::unordered_map<std::string, std::string> headers;
    int64_t expiry;
  };
  const Case cases[] = {
      {"max-age alone", {{"Cache-Control", "public, max-age=3600"}}, now + 3600},
      {"max-age and expires", {{"cache-control", "max-age=3600"}, {"Expires", future}}, now + 3600},
      {"expires and max-age", {{"EXPIRES", future}, {"Cache-Control", "no-cache, max-age=+3600"}}, now + 3600},
      {"max-age not a number", {{"Cache-Control", "max-age=abc"}, {"Expires", future}}, now + 7200},
      {"max-age with trailing text", {{"Cache-Control", "max-age=60s"}, {"Expires", future}}, now + 7200},
      {"expires alone", {{"Expires", future}}, now + 7200},
      {"expires in the past", {{"Expires", past}}, now + 300},
      {"expires malformed", {{"Expires", "tomorrow"}}, now + 300},
      {"negative max-age", {{"Cache-Control", "max-age=-10"}}, now + 300},
      {"max-age zero", {{"Cache-Control", "max-age=0"}}, now + 300},
      {"huge max-age", {{"Cache-Control", "max-age=99999999999999999999999"}}, INT64_MAX},
      {"no caching field", {{"Content-Type", "image/png"}}, now + 300},
  };
  for (const Case& c : cases) {
    TileCacheEntry entry;
    // The entry starts with an old image, tag and time. The parse must clear the tag to empty and
    // the time to -1 when the reply lacks those fields, so that values of an earlier reply don't
    // survive, and must leave the image bytes alone.
    entry.image = {1, 2, 3};
    entry.etag = "old";
    entry.lastModified = 5;
    ParseTileCacheHeaders(entry, c.headers, now);
    EXPECT_EQ(entry.expiry, c.expiry) << c.what;
    EXPECT_EQ(entry.etag, "") << c.what;
    EXPECT_EQ(entry.lastModified, -1) << c.what;
    EXPECT_EQ(entry.image, (std::vector<uint8_t>{1, 2, 3})) << c.what;
  }
  TileCacheEntry entry;
  ParseTileCacheHeaders(entry, {{"ETag", "\"abc\""}, {"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}}, now);
  // The quotes belong to the entity tag and are kept, since the tag is sent back unchanged in
  // If-None-Match.
  EXPECT_EQ(entry.etag, "\"abc\"");
  EXPECT_EQ(entry.lastModified, 784111777);
  // The same entry is parsed again on purpose: an unreadable date must replace the valid time from
  // the previous call with -1.
  ParseTileCacheHeaders(entry, {{"last-modified", "garbage"}}, now);
  EXPECT_EQ(entry.lastModified, -1);
}

TEST(SubdomainChoice, IsSpreadAndSafeFromManyThreads) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so the elements don't move. Each thread inserts only into its
  // own set, which is why no lock is needed here; the sets are read after the joins.
  std::vector<std::set<size_t>> seen(8);
  for (size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&seen, t] {
      for (int i = 0; i < 2000; ++i) {
        const size_t index = RandomSubdomainIndex(4);
        // An index out of range is recorded as 99, which makes the comparison after the joins
        // fail. With 2000 draws from four values, an even choice practically cannot miss one, so
        // each thread is expected to see exactly 0 to 3.
        if (index < 4) seen[t].insert(index);
        else seen[t].insert(99);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& s : seen) EXPECT_EQ(s, (std::set<size_t>{0, 1, 2, 3}));
  EXPECT_EQ(RandomSubdomainIndex(1), 0u);
}

// GoogleTest builds a new fixture object for each test, so each one starts its own environment,
// and the request lists and counts below begin with that test.
class WebMapTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(env.Start()); }

  // Posts downloads of the tiles and waits until every one has finished.
  void Download(const std::shared_ptr<WebMap>& map, std::initializer_list<TileKey> tiles) {
    // The tasks are allocated here and not deleted here: posting hands them to the task manager.
    for (const TileKey& tile : tiles) TaskManager::Instance().Post(new WebMapTask(map, tile));
    // A failed ASSERT returns from this helper only; the calling test records the failure but runs
    // on.
    ASSERT_TRUE(WebMapTestEnv::PumpUntilIdle());
  }

  WebMapTestEnv env;
};

TEST_F(WebMapTaskTest, DownloadsAndStoresTilesOfBothFormats) {
  auto road = env.Register(env.Source("road"));
  auto satellite = env.Register(env.Source("satellite", "jpg"));
  ASSERT_TRUE(road && satellite);
  EXPECT_GT(road->Source().port, 0);  // loopback ports are usually above 32767: no sign trouble
  const TileKey tile{5, 17, 11};
  // Taken before the download, so that the lower bound before + 3600 holds however long the
  // transfer takes.
  const int64_t before = NowSeconds();
  // Each call waits for its tile, which fixes the order of the two requests checked by index
  // below.
  Download(road, {tile});
  Download(satellite, {tile});

  const Color want = WebTileFixture::TileColour(tile);
  for (const auto& map : {road, satellite}) {
    TileCacheEntry entry;
    ASSERT_TRUE(map->LoadTile(tile, &entry)) << map->Source().name;
    EXPECT_GE(entry.expiry, before + 3600);
    EXPECT_EQ(entry.lastModified, WebTileFixture::kLastModified);
    EXPECT_EQ(entry.etag.front(), '"');
    Image image;
    ASSERT_TRUE(image.LoadFromMemory(entry.image.data(), entry.image.size()));
    ImageLock pixels;
    ASSERT_TRUE(pixels.Lock(&image));
    // The middle of a 256-pixel tile, away from its edges. The tolerance of 3 per channel leaves
    // room for the loss in JPEG compression.
    const Color got = pixels.PixelAt(128, 128);
    EXPECT_NEAR(got.r, want.r, 3);
    EXPECT_NEAR(got.g, want.g, 3);
    EXPECT_NEAR(got.b, want.b, 3);
  }
  const auto requests = env.fixture.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/road/5/17/11.png");
  EXPECT_EQ(requests[1].target, "/satellite/5/17/11.jpg");
  EXPECT_EQ(HeaderOf(requests[0], "Host"), "127.0.0.1");
  EXPECT_EQ(HeaderOf(requests[0], "User-Agent"), TileUserAgent());
  // Finding the text at position 0 is a prefix test, so the rest of the version may change without
  // breaking it.
  EXPECT_EQ(TileUserAgent().rfind("Corvane/1.", 0), 0u);
  // Nothing was cached for this tile, so there is no tag to make the request conditional.
  EXPECT_EQ(HeaderOf(requests[0], "If-None-Match"), "<none>");
  EXPECT_FALSE(WebMapManager::Instance().RetryFlag());
}

// Three downloads of one tile, each depending on what the one before stored: a plain request, then
// one with tag and time that is answered 304, then one with the time alone, because the 304 had
// removed the tag.
TEST_F(WebMapTaskTest, RefreshesACachedTileWithAConditionalRequest) {
  auto map = env.Register(env.Source("road"));
  ASSERT_TRUE(map);
  const TileKey tile{3, 6, 2};
  Download(map, {tile});
  TileCacheEntry first;
  ASSERT_TRUE(map->LoadTile(tile, &first));

  // Unchanged: 304 without an entity tag; the image stays, the tag goes, the expiry is renewed.
  env.fixture.SetCaching(7200, "");
  Download(map, {tile});
  auto requests = env.fixture.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(HeaderOf(requests[1], "If-None-Match"), first.etag);
  EXPECT_EQ(HeaderOf(requests[1], "If-Modified-Since"), FormatHttpDate(WebTileFixture::kLastModified));
  EXPECT_EQ(env.fixture.NotModifiedReplies(), 1);
  TileCacheEntry refreshed;
  ASSERT_TRUE(map->LoadTile(tile, &refreshed));
  EXPECT_EQ(refreshed.image, first.image);
  EXPECT_EQ(refreshed.etag, "");
  // The lifetime grows from 3600 to 7200 seconds, so the new expiry should lie about 3600 later.
  // Asking for only 3000 leaves a wide margin.
  EXPECT_GE(refreshed.expiry, first.expiry + 3000);
  EXPECT_EQ(refreshed.lastModified, WebTileFixture::kLastModified);

  // Changed on the server: the time alone is asked about now, and the new tile replaces the old.
  env.fixture.ChangeTiles(WebTileFixture::kLastModified + 86400);
  Download(map, {tile});
  requests = env.fixture.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(HeaderOf(requests[2], "If-None-Match"), "<none>");
  // The count stays at 1, which shows that the third request got a full reply and not another 304.
  EXPECT_EQ(env.fixture.NotModifiedReplies(), 1);
  TileCacheEntry changed;
  ASSERT_TRUE(map->LoadTile(tile, &changed));
  EXPECT_EQ(changed.lastModified, WebTileFixture::kLastModified + 86400);
  EXPECT_NE(changed.etag, "");
  EXPECT_FALSE(changed.image.empty());
}

// Separates three outcomes. A reply whose tag is listed in emptyTileTags is stored as an entry
// without image, so the tile is known to be empty. An answer without a body or with a server error
// stores nothing and leaves the retry flag down. A connection that is reset stores nothing and
// raises the flag.
TEST_F(WebMapTaskTest, EmptyTilesFailuresAndTheRetryFlag) {
  WebMapSource source = env.Source("road");
  source.emptyTileTags = {WebTileFixture::kEmptyTag};
  auto map = env.Register(source);
  ASSERT_TRUE(map);
  const TileKey empty{4, 1, 1}, noBody{4, 1, 2}, failing{4, 1, 3}, reset{4, 1, 4};
  env.fixture.SetFault(empty, Fault::kEmpty);
  env.fixture.SetFault(noBody, Fault::kEmptyBody);
  env.fixture.SetFault(failing, Fault::kServerError);
  env.fixture.SetFault(reset, Fault::kReset);

  // The reset tile is left out of this batch, because it would raise the flag before the check
  // that answered replies don't.
  Download(map, {empty, noBody, failing});
  TileCacheEntry entry;
  ASSERT_TRUE(map->LoadTile(empty, &entry));
  EXPECT_EQ(entry.etag, WebTileFixture::kEmptyTag);
  EXPECT_TRUE(entry.image.empty());
  EXPECT_FALSE(map->LoadTile(noBody, &entry));
  EXPECT_FALSE(map->LoadTile(failing, &entry));
  EXPECT_FALSE(WebMapManager::Instance().RetryFlag());  // answered replies are not retried

  Download(map, {reset});
  EXPECT_FALSE(map->LoadTile(reset, &entry));
  EXPECT_TRUE(WebMapManager::Instance().RetryFlag());
}

// A reply longer than any tile is not taken, however it begins.
TEST_F(WebMapTaskTest, AReplyLongerThanAnyTileIsNotStored) {
  auto map = env.Register(env.Source("road"));
  ASSERT_TRUE(map);
  const TileKey oversized{4, 2, 1}, plain{4, 2, 2};
  env.fixture.SetFault(oversized, Fault::kOversized);
  // The plain tile travels in the same batch to show that refusing one reply leaves the other
  // downloads unaffected.
  Download(map, {oversized, plain});
  TileCacheEntry entry;
  EXPECT_FALSE(map->LoadTile(oversized, &entry));
  EXPECT_TRUE(map->LoadTile(plain, &entry));
}

// A tile service that stops delivering is named once per outage: one toast at the first failed
// download, none for the tiles that fail after it, and one again once tiles came and went again.
// A tile the service answers it does not have is not a failure.
TEST_F(WebMapTaskTest, AFailingServiceIsToldOncePerOutage) {
  uiWindow window;
  window.Root()->SetFrame(RectF{0, 0, 800, 600});
  SetToastWindow(&window);
  // The toast the downloads asked for since the last look, then none.
  const auto toastSince = [&window] {
    // The first tick lets a requested toast appear so its text can be read. Hiding it and ticking
    // again clears it, so the next look reports only a newer one.
    window.Tick();
    const std::string text = UiTest::ShownToastText(window);
    window.HideToast();
    window.Tick();
    return text;
  };

  // Nobody listens on the port: one toast, however many tiles fail.
  uint16_t closedPort = 0;
  // Listening first obtains a port number that was free. Once the socket is closed again,
  // connections to that port are refused.
  const int fd = Vantir::Test::ListenOnLoopback("127.0.0.1", 1, &closedPort);
  ASSERT_GE(fd, 0);
  ::close(fd);
  WebMapSource nowhere = env.Source("nowhere");
  nowhere.port = closedPort;
  auto lost = env.Register(nowhere);
  ASSERT_TRUE(lost);
  Download(lost, {TileKey{4, 1, 1}, TileKey{4, 1, 2}, TileKey{4, 1, 3}});
  EXPECT_EQ(toastSince(), kOnlineMapFailedText);
  // A later batch in the same outage stays silent too: the toast is limited per outage, not per
  // batch.
  Download(lost, {TileKey{4, 1, 4}});
  EXPECT_EQ(toastSince(), "");

  // A service that answers with errors is failing too; a tile received ends the outage.
  auto road = env.Register(env.Source("road"));
  ASSERT_TRUE(road);
  env.fixture.SetFault(TileKey{4, 2, 1}, Fault::kServerError);
  env.fixture.SetFault(TileKey{4, 2, 2}, Fault::kReset);
  // The other source has already had its toast and no tile has arrived since, yet this one gets
  // its own: outages are tracked per source.
  Download(road, {TileKey{4, 2, 1}});
  EXPECT_EQ(toastSince(), kOnlineMapFailedText);
  Download(road, {TileKey{4, 2, 1}});
  EXPECT_EQ(toastSince(), "");
  // The tile received here ends the outage silently; its effect shows only at the next real
  // failure, which may raise a toast again.
  Download(road, {TileKey{4, 2, 3}});
  EXPECT_EQ(toastSince(), "");
  // A tile the service says it does not have is no outage, between tiles received or after them.
  env.fixture.SetFault(TileKey{4, 2, 4}, Fault::kMissing);
  Download(road, {TileKey{4, 2, 4}});
  Download(road, {TileKey{4, 2, 5}});
  Download(road, {TileKey{4, 2, 4}});
  EXPECT_EQ(toastSince(), "");
  // Tiles have arrived since the last toast, so this reset begins a new outage and is told.
  Download(road, {TileKey{4, 2, 2}});
  EXPECT_EQ(toastSince(), kOnlineMapFailedText);
  // The window is a local object, so it must be unregistered before it goes out of scope, or later
  // toasts would go to a destroyed window.
  SetToastWindow(nullptr);
}

// The unknown placeholder makes the expansion fail before any request is built. The download still
// counts as failed without an answer, so the retry flag goes up.
TEST_F(WebMapTaskTest, ABadTemplateSendsNothingAndAsksForARetry) {
  WebMapSource source = env.Source("road");
  source.urlTemplate = "/t/%q/%x";
  auto map = env.Register(source);
  ASSERT_TRUE(map);
  Download(map, {TileKey{1, 0, 0}});
  EXPECT_TRUE(env.fixture.Requests().empty());
  EXPECT_TRUE(WebMapManager::Instance().RetryFlag());
}

TEST_F(WebMapTaskTest, SubdomainsNameTheHostTheyChoseUnlessTheSourceSetsOne) {
  // Both spellings reach the loopback address: "127.0" + ".0.1" and "127" + ".0.1".
  WebMapSource source = env.Source("road");
  // Subdomain and host are joined with a dot: "127" and "0.1" give 127.0.1, a short spelling of
  // 127.0.0.1.
  source.host = "0.1";
  source.subdomains = {"127.0", "127"};
  auto map = env.Register(source);
  ASSERT_TRUE(map);
  std::set<std::string> hosts;
  // The subdomain is drawn at random, so tiles are fetched one by one until both hosts have been
  // seen. Forty tries make a miss very unlikely with an even choice, and a new x each time asks
  // for a tile that isn't cached yet.
  for (uint32_t x = 0; x < 40 && hosts.size() < 2; ++x) {
    Download(map, {TileKey{6, x, 0}});
    hosts.insert(HeaderOf(env.fixture.Requests().back(), "Host"));
  }
  EXPECT_EQ(hosts, (std::set<std::string>{"127.0.0.1", "127.0.1"}));

  WebMapSource named = env.Source("named");
  // The field is written in lower case on purpose: a source's own header must replace the default
  // Host in any letter case. The exact comparison in HeaderOf then proves that only one of the two
  // was sent.
  named.headers = {{"host", "tiles.example"}, {"User-Agent", "Other/2"}};
  auto other = env.Register(named);
  ASSERT_TRUE(other);
  Download(other, {TileKey{6, 0, 0}});
  const auto request = env.fixture.Requests().back();
  EXPECT_EQ(HeaderOf(request, "host"), "tiles.example");
  EXPECT_EQ(HeaderOf(request, "Host"), "<none>");
  EXPECT_EQ(HeaderOf(request, "User-Agent"), "Other/2");
}

TEST_F(WebMapTaskTest, AtMostEightRunAndAQueuedDownloadIsCancelledByItsTwin) {
  auto map = env.Register(env.Source("road"));
  ASSERT_TRUE(map);
  // Tiles 0 to 7 are held by the service and fill the eight slots, so 8 and 9 of the ten posted
  // must stay queued.
  for (uint32_t x = 0; x < 8; ++x) env.fixture.SetFault(TileKey{8, x, 0}, Fault::kHeld);
  for (uint32_t x = 0; x < 10; ++x) TaskManager::Instance().Post(new WebMapTask(map, TileKey{8, x, 0}));
  ASSERT_TRUE(env.fixture.WaitForHeld(8));
  EXPECT_TRUE(TaskManager::Instance().HasPending(WebMapTask::kTypeId, true, map->TaskKey()));

  // This task is never posted. It only describes the download to cancel, and matches the queued
  // one by having the same map and tile.
  WebMapTask twin(map, TileKey{8, 9, 0});
  EXPECT_TRUE(TaskManager::Instance().Cancel(&twin));
  // A task without a map must compare as different in both directions, whichever of the two is
  // asked.
  WebMapTask otherSource(nullptr, TileKey{8, 8, 0});
  EXPECT_FALSE(twin.IsSameAs(&otherSource));
  EXPECT_FALSE(otherSource.IsSameAs(&twin));

  env.fixture.ReleaseHeld();
  ASSERT_TRUE(WebMapTestEnv::PumpUntilIdle());
  // Tile 9 was never sent; the other nine arrived (the ninth after a slot freed).
  std::set<uint32_t> sent;
  for (const TileKey& t : env.fixture.RequestedTiles()) sent.insert(t.x);
  // Ten were posted and one cancelled, which leaves nine. Tile 8 is the proof that a queued task
  // still starts after others finish.
  EXPECT_EQ(sent.size(), 9u);
  EXPECT_EQ(sent.count(9), 0u);
  TileCacheEntry entry;
  EXPECT_TRUE(map->LoadTile(TileKey{8, 8, 0}, &entry));
}

// The map is shared by the test, the manager and the running task. The test gives up its share,
// Remove drops the manager's, and the task's own share keeps the map alive until the download
// returns.
TEST_F(WebMapTaskTest, ARemovedSourceLivesUntilItsRunningDownloadHasReturned) {
  auto map = env.Register(env.Source("gone"));
  ASSERT_TRUE(map);
  const TileKey tile{2, 1, 1};
  env.fixture.SetFault(tile, Fault::kHeld);
  TaskManager::Instance().Post(new WebMapTask(map, tile));
  // The request must have reached the service before the source is removed; otherwise the test
  // wouldn't show a removal during a running download.
  ASSERT_TRUE(env.fixture.WaitForHeld(1));
  // A weak pointer observes the map without adding an owner, which would keep it alive and spoil
  // the last check.
  std::weak_ptr<WebMap> watch = map;
  map.reset();
  ASSERT_TRUE(WebMapManager::Instance().Remove("gone", false));
  EXPECT_FALSE(WebMapManager::Instance().Find("gone"));
  EXPECT_FALSE(watch.expired());  // the running download still holds it
  env.fixture.ReleaseHeld();
  ASSERT_TRUE(WebMapTestEnv::PumpUntilIdle());
  EXPECT_TRUE(watch.expired());
}

TEST_F(WebMapTaskTest, RegistrationRules) {
  WebMapManager& manager = WebMapManager::Instance();
  WebMapSource source = env.Source("road");
  source.diskTiles = 1000;
  ASSERT_TRUE(env.Register(source));
  EXPECT_FALSE(manager.Add(source, true));  // the same name again
  EXPECT_TRUE(std::filesystem::exists(env.TilesFolder() / "road.db"));

  // Each case changes a fresh source before adding it. The limits are tight: 7 memory tiles are
  // refused where 8 are accepted below, and 999 disk tiles fall one short of twice 500.
  struct Refused {
    const char* why;
    std::function<void(WebMapSource&)> change;
  };
  const Refused refused[] = {
      {"seven memory tiles", [](WebMapSource& s) { s.memoryTiles = 7; }},
      {"disk below twice memory", [](WebMapSource& s) { s.diskTiles = 999; s.memoryTiles = 500; }},
      {"a name with a slash", [](WebMapSource& s) { s.name = "../escape"; }},
      {"no name and no host", [](WebMapSource& s) { s.name.clear(); s.host.clear(); }},
  };
  for (const Refused& r : refused) {
    WebMapSource s = env.Source("other");
    r.change(s);
    EXPECT_FALSE(manager.Add(s, true)) << r.why;
  }
  EXPECT_FALSE(manager.Find("other"));
  // A refused source must leave nothing behind, neither a registered map nor a database file.
  EXPECT_FALSE(std::filesystem::exists(env.TilesFolder() / "other.db"));

  // A source without a name is registered under its host, so an empty name is refused only when
  // the host is empty as well.
  WebMapSource unnamed = env.Source("");
  unnamed.host = "localhost";
  unnamed.memoryTiles = 8;
  EXPECT_TRUE(env.Register(unnamed));
  EXPECT_TRUE(manager.Find("localhost"));

  EXPECT_FALSE(manager.Remove("nobody", false));
  // With true as the second argument, removal also deletes the source's database file, as the next
  // check shows.
  EXPECT_TRUE(manager.Remove("road", true));
  EXPECT_FALSE(std::filesystem::exists(env.TilesFolder() / "road.db"));
}

}  // namespace
}  // namespace Vantir
