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

// Texte::t[key] with "*0*", "*1*", ... replaced by the arguments.
std::string Formatiere(int key, const std::vector<std::string>& args = {});
}  // namespace Texte

// Shows an info text in the main window's INFO box (MDI.SetInfoText). The shell installs
// the sink; until then the text is only kept in LetzterInfoText (tests read it there).
void SetInfoText(int key, const std::vector<std::string>& args = {});
inline std::string LetzterInfoText;
inline std::function<void(const std::string&)> InfoTextSink;
// Shows a help text in the HILFE box (MDI.LABEL_HELP).
void SetHelpText(const std::string& text);
inline std::string LetzterHilfeText;
inline std::function<void(const std::string&)> HelpTextSink;
