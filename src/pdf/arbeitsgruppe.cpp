#include "pdf/arbeitsgruppe.h"

#include <system_error>

#include "platform/core/pixmap.h"

TArbeitsgruppe::TArbeitsgruppe(int faeden) {
  try {
    for (int i = 0; i < faeden; ++i) {
      if (PdfArbeiterStart) PdfArbeiterStart();
      faeden_.emplace_back([this] { Arbeite(); });
    }
  } catch (const std::system_error&) {
    // The threads started so far do the work; none at all: the calling thread does it.
  }
}

TArbeitsgruppe::~TArbeitsgruppe() {
  {
    std::lock_guard lock(mutex_);
    ende_ = true;
  }
  neu_.notify_all();
  for (std::thread& faden : faeden_) faden.join();
}

void TArbeitsgruppe::Arbeite() {
  for (;;) {
    std::function<void()> auftrag;
    {
      std::unique_lock lock(mutex_);
      neu_.wait(lock, [this] { return ende_ || !auftraege_.empty(); });
      if (auftraege_.empty()) return;
      auftrag = std::move(auftraege_.front());
      auftraege_.pop_front();
    }
    auftrag();
    TakeMemoryShortage();  // a note that memory ran out belongs to its job alone
  }
}

bool TArbeitsgruppe::Hilf() {
  std::function<void()> auftrag;
  {
    std::lock_guard lock(mutex_);
    if (auftraege_.empty()) return false;
    auftrag = std::move(auftraege_.front());
    auftraege_.pop_front();
  }
  // The job's note that memory ran out is its own; the caller's note stays as it was.
  const bool knapp = TakeMemoryShortage();
  auftrag();
  TakeMemoryShortage();
  if (knapp) NoteMemoryShortage();
  return true;
}
