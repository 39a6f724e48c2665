#pragma once

namespace quorvel {

// The program box lays out its whole text as one paragraph at every keystroke,
// and for a long program Qt's layout takes and frees buffers of tens of
// megabytes each time. Left to itself the C library hands such buffers back to
// the system and faults them in again, page by page, at the next keystroke;
// this keeps them in the heap instead. Call once, at start-up.
void keepLargeBuffersInTheHeap();

} // namespace quorvel
