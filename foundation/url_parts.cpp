// URL splitting over http-parser.
#include "foundation/url_parts.h"

#include <http_parser.h>

namespace Vantir {

// Lets http-parser locate the parts once and keeps only offsets and lengths; each accessor cuts
// its text from the caller's string anew. The private Field enum indexes the parser's bits and
// array directly, so its order must match.
static_assert(UF_MAX == 7, "the parser's URL fields are schema, host, port, path, query, fragment, user info");

bool ParsedUrl::Parse(const std::string* url, bool isConnect) {
  *this = ParsedUrl();
  if (!url || url->size() > UINT16_MAX) return false;
  // If the parser then rejects the URL, fieldSet_ is still 0 and every accessor reports nothing.
  source_ = url;
  http_parser_url u;
  http_parser_url_init(&u);
  if (http_parser_parse_url(url->data(), url->size(), isConnect ? 1 : 0, &u) != 0) return false;
  fieldSet_ = u.field_set;
  port_ = u.port;
  for (int i = 0; i < kFieldCount; ++i) {
    fields_[i].off = u.field_data[i].off;
    fields_[i].len = u.field_data[i].len;
  }
  return true;
}

std::string ParsedUrl::Part(Field f) const {
  if (!source_ || !(fieldSet_ & (1u << f))) return {};
  const size_t off = fields_[f].off, len = fields_[f].len;
  // The string may have changed since Parse: never read past its end.
  if (off > source_->size() || len > source_->size() - off) return {};
  return source_->substr(off, len);
}

std::string ParsedUrl::Schema() const { return Part(kSchema); }
std::string ParsedUrl::Host() const { return Part(kHost); }
std::string ParsedUrl::Path() const { return Part(kPath); }
std::string ParsedUrl::Query() const { return Part(kQuery); }

int32_t ParsedUrl::Port() const { return source_ && (fieldSet_ & (1u << kPort)) ? port_ : 0; }

}  // namespace Vantir
