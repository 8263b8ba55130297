#include "platform/core/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/core/stream.h"

namespace fs = std::filesystem;

std::string NormalizePath(const std::string& path) {
  std::string out = path;
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

namespace {

// Index of the "." that starts the extension, or npos.
size_t ExtensionDot(const std::string& p) {
  const size_t dot = p.rfind('.');
  if (dot == std::string::npos) return dot;
  const size_t slash = p.rfind('/');
  if (slash != std::string::npos && slash > dot) return std::string::npos;
  return dot;
}

bool StatPath(const std::string& path, struct stat& st) {
  if (path.empty()) return false;
  return ::stat(NormalizePath(path).c_str(), &st) == 0;
}

std::string HomeDir() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/tmp";
}

std::string WithoutTrailingSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// Appends the code point as UTF-8.
void PutUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

std::string DecodeUtf16(const uint8_t* p, size_t n, bool bigEndian) {
  std::string out;
  out.reserve(n);
  auto unit = [&](size_t i) -> uint32_t {
    return bigEndian ? (uint32_t(p[i]) << 8 | p[i + 1]) : (uint32_t(p[i + 1]) << 8 | p[i]);
  };
  for (size_t i = 0; i + 1 < n; i += 2) {
    uint32_t u = unit(i);
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
      const uint32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u < 0xE000) u = 0xFFFD;  // unpaired surrogate
    PutUtf8(out, u);
  }
  return out;
}

// The length of the valid UTF-8 sequence that starts at p[i] (1 for ASCII), or 0 when none
// starts there: a stray continuation byte, an overlong form, a surrogate, a code point above
// U+10FFFF or a sequence cut short.
size_t Utf8SequenceLength(const uint8_t* p, size_t n, size_t i) {
  const uint8_t c = p[i];
  if (c < 0x80) return 1;
  size_t len;
  uint32_t cp;
  if ((c & 0xE0) == 0xC0)
    len = 2, cp = c & 0x1F;
  else if ((c & 0xF0) == 0xE0)
    len = 3, cp = c & 0x0F;
  else if ((c & 0xF8) == 0xF0)
    len = 4, cp = c & 0x07;
  else
    return 0;
  if (len > n - i) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((p[i + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i + k] & 0x3F);
  }
  static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0;
  return len;
}

