#include "configurator/initialload/catalogue_upload.h"

#include <string>

#include "platform/status/failure.h"

namespace tarv::configurator::initialload {
namespace {

// The filler: the catalogue's document text, or its failure, after which the read transaction is
// restarted.
Result<std::string> FillDocument(const CatalogueMember& member, LoadSession& session,
                                 xml::Document& doc, int& count) {
  Result<std::string> text = CatchingFailures([&]() -> Result<std::string> {
    fb::Statement rows(session.read_transaction(), member.sql);
    rows.Open();
    member.fill(rows, doc, count);
    return doc.Text();
  });
  if (!text.ok()) session.RestartAfterFailure();
  return text;
}

// The upload's work: fills the document, posts it and logs the outcome. A failure of the filler is
// logged here and ends the upload (`outcome` says so); the post's failure comes back, and the
// database's failures are thrown.
Status SendCatalogue(const CatalogueMember& member, LoadSession& session, UploadOutcome& outcome) {
  session.IniciarTrans();
  int count = 0;
  xml::Document doc;
  doc.SetText(member.empty_document);
  const Result<std::string> text = FillDocument(member, session, doc, count);
  if (!text.ok()) {
    const Status& failure = text.status();
    session.RegistraLog(std::string(member.filler_error_logged) +
                        (failure.IsConnectionLost()
                             ? std::string(member.filler_lost)
                             : std::string(member.filler_prefix) + failure.message()));
    outcome.stopped = true;
    return Status::OK();
  }
  session.report().Progress(member.upload, 0, count);
  const Result<service::PostedDocument> post = session.Post(*text, "CargaInicial");
  if (!post.ok()) return post.status();
  const service::PostedDocument& posted = *post;
  session.report().Progress(member.upload, count, count);
  outcome.blocks = 1;
  const std::string answer = std::to_string(posted.status) + ", " + posted.reply;
  switch (posted.outcome) {
    case service::ReplyOutcome::kAccepted:
      session.RegistraLog(std::string(member.accepted) +
                          "\rTotal de enviados:" + std::to_string(count));
      break;
    case service::ReplyOutcome::kRejected:
      session.RegistraLog(std::string(member.rejected) + answer);
      outcome.not_accepted = 1;
      break;
    case service::ReplyOutcome::kNotDelivered:
      session.RegistraLog(std::string(member.not_delivered) + answer);
      outcome.not_accepted = 1;
      break;
  }
  session.CerrarTrans();
  return Status::OK();
}

}  // namespace

UploadOutcome BuscarCatalogo(const CatalogueMember& member, LoadSession& session) {
  UploadOutcome outcome{.catalogue = member.catalogue};
  const Status sent = CatchingFailures([&] { return SendCatalogue(member, session, outcome); });
  if (sent.ok()) return outcome;
  session.RestartAfterFailure();
  // A post that the run's stop ended is no failure.
  if (sent.IsStopping()) return outcome;
  // A failure after the post (closing the read) leaves the catalogue as the platform's answer
  // left it.
  if (outcome.blocks == 0) outcome.stopped = true;
  session.RegistraLog(
      std::string(member.general) + "\n" +
      (sent.IsConnectionLost() ? std::string(member.general_lost) : sent.message()));
  return outcome;
}

}  // namespace tarv::configurator::initialload
