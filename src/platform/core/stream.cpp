#include "platform/core/stream.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/core/files.h"

namespace {

// Files and entries bigger than this are refused (for entries: a damaged or hostile size
// claim); no picture or text the program reads comes near it.
constexpr uint64_t kMaxEntryBytes = uint64_t(1) << 31;

struct Block {
  const uint8_t* data;
  size_t size;
};

std::mutex& IncbinMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, Block>& IncbinBlocks() {
  static std::map<std::string, Block> blocks;
  return blocks;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

// True when s starts with the protocol prefix (given in lower case), in any case.
bool HasPrefix(const std::string& s, const char* prefix) {
  const size_t n = std::strlen(prefix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (AsciiLower(s[i]) != prefix[i]) return false;
  return true;
}

std::optional<Block> FindIncbin(const std::string& name) {
  std::lock_guard lock(IncbinMutex());
  auto& blocks = IncbinBlocks();
  if (auto it = blocks.find(name); it != blocks.end()) return it->second;
  for (const auto& [key, block] : blocks)
    if (EqualsNoCase(key, name)) return block;
  return std::nullopt;
}

// Memory that runs out for the bytes throws std::bad_alloc; the file is closed all the same.
std::optional<std::vector<uint8_t>> ReadPlainFile(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rbe"),
                                                          std::fclose);
  if (!f) return std::nullopt;
  struct stat st;
  if (::fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode) ||
      uint64_t(st.st_size) > kMaxEntryBytes)
    return std::nullopt;
  std::vector<uint8_t> bytes;
  bytes.reserve(size_t(st.st_size));
  uint8_t buf[1 << 16];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.insert(bytes.end(), buf, buf + n);
  if (std::ferror(f.get())) return std::nullopt;
  return bytes;
}

// ---- minizip reading from memory -----------------------------------------------------

struct MemFile {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
};

voidpf MemOpen(voidpf opaque, const void*, int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  const auto* block = static_cast<const Block*>(opaque);
  return new MemFile{block->data, block->size};
}
uLong MemRead(voidpf, voidpf stream, void* buf, uLong size) {
  auto* m = static_cast<MemFile*>(stream);
  const size_t n = std::min<size_t>(size, m->size - m->pos);
  if (n) std::memcpy(buf, m->data + m->pos, n);
  m->pos += n;
  return uLong(n);
}
uLong MemWrite(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T MemTell(voidpf, voidpf stream) { return static_cast<MemFile*>(stream)->pos; }
long MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* m = static_cast<MemFile*>(stream);
  uint64_t base;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      base = 0;
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = m->pos;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = m->size;
      break;
    default:
      return -1;
  }
  if (offset > m->size || base + offset > m->size) return -1;
  m->pos = size_t(base + offset);
  return 0;
}
int MemClose(voidpf, voidpf stream) {
  delete static_cast<MemFile*>(stream);
  return 0;
}
int MemError(voidpf, voidpf) { return 0; }

// An open archive and the memory it reads from (when it is not a plain file).
struct Archive {
  unzFile uf = nullptr;
  std::vector<uint8_t> owned;  // bytes of a nested archive
  Block block{nullptr, 0};
  zlib_filefunc64_def funcs{};

  Archive() = default;
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;
  ~Archive() {
    if (uf) unzClose(uf);
  }

  bool OpenMemory(const uint8_t* data, size_t size) {
    block = {data, size};
    funcs.zopen64_file = MemOpen;
    funcs.zread_file = MemRead;
    funcs.zwrite_file = MemWrite;
    funcs.ztell64_file = MemTell;
    funcs.zseek64_file = MemSeek;
    funcs.zclose_file = MemClose;
    funcs.zerror_file = MemError;
    funcs.opaque = &block;
    uf = unzOpen2_64("", &funcs);
    return uf != nullptr;
  }
};

std::optional<std::vector<uint8_t>> ReadUrl(const std::string& url, int depth);

