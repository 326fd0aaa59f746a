/*
 * Tracks the TCP sockets of a client through hooks called when a connection opens and just before
 * it closes. Closing folds a socket's last byte count into a running total, so BytesMoved never
 * drops. StillQueued and AnyEndedByPeer ask the kernel about each open socket without blocking.
 */
#include "platform/https/client_sockets.h"

#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstddef>

namespace tarv::https {

void ClientSockets::Opened(int socket) { open_.push_back({.socket = socket, .moved = 0}); }

void ClientSockets::Closing(int socket) {
  const auto found = std::find_if(open_.begin(), open_.end(),
                                  [socket](const Open& o) { return o.socket == socket; });
  if (found == open_.end()) return;
  // The count is read once more before the socket closes, because it can no longer be read after
  // close.
  moved_by_closed_ += MovedBy(found->socket, found->moved);
  open_.erase(found);
}

std::int64_t ClientSockets::MovedBy(int socket, std::int64_t known) {
  tcp_info info{};
  socklen_t size = sizeof info;
  // A kernel whose tcp_info ends before tcpi_bytes_received reports a shorter size; in that case
  // the last known count stands.
  if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
      size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received) {
    return known;
  }
  // Taking the max keeps a socket's count from ever going back.
  return std::max(known,
                  static_cast<std::int64_t>(info.tcpi_bytes_acked + info.tcpi_bytes_received));
}

std::int64_t ClientSockets::BytesMoved() {
  std::int64_t moved = moved_by_closed_;
  for (Open& open : open_) {
    // Kept, so that a socket whose count cannot be read later never counts back.
    open.moved = MovedBy(open.socket, open.moved);
    moved += open.moved;
  }
  return moved;
}

std::int64_t ClientSockets::StillQueued() const {
  std::int64_t queued = 0;
  for (const Open& open : open_) {
    int bytes = 0;
    // SIOCOUTQ gives the bytes still in the send queue; a failed ioctl adds nothing.
    if (::ioctl(open.socket, SIOCOUTQ, &bytes) == 0) queued += bytes;
  }
  return queued;
}

bool ClientSockets::AnyEndedByPeer() const {
  for (const Open& open : open_) {
    pollfd kept{.fd = open.socket, .events = POLLIN | POLLRDHUP, .revents = 0};
    // A zero timeout only checks and never waits; readable data, a hang-up or an error each count
    // as ended.
    if (::poll(&kept, 1, 0) > 0) return true;
  }
  return false;
}

}  // namespace tarv::https
