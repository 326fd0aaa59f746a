#ifndef TARV_CONFIGURATOR_INITIALLOAD_CARGA_INICIAL_CONTROLLER_H_
#define TARV_CONFIGURATOR_INITIALLOAD_CARGA_INICIAL_CONTROLLER_H_

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>

#include "configurator/initialload/load_report.h"
#include "platform/desktop/message_boxes.h"
#include "platform/firebird/attachment.h"
#include "platform/https/https_client.h"

namespace tarv::configurator::initialload {

// The logic of the page "Carga inicial" without its widgets: the question, a
// run of the initial load off the window's thread, and the closing
// hand-shake. Used from the window's thread.
class CargaInicialController {
 public:
  // What the page shows of a run. RegistraLog and Progress come from the run's
  // thread while it goes; RunEnded comes from it after the run's last line.
  class Listener : public LoadReport {
   public:
    virtual void RunEnded() = 0;
  };

  // Makes the HTTPS client of a run, on the run's thread; a stop request on the
  // token given ends the client's post in progress at once.
  using ClientFactory = std::function<std::unique_ptr<https::HttpsClient>(std::stop_token)>;

  // The question asked when the page or the program closes during a run.
  static constexpr const char* kStopQuestion =
      "Hay un envío de información en proceso.\r¿Desea detenerlo y cerrar?";

  // Everything must outlive the controller. A run has `company` to itself
  // while it goes: nothing else may use that connection meanwhile.
  CargaInicialController(fb::Attachment& company, desktop::MessageBoxes& boxes,
                         ClientFactory make_client, Listener& listener);
  // Stops a run in progress and waits for its end.
  ~CargaInicialController();

  CargaInicialController(const CargaInicialController&) = delete;
  CargaInicialController& operator=(const CargaInicialController&) = delete;

  // FormShow: the page is shown; gCerrando is false again.
  void FormShow();

  // "Enviar": asks "¿Desea enviar información?" and, on "Sí", starts a
  // run in the background and returns true. False on any other answer, or
  // while a run goes (nothing is asked then).
  bool Enviar();

  // True from Enviar() until the run's thread is about to call RunEnded.
  bool running() const { return running_; }

  // FormCloseQuery: whether the page may close. During a run it asks
  // kStopQuestion: on "Sí" the run is told to stop after the request in
  // progress (call WaitForRunEnd before closing) and the answer is true, on
  // any other answer false. Sets gCerrando when the answer is true.
  bool CloseQuery();

  // Waits until the run, if any, has ended. Not from a Listener call.
  void WaitForRunEnd();

  // Tells a run in progress to stop after the request in progress, and waits
  // for its end. Not from a Listener call.
  void StopAndWait();

  // gCerrando: true once the page has agreed to close, until it is shown again.
  bool cerrando() const { return cerrando_; }

 private:
  fb::Attachment& company_;
  desktop::MessageBoxes& boxes_;
  ClientFactory make_client_;
  Listener& listener_;
  std::atomic<bool> running_{false};
  bool cerrando_ = false;
  std::jthread run_;
};

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_CARGA_INICIAL_CONTROLLER_H_
