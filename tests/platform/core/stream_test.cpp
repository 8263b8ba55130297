/*
 * Tests reading bytes through URLs: plain paths, "zip::" prefixes naming an entry after "//"
 * inside an archive, archives nested by repeating the prefix, and "incbin::" blocks registered in
 * memory. ReadUrlBytes gives the whole content or nothing, OpenUrlReader gives the same bytes in
 * pieces, OpenStream opens files or entries for reading or writing, and CopyFileContents replaces
 * a target file whole. Each test gets a fresh folder holding plain.txt, inner.zip and Scans.zip.
 * The in-memory block is registered once per run and is shared by every test that follows.
 */
#include "platform/core/stream.h"

#include <gtest/gtest.h>

#include "fixtures/scan_dateien.h"
#include "platform/core/files.h"
#include "test_util.h"

using testutil::MakeZip;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

std::string Str(const std::optional<std::vector<uint8_t>>& b) {
  return b ? std::string(b->begin(), b->end()) : std::string("<none>");
}

class StreamTest : public ::testing::Test {
 protected:
  // Runs before each test in a fresh TempDir, so archives written by one test never reach the
  // next. Scans.zip holds a nested archive, a name in a subfolder and a name stored with a
  // backslash.
  void SetUp() override {
    WriteFile(dir / "plain.txt", "plain");
    MakeZip(dir / "inner.zip", {{"x.txt", "inner x"}});
    MakeZip(dir / "Scans.zip", {{"p/Seite1.png", "seite eins"},
                                {"Pfeil.png", "pfeil"},
                                {"inner.zip", ReadFile(dir / "inner.zip")},
                                {"dir\\win.txt", "stored with a backslash"}});
    // A built-in block must live for the rest of the run.
    static const std::string* block = nullptr;
    // The block is built and registered only on the first SetUp of the run. Later tests reuse that
    // registration, whose bytes were built from the first test's inner.zip.
    if (!block) {
      // This scratch folder only serves to build the archive and is removed at the end of the
      // block; the bytes live on in the heap string.
      TempDir d;
      MakeZip(d / "daten.zip",
              {{"Pfeil.png", "arrow"}, {"inner.zip", ReadFile(dir / "inner.zip")}});
      block = new std::string(ReadFile(d / "daten.zip"));
      RegisterIncbin("TestDaten.zip", reinterpret_cast<const uint8_t*>(block->data()),
                     block->size());
    }
  }
  TempDir dir;
};

