#include "configurator/initialload/catalogue_upload.h"

#include <exception>
#include <string>

namespace tarv::configurator::initialload {
namespace {

// The filler: the catalogue's document text, or "" with `error` set.
std::string FillDocument(const CatalogueMember& member, LoadSession& session, xml::Document& doc,
                         int& count, std::string& error) {
  try {
    fb::Statement rows(session.read_transaction(), member.sql);
    rows.Open();
    member.fill(rows, doc, count);
    return doc.Text();
  } catch (const std::exception& e) {
    error = service::IsConnectionLost(e) ? std::string(member.filler_lost)
                                         : std::string(member.filler_prefix) + e.what();
    session.RestartAfterFailure();
    return {};
  }
}

}  // namespace

UploadOutcome BuscarCatalogo(const CatalogueMember& member, LoadSession& session) {
  UploadOutcome outcome{.catalogue = member.catalogue};
  try {
    session.IniciarTrans();
    int count = 0;
    std::string error;
    xml::Document doc;
    doc.SetText(member.empty_document);
    const std::string text = FillDocument(member, session, doc, count, error);
    if (!error.empty()) {
      session.RegistraLog(std::string(member.filler_error_logged) + error);
      outcome.stopped = true;
      return outcome;
    }
    session.report().Progress(member.upload, 0, count);
    const service::PostedDocument posted = session.Post(text, "CargaInicial");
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
  } catch (const std::exception& e) {
    session.RestartAfterFailure();
    // A post that the run's stop ended is no failure.
    if (service::IsStopRequest(e)) return outcome;
    // A failure after the post (closing the read) leaves the catalogue as the platform's answer
    // left it.
    if (outcome.blocks == 0) outcome.stopped = true;
    session.RegistraLog(
        std::string(member.general) + "\n" +
        (service::IsConnectionLost(e) ? std::string(member.general_lost) : std::string(e.what())));
  }
  return outcome;
}

}  // namespace tarv::configurator::initialload
