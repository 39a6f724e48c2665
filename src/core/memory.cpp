#include "core/memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// mallopt and its M_* settings are the GNU C library's, and growing the heap
// with sbrk to map it ahead assumes its allocator. With another C library
// (musl, the BSDs, macOS) both functions do nothing: the pages are faulted in
// as they are touched, as they would be anyway.
#ifdef __GLIBC__
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvel {

#ifdef __GLIBC__

void keepLargeBuffersInTheHeap()
{
    // Buffers up to 64 MiB come from the heap, and freed memory stays there
    // until 256 MiB of it lie unused at the top.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
}

void mapHeapAhead(std::size_t bytes)
{
    const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = std::clamp<std::size_t>(bytes, 2 * pageSize, 1u << 30);
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(size));
    // Freeing blocks must not hand the mapped pages back before the run ends.
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * size));
    // A block just under the threshold comes from the heap, growing it as far
    // as the run needs; freed, it stays there for the blocks that follow.
    void* const block = std::malloc(size - pageSize);
    if (block == nullptr)
        return;
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(block) & ~(pageSize - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
#ifdef MADV_POPULATE_WRITE
    // A failure (an older kernel) costs nothing: the pages fault in as before.
    if (end > first)
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#endif
    std::free(block);
}

#else

void keepLargeBuffersInTheHeap() {}

void mapHeapAhead(std::size_t) {}

#endif

} // namespace quorvel
