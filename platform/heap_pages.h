// Pages of the heap that hold nothing given back to the operating system. The allocator keeps what
// a thread frees in that thread's own heap, where whole free pages stay counted in the process's
// memory until the heap happens to shrink from its end; this hands them back wherever they lie.
// Any thread; it takes the allocator's locks heap by heap, for a few milliseconds in all.
#pragma once

namespace Vantir::Platform {

// Gives back every whole free page of every heap; nothing where the allocator cannot.
void ReturnFreeHeapPages();

}  // namespace Vantir::Platform
