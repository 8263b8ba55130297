/*
 * Tests for the path and file helpers, run against real files in a folder that TempDir creates for
 * each test and whose `/` operator builds paths inside it. Saves go through a temporary file named
 * from the target plus ".tmp" and a six-character suffix, and only a successful end replaces the
 * target. The same lock that TFileLock takes also guards those temporaries, so
 * RemoveStaleSaveTemps and a second process started through the fixtures both see which files are
 * still in use. Several tests check errno, the return codes 0/1 and the folder listing after
 * failures, so no half-written file is left behind.
 */
#include "platform/core/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fixtures/volle_platte.h"
#include "fixtures/zweite_instanz.h"
#include "platform/core/stream.h"
#include "test_util.h"

using testutil::MakeZip;
using testutil::ReadFile;
using testutil::TempDir;
using testutil::WriteFile;

namespace {

// Expected PathExtension, PathBaseName, PathFileName, PathWithoutExtension and PathDirectory
// results for each path.
TEST(PathParts, Table) {
  const struct {
    const char* path;
    const char* ext;
    const char* base;
    const char* file;
    const char* noExt;
    const char* dir;
  } cases[] = {
      {"a/b.png", "png", "b", "b.png", "a/b", "a"},
      {"/x/y/Seite12.tiff", "tiff", "Seite12", "Seite12.tiff", "/x/y/Seite12", "/x/y"},
      {"C:\\Noten\\scan.1.TIF", "TIF", "scan.1", "scan.1.TIF", "C:/Noten/scan.1", "C:/Noten"},
      {"a.dir/file", "", "file", "file", "a.dir/file", "a.dir"},
      {"name", "", "name", "name", "name", ""},
      {"folder/", "", "", "", "folder/", "folder"},
      {"a/.hidden", "hidden", "", ".hidden", "a/", "a"},
      {"", "", "", "", "", ""},
  };
  // Backslashes separate like slashes and come back as slashes; only the last dot splits off the
  // extension; a trailing slash leaves an empty file name; a leading dot makes the whole name an
  // extension.
  for (const auto& c : cases) {
    EXPECT_EQ(PathExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(PathBaseName(c.path), c.base) << c.path;
    EXPECT_EQ(PathFileName(c.path), c.file) << c.path;
    EXPECT_EQ(PathWithoutExtension(c.path), c.noExt) << c.path;
    EXPECT_EQ(PathDirectory(c.path), c.dir) << c.path;
  }
}

TEST(Files, KindsSizesAndFolders) {
  TempDir dir;
  WriteFile(dir / "f.txt", "12345");
  // FileKind codes: 0 nothing there, 1 file, 2 folder.
  EXPECT_EQ(FileKind(dir / "f.txt"), 1);
  EXPECT_EQ(FileKind(dir.path()), 2);
  EXPECT_EQ(FileKind(dir / "none"), 0);
  EXPECT_EQ(PathExists(dir / "f.txt"), 1);
  EXPECT_EQ(PathExists(dir / "none"), 0);
  EXPECT_EQ(FileByteSize(dir / "f.txt"), 5);
  EXPECT_EQ(FileByteSize(dir / "none"), -1);
  EXPECT_GT(FileTimestamp(dir / "f.txt"), 1600000000);
  EXPECT_EQ(FileTimestamp(dir / "none"), 0);

  // With 0 as second argument missing parent folders make the call fail; with 1 they are created,
  // and backslashes separate here as well.
  EXPECT_EQ(MakeDirectory(dir / "a/b/c", 0), 0);
  EXPECT_EQ(MakeDirectory(dir / "a\\b\\c", 1), 1);
  EXPECT_EQ(FileKind(dir / "a/b/c"), 2);
  // An existing folder counts as success, but an existing file in the way fails.
  EXPECT_EQ(MakeDirectory(dir / "a", 0), 1);  // exists already
  EXPECT_EQ(MakeDirectory(dir / "f.txt", 1), 0);
  WriteFile(dir / "a/b/c/x.txt", "x");

  // With 0 only an empty folder is removed; with 1 the folder goes with all it contains.
  EXPECT_EQ(RemoveDirectory(dir / "a", 0), 0);  // not empty
  EXPECT_EQ(FileKind(dir / "a/b/c/x.txt"), 1);
  EXPECT_EQ(RemoveDirectory(dir / "f.txt", 1), 0);  // a file is no folder
  EXPECT_EQ(FileKind(dir / "f.txt"), 1);
  EXPECT_EQ(RemoveDirectory(dir / "a", 1), 1);
  EXPECT_EQ(FileKind(dir / "a"), 0);

  // RemoveFile refuses a folder.
  EXPECT_EQ(RemoveFile(dir.path()), 0);
  EXPECT_EQ(RemoveFile(dir / "f.txt"), 1);
  EXPECT_EQ(FileKind(dir / "f.txt"), 0);

  WriteFile(dir / "1", "");
  WriteFile(dir / "2", "");
  auto names = ListDirectory(dir.path());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"1", "2"}));
  // Asked with 0 as second argument, the same folder of two files yields four entries.
  EXPECT_EQ(ListDirectory(dir.path(), 0).size(), 4u);
  // A missing folder gives an empty list, not an error.
  EXPECT_TRUE(ListDirectory(dir / "none").empty());
}

