// Counts heap allocations made by this process (the benchmark binary replaces operator new).
#pragma once

#include <cstdint>

namespace bench {

// Number of calls to operator new since the process started.
std::uint64_t AllocationCount();

// Allocations made between construction and Count().
class AllocationScope {
public:
    AllocationScope() : start_(AllocationCount()) {}
    std::uint64_t Count() const { return AllocationCount() - start_; }

private:
    std::uint64_t start_;
};

}  // namespace bench
