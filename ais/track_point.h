// One point of a ship's past track, as the track hands it out (the track keeps its points coded).
#pragma once

#include <cstdint>

namespace Vantir {

struct TrackPoint {
  int64_t time = 0;  // Unix seconds
  double x = 0, y = 0;
  uint16_t hdg = 0, sog = 0, cog = 0;
  int64_t ms = 0;  // Unix milliseconds
};

}  // namespace Vantir
