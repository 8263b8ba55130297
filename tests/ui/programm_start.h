#pragma once

#include <stdlib.h>

#include <string>

#include "ui/hauptprogramm.h"

// The program started once per test process, in an empty home folder; the folder.
inline const std::string& GestartetesProgramm() {
  static const std::string home = [] {
    char vorlage[] = "/tmp/velmora-ui-XXXXXX";
    const std::string h = mkdtemp(vorlage);
    setenv("HOME", h.c_str(), 1);
    setenv("XDG_DATA_HOME", (h + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (h + "/.config").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    ProgrammStart();
    return h;
  }();
  return home;
}
