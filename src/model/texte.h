#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

// Help and info texts, read from "HilfeTexte.txt" of the data archive (keys 0..110).
namespace Texte {
inline std::array<std::string, 111> t;

// Reads the texts from a URL; lines without "=" and keys outside 0..110 are ignored.
void Lade(const std::string& url);
// Reads "HilfeTexte.txt" of the data archive (DatenPfad), at start and before every menu
// command.
void StartUp();
// t[i], followed by t[j] when j > 0.
std::string Get(int i, int j);

// Texte::t[key] with "*0*", "*1*", ... replaced by the arguments.
std::string Formatiere(int key, const std::vector<std::string>& args = {});
}  // namespace Texte

// Parts joined as a German list: "a", "a und b", "a, b und c".
std::string Aufzaehlung(const std::vector<std::string>& teile);

// Shows an info text in the main window's INFO box (MDI.SetInfoText). The shell installs
// the sink; until then the text is only kept in LetzterInfoText (tests read it there).
void SetInfoText(int key, const std::vector<std::string>& args = {});
inline std::string LetzterInfoText;
inline std::function<void(const std::string&)> InfoTextSink;
// Shows a help text in the HILFE box (MDI.LABEL_HELP).
void SetHelpText(const std::string& text);
inline std::string LetzterHilfeText;
inline std::function<void(const std::string&)> HelpTextSink;

namespace MDI {
// The info box gets Texte::t[key] with its placeholders filled.
inline void SetInfoText(int key, const std::vector<std::string>& args = {}) {
  ::SetInfoText(key, args);
}
// The help box gets Texte::Get(i, j).
void SetHilfsText(int i, int j);
}  // namespace MDI
