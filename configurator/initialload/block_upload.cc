#include "configurator/initialload/block_upload.h"

#include <algorithm>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "platform/status/failure.h"
#include "service/builders/article_picture.h"
#include "service/platform/platform_envelope.h"

namespace tarv::configurator::initialload {
namespace {

// The first column of the first row of `sql` run with `param` = `value` (no
// parameter when `param` is empty) as an integer; 0 for no row or NULL.
long ReadNumber(fb::Transaction& read, const std::string& sql, std::string_view param = {},
                int value = 0) {
  fb::Statement query(read, sql);
  if (!param.empty()) query.SetInt(param, value);
  long number = 0;
  fb::ReadFirstRow(query, [&](const fb::Statement& row) {
    number = static_cast<long>(row.GetInt(row.FieldName(0)));
  });
  return number;
}

// The request body of `xml` as a log line may show it: with an empty key.
std::string LoggedBody(std::string_view xml, std::string_view metodo) {
  return service::PlatformEnvelope::ForDocument(service::RemoveAmpPercent(xml), "",
                                                std::string(metodo))
      .Body();
}

// One upload of a block kind: its counters and its steps. The post of a
// block goes out on a thread of its own while the next block is read and
// filled; its outcome is taken before the next post, so the posts, the
// resume points and the lines keep the order of the blocks.
class BlockPass {
 public:
  BlockPass(const BlockKind& kind, LoadSession& session)
      : kind_(kind), session_(session), fillers_(session.read_transaction()) {
    outcome_.catalogue = kind.catalogue;
    outcome_.row = kind.row;
  }

  UploadOutcome Run();

 private:
  // A block's post that is out, and what its outcome needs.
  struct PendingPost {
    std::future<Result<service::PostedDocument>> reply;
    int last_id = 0;    // the block's last id
    long new_rows = 0;  // its rows not sent by an earlier block
  };

  // The blocks of the pass, with the closing lines of a complete pass. Fails with the failure of
  // a post that got no reply; throws the database's failures.
  Status SendBlocks();
  // The ids of the next block, starting at `start`.
  std::vector<int> ReadBlock(fb::Statement& block, int start);
  // Fills the document of `ids`. Fails with kStopping on a stop request, or with the failure of a
  // filler, after which the upload stops at its row (Stop) and its read transaction is restarted:
  // either way the upload ends there.
  Status Fill(const std::vector<int>& ids, xml::Document& doc);
  // The upload ends before its last row, at `row` when known.
  void Stop(std::optional<int> row);
  // The line that closes a complete pass.
  std::string ClosingLine() const;
  // The error text of the filler's `failure` on row `id`, as its line shows it after the kind's
  // lead.
  std::string FillerError(const Status& failure, int id) const;
  // Starts the post of a block's document.
  void StartPost(std::string text, long new_rows);
  // Takes the outcome of the post that is out, if any, and logs it. Fails when it got no reply.
  Status FinishPost();