TEST(Files, RenameNeverReplaces) {
  TempDir dir;
  WriteFile(dir / "old.png", "old");
  WriteFile(dir / "taken.png", "taken");
  // An existing target makes the rename fail and leaves both files untouched.
  EXPECT_EQ(RenamePath(dir / "old.png", dir / "taken.png"), 0);
  EXPECT_EQ(ReadFile(dir / "old.png"), "old");
  EXPECT_EQ(ReadFile(dir / "taken.png"), "taken");
  EXPECT_EQ(RenamePath(dir / "old.png", dir / "new.png"), 1);
  EXPECT_EQ(FileKind(dir / "old.png"), 0);
  EXPECT_EQ(ReadFile(dir / "new.png"), "old");
  EXPECT_EQ(RenamePath(dir / "missing", dir / "other"), 0);
  // Folders too, and an empty folder is not replaced either.
  MakeDirectory(dir / "p1");
  MakeDirectory(dir / "p2");
  // The empty folder p2 blocks the rename just as a file would.
  EXPECT_EQ(RenamePath(dir / "p1", dir / "p2"), 0);
  EXPECT_EQ(RenamePath(dir / "p1", dir / "p3"), 1);

  // ReplaceFile, unlike RenamePath, overwrites the target and moves the source away.
  EXPECT_EQ(ReplaceFile(dir / "new.png", dir / "taken.png"), 1);
  EXPECT_EQ(ReadFile(dir / "taken.png"), "old");
  EXPECT_EQ(FileKind(dir / "new.png"), 0);
}

TEST(Files, SaveAtomicAndCopy) {
  TempDir dir;
  ASSERT_EQ(SaveFileAtomic(dir / "c.ini", "one"), 1);
  ASSERT_EQ(SaveFileAtomic(dir / "c.ini", "two"), 1);
  EXPECT_EQ(ReadFile(dir / "c.ini"), "two");
  // The temporary file is gone after each successful save.
  EXPECT_EQ(ListDirectory(dir.path()).size(), 1u);  // no temporary file left
  // A missing parent folder makes the save fail.
  EXPECT_EQ(SaveFileAtomic(dir / "none/c.ini", "x"), 0);

  MakeZip(dir / "s.zip", {{"Anleitung.pdf", "%PDF"}});
  // The source may be an archive URL, "ZIP::" + path + "//" + member, with the member matched
  // regardless of case.
  EXPECT_EQ(CopyFileContents("ZIP::" + dir / "s.zip//anleitung.PDF", dir / "m.pdf"), 1);
  EXPECT_EQ(ReadFile(dir / "m.pdf"), "%PDF");
  EXPECT_EQ(CopyFileContents(dir / "c.ini", dir / "d.ini"), 1);
  EXPECT_EQ(ReadFile(dir / "d.ini"), "two");
  EXPECT_EQ(CopyFileContents(dir / "missing", dir / "e.ini"), 0);
  // A failed copy creates no target.
  EXPECT_EQ(FileKind(dir / "e.ini"), 0);
  EXPECT_EQ(CopyFileContents(dir / "c.ini", dir / "none/e.ini"), 0);
}

