#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Blocks of data built into the program, reached as "Incbin::" + name.
// The memory must live for the rest of the run.
void RegisterIncbin(const std::string& name, const uint8_t* data, size_t size);

// Every byte behind a URL (plain path, "Incbin::name", "zip::archive//entry", nested; the
// protocol in any case, entry names regardless of ASCII case, "\" read as "/").
// nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadUrlBytes(const std::string& url);

// The bytes behind a URL read piece by piece, so that a large file or archive entry never
// has to be held whole in memory. An archive entry is checked as it is read: more or fewer
// bytes than its header claims, or a wrong checksum at its end, make Read fail.
class TUrlReader {
 public:
  virtual ~TUrlReader() = default;
  // The bytes the file holds, or that the archive entry claims to hold.
  virtual uint64_t Size() const = 0;
  // Up to n bytes into buf: the number read, 0 at the end (or for n = 0), -1 when the data are
  // damaged (every later call fails too).
  virtual int64_t Read(void* buf, size_t n) = 0;
  // Passes over n bytes; false when the data end (or are damaged) before. Files and blocks
  // jump; archive entries read through, as their data are compressed.
  virtual bool Skip(uint64_t n);
};
using TUrlReaderPtr = std::unique_ptr<TUrlReader>;
// nullptr when the URL cannot be opened (no such file or entry, a folder, no archive).
TUrlReaderPtr OpenUrlReader(const std::string& url);

// True when the URL names an archive entry or a built-in block (read-only).
bool IsArchiveUrl(const std::string& url);

// A file stream: readable and/or writeable. OpenStream gives nullptr when the file cannot
// be opened (for writing: when another program holds it or the folder is read-only).
// An archive entry or built-in block opens for reading only, from a copy in memory.
class TStream {
 public:
  explicit TStream(std::FILE* f) : f_(f) {}
  ~TStream();
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;
  size_t Read(void* buf, size_t n);
  size_t Write(const void* buf, size_t n);
  bool Ok() const;
  std::FILE* Handle() { return f_; }

 private:
  friend std::unique_ptr<TStream> OpenStream(const std::string&, int, int);
  std::FILE* f_;
  std::vector<uint8_t> memory_;  // the bytes behind a stream opened on an archive URL
};
using TStreamPtr = std::unique_ptr<TStream>;
TStreamPtr OpenStream(const std::string& path, int readable, int writeable);
void CloseStream(TStreamPtr& stream);
