#include "platform/https/curl_https_client.h"

#include <curl/curl.h>
#include <openssl/x509_vfy.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/https/client_sockets.h"
#include "platform/https/failure_text.h"
#include "platform/https/transfer_watch.h"

namespace tarv::https {
namespace {

// libcurl's global state must be set up once, before any handle, and not concurrently.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return text.str();
}

// Collects the reply body up to a limit; a longer reply aborts the transfer (libcurl fails it with
// CURLE_WRITE_ERROR), so that a server that never ends its reply cannot fill the memory.
struct ReplySink {
  std::string body;
  std::size_t limit = 0;
  bool too_large = false;

  static size_t Append(char* data, size_t size, size_t count, void* self) {
    auto* sink = static_cast<ReplySink*>(self);
    const size_t length = size * count;
    if (length > sink->limit - sink->body.size()) {
      sink->too_large = true;
      return 0;
    }
    sink->body.append(data, length);
    return length;
  }
};

// True when OpenSSL's verdict on the certificate chain is no chain fault: the chain was trusted and
// the host name check failed. libcurl checks the host name itself and then records "unspecified".
bool IsHostNameVerdict(long verify_result) {
  return verify_result == X509_V_OK || verify_result == X509_V_ERR_UNSPECIFIED ||
         verify_result == X509_V_ERR_HOSTNAME_MISMATCH;
}

// True when the system's last error on the socket says that an established connection went away.
bool IsDroppedConnectionErrno(long os_errno) {
  return os_errno == ECONNRESET || os_errno == EPIPE || os_errno == ENOTCONN ||
         os_errno == ECONNABORTED;
}

// Sorts a libcurl failure into the kinds callers tell apart; `verify_result` is OpenSSL's verdict
// on the certificate chain and `os_errno` the system's last error on the connection.
TransportError Classify(CURLcode code, long verify_result, long os_errno) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
      return TransportError::kConnectionFailed;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return TransportError::kHostNotFound;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return TransportError::kConnectionLost;
    case CURLE_OPERATION_TIMEDOUT:
      return TransportError::kTimeout;
    case CURLE_PEER_FAILED_VERIFICATION:
      return IsHostNameVerdict(verify_result) ? TransportError::kHostNameMismatch
                                              : TransportError::kUntrustedCertificate;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
      return TransportError::kInvalidAddress;
    default:
      break;
  }
  // A connection that the server or the line cut during the handshake shows as a TLS failure.
  if (IsDroppedConnectionErrno(os_errno)) return TransportError::kConnectionLost;
  switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
      return TransportError::kTlsFailure;
    default:
      return TransportError::kOther;
  }
}

int OnSocketOpened(void* sockets, curl_socket_t socket, curlsocktype purpose) {
  if (purpose == CURLSOCKTYPE_IPCXN) static_cast<ClientSockets*>(sockets)->Opened(socket);
  return CURL_SOCKOPT_OK;
}

int OnSocketClosing(void* sockets, curl_socket_t socket) {
  static_cast<ClientSockets*>(sockets)->Closing(socket);
  return ::close(socket);
}

// What libcurl's progress and header hooks work with for one post.
struct Progress {
  ClientSockets& sockets;
  TransferWatch& watch;
  std::int64_t moved_before;  // the sockets' count when the post began
  std::int64_t body_size;
  bool reply_began = false;  // a byte of the reply's status line or headers has arrived
};

// The phase of the post, from what libcurl has handed over and received and what the line still
// holds.
TransferWatch::Phase PhaseOf(Progress& progress, curl_off_t downloaded, curl_off_t uploaded) {
  if (progress.reply_began || downloaded > 0) return TransferWatch::Phase::kReceiving;
  if (uploaded == 0) return TransferWatch::Phase::kConnecting;
  if (uploaded < progress.body_size || progress.sockets.StillQueued() > 0)
    return TransferWatch::Phase::kSending;
  return TransferWatch::Phase::kWaiting;
}

