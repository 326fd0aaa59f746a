#include "service/cycles/event_cycle.h"

#include <exception>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>


namespace tarv::service::cycles {
namespace {

std::string Concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (const std::string_view part : parts) text += part;
  return text;
}

// lead · display · ".Respuesta:" · status · ", " · reply
std::string ReplyRow(std::string_view lead, std::string_view display, const PostedDocument& posted) {
  return Concat({lead, display, ".Respuesta:", std::to_string(posted.status), ", ", posted.reply});
}

}  // namespace

EventCycle::EventCycle(const CycleMember& member, ServiceDatabase& database, DocumentReaders& readers,
                       EventClaims& claims, PlatformClient& platform)
    : member_(member), database_(database), readers_(readers), claims_(claims), platform_(platform) {}

void EventCycle::Run(std::stop_token stop) {
  const std::string_view general_error = member_.messages.general_error;
  database_.BeginLogBatch();
  try {
    const std::vector<int> claimed = ClaimElements();
    readers_.Start(member_, database_.connection_params(), database_.attachment().generation(), claimed);
    OutcomeWriter writer(database_, claims_, member_.kind);
    try {
      for (const int element_id : claimed) {
        if (stop.stop_requested() || !Send(element_id, readers_.Next(), writer)) break;
      }
    } catch (const std::exception& error) {
      // A stop request is no failure: the element's events stay queued for the next run.
      if (!IsStopRequest(error)) writer.Log(Concat({general_error, "\n", error.what()}));
    }
  } catch (const std::exception& error) {
    database_.RegistraLog(Concat({general_error, "\n", error.what()}));
  }
  readers_.Finish();
  try {
    claims_.GiveBackAll(member_.kind);
  } catch (const std::exception&) {
    // The claims stay; the next claim of this kind gives them back.
  }
  database_.EndLogBatch();
}

std::vector<int> EventCycle::ClaimElements() {
  std::vector<int> claimed = claims_.ClaimOldest(member_.kind, member_.limit);
  if (member_.probe.table.empty()) return claimed;
  const std::set<int> changed = claims_.ChangedByOthers(member_.kind, member_.probe, claimed);
  std::erase_if(claimed, [&](int element_id) { return changed.contains(element_id); });
  return claimed;
}

bool EventCycle::Send(int element_id, PreparedDocument prepared, OutcomeWriter& writer) {
  const CycleMessages& messages = member_.messages;
  if (!prepared.display) {
    writer.Remove(element_id);
    return true;
  }
  const std::string& display = *prepared.display;
  if (!prepared.builder_error.empty()) {
    writer.Log(Concat({messages.builder_error_lead, display, messages.builder_error_join, prepared.builder_error}));
    return false;
  }
  if (member_.logs_body_before_post) {
    writer.Log(PlatformClient::LoggedBody(prepared.xml, member_.metodo, member_.amp_percent));
  }
  // The settings read with the document stand for the settings rows the post reads.
  const PostedDocument posted =
      platform_.PostDocument(prepared.xml, member_.metodo, prepared.settings, member_.amp_percent);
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
    case ReplyOutcome::kNotDelivered:
      writer.Log(ReplyRow(messages.not_delivered_lead, display, posted));
      break;
  }
  return true;
}

}  // namespace tarv::service::cycles
