#include "configurator/initialload/tfm_carga_inicial.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QCloseEvent>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QTextOption>
#include <QVBoxLayout>

#include "configurator/initialload/initial_load.h"
#include "platform/https/curl_https_client.h"

namespace tarv::configurator::initialload {
namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A log line as the memo shows it: a carriage return, alone or before a line feed, starts a new
// line.
QString MemoText(std::string_view line) {
  QString text = FromUtf8(line);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

}  // namespace

CargaInicialController::ClientFactory TfmCargaInicial::DefaultClientFactory() {
  return [](std::stop_token stop) {
    return std::make_unique<https::CurlHttpsClient>(InitialLoadClientSettings(), std::move(stop));
  };
}

TfmCargaInicial::TfmCargaInicial(fb::Attachment& company, desktop::MessageBoxes& boxes,
                                 QWidget* parent, CargaInicialController::ClientFactory make_client)
    : QWidget(parent), controller_(company, boxes, std::move(make_client), *this) {
  setObjectName(QStringLiteral("fmCargaInicial"));
  setWindowTitle(QStringLiteral("Carga inicial"));

  // The header's two lines as one text, which a narrow page wraps instead of widening the main
  // window.
  auto* header_text = new QLabel(
      QStringLiteral(
          "Proceso que envía información de los siguientes catálogos: listas de precio, monedas, vías "
          "de embarque, vendedores,") +
      QLatin1Char(' ') +
      QStringLiteral(
          "cobradores, zonas de clientes, tipos de clientes, clientes, almacenes, artículos desde inicio "
          "de operación de Microsip a Sorvel."));
  header_text->setWordWrap(true);
  send_button_ = new QPushButton(QStringLiteral("&Enviar"));
  send_button_->setObjectName(QStringLiteral("Button1"));
  auto* header = new QHBoxLayout;
  header->addWidget(header_text, 1);
  header->addWidget(send_button_, 0, Qt::AlignVCenter);

  upload_ = new QLabel(QStringLiteral("Sin envío en curso."));
  upload_->setObjectName(QStringLiteral("lbEnvio"));
  progress_ = new QProgressBar;
  progress_->setObjectName(QStringLiteral("pbEnvio"));
  progress_->setAccessibleName(QStringLiteral("Avance del envío"));
  progress_->setRange(0, 1);
  progress_->setValue(0);
  progress_->setFormat(QString());
  upload_->setBuddy(progress_);
  auto* progress_row = new QHBoxLayout;
  progress_row->addWidget(upload_);
  progress_row->addWidget(progress_, 1);

  data_memo_ = new QPlainTextEdit;
  data_memo_->setObjectName(QStringLiteral("DataMemo"));
  data_memo_->setAccessibleName(QStringLiteral("Respuesta"));
  data_memo_->setReadOnly(true);
  // Long lines (the run's summary, a rejected block's request) wrap at the memo's edge, a word
  // longer than the width anywhere: every line is read without scrolling sideways.
  data_memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  data_memo_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  data_memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  data_memo_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  auto* respuesta = new QGroupBox(QStringLiteral("Respuesta"));
  auto* respuesta_layout = new QVBoxLayout(respuesta);
  respuesta_layout->addWidget(data_memo_);

  auto* page = new QVBoxLayout(this);
  page->addLayout(header);
  page->addLayout(progress_row);
  page->addWidget(respuesta, 1);
  setTabOrder(send_button_, data_memo_);

  QObject::connect(send_button_, &QPushButton::clicked, this, [this] { Enviar(); });
}

TfmCargaInicial::~TfmCargaInicial() {
  if (watched_window_) watched_window_->removeEventFilter(this);
  // The run's calls post work to this page, which must still be whole.
  controller_.StopAndWait();
}

void TfmCargaInicial::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  controller_.FormShow();
  // Closing the window that holds the page during a run asks as closing the page does.
  QWidget* holder = window();
  if (holder != this && holder != watched_window_) {
    if (watched_window_) watched_window_->removeEventFilter(this);
    holder->installEventFilter(this);
    watched_window_ = holder;
  }
}

void TfmCargaInicial::closeEvent(QCloseEvent* event) {
  if (MayClose()) {
    event->accept();
  } else {
    event->ignore();
  }
}

bool TfmCargaInicial::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watched_window_ && event->type() == QEvent::Close && controller_.running() &&
      !MayClose()) {
    event->ignore();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TfmCargaInicial::Enviar() {
  if (!controller_.Enviar()) return;
  data_memo_->clear();
  send_button_->setEnabled(false);
  setCursor(Qt::BusyCursor);
  upload_->setText(QString());
  progress_->setRange(0, 1);
  progress_->setValue(0);
  progress_->setFormat(QString());
}

bool TfmCargaInicial::MayClose() {
  const bool was_running = controller_.running();
  if (!controller_.CloseQuery()) return false;
  if (was_running && controller_.running()) {
    QEventLoop loop;
    waiting_for_end_ = &loop;
    // The run's end is posted to this thread; the loop ends with it.
    if (controller_.running()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    waiting_for_end_ = nullptr;
  }
  controller_.WaitForRunEnd();
  return true;
}

void TfmCargaInicial::ShowRunEnded() {
  controller_.WaitForRunEnd();
  send_button_->setEnabled(true);
  unsetCursor();
  if (waiting_for_end_ != nullptr) waiting_for_end_->quit();
}

void TfmCargaInicial::RegistraLog(std::string_view log) {
  QMetaObject::invokeMethod(
      this, [this, line = MemoText(log)] { data_memo_->appendPlainText(line); },
      Qt::QueuedConnection);
}

void TfmCargaInicial::Progress(std::string_view upload, long sent, long to_send) {
  QMetaObject::invokeMethod(
      this,
      [this, name = FromUtf8(upload), sent, to_send] {
        upload_->setText(name + QStringLiteral(":"));
        // A catalogue with nothing to send shows a full bar.
        progress_->setRange(0, static_cast<int>(std::max(to_send, 1L)));
        progress_->setValue(static_cast<int>(to_send == 0 ? 1 : sent));
        progress_->setFormat(QStringLiteral("%1 de %2").arg(sent).arg(to_send));
      },
      Qt::QueuedConnection);
}

void TfmCargaInicial::RunEnded() {
  QMetaObject::invokeMethod(
      this, [this] { ShowRunEnded(); }, Qt::QueuedConnection);
}

}  // namespace tarv::configurator::initialload
