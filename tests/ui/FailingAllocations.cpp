// The replacements live in a file of their own: where the compiler sees this
// operator delete beside a new expression, it inlines the free() and takes it
// for memory of operator new handed to free().
#include "tests/ui/FailingAllocations.h"

#include <cstdlib>
#include <new>

std::atomic<int> FailingAllocations{0};

void* operator new(size_t size)
{
    if (FailingAllocations > 0) {
        --FailingAllocations;
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, size_t) noexcept { std::free(memory); }
