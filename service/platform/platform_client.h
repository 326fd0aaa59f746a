// The service's side of the conversation with the platform: document posts and the version check.
#ifndef TARV_SERVICE_PLATFORM_PLATFORM_CLIENT_H_
#define TARV_SERVICE_PLATFORM_PLATFORM_CLIENT_H_

#include <string>
#include <string_view>

#include "platform/https/https_client.h"
#include "platform/status/result.h"
#include "service/platform/preferences.h"
#include "service/platform/reply_outcome.h"
#include "service/platform/service_log.h"

namespace tarv::service {

// The failure of a post that got no reply (no connection, time-out, TLS or certificate failure, a
// reply past its size limit, a stop request): its message names the failure in Spanish and never
// holds the request body; its detail is the https::TransportError. Its kind is kStopping when the
// post's owner asked it to stop (no failure to log: the change stays queued for the next run),
// kConnectionLost when the connection dropped on the way, and kFailed otherwise.
Status TransportFailure(https::TransportError error, std::string_view message);

// What tells the failure `failure` from another for RepeatedFailures: the kind of a transport
// failure, whose message holds details that vary from one attempt to the next (a time in
// milliseconds), else the message. Never shown.
std::string FailureIdentity(const Status& failure);

// What the platform answered to one document.
struct PostedDocument {
  int status = 0;
  std::string reply;  // the reply body, as it arrived
  std::string
      logged_body;  // the request body with an empty access key: the only form fit for a log
  ReplyOutcome outcome = ReplyOutcome::kNotDelivered;
};

// Whether a post removes "&amp;%" from the document text; the last-purchase-date post keeps it.
enum class AmpPercent { kRemove, kKeep };

// What the version check found.
struct VersionCheck {
  bool passed = false;
  // When it did not pass: the log row, and what tells this failure from another (the kind of
  // transport failure, the status, a version mismatch; never shown). Both empty after a stop
  // request.
  std::string row;
  std::string failure;
  // The row's first words, which name the failure without its details.
  std::string_view lead;
};

// Posts through one HTTPS client; the address and the key are read from the settings rows before
// every post, never cached. Posts are sequential: one object serves the tick.
class PlatformClient {
 public:
  // The version the platform must report: its reply must contain this text.
  static constexpr std::string_view kVersion = "3.2";

  // `transport` and `preferences` must outlive the client. Every key the client sends is kept out
  // of the rows of `rows` (ServiceLog::KeepOutOfRows), when given; it must outlive the client too.
  PlatformClient(https::HttpsClient& transport, Preferences& preferences,
                 ServiceLog* rows = nullptr);

  // Posts the document `xml` with method `metodo`: address from "UrlWebservice" with the address
  // rule, key from "Key", "&amp;%" removed unless `amp_percent` keeps it, the envelope, the POST.
  // Returns the status, the reply and its outcome; fails with a TransportFailure when no reply
  // came. Throws whatever the settings read throws.
  Result<PostedDocument> PostDocument(std::string_view xml, std::string_view metodo,
                                      AmpPercent amp_percent = AmpPercent::kRemove);
  // The same, with "UrlWebservice" and "Key" read from `settings` (which must outlive the call).
  Result<PostedDocument> PostDocument(std::string_view xml, std::string_view metodo,
                                      Preferences& settings,
                                      AmpPercent amp_percent = AmpPercent::kRemove);

  // The body that PostDocument posts for `xml` with method `metodo`, with an empty access key: the
  // only form of it fit for a log.
  static std::string LoggedBody(std::string_view xml, std::string_view metodo,
                                AmpPercent amp_percent);

  // The version check that gates every tick: passes when the platform answers status 200 with "3.2"
  // somewhere in its reply. Otherwise gives the row to log: a version mismatch, another status, or
  // the general error of a failed request (none after a stop request). Never throws.
  VersionCheck CheckVersion();

  // CheckVersion, with the row of a failure written to `log`: true when it passed.
  bool RevisarVersion(ServiceLog& log);

 private:
  // The key to send: the settings row "Key" of `settings`, kept out of the rows from now on.
  std::string Key(Preferences& settings);
  // The address of every request: "UrlWebservice" of `settings` under the address rule.
  static std::string Address(Preferences& settings);
  // POSTs `body`: the reply, or a TransportFailure when none came.
  Result<https::PostOutcome> PostBody(const std::string& address, const std::string& body);

  https::HttpsClient& transport_;
  Preferences& preferences_;
  ServiceLog* rows_;
};

}  // namespace tarv::service

#endif  // TARV_SERVICE_PLATFORM_PLATFORM_CLIENT_H_
