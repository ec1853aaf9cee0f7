// The demo services under many short connections, as a program left running for days makes them:
// every port answers thousands of connections opened and closed in turn, and afterwards the
// services run on no more threads and hold no more requests than before.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "net/ais_protocol.h"
#include "net/http_client.h"
#include "net/socket_pool.h"
#include "tests/demoservices/demo_http.h"
#include "tests/support/tcp_peer_server.h"
#include "tools/demoservices/demo_focused_ships.h"
#include "tools/demoservices/demo_services.h"

namespace Vantir::Demo {
namespace {

// The threads of this process now.
int ThreadsNow() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

// One connection to the loopback port: sends `request`, reads until `reply` bytes have come (or the
// peer closes) and closes. What came back.
std::string ShortConnection(uint16_t port, const std::string& request, size_t reply) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string got;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
    char chunk[4096];
    while (got.size() < reply) {
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      got.append(chunk, size_t(n));
    }
  }
  ::close(fd);
  return got.substr(0, reply);
}

std::string AisHello() {
  std::vector<uint8_t> frame;
  AppendHelloFrame(frame);
  return std::string(frame.begin(), frame.end());
}

TEST(DemoServicesConnections, ThousandsOfShortConnectionsLeaveNoThreadOrRequestBehind) {
  DemoServices services(11, int64_t(std::time(nullptr)), 1, 20);
  std::string error;
  ASSERT_TRUE(services.Start(&error)) << error;
  const int threads = ThreadsNow();
  const size_t kept = services.KeptRequests();
  const std::string document = "GET /download/interfaces.json HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string ping = "*1\r\n$4\r\nPING\r\n";  // answered, before the password, with NOAUTH
  struct Port {
    const char* what;
    int connections;
    std::function<bool()> exchange;
  };
  const std::vector<Port> ports{
      {"web", 1500, [&] { return ShortConnection(services.webPort(), document, 12) == "HTTP/1.1 200"; }},
      {"focused-ship (TLS)", 200,
       [&] {
         const bool answered = Exchange(services.focusPort(), HttpGet, kShipGroupsPath, "", true).status == 200;
         SocketPool::Instance().CloseAll();  // the next exchange opens a connection of its own
         return answered;
       }},
      {"AIS", 500, [&] { return ShortConnection(services.aisPort(), AisHello(), 6).size() == 6; }},
      {"pilot-plan", 500, [&] { return ShortConnection(services.pilotPlanPort(), ping, 7) == "-NOAUTH"; }}};
  for (const Port& port : ports) {
    int answered = 0;
    for (int i = 0; i < port.connections; ++i) answered += port.exchange();
    EXPECT_EQ(answered, port.connections) << port.what;
  }
  EXPECT_TRUE(Vantir::Test::TcpPeerServer::WaitFor([&] { return ThreadsNow() == threads; }, std::chrono::seconds(60)))
      << ThreadsNow() << " threads, " << threads << " before";
  EXPECT_EQ(services.KeptRequests(), kept);
  for (const Port& port : ports) EXPECT_TRUE(port.exchange()) << port.what << " no longer answers";
  services.Stop();
}

}  // namespace
}  // namespace Vantir::Demo
