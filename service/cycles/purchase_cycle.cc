/*
 * Drains the purchase queue table QXTARV_DOCTOS_CM. Run opens a log batch and calls SendQueued.
 * Any failure other than a stop becomes a general-error row, passed through RepeatedFailures,
 * before the batch ends. SendQueued reads up to 100 queued ids, builds and posts each purchase's
 * text, logs the outcome, and removes accepted or rejected purchases in the write transaction
 * through EliminaCM. The pacer decides when held log rows and removals are committed together. A
 * pass that ends without a stop tells general_failures_ that the cycle works again.
 */
#include "service/cycles/purchase_cycle.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/statement.h"
#include "platform/status/failure.h"
#include "service/builders/builders.h"

namespace tarv::service::cycles {

namespace {

// Serves both as the method name of every post and as the key under which RepeatedFailures tracks
// this cycle.
constexpr std::string_view kCycle = "ActualizarUltimaFechaCompra";
// First line of the general-error row; the failure's message follows it on the next line.
constexpr std::string_view kGeneralError = "Error general, envió de compras.";

}  // namespace

PurchaseCycle::PurchaseCycle(ServiceDatabase& database, PlatformClient& platform,
                             RepeatedFailures& general_failures)
    : database_(database), platform_(platform), general_failures_(general_failures) {}

void PurchaseCycle::Run(std::stop_token stop) {
  // A fresh pacer each run, so commit timing starts from this run rather than the one before.
  pacer_ = CommitPacer();
  // From here on, rows wait in the write transaction. EndLogBatch below commits them on every
  // path, since both calls that can throw are caught.
  database_.BeginLogBatch();
  Status sent;
  try {
    sent = SendQueued(stop);
  } catch (const std::exception& error) {
    // Database exceptions become a status here, so they take the same path as a transport failure
    // returned by the post.
    sent = StatusOf(error);
  }
  if (!sent.ok()) {
    try {
      // Restarting the read transaction rolls back whatever the failed pass left open in it.
      database_.IniciarTrans();
    } catch (const std::exception&) {
      // The connection is gone; the next tick reconnects.
    }
    // A stop request is no failure: the purchase stays queued for the next run.
    if (!sent.IsStopping()) {
      const std::string row = std::string(kGeneralError) + "\n" + sent.message();
      // Returns a row only when one is due; a failure that repeats within its window yields
      // nothing to write.
      const auto written =
          general_failures_.Failed(std::string(kCycle), FailureIdentity(sent), kGeneralError, row);
      if (written) database_.RegistraLog(*written);
    }
  }
  database_.EndLogBatch();
}

Status PurchaseCycle::SendQueued(std::stop_token stop) {
  database_.IniciarTrans();
  std::vector<int> queued;
  {
    // FIRST 100 caps one run; the rest wait for the next tick. The ids are collected and the
    // statement closed before the builders query the same transaction.
    fb::Statement purchases(database_.read_transaction(),
                            "SELECT FIRST 100 DOCTO_CM_ID FROM QXTARV_DOCTOS_CM");
    purchases.Open();
    while (purchases.Fetch()) queued.push_back(static_cast<int>(purchases.GetInt("DOCTO_CM_ID")));
  }
  bool stopped = false;
  for (const int docto_cm_id : queued) {
    // Checked before each post, so a stop ends the loop after the post in progress; the remaining
    // ids stay queued.
    if (stop.stop_requested()) {
      stopped = true;
      break;
    }
    const builders::UltimasFechasCompras texts =
        builders::TextoUltimasFechasCompras(database_.read_transaction(), docto_cm_id);
    // Committing before the post lets the rows and removals of earlier purchases reach disk before
    // a post that may take long.
    if (pacer_.Due()) {
      database_.CommitLogBatch();
      pacer_.Committed();
    }
    const Result<PostedDocument> post =
        platform_.PostDocument(texts.text, kCycle, AmpPercent::kKeep);
    // A transport failure ends the pass: this purchase and the later ones stay queued, and Run
    // restarts the read transaction left open here.
    if (!post.ok()) return post.status();
    const PostedDocument& posted = *post;
    const std::string respuesta =
        ".Respuesta:" + std::to_string(posted.status) + ", " + posted.reply;
    Status removed;
    // Accepted and rejected purchases both leave the queue; kNotDelivered keeps the purchase, and
    // `removed` stays OK, so it is posted again on a later run.
    switch (posted.outcome) {
      case ReplyOutcome::kAccepted:
        removed = EliminaCM(docto_cm_id);
        database_.RegistraLog("La compra se envió correctamente folio: " + texts.folio);
        break;
      case ReplyOutcome::kRejected:
        removed = EliminaCM(docto_cm_id);
        database_.RegistraLog("Error en envío de compra folio: " + texts.folio + respuesta);
        break;
      case ReplyOutcome::kNotDelivered:
        database_.RegistraLog("Error en conexión, envío de compra folio:" + texts.folio +
                              respuesta);
        break;
    }
    // A removal that failed leaves the purchase queued, so it is posted a second time.
    if (!removed.ok()) {
      database_.RegistraLog("No se pudo eliminar de la cola la compra enviada folio: " +
                            texts.folio + "; se enviará de nuevo.Error:" + removed.message());
    }
  }
  database_.CerrarTrans();
  // A stopped pass proves nothing about recovery, so only a full pass reports that the cycle works
  // again.
  if (!stopped) {
    if (const auto row = general_failures_.WorksAgain(std::string(kCycle)))
      database_.RegistraLog(*row);
  }
  return Status::OK();
}

Status PurchaseCycle::EliminaCM(int docto_cm_id) {
  fb::Transaction& write = database_.write_transaction();
  try {
    // The write transaction may already hold the batch's log rows. Reusing it makes the removal
    // commit together with them; a new transaction is started only when none is active.
    if (!write.IsActive()) write.Start();
    fb::Statement remove(write, "DELETE FROM QXTARV_DOCTOS_CM\nWHERE DOCTO_CM_ID = :DOCTO_CM_ID");
    remove.SetInt("DOCTO_CM_ID", docto_cm_id);
    remove.Execute();
    return Status::OK();
  } catch (const std::exception& error) {
    // The error is turned into a status, so SendQueued logs it and goes on with the next purchase.
    return StatusOf(error);
  }
}

}  // namespace tarv::service::cycles
