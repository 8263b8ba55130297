#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <future>
#include <utility>

#include "pdf/arbeitsgruppe.h"

// Work of a PDF writer done on the PDF's worker threads ahead of the drawing and taken back
// in the order it was handed out, so the document is built in the same order as without
// workers. At most as many jobs as there are worker threads run or wait to be taken, and the
// pictures they hold stay within a bound of bytes; one job is always let through, however
// large.
template <class T>
class TVorlauf {
 public:
  TVorlauf(TArbeitsgruppe& arbeiter, size_t grenzeBytes)
      : arbeiter_(arbeiter), grenzeBytes_(grenzeBytes) {}
  // Jobs not taken are left to the workers, which end them before the PDF is gone.
  ~TVorlauf() = default;
  TVorlauf(const TVorlauf&) = delete;
  TVorlauf& operator=(const TVorlauf&) = delete;

  // Whether another job holding `bytes` stays within the bounds.
  bool Platz(size_t bytes) const {
    return auftraege_.empty() || (auftraege_.size() < size_t(std::max(1, arbeiter_.Faeden())) &&
                                  bytes_ + bytes <= grenzeBytes_);
  }
  // Hands `arbeit` (returning T) to a worker; it holds `bytes` until it is taken.
  template <class Fn>
  void Neu(size_t bytes, Fn&& arbeit) {
    auftraege_.push_back({bytes, arbeiter_.Gib(std::forward<Fn>(arbeit))});
    bytes_ += bytes;
  }
  bool Leer() const { return auftraege_.empty(); }
  // The result of the oldest job, waiting for it; an exception of the job is thrown here.
  T Nimm() {
    TAuftrag a = std::move(auftraege_.front());
    auftraege_.pop_front();
    bytes_ -= a.bytes;
    return a.ergebnis.get();
  }

 private:
  struct TAuftrag {
    size_t bytes;
    std::future<T> ergebnis;
  };
  TArbeitsgruppe& arbeiter_;
  size_t grenzeBytes_;
  size_t bytes_ = 0;
  std::deque<TAuftrag> auftraege_;
};
