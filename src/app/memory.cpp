#include "app/memory.h"

#include <malloc.h>

namespace quorvel {

void keepLargeBuffersInTheHeap()
{
    // Buffers up to 64 MiB come from the heap, and freed memory stays there
    // until 256 MiB of it lie unused at the top.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
}

} // namespace quorvel
