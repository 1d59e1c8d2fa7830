/*
 * Asks glibc's allocator for larger mmap and trim thresholds; with other C libraries it does
 * nothing.
 */
#include "model/MemoryTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quillo::model {

void tuneMemoryAllocator()
{
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

} // namespace quillo::model
