#pragma once

// The program's start-up, run once, and its end.

// Start-up up to the event loop: the data archive, the global tables with their start
// values, the program's folders (created, the manual copied into the data folder), the help
// texts, pictures and fonts, the windows, "main.ini", the timers, the event hook and the
// saving thread.
void ProgrammStart();

// Sets DatenPfad and the program's folders, creates the data and PDF folders with every
// missing level and copies the manual out of the data archive into the data folder,
// replacing the copy of the previous run. Failures report nothing: the start goes on.
void RichteOrdnerEin();

// ProgrammStart, then the event loop for the rest of the process.
[[noreturn]] void Hauptprogramm();

// Ends the process: frees the canvas, saves the settings files, lets the saving thread write
// every queued picture, stops it and exits with code 0 (ModelHooks::BeendeProzess).
void Beenden();
