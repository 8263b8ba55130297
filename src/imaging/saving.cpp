#include "imaging/saving.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "imaging/parallel.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/progress.h"
#include "model/texte.h"
#include "platform/core/files.h"
#include "platform/core/system.h"

namespace {

std::atomic<bool> threadRunning{false};
std::mutex threadMutex;  // guards saverThread
std::thread saverThread;

// Main thread: the folders pictures could not be saved into, due for a report (with their
// pages), and those reported already.
std::vector<TOrdnerFehler> faelligeOrdner;
std::vector<std::string> gemeldeteOrdner;

bool Enthaelt(const std::vector<std::string>& liste, const std::string& s) {
  return std::find(liste.begin(), liste.end(), s) != liste.end();
}

// One queued picture on its way to the disk: compressed by a helper (or by the saving
// thread itself), then written by the saving thread.
struct TPackAuftrag {
  TSavingQueue::Job job;
  std::vector<uint8_t> png;  // empty: nothing to write, or the compression failed
  bool fertig = false;
};

// Whether the job's picture is one the saving thread writes.
bool Schreibbar(const TSaving& job) {
  return job.Pixmap && job.Pixmap->width > 1 && job.Pixmap->height > 1;
}

// A job dropped since it was taken (a project was opened) is not compressed in vain.
void Packe(TPackAuftrag& a) {
  if (a.job && Schreibbar(*a.job) && TSaving::Liste.Holds(a.job))
    a.png = EncodePixmapPng(*a.job->Pixmap, 5);
}

// The saving thread's helpers: they compress the pictures handed to them in the order
// handed. Whoever waits for a picture that no helper has begun compresses it itself.
class TPacker {
 public:
  explicit TPacker(int helfer) {
    for (int i = 0; i < helfer; ++i) {
      try {
        threads_.emplace_back([this] { Diene(); });
      } catch (const std::system_error&) {
        break;  // fewer helpers, or none: the saving thread compresses alone
      }
    }
  }
  ~TPacker() {
    {
      std::lock_guard lock(mutex_);
      stopp_ = true;
    }
    arbeit_.notify_all();
    for (auto& t : threads_) t.join();
  }
  TPacker(const TPacker&) = delete;
  TPacker& operator=(const TPacker&) = delete;

  int Helfer() const { return int(threads_.size()); }

  void Gib(const std::shared_ptr<TPackAuftrag>& a) {
    if (threads_.empty()) return;  // packed when waited for
    {
      std::lock_guard lock(mutex_);
      offen_.push_back(a);
    }
    arbeit_.notify_one();
  }

  void Warte(const std::shared_ptr<TPackAuftrag>& a) {
    {
      std::unique_lock lock(mutex_);
      auto it = std::find(offen_.begin(), offen_.end(), a);
      if (it != offen_.end()) {
        offen_.erase(it);
      } else {
        fertig_.wait(lock, [&] { return a->fertig || !Gegeben(*a); });
      }
      if (a->fertig) return;
    }
    Packe(*a);
    std::lock_guard lock(mutex_);
    a->fertig = true;
  }

 private:
  // Whether a helper works on it.
  bool Gegeben(const TPackAuftrag& a) const { return aufGeben_.count(&a) > 0; }