TEST(Files, SaveAtomicPieceByPiece) {
  TempDir dir;
  ASSERT_EQ(SaveFileAtomic(dir / "p.pdf", "old"), 1);
  // Pieces one after another; a piece may be as large as the caller likes.
  const std::vector<std::string> pieces = {"%PDF", std::string(100000, 'x'), "%%EOF"};
  size_t i = 0;
  EXPECT_EQ(SaveFileAtomicPieces(dir / "p.pdf",
                                 [&](std::string_view& piece) {
                                   // Pieces are pulled until the callback yields an empty one;
                                   // returning true each time lets the save complete.
                                   piece = i < pieces.size() ? std::string_view(pieces[i++]) : "";
                                   return true;
                                 }),
            1);
  EXPECT_EQ(ReadFile(dir / "p.pdf"), pieces[0] + pieces[1] + pieces[2]);
  // Bytes that cannot be had halfway: the old file stays, no temporary file is left.
  i = 0;
  EXPECT_EQ(SaveFileAtomicPieces(dir / "p.pdf",
                                 [&](std::string_view& piece) {
                                   piece = "part";
                                   // The third call returns false, which abandons the save, so it
                                   // returns 0.
                                   return i++ < 2;
                                 }),
            0);
  EXPECT_EQ(ReadFile(dir / "p.pdf"), pieces[0] + pieces[1] + pieces[2]);
  EXPECT_EQ(ListDirectory(dir.path()).size(), 1u);
}

// A failed save tells why through errno, and leaves the old file and no temporary file.
TEST(Files, SaveAtomicTellsWhyAndMayKeepAFileThatIsThere) {
  TempDir dir;
  // Hands `inhalt` over once, then an empty piece to end; ersetze says whether an existing file
  // may be replaced.
  const auto speichere = [](const std::string& pfad, const std::string& inhalt, bool ersetze) {
    bool gegeben = false;
    return SaveFileAtomicPieces(
        pfad,
        [&](std::string_view& stueck) {
          stueck = gegeben ? std::string_view() : std::string_view(inhalt);
          gegeben = true;
          return true;
        },
        ersetze);
  };
  ASSERT_EQ(SaveFileAtomic(dir / "a.png", "alt"), 1);
  std::filesystem::create_directory(dir / "ordner.png");
  const struct {
    const char* name;
    std::string pfad;
    bool ersetze;
    int fehler;
  } faelle[] = {
      {"a folder there", dir / "ordner.png", true, EISDIR},
      {"no such folder", dir / "fehlt/a.png", true, ENOENT},
      {"a file there, not to be replaced", dir / "a.png", false, EEXIST},
  };
  for (const auto& f : faelle) {
    SCOPED_TRACE(f.name);
    // Cleared first, so that a value left from earlier calls cannot pass the check.
    errno = 0;
    EXPECT_EQ(speichere(f.pfad, "neu", f.ersetze), 0);
    EXPECT_EQ(errno, f.fehler);
  }
  {
    // While VollePlatte exists the save is expected to fail with EFBIG; it is destroyed at the end
    // of the block, before the later checks.
    const fixtures::VollePlatte voll;
    errno = 0;
    EXPECT_EQ(speichere(dir / "a.png", "neu", true), 0);
    EXPECT_EQ(errno, EFBIG);
  }
  EXPECT_EQ(ReadFile(dir / "a.png"), "alt");
  std::vector<std::string> da = ListDirectory(dir.path());
  std::sort(da.begin(), da.end());
  // Every failed save above removed its temporary file.
  EXPECT_EQ(da, (std::vector<std::string>{"a.png", "ordner.png"})) << "no temporary file left";
  // With ersetze false a save still succeeds where no file exists yet.
  EXPECT_EQ(speichere(dir / "b.png", "neu", false), 1);
  EXPECT_EQ(ReadFile(dir / "b.png"), "neu");
}

