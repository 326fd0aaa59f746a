// The settings page's test request to the platform ("Probar conexión").
#pragma once

#include "platform/desktop/message_boxes.h"
#include "platform/https/client_settings.h"
#include "platform/https/https_client.h"
#include "service/platform/preferences.h"

namespace tarv::settings {

// The settings of the HTTPS client that sends the test: those of every platform client, but
// HTTP/1.0 with "application/json" as its connection header; further trusted roots from
// TARV_CA_FILE.
https::ClientSettings ProbeClientSettings();

// Posts the envelope of an empty shipping-method catalogue with the method "CargaInicial" to the
// address and with the key of the settings rows "UrlWebservice" and "Key" ("api/api.php" appended
// to the address as every platform request does), and shows the outcome in an information box:
// "Conexión exitosa." for status 200 with "OK" in the reply, else "No es posible conectar con
// WebService de Sorvel.\rError:" and the reply. An address that is not https:// is refused before
// anything is sent, and a request that got no reply shows the client's error, both in error boxes.
// Throws what reading the settings throws.
void ProbarConexionSorvel(https::HttpsClient& platform, service::Preferences& settings,
                          desktop::MessageBoxes& boxes);

}  // namespace tarv::settings
