#include "platform/https/curl_https_client.h"

#include <curl/curl.h>
#include <linux/sockios.h>
#include <openssl/x509_vfy.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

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

// True when OpenSSL's verdict on the certificate chain is no chain fault: the chain was trusted and the
// host name check failed. libcurl checks the host name itself and then records "unspecified".
bool IsHostNameVerdict(long verify_result) {
  return verify_result == X509_V_OK || verify_result == X509_V_ERR_UNSPECIFIED ||
         verify_result == X509_V_ERR_HOSTNAME_MISMATCH;
}

// True when the system's last error on the socket says that an established connection went away.
bool IsDroppedConnectionErrno(long os_errno) {
  return os_errno == ECONNRESET || os_errno == EPIPE || os_errno == ENOTCONN || os_errno == ECONNABORTED;
}

// Sorts a libcurl failure into the kinds callers tell apart; `verify_result` is OpenSSL's verdict on
// the certificate chain and `os_errno` the system's last error on the connection.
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

// The sockets a handle has open, kept as libcurl opens and closes them: libcurl tells which socket a
// transfer uses only once it has ended.
using OpenSockets = std::vector<curl_socket_t>;

int OnSocketOpened(void* sockets, curl_socket_t socket, curlsocktype purpose) {
  if (purpose == CURLSOCKTYPE_IPCXN) static_cast<OpenSockets*>(sockets)->push_back(socket);
  return CURL_SOCKOPT_OK;
}

int OnSocketClosing(void* sockets, curl_socket_t socket) {
  std::erase(*static_cast<OpenSockets*>(sockets), socket);
  return ::close(socket);
}

// Bytes handed to the handle's sockets that the peer has not yet acknowledged. On a slow line libcurl
// hands the end of a body to the kernel's buffers (megabytes of them) long before the line has carried
// it: counted as moved, the rest of the upload would look like silence.
std::int64_t StillQueued(const OpenSockets& sockets) {
  std::int64_t queued = 0;
  for (const curl_socket_t socket : sockets) {
    int bytes = 0;
    if (::ioctl(socket, SIOCOUTQ, &bytes) == 0) queued += bytes;
  }
  return queued;
}

// What libcurl's progress hook works with: the handle's sockets, the watch that judges the transfer and
// the most bytes counted as moved so far.
struct Progress {
  const OpenSockets& sockets;
  TransferWatch& watch;
  std::int64_t moved = 0;
};

// libcurl's progress hook: hands the bytes that have really moved to the watch, which also sees a stop
// request. libcurl calls it at least once a second, also while nothing moves.
int OnProgress(void* data, curl_off_t /*download_total*/, curl_off_t downloaded, curl_off_t /*upload_total*/,
               curl_off_t uploaded) {
  auto& progress = *static_cast<Progress*>(data);
  // The queues hold the encrypted bytes, a little more than the body's share of them: never count back.
  progress.moved = std::max(progress.moved, downloaded + uploaded - StillQueued(progress.sockets));
  return progress.watch.Check(progress.moved) == TransferWatch::Verdict::kGoOn ? 0 : 1;
}

}  // namespace

// Owns the libcurl easy handle (which keeps the connection cache, so that consecutive posts reuse the
// connection) and the option values that must outlive it.
class CurlHttpsClient::Handle {
 public:
  Handle(ClientSettings settings, std::stop_token stop) : settings_(std::move(settings)), stop_(std::move(stop)) {
    InitCurlOnce();
    curl_ = curl_easy_init();
    if (!curl_) return;
    std::vector<std::string> headers = {"Content-Type: " + settings_.content_type, "Accept: " + settings_.accept,
                                        "Expect:"};
    if (!settings_.connection.empty()) headers.push_back("Connection: " + settings_.connection);
    for (const std::string& header : headers) headers_ = curl_slist_append(headers_, header.c_str());
    SetFixedOptions();
  }

  ~Handle() {
    if (curl_) curl_easy_cleanup(curl_);
    curl_slist_free_all(headers_);
  }

