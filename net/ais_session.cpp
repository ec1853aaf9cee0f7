// The AIS server client's request scheduling and reply handling.
#include "net/ais_session.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/clock.h"
#include "platform/heap_pages.h"

namespace Vantir {

AisSession::AisSession() : clock(NowSeconds) {}

namespace {

bool Known(const RectD& view) { return view.left != 0 || view.top != 0 || view.right != 0 || view.bottom != 0; }

bool SameBounds(const AisDegreeBounds& a, const AisDegreeBounds& b) {
  return a.west == b.west && a.south == b.south && a.east == b.east && a.north == b.north;
}

}  // namespace

void AisSession::SetView(double newScale, const RectD& rect) {
  std::lock_guard<std::mutex> lock(mutex);
  const bool scaled = std::fabs(newScale - scale) > 1e-6;
  if (!scaled && std::fabs(rect.left - viewRect.left) <= 1e-6 && std::fabs(rect.top - viewRect.top) <= 1e-6 &&
      std::fabs(rect.right - viewRect.right) <= 1e-6 && std::fabs(rect.bottom - viewRect.bottom) <= 1e-6) {
    return;
  }
  // A region request names whole degree cells. A view moved within the cells it already asks for
  // (a pan at a harbour's scale) would be asked for with the same request, which its period brings
  // anyway: only a view in other cells, or at another scale, is asked for at once. A drag so does
  // not bring, half way, a reply that moves every ship on the screen.
  const bool otherCells = scaled || !Known(viewRect) || !SameBounds(BoundsOf(rect), BoundsOf(viewRect));
  scale = newScale;
  viewRect = rect;
  if (otherCells) lastRegionTime = 0;
}

void AisSession::SetSelectedShip(int32_t mmsi) {
  std::lock_guard<std::mutex> lock(mutex);
  if (mmsi == selectedMmsi) return;
  selectedMmsi = mmsi;
  selectedServerTime = 0;
  lastSelectedTime = 0;
}

void AisSession::RequestSearch(uint8_t kind, const std::string& text, int32_t maximum) {
  std::lock_guard<std::mutex> lock(mutex);
  pendingKind = kind;
  pendingText = text;
  pendingMax = maximum;
}

bool AisSession::OnConnecting() {
  ReleaseReceiveBuffer();
  AisReplyBytes().swap(lz4Buffer);
  if (statusCallback && inFlight == 1) statusCallback(2);
  regionSent = false;
  inFlight = kAisFrameHello;
  std::vector<uint8_t> hello;
  AppendHelloFrame(hello);
  if (transport.send) transport.send(hello.data(), hello.size());
  return true;
}

int64_t AisSession::RegionPeriod(double scale) {
  if (scale > 1000000) return 30;
  if (scale >= 500000) return 15;
  if (scale >= 300000) return 9;
  if (scale >= 200000) return 6;
  return 3;
}

AisDegreeBounds AisSession::BoundsOf(const RectD& rect) const {
  double lon0, lat0, lon1, lat1;
  projection.Inverse(rect.left, rect.top, &lon0, &lat0);
  projection.Inverse(rect.right, rect.bottom, &lon1, &lat1);
  const auto e6 = [](double deg) {
    const double v = std::round(deg * 1e6);  // halves away from zero
    return int32_t(std::fmax(-2e9, std::fmin(2e9, v)));
  };
  const int32_t sw = AisCellKey(e6(lon0) + 1, e6(lat0) + 1);
  const int32_t ne = AisCellKey(e6(lon1) - 1, e6(lat1) - 1);
  return AisDegreeBounds{AisCellLongitude(sw), AisCellLatitude(sw), AisCellLongitude(ne), AisCellLatitude(ne)};
}

void AisSession::OnTick() {
  // Room that no reply has needed for a while goes also while no reply comes.
  const int64_t now = clock();
  rxRoom_.Trim(rxBuffer, now);
  lz4Room_.Trim(lz4Buffer, now);
  if (inFlight != 0) return;
  if (transport.active && !transport.active()) return;
  std::vector<uint8_t> frame;
  bool region = false;
  int16_t regionType = 0;
  RectD rect;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (pendingKind != 0 && !pendingText.empty()) {
      AppendSearchFrame(frame, pendingKind, pendingText, pendingMax);
      pendingKind = 0;
      pendingText.clear();
      pendingMax = 0;
      inFlight = kAisFrameSearch;
    } else if (std::fabs(scale) > 1e-6) {
      const int64_t period = RegionPeriod(scale);
      const bool selectedDue = selectedMmsi != kAisNoMmsi && now - lastSelectedTime > period;
      const bool regionDue = Known(viewRect) && now - lastRegionTime > period;
      if (selectedDue && (!regionDue || regionSent)) {
        regionSent = false;
        inFlight = kAisFrameSelected;
        lastSelectedTime = now;
        AppendSelectedFrame(frame, selectedMmsi, selectedServerTime);
      } else if (regionDue) {
        regionSent = true;
        lastRegionTime = now;
        region = true;
        regionType = scale > 1000000 ? kAisFramePositions : kAisFrameRecords;
        rect = viewRect;
        inFlight = uint8_t(regionType);
      }
    }
  }
  if (region) {
    // The store's cells are collected without the client's mutex held.
    const AisDegreeBounds bounds = BoundsOf(rect);
    AisSyncGroups groups;
    if (sink) sink->CollectCells(regionType, bounds, &groups);
    AppendRegionFrame(frame, regionType, bounds, groups);
  }
  if (!frame.empty() && transport.send) transport.send(frame.data(), frame.size());
}