// Each URL form is checked against the content ReadUrlBytes should give. The scheme prefix and
// entry names match without regard to case, backslashes count as slashes in both the archive path
// and the entry name, and a repeated "zip::" opens an archive inside an archive. A missing entry,
// an empty entry name, a missing archive, a non-archive, a folder and the empty string all give
// nothing.
TEST_F(StreamTest, UrlTable) {
  const std::string d = dir.path();
  const struct {
    std::string url;
    std::string expected;
  } cases[] = {
      {d + "/plain.txt", "plain"},
      {d + "\\plain.txt", "plain"},
      {"zip::" + d + "/Scans.zip//p/Seite1.png", "seite eins"},
      {"ZIP::" + d + "/Scans.zip//P/SEITE1.PNG", "seite eins"},
      {"Zip::" + d + "\\Scans.zip//p\\Seite1.png", "seite eins"},
      {"zip::" + d + "/Scans.zip//dir/WIN.txt", "stored with a backslash"},
      {"zip::/" + d + "//Scans.zip//pfeil.png", "pfeil"},  // doubled slashes in the path
      {"ZIP::Incbin::TestDaten.zip//PFEIL.PNG", "arrow"},
      {"zip::incbin::testdaten.zip//pfeil.png", "arrow"},
      {"zip::zip::" + d + "/Scans.zip//inner.zip//X.TXT", "inner x"},
      {"ZIP::ZIP::Incbin::TestDaten.zip//Inner.zip//x.txt", "inner x"},
      {"zip::" + d + "/Scans.zip//missing.png", "<none>"},
      {"zip::" + d + "/Scans.zip//", "<none>"},
      {"zip::" + d + "/Nowhere.zip//Pfeil.png", "<none>"},
      {"zip::" + d + "/plain.txt//Pfeil.png", "<none>"},  // not an archive
      {"zip::" + d + "/Scans.zip", "<none>"},
      {"ZIP::Incbin::Unknown.zip//Pfeil.png", "<none>"},
      {d + "/missing.txt", "<none>"},
      {d, "<none>"},  // a folder
      {"", "<none>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str(ReadUrlBytes(c.url)), c.expected) << c.url;
  // The incbin name also matches without regard to case, so both spellings reach the same block;
  // the dereferences assume both reads succeed.
  EXPECT_EQ(ReadUrlBytes("Incbin::TestDaten.zip")->size(),
            ReadUrlBytes("INCBIN::testdaten.ZIP")->size());
}

// Entry names of 4095, 4096 and 20000 bytes, each ending in ".png", sit next to a short name and
// must be found exactly.
TEST_F(StreamTest, EntryNamesOfAnyLengthAreFound) {
  for (size_t length : {4095u, 4096u, 20000u}) {
    const std::string name = std::string(length - 4, 'n') + ".png";
    MakeZip(dir / "long.zip", {{"a.png", "a"}, {name, "lang"}});
    EXPECT_EQ(Str(ReadUrlBytes("zip::" + dir / "long.zip//" + name)), "lang") << length;
    // Dropping the first character must miss, so a name that is only the tail of a stored one does
    // not match.
    EXPECT_EQ(Str(ReadUrlBytes("zip::" + dir / "long.zip//" + name.substr(1))), "<none>");
  }
}

// With two entries differing only in case, an exact spelling picks its own entry; a spelling that
// matches neither exactly still resolves, here to "lower".
TEST_F(StreamTest, ExactNamePreferredOverCaseBlindMatch) {
  MakeZip(dir / "two.zip", {{"a.txt", "lower"}, {"A.txt", "upper"}});
  EXPECT_EQ(Str(ReadUrlBytes("zip::" + dir / "two.zip//A.txt")), "upper");
  EXPECT_EQ(Str(ReadUrlBytes("zip::" + dir / "two.zip//a.txt")), "lower");
  EXPECT_EQ(Str(ReadUrlBytes("zip::" + dir / "two.zip//a.TXT")), "lower");
}

TEST_F(StreamTest, NamesWrittenInCodePage437AreFoundByTheirUtf8Form) {
  // minizip stores names as given and without the UTF-8 flag, as old Windows tools do.
  MakeZip(dir / "win.zip", {{"Noten/Seite\x81.png", "cp437"}, {"\xC3\xA4.png", "utf8"}});
  // Looked up here by the UTF-8 spelling the test pairs with the stored bytes, and on the next
  // line by the stored bytes themselves; a name already stored as UTF-8 is found as is.
  EXPECT_EQ(Str(ReadUrlBytes("zip::" + dir / "win.zip//Noten/Seite\xC3\xBC.png")), "cp437");
  EXPECT_EQ(Str(ReadUrlBytes("zip::" + dir / "win.zip//Noten/Seite\x81.png")), "cp437");
  EXPECT_EQ(Str(ReadUrlBytes("zip::" + dir / "win.zip//\xC3\xA4.png")), "utf8");
}

TEST_F(StreamTest, DamagedArchivesGiveNothing) {
  const std::string payload(20000, 'q');
  MakeZip(dir / "good.zip", {{"big.txt", payload + "tail"}});
  const std::string good = ReadFile(dir / "good.zip");
  // ASSERT so that the damaged cases below are judged only against an archive known to read.
  ASSERT_EQ(Str(ReadUrlBytes("zip::" + dir / "good.zip//big.txt")), payload + "tail");

  // Cut short, and a byte of the compressed data changed (the CRC no longer matches).
  for (size_t cut : {size_t(10), size_t(40), good.size() / 2, good.size() - 10}) {
    // The cut 10 bytes before the end breaks the 22-byte end-of-central-directory record that a
    // ZIP reader locates first. The shorter cuts leave only part of the first entry.
    WriteFile(dir / "bad.zip", good.substr(0, cut));
    EXPECT_FALSE(ReadUrlBytes("zip::" + dir / "bad.zip//big.txt")) << cut;
  }
  std::string flipped = good;
  flipped[45] ^= 0x55;  // inside the deflated data after the 30 + 7 byte local header
  WriteFile(dir / "bad.zip", flipped);
  EXPECT_FALSE(ReadUrlBytes("zip::" + dir / "bad.zip//big.txt"));
  // The same damage inside a nested archive.
  MakeZip(dir / "outer.zip", {{"bad.zip", flipped}});
  // The outer archive is intact, so the failure must come from the inner entry's check and pass up
  // through both levels.
  EXPECT_FALSE(ReadUrlBytes("zip::zip::" + dir / "outer.zip//bad.zip//big.txt"));
}

// In 120 rounds, one to three bytes of a valid archive are replaced. A read may fail or succeed
// but must not crash, and a success must give the full entry. The lower-case entry name also
// exercises the case-blind lookup.
TEST_F(StreamTest, RandomDamageNeverCrashes) {
  MakeZip(dir / "good.zip", {{"a/Seite1.png", std::string(3000, 'a') + "xyz"}, {"b.txt", "b"}});
  const std::string good = ReadFile(dir / "good.zip");
  // Xorshift with a fixed seed, so every run damages the same bytes.
  uint64_t state = 99;
  auto next = [&] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int round = 0; round < 120; ++round) {
    std::string bad = good;
    // 1 + next() % 3 gives the one to three changes; positions and new values come from further
    // draws.
    for (int k = 1 + int(next() % 3); k > 0; --k) bad[next() % bad.size()] = char(next());
    WriteFile(dir / "bad.zip", bad);
    const auto bytes = ReadUrlBytes("zip::" + dir / "bad.zip//a/seite1.png");
    if (bytes) {
      EXPECT_EQ(bytes->size(), 3003u);  // the CRC vouches for what is read
    }
  }
}

// The last two arguments of OpenStream act as read and write flags here: (0, 1) writes, (1, 0)
// reads, and an archive entry refuses (1, 1).
TEST_F(StreamTest, StreamsReadWriteAndRefuse) {
  auto w = OpenStream(dir / "out.bin", 0, 1);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->Write("abc", 3), 3u);
  // CloseStream leaves the passed pointer empty, as the next check shows.
  CloseStream(w);
  EXPECT_FALSE(w);
  auto r = OpenStream(dir / "out.bin", 1, 0);
  ASSERT_TRUE(r);
  // Zeroed so that the three bytes read form a terminated string for EXPECT_STREQ.
  char buf[8] = {};
  EXPECT_EQ(r->Read(buf, sizeof buf), 3u);
  EXPECT_STREQ(buf, "abc");
  EXPECT_TRUE(r->Ok());

  auto z = OpenStream("zip::" + dir / "Scans.zip//pfeil.png", 1, 0);
  ASSERT_TRUE(z);
  // Asking for 8 bytes from a 5-byte entry gives 5, the count actually read.
  EXPECT_EQ(z->Read(buf, sizeof buf), 5u);
  EXPECT_EQ(std::string(buf, 5), "pfeil");

  EXPECT_FALSE(OpenStream("zip::" + dir / "Scans.zip//pfeil.png", 1, 1));  // read-only
  // Writing into a folder that does not exist, opening a folder and reading a missing file all
  // give a null stream.
  EXPECT_FALSE(OpenStream(dir / "no/such/folder/x.bin", 0, 1));
  EXPECT_FALSE(OpenStream(dir.path(), 1, 0));
  EXPECT_FALSE(OpenStream(dir / "missing.bin", 1, 0));

  EXPECT_TRUE(IsArchiveUrl("ZIP::a.zip//b"));
  EXPECT_TRUE(IsArchiveUrl("incbin::Daten.zip"));
  // The prefix counts only at the start of the URL; "zip::" inside a path is not a scheme.
  EXPECT_FALSE(IsArchiveUrl("/home/a/zip::b"));
}

