/*
 * Wraps a POSIX file descriptor as a move-only File that closes it on destruction, on Close and
 * before every open. Reads use pread at an explicit offset, so ReadAt is const and leaves the
 * sequential position alone. Read and Seek keep their own position_ and pass it to ReadAt. Writes
 * use the descriptor's own offset instead, which appends when OpenForAppend reopened an existing
 * file.
 */
#include "engine/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qm {

// The moved-from object gets fd_ -1, so its destructor closes nothing.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), position_(other.position_), path_(std::move(other.path_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    // Closing first releases this object's own descriptor before it takes the other's.
    Close();
    fd_ = std::exchange(other.fd_, -1);
    position_ = other.position_;
    path_ = std::move(other.path_);
  }
  return *this;
}

namespace {

bool IsRegularFile(int fd) {
  struct stat st;
  // Open and OpenForAppend use this check to refuse directories, devices and pipes.
  return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool File::Open(const std::string& path) {
  Close();
  // O_CLOEXEC keeps the descriptor out of child processes.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  if (!IsRegularFile(fd)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  position_ = 0;
  path_ = path;
  return true;
}

bool File::OpenForAppend(const std::string& path, bool* created) {
  Close();
  bool made = true;
  // O_EXCL makes creating and learning that the file is new a single step. Only when the file
  // already exists (EEXIST) is it reopened for appending. On any failure *created is left
  // untouched.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    made = false;
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  }
  if (fd < 0) return false;
  if (!IsRegularFile(fd)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  position_ = 0;
  path_ = path;
  if (created) *created = made;
  return true;
}

bool File::Create(const std::string& path) {
  Close();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  fd_ = fd;
  position_ = 0;
  path_ = path;
  return true;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  position_ = 0;
  path_.clear();
}

uint64_t File::Length() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

size_t File::ReadAt(uint64_t offset, void* buffer, size_t length) const {
  if (fd_ < 0 || length == 0) return 0;
  // Larger offsets would turn negative as off_t, so they read nothing.
  if (offset > static_cast<uint64_t>(INT64_MAX)) return 0;
  size_t done = 0;
  auto* out = static_cast<char*>(buffer);
  while (done < length) {
    ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + done));
    // A read cut short by a signal is retried. End of file (0) or any other error ends the loop
    // with what was read so far.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

bool File::ReadAt(uint64_t offset, size_t length, std::vector<uint8_t>* bytes) const {
  bytes->clear();
  uint64_t file_length = Length();
  // An offset at or past the end gives an empty vector and false. Otherwise length is clamped to
  // what remains: 100 bytes at offset 90 of a 120-byte file reads 30.
  if (offset >= file_length) return false;
  uint64_t available = file_length - offset;
  if (length > available) length = static_cast<size_t>(available);
  bytes->resize(length);
  size_t got = ReadAt(offset, bytes->data(), length);
  // Shrinks to the count actually read, in case the file got shorter or a read failed midway.
  bytes->resize(got);
  return got > 0;
}

bool File::Seek(uint64_t offset) {
  if (fd_ < 0) return false;
  // A position past the end is accepted; Read then returns 0.
  position_ = offset;
  return true;
}

size_t File::Read(void* buffer, size_t length) {
  size_t got = ReadAt(position_, buffer, length);
  position_ += got;
  return got;
}

bool File::Write(const void* data, size_t length) {
  if (fd_ < 0) return false;
  const auto* in = static_cast<const char*>(data);
  size_t done = 0;
  while (done < length) {
    ssize_t n = ::write(fd_, in + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin.
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool File::Flush() { return fd_ >= 0 && ::fsync(fd_) == 0; }

bool ReadFilePrefix(const std::string& path, size_t max_length, std::vector<uint8_t>* bytes) {
  File f;
  bytes->clear();
  if (!f.Open(path)) return false;
  // The read's result is not checked, so an empty or short prefix still returns true.
  f.ReadAt(0, max_length, bytes);
  return true;
}

}  // namespace qm
