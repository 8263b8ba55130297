/*
 * Checks how sequence text, as typed for the PDF, becomes a cleaned text and a list of entries,
 * first through a table of cases and then through the functions built on it. Each test rebuilds
 * the global project with `pdftest::BaueProjekt` before calling anything, because every call reads
 * the global page and line tables, the settings document and the window mode. In lines mode a page
 * number stands for all its lines and "*" stands for a free-space entry. In pages mode entries are
 * padded to two characters.
 */
#include "pdf/sequenz.h"

#include <gtest/gtest.h>

#include "model/records.h"
#include "model/settings.h"
#include "pdf/document.h"
#include "projekt_fixture.h"

namespace {

using Entries = std::vector<std::string>;

// Page 1: 1A..1D, page 2: 2A..2C, page 3: 3A, 3B, page 4: 4A..4D, page 5: none,
// page 6: 21 lines 6A..6U (the 21st has no letter a sequence can name).
void StandardProjekt(int seiten = 6) { pdftest::BaueProjekt(seiten, {4, 3, 2, 4, 0, 21}); }

// Both ends are inclusive, so Range("6", 'A', 'T') gives the 20 entries 6A to 6T.
Entries Range(const std::string& page, char from, char to) {
  Entries e;
  for (char c = from; c <= to; ++c) e.push_back(page + c);
  return e;
}

// One row of the table; `name` becomes the test's name, so it may hold only letters, digits and
// underscores.
struct Fall {
  const char* name;
  bool seiten;  // pages mode
  // Passed to StandardProjekt; 9 or 12 adds pages 7 and up, which have no lines.
  int maxSeiten;
  std::string input;
  std::string text;  // what the text area receives
  Entries entries;
};

class SequenzTabelle : public ::testing::TestWithParam<Fall> {};

// Besides the expected text and entries, expanding the cleaned text a second time must give it
// back unchanged.
TEST_P(SequenzTabelle, Expands) {
  const Fall& f = GetParam();
  StandardProjekt(f.maxSeiten);
  const Document::TExpansion e = Document::ExpandiereSequenz(f.input, f.seiten);
  EXPECT_EQ(e.Text, f.text);
  EXPECT_EQ(e.Sequenz, f.entries);
  // Expanding the cleaned text again changes nothing.
  const Document::TExpansion again = Document::ExpandiereSequenz(e.Text, f.seiten);
  EXPECT_EQ(again.Text, e.Text);
  EXPECT_EQ(again.Sequenz, e.Sequenz);
}

const Entries kPage1 = {"1A", "1B", "1C", "1D"};
const Entries kPages12 = {"1A", "1B", "1C", "1D", "2A", "2B", "2C"};

// An expansion that names nothing yields the single entry "", not an empty list, as in "empty",
// "missing_line" and "pages_without_lines".
INSTANTIATE_TEST_SUITE_P(
    Faelle, SequenzTabelle,
    ::testing::Values(
        Fall{"pages_as_lines", false, 6, "1 2", "1 2", kPages12},
        Fall{
            "lower_case_and_plus", false, 6, "1a + 1b 1c", "1A * 1B 1C", {"1A", "===", "1B", "1C"}},
        Fall{"star", false, 6, "* 2c", "* 2C", {"===", "2C"}},
        Fall{"same_line_across_pages", false, 6, "1B - 4B", "1B - 4B", {"1B", "2B", "3B", "4B"}},
        Fall{"pages_without_that_line", false, 6, "1D - 4D", "1D - 4D", {"1D", "4D"}},
        Fall{"gap_in_the_middle", false, 6, "2C - 4C", "2C - 4C", {"2C", "4C"}},
        Fall{"letters_of_one_page", false, 6, "1A - 1D", "1A - 1D", kPage1},
        Fall{"adjacent_letters", false, 6, "1A - 1B", "1A - 1B", {"1A", "1B"}},
        Fall{"all_twenty_letters", false, 6, "6A - 6T", "6A - 6T", Range("6", 'A', 'T')},
        Fall{"page_with_21_lines", false, 6, "6", "6", Range("6", 'A', 'U')},
        Fall{"letter_u_is_no_line_letter", false, 6, "6U 1A", "6U 1A", {"1A"}},
        Fall{"page_range",
             false,
             6,
             "1 - 3",
             "1 - 3",
             {"1A", "1B", "1C", "1D", "2A", "2B", "2C", "3A", "3B"}},
        Fall{"adjacent_pages", false, 6, "1 - 2", "1 - 2", kPages12},
        Fall{"descending_lines", false, 6, "3A - 1A", "3A - 1A", {"3A", "1A"}},
        Fall{"mixed_ends", false, 6, "1A - 2B", "1A - 2B", {"1A", "2B"}},
        Fall{"line_to_page", false, 6, "1A - 3", "1A - 3", {"1A", "3A", "3B"}},
        Fall{"chained_ranges", false, 6, "1B - 3B - 4B", "1B - 3B - 4B", {"1B", "2B", "3B", "4B"}},
        Fall{"page_past_project", false, 6, "9 1", " 1", kPage1},
        Fall{"missing_line", false, 6, "1E", "", {""}},
        Fall{"past_project_keeps_blanks", false, 6, "1 99A 7", "1  ", kPage1},
        Fall{"leading_dash", false, 6, "- 1", "- 1", kPage1},
        Fall{"trailing_dash", false, 6, "1A -", "1A -", {"1A"}},
        Fall{"pages_without_lines", false, 9, "5 7", "5 7", {""}},
        Fall{"empty", false, 6, "", "", {""}}, Fall{"blanks_only", false, 6, "   ", "   ", {""}},
        Fall{"many_blanks", false, 6, "1b   2a ", "1B   2A ", {"1B", "2A"}},
        Fall{"junk_tokens", false, 6, "x 1a ? 0", "X 1A ? 0", {"1A"}},
        Fall{"line_break_separates", false, 6, "1a\n2a", "1A 2A", {"1A", "2A"}},
        Fall{"padded_page_number", false, 6, "01", "01", {""}},
        Fall{"pages_mode", true, 12, "1 12 3", "1 12 3", {" 1", "12", " 3"}},
        Fall{"pages_range", true, 12, "2 - 5", "2 - 5", {" 2", " 3", " 4", " 5"}},
        Fall{"pages_descending", true, 12, "5 - 2", "5 - 2", {" 5", " 2"}},
        Fall{"pages_free_space", true, 12, "+ 2 *", "* 2 *", {"===", " 2", "==="}},
        Fall{"pages_line_id_stays", true, 12, "1a 2", "1A 2", {"1A", " 2"}},
        Fall{"pages_past_project", true, 12, "13 2", " 2", {" 2"}},
        Fall{"pages_junk_gives_entry", true, 12, "xy ?", "XY ?", {"XY", " ?"}},
        Fall{"pages_range_below_one",
             true,
             12,
             "-2000000000 - 2",
             "-2000000000 - 2",
             {"00", " 1", " 2"}}),
    [](const ::testing::TestParamInfo<Fall>& p) { return std::string(p.param.name); });

// FillSeitenBalken puts the cleaned text into the input field and the entries into
// `TSeitenInfo::PDF_Sequenz`. MachSequenzAus ends each entry with "\r"; here " 7" comes back
// although the project has only six pages.
TEST(Sequenz, FillSeitenBalkenSetsTextAreaAndTable) {
  StandardProjekt();
  Document::ZeigeFenster = Document::FUER_ZEILEN;
  // Page 9 lies past the project, so its token is dropped but the blank before it stays: "1B * ".
  Document::FillSeitenBalken("1b + 9");
  EXPECT_EQ(Document::Feld[Document::INPUT_SEQUENZ].Text, "1B * ");
  EXPECT_EQ(TSeitenInfo::PDF_Sequenz, (Entries{"1B", "==="}));
  Document::ZeigeFenster = Document::FUER_SEITEN;
  Document::FillSeitenBalken("3 1");
  EXPECT_EQ(TSeitenInfo::PDF_Sequenz, (Entries{" 3", " 1"}));
  EXPECT_EQ(Document::MachSequenzAus("7"), " 7\r");
  Document::ZeigeFenster = Document::FUER_BEIDES;  // settings only expands like lines
  EXPECT_EQ(Document::MachSequenzAus("3"), "3A\r3B\r");
  EXPECT_EQ(Document::MachSequenzAus("5"), "");
}

// "03" does not match page "3", and page 5 has no lines, so both give an empty string.
TEST(Sequenz, TeilSequenzMatchesThePageTextExactly) {
  StandardProjekt();
  EXPECT_EQ(ErstelleTeilSequenz("3"), "3A\r3B\r");
  EXPECT_EQ(ErstelleTeilSequenz("03"), "");
  EXPECT_EQ(ErstelleTeilSequenz("5"), "");
}

TEST(Sequenz, Checks) {
  StandardProjekt();
  // Only tokens whose page lies past the project go, and the blanks stay: 7 and 70B leave "1  3A
  // ".
  EXPECT_EQ(Document::CheckAufVorhandeneSeiten("1 7 3A 70B"), "1  3A ");
  EXPECT_EQ(Document::CheckAufVorhandeneZeilen("1A 1E 5 *"), "1A  5 *");
}

// With nothing stored, lines mode lists every page, followed by a blank. Once the settings hold
// both keys, lines mode reads "InputZeilen" and pages mode reads "Input".
TEST(Sequenz, InputSequenzPerKindOrAllPages) {
  StandardProjekt(3);
  PDFModusSeiten = 0;
  EXPECT_EQ(ErstelleInputSequenz(), "1 2 3 ");
  ProjektIni->Set("general", "InputZeilen", "2A 1");
  ProjektIni->Set("general", "Input", "3 - 1");
  EXPECT_EQ(ErstelleInputSequenz(), "2A 1");
  PDFModusSeiten = 1;
  EXPECT_EQ(ErstelleInputSequenz(), "3 - 1");
  // BaueProjekt also replaces `ProjektIni`, so the stored keys are gone, and with zero pages the
  // result is empty.
  pdftest::BaueProjekt(0, {});
  EXPECT_EQ(ErstelleInputSequenz(), "");
}

}  // namespace
