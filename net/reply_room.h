// The room of a buffer that takes one server reply after another: the AIS client's receive and
// decompression buffers, megabytes for a reply of many ships every few seconds. Let go after each
// reply, the next one would map its block afresh and fault in every page of it again; so the room is
// kept while the replies still need a good part of it, and let go once they have needed less than a
// quarter of it for kKeptSeconds (a view moved from a crowded port to open sea, a one-off large
// search). Its owner also lets it go with the connection.
//
// Used by the one thread that owns the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/ais_protocol.h"

namespace Vantir {

class ReplyRoom {
 public:
  // Room this small is always kept: it costs little and never comes from a mapping of its own.
  static constexpr size_t kAlwaysKeptBytes = size_t(64) << 10;
  static constexpr int64_t kKeptSeconds = 60;

  // A reply needed `used` bytes of `buffer`, now emptied by its owner, at `now` (clock seconds).
  void Used(AisReplyBytes& buffer, size_t used, int64_t now);
  // Lets the room of an empty `buffer` go when no reply has needed it for kKeptSeconds by `now`.
  void Trim(AisReplyBytes& buffer, int64_t now);

 private:
  int64_t neededAt_ = 0;  // when a reply last needed more than a quarter of the room
};

}  // namespace Vantir
