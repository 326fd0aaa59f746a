#pragma once

#include <string>

namespace tarv::https {

// Why a POST got no reply from the server.
enum class TransportError {
  kConnectionFailed,      // nothing accepted the connection (refused, unreachable)
  kHostNotFound,          // the server's name could not be resolved
  kConnectionLost,        // the connection dropped while the post was under way
  kTlsFailure,            // the TLS handshake failed for a reason other than the certificate
  kUntrustedCertificate,  // the server's certificate chain does not lead to a trusted root, or has
                          // expired
  kHostNameMismatch,      // the certificate is trusted but names another host
  kTimeout,         // connecting took too long, the transfer stalled past the inactivity limit, or
                    // it moved too little for too long (see ClientSettings)
  kReplyTooLarge,   // the reply body went past ClientSettings::reply_limit; the rest was not read
  kInterrupted,     // the client's owner asked it to stop while the post was in progress
  kInvalidAddress,  // the address is not an https:// URL the client can use
  kOther,           // anything else (for example an unreadable trusted-roots file)
};

// The result of one POST: either the server's reply (any HTTP status, with the whole body as it
// arrived) or a transport failure with a message fit for a log: a short Spanish description of the
// failure, then, where there is one, the technical detail after a colon. A failure message never
// holds the request body.
class PostOutcome {
 public:
  // A reply from the server.
  static PostOutcome Reply(long status, std::string body);
  // No reply: the kind of failure and a readable message.
  static PostOutcome Failure(TransportError error, std::string message);

  // True when the server answered (whatever the status).
  bool replied() const { return replied_; }

  // The HTTP status of the reply; 0 on a failure.
  long status() const { return status_; }

  // The reply body, byte for byte; empty on a failure.
  const std::string& body() const { return body_; }

  // The kind of failure. Only meaningful when !replied().
  TransportError error() const { return error_; }

  // The failure message; empty when the server replied.
  const std::string& message() const { return message_; }

 private:
  PostOutcome() = default;

  bool replied_ = false;
  long status_ = 0;
  std::string body_;
  TransportError error_ = TransportError::kOther;
  std::string message_;
};

}  // namespace tarv::https
