#include "configurator/settings/platform_probe.h"

#include <string>

#include "platform/https/https_address.h"
#include "service/platform/platform_address.h"
#include "service/platform/platform_client.h"

namespace tarv::settings {

https::ClientSettings ProbeClientSettings() {
  https::ClientSettings settings = https::ClientSettings::FromEnvironment();
  settings.connection = "application/json";
  settings.http_version = https::HttpVersion::k1_0;
  return settings;
}

void ProbarConexionSorvel(https::HttpsClient& platform, service::Preferences& settings,
                          desktop::MessageBoxes& boxes) {
  // The check runs on the address as PlatformAddress turns it into a request address, so a
  // plain-http address stops here before the key is sent.
  if (!https::IsHttpsAddress(service::PlatformAddress(settings.GetPrefer("UrlWebservice")))) {
    boxes.Error(
        "La dirección del webservice de Sorvel debe comenzar con https://.\rLa llave de acceso no se envía por una "
        "conexión sin cifrar.");
    return;
  }
  static constexpr std::string_view kEmptyCatalogue =
      "<ViasEmbarque><ViaEmbarque><Nombre></Nombre></ViaEmbarque></ViasEmbarque>";
  service::PlatformClient client(platform, settings);
  const Result<service::PostedDocument> posted =
      client.PostDocument(kEmptyCatalogue, "CargaInicial");
  // A request with no usable reply shows the client's error text; a reply that came back but was
  // not accepted shows its body after "Error:".
  if (!posted.ok()) {
    boxes.Error(posted.status().message());
  } else if (posted->outcome == service::ReplyOutcome::kAccepted) {
    boxes.Information("Conexión exitosa.");
  } else {
    boxes.Information("No es posible conectar con WebService de Sorvel.\rError:" + posted->reply);
  }
}

}  // namespace tarv::settings