  PostOutcome Post(const std::string& url, const std::string& body) {
    if (!curl_) return PostOutcome::Failure(TransportError::kOther, "No se pudo iniciar el cliente HTTPS");
    if (stop_.stop_requested()) {
      return PostOutcome::Failure(TransportError::kInterrupted, FailureMessage(TransportError::kInterrupted));
    }
    if (!HaveTrustedRoots()) {
      return PostOutcome::Failure(TransportError::kOther, "No se pudo leer el archivo de certificados de confianza " +
                                                              settings_.extra_ca_file);
    }
    ReplySink reply{.body = {}, .limit = settings_.reply_limit};
    error_text_[0] = '\0';
    curl_easy_setopt(curl_, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &reply);
    TransferWatch watch(settings_.inactivity_limit, settings_.rate_window,
                        static_cast<std::int64_t>(settings_.minimum_bytes_per_second), stop_);
    Progress progress{.sockets = sockets_, .watch = watch};
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, &progress);
    const CURLcode code = curl_easy_perform(curl_);
    if (code != CURLE_OK) return Failure(code, watch, reply);
    long status = 0;
    curl_easy_getinfo(curl_, CURLINFO_RESPONSE_CODE, &status);
    return PostOutcome::Reply(status, std::move(reply.body));
  }

 private:
  // The failure of a transfer that ended with `code`: what the watch or the reply sink decided, else
  // libcurl's verdict with its own text as the detail.
  PostOutcome Failure(CURLcode code, const TransferWatch& watch, const ReplySink& reply) {
    switch (watch.verdict()) {
      case TransferWatch::Verdict::kStopped:
        return PostOutcome::Failure(TransportError::kInterrupted, FailureMessage(TransportError::kInterrupted));
      case TransferWatch::Verdict::kSilent:
      case TransferWatch::Verdict::kTooSlow:
        return PostOutcome::Failure(TransportError::kTimeout, FailureMessage(TransportError::kTimeout, watch.Reason()));
      case TransferWatch::Verdict::kGoOn:
        break;
    }
    if (reply.too_large) {
      return PostOutcome::Failure(TransportError::kReplyTooLarge,
                                  FailureMessage(TransportError::kReplyTooLarge,
                                                 "más de " + std::to_string(reply.limit) + " bytes"));
    }
    long verify_result = 0;
    curl_easy_getinfo(curl_, CURLINFO_SSL_VERIFYRESULT, &verify_result);
    long os_errno = 0;
    curl_easy_getinfo(curl_, CURLINFO_OS_ERRNO, &os_errno);
    const TransportError error = Classify(code, verify_result, os_errno);
    return PostOutcome::Failure(error, FailureMessage(error, error_text_[0] ? error_text_ : curl_easy_strerror(code)));
  }

  // Makes sure the trusted roots are loaded: the system's and the extra ones, in one PEM text because
  // libcurl takes a single source of roots. They are read on first need, and read again on the next
  // post while the extra file cannot be read, so a client made before that file appears recovers.
  bool HaveTrustedRoots() {
    if (trusted_roots_) return true;
    std::string roots = ReadFile(settings_.system_ca_bundle).value_or("");
    if (!settings_.extra_ca_file.empty()) {
      std::optional<std::string> extra = ReadFile(settings_.extra_ca_file);
      if (!extra) return false;
      roots += "\n" + *extra;
    }
    trusted_roots_ = std::move(roots);
    curl_blob blob{trusted_roots_->data(), trusted_roots_->size(), CURL_BLOB_NOCOPY};
    curl_easy_setopt(curl_, CURLOPT_CAINFO_BLOB, &blob);
    return true;
  }

  // The options that stay the same for every post of this client.
  void SetFixedOptions() {
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl_, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl_, CURLOPT_PROXY, "");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_HTTP_VERSION,
                     static_cast<long>(settings_.http_version == HttpVersion::k1_0 ? CURL_HTTP_VERSION_1_0
                                                                                   : CURL_HTTP_VERSION_1_1));
    // HTTP/1.0 keeps no connection: each post opens its own. A server may still leave one open after
    // its reply and close it later, and a post sent on it then would fail.
    curl_easy_setopt(curl_, CURLOPT_FORBID_REUSE, settings_.http_version == HttpVersion::k1_0 ? 1L : 0L);
    curl_easy_setopt(curl_, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl_, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl_, CURLOPT_SSL_SESSIONID_CACHE, 0L);
    curl_easy_setopt(curl_, CURLOPT_USERAGENT, settings_.user_agent.c_str());
    curl_easy_setopt(curl_, CURLOPT_HTTPHEADER, headers_);
    curl_easy_setopt(curl_, CURLOPT_POST, 1L);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, ReplySink::Append);
    curl_easy_setopt(curl_, CURLOPT_ERRORBUFFER, error_text_);
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.inactivity_limit.count()));
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTFUNCTION, OnSocketOpened);
    curl_easy_setopt(curl_, CURLOPT_SOCKOPTDATA, &sockets_);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETFUNCTION, OnSocketClosing);
    curl_easy_setopt(curl_, CURLOPT_CLOSESOCKETDATA, &sockets_);
  }

  ClientSettings settings_;
  std::stop_token stop_;
  CURL* curl_ = nullptr;
  curl_slist* headers_ = nullptr;
  std::optional<std::string> trusted_roots_;
  char error_text_[CURL_ERROR_SIZE] = {};
  OpenSockets sockets_;
};

CurlHttpsClient::CurlHttpsClient(ClientSettings settings, std::stop_token stop)
    : handle_(std::make_unique<Handle>(std::move(settings), std::move(stop))) {}

CurlHttpsClient::~CurlHttpsClient() = default;

PostOutcome CurlHttpsClient::Post(const std::string& url, const std::string& body) {
  return handle_->Post(url, body);
}

}  // namespace tarv::https
