// Counts heap allocations made by anything in the process (host, modules,
// libraries): a program that links allocation_counter.cpp replaces malloc,
// calloc, realloc and the global operator new with counting versions.
// Only one translation unit per program may define them; do not link it into
// sanitizer builds (they replace the allocator themselves).
#pragma once

#include <cstdint>

namespace panelhost::testing {

// Heap allocations (malloc, calloc, realloc, operator new) since the process began.
std::uint64_t allocation_count();

// Allocations made while running `work`.
template <typename Work>
std::uint64_t allocations_during(Work&& work) {
    const std::uint64_t before = allocation_count();
    work();
    return allocation_count() - before;
}

}  // namespace panelhost::testing
