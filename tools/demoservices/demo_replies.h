// What every demo HTTP service shares: reply building, the request path and the query values.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/fixtures/http_fixture_server.h"

namespace Vantir::Demo {

// A reply of `status` (with its usual reason) carrying `body` as `contentType`.
Test::FixtureReply DemoReply(int status, std::string body, const char* contentType);
// The compact JSON text of `body`, as "application/json; charset=utf-8".
Test::FixtureReply JsonReply(int status, const nlohmann::json& body);

// What `answer` replies, or 400 when answering throws: a request that no handler foresaw (a query
// value that is not UTF-8 echoed into JSON, say) is refused and the service goes on.
Test::FixtureReply AnswerOrRefuse(const std::function<Test::FixtureReply()>& answer);

// The request target without its query.
std::string RequestPath(const std::string& target);
// `text` with its ASCII letters in upper case: how the searches match a name whatever its case.
std::string UpperAscii(std::string text);

// The value of `key` in the request target's query, with %XX and '+' decoded ("" when absent).
std::string QueryValue(const std::string& target, const std::string& key);

}  // namespace Vantir::Demo
