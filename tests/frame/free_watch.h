// Lets a test see the bytes of an allocation at the moment it is given back, to check
// that secret material was wiped. The test binary's operator delete does the looking;
// the library itself never replaces operator new or delete.
#pragma once

#include <cstddef>

namespace freewatch {

// Watches [p, p + n): the next release of the allocation holding it is inspected.
void Watch(const void* p, size_t n);
// True when the watched allocation was released since Watch.
bool Released();
// True when the watched bytes were all zero at their release.
bool WasZero();

}  // namespace freewatch
