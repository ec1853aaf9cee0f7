// Runs redis-server for the tests and talks to it over blocking loopback sockets.
#include "tests/support/redis_server_process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "net/resp.h"
#include "tools/fixtures/loopback_listener.h"

// Launches redis-server as a child process and speaks to it over raw TCP sockets. Start and
// Restart both go through Launch, which spawns the process and then probes it until it answers; a
// failed launch is cleaned up with Stop before the next try. `pid_` holds the child from a
// successful spawn until Stop resets it. Command and the probe each open a connection of their
// own, so no socket is shared between calls.
extern char** environ;

namespace Vantir::Test {
namespace {

using Clock = std::chrono::steady_clock;

// The listener is closed again before the return, so the port is free only at that moment. Another
// process may take it before redis-server binds it, which is one reason why Start makes several
// tries. 0 means that no listener could be opened.
uint16_t FreeLoopbackPort() {
  uint16_t port = 0;
  const int fd = ListenOnLoopback("127.0.0.1", 1, &port);
  if (fd < 0) return 0;
  ::close(fd);
  return port;
}

std::string Encode(const RedisValue& v) {
  std::vector<uint8_t> out;
  EncodeResp(v, out);
  return std::string(out.begin(), out.end());
}

}  // namespace

bool RedisServerProcess::Available() { return ::access(kBinary, X_OK) == 0; }

bool RedisServerProcess::Start() {
  Stop();
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreeLoopbackPort();
    if (port_ == 0) continue;
    if (Launch()) return true;
    Stop();
  }
  return false;
}

bool RedisServerProcess::Restart() {
  Stop();
  // The old listening socket may linger a moment; the server sets SO_REUSEADDR, so retry briefly.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (Launch()) return true;
    Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool RedisServerProcess::Launch() {
  const std::string port = std::to_string(port_);
  std::vector<std::string> args = {kBinary,     "--port",       port,      "--bind",        "127.0.0.1",
                                   "--requirepass", password_,  "--save",  "",              "--appendonly",
                                   "no",         "--daemonize",  "no",      "--dir",         "/tmp",
                                   "--logfile",  "",             "--loglevel", "warning"};
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, which must therefore stay unchanged until the
  // spawn. The null pointer added after them marks the end of the list.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Keep the test output clean: the server's own log goes nowhere.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, kBinary, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error number directly. `pid_` is stored only on success, so after a
  // failed spawn Stop finds nothing to end.
  if (rc != 0) return false;
  pid_ = pid;
  return WaitAnswering();
}

bool RedisServerProcess::WaitAnswering() const {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) return false;  // it exited (port taken?)
    RawRedisConnection probe;
    if (probe.Connect(port_) && probe.SendCommand({"AUTH", password_}) && probe.SendCommand({"PING"})) {
      std::vector<RedisValue> replies;
      probe.ReadReplies(2, &replies);
      // The replies come in the order of the commands, AUTH first and PING second. Only PONG
      // counts, so a server that accepts connections but refuses the password is not taken as
      // ready.
      if (replies.size() == 2 && replies[1].IsString() && replies[1].Str() == "PONG") return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void RedisServerProcess::Stop() {
  // Makes a Stop without a child a no-op, so Start, Restart and the destructor can call it at any
  // time.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  int status = 0;
  // waitpid returns 0 while the child still runs; its pid or -1 ends the loop.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid_ = -1;
}

std::vector<RedisValue> RedisServerProcess::Command(const std::vector<std::vector<std::string>>& commands) const {
  RawRedisConnection connection;
  if (!connection.Connect(port_)) return {};
  RedisValue auth = MakeRedisCommand({"AUTH", password_});
  // All commands go out in one buffer behind AUTH, and replies are matched to them by position.
  // Two commands need three replies; if fewer arrive, the result is empty, not partial.
  std::string bytes = Encode(auth);
  for (const auto& words : commands) {
    RedisValue command{RedisValue::Array{}};
    command.AppendBulkStrings(words);
    bytes += Encode(command);
  }
  if (!connection.SendAll(bytes)) return {};
  std::vector<RedisValue> replies;
  connection.ReadReplies(commands.size() + 1, &replies);
  if (replies.size() != commands.size() + 1) return {};
  replies.erase(replies.begin());
  return replies;
}

RawRedisConnection::~RawRedisConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawRedisConnection::Connect(uint16_t port) {
  // A second Connect on the same object drops the earlier socket first, which would otherwise
  // leak.
  if (fd_ >= 0) ::close(fd_);
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

bool RawRedisConnection::SendAll(const std::string& bytes) {
  size_t sent = 0;
  while (fd_ >= 0 && sent < bytes.size()) {
    // send may take only part of the bytes, so the loop goes on from `sent`. MSG_NOSIGNAL makes a
    // connection closed by the server a plain error; without it SIGPIPE could end the test
    // process.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return fd_ >= 0;
}

bool RawRedisConnection::SendCommand(std::initializer_list<std::string_view> words) {
  return SendAll(Encode(MakeRedisCommand(words)));
}

std::string RawRedisConnection::ReadReplies(size_t replies, std::vector<RedisValue>* decoded) {
  std::string raw;
  RespParser parser;
  std::vector<uint8_t> pending;
  size_t complete = 0;
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (fd_ >= 0 && complete < replies && Clock::now() < deadline) {
    pollfd p{fd_, POLLIN, 0};
    // Waiting at most 50 ms at a time lets the loop check its deadline even when nothing arrives.
    if (::poll(&p, 1, 50) <= 0) continue;
    uint8_t block[65536];
    const ssize_t n = ::recv(fd_, block, sizeof(block), 0);
    if (n <= 0) break;
    raw.append(reinterpret_cast<const char*>(block), static_cast<size_t>(n));
    pending.insert(pending.end(), block, block + n);
    while (!pending.empty() && complete < replies) {
      // One block may hold several replies or only part of one. The used bytes leave `pending`
      // even when the reply is incomplete, because the parser carries its state over to the next
      // block; it is reset only after a complete value.
      const auto [used, result] = parser.Feed(pending.data(), pending.size());
      if (result == RespResult::ProtocolError) return raw;
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(used));
      if (result != RespResult::Complete) break;
      if (decoded) decoded->push_back(parser.Value());
      parser.Reset();
      ++complete;
    }
  }
  return raw;
}

}  // namespace Vantir::Test