// Opens the archive behind a URL: a plain file is read by minizip itself, a built-in
// block in place, a nested archive from its bytes.
std::unique_ptr<Archive> OpenArchive(const std::string& url, int depth) {
  auto a = std::make_unique<Archive>();
  if (HasPrefix(url, "incbin::")) {
    const auto block = FindIncbin(url.substr(8));
    if (!block || !a->OpenMemory(block->data, block->size)) return nullptr;
    return a;
  }
  if (HasPrefix(url, "zip::")) {
    auto bytes = ReadUrl(url, depth + 1);
    if (!bytes) return nullptr;
    a->owned = std::move(*bytes);
    if (!a->OpenMemory(a->owned.data(), a->owned.size())) return nullptr;
    return a;
  }
  if (FileKind(url) != 1) return nullptr;
  a->uf = unzOpen64(url.c_str());
  if (!a->uf) return nullptr;
  return a;
}

// The upper half of code page 437, in which ZIP archives store names without the UTF-8 flag.
constexpr char16_t kCp437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0};

std::string Cp437ToUtf8(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    const uint32_t u = c < 0x80 ? c : kCp437[c - 0x80];
    if (u < 0x80) {
      out += char(u);
    } else if (u < 0x800) {
      out += char(0xC0 | (u >> 6)), out += char(0x80 | (u & 0x3F));
    } else {
      out += char(0xE0 | (u >> 12)), out += char(0x80 | ((u >> 6) & 0x3F));
      out += char(0x80 | (u & 0x3F));
    }
  }
  return out;
}

bool HasHighBytes(const std::string& s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return (c & 0x80) != 0; });
}

// Positions the archive at the entry: an exact name first, else the first whose name
// equals it regardless of ASCII case ("\" in stored names read as "/"). A name stored
// without the UTF-8 flag is also tried in code page 437, so a name written on Windows
// ("Seite\x81.png") is found by its UTF-8 form ("Seiteü.png").
bool LocateEntry(unzFile uf, const std::string& entry) {
  constexpr uLong kUtf8Flag = 1u << 11;
  bool found = false, foundCp437 = false;
  unz64_file_pos match{}, matchCp437{};
  // A stored name is at most 65535 bytes long; minizip leaves a name that fills the buffer
  // unterminated, so its length is taken from the header.
  std::vector<char> name(0x10000);
  for (int r = unzGoToFirstFile(uf); r == UNZ_OK; r = unzGoToNextFile(uf)) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(uf, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
      return false;
    const std::string stored =
        NormalizePath(std::string(name.data(), std::min<size_t>(info.size_filename, name.size())));
    if (stored == entry) return true;
    if (!found && EqualsNoCase(stored, entry)) found = unzGetFilePos64(uf, &match) == UNZ_OK;
    if (!found && !foundCp437 && !(info.flag & kUtf8Flag) && HasHighBytes(stored) &&
        EqualsNoCase(Cp437ToUtf8(stored), entry))
      foundCp437 = unzGetFilePos64(uf, &matchCp437) == UNZ_OK;
  }
  if (found) return unzGoToFilePos64(uf, &match) == UNZ_OK;
  return foundCp437 && unzGoToFilePos64(uf, &matchCp437) == UNZ_OK;
}

std::optional<std::vector<uint8_t>> ReadCurrentEntry(unzFile uf) {
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return std::nullopt;
  if (info.uncompressed_size > kMaxEntryBytes) return std::nullopt;
  if (unzOpenCurrentFile(uf) != UNZ_OK) return std::nullopt;
  std::vector<uint8_t> out;
  out.reserve(size_t(std::min<uint64_t>(info.uncompressed_size, 1u << 28)));
  uint8_t buf[1 << 16];
  bool ok = true;
  for (;;) {
    const int n = unzReadCurrentFile(uf, buf, sizeof buf);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    if (out.size() + size_t(n) > info.uncompressed_size) {
      ok = false;  // more data than the header claims
      break;
    }
    out.insert(out.end(), buf, buf + n);
  }
  // Closing checks the CRC once the whole entry was read.
  if (unzCloseCurrentFile(uf) != UNZ_OK) ok = false;
  if (!ok || out.size() != info.uncompressed_size) return std::nullopt;
  return out;
}

