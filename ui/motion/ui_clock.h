// The two clocks of the toolkit: the wall clock in milliseconds (pointer samples, view ticks, the
// pressed look) and the monotonic clock in nanoseconds (double click, long press, two-finger tap,
// delayed calls, toasts). The root window reads them through this record so that tests can drive
// time; the default reads the system clocks. Both callables must be safe from any thread (delayed
// calls and toasts are posted from other threads).
#pragma once

#include <cstdint>
#include <functional>

namespace Vantir {

struct uiClock {
  std::function<int64_t()> wallMs;
  std::function<int64_t()> steadyNs;

  // The system clocks.
  static uiClock System();
};

}  // namespace Vantir
