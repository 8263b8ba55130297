#include "model/texte.h"

std::string Texte::Formatiere(int key, const std::vector<std::string>& args) {
  if (key < 0 || key >= int(t.size())) return {};
  std::string s = t[size_t(key)];
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string mark = "*" + std::to_string(k) + "*";
    for (size_t pos = s.find(mark); pos != std::string::npos; pos = s.find(mark, pos + args[k].size()))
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
