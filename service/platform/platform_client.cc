/*
 * Builds each platform request from settings read anew on every call. Address applies the address
 * rule, and Key reads the access key and hides it from the log rows. PlatformEnvelope wraps the
 * request, and PostBody sends it, turning a missing reply into a TransportFailure. PostDocument
 * classifies the reply, while CheckVersion turns each outcome into a log row and a failure
 * identity, which RevisarVersion writes.
 */
#include "service/platform/platform_client.h"

#include <exception>
#include <utility>

#include "platform/status/failure.h"

#include "service/platform/escape_string.h"
#include "service/platform/platform_address.h"
#include "service/platform/platform_envelope.h"

namespace tarv::service {

namespace {

// The document text as a post sends it.
std::string DocumentText(std::string_view xml, AmpPercent amp_percent) {
  return amp_percent == AmpPercent::kRemove ? RemoveAmpPercent(xml) : std::string(xml);
}

}  // namespace

Status TransportFailure(https::TransportError error, std::string_view message) {
  Status::Kind kind = Status::Kind::kFailed;
  // An interrupted post maps to kStopping and a dropped connection to kConnectionLost; every other
  // error stays kFailed. The error is kept as the detail so that FailureIdentity can read it back.
  if (error == https::TransportError::kInterrupted) kind = Status::Kind::kStopping;
  if (error == https::TransportError::kConnectionLost) kind = Status::Kind::kConnectionLost;
  return Status(kind, message).WithDetail(error);
}

std::string FailureIdentity(const Status& failure) {
  // Two time-outs with different messages share the identity "transporte" plus the enum's number,
  // so they count as the same failure.
  if (const auto* transport = failure.detail<https::TransportError>())
    return "transporte " + std::to_string(static_cast<int>(*transport));
  return failure.message();
}

PlatformClient::PlatformClient(https::HttpsClient& transport, Preferences& preferences,
                               ServiceLog* rows)
    : transport_(transport), preferences_(preferences), rows_(rows) {}

std::string PlatformClient::Key(Preferences& settings) {
  std::string key = settings.GetPrefer("Key");
  if (rows_ != nullptr) {
    // The key is hidden on every read, before it goes into a body, so a key changed in the
    // settings between posts is hidden too.
    rows_->KeepOutOfRows(key);
    // The form it takes inside the request body, which a reply may echo.
    rows_->KeepOutOfRows(EscapeJsonMinimal(key));
  }
  return key;
}

std::string PlatformClient::Address(Preferences& settings) {
  return PlatformAddress(settings.GetPrefer("UrlWebservice"));
}

Result<https::PostOutcome> PlatformClient::PostBody(const std::string& address,
                                                    const std::string& body) {
  https::PostOutcome answer = transport_.Post(address, body);
  if (!answer.replied()) return TransportFailure(answer.error(), answer.message());
  return answer;
}

Result<PostedDocument> PlatformClient::PostDocument(std::string_view xml, std::string_view metodo,
                                                    AmpPercent amp_percent) {
  return PostDocument(xml, metodo, preferences_, amp_percent);
}

Result<PostedDocument> PlatformClient::PostDocument(std::string_view xml, std::string_view metodo,
                                                    Preferences& settings, AmpPercent amp_percent) {
  const std::string address = Address(settings);
  const std::string key = Key(settings);
  const auto envelope =
      PlatformEnvelope::ForDocument(DocumentText(xml, amp_percent), key, std::string(metodo));
  const Result<https::PostOutcome> answer = PostBody(address, envelope.Body());
  if (!answer.ok()) return answer.status();
  PostedDocument posted;
  posted.status = static_cast<int>(answer->status());
  posted.reply = answer->body();
  posted.logged_body = envelope.LoggedBody();
  posted.outcome = ClassifyReply(posted.status, posted.reply);
  return posted;
}

std::string PlatformClient::LoggedBody(std::string_view xml, std::string_view metodo,
                                       AmpPercent amp_percent) {
  // With an empty key, the result is the posted body without its key, and no settings are read.
  const auto envelope = PlatformEnvelope::ForDocument(DocumentText(xml, amp_percent), std::string(),
                                                      std::string(metodo));
  return envelope.LoggedBody();
}

VersionCheck PlatformClient::CheckVersion() {
  static constexpr std::string_view kMismatch =
      "La versión de Sorvel es diferente al valor de la constante:";
  static constexpr std::string_view kOtherStatus = "Error en conexión, al consultar versión.";
  static constexpr std::string_view kGeneral = "Error general, al consultar versión Sorvel.";
  // The settings rows' reads throw the database's failures.
  const Result<https::PostOutcome> answer = CatchingFailures([&]() -> Result<https::PostOutcome> {
    const std::string address = Address(preferences_);
    const auto envelope = PlatformEnvelope::ForVersionQuery(Key(preferences_));
    return PostBody(address, envelope.Body());
  });
  if (!answer.ok()) {
    // A stop request yields an empty VersionCheck: passed is false and there is no row, so
    // RevisarVersion logs nothing and returns false.
    if (answer.status().IsStopping()) return {};
    return {.row = std::string(kGeneral) + "\n" + answer.status().message(),
            .failure = FailureIdentity(answer.status()),
            .lead = kGeneral};
  }
  if (answer->status() == 200) {
    // Any occurrence counts: a reply holding "13.25" also passes.
    if (answer->body().find(kVersion) != std::string::npos) {
      return {.passed = true, .row = {}, .failure = {}, .lead = {}};
    }
    // The failure text "versión" is constant, so repeated mismatches count as one failure whatever
    // the reply says.
    return {.row = std::string(kMismatch) + std::string(kVersion) + ", " + answer->body(),
            .failure = "versión",
            .lead = kMismatch};
  }
  // A status of 500 gives the identity "estado 500", so different statuses count as different
  // failures.
  const std::string status = std::to_string(answer->status());
  return {.row = std::string(kOtherStatus) + "Respuesta:" + status + ", " + answer->body(),
          .failure = "estado " + status,
          .lead = kOtherStatus};
}

bool PlatformClient::RevisarVersion(ServiceLog& log) {
  const VersionCheck check = CheckVersion();
  // An empty row means a pass or a stop request; neither writes to the log.
  if (!check.row.empty()) log.RegistraLog(check.row);
  return check.passed;
}

}  // namespace tarv::service
