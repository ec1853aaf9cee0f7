// Feeds the Wi-Fi NMEA feed's path: the received stream is cut into lines (NmeaLineBuffer) in blocks
// whose size the first byte picks, and every line is applied as the feed applies it (AIS sentences,
// two-fragment messages and GPS sentences) to the ship store and own ship, which start empty.
#include <cstddef>
#include <cstdint>
#include "ais/nmea_feed.h"
#include "ais/ship_store.h"
#include "chartdata/mercator.h"
#include "net/nmea_decoder.h"
#include "net/nmea_line_buffer.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). A line is kept until it ends and a sentence updates one ship of
// the store or the own ship: a few bytes per byte.
constexpr FuzzBound::Ratios kBound{.single = 32, .held = 64};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const Vantir::Mercator projection;
  Vantir::ShipStore::Instance();
  const FuzzBound::Scope bound(size, kBound);
  const size_t block = 1 + data[0] % 128;
  ++data;
  --size;
  Vantir::SharedAisDecodeContext() = Vantir::AisDecodeContext{};
  Vantir::SharedGpsContext() = Vantir::GpsContext{};
  Vantir::NmeaLineBuffer lines;
  for (size_t at = 0; at < size; at += block) {
    const size_t length = block < size - at ? block : size - at;
    const bool ok = lines.Append(data + at, length, [](const char* line, int n) {
      Vantir::ApplyNmeaSentence(line, n, projection);
    });
    if (!ok) break;
  }
  Vantir::ShipStore::Instance().Clear();
  return 0;
}
