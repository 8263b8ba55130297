#pragma once

#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

// Helpers shared by the user-interface tests.

// The whole file as bytes ("" when it cannot be read).
inline std::string Lies(const std::string& pfad) {
  std::ifstream f(pfad, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// "\r" of the help texts comes back from a label as a line break.
inline std::string AlsLabelText(std::string s) {
  for (char& c : s)
    if (c == '\r') c = '\n';
  return s;
}

// A new, empty folder under /tmp made the user's home, data and config folder; its path.
inline std::string LeeresHeim(const std::string& praefix) {
  std::string vorlage = "/tmp/" + praefix + "-XXXXXX";
  const std::string home = mkdtemp(vorlage.data());
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");
  return home;
}
