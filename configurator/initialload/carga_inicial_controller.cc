#include "configurator/initialload/carga_inicial_controller.h"

#include <exception>
#include <string>
#include <utility>

#include "configurator/initialload/initial_load.h"
#include "platform/status/failure.h"

namespace tarv::configurator::initialload {

CargaInicialController::CargaInicialController(fb::Attachment& company,
                                               desktop::MessageBoxes& boxes,
                                               ClientFactory make_client, Listener& listener)
    : company_(company), boxes_(boxes), make_client_(std::move(make_client)), listener_(listener) {}

CargaInicialController::~CargaInicialController() { StopAndWait(); }

void CargaInicialController::FormShow() { cerrando_ = false; }

bool CargaInicialController::Enviar() {
  if (running_) return false;
  if (!boxes_.Confirm("¿Desea enviar información?")) return false;
  WaitForRunEnd();  // the thread of the last run, which has ended
  running_ = true;
  run_ = std::jthread([this](std::stop_token stop) {
    // The run tells its own failures. What else escapes it (no client could be made, a fault of the
    // program) must not end the program from the run's thread: it is told as a failure of the run's
    // start, and the page gets its button back.
    try {
      const std::unique_ptr<https::HttpsClient> client = make_client_(stop);
      RunInitialLoad(company_, *client, listener_, std::move(stop));
    } catch (const std::exception& e) {
      listener_.RegistraLog("Error general, al consultar versión Sorvel.\n" +
                            StatusOf(e).message());
    }
    running_ = false;
    listener_.RunEnded();
  });
  return true;
}

bool CargaInicialController::CloseQuery() {
  if (running_) {
    if (!boxes_.Confirm(kStopQuestion)) return false;
    run_.request_stop();
  }
  cerrando_ = true;
  return true;
}

void CargaInicialController::WaitForRunEnd() {
  if (run_.joinable()) run_.join();
}

void CargaInicialController::StopAndWait() {
  run_.request_stop();
  WaitForRunEnd();
}

}  // namespace tarv::configurator::initialload
