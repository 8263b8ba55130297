#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Paths use "/" between folders; "\" is accepted and read as "/".
// A URL is a plain path, "Incbin::" + a registered block name, or
// "zip::" + archive URL + "//" + entry (the archive may itself be such a URL).

std::string NormalizePath(const std::string& path);  // "\" -> "/"

std::string PathExtension(const std::string& path);         // "png" for "a/b.png", "" if none
std::string PathBaseName(const std::string& path);          // "b" for "a/b.png"
std::string PathFileName(const std::string& path);          // "b.png"
std::string PathWithoutExtension(const std::string& path);  // "a/b"
std::string PathDirectory(const std::string& path);         // "a"

int PathExists(const std::string& path);                       // 1 file or folder there
int FileKind(const std::string& path);                         // 0 nothing, 1 file, 2 folder
int64_t FileByteSize(const std::string& path);                 // -1 when it cannot be examined
int64_t FileTimestamp(const std::string& path, int kind = 0);  // seconds since 1970, 0 on failure
// What changes when a file's contents may have: its device and inode (a rename or replace
// brings another), its size, and its modification and status-change times in nanoseconds.
struct FileStamp {
  uint64_t device = 0, inode = 0;
  int64_t size = 0, modified = 0, changed = 0;
  bool operator==(const FileStamp&) const = default;
};
std::optional<FileStamp> FileStampOf(const std::string& path);  // nullopt unless a plain file
// 0 when this user may replace the file at path; else why not, as an errno value: EACCES
// for a file whose owner may not write it (made read-only, which counts for root too, whom
// the system would let write it) or that the system does not let this user write.
int FileWriteRefused(const std::string& path);
int MakeDirectory(const std::string& path, int recurse = 0);    // 1 when it exists afterwards
int RemoveDirectory(const std::string& path, int recurse = 0);  // 1 when it is gone
int RemoveFile(const std::string& path);                        // 1 when it is gone
int RenamePath(const std::string& oldPath, const std::string& newPath);  // never replaces a file
// Like RenamePath, but replaces an existing file atomically (for write-temp-then-rename).
int ReplaceFile(const std::string& tempPath, const std::string& targetPath);
// Copies the bytes behind a URL (a file or an archive entry) piece by piece into a
// temporary file that replaces dstPath only when the whole copy succeeded. 1 on success;
// 0 when either side cannot be opened or the data or the writing fail on the way.
int CopyFileContents(const std::string& srcUrl, const std::string& dstPath);
// Bytes an ordinary user may still write on the file system that holds path; -1 when it
// cannot be examined.
int64_t FreeDiskSpace(const std::string& path);
std::vector<std::string> ListDirectory(const std::string& dir, int skipDots = 1);

// Whole text of a URL as UTF-8: a BOM selects UTF-16 BE/LE or UTF-8 (whose stray bytes
// outside valid sequences are read as Latin-1); without one, valid UTF-8 is read as UTF-8
// (when checkUtf8) and anything else as Latin-1. nullopt when the URL cannot be opened.
std::optional<std::string> LoadTextFile(const std::string& url, int checkUtf8 = 1);
// Writes bytes to a file through a temporary file in the same folder renamed into place.
// 1 on success; on failure the old file is untouched and errno tells why (EISDIR for a
// folder at path).
int SaveFileAtomic(const std::string& path, const std::string& bytes);
// The same with the bytes handed over piece by piece: `nextPiece` sets its argument to the
// next piece (an empty one ends the file) and returns false when the bytes cannot be had,
// which leaves the old file untouched and gives 0. Without `replace` a file that is at path
// when the rename comes stays, and the save fails with EEXIST.
int SaveFileAtomicPieces(const std::string& path,
                         const std::function<bool(std::string_view&)>& nextPiece,
                         bool replace = true);
// The first half of such a save, for callers that rename several files together: a
// temporary file beside `target` (target + ".tmp" + 6 letters or digits, locked for as long as
// the object lives), which `fill` writes through its descriptor and which is then synced to
// the disk. It takes the permissions of `modeFrom` (the target when empty; 0644 when neither
// is there). ok() false: nothing is left and error() tells why. The file is removed when the
// object goes, unless Keep() was called once it was renamed into place.
class TLockedTempFile {
 public:
  TLockedTempFile(const std::string& target, const std::function<bool(int fd)>& fill,
                  const std::string& modeFrom = {});
  ~TLockedTempFile();
  TLockedTempFile(const TLockedTempFile&) = delete;
  TLockedTempFile& operator=(const TLockedTempFile&) = delete;
  bool ok() const { return !path_.empty(); }
  int error() const { return error_; }
  const std::string& path() const { return path_; }
  void Keep() { path_.clear(); }
  void Discard();  // removes the file now

 private:
  std::string path_;
  int lock_ = -1;
  int error_ = 0;
};
// Writes all bytes to a descriptor (a TLockedTempFile's `fill`); false with errno on failure.
bool WriteAllBytes(int fd, std::string_view bytes);
// Syncs a folder, so that the renames and removals made in it are on the disk. 1 on success.
int SyncDirectory(const std::string& dir);
// The temporary file of such a save is named path + ".tmp" + 6 letters or digits, and the
// save holds an advisory lock on it until it is renamed or removed. True for such a name of a
// file whose own name ends in `suffix` (and has something before it).
bool IsAtomicSaveTempName(const std::string& name, std::string_view suffix = {});
// Removes from `folder` what saves of files ending in `suffix` left behind when their process
// ended before the rename: a file goes only when its name is such a temporary name, it is a
// plain file (not a link) of this user, no running save holds its lock, it was not changed
// for `minAgeSeconds`, and it is empty or begins with `head`. Returns how many went.
int RemoveStaleSaveTemps(const std::string& folder, std::string_view suffix, std::string_view head,
                         int minAgeSeconds);
// The same for the names that `isLeftover` takes for what a killed writer left behind.
int RemoveStaleFiles(const std::string& folder,
                     const std::function<bool(const std::string&)>& isLeftover,
                     std::string_view head, int minAgeSeconds);

// An advisory lock on a file (flock, exclusive), made empty when missing. It is tried once,
// without waiting; it lasts while the object does, and the system drops it when the process
// ends however it ends, so a crashed program never leaves it behind. Another process (or
// another lock object on the same file) cannot take it meanwhile.
class TFileLock {
 public:
  enum Status {
    kLocked,         // this object holds the lock
    kHeldElsewhere,  // another holds it
    kUnavailable,    // the file can be neither made nor opened (a read-only folder)
  };
  explicit TFileLock(const std::string& path);
  ~TFileLock();
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  Status status() const { return status_; }

 private:
  int fd_ = -1;
  Status status_ = kUnavailable;
};

std::string UserAppDataDir();    // $XDG_DATA_HOME or ~/.local/share, no trailing "/"
std::string UserDocumentsDir();  // XDG documents folder or ~/Documents, no trailing "/"
