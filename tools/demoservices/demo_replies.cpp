// Replies and request targets of the demo HTTP services (see demo_replies.h).
#include "tools/demoservices/demo_replies.h"

#include <cctype>
#include <exception>

namespace Vantir::Demo {

namespace {

// Builds the replies of the demo HTTP services and takes request targets apart. JsonReply goes
// through DemoReply, which sets the status, reason and content type, while AnswerOrRefuse wraps a
// whole handler and turns a standard exception into a 400. RequestPath and QueryValue split the
// target at its first '?', and QueryValue decodes escapes with HexValue.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    default: return "Error";
  }
}

}  // namespace

Test::FixtureReply DemoReply(int status, std::string body, const char* contentType) {
  Test::FixtureReply reply;
  reply.status = status;
  reply.reason = Reason(status);
  reply.headers.push_back({"Content-Type", contentType});
  reply.body = std::move(body);
  return reply;
}

Test::FixtureReply JsonReply(int status, const nlohmann::json& body) {
  return DemoReply(status, body.dump(), "application/json; charset=utf-8");
}

Test::FixtureReply AnswerOrRefuse(const std::function<Test::FixtureReply()>& answer) {
  try {
    return answer();
  } catch (const std::exception&) {
    return DemoReply(400, std::string(), "text/plain");
  }
}

std::string RequestPath(const std::string& target) { return target.substr(0, target.find('?')); }

std::string UpperAscii(std::string text) {
  // The cast matters: std::toupper is undefined for negative values, which bytes of UTF-8 text can
  // be where char is signed.
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The first matching pair wins, and the key is compared before any decoding. A key without '='
// gives an empty string, just as an absent one does.
std::string QueryValue(const std::string& target, const std::string& key) {
  const size_t query = target.find('?');
  if (query == std::string::npos) return std::string();
  size_t at = query + 1;
  while (at < target.size()) {
    size_t end = target.find('&', at);
    if (end == std::string::npos) end = target.size();
    const std::string pair = target.substr(at, end - at);
    at = end + 1;
    const size_t equals = pair.find('=');
    if (pair.substr(0, equals) != key) continue;
    const std::string raw = equals == std::string::npos ? std::string() : pair.substr(equals + 1);
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '+') {
        value += ' ';
      } else if (raw[i] == '%' && i + 2 < raw.size() && HexValue(raw[i + 1]) >= 0 && HexValue(raw[i + 2]) >= 0) {
        // "%2B" gives 2 * 16 + 11 = 43, a literal '+'. An incomplete or non-hex escape such as
        // "%4" is kept as it stands.
        value += char(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]));
        i += 2;
      } else {
        value += raw[i];
      }
    }
    return value;
  }
  return std::string();
}

}  // namespace Vantir::Demo
