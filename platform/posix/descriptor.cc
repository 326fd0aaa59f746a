/*
 * Owns one file descriptor and closes it when the object is destroyed, reset or move-assigned
 * over; a moved-from or closed object holds -1.
 */
#include "platform/posix/descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace tarv {

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    Reset(other.fd_);
    other.fd_ = -1;
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int Descriptor::Close() {
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

void Descriptor::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

}  // namespace tarv