TEST(Files, LockHeldByOneAndDroppedWithItsProcess) {
  TempDir dir;
  const std::string path = dir / "projekt.lock";
  {
    TFileLock first(path);
    EXPECT_EQ(first.status(), TFileLock::kLocked);
    // The lock file is created empty.
    EXPECT_EQ(FileByteSize(path), 0);
    // A second object on the same path reports kHeldElsewhere, so the lock belongs to each object
    // and not to the process.
    TFileLock second(path);  // another holder within the same process counts as well
    EXPECT_EQ(second.status(), TFileLock::kHeldElsewhere);
  }
  // The temporary object is destroyed at the end of this statement and releases the lock again.
  EXPECT_EQ(TFileLock(path).status(), TFileLock::kLocked);  // released with the object

  // Another process holds it until it is killed; the system drops it then.
  const pid_t child = fixtures::ZweiteInstanz(path);
  ASSERT_GT(child, 0);
  EXPECT_EQ(TFileLock(path).status(), TFileLock::kHeldElsewhere);
  fixtures::BeendeZweiteInstanz(child);
  EXPECT_EQ(TFileLock(path).status(), TFileLock::kLocked);

  // Taken by this process, the child cannot have it.
  {
    TFileLock mine(path);
    ASSERT_EQ(mine.status(), TFileLock::kLocked);
    // The child cannot take the lock, and ZweiteInstanz reports that as -1.
    EXPECT_EQ(fixtures::ZweiteInstanz(path), -1);
  }
  // A missing parent folder gives kUnavailable.
  EXPECT_EQ(TFileLock(dir / "no/folder/projekt.lock").status(), TFileLock::kUnavailable);
}

// Whether each descriptor this process has open on a file whose path begins with `anfang`
// closes when a program is started from here (FD_CLOEXEC).
std::vector<bool> SchliessenBeimStart(const std::string& anfang) {
  std::vector<bool> out;
  // Each entry of /proc/self/fd is named by a descriptor number and links to the path of what it
  // has open.
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string ziel = std::filesystem::read_symlink(e.path(), ec).string();
    // rfind(anfang, 0) tests for a prefix; links that cannot be read are skipped.
    if (ec || ziel.rfind(anfang, 0) != 0) continue;
    const int flags = ::fcntl(std::stoi(e.path().filename().string()), F_GETFD);
    // Descriptors whose flags cannot be read are left out.
    if (flags >= 0) out.push_back((flags & FD_CLOEXEC) != 0);
  }
  return out;
}

// A program started while a file is open (the PDF viewer, during a save) gets none of our
// descriptors, and so none of the locks they carry.
TEST(Files, NoDescriptorIsHandedToProgramsStartedMeanwhile) {
  TempDir dir;
  // Made canonical because the /proc links show resolved paths, which a symlinked temporary folder
  // would otherwise never match.
  const std::string ziel = std::filesystem::canonical(dir.path()).string() + "/";
  std::vector<bool> beimSpeichern;
  EXPECT_EQ(SaveFileAtomicPieces(ziel + "p.pdf",
                                 [&](std::string_view& piece) {
                                   // Measured at the first call, while the temporary file is open.
                                   if (beimSpeichern.empty())
                                     beimSpeichern = SchliessenBeimStart(ziel + "p.pdf.tmp");
                                   // With the two expected descriptors found, the save gets "%PDF"
                                   // once and then ends.
                                   piece = beimSpeichern.size() > 1 ? "" : "%PDF";
                                   return true;
                                 }),
            1);
  // Both descriptors on the temporary file, its own and the one holding its lock, must close on
  // exec.
  EXPECT_EQ(beimSpeichern, std::vector<bool>(2, true))
      << "the temporary file and the descriptor that keeps it locked";

  {
    TFileLock sperre(ziel + "projekt.lock");
    ASSERT_EQ(sperre.status(), TFileLock::kLocked);
    EXPECT_EQ(SchliessenBeimStart(ziel + "projekt.lock"), std::vector<bool>{true});
  }
  const struct {
    const char* was;
    int lesen, schreiben;
  } arten[] = {{"read", 1, 0}, {"written", 0, 1}, {"read and written", 1, 1}};
  for (const auto& art : arten) {
    SCOPED_TRACE(art.was);
    // Each way of opening must leave exactly one descriptor on the file, closing on exec; the
    // stream stays open until the end of the iteration.
    TStreamPtr strom = OpenStream(ziel + "p.pdf", art.lesen, art.schreiben);
    ASSERT_NE(strom, nullptr);
    EXPECT_EQ(SchliessenBeimStart(ziel + "p.pdf"), std::vector<bool>{true});
  }
}

