#pragma once

#include <string>
#include <vector>

// The sequence text (InputSequenz) that says what goes onto the PDF sheets, and its
// expansion into the sheet entries TSeitenInfo::PDF_Sequenz.
//
// Tokens, separated by blanks, after upper-casing:
//   page number  "5"      lines mode: every line of page 5; pages mode: the page " 5"
//   line ID      "5B"     that line (letters A..T)
//   "+" or "*"            free space, the entry "==="
//   "-" between tokens    a range: "1B - 4B", "3A - 3D", "1 - 4"
// Pages beyond the project and line IDs that name no line are removed from the text.

namespace Document {

// The text cleaned for the text area, and the entries it expands to.
struct TExpansion {
  std::string Text;                  // what the sequence text area receives
  std::vector<std::string> Sequenz;  // the sheet entries; a single "" when there are none
};

// The expansion of a sequence text for pages mode (seitenModus) or lines mode, read
// against the open project (TSeitenInfo::MaxSeiten, TZeile::GesamtListe). Changes nothing.
TExpansion ExpandiereSequenz(const std::string& text, bool seitenModus);

// Expands the text in the mode of Document::ZeigeFenster (2: pages, else lines): the text
// area INPUT_SEQUENZ gets the cleaned text, TSeitenInfo::PDF_Sequenz the entries, and the
// sheet preview is redrawn.
void FillSeitenBalken(const std::string& text);

// The sequence lines of one token in the mode of Document::ZeigeFenster, each ending in a
// carriage return; "" when the token produces nothing.
std::string MachSequenzAus(const std::string& token);

// The text split at blanks, tokens whose number exceeds MaxSeiten emptied, joined again.
std::string CheckAufVorhandeneSeiten(const std::string& text);
// Tokens ending in a line letter that name no line of the project emptied: on a text
// (split at blanks and joined again) or in place on a list of tokens.
std::string CheckAufVorhandeneZeilen(const std::string& text);
std::vector<std::string>& CheckAufVorhandeneZeilen(std::vector<std::string>& tokens);

// A line letter of a sequence: A..T (the first twenty lines of a page).
bool IstZeilenBuchstabe(char c);

}  // namespace Document

// The IDs of every line of page `seite` (its decimal text, "3"), in the order of
// TZeile::GesamtListe, each followed by a carriage return (TZeile.ErstelleTeilSequenz).
std::string ErstelleTeilSequenz(const std::string& seite);

// The stored sequence text of the current PDF kind ("general"/"Input" for pages,
// "InputZeilen" for lines), or "1 2 ... MaxSeiten " when it is empty
// (TSeitenInfo.ErstelleInputSequenz).
std::string ErstelleInputSequenz();
