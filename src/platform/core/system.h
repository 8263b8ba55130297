#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Runs entry(data) on a new, detached thread. Use JoinableThread where the caller must
// wait for the end.
void StartThread(std::function<void(const std::string&)> entry, const std::string& data = "");

void SleepMillis(int ms);

// Milliseconds since an arbitrary start, a 32-bit count that wraps: only compare and
// subtract such values (as int32_t differences).
uint32_t MillisecondTicks();

// Seconds since 1970.
int64_t CurrentUnixTime();

// The folder of the program file, without a trailing "/" ("" when it cannot be found).
std::string ProgramFolder();
// Makes the folder of the program file the current folder, as done once at start.
// 1 on success.
int MakeProgramFolderCurrent();