  void Diene() {
    for (;;) {
      std::shared_ptr<TPackAuftrag> a;
      {
        std::unique_lock lock(mutex_);
        arbeit_.wait(lock, [&] { return stopp_ || !offen_.empty(); });
        if (stopp_) return;
        a = offen_.front();
        offen_.pop_front();
        aufGeben_.insert(a.get());
      }
      Packe(*a);
      {
        std::lock_guard lock(mutex_);
        a->fertig = true;
        aufGeben_.erase(a.get());
      }
      fertig_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable arbeit_, fertig_;
  std::deque<std::shared_ptr<TPackAuftrag>> offen_;  // handed out, not begun
  std::set<const TPackAuftrag*> aufGeben_;           // begun by a helper
  std::vector<std::thread> threads_;
  bool stopp_ = false;
};

// Helpers beside the saving thread: one fewer than the processors, at most 7.
int AnzahlHelfer() { return imaging::Rechenfaeden() - 1; }

void Melde(const std::string& fileName) {
  std::fprintf(stderr, "Bild nicht gespeichert: %s\n", fileName.c_str());
}

// The page of a line picture of the open project ("part/" + kind + line ID + ".png"), or 0.
int SeiteDerDatei(const std::string& fileName) {
  const std::string ordner = ProjektPfad + "part/";
  if (ProjektPfad.empty() || fileName.rfind(ordner, 0) != 0) return 0;
  std::string name = PathFileName(fileName);
  const size_t ziffer = name.find_first_of("0123456789");
  if (ziffer == std::string::npos) return 0;
  return SeiteAusZeilenID(name.substr(ziffer));
}

// Notes a folder written into in vain, with the page (from 1; 0 for none) whose picture it
// was: due for a report unless it was reported already.
void MerkeFaellig(const std::string& ordner, int seite) {
  if (Enthaelt(gemeldeteOrdner, ordner)) return;
  auto o = std::find_if(faelligeOrdner.begin(), faelligeOrdner.end(),
                        [&](const TOrdnerFehler& f) { return f.ordner == ordner; });
  if (o == faelligeOrdner.end()) o = faelligeOrdner.insert(o, TOrdnerFehler{ordner, {}});
  auto stelle = std::lower_bound(o->seiten.begin(), o->seiten.end(), seite);
  if (seite > 0 && (stelle == o->seiten.end() || *stelle != seite)) o->seiten.insert(stelle, seite);
}

// "Seite 3", "Seiten 2 und 5", "Seiten 1 bis 4, 7 und 9": pages in order, three or more in
// a row as a range.
std::string SeitenText(const std::vector<int>& seiten) {
  std::vector<std::string> teile;
  for (size_t i = 0; i < seiten.size();) {
    size_t j = i;
    while (j + 1 < seiten.size() && seiten[j + 1] == seiten[j] + 1) ++j;
    if (j - i >= 2) {
      teile.push_back(std::to_string(seiten[i]) + " bis " + std::to_string(seiten[j]));
    } else {
      for (size_t k = i; k <= j; ++k) teile.push_back(std::to_string(seiten[k]));
    }
    i = j + 1;
  }
  return (seiten.size() == 1 ? "Seite " : "Seiten ") + Aufzaehlung(teile);
}

}  // namespace

void SpeichereImHintergrund(PixmapPtr picture, const std::string& fileName) {
  // The queue is bounded in bytes, so a long run cannot fill the memory with pictures
  // waiting for the disk: wait for the saving thread, and let the window live meanwhile.
  while (SpeicherThreadLaeuft() && TSaving::Liste.Bytes() > SpeicherSchranke) {
    SetzeFortschritt(Fortschritt, "");
    TSaving::Liste.WaitForRoom(SpeicherSchranke, std::chrono::milliseconds(20));
  }
  auto job = std::make_shared<TSaving>();
  job->Pixmap = std::move(picture);
  job->FileName = fileName;
  SleepMillis(1);
  TSaving::Liste.Append(std::move(job));
  SleepMillis(1);
}

bool SchreibePngSicher(const std::vector<uint8_t>& png, const std::string& fileName) {
  if (png.empty()) {
    Melde(fileName);
    return false;
  }
  const std::string temp = fileName + ".tmp";
  std::error_code ec;
  bool ok = false;
  if (std::FILE* f = std::fopen(temp.c_str(), "wbe")) {
    ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    if (std::fflush(f) != 0 || std::ferror(f)) ok = false;
    if (std::fclose(f) != 0) ok = false;
    if (ok) {
      std::filesystem::rename(temp, fileName, ec);
      ok = !ec;
    }
    if (!ok) std::filesystem::remove(temp, ec);
  }
  if (!ok) Melde(fileName);
  return ok;
}

bool SpeicherePngSicher(const TPixmap& picture, const std::string& fileName) {
  return SchreibePngSicher(EncodePixmapPng(picture, 5), fileName);
}

void SpeicherThread(const std::string& /*data*/) {
  threadRunning = true;
  {
    TPacker packer(AnzahlHelfer());
    // Enough pictures in hand that no helper waits while a file is written.
    const size_t fenster = size_t(2 * (packer.Helfer() + 1));
    std::deque<std::shared_ptr<TPackAuftrag>> unterwegs;
    for (;;) {
      while (unterwegs.size() < fenster) {
        auto job = TSaving::Liste.TakeNext();
        if (!job) break;
        auto a = std::make_shared<TPackAuftrag>();
        a->job = std::move(job);
        packer.Gib(a);
        unterwegs.push_back(std::move(a));
      }
      if (unterwegs.empty()) {
        if (SpeicherStopp.load() == 1) break;
        TSaving::Liste.WaitForJob(std::chrono::milliseconds(100));
        continue;
      }
      const auto a = unterwegs.front();
      unterwegs.pop_front();
      packer.Warte(a);
      // A job dropped meanwhile (a project was opened) is not written.
      const bool fehler = TSaving::Liste.BeginWrite(a->job) && Schreibbar(*a->job) &&
                          !SchreibePngSicher(a->png, a->job->FileName);
      a->png = {};
      TSaving::Liste.EndWrite(a->job, fehler);
    }
  }
  threadRunning = false;
}

void StarteSpeicherThread() {
  std::lock_guard lock(threadMutex);
  if (saverThread.joinable()) return;
  SpeicherStopp = 0;
  threadRunning = true;  // before the thread runs, so waiters see it at once
  saverThread = std::thread(SpeicherThread, std::string());
}

void StoppeSpeicherThread() {
  std::lock_guard lock(threadMutex);
  SpeicherStopp = 1;
  TSaving::Liste.Wake();
  if (saverThread.joinable()) saverThread.join();
}

bool SpeicherThreadLaeuft() { return threadRunning.load(); }

bool WarteAufDatei(const std::string& fileName) {
  while (TSaving::Liste.Pending(fileName)) {
    if (!threadRunning.load()) return false;
    TSaving::Liste.WaitUntilWritten(fileName, std::chrono::milliseconds(100));
  }
  return true;
}

bool WarteBisAllesGespeichert() {
  while (TSaving::Liste.Count() > 0) {
    if (!threadRunning.load()) return false;
    SetzeFortschritt(Fortschritt, "");
    TSaving::Liste.WaitForEmpty(std::chrono::milliseconds(20));
  }
  return true;
}

void UebernimmSpeicherFehler() {
  const std::vector<std::string> fehlgeschlagen = TSaving::Liste.TakeFailures();
  for (const std::string& datei : fehlgeschlagen) {
    int p = SeiteDerDatei(datei);
    if (p < 1 || p > TSeitenInfo::MaxSeiten || p >= TSeitenInfo::kSlots) p = 0;
    MerkeFaellig(PathDirectory(datei) + "/", p);
    if (p == 0) continue;
    if (const TSeitenInfoPtr& seite = TSeitenInfo::Seite[size_t(p)]) {
      seite->AktBisZeilenNoetig = 1;
      seite->Fehler = "Bilder konnten nicht gespeichert werden";
    }
  }
  // The menus counted the queued pictures as there; they follow the files on disk now.
  if (!fehlgeschlagen.empty()) ModelHooks::EnableMenus();
}

std::vector<TOrdnerFehler> UngemeldeteSpeicherFehler() {
  UebernimmSpeicherFehler();
  std::vector<TOrdnerFehler> ordner;
  ordner.swap(faelligeOrdner);
  for (const TOrdnerFehler& o : ordner) gemeldeteOrdner.push_back(o.ordner);
  return ordner;
}

void VergissSpeicherFehler() {
  faelligeOrdner.clear();
  gemeldeteOrdner.clear();
}

std::string SpeicherFehlerText(const std::vector<TOrdnerFehler>& ordner) {
  if (ordner.size() == 1) {
    const TOrdnerFehler& o = ordner[0];
    return (o.seiten.empty() ? "Bilder" : "Die Bilder der " + SeitenText(o.seiten)) +
           " konnten nicht im Ordner\n" + o.ordner +
           "\ngespeichert werden. Ist der Ordner schreibgeschützt oder der Datenträger voll?";
  }
  std::string text = "Bilder konnten nicht in den Ordnern";
  for (const TOrdnerFehler& o : ordner)
    text += "\n" + o.ordner + (o.seiten.empty() ? "" : " (" + SeitenText(o.seiten) + ")");
  return text + "\ngespeichert werden. Sind die Ordner schreibgeschützt oder der Datenträger voll?";
}