bool IsValidUtf8(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n;) {
    const size_t len = Utf8SequenceLength(p, n, i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

// Text that says it is UTF-8: its valid sequences as they are, every other byte read as
// Latin-1. The result is valid UTF-8, so it is read back unchanged once written.
std::string Utf8WithLatin1Strays(const uint8_t* p, size_t n) {
  std::string out;
  out.reserve(n);
  for (size_t i = 0; i < n;) {
    const size_t len = Utf8SequenceLength(p, n, i);
    if (len == 0) {
      PutUtf8(out, p[i++]);
    } else {
      out.append(reinterpret_cast<const char*>(p + i), len);
      i += len;
    }
  }
  return out;
}

}  // namespace

std::string PathExtension(const std::string& path) {
  const std::string p = NormalizePath(path);
  const size_t dot = ExtensionDot(p);
  return dot == std::string::npos ? std::string() : p.substr(dot + 1);
}

std::string PathFileName(const std::string& path) {
  const std::string p = NormalizePath(path);
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string PathBaseName(const std::string& path) {
  return PathWithoutExtension(PathFileName(path));
}

std::string PathWithoutExtension(const std::string& path) {
  const std::string p = NormalizePath(path);
  const size_t dot = ExtensionDot(p);
  return dot == std::string::npos ? p : p.substr(0, dot);
}

std::string PathDirectory(const std::string& path) {
  const std::string p = NormalizePath(path);
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash);
}

int PathExists(const std::string& path) { return FileKind(path) != 0 ? 1 : 0; }

int FileKind(const std::string& path) {
  struct stat st;
  if (!StatPath(path, st)) return 0;
  if (S_ISDIR(st.st_mode)) return 2;
  return 1;
}

int64_t FileByteSize(const std::string& path) {
  struct stat st;
  if (!StatPath(path, st)) return -1;
  return S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
}

std::optional<FileStamp> FileStampOf(const std::string& path) {
  struct stat st;
  if (!StatPath(path, st) || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
  return FileStamp{uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size), ns(st.st_mtim),
                   ns(st.st_ctim)};
}

int64_t FileTimestamp(const std::string& path, int kind) {
  struct stat st;
  if (!StatPath(path, st)) return 0;
  switch (kind) {
    case 1:  // last status change (Linux keeps no creation time in stat)
      return int64_t(st.st_ctime);
    case 2:  // last access
      return int64_t(st.st_atime);
    default:  // last change of the contents
      return int64_t(st.st_mtime);
  }
}

int FileWriteRefused(const std::string& path) {
  struct stat st;
  if (!StatPath(path, st)) return errno ? errno : ENOENT;
  if ((st.st_mode & S_IWUSR) == 0) return EACCES;
  return ::access(NormalizePath(path).c_str(), W_OK) == 0 ? 0 : (errno ? errno : EACCES);
}

int MakeDirectory(const std::string& path, int recurse) {
  const std::string p = NormalizePath(path);
  if (p.empty()) return 0;
  if (FileKind(p) == 2) return 1;
  if (recurse) {
    std::error_code ec;
    fs::create_directories(p, ec);
  } else {
    ::mkdir(p.c_str(), 0777);
  }
  return FileKind(p) == 2 ? 1 : 0;
}

int RemoveDirectory(const std::string& path, int recurse) {
  const std::string p = NormalizePath(path);
  const int kind = FileKind(p);
  if (kind == 0) return 1;
  if (kind != 2) return 0;  // a file is not a folder
  if (recurse) {
    std::error_code ec;
    fs::remove_all(p, ec);
  } else {
    ::rmdir(p.c_str());
  }
  return FileKind(p) == 0 ? 1 : 0;
}

int RemoveFile(const std::string& path) {
  const std::string p = NormalizePath(path);
  const int kind = FileKind(p);
  if (kind == 0) return 1;
  if (kind == 2) return 0;
  ::unlink(p.c_str());
  return FileKind(p) == 0 ? 1 : 0;
}

int RenamePath(const std::string& oldPath, const std::string& newPath) {
  const std::string from = NormalizePath(oldPath), to = NormalizePath(newPath);
  if (from.empty() || to.empty() || FileKind(from) == 0) return 0;
  if (from == to) return 1;
  // The kernel refuses atomically when the target exists; older file systems that lack
  // the flag fall back to a check first.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 1;
  if (errno != EINVAL && errno != ENOSYS) return 0;
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return 0;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

int ReplaceFile(const std::string& tempPath, const std::string& targetPath) {
  const std::string from = NormalizePath(tempPath), to = NormalizePath(targetPath);
  if (FileKind(from) != 1 || FileKind(to) == 2) return 0;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 1 : 0;
}

namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

}  // namespace

bool WriteAllBytes(int fd, std::string_view bytes) {
  return WriteAll(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TLockedTempFile::TLockedTempFile(const std::string& target, const std::function<bool(int fd)>& fill,
                                 const std::string& modeFrom) {
  const std::string ziel = NormalizePath(target);
  if (ziel.empty() || FileKind(ziel) == 2) {
    error_ = EISDIR;
    return;
  }
  std::string tmpl = ziel + ".tmpXXXXXX";
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);  // no program started meanwhile keeps it
  if (fd < 0) {
    error_ = errno ? errno : EIO;
    return;
  }
  path_ = tmpl;
  ::flock(fd, LOCK_EX);  // a cleaner holds it only while it looks at the file
  lock_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  // Keep the permissions of the file replaced; a new file gets the usual ones.
  struct stat st;
  const std::string vorbild = modeFrom.empty() ? ziel : NormalizePath(modeFrom);
  ::fchmod(fd, StatPath(vorbild, st) ? (st.st_mode & 07777) : 0644);
  errno = 0;
  bool ok = fill(fd);
  error_ = ok ? 0 : (errno ? errno : EIO);
  const auto schritt = [&](bool gelungen) {
    if (!gelungen && ok) ok = false, error_ = errno ? errno : EIO;
  };
  // Closed before the rename to learn of late write errors; the lock stays with lock_.
  if (ok) schritt(::fsync(fd) == 0);
  schritt(::close(fd) == 0);
  if (!ok) Discard();
}

TLockedTempFile::~TLockedTempFile() {
  Discard();
  if (lock_ >= 0) ::close(lock_);
}

void TLockedTempFile::Discard() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

int SyncDirectory(const std::string& dir) {
  const int fd = ::open(NormalizePath(dir.empty() ? std::string(".") : dir).c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;
  const bool ok = ::fsync(fd) == 0;
  const int fehler = errno;
  ::close(fd);
  errno = fehler;
  return ok ? 1 : 0;
}

namespace {

// Writes a file through a locked temporary file in the same folder (TLockedTempFile), which
// is renamed into place only when every write succeeded; otherwise it is removed. Without
// `replace` the rename never replaces a file that is there. On failure errno tells the first
// step's reason.
template <typename Fill>
int WriteAtomic(const std::string& path, Fill fill, bool replace = true) {
  const std::string target = NormalizePath(path);
  TLockedTempFile temp(target, fill);
  if (!temp.ok()) {
    errno = temp.error();
    return 0;
  }
  if (replace ? ::rename(temp.path().c_str(), target.c_str()) == 0
              : RenamePath(temp.path(), target) == 1) {
    temp.Keep();
    return 1;
  }
  const int grund = errno;
  temp.Discard();
  errno = !replace && FileKind(target) != 0 ? EEXIST : grund;
  return 0;
}

}  // namespace

int SaveFileAtomic(const std::string& path, const std::string& bytes) {
  return WriteAtomic(path, [&](int fd) {
    return WriteAll(fd, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  });
}

int SaveFileAtomicPieces(const std::string& path,
                         const std::function<bool(std::string_view&)>& nextPiece, bool replace) {
  return WriteAtomic(
      path,
      [&](int fd) {
        for (std::string_view piece;;) {
          if (!nextPiece(piece)) return false;
          if (piece.empty()) return true;
          if (!WriteAll(fd, reinterpret_cast<const uint8_t*>(piece.data()), piece.size()))
            return false;
        }
      },
      replace);
}

bool IsAtomicSaveTempName(const std::string& name, std::string_view suffix) {
  constexpr std::string_view kTmp = ".tmp";
  constexpr size_t kRandom = 6;  // mkstemp's XXXXXX
  const size_t tail = suffix.size() + kTmp.size() + kRandom;
  if (name.size() <= tail) return false;
  const std::string_view n = name;
  const size_t k = n.size() - tail;
  if (n.substr(k, suffix.size()) != suffix || n.substr(k + suffix.size(), kTmp.size()) != kTmp)
    return false;
  return std::all_of(n.end() - kRandom, n.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

int RemoveStaleSaveTemps(const std::string& folder, std::string_view suffix, std::string_view head,
                         int minAgeSeconds) {
  return RemoveStaleFiles(
      folder, [suffix](const std::string& name) { return IsAtomicSaveTempName(name, suffix); },
      head, minAgeSeconds);
}

int RemoveStaleFiles(const std::string& folder,
                     const std::function<bool(const std::string&)>& isLeftover,
                     std::string_view head, int minAgeSeconds) {
  std::string dir = NormalizePath(folder.empty() ? std::string(".") : folder);
  if (dir.back() != '/') dir += '/';
  // The precise clock: time() reads a coarse one that may still stand in the second before
  // the one a file was just stamped with, which would make a file written a moment ago look
  // younger than no age at all.
  timespec jetzt{};
  ::clock_gettime(CLOCK_REALTIME, &jetzt);
  const time_t bis = jetzt.tv_sec - minAgeSeconds;
  int removed = 0;
  for (const std::string& name : ListDirectory(dir)) {
    if (!isLeftover(name)) continue;
    const std::string path = dir + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) continue;
    struct stat st, now;
    // A save that still runs holds the lock; the age covers the moment between its file's
    // making and its locking.
    bool stale = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                 st.st_mtime <= bis && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (stale && st.st_size > 0 && !head.empty()) {
      std::string begin(std::min<size_t>(head.size(), size_t(st.st_size)), '\0');
      stale = ::pread(fd, begin.data(), begin.size(), 0) == ssize_t(begin.size()) &&
              head.substr(0, begin.size()) == begin;
    }
    // The name must still stand for the file examined.
    if (stale && ::lstat(path.c_str(), &now) == 0 && now.st_dev == st.st_dev &&
        now.st_ino == st.st_ino && ::unlink(path.c_str()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

int CopyFileContents(const std::string& srcUrl, const std::string& dstPath) {
  const TUrlReaderPtr reader = OpenUrlReader(srcUrl);
  if (!reader) return 0;
  // Piece by piece: a large scan or archive entry is never held whole in memory.
  return WriteAtomic(dstPath, [&](int fd) {
    std::vector<uint8_t> buf(1 << 20);
    for (;;) {
      const int64_t n = reader->Read(buf.data(), buf.size());
      if (n < 0) return false;
      if (n == 0) return true;
      if (!WriteAll(fd, buf.data(), size_t(n))) return false;
    }
  });
}

int64_t FreeDiskSpace(const std::string& path) {
  struct statvfs fs;
  if (::statvfs(NormalizePath(path).c_str(), &fs) != 0) return -1;
  return int64_t(fs.f_bavail) * int64_t(fs.f_frsize);
}

std::vector<std::string> ListDirectory(const std::string& dir, int skipDots) {
  std::vector<std::string> names;
  DIR* d = ::opendir(NormalizePath(dir).c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (skipDots && (name == "." || name == "..")) continue;
    names.push_back(name);
  }
  ::closedir(d);
  return names;
}

std::optional<std::string> LoadTextFile(const std::string& url, int checkUtf8) {
  const auto bytes = ReadUrlBytes(url);
  if (!bytes) return std::nullopt;
  const uint8_t* p = bytes->data();
  const size_t n = bytes->size();
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
    return Utf8WithLatin1Strays(p + 3, n - 3);
  if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return DecodeUtf16(p + 2, n - 2, true);
  if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return DecodeUtf16(p + 2, n - 2, false);
  if (checkUtf8 && IsValidUtf8(p, n)) return std::string(reinterpret_cast<const char*>(p), n);
  std::string out;  // Latin-1
  out.reserve(n + n / 8);
  for (size_t i = 0; i < n; ++i) PutUtf8(out, p[i]);
  return out;
}

TFileLock::TFileLock(const std::string& path) {
  const std::string p = NormalizePath(path);
  fd_ = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd_ < 0) fd_ = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);  // made before
  if (fd_ < 0) return;
  int rc;
  do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    status_ = kLocked;
    return;
  }
  status_ = errno == EWOULDBLOCK ? kHeldElsewhere : kUnavailable;
  ::close(fd_);
  fd_ = -1;
}

TFileLock::~TFileLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor drops the lock
}

std::string UserAppDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/')
    return WithoutTrailingSlash(x);
  return HomeDir() + "/.local/share";
}

std::string UserDocumentsDir() {
  const std::string home = HomeDir();
  std::string config = home + "/.config";
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/') config = x;
  // Read as every file here is, close-on-exec (a std::ifstream is not).
  const auto bytes = ReadUrlBytes(config + "/user-dirs.dirs");
  std::istringstream in(bytes ? std::string(bytes->begin(), bytes->end()) : std::string());
  std::string line;
  while (std::getline(in, line)) {
    const std::string key = "XDG_DOCUMENTS_DIR=";
    const size_t k = line.find_first_not_of(" \t");
    if (k == std::string::npos || line.compare(k, key.size(), key) != 0) continue;
    std::string v = line.substr(k + key.size());
    while (!v.empty() && (v.back() == '\r' || v.back() == ' ' || v.back() == '\t')) v.pop_back();
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
    if (!v.empty() && v[0] == '/') return WithoutTrailingSlash(v);
  }
  return home + "/Documents";
}
