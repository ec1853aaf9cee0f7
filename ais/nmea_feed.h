// Applies one NMEA line of the Wi-Fi feed to the target model: AIS reports of other ships to the
// store, the receiver's own AIS reports and GPS fixes to the own ship. Runs on the network I/O thread
// with the process-wide decode contexts; each line holds at most one of ShipStore::mutex and
// OwnShip::mutex at a time.
#pragma once

namespace Vantir {

struct Mercator;

// `line` holds `length` bytes (CR LF may be included).
void ApplyNmeaSentence(const char* line, int length, const Mercator& projection);

}  // namespace Vantir
