#ifndef TARV_CONFIGURATOR_INITIALLOAD_TFM_CARGA_INICIAL_H_
#define TARV_CONFIGURATOR_INITIALLOAD_TFM_CARGA_INICIAL_H_

#include <QPointer>
#include <QWidget>

#include "configurator/initialload/carga_inicial_controller.h"

class QEventLoop;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace tarv::configurator::initialload {

// The page "Carga inicial" of the main window: the header, "Enviar", the
// progress of the upload in hand and the memo "Respuesta" in which every step
// of a run leaves its lines as it writes them. A thin widget over
// CargaInicialController; the run goes on its own thread, so the window
// stays responsive.
//
// Closing the page (close(), as the main window does on a page switch) or the
// window that holds it during a run asks first; on "Sí" the run stops after the
// request in progress and the close goes on, on "No" the page stays and
// close() returns false.
class TfmCargaInicial : public QWidget, private CargaInicialController::Listener {
 public:
  // `company` and `boxes` must outlive the page. The default client factory
  // makes the platform's HTTPS client.
  TfmCargaInicial(fb::Attachment& company, desktop::MessageBoxes& boxes, QWidget* parent = nullptr,
                  CargaInicialController::ClientFactory make_client = DefaultClientFactory());
  ~TfmCargaInicial() override;

  // gCerrando: true once the page has agreed to close, until it is shown again.
  bool cerrando() const { return controller_.cerrando(); }
  bool running() const { return controller_.running(); }

  // The initial load's HTTPS client (InitialLoadClientSettings).
  static CargaInicialController::ClientFactory DefaultClientFactory();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Listener, called from the run's thread: each hands its work to the page's thread.
  void RegistraLog(std::string_view log) override;
  void Progress(std::string_view upload, long sent, long to_send) override;
  void RunEnded() override;

  // "Enviar": when the controller starts a run, empties the reply and keeps
  // the button disabled until the run ends.
  void Enviar();
  // FormCloseQuery: true when the page may close; during a run it asks and,
  // on "Sí", waits for the run's end while the window keeps painting.
  bool MayClose();
  // The page's state once a run has ended.
  void ShowRunEnded();

  CargaInicialController controller_;
  QPushButton* send_button_ = nullptr;  // "Enviar"
  QLabel* upload_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPlainTextEdit* data_memo_ = nullptr;
  QPointer<QWidget> watched_window_;       // the window whose closing asks first
  QEventLoop* waiting_for_end_ = nullptr;  // while MayClose waits
};

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_TFM_CARGA_INICIAL_H_
