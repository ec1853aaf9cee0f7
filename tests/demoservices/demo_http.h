// One plain HTTP exchange with a demo service on the test's thread, through the program's client.
#pragma once

#include <cstdint>
#include <string>

#include "net/http_client.h"

namespace Vantir::Demo {

struct HttpResult {
  int status = -1;
  std::string body;
};

// `tls`: the demo focused-ship service, whose certificate is its own.
inline HttpResult Exchange(uint16_t port, uint8_t method, const std::string& path, const std::string& body = "",
                           bool tls = false) {
  RawHttp http;
  http.tls = tls;
  http.verifyPeer = false;
  http.method = method;
  http.port = port;
  http.path = path;
  http.headers["Host"] = "127.0.0.1";
  http.body.assign(body.begin(), body.end());
  HttpResult result;
  http.onBody = [&result](HttpCli*, unsigned char* data, int length) {
    result.body.append(reinterpret_cast<const char*>(data), size_t(length));
  };
  http.Execute();
  result.status = http.Status();
  return result;
}

}  // namespace Vantir::Demo
