// The key filter of the sequence text area: a character goes in only where it can start or
// continue a token of the sequence syntax.

#include "pdf/sequenz.h"
#include "ui/pdf_fenster.h"

namespace Document {

namespace {

// What stands on one side of the caret, as far as the filter cares.
enum class Nachbar { Rand, Blank, Ziffer, Null, Zeilenbuchstabe, Anderes };

Nachbar Art(unsigned char c) {
  if (c == ' ') return Nachbar::Blank;
  if (c >= '1' && c <= '9') return Nachbar::Ziffer;
  if (c == '0') return Nachbar::Null;
  if (IstZeilenBuchstabe(char(c))) return Nachbar::Zeilenbuchstabe;
  return Nachbar::Anderes;  // also every byte of a character beyond ASCII
}

// The byte offset of the caret given in characters (UTF-8), clamped to the text.
size_t ByteOffset(const std::string& text, int zeichen) {
  size_t i = 0;
  for (int n = 0; n < zeichen && i < text.size(); ++n) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return i;
}

bool IstBuchstabe(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'n'); }
bool IstZiffer(int c) { return c >= '1' && c <= '9'; }

bool ZeilenModusNimmt(Nachbar b, Nachbar a, int c) {
  const bool vorTokenbeginn = b == Nachbar::Rand || b == Nachbar::Blank;
  const bool nachTokenende = a == Nachbar::Rand || a == Nachbar::Blank;
  if (vorTokenbeginn && nachTokenende && (c == '*' || c == '+' || c == '-' || IstZiffer(c)))
    return true;
  if (vorTokenbeginn && a == Nachbar::Zeilenbuchstabe && IstZiffer(c)) return true;
  if (b == Nachbar::Ziffer && a == Nachbar::Zeilenbuchstabe && (IstZiffer(c) || c == '0'))
    return true;
  return (b == Nachbar::Ziffer || b == Nachbar::Null) && nachTokenende &&
         (IstBuchstabe(c) || IstZiffer(c) || c == '0');
}

bool SeitenModusNimmt(Nachbar b, Nachbar a, int c) {
  const bool nachTokenende = a == Nachbar::Rand || a == Nachbar::Blank;
  if ((b == Nachbar::Rand || b == Nachbar::Blank) && (nachTokenende || a == Nachbar::Ziffer) &&
      IstZiffer(c))
    return true;
  return (b == Nachbar::Ziffer || b == Nachbar::Rand) && nachTokenende &&
         (IstZiffer(c) || c == '0');
}

}  // namespace

TTastenEntscheid SequenzTaste(int eventId, int code, const std::string& text, int caret,
                              bool seitenModus) {
  const size_t c = ByteOffset(text, caret < 0 ? 0 : caret);
  // The character before the caret: its last byte tells ASCII from the rest.
  const Nachbar b = c == 0 ? Nachbar::Rand : Art(static_cast<unsigned char>(text[c - 1]));
  const Nachbar a = c == text.size() ? Nachbar::Rand : Art(static_cast<unsigned char>(text[c]));

  if (eventId == KeyDown) {
    if (code == KeyBackspace) return {a == Nachbar::Blank || a == Nachbar::Rand, std::nullopt};
    if (code == KeyDelete) {
      // Everything from the caret to the end of the token goes; the blank stays.
      const size_t blank = text.find(' ', c);
      return {false, text.substr(0, c) + (blank == std::string::npos ? "" : text.substr(blank))};
    }
    return {};
  }
  if (eventId != KeyChar || code == ' ') return {};
  return {seitenModus ? SeitenModusNimmt(b, a, code) : ZeilenModusNimmt(b, a, code), std::nullopt};
}

int NurZeilenIDs(const TEvent& event, void*) {
  TGadget* area = Gadget[INPUT_SEQUENZ];
  if (!area) return 1;
  const std::string text = GadgetText(area);
  const TTastenEntscheid e = SequenzTaste(event.id, event.data, text, TextAreaCursor(area, 1),
                                          ZeigeFenster == FUER_SEITEN);
  if (e.NeuerText && *e.NeuerText != text) {
    // The area keeps its caret; the expansion and the preview follow at once, as after a
    // typed change.
    SetGadgetText(area, *e.NeuerText);
    FillSeitenBalken(*e.NeuerText);
  }
  return e.Durchlassen ? 1 : 0;
}

int NurZahlen(const TEvent&, void*) { return 1; }

}  // namespace Document
