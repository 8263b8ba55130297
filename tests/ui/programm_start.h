#pragma once

#include <stdlib.h>

#include <string>

#include "ui_test_hilfen.h"
#include "ui/hauptprogramm.h"

// The program started once per test process, in an empty home folder; the folder.
inline const std::string& GestartetesProgramm() {
  static const std::string home = [] {
    const std::string h = LeeresHeim("velmora-ui");
    ProgrammStart();
    return h;
  }();
  return home;
}