// Everything a reader gives, or "<failed>" when a read fails.
std::string ReadAll(TUrlReader& r, size_t piece) {
  std::string out;
  std::vector<char> buf(piece);
  for (;;) {
    // A negative count is a failure and ends the read at once; zero means the reader is at the
    // end.
    const int64_t n = r.Read(buf.data(), buf.size());
    if (n < 0) return "<failed>";
    if (n == 0) return out;
    out.append(buf.data(), size_t(n));
  }
}

// Five sources, from a plain file to an entry in a nested archive and a whole in-memory block, are
// read in pieces of 1, 3 and 65536 bytes. Each must give exactly what ReadUrlBytes gives, and Size
// must match before any read.
TEST_F(StreamTest, ReadersGiveWhatReadUrlBytesGivesInAnyPieces) {
  const std::string d = dir.path();
  for (const std::string& url :
       {d + "/plain.txt", "zip::" + d + "/Scans.zip//P/SEITE1.PNG",
        "zip::zip::" + d + "/Scans.zip//inner.zip//x.txt", std::string("incbin::TestDaten.zip"),
        std::string("ZIP::Incbin::TestDaten.zip//pfeil.png")}) {
    for (size_t piece : {size_t(1), size_t(3), size_t(1 << 16)}) {
      // A fresh reader for each piece size, because a reader only moves forward.
      auto r = OpenUrlReader(url);
      ASSERT_TRUE(r) << url;
      EXPECT_EQ(r->Size(), ReadUrlBytes(url)->size()) << url;
      EXPECT_EQ(ReadAll(*r, piece), Str(ReadUrlBytes(url))) << url << " " << piece;
      EXPECT_EQ(r->Read(nullptr, 0), 0);  // stays at the end
    }
  }
  // Sources that ReadUrlBytes rejects give no reader at all, rather than one that fails on its
  // first read.
  for (const std::string& url : {d + "/missing.txt", d, "zip::" + d + "/Scans.zip//missing.png",
                                 "zip::" + d + "/plain.txt//x", std::string("incbin::Nichts")})
    EXPECT_FALSE(OpenUrlReader(url)) << url;
}

