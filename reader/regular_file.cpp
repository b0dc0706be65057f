/*
 * Opens first and checks the open descriptor afterwards, so a rename in between cannot swap what
 * was checked.
 */
#include "reader/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

RegularFile::RegularFile(const char* path) {
  // O_NOCTTY keeps a terminal opened by this name from becoming the controlling one.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    fault_ = errno == EACCES || errno == EPERM ? Fault::Denied : Fault::Missing;
    return;
  }
  if (::fstat(fd, &info_) != 0 || !S_ISREG(info_.st_mode)) {
    ::close(fd);
    fault_ = Fault::NotRegular;
    return;
  }
  // Plain blocking reads from here on: a regular file never waits anyway.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

int RegularFile::Release() {
  const int fd = fd_;
  // The destructor then closes nothing, and the object tests false.
  fd_ = -1;
  return fd;
}
