// Feeds the AIS server client's received stream as the connection hands it over: cut into blocks
// whose size the first byte picks, framed by the session (AisSession), each reply decoded and applied
// to the ship store (which starts empty) by the program's sink, with the session's requests built
// in between from what the store then holds.
#include <cstddef>
#include <cstdint>
#include "ais/ais_store_sink.h"
#include "ais/ship_store.h"
#include "net/ais_session.h"
#include "allocation_bound.h"

namespace {
// The reader's bound (allocation_bound.h). A records block inflates to at most sixteen times its size, and
// every ship it carries goes into the store as a full ship: about 165 bytes per byte of the compressed
// block at the most. The session's receive and decompression buffers are within the fixed slack.
constexpr FuzzBound::Ratios kBound{.single = 32, .held = 192};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Vantir::ShipStoreAisSink* sink = new Vantir::ShipStoreAisSink(Vantir::ShipStore::Instance());
  const FuzzBound::Scope bound(size, kBound);
  const size_t block = 1 + size_t(data[0]) * 8;
  ++data;
  --size;
  bool open = true;
  Vantir::AisSession session;
  session.sink = sink;
  session.clock = [] { return int64_t(1700000000); };
  session.transport.send = [](const uint8_t*, size_t) { return true; };
  session.transport.close = [&open] { open = false; };
  session.transport.active = [&open] { return open; };
  session.SetView(50000, Vantir::RectD{13400000, 3600000, 13600000, 3700000});
  session.SetSelectedShip(412000003);
  session.OnConnecting();
  for (size_t at = 0; at < size && open; at += block) {
    session.OnData(data + at, block < size - at ? block : size - at);
    session.OnTick();
  }
  Vantir::ShipStore::Instance().Clear();
  return 0;
}