// Temporary files of saves into a folder: what a killed save left goes when the next looks,
// nothing else does. A save's name is the file's own + ".tmp" + six letters or digits.
TEST(Files, StaleSaveTempsGoAndNothingElse) {
  TempDir dir;
  // Backdates the file by two hours, beyond the age limit of 60 passed below.
  const auto alt = [&](const std::string& name, const std::string& inhalt) {
    WriteFile(dir / name, inhalt);
    std::filesystem::last_write_time(
        dir / name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  };
  // Removed: a matching name, a file no longer modified, and content that begins with "%PDF-" or,
  // when short, is a start of it (empty, "%PD").
  const std::vector<std::string> weg = {"Stück.pdf.tmpAb12Cd", "leer.pdf.tmp000000",
                                        "kurz.pdf.tmpZZZZZZ"};
  alt(weg[0], "%PDF-1.4\n" + std::string(1000, 'x'));
  alt(weg[1], "");     // killed before its first byte
  alt(weg[2], "%PD");  // or after its first few
  // Kept: other content (notiz), no temporary suffix, suffixes of five or seven characters or with
  // a '-', an empty stem, another extension, and unrelated files.
  for (const std::string name :
       {"notiz.pdf.tmpAb12Cd", "Stück.pdf", "a.pdf.tmpAb12C", "a.pdf.tmpAb12Cde", "a.pdf.tmpAb-2Cd",
        ".pdf.tmpAb12Cd", "c.ini.tmpAb12Cd", "ziel.txt"})
    alt(name, name == "notiz.pdf.tmpAb12Cd" ? "Meine Notizen" : "%PDF-1.4");
  // Not backdated, so it is younger than the age limit and stays.
  WriteFile(dir / "frisch.pdf.tmpAb12Cd", "%PDF-1.4");  // a save that may have just begun
  // A folder and a symbolic link with matching names are never removed.
  std::filesystem::create_directory(dir / "ordner.pdf.tmpAAAAAA");
  std::filesystem::create_symlink(dir / "ziel.txt", dir / "link.pdf.tmpBBBBBB");
  // A save of another program that still runs: it holds the lock of its file.
  alt("laeuft.pdf.tmpCCCCCC", "%PDF-1.4");
  // The child holds the lock of the temporary file itself, which keeps it from removal.
  const pid_t laeuft = fixtures::ZweiteInstanz(dir / "laeuft.pdf.tmpCCCCCC");
  ASSERT_GT(laeuft, 0);

  EXPECT_EQ(RemoveStaleSaveTemps(dir.path(), ".pdf", "%PDF-", 60), 3);
  std::vector<std::string> da = ListDirectory(dir.path());
  std::sort(da.begin(), da.end());
  const std::vector<std::string> bleiben = {
      ".pdf.tmpAb12Cd",     "Stück.pdf",           "a.pdf.tmpAb-2Cd",      "a.pdf.tmpAb12C",
      "a.pdf.tmpAb12Cde",   "c.ini.tmpAb12Cd",     "frisch.pdf.tmpAb12Cd", "laeuft.pdf.tmpCCCCCC",
      "link.pdf.tmpBBBBBB", "notiz.pdf.tmpAb12Cd", "ordner.pdf.tmpAAAAAA", "ziel.txt"};
  EXPECT_EQ(da, bleiben);

  // Once that program has ended, its file is a leftover too.
  fixtures::BeendeZweiteInstanz(laeuft);
  // Now the child's file goes, and the link's target keeps its content.
  EXPECT_EQ(RemoveStaleSaveTemps(dir.path(), ".pdf", "%PDF-", 60), 1);
  EXPECT_EQ(FileKind(dir / "laeuft.pdf.tmpCCCCCC"), 0);
  EXPECT_EQ(ReadFile(dir / "ziel.txt"), "%PDF-1.4");

  // A save of this process holds its file to the end, however young an age is asked for.
  std::filesystem::remove(dir / "frisch.pdf.tmpAb12Cd");
  int gesehen = -1;
  size_t i = 0;
  // During its own save, even an age limit of 0 removes nothing: the process holds its temporary
  // file's lock.
  EXPECT_EQ(SaveFileAtomicPieces(dir / "s.pdf",
                                 [&](std::string_view& stueck) {
                                   if (i == 1)
                                     gesehen = RemoveStaleSaveTemps(dir.path(), ".pdf", "%PDF-", 0);
                                   stueck = i++ == 0 ? "%PDF-1.4" : "";
                                   return true;
                                 }),
            1);
  EXPECT_EQ(gesehen, 0);
  EXPECT_EQ(ReadFile(dir / "s.pdf"), "%PDF-1.4");
}

// checkUtf8 decides whether text without a byte-order mark is tested for valid UTF-8. A UTF-8 mark
// is dropped; UTF-16 marks of either byte order are converted to UTF-8, surrogate pairs included;
// text that fails the test, or is not tested, is read as Latin-1, overlong sequences counting as
// invalid.
TEST(Files, LoadTextFileEncodings) {
  TempDir dir;
  const struct {
    std::string bytes;
    int checkUtf8;
    std::string text;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "01=Gr\xC3\xBC\xC3\x9F"
       "e\r\n",
       1,
       "01=Gr\xC3\xBC\xC3\x9F"
       "e\r\n"},
      {std::string("\xFF\xFE"
                   "A\0\xE4\0=\0",
                   8),
       1, "A\xC3\xA4="},                                          // UTF-16 LE
      {std::string("\xFE\xFF\0A\0\xE4\0=", 8), 1, "A\xC3\xA4="},  // UTF-16 BE
      {std::string("\xFF\xFE"
                   "\x3D\xD8\x9D\xDE",
                   6),
       1, "\xF0\x9F\x9A\x9D"},                                    // surrogates
      {"Sch\xC3\xB6n", 1, "Sch\xC3\xB6n"},                        // UTF-8
      {"Sch\xF6n \xE4\xDF", 1, "Sch\xC3\xB6n \xC3\xA4\xC3\x9F"},  // Latin-1
      {"Sch\xC3\xB6n", 0, "Sch\xC3\x83\xC2\xB6n"},                // not tested for UTF-8: Latin-1
      {"\xC0\xAF overlong", 1, "\xC3\x80\xC2\xAF overlong"},
      // A byte-order mark says UTF-8: valid sequences stay, stray bytes are read as Latin-1.
      {"\xEF\xBB\xBF"
       "Gr\xC3\xBC\xDF"
       "e \x80\xED\xA0\x80\xE2\x82",
       1,
       "Gr\xC3\xBC\xC3\x9F"
       "e \xC2\x80\xC3\xAD\xC2\xA0\xC2\x80\xC3\xA2\xC2\x82"},
      {"", 1, ""},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "t.txt", c.bytes);
    const auto text = LoadTextFile(dir / "t.txt", c.checkUtf8);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, c.text) << c.bytes;
  }
  // A missing file gives an empty result.
  EXPECT_FALSE(LoadTextFile(dir / "missing.txt"));
}

// Points HOME and the XDG variables at a temporary folder for one test.
class UserDirs : public ::testing::Test {
 protected:
  // Saves and unsets all three variables, then sets only HOME, so the XDG defaults apply unless a
  // test sets them.
  void SetUp() override {
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* old = std::getenv(v);
      saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(v);
    }
    ::setenv("HOME", home.path().c_str(), 1);
  }
  // Restores each saved value, unsetting variables that had none.
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  TempDir home;

 private:
  // Names are string literals, so the stored pointers stay valid.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(UserDirs, FromHomeAndXdg) {
  // Without XDG variables, both folders derive from HOME.
  EXPECT_EQ(UserAppDataDir(), home / ".local/share");
  EXPECT_EQ(UserDocumentsDir(), home / "Documents");

  MakeDirectory(home / ".config", 1);
  // $HOME inside user-dirs.dirs is expanded to the home folder.
  WriteFile(home / ".config/user-dirs.dirs",
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(UserDocumentsDir(), home / "Dokumente");

  ::setenv("XDG_DATA_HOME", (home / "data/").c_str(), 1);
  EXPECT_EQ(UserAppDataDir(), home / "data");
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  EXPECT_EQ(UserAppDataDir(), home / ".local/share");
}

}  // namespace
