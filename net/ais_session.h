// The request/reply state machine of the AIS server client, apart from its socket: on each connection
// attempt it queues the hello; on each tick it decides whether a request is due (a pending search, the
// selected ship or the region of the main chart view, never more than one outstanding); it cuts the
// received stream into frames and hands each decoded reply to the installed AisTargetSink.
//
// Threads: SetView, SetSelectedShip and RequestSearch may be called from any thread (under `mutex`);
// everything else runs on the network I/O thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "chartdata/mercator.h"
#include "foundation/value_types.h"
#include "net/ais_protocol.h"
#include "net/ais_target_sink.h"
#include "net/reply_room.h"

namespace Vantir {

class AisSession {
 public:
  // How the session reaches its connection.
  struct Transport {
    std::function<bool(const uint8_t* data, size_t size)> send;
    std::function<void()> close;          // drop the connection (it reconnects later)
    std::function<bool()> active;         // the connection is established
  };

  AisSession();

  // User-interface side. SetView makes the region due at once when the view moved into other
  // degree cells or changed its scale; a move within the cells waits for the period.
  void SetView(double scale, const RectD& viewRect);
  void SetSelectedShip(int32_t mmsi);
  void RequestSearch(uint8_t kind, const std::string& text, int32_t maximum);

  // I/O side.
  bool OnConnecting();
  void OnTick();
  void OnData(const uint8_t* data, size_t size);

  // Set before the client is registered.
  Transport transport;
  AisTargetSink* sink = nullptr;
  // Told about the outstanding search: 0 answered, 1 another reply came, 2 lost with the connection.
  std::function<void(uint8_t status)> statusCallback;
  std::function<void()> onChanged;
  std::function<int64_t()> clock;  // wall clock in seconds
  Mercator projection;

  // Guarded by `mutex`.
  std::mutex mutex;
  double scale = 0;
  RectD viewRect;
  int64_t lastRegionTime = 0;
  int32_t selectedMmsi = kAisNoMmsi;
  int64_t selectedServerTime = 0;
  int64_t lastSelectedTime = 0;
  uint8_t pendingKind = 0;
  std::string pendingText;
  int32_t pendingMax = 0;

  // I/O thread only. The receive buffer takes room for the whole frame at its front once that
  // frame's header is in (and its length within bounds). The room of the receive and decompression
  // buffers is kept from one reply to the next while the replies need it (ReplyRoom), and let go with
  // the connection: a paused feed keeps it until it connects again.
  bool regionSent = false;
  uint8_t inFlight = 0;  // 0 none, 1 search, 2 or 3 region, 4 selected ship, 100 hello
  AisReplyBytes rxBuffer;
  AisReplyBytes lz4Buffer;
  // When the end of this thread's heap was last given back (clock seconds), and how often.
  static constexpr int64_t kHeapEndSeconds = 10;
  int64_t heapEndReturned = 0;
  uint64_t framesHandled = 0;
  uint64_t protocolErrors = 0;

  // Degree bounds of a map rectangle (metres): the south-west and north-east cells of the rectangle
  // shrunk by one millionth of a degree on each side.
  AisDegreeBounds BoundsOf(const RectD& viewRect) const;
  // Request period in seconds for a scale denominator.
  static int64_t RegionPeriod(double scale);

 private:
  // Handles one complete frame; false when it broke the protocol (the connection is dropped).
  bool HandleFrame(int16_t type, const uint8_t* payload, size_t size);
  // Room in rxBuffer for the frame at its front, whose header may come partly with `data`.
  void ReserveFrontFrame(const uint8_t* data, size_t size);
  void ReleaseReceiveBuffer();
  void ProtocolError();

  ReplyRoom rxRoom_;
  ReplyRoom lz4Room_;
};

}  // namespace Vantir
