// File: the file object every reader and the log use.
//
// Data files are only ever opened read-only. Writing is possible only on a
// file this program creates itself (the run log, exported values), through
// OpenForAppend / Create, never through Open.
#ifndef QUARRIMEND_ENGINE_FILE_H_
#define QUARRIMEND_ENGINE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;

  // Opens an existing regular file for reading only.
  bool Open(const std::string& path);
  // Opens path for appending, creating it when missing; *created tells which.
  bool OpenForAppend(const std::string& path, bool* created);
  // Creates path for writing, replacing an existing file.
  bool Create(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // Length in bytes; 0 when closed or unknown.
  uint64_t Length() const;
  // Reads up to length bytes at offset; returns the count read (short at the
  // end of the file or on an error).
  size_t ReadAt(uint64_t offset, void* buffer, size_t length) const;
  // Reads [offset, offset + length) into bytes, clamped at the end of the
  // file; returns false when nothing could be read.
  bool ReadAt(uint64_t offset, size_t length, std::vector<uint8_t>* bytes) const;
  // Sequential interface: position, 64-bit seek and read.
  bool Seek(uint64_t offset);
  size_t Read(void* buffer, size_t length);
  bool Write(const void* data, size_t length);
  bool Flush();

 private:
  int fd_ = -1;
  uint64_t position_ = 0;
  std::string path_;
};

// Reads at most max_length bytes from the start of path into bytes. Returns
// false when the file cannot be opened.
bool ReadFilePrefix(const std::string& path, size_t max_length, std::vector<uint8_t>* bytes);

}  // namespace qm

#endif  // QUARRIMEND_ENGINE_FILE_H_