// The archive of a "zip::" URL, positioned at its entry; nullptr when there is none.
// "zip::" archive "//" entry: the archive may hold "//" itself (a nested address, or a path
// written with a doubled slash), so the splits are tried from the last "//" backwards and
// the first that leaves a readable archive is taken.
std::unique_ptr<Archive> OpenEntry(const std::string& url, int depth) {
  if (depth > 8 || !HasPrefix(url, "zip::")) return nullptr;
  const std::string rest = url.substr(5);
  for (size_t pos = rest.rfind("//"); pos != std::string::npos && pos > 0;
       pos = rest.rfind("//", pos - 1)) {
    auto archive = OpenArchive(rest.substr(0, pos), depth);
    if (!archive) continue;
    if (!LocateEntry(archive->uf, rest.substr(pos + 2))) return nullptr;
    return archive;
  }
  return nullptr;
}

std::optional<std::vector<uint8_t>> ReadUrl(const std::string& url, int depth) {
  if (depth > 8) return std::nullopt;
  if (HasPrefix(url, "incbin::")) {
    const auto block = FindIncbin(url.substr(8));
    if (!block) return std::nullopt;
    return std::vector<uint8_t>(block->data, block->data + block->size);
  }
  if (!HasPrefix(url, "zip::")) return ReadPlainFile(url);
  auto archive = OpenEntry(url, depth);
  if (!archive) return std::nullopt;
  return ReadCurrentEntry(archive->uf);
}

// ---- reading piece by piece -------------------------------------------------------------

class FileReader final : public TUrlReader {
 public:
  FileReader(std::FILE* f, uint64_t size) : f_(f), size_(size) {}
  ~FileReader() override { std::fclose(f_); }
  uint64_t Size() const override { return size_; }
  int64_t Read(void* buf, size_t n) override {
    if (failed_) return -1;
    const size_t k = std::fread(buf, 1, n, f_);
    if (k == 0 && std::ferror(f_)) failed_ = true;
    return failed_ ? -1 : int64_t(k);
  }
  bool Skip(uint64_t n) override {
    if (failed_) return false;
    const off_t here = ::ftello(f_);
    if (here < 0 || n > size_ - std::min<uint64_t>(size_, uint64_t(here))) return false;
    return ::fseeko(f_, off_t(n), SEEK_CUR) == 0;
  }

 private:
  std::FILE* f_;
  uint64_t size_;
  bool failed_ = false;
};

class MemoryReader final : public TUrlReader {
 public:
  explicit MemoryReader(Block block) : block_(block) {}
  uint64_t Size() const override { return block_.size; }
  int64_t Read(void* buf, size_t n) override {
    const size_t k = std::min(n, block_.size - pos_);
    if (k) std::memcpy(buf, block_.data + pos_, k);
    pos_ += k;
    return int64_t(k);
  }
  bool Skip(uint64_t n) override {
    if (n > block_.size - pos_) return false;
    pos_ += size_t(n);
    return true;
  }

 private:
  Block block_;
  size_t pos_ = 0;
};

class EntryReader final : public TUrlReader {
 public:
  EntryReader(std::unique_ptr<Archive> archive, uint64_t size)
      : archive_(std::move(archive)), size_(size) {}
  ~EntryReader() override {
    if (open_) unzCloseCurrentFile(archive_->uf);
  }
  uint64_t Size() const override { return size_; }
  int64_t Read(void* buf, size_t n) override {
    if (failed_) return -1;
    if (!open_ || n == 0) return 0;
    const int k = unzReadCurrentFile(archive_->uf, buf, unsigned(std::min<size_t>(n, 1u << 20)));
    if (k < 0 || done_ + uint64_t(k) > size_) return Fail();  // damaged, or more than claimed
    done_ += uint64_t(k);
    if (k == 0) {
      // The end: closing checks the checksum of the whole entry.
      open_ = false;
      if (unzCloseCurrentFile(archive_->uf) != UNZ_OK || done_ != size_) return Fail();
    }
    return k;
  }
  bool Open() {
    open_ = unzOpenCurrentFile(archive_->uf) == UNZ_OK;
    return open_;
  }

