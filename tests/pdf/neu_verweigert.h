#pragma once

#include <atomic>
#include <cstddef>

// The test program's operator new refuses, while a NeuVerweigert lives, every allocation of
// exactly `bytes` bytes, as when the system has no memory left for it: the throwing forms
// throw std::bad_alloc, the nothrow forms give nullptr. Everything else is allocated as
// usual, from malloc.
namespace neu_verweigert {

inline std::atomic<size_t> groesse{0};  // 0: nothing refused

class NeuVerweigert {
 public:
  explicit NeuVerweigert(size_t bytes) { groesse = bytes; }
  ~NeuVerweigert() { groesse = 0; }
  NeuVerweigert(const NeuVerweigert&) = delete;
  NeuVerweigert& operator=(const NeuVerweigert&) = delete;
};

}  // namespace neu_verweigert
