#pragma once

#include <cstddef>

namespace quorvel {

// The program box lays out its whole text as one paragraph at every keystroke,
// and for a long program Qt's layout takes and frees buffers of tens of
// megabytes each time. Left to itself the C library hands such buffers back to
// the system and faults them in again, page by page, at the next keystroke;
// this keeps them in the heap instead. Call once, at start-up.
void keepLargeBuffersInTheHeap();

// quorvel-cli runs for a few milliseconds, and a good part of them went on
// page faults: each page of heap the tables and the listing touch for the
// first time cost one, about 10 us apiece on a virtual machine; mapping the
// pages in one call costs about 1 us a page, and their first touch about 5 us
// more. This grows the heap by bytes at once and maps all of it (Linux 5.14 and
// later; elsewhere the pages are simply faulted in as they are touched), and
// lets blocks up to bytes come from the heap rather than from mappings of their
// own. Call once, first thing in main(), with about what the run will use:
// pages mapped and never touched still count as the process's memory.
void mapHeapAhead(std::size_t bytes);

} // namespace quorvel
