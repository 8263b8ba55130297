#include "model/texte.h"

#include <string_view>

#include "model/globals.h"
#include "platform/core/files.h"

namespace {

// The key in front of "=": leading white space (the line feed of the previous line end
// included) is skipped, then an optional sign and the digits up to the first other
// character are read. No digits read as 0. -1 when the number lies outside the table.
int LeseSchluessel(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' ||
                          s[i] == '\v' || s[i] == '\f'))
    ++i;
  bool negativ = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negativ = s[i++] == '-';
  long wert = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    wert = wert * 10 + (s[i] - '0');
    if (wert >= long(Texte::t.size())) return -1;  // stops before the number can overflow
  }
  if (negativ && wert != 0) return -1;
  return int(wert);
}

}  // namespace

// One text per line: key "=" text. The file is split at every carriage return, so a file
// with bare line feeds is one long line. "|" becomes a carriage return and one blank.
// Lines without "=" and keys outside the table are skipped; slots no line names keep
// their text.
void Texte::Lade(const std::string& url) {
  const std::optional<std::string> inhalt = LoadTextFile(url, 1);
  if (!inhalt) return;
  std::string_view rest = *inhalt;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  while (!rest.empty()) {
    const size_t cr = rest.find('\r');
    const std::string_view zeile = rest.substr(0, cr);
    rest = cr == std::string_view::npos ? std::string_view{} : rest.substr(cr + 1);
    const size_t gleich = zeile.find('=');
    if (gleich == std::string_view::npos) continue;
    const int key = LeseSchluessel(zeile.substr(0, gleich));
    if (key < 0) continue;
    std::string_view roh = zeile.substr(gleich + 1);
    roh = roh.substr(0, roh.find('='));  // a text ends at a further "="
    std::string text;
    text.reserve(roh.size() + 16);
    for (const char c : roh) {
      if (c == '|')
        text += "\r ";
      else
        text += c;
    }
    t[size_t(key)] = std::move(text);
  }
}

void Texte::StartUp() { Lade(DatenPfad + "HilfeTexte.txt"); }

std::string Texte::Get(int i, int j) {
  if (i < 0 || i >= int(t.size())) return {};
  if (j > 0 && j < int(t.size())) return t[size_t(i)] + t[size_t(j)];
  return t[size_t(i)];
}

std::string Texte::Formatiere(int key, const std::vector<std::string>& args) {
  if (key < 0 || key >= int(t.size())) return {};
  std::string s = t[size_t(key)];
  for (size_t k = 0; k < args.size(); ++k) {
    std::string mark = "*";
    mark += std::to_string(k);
    mark += '*';
    for (size_t pos = s.find(mark); pos != std::string::npos;
         pos = s.find(mark, pos + args[k].size()))
      s.replace(pos, mark.size(), args[k]);
  }
  return s;
}

void SetInfoText(int key, const std::vector<std::string>& args) {
  LetzterInfoText = Texte::Formatiere(key, args);
  if (InfoTextSink) InfoTextSink(LetzterInfoText);
}

void SetHelpText(const std::string& text) {
  LetzterHilfeText = text;
  if (HelpTextSink) HelpTextSink(text);
}

void MDI::SetHilfsText(int i, int j) { SetHelpText(Texte::Get(i, j)); }

std::string Aufzaehlung(const std::vector<std::string>& teile) {
  std::string s;
  for (size_t i = 0; i < teile.size(); ++i)
    s += (i == 0 ? "" : i + 1 == teile.size() ? " und " : ", ") + teile[i];
  return s;
}
