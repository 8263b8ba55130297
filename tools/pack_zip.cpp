// Packs files into a ZIP archive under their bare file names, deflated, with a fixed
// time stamp, so that the same members always give the same archive.
//
//   pack_zip <archive.zip> <file>...

#include <zip.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Reads each named file whole and stores it, deflated at level 9 and with a fixed time stamp,
// under its bare name in a temporary archive named after the target plus ".part". It stops at the
// first file that cannot be read or added. Only if every member is added and the archive closes
// cleanly is the temporary file renamed to the target; otherwise it is removed.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pack_zip <archive.zip> <file>...\n");
    return 2;
  }
  const std::string ziel = std::string(argv[1]) + ".part";
  zipFile zf = zipOpen64(ziel.c_str(), APPEND_STATUS_CREATE);
  if (!zf) {
    std::fprintf(stderr, "pack_zip: cannot create %s\n", ziel.c_str());
    return 1;
  }
  bool ok = true;
  for (int i = 2; i < argc && ok; ++i) {
    const std::string pfad = argv[i];
    std::ifstream ein(pfad, std::ios::binary);
    const std::vector<char> inhalt{std::istreambuf_iterator<char>(ein),
                                   std::istreambuf_iterator<char>()};
    // A file that fails to open sets failbit without eof, so it is reported here; an empty file
    // passes and becomes an empty member.
    if (!ein.good() && !ein.eof()) {
      std::fprintf(stderr, "pack_zip: cannot read %s\n", pfad.c_str());
      ok = false;
      break;
    }
    // For "a/b/c.txt" this gives "c.txt"; a path without '/' gives npos + 1 == 0, so the whole
    // path is kept.
    const std::string name = pfad.substr(pfad.find_last_of('/') + 1);
    zip_fileinfo info{};
    info.tmz_date = {0, 0, 0, 1, 0, 2024};  // 1 January 2024, 00:00
    // The last argument requests ZIP64 records once the content reaches 0xFFFFFFFF bytes.
    ok = zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                               9, inhalt.size() >= 0xFFFFFFFFu) == ZIP_OK &&
         zipWriteInFileInZip(zf, inhalt.data(), unsigned(inhalt.size())) == ZIP_OK &&
         zipCloseFileInZip(zf) == ZIP_OK;
    if (!ok) std::fprintf(stderr, "pack_zip: cannot add %s\n", pfad.c_str());
  }
  // zipClose runs even after a failure, so the handle is released, and a false ok stays false.
  ok = zipClose(zf, nullptr) == ZIP_OK && ok;
  ok = ok && std::rename(ziel.c_str(), argv[1]) == 0;
  if (!ok) std::remove(ziel.c_str());
  return ok ? 0 : 1;
}
