// The test program's own allocation functions (see neu_verweigert.h). The nothrow forms are
// replaced as well, since a sanitizer's runtime would serve them itself.

#include "neu_verweigert.h"

#include <cstdlib>
#include <new>

namespace {

void* Hole(size_t n) noexcept {
  if (n != 0 && n == neu_verweigert::groesse.load(std::memory_order_relaxed)) return nullptr;
  return std::malloc(n == 0 ? 1 : n);
}

void* HoleOderWirf(size_t n) {
  if (void* p = Hole(n)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t n) { return HoleOderWirf(n); }
void* operator new[](size_t n) { return HoleOderWirf(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Hole(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Hole(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
