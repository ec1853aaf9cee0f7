// The allocation bound every harness holds its reader to: while the reader runs on one input, no
// single allocation may exceed `single` bytes per input byte, and the bytes it holds at any moment
// may not exceed `held` bytes per input byte, each plus a fixed slack. A reader past either stops the
// process with the sizes on stderr, and libFuzzer keeps the input as a crash.
//
// Each harness states the ratios of its readers: the most memory per input byte that a reader's
// smallest accepted records cost it, measured, so that a reader which lets a record that holds
// almost nothing become a full structure is caught.
//
// With CORVANE_FUZZ_ALLOCATIONS=report in the environment no bound is held: each input's largest
// allocation and peak are printed instead, which is how a reader's ratio is measured.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "tests/support/allocation_meter.h"

namespace FuzzBound {

// What a call costs whatever its input: a zlib inflate state and its 32 KiB window, a libjpeg
// decompressor's pools and a PNG reader's state, an SQLite connection with its lookaside slots and a
// page cache line of up to 64 KiB, the sockets and buffers of an HTTP exchange, the stream buffers of
// a file a reader opens. The largest of these, measured on empty and one-byte inputs of every harness,
// is below 192 KiB; the rest is headroom.
inline constexpr size_t kFixedSlack = size_t{256} << 10;

// What opening a database file costs besides: SQLite takes its page cache's first block at once,
// room for 20 pages of the size the file's header names (up to 64 KiB, and a file of a header alone
// names one), 1.3 MB whatever the file's length.
inline constexpr size_t kDatabaseSlack = kFixedSlack + 20 * (size_t{66} << 10);

struct Ratios {
  size_t single;  // bytes per input byte for any one allocation
  size_t held;    // bytes per input byte held at once
  size_t slack = kFixedSlack;  // what a call may take whatever its input
};

// Armed for the life of the object; build it after the harness's one-time set-up (a library loaded
// once, a cache created once), which is not the reader's cost.
class Scope {
 public:
  Scope(size_t inputBytes, Ratios ratios) : inputBytes_(inputBytes) {
    if (Reporting()) {
      meter_.emplace();
    } else {
      meter_.emplace(inputBytes, Vantir::TestSupport::AllocationLimit{ratios.single, ratios.slack},
                     Vantir::TestSupport::AllocationLimit{ratios.held, ratios.slack});
    }
  }
  ~Scope() {
    if (!Reporting()) return;
    const double n = inputBytes_ ? double(inputBytes_) : 1.0;
    std::fprintf(stderr, "allocations: input %zu bytes, largest %zu (%.2f per byte), peak %zu (%.2f per byte)\n",
                 inputBytes_, meter_->LargestAllocation(), double(meter_->LargestAllocation()) / n,
                 meter_->PeakBytes(), double(meter_->PeakBytes()) / n);
  }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

 private:
  static bool Reporting() {
    static const bool reporting = [] {
      const char* mode = std::getenv("CORVANE_FUZZ_ALLOCATIONS");
      return mode && std::strcmp(mode, "report") == 0;
    }();
    return reporting;
  }

  size_t inputBytes_;
  std::optional<Vantir::TestSupport::AllocationMeter> meter_;
};

}  // namespace FuzzBound
