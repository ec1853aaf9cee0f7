// The allocation meter over the sanitizer allocator hooks. The hooks run inside malloc and free, so
// they take no lock and allocate nothing: the counts are atomics, the message is formatted on the
// stack and written with write(2).
#include "tests/support/allocation_meter.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

// The sanitizer runtimes define these; in a build without one the weak references stay null.
extern "C" {
// Counts allocations by having the sanitizer runtime call OnMalloc and OnFree, which update one
// process-wide MeterState. A meter's constructor goes through Arm, which installs the hooks if
// needed, resets the counts and sets the armed flag last; the destructor clears that flag. While
// armed, the hooks ignore other threads, and a crossed limit leads to Stop, which reports and
// aborts. The hooks stay installed after a meter ends, so the armed flag alone decides whether
// they count.
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*)) __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));
void __sanitizer_print_stack_trace() __attribute__((weak));
}

namespace Vantir::TestSupport {

namespace {

// The two AllocationLimit members are plain data: Arm writes them before the release store to
// armed, and they are read only to word the message in Stop. The hooks compare against the byte
// limits already worked out in singleLimit and heldLimit.
struct MeterState {
  std::atomic<bool> armed{false};
  std::atomic<pthread_t> thread{};
  std::atomic<size_t> largest{0};
  std::atomic<int64_t> held{0};
  std::atomic<int64_t> peak{0};
  // Zero: no limit.
  std::atomic<size_t> singleLimit{0};
  std::atomic<size_t> heldLimit{0};
  std::atomic<size_t> inputBytes{0};
  AllocationLimit single;
  AllocationLimit heldAllowed;
};

MeterState& State() {
  static MeterState state;
  return state;
}

// The acquire load pairs with the release store in Arm, so a hook that sees armed also sees the
// thread and limits stored before it.
bool OnArmedThread(const MeterState& s) {
  return s.armed.load(std::memory_order_acquire) && pthread_equal(s.thread.load(std::memory_order_relaxed), pthread_self());
}

[[noreturn]] void Stop(MeterState& s, const char* what, size_t bytes, const AllocationLimit& limit) {
  // Disarming comes first, so that allocations made while reporting are not counted and cannot
  // enter Stop again.
  s.armed.store(false);
  const size_t input = s.inputBytes.load();
  char message[512];
  const int n = std::snprintf(message, sizeof message,
                              "allocation bound exceeded: %s %zu bytes while reading an input of %zu bytes; "
                              "the reader may take %zu bytes per input byte + %zu bytes = %zu bytes\n",
                              what, bytes, input, limit.perInputByte, limit.slack, limit.For(input));
  // snprintf returns the length the full text would have had, so a cut message is written as the
  // 511 characters that fit.
  if (n > 0) (void)!::write(2, message, size_t(n) < sizeof message ? size_t(n) : sizeof message - 1);
  if (__sanitizer_print_stack_trace) __sanitizer_print_stack_trace();
  std::abort();
}

// Updates the counts before testing the limits, so the allocation that crosses a limit is included
// in them. A size equal to the limit passes.
void OnMalloc(const volatile void*, size_t size) {
  MeterState& s = State();
  if (!OnArmedThread(s)) return;
  size_t largest = s.largest.load(std::memory_order_relaxed);
  // A failed exchange reloads largest, so the loop ends once this size is stored or a larger one
  // is found.
  while (size > largest && !s.largest.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
  }
  const int64_t held = s.held.fetch_add(int64_t(size), std::memory_order_relaxed) + int64_t(size);
  int64_t peak = s.peak.load(std::memory_order_relaxed);
  while (held > peak && !s.peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
  const size_t singleLimit = s.singleLimit.load(std::memory_order_relaxed);
  if (singleLimit != 0 && size > singleLimit) Stop(s, "an allocation of", size, s.single);
  const size_t heldLimit = s.heldLimit.load(std::memory_order_relaxed);
  // The comparison is signed because held drops below zero when older blocks are freed; as a
  // size_t, -64 would look like a huge amount.
  if (heldLimit != 0 && held > int64_t(heldLimit)) Stop(s, "the reader held", size_t(held), s.heldAllowed);
}

// The hook receives only the pointer, so the size is asked of the runtime. A block freed on
// another thread is not subtracted.
void OnFree(const volatile void* p) {
  MeterState& s = State();
  if (!p || !OnArmedThread(s)) return;
  s.held.fetch_sub(int64_t(__sanitizer_get_allocated_size(p)), std::memory_order_relaxed);
}

bool InstallHooks() {
  // The weak references are tested before the call, as calling a null one would crash. The static
  // makes the registration happen once, however many meters follow.
  static const bool installed = __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
                                __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  return installed;
}

void Arm(size_t inputBytes, AllocationLimit single, AllocationLimit held) {
  MeterState& s = State();
  if (s.armed.load()) {
    static const char message[] = "allocation meter: armed twice\n";
    (void)!::write(2, message, sizeof message - 1);
    std::abort();
  }
  // Without hooks the meter stays unarmed and its counts remain 0.
  if (!InstallHooks()) return;
  s.largest = 0;
  s.held = 0;
  s.peak = 0;
  s.inputBytes = inputBytes;
  s.single = single;
  s.heldAllowed = held;
  // A limit with both parts zero means no limit. With 4 bytes per input byte, a slack of 1024 and
  // an input of 100 bytes, the limit is 1424.
  s.singleLimit = single.perInputByte || single.slack ? single.For(inputBytes) : 0;
  s.heldLimit = held.perInputByte || held.slack ? held.For(inputBytes) : 0;
  s.thread.store(pthread_self(), std::memory_order_relaxed);
  s.armed.store(true, std::memory_order_release);
}

}  // namespace

bool AllocationMeter::Available() { return InstallHooks(); }

AllocationMeter::AllocationMeter() { Arm(0, {}, {}); }

AllocationMeter::AllocationMeter(size_t inputBytes, AllocationLimit single, AllocationLimit held) {
  Arm(inputBytes, single, held);
}

// Only counting stops here; the totals stay in the shared state until the next Arm resets them.
AllocationMeter::~AllocationMeter() { State().armed.store(false, std::memory_order_release); }

size_t AllocationMeter::LargestAllocation() const { return State().largest.load(); }

// The peak starts at 0 and only rises, so the cast never meets a negative value.
size_t AllocationMeter::PeakBytes() const { return size_t(State().peak.load()); }

int64_t AllocationMeter::HeldBytes() const { return State().held.load(); }

}  // namespace Vantir::TestSupport
