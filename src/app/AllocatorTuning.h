#pragma once

namespace quillo::app {

// Long notes are archived, decoded and laid out in buffers of several megabytes. By
// default glibc maps such buffers freshly and returns them to the system on every
// save, so each save pays for thousands of page faults; keeping freed memory in the
// heap for reuse makes a save several times faster. Called once at start-up.
void tuneMemoryAllocator();

} // namespace quillo::app
