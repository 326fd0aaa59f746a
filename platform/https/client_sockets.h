#pragma once

#include <cstdint>
#include <vector>

namespace tarv::https {

// The TCP sockets of a client's connections, kept as they open and close, and what the system's TCP
// layer says about them: how many bytes have really crossed the line (acknowledged by the peer, or
// received from it), how many still wait in the send queues, and whether a peer has ended its
// connection.
//
// Bytes handed to a socket are not bytes moved: on a slow line the kernel takes the end of a body
// into its buffers long before the line has carried it. Counting what the peer acknowledged follows
// the line itself, whatever the buffers hold, and counts every byte of the request and of the reply
// (headers, TLS records) alike. Not thread-safe.
class ClientSockets {
 public:
  // `socket` was opened for a connection.
  void Opened(int socket);
  // `socket` is about to close; what it moved stays counted.
  void Closing(int socket);

  // Bytes acknowledged by the peers plus bytes received from them, over every socket since this
  // object began, those closed since included. Never decreases.
  std::int64_t BytesMoved();

  // Bytes handed to the open sockets that their peers have not acknowledged yet.
  std::int64_t StillQueued() const;

  // True when an open socket has bytes to read or its peer has ended the connection. A connection
  // kept between two requests receives nothing of its own accord, unless the peer is closing it (a
  // TLS close_notify alert, the end of the stream or a reset): such a connection must not carry a
  // request.
  bool AnyEndedByPeer() const;

 private:
  struct Open {
    int socket;
    std::int64_t moved;  // as last read, kept for the moment it closes
  };

  // The socket's count as the system gives it now, or `known` when it cannot be read.
  static std::int64_t MovedBy(int socket, std::int64_t known);

  std::vector<Open> open_;
  std::int64_t moved_by_closed_ = 0;
};

}  // namespace tarv::https
