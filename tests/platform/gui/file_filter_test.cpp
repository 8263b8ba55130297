// The extension filter of the file requesters.

#include "platform/gui/file_filter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/gui/qt_services.h"

namespace {

// The spec is split at the colon into a name and a comma list. The expectation shows blanks and a
// leading dot dropped, the case lowered and the empty entry after the last comma skipped, so
// ".TIFF" yields "tiff". A spec without a colon, or an empty one, gives no extensions.
TEST(FileFilter, ParsesNameAndExtensions) {
  const TFileFilter f = ParseFileFilter("Image Files:png, tif,.TIFF,zip,");
  EXPECT_EQ(f.name, "Image Files");
  EXPECT_EQ(f.extensions, (std::vector<std::string>{"png", "tif", "tiff", "zip"}));
  EXPECT_TRUE(ParseFileFilter("Alles").extensions.empty());
  EXPECT_TRUE(ParseFileFilter("").extensions.empty());
}

TEST(FileFilter, MatchesExtensionsWhateverTheirCase) {
  const TFileFilter f = ParseFileFilter("Image Files:png,tif,tiff,zip");
  for (const char* yes : {"a.png", "/scans/B.PNG", "C:\\x\\c.Tif", "seite.tiff", "n.ZIP"})
    EXPECT_TRUE(FileFilterMatches(f, yes)) << yes;
  // Each of these fails for its own reason: "png" and "atif" have no dot, "/x.png/readme" has its
  // dot in a directory, and ".png2" ends in png2, not png.
  for (const char* no : {"a.pdf", "png", "/x.png/readme", ".png2", "atif"})
    EXPECT_FALSE(FileFilterMatches(f, no)) << no;
}

TEST(FileFilter, SaveAddsTheFirstExtensionOnlyWhenTheNameHasNone) {
  const TFileFilter pdf = ParseFileFilter("PDF Files:pdf");
  EXPECT_EQ(WithDefaultExtension("/home/u/Noten/Bach", pdf), "/home/u/Noten/Bach.pdf");
  EXPECT_EQ(WithDefaultExtension("/home/u/Noten/Bach.pdf", pdf), "/home/u/Noten/Bach.pdf");
  EXPECT_EQ(WithDefaultExtension("/home/u/Noten/Bach.PDF", pdf), "/home/u/Noten/Bach.PDF");
  // The dot in "v1.2" belongs to a directory, so the name still has no extension and gets ".pdf".
  EXPECT_EQ(WithDefaultExtension("/home/u/v1.2/Bach", pdf), "/home/u/v1.2/Bach.pdf");
  // A path ending in a slash has no file name to extend, and a filter without extensions adds
  // nothing.
  EXPECT_EQ(WithDefaultExtension("/home/u/Noten/", pdf), "/home/u/Noten/");
  EXPECT_EQ(WithDefaultExtension("Bach", ParseFileFilter("Alles")), "Bach");
}

TEST(FileFilter, RequesterPatternShowsUpperCaseFilesToo) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"a.png", "B.PNG", "c.Png", "d.tif", "e.txt", "f.pngx"}) {
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const std::string filter = QtNameFilter("Image Files:png,tif");
  EXPECT_EQ(filter, "Image Files (*.[pP][nN][gG] *.[tT][iI][fF])");
  // Keeps what lies between the first "(" and the closing ")" and splits it at blanks into the two
  // glob patterns.
  const QStringList patterns = QString::fromStdString(filter).section('(', 1).chopped(1).split(' ');
  QDir d(dir.path());
  // In a case-sensitive listing only the bracketed letter classes let B.PNG and c.Png through,
  // while f.pngx fails because the pattern must end at the extension.
  d.setFilter(QDir::Files | QDir::CaseSensitive);
  const QStringList shown = d.entryList(patterns, QDir::Files | QDir::CaseSensitive, QDir::Name);
  EXPECT_EQ(shown, (QStringList{"B.PNG", "a.png", "c.Png", "d.tif"}));
}

}  // namespace
