// The update check: judging manifests, comparing versions, and the whole round trip against a
// loopback manifest server, ending in a toast or the version form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "app/update_check.h"
#include "foundation/sqlite_base.h"
#include "foundation/task_manager.h"
#include "net/remote_settings.h"
#include "net/tls_session.h"
#include "tools/fixtures/http_fixture_server.h"
#include "tests/ui/toast_text.h"
#include "ui/core/ui_toast.h"
#include "ui/core/ui_window.h"

namespace Vantir {
namespace {

TEST(UpdateCheckTest, VersionTextsCompareAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    bool readable;
    int order;
  };
  const Case cases[] = {
      {"1.2.3.4", "1.2.3.4", true, 0},   {"1.2.3.10", "1.2.3.9", true, 1}, {"1.10.0.0", "1.9.9.9", true, 1},
      {"2.0", "2.0.0.0", true, 0},       {"2.0.0.1", "2.0", true, 1},      {"0.9.9.9", "1.0.0.0", true, -1},
      {"007.1", "7.1", true, 0},         {"", "1.0", false, 0},            {"1..2", "1.2", false, 0},
      {"1.2.", "1.2", false, 0},         {"1.2a", "1.2", false, 0},        {"-1.2", "1.2", false, 0},
      {"1234567890", "1", false, 0},     {"1.2.3.4.5.6.7.8.9", "1", false, 0},
  };
  for (const Case& c : cases) {
    // 99 is no case's expected order, so a readable pair whose result was never written fails. For
    // unreadable pairs the order is left unchecked.
    int order = 99;
    EXPECT_EQ(CompareVersionText(c.a, c.b, &order), c.readable) << c.a << " vs " << c.b;
    if (c.readable) {
      EXPECT_EQ(order, c.order) << c.a << " vs " << c.b;
    }
  }
}

TEST(UpdateCheckTest, ManifestsAreJudgedByStatusWorkspaceAndVersion) {
  using V = UpdateVerdict;
  struct Case {
    const char* name;
    int32_t status;
    std::string body;
    V verdict;
  };
  const std::string running = "3.1.0.20";
  const Case cases[] = {
      {"newer, no wsp", 200, R"({"version":"3.1.0.21","note":"n"})", V::kNewVersion},
      {"same", 200, R"({"version":"3.1.0.20"})", V::kUpToDate},
      {"older is not offered", 200, R"({"version":"3.0.9.99"})", V::kUpToDate},
      {"same number written shorter", 200, R"({"version":"3.1.0.20.0"})", V::kUpToDate},
      {"404 with a newer manifest", 404, R"({"version":"9.0.0.0"})", V::kUpToDate},
      {"empty body", 200, "", V::kUpToDate},
      {"json null", 200, "null", V::kUpToDate},
      {"not json", 200, "{\"version\":", V::kSilent},
      {"array", 200, R"(["3.2"])", V::kSilent},
      {"no version", 200, R"({"note":"x"})", V::kSilent},
      {"number version", 200, R"({"version":4})", V::kSilent},
      {"unreadable version", 200, R"({"version":"next"})", V::kSilent},
      {"wsp names us in other case", 200, R"({"wsp":["other","HarBour"],"version":"4.0"})", V::kNewVersion},
      {"wsp without us", 200, R"({"wsp":["other"],"version":"4.0"})", V::kUpToDate},
      {"empty wsp", 200, R"({"wsp":[],"version":"4.0"})", V::kUpToDate},
      {"wsp not an array", 200, R"({"wsp":"harbour","version":"4.0"})", V::kUpToDate},
      {"non-string wsp element skipped", 200, R"({"wsp":[7,null,"harbour"],"version":"4.0"})", V::kNewVersion},
  };
  for (const Case& c : cases) {
    const UpdateDecision d = JudgeUpdateManifest(c.status, c.body, "harbour", running);
    EXPECT_EQ(d.verdict, c.verdict) << c.name;
    // The manifest is looked at only for the new-version verdict, the one case here where it must
    // carry the version along.
    if (d.verdict == V::kNewVersion) {
      EXPECT_TRUE(d.manifest.contains("version")) << c.name;
    }
  }
  // An empty workspace is matched by an empty (or non-string) element only.
  EXPECT_EQ(JudgeUpdateManifest(200, R"({"wsp":[1],"version":"4.0"})", "", running).verdict, V::kNewVersion);
}

class UpdateCheckRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // OpenSSL sets itself up on first use; done here on the main thread, its set-up state is not
    // left behind in a task worker's thread-local storage, which the leak checker would report.
    TlsClientContext::Instance().Get();
    // The process id and test name keep each test's config.db apart, also when several test
    // processes run at once.
    dir_ = std::filesystem::temp_directory_path() /
           ("update-check-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(GetConfigDb().OpenConfig((dir_ / "config.db").string()));
    GetConfigDb().SetConfigText(kWorkspaceNameKey, "Harbour");
    window_.Root()->SetFrame(RectF{0, 0, 800, 600});
    // The opener stands in for the real form and records the manifest it is given. It captures
    // this fixture, so TearDown must clear it before the fixture is destroyed.
    SetVersionFormOpener([this](uiWindow* w, const nlohmann::json& manifest) {
      EXPECT_EQ(w, &window_);
      offered_ = manifest;
    });
  }
  void TearDown() override {
    SetVersionFormOpener(nullptr);
    if (server_) server_->Stop();
    GetConfigDb().Close();
    // The error code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Answers every request with the same status and body. Call it before RunCheck: the port is
  // known only once the server has started, and the check finds the server through the host and
  // port stored here.
  void Serve(int status, const std::string& body) {
    server_ = std::make_unique<Vantir::Test::HttpFixtureServer>([status, body](const Vantir::Test::FixtureRequest&) {
      Vantir::Test::FixtureReply reply;
      reply.status = status;
      reply.body = body;
      return reply;
    });
    ASSERT_TRUE(server_->Start());
    GetConfigDb().SetConfigText(kMakerWebHostKey, "127.0.0.1");
    GetConfigDb().SetConfigInt(kMakerWebPortKey, server_->port());
  }
  // Runs the check and pumps the task manager and the window until the task has been collected.
  void RunCheck(const std::string& running) {
    CheckForUpdate(&window_, running);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      TaskManager::Instance().Tick();
      if (TaskManager::Instance().IsIdle()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Leaving the loop at the deadline also ends up here, so a task that never finishes fails the
    // test after 60 seconds instead of hanging it.
    ASSERT_TRUE(TaskManager::Instance().IsIdle());
    window_.Tick();
  }
  std::string ToastText() {
    return UiTest::ShownToastText(window_);
  }

  std::filesystem::path dir_;
  uiWindow window_;
  std::unique_ptr<Vantir::Test::HttpFixtureServer> server_;
  // Stays empty unless the opener was called, which tells "no form" apart from a form opened with
  // some manifest.
  std::optional<nlohmann::json> offered_;
};

// The stored workspace is "Harbour" and the manifest names "HARBOUR", so the offer also depends on
// matching without regard to case.
TEST_F(UpdateCheckRoundTrip, NewerVersionOpensTheFormWithTheManifest) {
  Serve(200, R"({"wsp":["HARBOUR"],"version":"2.0.0.1","note":"修正","host":"h","path":"/p"})");
  RunCheck("2.0.0.0");
  ASSERT_TRUE(offered_.has_value());
  EXPECT_EQ((*offered_)["note"], "修正");
  EXPECT_EQ(ToastText(), "");
  const auto requests = server_->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/download/updcorvane64.json");
  bool hostHeader = false;
  // The expected Host value is the bare address, without the port.
  for (const auto& [name, value] : requests[0].headers) hostHeader |= (name == "Host" && value == "127.0.0.1");
  EXPECT_TRUE(hostHeader);
}

TEST_F(UpdateCheckRoundTrip, OlderOrSameVersionSaysUpToDate) {
  for (const char* version : {"1.9.9.9", "2.0.0.0"}) {
    // Both passes share one fixture, so a manifest recorded in the first would otherwise still be
    // there in the second.
    offered_.reset();
    Serve(200, std::string(R"({"version":")") + version + "\"}");
    RunCheck("2.0.0.0");
    EXPECT_FALSE(offered_.has_value()) << version;
    EXPECT_EQ(ToastText(), kUpToDateText) << version;
    server_->Stop();
  }
}

// A manifest far longer than any real one fails the request, however well it reads: the operator
// sees nothing.
TEST_F(UpdateCheckRoundTrip, AManifestLongerThanAnyRealOneIsNotRead) {
  // The padding is 4 × 1,048,576 = 4,194,304 spaces. Trailing blanks are valid JSON and the
  // manifest names a newer version for this workspace, so only its length can keep the form from
  // opening.
  Serve(200, R"({"wsp":["HARBOUR"],"version":"2.0.0.1","host":"h","path":"/p"})" + std::string(size_t{4} << 20, ' '));
  RunCheck("2.0.0.0");
  EXPECT_EQ(ToastText(), "");
  EXPECT_FALSE(offered_.has_value());
}

TEST_F(UpdateCheckRoundTrip, MissingManifestSaysUpToDateAndNoServerSaysNothing) {
  Serve(404, "not here");
  RunCheck("2.0.0.0");
  EXPECT_EQ(ToastText(), kUpToDateText);
  EXPECT_FALSE(offered_.has_value());

  // A host where nobody listens: the request fails and the operator sees nothing.
  window_.HideToast();
  // The toast from the 404 half must be gone first, or the empty text expected below would not
  // show what the second check did.
  window_.Tick();
  // The port is read while the server object still exists; after the reset the pointer is null,
  // which TearDown allows for.
  const uint16_t port = server_->port();
  server_->Stop();
  server_.reset();
  GetConfigDb().SetConfigInt(kMakerWebPortKey, port);
  RunCheck("2.0.0.0");
  EXPECT_EQ(ToastText(), "");
  EXPECT_FALSE(offered_.has_value());
}

}  // namespace
}  // namespace Vantir
