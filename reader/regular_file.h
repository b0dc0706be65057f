// Opening a file of the manual for reading without ever waiting on it. A name that was a regular
// file a moment ago may be a FIFO now (swapped in by a rename), and open() on a FIFO waits for a
// writer: the file is opened without blocking and the descriptor itself checked before any read.
#pragma once

#include <sys/stat.h>

class RegularFile {
 public:
  enum class Fault { None, Missing, Denied, NotRegular };

  // Opens `path` for reading when it is a regular file (symbolic links followed).
  explicit RegularFile(const char* path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  Fault fault() const { return fault_; }
  int fd() const { return fd_; }
  // What fstat says of the open file.
  const struct stat& info() const { return info_; }
  // Hands the descriptor over to the caller, who closes it.
  int Release();

 private:
  int fd_ = -1;
  Fault fault_ = Fault::None;
  struct stat info_ {};
};
