// The statistics, track and search requests against the services fixture: paging a statistics query
// to the end, failures reported as failures, the track loader's reply and its owner going away, and
// search generations.
#include <gtest/gtest.h>

#include <cmath>

#include "services/playback_loader.h"
#include "services/search_task.h"
#include "services/stat_task.h"
#include "services/static_task.h"
#include "tests/services/services_test_env.h"
#include "tools/fixtures/history_writer.h"

namespace Vantir {
namespace {

namespace vt = ::Vantir::Test;

using vt::FixtureReply;
using vt::FixtureRequest;
using vt::PackedValue;
using vt::ServiceFault;
using vt::ServicesFixture;

// Runs requests against a scripted service and checks what their callbacks receive. A test sets a
// body, handler or fault for a path, starts a request, then pumps until a callback has run or the
// task manager is idle. The callbacks write to the test's locals by reference, so that pumping has
// to come before those locals go out of scope.
class HistoryTasksTest : public ::testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so the tests can take a started
  // environment for granted.
  void SetUp() override { ASSERT_TRUE(env_.Start()); }
  ServicesTestEnv env_;
};

// A reply followed by bytes that no reader looks at, `size` bytes in all.
std::string Padded(std::string reply, uint64_t size) { return reply.append(size - reply.size(), '\0'); }

struct Page {
  SStatResult result;
  bool ok = false;
};

// Plays the client's side of paging: ask from `from` to 200, append the rows, continue one second
// after the end of the page. The pages start at 100, 130, 160 and 190 and bring 3, 3, 3 and 2
// ships.
TEST_F(HistoryTasksTest, StatisticsPagesToTheEnd) {
  // The service answers at most 3 ships per page: one ship entering every 10 s in [100, 200].
  env_.fixture.SetHandler("/sstat", [](const FixtureRequest& r) {
    PackedValue v;
    FixtureReply reply;
    // The request must unpack to four elements: the kind of statistics, the area, the start and
    // the end. Anything else gets a 400, which fails the page and so the test.
    if (!vt::UnpackForTest(r.body, &v) || v.items.size() != 4) {
      reply.status = 400;
      return reply;
    }
    const double start = v.items[2].number, end = v.items[3].number;
    std::vector<StatItem> items;
    double reached = end;
    // Rounds the start up to the next multiple of ten, so a page that starts between two ships
    // begins with the later one.
    for (double t = std::ceil(start / 10) * 10; t <= end; t += 10) {
      if (items.size() == 3) {
        // The page covers the time up to one second before the first ship left out. With ships at
        // 100, 110 and 120 the next is 130, so the page ends at 129 and the client's next start,
        // 129 + 1, meets that ship exactly: none is lost or repeated.
        reached = t - 1;
        break;
      }
      items.push_back(StatItem{std::to_string(412000000 + int(t)), t, 0});
    }
    reply.body = vt::PackStatReply(0, start, items.empty() ? end : reached, items);
    return reply;
  });

  // Three corners as a flat list of pairs, the form in which the request carries them.
  const std::vector<double> triangle = {121.1, 31.2, 121.5, 31.2, 121.3, 31.6};
  std::vector<StatItem> all;
  double from = 100;
  int pages = 0;
  for (;;) {
    Page page;
    bool done = false;
    // The callback is set and the type read before Post. After that the test neither uses nor
    // deletes the task.
    auto* task = new OP::StatTask(OP::kStatLeft, triangle, from, 200, OP::kStatLeftTask);
    task->callback = [&](SStatResult r, bool ok) {
      page = Page{std::move(r), ok};
      done = true;
    };
    EXPECT_EQ(task->TypeId(), OP::kStatLeftTask);
    TaskManager::Instance().Post(task);
    ASSERT_TRUE(env_.PumpUntil([&] { return done; }));
    ASSERT_TRUE(page.ok);
    ++pages;
    all.insert(all.end(), page.result.items.begin(), page.result.items.end());
    // The fourth page holds 190 and 200 and reaches the end asked for, which stops the loop. An
    // empty page stops it too.
    if (page.result.items.empty() || page.result.time2 >= 200) break;
    from = page.result.time2 + 1;
  }
  EXPECT_EQ(all.size(), 11u);  // 100, 110, ..., 200
  EXPECT_EQ(pages, 4);
  EXPECT_EQ(all.back().id, "412000200");

  // The first request carried [2, area, 100.0, 200.0].
  PackedValue first;
  ASSERT_TRUE(vt::UnpackForTest(env_.fixture.Requests("/sstat")[0].body, &first));
  EXPECT_EQ(first.items[0].number, 2);
  ASSERT_EQ(first.items[1].items.size(), 6u);
  // Index 4 is the first number of the third corner, which shows that the pairs arrive flat and in
  // order.
  EXPECT_EQ(first.items[1].items[4].number, 121.3);
  EXPECT_EQ(first.items[3].number, 200.0);
}

// The flag given to the callback says whether a reply came and could be read, not whether its
// content is useful. An empty body and an array of the wrong length are successes without rows,
// and a code other than 0 still brings its rows.
TEST_F(HistoryTasksTest, StatisticsFailuresAreReported) {
  struct Case {
    const char* name;
    ServiceFault fault;
    std::string body;
    bool ok;
    size_t items;
  };
  // For "three elements" the packed reply loses its last byte, the empty row list, and its first
  // byte becomes 0x93, the MessagePack header of an array of three: well-formed, but one element
  // short. The last case is a readable reply with zeros behind it, so its length alone must fail
  // it.
  const Case cases[] = {
      {"empty page", ServiceFault::None, "", true, 0},
      {"three elements", ServiceFault::None, vt::PackStatReply(0, 1, 2, {}).substr(0, 20).replace(0, 1, "\x93"), true, 0},
      {"code not 0 handed on", ServiceFault::None, vt::PackStatReply(5, 1, 2, {{"1", 0, 0}}), true, 1},
      {"reset", ServiceFault::Reset, vt::PackStatReply(0, 1, 2, {}), false, 0},
      {"status 500", ServiceFault::WrongStatus, vt::PackStatReply(0, 1, 2, {}), false, 0},
      {"cut short", ServiceFault::ShortBody, vt::PackStatReply(0, 1, 2, {{"1", 0, 0}}), false, 0},
      {"damaged", ServiceFault::DamagedBody, vt::PackStatReply(0, 1, 2, {{"1", 0, 0}}), false, 0},
      {"not msgpack", ServiceFault::None, "<html>error</html>", false, 0},
      {"longer than any page", ServiceFault::None, Padded(vt::PackStatReply(0, 1, 2, {{"1", 0, 0}}), StatReplyLimit() + 1),
       false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.fixture.SetBody("/sstat", c.body);
    // Body and fault are both set on each pass, so that no case inherits the fault of the one
    // before.
    env_.fixture.SetFault("/sstat", c.fault);
    int calls = 0;
    Page page;
    auto* task = new OP::StatTask(OP::kStatStayed, {1, 2}, 0, 10, OP::kStatStayedTask);
    task->callback = [&](SStatResult r, bool ok) {
      ++calls;
      page = Page{std::move(r), ok};
    };
    TaskManager::Instance().Post(task);
    // Waiting for the idle manager as well as the first call gives a wrong second call time to
    // show up in the count.
    ASSERT_TRUE(env_.PumpUntil([&] { return calls > 0 && TaskManager::Instance().IsIdle(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(page.ok, c.ok);
    EXPECT_EQ(page.result.items.size(), c.items);
  }
}

TEST_F(HistoryTasksTest, TrackLoaderDeliversAndDropsLateReplies) {
  std::vector<HistoryPoint> points(2);
  points[0].lon = 121000000;
  points[1].lon = 121100000;
  env_.fixture.SetBody(ServicesFixture::kTrackPath, vt::PackTrackReply(0, 100, 200, points));
  // Held by pointer so that the test can destroy the loader while a request is under way.
  auto loader = std::make_unique<OP::PlaybackLoader>();
  int calls = 0;
  QueryTrackResult got;
  bool flag = false;
  loader->SetResultCallback([&](QueryTrackResult r, bool f) {
    ++calls;
    got = std::move(r);
    flag = f;
  });
  // The last argument comes back unchanged as the callback's flag.
  loader->RequestTrack(7, 100, 200, true);
  ASSERT_TRUE(env_.PumpUntil([&] { return calls == 1; }));
  EXPECT_TRUE(flag);
  ASSERT_EQ(got.points.size(), 2u);
  EXPECT_EQ(got.points[1].lon, 121100000);
  PackedValue sent;
  ASSERT_TRUE(vt::UnpackForTest(env_.fixture.Requests(ServicesFixture::kTrackPath)[0].body, &sent));
  // The ship's number travels as text, "7", not as a number.
  EXPECT_EQ(sent.items[0].text, "7");

  // Empty and unreadable bodies and failures call no result, but the failure callback, once each.
  int failuresSeen = 0;
  loader->SetFailureCallback([&](bool) { ++failuresSeen; });
  // An empty body is a failure here, unlike in the statistics, where it is a page without rows.
  const std::vector<std::pair<ServiceFault, std::string>> failures = {
      {ServiceFault::None, std::string()},
      {ServiceFault::DamagedBody, vt::PackTrackReply(0, 1, 2, points)},
      {ServiceFault::Reset, std::string("x")}};
  for (const auto& [fault, body] : failures) {
    env_.fixture.SetBody(ServicesFixture::kTrackPath, body);
    env_.fixture.SetFault(ServicesFixture::kTrackPath, fault);
    loader->RequestTrack(7, 100, 200, false);
    // No result may arrive, so there is no result callback to wait for: the idle manager marks the
    // end of the request.
    ASSERT_TRUE(env_.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(failuresSeen, 3);

  // A reply that arrives after the loader is gone is dropped.
  env_.fixture.SetFault(ServicesFixture::kTrackPath, ServiceFault::Stall);
  env_.fixture.SetBody(ServicesFixture::kTrackPath, vt::PackTrackReply(0, 100, 200, points));
  loader->RequestTrack(7, 100, 200, false);
  // The loader may go only once the service holds the request; otherwise the test would not cover
  // a reply that comes late. The body is a good track, so nothing but the missing loader keeps it
  // from being delivered.
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.fixture.StalledCount(ServicesFixture::kTrackPath) == 1; }));
  loader.reset();
  env_.fixture.ReleaseStalls();
  ASSERT_TRUE(env_.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(calls, 1);
}

// A track holds at most a point every two seconds of its period, and "/ships" a record of each ship
// asked for, each of its largest real size: a reply of that length is read, a byte more fails the
// request.
TEST_F(HistoryTasksTest, RepliesAreTakenUpToTheLongestTheirRequestCanBring) {
  // From 100 to 110 at a point every two seconds makes six points, as both ends count.
  std::vector<HistoryPoint> points(6);
  ShipStaticRecord ship;
  ship.id = "412000001";
  ship.name = "NAME";
  struct Case {
    const char* name;
    uint64_t extra;  // bytes beyond the longest real reply
    bool read;
  };
  const Case cases[] = {{"at the limit", 0, true}, {"a byte over", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_.fixture.SetBody(ServicesFixture::kTrackPath,
                         Padded(vt::PackTrackReply(0, 100, 110, points), TrackReplyLimit(100, 110) + c.extra));
    OP::PlaybackLoader loader;
    int results = 0, failures = 0;
    // Counts a result only if all six points were read, so a track cut down to fit would not pass.
    loader.SetResultCallback([&](QueryTrackResult r, bool) { results += r.points.size() == 6; });
    loader.SetFailureCallback([&](bool) { ++failures; });
    loader.RequestTrack(7, 100, 110, false);
    // Exactly one of the two callbacks must have run: a result and a failure together make 2 and
    // the wait fails.
    ASSERT_TRUE(env_.PumpUntil([&] { return results + failures == 1 && TaskManager::Instance().IsIdle(); }));
    EXPECT_EQ(results, c.read ? 1 : 0);

    env_.fixture.SetBody("/ships", Padded(vt::PackShipsReply(0, {ship}), ShipsReplyLimit(1) + c.extra));
    // The manager may be idle before the request has gone out, and earlier requests stay in the
    // fixture's list. The wait below therefore asks for one request more than there were.
    const size_t asked = env_.fixture.Requests("/ships").size();
    int statics = 0;
    auto* task = new StaticTask({ship.id});
    task->callback = [&](const QueryShipsResult* r) { statics += r->records.size() == 1; };
    TaskManager::Instance().Post(task);
    ASSERT_TRUE(env_.PumpUntil(
        [&] { return env_.fixture.Requests("/ships").size() > asked && TaskManager::Instance().IsIdle(); }));
    EXPECT_EQ(statics, c.read ? 1 : 0);
  }

  // Nor does "/ships" answer more records than ships were asked for.
  env_.fixture.SetBody("/ships", vt::PackShipsReply(0, {ship, ship}));
  const size_t asked = env_.fixture.Requests("/ships").size();
  int calls = 0;
  auto* task = new StaticTask({ship.id});
  // The reply itself is well-formed. Two records for one ship asked for are enough to have it
  // refused, and the callback is then not called.
  task->callback = [&](const QueryShipsResult*) { ++calls; };
  TaskManager::Instance().Post(task);
  ASSERT_TRUE(env_.PumpUntil(
      [&] { return env_.fixture.Requests("/ships").size() > asked && TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(calls, 0);
}

// A row gives the MMSI at index 1, the name at 6, the call sign at 7 and the IMO number at 8.
// Reading stops at the first bad row and keeps those before it, while an element that is not an
// array is passed over.
TEST(SearchReply, RowsUntilTheFirstBadOne) {
  struct Case {
    const char* body;
    size_t rows;
  };
  // 4294967303 is 2^32 + 7 and would turn into 7 if cut to 32 bits, so it has to be refused rather
  // than narrowed. 7.0 counts as a whole number and 7.5 does not; an IMO number of 0 is accepted,
  // a negative one is not.
  const Case cases[] = {
      {"[]", 0},
      {R"({"a":1})", 0},
      {"not json", 0},
      {R"([[0,7,0,0,0,0,"","CALL",9]])", 1},
      {R"([[0,7,0,0,0,0,"A","B",9],[0,8,0,0,0]])", 1},
      {R"([[0,7,0,0,0,0,"A","B",9],"skip",[0,8,0,0,0,0,"C","D",1]])", 2},
      {R"([[0,7,0,0,0,0,5,"B",9],[0,8,0,0,0,0,"C","D",1]])", 0},
      {R"([[0,"7",0,0,0,0,"A","B",9]])", 0},
      {R"([[0,1e20,0,0,0,0,"A","B",9]])", 0},
      {R"([[0,7,0,0,0,0,"A","B",9],[0,-8,0,0,0,0,"C","D",1]])", 1},
      {R"([[0,7,0,0,0,0,"A","B",-9]])", 0},
      {R"([[0,4294967303,0,0,0,0,"A","B",9]])", 0},
      {R"([[0,7.5,0,0,0,0,"A","B",9]])", 0},
      {R"([[0,7.0,0,0,0,0,"A","B",0]])", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(OP::ReadSearchReply(c.body).size(), c.rows) << c.body;
  const auto items = OP::ReadSearchReply(R"([[0,7,0,0,0,0,"","CALL",9]])");
  EXPECT_EQ(items[0].mmsi, 7);
  // An empty name is replaced by dashes for display, while the call sign is kept as sent.
  EXPECT_EQ(items[0].name, "---");
  EXPECT_EQ(items[0].callSign, "CALL");
  EXPECT_EQ(items[0].imo, 9);
  EXPECT_EQ(OP::SearchPath(2, "ABC 1"), "/query?t=2&k=ABC+1&c=50");
}

// A ship the operator picks from the search rows is stored in the history and must come back at
// the next start: the reply and the stored form apply one rule to MMSI and IMO numbers.
TEST(SearchReply, EveryPickedRowSurvivesTheStoredHistory) {
  // The values lie at and around the limits: negative numbers, zero, and both ends of the 32-bit
  // range. A row the reader refuses leaves both histories empty, which agrees as well.
  const char* rows[] = {
      R"([[0,412000001,0,0,0,0,"A","B",9123456]])", R"([[0,-412000001,0,0,0,0,"A","B",1]])",
      R"([[0,412000002,0,0,0,0,"A","B",-1]])",       R"([[0,0,0,0,0,0,"A","B",0]])",
      R"([[0,2147483646,0,0,0,0,"A","B",2147483647]])", R"([[0,-2147483648,0,0,0,0,"A","B",0]])",
  };
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    SearchHistory history;
    for (const OP::SearchItem& item : OP::ReadSearchReply(row)) AddSearchHistory(history, item);
    SearchHistory back;
    SearchHistoryFromJson(back, SearchHistoryToJson(history));
    // The sizes must match before the loop uses one index for both lists.
    ASSERT_EQ(back.size(), history.size());
    for (size_t i = 0; i < back.size(); ++i) {
      EXPECT_EQ(back[i].mmsi, history[i].mmsi);
      EXPECT_EQ(back[i].imo, history[i].imo);
    }
  }
}

// Follows one search task through four situations: a query overtaken by another, a failed
// transfer, an oversized reply, and the task's own end. `seen` gets one entry per callback, with
// "" standing for an empty list, so its size also counts the calls.
TEST_F(HistoryTasksTest, SearchQueriesDoNotMix) {
  env_.fixture.SetHandler("/query", [](const FixtureRequest& r) {
    FixtureReply reply;
    // The answer depends on the word asked for, so a row shows which query it belongs to.
    const bool first = r.target.find("k=first") != std::string::npos;
    reply.body = first ? R"([[0,1,0,0,0,0,"FIRST","A",1]])" : R"([[0,2,0,0,0,0,"SECOND","B",2]])";
    return reply;
  });
  auto search = std::make_unique<OP::SearchTask>();
  std::vector<std::string> seen;
  search->SetCallback([&](std::vector<OP::SearchItem>* items) {
    seen.push_back(items->empty() ? "" : items->front().name);
  });

  // The first query stalls; a second query supersedes it; the first's late reply is dropped.
  env_.fixture.SetFault("/query", ServiceFault::Stall);
  search->Query(1, "first");
  // The first query must be held by the service before the fault is lifted, or it could be
  // answered normally and there would be no late reply to drop.
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.fixture.StalledCount("/query") == 1; }));
  env_.fixture.SetFault("/query", ServiceFault::None);
  search->Query(1, "second");
  // Starting a query empties the rows at once, so the old ones are not shown under the new word.
  EXPECT_TRUE(search->Items().empty());
  ASSERT_TRUE(env_.PumpUntil([&] { return !seen.empty(); }));
  // The second query's answer is already in, so the first one's reply now arrives last and would
  // overwrite it if the task did not tell its queries apart.
  env_.fixture.ReleaseStalls();
  ASSERT_TRUE(env_.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"SECOND"}));
  EXPECT_EQ(search->Items().front().name, "SECOND");
  const auto requests = env_.fixture.Requests("/query");
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests[0].target, "/query?t=1&k=first&c=50");

  // A failed transfer gives an empty list, not the previous rows.
  env_.fixture.SetFault("/query", ServiceFault::Reset);
  search->Query(1, "second");
  ASSERT_TRUE(env_.PumpUntil([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen.back(), "");

  // So does a reply far longer than fifty rows can be, however well its rows read.
  env_.fixture.SetFault("/query", ServiceFault::None);
  env_.fixture.SetHandler("/query", [](const FixtureRequest&) {
    FixtureReply reply;
    // JSON allows blanks after the value, so the row would parse; the 4 MiB of padding is what
    // makes the reply unacceptable.
    reply.body = R"([[0,3,0,0,0,0,"PADDED","C",3]])" + std::string(size_t{4} << 20, ' ');
    return reply;
  });
  search->Query(1, "padded");
  ASSERT_TRUE(env_.PumpUntil([&] { return seen.size() == 3; }));
  EXPECT_EQ(seen.back(), "");
  // Takes off the entry of the padded reply, leaving two, the count that the last check compares
  // with.
  seen.pop_back();

  // A task destroyed while its query is in flight is never called.
  env_.fixture.SetFault("/query", ServiceFault::Stall);
  search->Query(1, "second");
  ASSERT_TRUE(env_.PumpUntil([&] { return env_.fixture.StalledCount("/query") == 1; }));
  // The query is already held by the service, so its reply comes back to a task that no longer
  // exists.
  search.reset();
  env_.fixture.ReleaseStalls();
  ASSERT_TRUE(env_.PumpUntil([] { return TaskManager::Instance().IsIdle(); }));
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace Vantir
