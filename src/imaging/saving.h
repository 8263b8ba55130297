#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"
#include "platform/core/pixmap.h"

// Background saving: the main thread queues pictures (TSaving::Liste), the one saving thread
// writes them as PNG in the order queued. A job stays queued until its file is written (or
// dropped), so an empty queue means every queued file is complete. The saving thread hands
// the compression of the next few jobs to helper threads of its own and writes the files
// itself, one after another in the order queued.

// Set to 1 at exit: the saving thread ends once it finds the queue empty.
inline std::atomic<int> SpeicherStopp{0};

// How many bytes of pictures the queue may hold before the producer waits for the saving
// thread (main thread only).
inline int64_t SpeicherSchranke = int64_t(64) << 20;

// Queues one job; the picture must not be changed afterwards. While the queue holds more
// than SpeicherSchranke bytes and the saving thread runs, waits first, keeping the window
// alive through the progress setter (SetzeFortschritt with the current values).
void SpeichereImHintergrund(PixmapPtr picture, const std::string& fileName);

// The saving thread's loop (data unused). Compresses the first jobs on its helpers, writes
// them in the order queued and removes each after writing; idles in steps of at most 100 ms
// while the queue is empty; ends when the queue is empty and SpeicherStopp is 1. A job whose
// picture is missing or at most 1 pixel wide or high is removed unwritten; a failed write is
// traced, noted in the queue (TSavingQueue::TakeFailures) as its job is removed.
void SpeicherThread(const std::string& data);

// Writes a PNG (compression 5) under a temporary name in the same folder and renames it into
// place, so no reader sees a half-written file. false (traced) when it fails.
bool SpeicherePngSicher(const TPixmap& picture, const std::string& fileName);
// The same for the bytes of a PNG made already; false when they are empty.
bool SchreibePngSicher(const std::vector<uint8_t>& png, const std::string& fileName);

// Starts the saving thread (once; SpeicherStopp back to 0) and, at exit, stops it: sets
// SpeicherStopp, lets it write what is queued and joins it.
void StarteSpeicherThread();
void StoppeSpeicherThread();
bool SpeicherThreadLaeuft();

// Waits until no job for this file is queued or being written. Returns at once (false)
// when jobs are pending but no saving thread runs.
bool WarteAufDatei(const std::string& fileName);

// Main thread: waits until every queued picture is written, keeping the window alive
// through the progress setter. false when jobs are left but no saving thread runs.
bool WarteBisAllesGespeichert();

// Main thread: takes over the pictures the saving thread could not write. Each one of the
// open project ("part/" + kind + line ID + ".png") marks its page as not computed
// (AktBisZeilenNoetig = 1, Fehler says why), and the menus are enabled anew
// (ModelHooks::EnableMenus), which counted the pictures as there while they were queued.
// Whoever takes the failures over, a folder written into in vain and not reported yet stays
// due for the next report (UngemeldeteSpeicherFehler).
void UebernimmSpeicherFehler();

// A folder pictures could not be saved into, and the pages of the open project whose line
// pictures they were (in page order; none for pictures of no page).
struct TOrdnerFehler {
  std::string ordner;
  std::vector<int> seiten;
  bool operator==(const TOrdnerFehler&) const = default;
};

// Main thread: takes the failures over (UebernimmSpeicherFehler) and gives the folders that
// are due for a report, in the order they failed, each with the pages that failed in it
// until now; they count as reported from now on. A folder is reported once until
// VergissSpeicherFehler, however often it fails again.
std::vector<TOrdnerFehler> UngemeldeteSpeicherFehler();
// Forgets the folders that failed, reported or not (a whole-project run starts, a project
// opens).
void VergissSpeicherFehler();

// The message for pictures that could not be saved into these folders, naming their pages.
std::string SpeicherFehlerText(const std::vector<TOrdnerFehler>& ordner);

// Drops every waiting job (opening a project); a job being written is finished.
inline void LeereSpeicherListe() { TSaving::Liste.Clear(); }
