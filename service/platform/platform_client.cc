#include "service/platform/platform_client.h"

#include <exception>
#include <utility>

#include "service/platform/escape_string.h"
#include "service/platform/platform_address.h"
#include "service/platform/platform_envelope.h"

namespace tarv::service {

namespace {

// The document text as a post sends it.
std::string DocumentText(std::string_view xml, AmpPercent amp_percent) {
  return amp_percent == AmpPercent::kRemove ? RemoveAmpPercent(xml) : std::string(xml);
}

bool IsTransportError(const std::exception& error, https::TransportError kind) {
  const auto* transport = dynamic_cast<const PlatformTransportError*>(&error);
  return transport != nullptr && transport->kind() == kind;
}

}  // namespace

bool IsStopRequest(const std::exception& error) {
  return IsTransportError(error, https::TransportError::kInterrupted);
}

bool IsConnectionLost(const std::exception& error) {
  return IsTransportError(error, https::TransportError::kConnectionLost);
}

std::string FailureIdentity(const std::exception& error) {
  const auto* transport = dynamic_cast<const PlatformTransportError*>(&error);
  if (transport != nullptr)
    return "transporte " + std::to_string(static_cast<int>(transport->kind()));
  return error.what();
}

PlatformClient::PlatformClient(https::HttpsClient& transport, Preferences& preferences,
                               ServiceLog* rows)
    : transport_(transport), preferences_(preferences), rows_(rows) {}

std::string PlatformClient::Key(Preferences& settings) {
  std::string key = settings.GetPrefer("Key");
  if (rows_ != nullptr) {
    rows_->KeepOutOfRows(key);
    // The form it takes inside the request body, which a reply may echo.
    rows_->KeepOutOfRows(EscapeJsonMinimal(key));
  }
  return key;
}

std::string PlatformClient::Address(Preferences& settings) {
  return PlatformAddress(settings.GetPrefer("UrlWebservice"));
}

https::PostOutcome PlatformClient::PostOrThrow(const std::string& address,
                                               const std::string& body) {
  https::PostOutcome answer = transport_.Post(address, body);
  if (!answer.replied()) throw PlatformTransportError(answer.error(), answer.message());
  return answer;
}

PostedDocument PlatformClient::PostDocument(std::string_view xml, std::string_view metodo,
                                            AmpPercent amp_percent) {
  return PostDocument(xml, metodo, preferences_, amp_percent);
}

PostedDocument PlatformClient::PostDocument(std::string_view xml, std::string_view metodo,
                                            Preferences& settings, AmpPercent amp_percent) {
  const std::string address = Address(settings);
  const std::string key = Key(settings);
  const auto envelope =
      PlatformEnvelope::ForDocument(DocumentText(xml, amp_percent), key, std::string(metodo));
  const https::PostOutcome answer = PostOrThrow(address, envelope.Body());
  PostedDocument posted;
  posted.status = static_cast<int>(answer.status());
  posted.reply = answer.body();
  posted.logged_body = envelope.LoggedBody();
  posted.outcome = ClassifyReply(posted.status, posted.reply);
  return posted;
}

std::string PlatformClient::LoggedBody(std::string_view xml, std::string_view metodo,
                                       AmpPercent amp_percent) {
  const auto envelope = PlatformEnvelope::ForDocument(DocumentText(xml, amp_percent), std::string(),
                                                      std::string(metodo));
  return envelope.LoggedBody();
}

VersionCheck PlatformClient::CheckVersion() {
  static constexpr std::string_view kMismatch =
      "La versión de Sorvel es diferente al valor de la constante:";
  static constexpr std::string_view kOtherStatus = "Error en conexión, al consultar versión.";
  static constexpr std::string_view kGeneral = "Error general, al consultar versión Sorvel.";
  try {
    const std::string address = Address(preferences_);
    const auto envelope = PlatformEnvelope::ForVersionQuery(Key(preferences_));
    const https::PostOutcome answer = PostOrThrow(address, envelope.Body());
    if (answer.status() == 200) {
      if (answer.body().find(kVersion) != std::string::npos) {
        return {.passed = true, .row = {}, .failure = {}, .lead = {}};
      }
      return {.row = std::string(kMismatch) + std::string(kVersion) + ", " + answer.body(),
              .failure = "versión",
              .lead = kMismatch};
    }
    const std::string status = std::to_string(answer.status());
    return {.row = std::string(kOtherStatus) + "Respuesta:" + status + ", " + answer.body(),
            .failure = "estado " + status,
            .lead = kOtherStatus};
  } catch (const std::exception& e) {
    if (IsStopRequest(e)) return {};
    return {.row = std::string(kGeneral) + "\n" + e.what(),
            .failure = FailureIdentity(e),
            .lead = kGeneral};
  }
}

bool PlatformClient::RevisarVersion(ServiceLog& log) {
  const VersionCheck check = CheckVersion();
  if (!check.row.empty()) log.RegistraLog(check.row);
  return check.passed;
}

}  // namespace tarv::service
