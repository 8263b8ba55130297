#pragma once

#include <string>

#include "platform/core/pixmap.h"

// Reading a scan ahead: while the page driver works on one page, the scan of the next is
// decoded on a background thread. Only the main thread calls these; the background work is
// LadeScanKompakt alone, which touches no shared state, so a grey scan waits at one byte a
// pixel and is widened when it is taken. At most four reads are kept (the page being taken
// and the three after it); a fifth waits for the oldest and drops it.

// Starts reading the scan at `path` (a plain file; archive addresses are left alone) unless
// it is already being read.
void PrefetchScan(const std::string& path);

// The picture read ahead for `path`, exactly what LadeScan(path) gives, waiting for the read
// when it is still running; nullptr when none was started for it or the file has changed
// (inode, size or times) since it was read. A picture is handed over once. A grey scan that
// waited at one byte a pixel also gives its kind (IstGraustufenBild) to grauStufen, found
// while it is widened; otherwise grauStufen is left alone.
PixmapPtr TakePrefetchedScan(const std::string& path, int* grauStufen = nullptr);
// The same picture as it waited: a grey scan at one byte a pixel (PF_I8), not widened.
PixmapPtr TakePrefetchedScanKompakt(const std::string& path);

// Waits for every running read and drops what was read (a project reset).
void DropPrefetchedScans();
