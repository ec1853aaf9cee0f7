// Pages of the heap that hold nothing given back to the operating system. The allocator keeps what
// a thread frees in that thread's own heap, where whole free pages stay counted in the process's
// memory until the heap happens to shrink from its end; this hands them back wherever they lie.
// Any thread; it takes the allocator's locks heap by heap, for a few milliseconds in all.
// And the allocator's one start-up setting for a program that runs for days with many small
// long-lived blocks (the ships' tracks) churning beside large short-lived ones (pictures, replies).
#pragma once

#include <cstddef>

namespace Vantir::Platform {

// Gives back every whole free page of every heap; nothing where the allocator cannot.
void ReturnFreeHeapPages();

// Gives back the free end of the calling thread's own heap. ReturnFreeHeapPages cannot: the
// allocator shortens a thread's heap only when a block of 64 KiB or more is freed in it, and a
// thread that frees only small blocks (one whose tracks grow) can keep megabytes there unused.
// For the thread that applies the replies, after each; a few microseconds.
void ReturnOwnHeapEnd();

// Gives back the whole pages of the `bytes` long block at `block` that lie past its first `kept`
// bytes, keeping the block: what was written there reads zero when next read. For a block that
// keeps room for its largest use while most uses have become smaller. Nothing where the system
// cannot.
void ReleasePagesPast(void* block, size_t kept, size_t bytes);

// Called first thing in main, before any other thread starts: every block of kOwnMappingBytes or
// more gets a mapping of its own, given back whole when freed. By default the allocator raises that
// bound to the size of each large block freed (up to 32 MiB), after which the pictures and replies
// of a few megabytes come from the heaps, between the tracks, and leave holes there that the
// tracks fill in slivers.
inline constexpr long kOwnMappingBytes = 128 * 1024;
void KeepLargeBlocksInOwnMappings();

}  // namespace Vantir::Platform
