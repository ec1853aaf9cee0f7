// A real redis-server for the tests: started on a free loopback port with a password and no
// persistence, waited for until it answers, stopped (or restarted on the same port) by the test.
// Also a small blocking client that sends raw bytes and collects the raw replies.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "net/redis_value.h"

namespace Vantir::Test {

class RedisServerProcess {
 public:
  static constexpr const char* kBinary = "/usr/bin/redis-server";
  static bool Available();

  explicit RedisServerProcess(std::string password) : password_(std::move(password)) {}
  ~RedisServerProcess() { Stop(); }
  RedisServerProcess(const RedisServerProcess&) = delete;
  RedisServerProcess& operator=(const RedisServerProcess&) = delete;

  // Picks a free port and starts the server; true once it answers on it.
  bool Start();
  // Stops the process (SIGTERM, then SIGKILL after 5 s) and waits for it.
  void Stop();
  // Stops and starts again on the same port.
  bool Restart();

  bool Running() const { return pid_ > 0; }
  uint16_t port() const { return port_; }
  const std::string& password() const { return password_; }

  // Sends AUTH and then each command on a fresh connection and returns the decoded replies of
  // the commands (the AUTH answer dropped); empty on any failure.
  std::vector<RedisValue> Command(const std::vector<std::vector<std::string>>& commands) const;

 private:
  bool Launch();
  bool WaitAnswering() const;

  std::string password_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

// A blocking loopback connection for tests: raw bytes out, raw bytes in.
class RawRedisConnection {
 public:
  ~RawRedisConnection();
  bool Connect(uint16_t port);
  bool SendAll(const std::string& bytes);
  bool SendCommand(std::initializer_list<std::string_view> words);
  // Reads until `replies` complete replies have arrived (or 5 s pass); returns every raw byte
  // read and the decoded replies in `decoded` when given.
  std::string ReadReplies(size_t replies, std::vector<RedisValue>* decoded = nullptr);

 private:
  int fd_ = -1;
};

}  // namespace Vantir::Test