  const BlockKind& kind_;
  LoadSession& session_;
  BlockFillers fillers_;
  int last_ = 0;           // the last id read
  int filling_ = 0;        // the row whose item is being filled
  long rows_ = 0;          // the rows filled, repeats included
  long sent_ = 0;          // the rows posted, repeats not included
  long to_send_ = 0;       // the rows there were to send when the pass began
  UploadOutcome outcome_;  // the blocks posted and not accepted, and where the pass stopped
  // The document of the last post, shared with the thread that posts it. Its logged body is built
  // only for a failure line that shows it.
  std::shared_ptr<const std::string> last_document_;
  std::optional<PendingPost> pending_;
};

UploadOutcome BlockPass::Run() {
  if (Status failure = CatchingFailures([this] { return SendBlocks(); }); !failure.ok()) {
    // A post still out went out before this failure: its outcome comes first,
    // and a failure of its own is the first failure.
    if (Status post = CatchingFailures([this] { return FinishPost(); }); !post.ok()) {
      failure = std::move(post);
    }
    session_.RestartAfterFailure();
    // A post that the run's stop ended is no failure: the block goes again on the next run.
    if (failure.IsStopping()) return outcome_;
    Stop(std::nullopt);
    std::string line =
        std::string(kind_.general) + "\n" +
        (failure.IsConnectionLost() ? std::string(kind_.general_lost) : failure.message());
    if (kind_.general_shows_body) {
      line +=
          ".Json:" + (last_document_ ? LoggedBody(*last_document_, kind_.metodo) : std::string());
    }
    session_.RegistraLog(line);
  }
  // Counted once every post that went out has its outcome.
  if (outcome_.stopped) outcome_.rows_left = std::max(0L, to_send_ - sent_);
  return outcome_;
}

void BlockPass::Stop(std::optional<int> row) {
  outcome_.stopped = true;
  outcome_.stopped_at = row;
}

std::string BlockPass::ClosingLine() const {
  if (outcome_.not_accepted == 0) return "El proceso término correctamente.";
  return "El proceso terminó con errores: " + FailureClause(outcome_) + ".";
}

Status BlockPass::SendBlocks() {
  session_.IniciarTrans();
  const LoadSettings& settings = session_.settings();
  fb::Transaction& read = session_.read_transaction();
  const long highest = ReadNumber(read, kind_.max_sql(settings));
  last_ = static_cast<int>(ReadNumber(read, std::string(kind_.resume_sql)));
  to_send_ = ReadNumber(read, kind_.count_sql(settings), kind_.id_param, last_);
  session_.report().Progress(kind_.upload, 0, to_send_);

  fb::Statement block(read, kind_.block_sql(settings));
  bool at_end = last_ == highest;
  for (bool first = true; !at_end && last_ < highest; first = false) {
    if (session_.stop_requested()) return FinishPost();
    // A block of one row after the first would hold only the last row again:
    // it starts after it. The first starts with the resume point's row.
    const bool one_row_blocks = settings.num_reg == 1;
    const int before = last_;
    const std::vector<int> ids = ReadBlock(block, one_row_blocks && !first ? before + 1 : before);
    if (ids.empty() || (ids.back() <= before && !(one_row_blocks && first))) {
      // No row beyond the last id: the rows above it have gone since the
      // highest id was read, so this pass has sent every row there is.
      at_end = true;
      break;
    }
    xml::Document doc;
    doc.SetText(kind_.empty_document);
    const Status filled = Fill(ids, doc);
    if (Status posted = FinishPost(); !posted.ok()) return posted;
    if (!filled.ok()) {
      if (!filled.IsStopping()) {
        session_.RegistraLog(std::string(kind_.messages.filler_error_logged) +
                             FillerError(filled, filling_));
      }
      return Status::OK();
    }
    if (session_.stop_requested()) return Status::OK();
    long new_rows = 0;
    for (const int id : ids) new_rows += first || id > before ? 1 : 0;
    StartPost(doc.Text(), new_rows);
    at_end = last_ == highest;
  }
  if (Status posted = FinishPost(); !posted.ok()) return posted;
  if (at_end) {
    session_.RegistraUltId(0, kind_.catalogo);
    session_.RegistraLog(std::string(kind_.total) + std::to_string(rows_));
    session_.RegistraLog(ClosingLine());
  }
  session_.CerrarTrans();
  return Status::OK();
}

std::vector<int> BlockPass::ReadBlock(fb::Statement& block, int start) {
  std::vector<int> ids;
  block.SetInt(kind_.id_param, start);
  block.Open();
  while (block.Fetch()) ids.push_back(static_cast<int>(block.GetInt(kind_.id_param)));
  return ids;
}

Status BlockPass::Fill(const std::vector<int>& ids, xml::Document& doc) {
  // A failure to read the block counts as one of its first row.
  filling_ = ids.front();
  const Status filled = CatchingFailures([&] {
    if (kind_.read_block != nullptr) (fillers_.*kind_.read_block)(ids);
    for (const int id : ids) {
      if (session_.stop_requested()) return Status::Stopping("Se pidió detener la carga inicial.");
      filling_ = last_ = id;
      (fillers_.*kind_.fill)(id, doc);
      ++rows_;
    }
    return Status::OK();
  });
  if (!filled.ok() && !filled.IsStopping()) {
    session_.RestartAfterFailure();
    Stop(filling_);
  }
  return filled;
}

std::string BlockPass::FillerError(const Status& failure, int id) const {
  // A picture's own message is the whole error: it names the article already.
  if (failure.detail<service::builders::PictureProblem>() != nullptr) return failure.message();
  if (failure.IsConnectionLost()) return std::string(kind_.messages.filler_lost);
  std::string error = std::string(kind_.messages.filler_prefix) + failure.message();
  if (kind_.messages.filler_error_shows_id) error += std::to_string(id);
  return error;
}

void BlockPass::StartPost(std::string text, long new_rows) {
  last_document_ = std::make_shared<const std::string>(std::move(text));
  PendingPost& post = pending_.emplace();
  post.last_id = last_;
  post.new_rows = new_rows;
  post.reply = std::async(std::launch::async, [this, document = last_document_] {
    return session_.Post(*document, kind_.metodo);
  });
}

Status BlockPass::FinishPost() {
  if (!pending_) return Status::OK();
  PendingPost post = std::move(*pending_);
  pending_.reset();
  const Result<service::PostedDocument> reply = post.reply.get();
  if (!reply.ok()) return reply.status();
  const service::PostedDocument& posted = *reply;
  ++outcome_.blocks;
  sent_ += post.new_rows;
  session_.report().Progress(kind_.upload, std::min(sent_, to_send_), to_send_);
  const std::string status = std::to_string(posted.status);
  switch (posted.outcome) {
    case service::ReplyOutcome::kAccepted:
      session_.RegistraUltId(post.last_id, kind_.catalogo);
      session_.RegistraLog("El bloque " + std::to_string(outcome_.blocks) +
                           std::string(kind_.messages.block_accepted_tail));
      break;
    case service::ReplyOutcome::kRejected:
      ++outcome_.not_accepted;
      session_.RegistraLog(std::string(kind_.messages.rejected) +
                           (kind_.messages.rejected_shows_status ? status + ", " : "") +
                           posted.reply + ".Json:" + posted.logged_body);
      break;
    case service::ReplyOutcome::kNotDelivered:
      ++outcome_.not_accepted;
      session_.RegistraLog(std::string(kind_.messages.not_delivered) + status +
                           std::string(kind_.messages.not_delivered_join) + posted.reply +
                           ".Json:" + posted.logged_body);
      break;
  }
  return Status::OK();
}

}  // namespace

UploadOutcome BuscarBloques(const BlockKind& kind, LoadSession& session) {
  return BlockPass(kind, session).Run();
}

}  // namespace tarv::configurator::initialload