// libcurl's progress hook: hands the bytes that have crossed the line, and the phase, to the watch,
// which also sees a stop request. libcurl calls it at least once a second, also while nothing
// moves.
int OnProgress(void* data, curl_off_t /*download_total*/, curl_off_t downloaded,
               curl_off_t /*upload_total*/, curl_off_t uploaded) {
  auto& progress = *static_cast<Progress*>(data);
  const TransferWatch::Phase phase = PhaseOf(progress, downloaded, uploaded);
  const std::int64_t moved = progress.sockets.BytesMoved() - progress.moved_before;
  return progress.watch.Check(moved, phase) == TransferWatch::Verdict::kGoOn ? 0 : 1;
}

// libcurl's header hook: the reply has begun.
size_t OnReplyHeader(char* /*data*/, size_t size, size_t count, void* progress) {
  static_cast<Progress*>(progress)->reply_began = true;
  return size * count;
}

struct EasyCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

}  // namespace

// Owns what outlives one post: the connection cache (a libcurl share, so that consecutive posts
// reuse the connection) and the option values that every post uses. Each post runs on an easy
// handle of its own: libcurl counts, per handle and for its whole life, the requests it sent again
// on a fresh connection after a kept one turned out dead, and fails the sixth ("Connection died,
// tried 5 times before giving up") even when each of them went through; a handle per post starts
// that count afresh.
class CurlHttpsClient::Handle {
 public:
  Handle(ClientSettings settings, std::stop_token stop)
      : settings_(std::move(settings)), stop_(std::move(stop)) {
    InitCurlOnce();
    std::vector<std::string> headers = {"Content-Type: " + settings_.content_type,
                                        "Accept: " + settings_.accept, "Expect:"};
    if (!settings_.connection.empty()) headers.push_back("Connection: " + settings_.connection);
    for (const std::string& header : headers)
      headers_ = curl_slist_append(headers_, header.c_str());
    share_ = NewConnectionCache();
  }

  ~Handle() {
    // Closes the kept connections, whose sockets the socket list sees go.
    if (share_) curl_share_cleanup(share_);
    curl_slist_free_all(headers_);
  }

