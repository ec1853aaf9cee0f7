// Measures the heap a reader takes while it runs: the largest single allocation and the peak of the
// bytes allocated and not yet freed, counted on the thread that armed the meter. With limits set it
// stops the process at the first allocation past them, naming the sizes, so that a fuzzer keeps the
// input. It rides on the sanitizer runtimes' allocator hooks (AddressSanitizer, ThreadSanitizer and
// the fuzzing build have them); in a build without one, Available() is false and nothing is counted.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vantir::TestSupport {

// What a reader may take for an input of n bytes: perInputByte x n + slack.
struct AllocationLimit {
  size_t perInputByte = 0;
  size_t slack = 0;

  size_t For(size_t inputBytes) const { return perInputByte * inputBytes + slack; }
};

// One meter at a time per process. Frees of blocks that were allocated before the meter was armed
// also lower the count, so the peak is that of what the reader added to the heap.
class AllocationMeter {
 public:
  // Whether allocations can be counted in this build.
  static bool Available();

  // Counts from now until destruction, without limits.
  AllocationMeter();
  // Counts, and aborts the process (after a message on stderr) as soon as one allocation exceeds
  // single.For(inputBytes) or the bytes held exceed held.For(inputBytes).
  AllocationMeter(size_t inputBytes, AllocationLimit single, AllocationLimit held);
  ~AllocationMeter();
  AllocationMeter(const AllocationMeter&) = delete;
  AllocationMeter& operator=(const AllocationMeter&) = delete;

  size_t LargestAllocation() const;
  size_t PeakBytes() const;
  // Bytes allocated minus bytes freed since the meter was armed (negative when older blocks were
  // freed).
  int64_t HeldBytes() const;
};

}  // namespace Vantir::TestSupport
