// The bytes the program's heap holds now: what was allocated and not yet freed. For tests that prove a
// process keeps nothing of a stream of outside input; unlike the resident size, it does not count what a
// sanitizer holds back from reuse after a free.
//
// Thread safety: any thread; what other threads hold at the moment counts too.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator reports it; the compiler ships no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace testsupport {

inline std::int64_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    const auto info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#endif
}

}  // namespace testsupport
