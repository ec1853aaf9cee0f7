// The HTTP task under a task manager: body collection, cancellation of a running request, and a
// cancel that arrives before the request has started.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundation/task_manager.h"
#include "net/http_client.h"
#include "net/socket_pool.h"
#include "net/task_http.h"
#include "tools/fixtures/http_fixture_server.h"

namespace Vantir {
namespace {

using Test::FixtureReply;
using Test::FixtureRequest;
using Test::HttpFixtureServer;

// Ticks the manager on this thread (the user-interface thread's role) until it is idle.
bool DrainManager(TaskManager& mgr) {
  // The 20-second limit turns a task that never ends into a false return, which the callers'
  // ASSERT_TRUE reports, instead of a test that hangs.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!mgr.IsIdle()) {
    if (std::chrono::steady_clock::now() > end) return false;
    mgr.Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Atomic because the counters are bumped from task callbacks, which may run on another thread than
// the test that reads them. The callbacks hold this object by reference, so it must outlive the
// task.
struct Flags {
  std::atomic<int> completes{0}, failures{0}, finishes{0};
};

// Builds a plain HTTP task aimed at the fixture server and wires each outcome to its own counter.
// A test may still replace a callback, but only before it posts the task.
TaskHttp* MakeTask(const HttpFixtureServer& server, bool collect, Flags& flags) {
  auto* task = new TaskHttp(false, collect);
  RawHttp* http = task->GetHttp();
  http->port = server.port();
  http->path = "/t";
  http->headers["Host"] = "127.0.0.1";
  http->onComplete = [&flags](HttpCli*) { ++flags.completes; };
  http->onFailure = [&flags](HttpCli*) { ++flags.failures; };
  task->SetFinish([&flags] { ++flags.finishes; });
  return task;
}

TEST(TaskHttpTest, CollectsTheBodyAcrossChunksOrLeavesTheClientsCallback) {
  HttpFixtureServer server([](const FixtureRequest&) {
    FixtureReply r;
    r.body = std::string(1000, 'a') + std::string(500, 'b');
    r.framing = FixtureReply::Framing::Chunked;
    // The 1500-byte body goes out as chunks of 1000 and 500 bytes, so the change from 'a' to 'b'
    // falls on the chunk edge and a lost, repeated or swapped chunk alters the result.
    r.chunkSize = 1000;
    return r;
  });
  ASSERT_TRUE(server.Start());
  TaskManager mgr(4);
  Flags flags;
  TaskHttp* collecting = MakeTask(server, true, flags);
  EXPECT_EQ(collecting->GetHttp()->port, server.port());
  std::shared_ptr<std::string> body;
  // This replaces the counting callback from MakeTask, so flags.completes stays 0 for this task.
  // Copying the shared pointer is what keeps the text readable after the drain.
  collecting->GetHttp()->onComplete = [&](HttpCli*) { body = collecting->Body(); };  // kept beyond the task
  mgr.Post(collecting);
  ASSERT_TRUE(DrainManager(mgr));
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, std::string(1000, 'a') + std::string(500, 'b'));
  EXPECT_EQ(flags.finishes.load(), 1);

  Flags own;
  TaskHttp* plain = MakeTask(server, false, own);
  EXPECT_EQ(plain->Body(), nullptr);
  size_t seen = 0;
  // With collection off the body callback is free for the caller. Adding up the pieces (1000 + 500
  // = 1500) holds however the client splits them.
  plain->GetHttp()->onBody = [&](HttpCli*, unsigned char*, int n) { seen += size_t(n); };
  mgr.Post(plain);
  ASSERT_TRUE(DrainManager(mgr));
  EXPECT_EQ(seen, 1500u);
  EXPECT_EQ(own.completes.load(), 1);
  SocketPool::Instance().CloseAll();
}

TEST(TaskHttpTest, SecureTasksUseTlsOnPort443) {
  // Built on the stack and never posted, so only the constructor's settings are checked and
  // nothing is sent.
  TaskHttp task(true, true);
  ASSERT_NE(task.GetHttp(), nullptr);
  EXPECT_TRUE(task.GetHttp()->tls);
  EXPECT_EQ(task.GetHttp()->port, 443);
  EXPECT_TRUE(task.secure);
  EXPECT_EQ(task.TypeId(), 0);
  EXPECT_EQ(task.MaxConcurrent(), 0);
  EXPECT_FALSE(task.IsCancelled());
}

TEST(TaskHttpTest, CancellingARunningRequestEndsItWithoutFinish) {
  HttpFixtureServer server([](const FixtureRequest&) {
    FixtureReply r;
    r.action = FixtureReply::Action::Stall;
    return r;
  });
  ASSERT_TRUE(server.Start());
  TaskManager mgr(4);
  Flags flags;
  TaskHttp* task = MakeTask(server, true, flags);
  task->GetHttp()->timeout = 0;
  task->GetHttp()->deadline = 0;  // only the cancel can end it
  mgr.Post(task);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Cancelling earlier could catch the task while it is still queued, which is the next test's
  // case. A recorded request proves that it is running.
  while (server.requests().empty() && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(mgr.HasPending(0, false, 0));
  mgr.CancelByType(0, false, 0);
  ASSERT_TRUE(DrainManager(mgr));
  // A cancelled running request is reported once through onFailure, while the finish step is
  // skipped.
  EXPECT_EQ(flags.failures.load(), 1);
  EXPECT_EQ(flags.completes.load(), 0);
  EXPECT_EQ(flags.finishes.load(), 0);
  server.Stop();
}

TEST(TaskHttpTest, ACancelBeforeTheRequestStartsIsNotLost) {
  HttpFixtureServer server([](const FixtureRequest&) { return FixtureReply{}; });
  ASSERT_TRUE(server.Start());
  TaskManager mgr(4);
  // Occupy every worker so that the HTTP task waits for one.
  std::atomic<bool> release{false};
  std::atomic<int> blocking{0};
  // Four blockers match the manager's four workers, and each holds its worker until release is
  // set.
  for (int i = 0; i < 4; ++i) {
    auto* blocker = new TaskBase;
    blocker->SetTypeId(77);
    blocker->SetWork([&] {
      ++blocking;
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    mgr.Post(blocker);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (blocking.load() < 4 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(blocking.load(), 4);
  Flags flags;
  TaskHttp* task = MakeTask(server, true, flags);
  mgr.Post(task);
  // The cancel must come before release, while no worker is free to take the task.
  EXPECT_TRUE(mgr.Cancel(task));
  release = true;
  ASSERT_TRUE(DrainManager(mgr));
  EXPECT_TRUE(server.requests().empty());
  // Zero connections is stronger than zero requests: the cancelled task did not even reach the
  // server's socket.
  EXPECT_EQ(server.connections(), 0);
  EXPECT_EQ(flags.completes.load(), 0);
  EXPECT_EQ(flags.finishes.load(), 0);
}

}  // namespace
}  // namespace Vantir