void AisSession::ReleaseReceiveBuffer() { AisReplyBytes().swap(rxBuffer); }

void AisSession::ProtocolError() {
  ++protocolErrors;
  ReleaseReceiveBuffer();
  if (transport.close) transport.close();
}

void AisSession::ReserveFrontFrame(const uint8_t* data, size_t size) {
  uint8_t header[kAisFrameHeaderSize];
  const size_t held = std::min(rxBuffer.size(), sizeof header);
  if (held + size < sizeof header) return;
  if (held > 0) std::memcpy(header, rxBuffer.data(), held);
  std::memcpy(header + held, data, sizeof header - held);
  int16_t type = 0;
  int32_t length = 0;
  // A length out of bounds takes no room: the frame is refused as soon as it is looked at.
  if (PeekAisFrame(header, sizeof header, &type, &length) == AisFrameCheck::kInvalid) return;
  rxBuffer.reserve(std::max(rxBuffer.size() + size, sizeof header + size_t(length)));
}

void AisSession::OnData(const uint8_t* data, size_t size) {
  // A reply of many ships comes in many reads: its buffer is sized once to the frame rather than
  // doubled again and again as the reads come in.
  ReserveFrontFrame(data, size);
  rxBuffer.insert(rxBuffer.end(), data, data + size);
  // Every complete frame in the buffer is handled now; a partial one waits for more bytes.
  size_t at = 0;
  while (true) {
    int16_t type = 0;
    int32_t length = 0;
    const AisFrameCheck check = PeekAisFrame(rxBuffer.data() + at, rxBuffer.size() - at, &type, &length);
    if (check == AisFrameCheck::kInvalid) {
      ProtocolError();
      return;
    }
    if (check == AisFrameCheck::kIncomplete) break;
    const uint8_t* payload = rxBuffer.data() + at + kAisFrameHeaderSize;
    if (!HandleFrame(type, payload, size_t(length))) {
      ProtocolError();
      return;
    }
    at += kAisFrameHeaderSize + size_t(length);
    ++framesHandled;
    if (statusCallback && inFlight == 1) statusCallback(type == kAisFrameSearch ? 0 : 1);
    inFlight = 0;  // any reply releases the next request
  }
  if (at == 0) return;
  rxBuffer.erase(rxBuffer.begin(), rxBuffer.begin() + long(at));
  rxRoom_.Used(rxBuffer, at, clock());
}

bool AisSession::HandleFrame(int16_t type, const uint8_t* payload, size_t size) {
  const int64_t now = clock();
  switch (type) {
    case kAisFrameSearch: {
      // The interface runs its own name search; the entries only prove the reply well-formed.
      return DecodeAisSearchReply(payload, size, nullptr);
    }
    case kAisFramePositions: {
      AisPositionsReply reply;
      if (!DecodeAisPositionsReply(payload, size, &reply)) return false;
      const bool notify = sink ? sink->ApplyPositions(reply, now) : false;
      if (notify && onChanged) onChanged();
      return true;
    }
    case kAisFrameRecords: {
      AisRecordsReply reply;
      const AisRecordsDecode decoded = DecodeAisRecordsReply(payload, size, lz4Buffer, &reply);
      // The ships are read from the decompressed block as they are applied; its room stays for the
      // next reply.
      const bool notify = decoded == AisRecordsDecode::kOk && sink ? sink->ApplyRecords(reply, now) : false;
      const size_t raw = lz4Buffer.size();
      lz4Buffer.clear();
      lz4Room_.Used(lz4Buffer, raw, now);
      // A bad block is dropped without change; the request is still released.
      if (decoded != AisRecordsDecode::kOk) return decoded == AisRecordsDecode::kBadBlock;
      // The ships' tracks grow in this thread's heap; what its end holds unused goes back now and
      // then (each time costs page faults as the heap grows again).
      if (now - heapEndReturned >= kHeapEndSeconds) {
        Platform::ReturnOwnHeapEnd();
        heapEndReturned = now;
      }
      if (notify && onChanged) onChanged();
      return true;
    }
    case kAisFrameSelected: {
      AisSelectedReply reply;
      if (!DecodeAisSelectedReply(payload, size, &reply)) return false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        selectedServerTime = reply.serverTime;
      }
      if (reply.mmsi != kAisNoMmsi && sink) sink->ApplySelected(reply, now);
      return true;
    }
    default:
      return true;  // unknown types are consumed and ignored
  }
}

}  // namespace Vantir
