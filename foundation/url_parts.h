// A URL taken apart into schema, host, port, path and query by http-parser's URL parser. The parts
// are offsets into the caller's string, which must stay alive and unchanged while they are read.
#pragma once

#include <cstdint>
#include <string>

namespace Vantir {

class ParsedUrl {
 public:
  // Clears every field, then parses *url (a full URL unless `isConnect`, the authority form of a
  // CONNECT request). False for a null pointer, a URL longer than 65535 bytes (the parser's offsets
  // are 16 bits) or a URL the parser rejects.
  bool Parse(const std::string* url, bool isConnect);

  // The part's bytes (schema without "://", path with its leading '/', query without '?'), or ""
  // when there is no source or the URL has no such part.
  std::string Schema() const;
  std::string Host() const;
  std::string Path() const;
  std::string Query() const;
  // The port the URL names, 0 when it names none.
  int32_t Port() const;

 private:
  // Field order of the parser: schema, host, port, path, query, fragment, user info.
  enum Field { kSchema = 0, kHost, kPort, kPath, kQuery, kFragment, kUserInfo, kFieldCount };
  std::string Part(Field f) const;

  uint16_t fieldSet_ = 0;
  uint16_t port_ = 0;
  struct {
    uint16_t off = 0, len = 0;
  } fields_[kFieldCount];
  const std::string* source_ = nullptr;
};

}  // namespace Vantir
