/*
 * Posts documents and the version query to the platform through an HTTPS transport, reading the
 * address and key from settings on every call. A post that gets no reply becomes a
 * PlatformTransportError, whose kind lets callers tell a stop request or a lost connection from
 * other errors. Replies are classified and returned together with a loggable body that has the key
 * blanked.
 */
#include "service/platform_client.h"

#include <exception>
#include <utility>

#include "service/platform_address.h"
#include "service/platform_envelope.h"

namespace tarv::service {

namespace {

// The document text as a post sends it.
std::string DocumentText(std::string_view xml, AmpPercent amp_percent) {
  // kRemove strips every "&amp;%"; otherwise the text goes out unchanged.
  return amp_percent == AmpPercent::kRemove ? RemoveAmpPercent(xml) : std::string(xml);
}

bool IsTransportError(const std::exception& error, https::TransportError kind) {
  // For any other exception type, dynamic_cast yields null, which counts as neither kind.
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

PlatformClient::PlatformClient(https::HttpsClient& transport, Preferences& preferences)
    : transport_(transport), preferences_(preferences) {}

std::string PlatformClient::Address(Preferences& settings) {
  return PlatformAddress(settings.GetPrefer("UrlWebservice"));
}

https::PostOutcome PlatformClient::PostOrThrow(const std::string& address, const std::string& body) {
  https::PostOutcome answer = transport_.Post(address, body);
  // Only a post without a reply throws; every HTTP status, error statuses included, is returned
  // for classification.
  if (!answer.replied()) throw PlatformTransportError(answer.error(), answer.message());
  return answer;
}

PostedDocument PlatformClient::PostDocument(std::string_view xml, std::string_view metodo,
                                            AmpPercent amp_percent) {
  // This overload uses the client's own preferences, while the other takes settings such as a
  // PostSettings read beforehand.
  return PostDocument(xml, metodo, preferences_, amp_percent);
}

PostedDocument PlatformClient::PostDocument(std::string_view xml, std::string_view metodo, Preferences& settings,
                                            AmpPercent amp_percent) {
  // The address and key are read on each post, so a changed setting takes effect on the next post.
  const std::string address = Address(settings);
  const std::string key = settings.GetPrefer("Key");
  const auto envelope = PlatformEnvelope::ForDocument(DocumentText(xml, amp_percent), key, std::string(metodo));
  const https::PostOutcome answer = PostOrThrow(address, envelope.Body());
  PostedDocument posted;
  posted.status = static_cast<int>(answer.status());
  posted.reply = answer.body();
  // The logged body carries an empty key, so the stored key never reaches a log row.
  posted.logged_body = envelope.LoggedBody();
  posted.outcome = ClassifyReply(posted.status, posted.reply);
  return posted;
}

std::string PlatformClient::LoggedBody(std::string_view xml, std::string_view metodo, AmpPercent amp_percent) {
  // Builds the same logged form without posting, with an empty key from the start.
  return PlatformEnvelope::ForDocument(DocumentText(xml, amp_percent), std::string(), std::string(metodo)).LoggedBody();
}

bool PlatformClient::RevisarVersion(ServiceLog& log) {
  try {
    const std::string address = Address(preferences_);
    const auto envelope = PlatformEnvelope::ForVersionQuery(preferences_.GetPrefer("Key"));
    const https::PostOutcome answer = PostOrThrow(address, envelope.Body());
    if (answer.status() == 200) {
      // The version counts as matching when kVersion appears anywhere in the reply body.
      if (answer.body().find(kVersion) != std::string::npos) return true;
      log.RegistraLog("La versión de Sorvel es diferente al valor de la constante:" + std::string(kVersion) +
                      ", " + answer.body());
      return false;
    }
    log.RegistraLog("Error en conexión, al consultar versión.Respuesta:" + std::to_string(answer.status()) +
                    ", " + answer.body());
    return false;
  } catch (const std::exception& e) {
    // A stop request ends the check quietly; any other error, including a failure to read
    // settings, is logged and reported as false.
    if (!IsStopRequest(e)) log.RegistraLog(std::string("Error general, al consultar versión Sorvel.\n") + e.what());
    return false;
  }
}

}  // namespace tarv::service
