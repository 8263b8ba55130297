/*
 * Builds and draws the sheet preview. The two layout functions turn TSeitenInfo::PDF_Sequenz and
 * each sheet's line count into an outline height and text positions. Zeichne renders such a layout
 * off screen into RenderImage, grabs it into Temp and hands it to ZeigeVorschauBild. The free
 * functions at the end scan the same sequence for the largest page height or width.
 */
#include "pdf/vorschau.h"

#include <algorithm>

#include "model/progress.h"
#include "model/records.h"
#include "pdf/document.h"
#include "platform/canvas/program_fonts.h"

namespace Document {

namespace {

// Sunken outlines: grey left and top edges, white right and bottom edges.
void ZeichneUmrisse(double hoch, double unten) {
  SetColor(160, 160, 160);
  for (int k = 0; k < kBlaetter; ++k) {
    DrawRect(BlattX(k), 1, 1, hoch);
    DrawRect(BlattX(k), 1, 25, 1);
  }
  SetColor(255, 255, 255);
  for (int k = 0; k < kBlaetter; ++k) {
    DrawRect(BlattX(k) + 25, 1, 1, hoch);
    DrawRect(BlattX(k), unten, 26, 1);
  }
}

void Zeichne(const TVorschau& v) {
  NoRedraw = 1;
  // The render image is made once, at the full preview size, and every later call draws into it
  // again.
  if (!RenderImage) RenderImage = CreateRenderImage(kVorschauBreit, kVorschauHoch);
  SetImageFont(v.KleineSchrift ? Font11 : Font12);
  SetRenderImage(RenderImage);
  SetScale(1, 1);
  SetClsColor(222, 222, 222);
  Cls();
  if (v.Seiten)
    ZeichneUmrisse(20, 20);
  else
    ZeichneUmrisse(v.BlattHoch, v.BlattHoch + 1);
  // Texts are drawn after the outlines, so they lie over them.
  SetColor(1, 1, 1);
  for (const TVorschauText& t : v.Texte) DrawText(t.Text, t.X, t.Y);
  // The grab is taken while the render image is still the target; only afterwards does drawing
  // return to the canvas.
  Temp = GrabPixmap(0, 0, kVorschauBreit, kVorschauHoch);
  SetRenderImage(nullptr);
  ZeigeVorschauBild(Temp);
  NoRedraw = 2;
}

}  // namespace

TVorschau ZeilenvorschauLayout(
    const std::function<int(const std::string&, bool klein)>& textBreite) {
  TVorschau v;
  int m = 0;
  for (int k = 0; k < kBlaetter; ++k) m = std::max(m, AnzahlZeilenInPDFSeite(k));
  // Slots stay 17 pixels high up to 12 lines and shrink by one per further line. For example, 11
  // lines give a sheet 187 pixels high, and 14 lines give 14 × 15 = 210.
  const int r = m <= 11 ? 17 : 29 - m;
  v.KleineSchrift = m >= 12;
  v.BlattHoch = double(m) * r;

  const std::vector<std::string>& seq = TSeitenInfo::PDF_Sequenz;
  size_t i = 0;
  // Entries are dealt out sheet by sheet, each sheet taking as many as its line count. Entries
  // left over are not shown, and sheets past the sequence's end stay empty.
  for (int k = 0; k < kBlaetter && i < seq.size(); ++k) {
    const int n = AnzahlZeilenInPDFSeite(k);
    for (int j = 0; j < n && i < seq.size(); ++j, ++i) {
      const std::string& e = seq[i];
      // X makes the text end at 25 + 41 k, just left of the white right edge at 26 + 41 k. Y
      // centres it in slot j: with n = 4 on a 204-pixel sheet, slot 0 gives 0.5 × 51 − 7 = 18.5.
      v.Texte.push_back({e, double(25 + 41 * k - textBreite(e, v.KleineSchrift)),
                         (j + 0.5) * v.BlattHoch / n - 7});
    }
  }
  return v;
}

TVorschau SeitenvorschauLayout() {
  TVorschau v;
  v.Seiten = true;
  v.BlattHoch = 20;
  const std::vector<std::string>& seq = TSeitenInfo::PDF_Sequenz;
  // One entry per sheet, 5 pixels right of that sheet's outline; entries beyond kBlaetter are not
  // shown.
  for (size_t i = 0; i < seq.size() && i < size_t(kBlaetter); ++i)
    v.Texte.push_back({seq[i], 6.0 + 41.0 * double(i), 3});
  return v;
}

void AktualisiereZeilenvorschau() {
  if (ZeigeFenster == FUER_SEITEN) return AktualisiereZeilenvorschauFuerNurSeiten();
  // The measuring font is chosen by the same flag Zeichne uses, so the right alignment matches the
  // drawn text. A missing font measures 0.
  Zeichne(ZeilenvorschauLayout([](const std::string& text, bool klein) {
    const ImageFontPtr& font = klein ? Font11 : Font12;
    return font ? font->TextWidth(text) : 0;
  }));
}

void AktualisiereZeilenvorschauFuerNurSeiten() { Zeichne(SeitenvorschauLayout()); }

}  // namespace Document

namespace {

// The page an entry names (its leading number, blanks skipped), or nullptr.
TSeitenInfoPtr SeiteDesEintrags(const std::string& eintrag) {
  const int p = Document::ZahlWert(eintrag);
  // The number must lie within 1..MaxSeiten and below kSlots, so only existing slots of Seite are
  // indexed.
  if (p < 1 || p > TSeitenInfo::MaxSeiten || p >= TSeitenInfo::kSlots) return nullptr;
  return TSeitenInfo::Seite[size_t(p)];
}

}  // namespace

int BiggestHoch() {
  int hoch = 0;
  for (const std::string& e : TSeitenInfo::PDF_Sequenz) {
    if (e == "--") continue;
    if (const TSeitenInfoPtr s = SeiteDesEintrags(e)) hoch = std::max(hoch, s->Hoch);
  }
  return hoch;
}

int xxBiggestWeit(int mode) {
  int weit = 0;
  for (const std::string& e : TSeitenInfo::PDF_Sequenz) {
    if (e == "--") continue;
    // Mode 1 looks the whole entry up as a line; any other mode reads its number as a page.
    if (mode == 1) {
      if (const TZeilePtr z = TZeile::Element(e)) weit = std::max(weit, z->FileBreit);
    } else if (const TSeitenInfoPtr s = SeiteDesEintrags(e)) {
      weit = std::max(weit, s->Weit);
    }
  }
  return weit;
}
