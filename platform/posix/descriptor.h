// A file descriptor owned by one object, closed when that object goes.
#ifndef TARV_PLATFORM_POSIX_DESCRIPTOR_H_
#define TARV_PLATFORM_POSIX_DESCRIPTOR_H_

namespace tarv {

class Descriptor {
 public:
  // No descriptor.
  Descriptor() = default;
  // Owns `fd`; a negative `fd` (a failed open) is no descriptor.
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Closes the descriptor now; 0, or the errno of a failed close (a late write error shows up
  // there). Afterwards there is no descriptor.
  int Close();

  // Closes the descriptor held and owns `fd` in its place.
  void Reset(int fd);

 private:
  int fd_ = -1;
};

}  // namespace tarv

#endif  // TARV_PLATFORM_POSIX_DESCRIPTOR_H_