  PostOutcome Post(const std::string& url, const std::string& body) {
    if (stop_.stop_requested()) {
      return PostOutcome::Failure(TransportError::kInterrupted,
                                  FailureMessage(TransportError::kInterrupted));
    }
    if (!HaveTrustedRoots()) {
      return PostOutcome::Failure(
          TransportError::kOther,
          "No se pudo leer el archivo de certificados de confianza " + settings_.extra_ca_file);
    }
    // A kept connection that the platform has closed meanwhile must not carry the request: libcurl
    // takes a TLS close_notify waiting on it for a live connection, sends the request and only then
    // finds it dead.
    if (share_ && sockets_.AnyEndedByPeer()) {
      curl_share_cleanup(share_);
      share_ = NewConnectionCache();
    }
    const EasyHandle curl(share_ ? curl_easy_init() : nullptr);
    if (!curl)
      return PostOutcome::Failure(TransportError::kOther, "No se pudo iniciar el cliente HTTPS");
    SetFixedOptions(curl.get());
    ReplySink reply{.body = {}, .limit = settings_.reply_limit};
    error_text_[0] = '\0';
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    TransferWatch watch(settings_.inactivity_limit, settings_.rate_window,
                        static_cast<std::int64_t>(settings_.minimum_bytes_per_second), stop_);
    Progress progress{.sockets = sockets_,
                      .watch = watch,
                      .moved_before = sockets_.BytesMoved(),
                      .body_size = static_cast<std::int64_t>(body.size())};
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &progress);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &progress);
    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK) return Failure(curl.get(), code, watch, reply);
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    return PostOutcome::Reply(status, std::move(reply.body));
  }

 private:
  // A connection cache that the posts' handles share; null when libcurl cannot make one.
  static CURLSH* NewConnectionCache() {
    CURLSH* share = curl_share_init();
    if (share && (curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT) != CURLSHE_OK ||
                  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) != CURLSHE_OK)) {
      curl_share_cleanup(share);
      return nullptr;
    }
    return share;
  }

  // The failure of a transfer that ended with `code`: what the watch or the reply sink decided,
  // else libcurl's verdict with its own text as the detail.
  PostOutcome Failure(CURL* curl, CURLcode code, const TransferWatch& watch,
                      const ReplySink& reply) {
    switch (watch.verdict()) {
      case TransferWatch::Verdict::kStopped:
        return PostOutcome::Failure(TransportError::kInterrupted,
                                    FailureMessage(TransportError::kInterrupted));
      case TransferWatch::Verdict::kSilent:
      case TransferWatch::Verdict::kTooSlow:
        return PostOutcome::Failure(TransportError::kTimeout,
                                    FailureMessage(TransportError::kTimeout, watch.Reason()));
      case TransferWatch::Verdict::kGoOn:
        break;
    }
    if (reply.too_large) {
      return PostOutcome::Failure(
          TransportError::kReplyTooLarge,
          FailureMessage(TransportError::kReplyTooLarge,
                         "más de " + std::to_string(reply.limit) + " bytes"));
    }
    long verify_result = 0;
    curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verify_result);
    long os_errno = 0;
    curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &os_errno);
    const TransportError error = Classify(code, verify_result, os_errno);
    return PostOutcome::Failure(
        error, FailureMessage(error, error_text_[0] ? error_text_ : curl_easy_strerror(code)));
  }

  // Makes sure the trusted roots are loaded: the system's and the extra ones, in one PEM text
  // because libcurl takes a single source of roots. They are read on first need, and read again on
  // the next post while the extra file cannot be read, so a client made before that file appears
  // recovers.
  bool HaveTrustedRoots() {
    if (trusted_roots_) return true;
    std::string roots = ReadFile(settings_.system_ca_bundle).value_or("");
    if (!settings_.extra_ca_file.empty()) {
      std::optional<std::string> extra = ReadFile(settings_.extra_ca_file);
      if (!extra) return false;
      roots += "\n" + *extra;
    }
    trusted_roots_ = std::move(roots);
    return true;
  }

  // The options that are the same for every post of this client.
  void SetFixedOptions(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_SHARE, share_);
    curl_blob roots{trusted_roots_->data(), trusted_roots_->size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &roots);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(
        curl, CURLOPT_HTTP_VERSION,
        static_cast<long>(settings_.http_version == HttpVersion::k1_0 ? CURL_HTTP_VERSION_1_0
                                                                      : CURL_HTTP_VERSION_1_1));
    // HTTP/1.0 keeps no connection: each post opens its own. A server may still leave one open
    // after its reply and close it later, and a post sent on it then would fail.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE,
                     settings_.http_version == HttpVersion::k1_0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, settings_.user_agent.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReplySink::Append);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnReplyHeader);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text_);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT,
                     static_cast<long>(settings_.inactivity_limit.count()));
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, OnSocketOpened);
    curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &sockets_);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, OnSocketClosing);
    curl_easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &sockets_);
  }

  ClientSettings settings_;
  std::stop_token stop_;
  curl_slist* headers_ = nullptr;
  std::optional<std::string> trusted_roots_;
  char error_text_[CURL_ERROR_SIZE] = {};
  ClientSockets sockets_;
  CURLSH* share_ = nullptr;
};

CurlHttpsClient::CurlHttpsClient(ClientSettings settings, std::stop_token stop)
    : handle_(std::make_unique<Handle>(std::move(settings), std::move(stop))) {}

CurlHttpsClient::~CurlHttpsClient() = default;

PostOutcome CurlHttpsClient::Post(const std::string& url, const std::string& body) {
  return handle_->Post(url, body);
}

}  // namespace tarv::https
