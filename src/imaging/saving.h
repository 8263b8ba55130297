#pragma once

#include <atomic>
#include <string>

#include "model/records.h"
#include "platform/core/pixmap.h"

// Background saving: the main thread queues pictures (TSaving::Liste), the one saving thread
// writes them as PNG in the order queued. A job stays queued until its file is written (or
// dropped), so an empty queue means every queued file is complete.

// Set to 1 at exit: the saving thread ends once it finds the queue empty.
inline std::atomic<int> SpeicherStopp{0};

// Queues one job; the picture must not be changed afterwards.
void SpeichereImHintergrund(PixmapPtr picture, const std::string& fileName);

// The saving thread's loop (data unused). Writes the first job, removes it, and idles in
// steps of at most 100 ms while the queue is empty; ends when the queue is empty and
// SpeicherStopp is 1. A job whose picture is missing or at most 1 pixel wide or high is
// removed unwritten; a failed write is traced and its job removed as well.
void SpeicherThread(const std::string& data);

// Writes a PNG (compression 5) under a temporary name in the same folder and renames it into
// place, so no reader sees a half-written file. false (traced) when it fails.
bool SpeicherePngSicher(const TPixmap& picture, const std::string& fileName);

// Starts the saving thread (once; SpeicherStopp back to 0) and, at exit, stops it: sets
// SpeicherStopp, lets it write what is queued and joins it.
void StarteSpeicherThread();
void StoppeSpeicherThread();
bool SpeicherThreadLaeuft();

// Waits until no job for this file is queued or being written. Returns at once (false)
// when jobs are pending but no saving thread runs.
bool WarteAufDatei(const std::string& fileName);

// Drops every waiting job (opening a project); a job being written is finished.
inline void LeereSpeicherListe() { TSaving::Liste.Clear(); }