 private:
  int64_t Fail() {
    failed_ = true;
    return -1;
  }
  std::unique_ptr<Archive> archive_;
  uint64_t size_;
  uint64_t done_ = 0;
  bool open_ = false, failed_ = false;
};

}  // namespace

bool TUrlReader::Skip(uint64_t n) {
  uint8_t piece[1 << 16];
  while (n > 0) {
    const int64_t k = Read(piece, size_t(std::min<uint64_t>(sizeof piece, n)));
    if (k <= 0) return false;
    n -= uint64_t(k);
  }
  return true;
}

void RegisterIncbin(const std::string& name, const uint8_t* data, size_t size) {
  std::lock_guard lock(IncbinMutex());
  IncbinBlocks()[name] = Block{data, size};
}

std::optional<std::vector<uint8_t>> ReadUrlBytes(const std::string& url) {
  return ReadUrl(NormalizePath(url), 0);
}

TUrlReaderPtr OpenUrlReader(const std::string& rawUrl) {
  const std::string url = NormalizePath(rawUrl);
  if (HasPrefix(url, "incbin::")) {
    const auto block = FindIncbin(url.substr(8));
    if (!block) return nullptr;
    return std::make_unique<MemoryReader>(*block);
  }
  if (HasPrefix(url, "zip::")) {
    auto archive = OpenEntry(url, 0);
    if (!archive) return nullptr;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(archive->uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
      return nullptr;
    auto reader = std::make_unique<EntryReader>(std::move(archive), info.uncompressed_size);
    if (!reader->Open()) return nullptr;
    return reader;
  }
  std::FILE* f = std::fopen(url.c_str(), "rbe");
  if (!f) return nullptr;
  struct stat st;
  if (::fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return nullptr;
  }
  return std::make_unique<FileReader>(f, uint64_t(st.st_size));
}

bool IsArchiveUrl(const std::string& url) {
  return HasPrefix(url, "zip::") || HasPrefix(url, "incbin::");
}

// ---- streams -----------------------------------------------------------------------------

TStream::~TStream() {
  if (f_) std::fclose(f_);
}

size_t TStream::Read(void* buf, size_t n) { return f_ ? std::fread(buf, 1, n, f_) : 0; }

size_t TStream::Write(const void* buf, size_t n) { return f_ ? std::fwrite(buf, 1, n, f_) : 0; }

bool TStream::Ok() const { return f_ && !std::ferror(f_); }

TStreamPtr OpenStream(const std::string& path, int readable, int writeable) {
  if (!readable && !writeable) return nullptr;
  if (IsArchiveUrl(path)) {
    if (writeable) return nullptr;  // archive entries are read-only
    auto bytes = ReadUrlBytes(path);
    if (!bytes) return nullptr;
    auto s = std::make_unique<TStream>(nullptr);
    s->memory_ = std::move(*bytes);
    s->f_ = s->memory_.empty() ? std::fopen("/dev/null", "rbe")
                               : fmemopen(s->memory_.data(), s->memory_.size(), "rb");
    if (!s->f_) return nullptr;
    return s;
  }
  const std::string p = NormalizePath(path);
  if (FileKind(p) == 2) return nullptr;
  // "e": the descriptor closes in programs started while the stream is open.
  const char* mode = "rbe";
  if (writeable) mode = readable ? (FileKind(p) == 1 ? "r+be" : "w+be") : "wbe";
  std::FILE* f = std::fopen(p.c_str(), mode);
  if (!f) return nullptr;
  return std::make_unique<TStream>(f);
}

void CloseStream(TStreamPtr& stream) { stream.reset(); }
