#include "pdf/sequenz.h"

#include <algorithm>

#include "model/records.h"
#include "model/settings.h"
#include "pdf/document.h"
#include "pdf/vorschau.h"

namespace Document {

namespace {

std::vector<std::string> TrenneAnLeerzeichen(const std::string& text) {
  std::vector<std::string> tokens(1);
  for (const char c : text) {
    if (c == ' ')
      tokens.emplace_back();
    else
      tokens.back() += c;
  }
  return tokens;
}

std::string Verbinde(const std::vector<std::string>& tokens) {
  std::string s;
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (i) s += ' ';
    s += tokens[i];
  }
  return s;
}

char Letztes(const std::string& s) { return s.empty() ? '\0' : s.back(); }

bool ZeileDa(const std::string& id) { return TZeile::Element(id) != nullptr; }

// The last two characters of " " + entry (whole UTF-8 characters): " 5", "12".
std::string ZweiStellig(const std::string& eintrag) {
  const std::string s = " " + eintrag;
  size_t start = s.size();
  for (int n = 0; n < 2 && start > 0; ++n) {
    --start;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  }
  return s.substr(start);
}

std::string MachSequenzAus(const std::string& token, bool seitenModus) {
  if (IstZeilenBuchstabe(Letztes(token))) return token + '\r';
  if (token == "*") return "===\r";
  if (seitenModus) return ZweiStellig(token) + '\r';
  return ErstelleTeilSequenz(token);
}

// The items strictly between the two ends g and f of a range.
void BereichAuffuellen(const std::string& g, const std::string& f,
                       std::vector<std::string>& liste) {
  const char h = Letztes(g), l = Letztes(f);
  const int vg = ZahlWert(g), vf = ZahlWert(f);
  const bool hz = IstZeilenBuchstabe(h), lz = IstZeilenBuchstabe(l);
  if (hz && lz && h == l && vg < vf) {
    // The same line of each page between the two.
    for (int p = std::max(vg, 0) + 1; p < vf; ++p) {
      const std::string id = std::to_string(p) + h;
      if (ZeileDa(id)) liste.push_back(id);
    }
  } else if (hz && lz && h < l && vg == vf) {
    // The lines of one page between the two letters.
    for (char c = char(h + 1); c < l; ++c) {
      const std::string id = std::to_string(vg) + c;
      if (ZeileDa(id)) liste.push_back(id);
    }
  } else if (!hz && !lz && vg < vf) {
    // The pages between the two; numbers below 1 name no page and are left out.
    for (int p = std::max(vg, 0) + 1; p < vf; ++p) liste.push_back(std::to_string(p));
  }
}

}  // namespace

bool IstZeilenBuchstabe(char c) { return c >= 'A' && c <= 'T'; }

std::vector<std::string>& CheckAufVorhandeneZeilen(std::vector<std::string>& tokens) {
  for (std::string& t : tokens)
    if (IstZeilenBuchstabe(Letztes(t)) && !ZeileDa(t)) t.clear();
  return tokens;
}

std::string CheckAufVorhandeneZeilen(const std::string& text) {
  std::vector<std::string> tokens = TrenneAnLeerzeichen(text);
  return Verbinde(CheckAufVorhandeneZeilen(tokens));
}

std::string CheckAufVorhandeneSeiten(const std::string& text) {
  std::vector<std::string> tokens = TrenneAnLeerzeichen(text);
  for (std::string& t : tokens)
    if (ZahlWert(t) > TSeitenInfo::MaxSeiten) t.clear();
  return Verbinde(tokens);
}

TExpansion ExpandiereSequenz(const std::string& eingabe, bool seitenModus) {
  // Upper case; control characters (a line break typed into the text area) separate
  // tokens like blanks, so no entry can carry one.
  std::string text = eingabe;
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }

  // Pages beyond the project and lines that do not exist vanish; their blanks stay.
  std::vector<std::string> tokens = TrenneAnLeerzeichen(text);
  for (std::string& t : tokens)
    if (ZahlWert(t) > TSeitenInfo::MaxSeiten) t.clear();
  CheckAufVorhandeneZeilen(tokens);
  TExpansion e;
  e.Text = Verbinde(tokens);
  std::replace(e.Text.begin(), e.Text.end(), '+', '*');

  // Single blanks between the remaining tokens.
  std::vector<std::string> t;
  for (std::string& s : TrenneAnLeerzeichen(e.Text))
    if (!s.empty()) t.push_back(std::move(s));

  // Tokens in order; a token holding "-" between two others stands for the range.
  std::vector<std::string> liste;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].find('-') != std::string::npos && i > 0 && i + 1 < t.size())
      BereichAuffuellen(t[i - 1], t[i + 1], liste);
    else
      liste.push_back(t[i]);
  }

  std::string zeilen;
  for (const std::string& eintrag : liste) zeilen += MachSequenzAus(eintrag, seitenModus);
  if (!zeilen.empty()) zeilen.pop_back();  // the last carriage return
  size_t start = 0;
  for (;;) {
    const size_t cr = zeilen.find('\r', start);
    e.Sequenz.push_back(zeilen.substr(start, cr - start));
    if (cr == std::string::npos) break;
    start = cr + 1;
  }
  return e;
}

void FillSeitenBalken(const std::string& text) {
  TExpansion e = ExpandiereSequenz(text, ZeigeFenster == FUER_SEITEN);
  SetzeText(INPUT_SEQUENZ, e.Text);
  TSeitenInfo::PDF_Sequenz = std::move(e.Sequenz);
  AktualisiereZeilenvorschau();
}

std::string MachSequenzAus(const std::string& token) {
  return MachSequenzAus(token, ZeigeFenster == FUER_SEITEN);
}

}  // namespace Document

std::string ErstelleTeilSequenz(const std::string& seite) {
  std::string s;
  for (const TZeilePtr& z : TZeile::GesamtListe)
    if (z && std::to_string(SeiteAusZeilenID(z->ID)) == seite) s += z->ID + '\r';
  return s;
}

std::string ErstelleInputSequenz() {
  std::string text = ProjektIni->Get("general", PDFModusSeiten == 1 ? "Input" : "InputZeilen");
  if (!text.empty()) return text;
  for (int k = 1; k <= TSeitenInfo::MaxSeiten; ++k) text += std::to_string(k) + ' ';
  return text;
}
