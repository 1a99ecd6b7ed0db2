#include "HeapPolicy.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void HeapPolicy::returnLargeBlocks()
{
#if defined(__GLIBC__)
    // Setting either bound turns glibc's sliding of both off; the trim bound lets a heap whose
    // top is free shrink as soon as a large block's worth is.
    mallopt(M_MMAP_THRESHOLD, int(kLargeBlock));
    mallopt(M_TRIM_THRESHOLD, int(kLargeBlock));
#endif
}
