#pragma once

#include <cstddef>

// How the C library's heap treats large blocks.
class HeapPolicy
{
public:
    // From now on, blocks of kLargeBlock bytes and more get pages of their own, handed back to
    // the system when they are freed. glibc otherwise raises that bound to the largest block
    // freed so far, and from then on keeps pictures and page frames in the heap after their
    // screen is gone. Without glibc it does nothing.
    static void returnLargeBlocks();
    static constexpr std::size_t kLargeBlock = 128 * 1024;
};
