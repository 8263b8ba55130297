#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/records.h"
#include "model/settings.h"
#include "pdf/document.h"

namespace pdftest {

// A project of `seiten` pages without pictures; linesPerPage[p - 1] lines on page p,
// named p + "A", p + "B", ... Resets the PDF values and the settings document.
inline void BaueProjekt(int seiten, const std::vector<int>& linesPerPage) {
  ErstelleGlobaleTabellen();
  ProjektIni = std::make_unique<TIniDocument>();
  Document::SetzeStartwerte();
  PDFModusSeiten = 0;
  TSeitenInfo::MaxSeiten = seiten;
  for (int p = 1; p <= seiten; ++p) {
    auto s = std::make_shared<TSeitenInfo>();
    s->ID = p;
    s->MainRect = std::make_shared<TRect>();
    s->MainRect->Set(0, 0, 0, 0);
    TSeitenInfo::Seite[size_t(p)] = s;
  }
  for (size_t p = 0; p < linesPerPage.size(); ++p)
    for (int k = 0; k < linesPerPage[p]; ++k) {
      auto z = std::make_shared<TZeile>();
      z->ID = std::to_string(p + 1) + char('A' + k);
      TZeile::GesamtListe.push_back(z);
    }
}

}  // namespace pdftest