// An entry is vouched for only by its end: a reader fails on damaged data, on a size claim
// that the data do not meet, and on a wrong checksum, and keeps failing afterwards.
TEST_F(StreamTest, EntryReadersFailOnDamagedOrLyingEntries) {
  const std::string inhalt(300000, 'x');
  // As used here, mehr.png and weniger.png claim 400000 and 1000 bytes for 300000 bytes of data,
  // and nullen.png follows its four bytes with 64 MiB of zeros.
  ASSERT_TRUE(fixtures::MacheZip(dir / "l.zip", {{"echt.png", inhalt},
                                                 {"mehr.png", inhalt, 0, 400000},
                                                 {"weniger.png", inhalt, 0, 1000},
                                                 {"nullen.png", "kopf", 64u << 20}}));
  auto echt = OpenUrlReader("zip::" + dir / "l.zip//echt.png");
  ASSERT_TRUE(echt);
  EXPECT_EQ(ReadAll(*echt, 4096), inhalt);
  for (const char* name : {"mehr.png", "weniger.png"}) {
    auto r = OpenUrlReader("zip::" + dir / "l.zip//" + name);
    ASSERT_TRUE(r) << name;
    EXPECT_EQ(ReadAll(*r, 4096), "<failed>") << name;
    char c;
    // After a failure, a further read gives -1 again rather than 0, so a caller cannot mistake it
    // for a clean end.
    EXPECT_EQ(r->Read(&c, 1), -1) << name;
  }
  // 64 MB of zeros from a small archive arrive whole, their checksum intact.
  auto nullen = OpenUrlReader("zip::" + dir / "l.zip//nullen.png");
  ASSERT_TRUE(nullen);
  // Size reports the four-byte head plus the zeros before any of them are read.
  EXPECT_EQ(nullen->Size(), 4 + (64u << 20));
  std::vector<char> buf(1 << 20);
  uint64_t gelesen = 0;
  bool nurNullen = true;
  // Reads 1 MiB at a time; the zero check skips the first four bytes of the first read, which are
  // the head.
  for (int64_t n; (n = nullen->Read(buf.data(), buf.size())) > 0; gelesen += uint64_t(n))
    for (int64_t i = gelesen == 0 ? 4 : 0; i < n; ++i) nurNullen &= buf[size_t(i)] == 0;
  EXPECT_EQ(gelesen, nullen->Size());
  EXPECT_TRUE(nurNullen);
  // An archive under 1 MiB on disk shows that the zeros were stored compressed and expanded while
  // reading.
  EXPECT_LT(std::filesystem::file_size(dir / "l.zip"), 1u << 20);

  std::string flipped = ReadFile(dir / "l.zip");
  flipped[60] ^= 0x55;  // inside the first entry's deflated data
  WriteFile(dir / "kaputt.zip", flipped);
  auto r = OpenUrlReader("zip::" + dir / "kaputt.zip//echt.png");
  // The reader still opens, because damage in the data shows only once it is read.
  ASSERT_TRUE(r);
  EXPECT_EQ(ReadAll(*r, 4096), "<failed>");
}

