#ifndef TARV_CONFIGURATOR_INITIALLOAD_INITIAL_LOAD_H_
#define TARV_CONFIGURATOR_INITIALLOAD_INITIAL_LOAD_H_

#include <stop_token>

#include "configurator/initialload/load_report.h"
#include "platform/firebird/attachment.h"
#include "platform/https/client_settings.h"
#include "platform/https/https_client.h"

namespace tarv::configurator::initialload {

// One run of the initial load: reads the settings (BuscarPGenerales), checks
// the platform's version (RevisarVersion) and, when both pass, sends the
// catalogues in their fixed order: price lists, currencies, shipping methods,
// salespeople, collectors, payment terms, customer zones, customer types,
// customers, warehouses, articles and kits. A failed upload does not stop
// the run. Every step leaves its lines in `report`; a run in which anything did
// not reach the platform ends with a line that says what (RunClosingLine).
//
// The run has `company` to itself until it returns: no other thread may use
// that connection meanwhile. When `stop` is requested the run ends before its
// next request (the request in progress is answered first and its outcome
// kept). Never throws.
void RunInitialLoad(fb::Attachment& company, https::HttpsClient& transport, LoadReport& report,
                    std::stop_token stop);

// The settings of the initial load's HTTPS client: the platform's, trusting TARV_CA_FILE besides
// the system's roots, over HTTP/1.0 with a connection per post and no Connection header.
https::ClientSettings InitialLoadClientSettings();

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_INITIAL_LOAD_H_
