#include "service/cycles/event_cycle.h"

#include <exception>
#include <initializer_list>
#include <set>
#include <string_view>

#include "platform/firebird/statement.h"
#include "service/platform_envelope.h"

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

EventCycle::EventCycle(const CycleMember& member, ServiceDatabase& database, builders::Builders& builders,
                       EventClaims& claims, PlatformClient& platform)
    : member_(member), database_(database), builders_(builders), claims_(claims), platform_(platform) {}

void EventCycle::Run(std::stop_token stop) {
  pacer_ = CommitPacer();
  builders_.BeginCycle();
  database_.BeginLogBatch();
  try {
    database_.IniciarTrans();
    for (const int element_id : ClaimElements()) {
      if (stop.stop_requested() || !Send(element_id)) break;
    }
    database_.CerrarTrans();
  } catch (const std::exception& error) {
    try {
      database_.IniciarTrans();
    } catch (const std::exception&) {
      // The connection is gone; the next tick reconnects.
    }
    database_.RegistraLog(Concat({member_.messages.general_error, "\n", error.what()}));
  }
  CommitHeldWrites();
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

std::optional<std::string> EventCycle::DisplayText(int element_id) {
  if (member_.display_sql.empty()) return std::to_string(element_id);
  fb::Statement query(database_.trTrans(), member_.display_sql);
  query.SetInt(member_.display_param, element_id);
  query.Open();
  if (!query.Fetch()) {
    if (member_.drop_without_display_row) return std::nullopt;
    return std::string();
  }
  std::string text = query.GetText(member_.display_field);
  while (query.Fetch()) continue;  // read to the end: closing a cursor early costs a round trip more
  return text;
}

bool EventCycle::Send(int element_id) {
  const CycleMessages& messages = member_.messages;
  const std::optional<std::string> display = DisplayText(element_id);
  if (!display) {
    RemoveSent(element_id);
    return true;
  }
  std::string error;
  const std::string xml = (builders_.*member_.builder)(element_id, error);
  if (!error.empty()) {
    database_.RegistraLog(Concat({messages.builder_error_lead, *display, messages.builder_error_join, error}));
    return false;
  }
  if (member_.logs_body_before_post) {
    // The same body as the post's, with an empty key.
    database_.RegistraLog(
        PlatformEnvelope::ForDocument(RemoveAmpPercent(xml), std::string(), std::string(member_.metodo))
            .LoggedBody());
  }
  // What is held is committed before a post rather than after it, so a slow platform cannot keep it
  // waiting.
  if (pacer_.Due()) CommitHeldWrites();
  const PostedDocument posted = platform_.PostDocument(xml, member_.metodo);
  switch (posted.outcome) {
    case ReplyOutcome::kAccepted:
      database_.RegistraLog(Concat({messages.accepted_lead, *display, messages.accepted_tail}));
      RemoveSent(element_id);
      break;
    case ReplyOutcome::kRejected: {
      std::string row = ReplyRow(messages.rejected_lead, *display, posted);
      if (messages.rejected_shows_body) row += "json" + posted.logged_body;
      database_.RegistraLog(row);
      RemoveSent(element_id);
      break;
    }
    case ReplyOutcome::kNotDelivered:
      database_.RegistraLog(ReplyRow(messages.not_delivered_lead, *display, posted));
      break;
  }
  return true;
}

void EventCycle::RemoveSent(int element_id) {
  const std::string failure = claims_.Remove(member_.kind, element_id);
  if (failure.empty()) {
    uncommitted_removals_.push_back(element_id);
  } else {
    LogFailedRemoval(element_id, failure);
  }
}

void EventCycle::CommitHeldWrites() {
  const std::string failure = claims_.CommitRemovals();
  if (!failure.empty()) {
    for (const int element_id : uncommitted_removals_) LogFailedRemoval(element_id, failure);
  }
  uncommitted_removals_.clear();
  database_.CommitLogBatch();
  pacer_.Committed();
}

void EventCycle::LogFailedRemoval(int element_id, const std::string& failure) {
  database_.RegistraLog(Concat({"No se pudo eliminar de la cola el evento enviado de ", member_.kind, " id ",
                                std::to_string(element_id), "; se enviará de nuevo.Error:", failure}));
}

}  // namespace tarv::service::cycles