// A copy goes through a temporary file: a failure on the way leaves no file behind and
// does not touch the file it was meant to replace.
TEST_F(StreamTest, CopiesAreWholeOrNothing) {
  // luege.png claims 5 MiB for the same 3 MiB of data.
  const std::string inhalt(3 << 20, 'k');
  ASSERT_TRUE(
      fixtures::MacheZip(dir / "c.zip", {{"gut.png", inhalt}, {"luege.png", inhalt, 0, 5 << 20}}));
  ASSERT_EQ(CopyFileContents("zip::" + dir / "c.zip//gut.png", dir / "gut.png"), 1);
  // EXPECT_TRUE on == keeps a failure from printing two 3 MiB strings.
  EXPECT_TRUE(ReadFile(dir / "gut.png") == inhalt);
  ASSERT_EQ(CopyFileContents(dir / "gut.png", dir / "kopie.png"), 1);
  EXPECT_TRUE(ReadFile(dir / "kopie.png") == inhalt);

  WriteFile(dir / "alt.png", "alt");
  // Three copies fail in turn: on a size claim found wrong only at the end, on a missing entry,
  // and on a target folder that does not exist. The existing alt.png must keep its old contents
  // through all three.
  EXPECT_EQ(CopyFileContents("zip::" + dir / "c.zip//luege.png", dir / "alt.png"), 0);
  EXPECT_EQ(CopyFileContents("zip::" + dir / "c.zip//fehlt.png", dir / "alt.png"), 0);
  EXPECT_EQ(CopyFileContents(dir / "gut.png", dir / "kein/ordner.png"), 0);
  EXPECT_EQ(ReadFile(dir / "alt.png"), "alt");
  size_t dateien = 0;
  // No temporary file from the failed copies may remain in the folder.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    ++dateien;
    EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  }
  EXPECT_EQ(dateien, 7u);  // plain.txt, inner.zip, Scans.zip, c.zip, gut, kopie, alt
}

}  // namespace
