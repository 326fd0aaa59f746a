/*
 * Runs one send cycle of a member's change events. Run opens a log batch, points the settings
 * reader at the service's connection and hands control to SendRounds, which alternates
 * ClaimElements and SendAll until nothing is left to claim or the room for posts is spent. SendAll
 * feeds prepared documents to Send in claim order, routing rows and removals through an
 * OutcomeWriter. Whatever the outcome, Run pauses the settings reader, gives back every claim left
 * and closes the batch.
 */
#include "service/cycles/event_cycle.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string_view>

#include "platform/status/failure.h"

namespace tarv::service::cycles {
namespace {

std::string Concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

// lead · display · ".Respuesta:" · status · ", " · reply
std::string ReplyRow(std::string_view lead, std::string_view display,
                     const PostedDocument& posted) {
  // For status 400 and reply "x" the row ends in ".Respuesta:400, x".
  return Concat({lead, display, ".Respuesta:", std::to_string(posted.status), ", ", posted.reply});
}

}  // namespace

EventCycle::EventCycle(const CycleMember& member, ServiceDatabase& database, CycleTools& tools,
                       PlatformClient& platform)
    : member_(member), database_(database), tools_(tools), platform_(platform) {}

void EventCycle::Run(std::stop_token stop) {
  database_.BeginLogBatch();
  tools_.post_settings.Follow(database_.connection_params(), database_.attachment().generation());
  Status ended;
  try {
    ended = SendRounds(stop);
  } catch (const std::exception& error) {
    // An exception from SendAll skips its own readers.Finish(), so the readers are finished here.
    tools_.readers.Finish();
    ended = StatusOf(error);
  }
  if (ended.ok()) {
    // Written directly: the writer has finished by now, so the cycle owns the connection again.
    if (const auto row = tools_.general_failures.WorksAgain(std::string(member_.name)))
      database_.RegistraLog(*row);
  } else if (!ended.IsStopping()) {
    // A stop request is no failure: the element's events stay queued for the next run.
    LogGeneralFailure(ended);
  }
  // Ends the settings read transaction so it is not held open between ticks.
  tools_.post_settings.Pause();
  try {
    // The writer in SendAll committed its removals when it finished, as GiveBackAll requires, so
    // the claims left are unsent, unbuilt or skipped elements.
    tools_.claims.GiveBackAll(member_.kind);
  } catch (const std::exception&) {
    // The claims stay; the next claim of this kind gives them back.
  }
  database_.EndLogBatch();
}

Status EventCycle::SendRounds(std::stop_token stop) {
  // Room for posts; a document that cannot be built leaves its room to another element.
  int room = member_.limit;
  // Example: limit 5 gives 50 claims; if the first round claims 5 and 3 are unbuilt, the next
  // claims min(3, 45) = 3 more.
  int claims_left = member_.limit * kClaimsPerPost;
  for (bool first = true;; first = false) {
    const std::vector<int> claimed = ClaimElements(room, first);
    if (claimed.empty()) return Status::OK();
    const Result<std::size_t> unbuilt = SendAll(claimed, stop);
    if (!unbuilt.ok()) return unbuilt.status();
    claims_left -= static_cast<int>(claimed.size());
    // Limit 0 claimed every pending event at once, so nothing is left to claim in an unbuilt
    // element's stead.
    if (*unbuilt == 0 || member_.limit == 0 || claims_left <= 0) return Status::OK();
    room = std::min(static_cast<int>(*unbuilt), claims_left);
  }
}

std::vector<int> EventCycle::ClaimElements(int limit, bool first) {
  // Only the first round gives back earlier runs' claims; later rounds must keep this run's
  // unbuilt elements claimed, and ClaimMore skips them.
  std::vector<int> claimed = first ? tools_.claims.ClaimOldest(member_.kind, limit)
                                   : tools_.claims.ClaimMore(member_.kind, limit);
  // An empty probe table means the member has no rows to check.
  if (member_.probe.table.empty()) return claimed;
  const std::set<int> changed = tools_.claims.ChangedByOthers(member_.kind, member_.probe, claimed);
  // Skipped elements stay claimed until the give-back at the end of Run returns them in their
  // place.
  std::erase_if(claimed, [&](int element_id) { return changed.contains(element_id); });
  return claimed;
}

Result<std::size_t> EventCycle::SendAll(const std::vector<int>& claimed, std::stop_token stop) {
  std::size_t unbuilt = 0;
  Status failure;
  // Each loop pass takes the next prepared document, so documents match elements only while both
  // follow this order.
  tools_.readers.Start(member_, database_.connection_params(), database_.attachment().generation(),
                       claimed);
  {
    OutcomeWriter writer(database_, tools_.claims, member_.kind);
    for (const int element_id : claimed) {
      // Checked between elements, so the post in progress ends and the rest stay claimed for the
      // give-back.
      if (stop.stop_requested()) {
        failure = Status::Stopping("Se pidió detener el servicio.");
        break;
      }
      const Result<bool> built = Send(element_id, tools_.readers.Next(), writer);
      if (!built.ok()) {
        failure = built.status();
        break;
      }
      if (!*built) ++unbuilt;
    }
  }
  tools_.readers.Finish();
  if (!failure.ok()) return failure;
  return unbuilt;
}

Result<bool> EventCycle::Send(int element_id, PreparedDocument prepared, OutcomeWriter& writer) {
  const CycleMessages& messages = member_.messages;
  // The member drops this event without a post; it counts as built.
  if (!prepared.display) {
    writer.Remove(element_id);
    return true;
  }
  const std::string& display = *prepared.display;
  const std::string element = Concat({member_.kind, " ", std::to_string(element_id)});
  if (!prepared.xml.ok()) {
    const std::string& builder_error = prepared.xml.status().message();
    const std::string row =
        Concat({messages.builder_error_lead, display, messages.builder_error_join, builder_error});
    // Failed returns a row only when this failure is due to be logged again.
    if (auto written = tools_.unbuilt_documents.Failed(element, builder_error, {}, row)) {
      writer.Log(std::move(*written));
    }
    // The event stays claimed and is given back at the end of Run.
    return false;
  }
  tools_.unbuilt_documents.WorksAgain(element);
  if (member_.logs_body_before_post) {
    writer.Log(PlatformClient::LoggedBody(*prepared.xml, member_.metodo, member_.amp_percent));
  }
  const Result<PostedDocument> post = platform_.PostDocument(
      *prepared.xml, member_.metodo, tools_.post_settings, member_.amp_percent);
  // The event stays claimed; SendRounds ends the run.
  if (!post.ok()) return post.status();
  const PostedDocument& posted = *post;
  switch (posted.outcome) {
    case ReplyOutcome::kAccepted:
      writer.Log(Concat({messages.accepted_lead, display, messages.accepted_tail}));
      writer.Remove(element_id);
      break;
    case ReplyOutcome::kRejected: {
      std::string row = ReplyRow(messages.rejected_lead, display, posted);
      if (messages.rejected_shows_body) row += "json" + posted.logged_body;
      writer.Log(std::move(row));
      writer.Remove(element_id);
      break;
    }
    // No removal: the give-back returns the event for a later tick.
    case ReplyOutcome::kNotDelivered:
      writer.Log(ReplyRow(messages.not_delivered_lead, display, posted));
      break;
  }
  return true;
}

void EventCycle::LogGeneralFailure(const Status& failure) {
  const std::string_view lead = member_.messages.general_error;
  const std::string row = Concat({lead, "\n", failure.message()});
  const auto written = tools_.general_failures.Failed(std::string(member_.name),
                                                      FailureIdentity(failure), lead, row);
  if (written) database_.RegistraLog(*written);
}

}  // namespace tarv::service::cycles
