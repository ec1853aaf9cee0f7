// Keeping and letting go of a reply buffer's room.
#include "net/reply_room.h"

namespace Vantir {

void ReplyRoom::Used(AisReplyBytes& buffer, size_t used, int64_t now) {
  if (used > buffer.capacity() / 4) neededAt_ = now;
  Trim(buffer, now);
}

void ReplyRoom::Trim(AisReplyBytes& buffer, int64_t now) {
  if (!buffer.empty() || buffer.capacity() <= kAlwaysKeptBytes) return;
  // A clock set back ends the keeping too: letting go too early costs one reply its mapping.
  if (now >= neededAt_ && now - neededAt_ < kKeptSeconds) return;
  AisReplyBytes().swap(buffer);
}

}  // namespace Vantir
