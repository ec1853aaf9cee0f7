// Feeds the history service's MessagePack reply readers: the first byte picks the reply (region
// replay, static ship records, one ship's track, region statistics), the rest is the reply body.
#include <cstddef>
#include <cstdint>
#include <string>
#include "services/history_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  switch (data[0] % 4) {
    case 0: {
      Vantir::ReplayReply reply;
      Vantir::ReadReplayReply(body, reply);
      break;
    }
    case 1: {
      Vantir::QueryShipsResult reply;
      Vantir::ReadQueryShipsResult(body, reply);
      break;
    }
    case 2: {
      Vantir::QueryTrackResult reply;
      Vantir::ReadQueryTrackResult(body, reply);
      break;
    }
    default: {
      Vantir::SStatResult reply;
      Vantir::ReadStatResult(body, reply);
      break;
    }
  }
  return 0;
}
