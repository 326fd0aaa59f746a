#include "service/cycles/event_cycle.h"

#include <exception>
#include <initializer_list>
#include <string_view>

#include "platform/firebird/statement.h"
#include "service/platform_envelope.h"

namespace tarv::service::cycles {
namespace {

// The oldest pending events of the member's kind (PROCESO_ID 0: events being sent are left out), at most
// `limit` of them.
std::string EventQuery(const CycleMember& member) {
  std::string sql = member.limit > 0 ? "SELECT FIRST " + std::to_string(member.limit) + " " : "SELECT ";
  sql += "A.ELEMENTO_ID\nFROM QXTARV_GTT_EVENTOS A\nWHERE A.NOM_TABLA = :NOM_TABLA\n";
  sql += "AND A.PROCESO_ID = 0\nORDER BY A.QXTARV_GTT_EVENTO_ID ASC";
  return sql;
}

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
  std::optional<int> claimed;
  try {
    claims_.GiveBackLeftClaims(member_.kind);
    database_.IniciarTrans();
    for (const int element_id : PendingElements()) {
      if (stop.stop_requested()) break;
      if (!claims_.Claim(member_.kind, element_id, member_.probe_sql)) continue;
      claimed = element_id;
      const bool go_on = Send(element_id);
      claimed.reset();
      if (!go_on) return;
    }
    database_.CerrarTrans();
  } catch (const std::exception& error) {
    if (claimed) claims_.GiveBack(member_.kind, *claimed);
    try {
      database_.IniciarTrans();
    } catch (const std::exception&) {
      // The connection is gone; the next tick reconnects.
    }
    database_.RegistraLog(Concat({member_.messages.general_error, "\n", error.what()}));
  }
}

std::vector<int> EventCycle::PendingElements() {
  fb::Statement events(database_.trTrans(), EventQuery(member_));
  events.SetText("NOM_TABLA", member_.kind);
  events.Open();
  std::vector<int> ids;
  while (events.Fetch()) ids.push_back(static_cast<int>(events.GetInt("ELEMENTO_ID")));
  return ids;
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
  query.Close();
  return text;
}

bool EventCycle::Send(int element_id) {
  const CycleMessages& messages = member_.messages;
  const std::optional<std::string> display = DisplayText(element_id);
  if (!display) {
    LogFailedRemoval(element_id, claims_.Remove(member_.kind, element_id));
    return true;
  }
  std::string error;
  const std::string xml = (builders_.*member_.builder)(element_id, error);
  if (!error.empty()) {
    claims_.GiveBack(member_.kind, element_id);
    database_.RegistraLog(Concat({messages.builder_error_lead, *display, messages.builder_error_join, error}));
    return false;
  }
  if (member_.logs_body_before_post) {
    // The same body as the post's, with an empty key.
    database_.RegistraLog(
        PlatformEnvelope::ForDocument(RemoveAmpPercent(xml), std::string(), std::string(member_.metodo))
            .LoggedBody());
  }
  const PostedDocument posted = platform_.PostDocument(xml, member_.metodo);
  switch (posted.outcome) {
    case ReplyOutcome::kAccepted: {
      const std::string failure = claims_.Remove(member_.kind, element_id);
      database_.RegistraLog(Concat({messages.accepted_lead, *display, messages.accepted_tail}));
      LogFailedRemoval(element_id, failure);
      break;
    }
    case ReplyOutcome::kRejected: {
      const std::string failure = claims_.Remove(member_.kind, element_id);
      std::string row = ReplyRow(messages.rejected_lead, *display, posted);
      if (messages.rejected_shows_body) row += "json" + posted.logged_body;
      database_.RegistraLog(row);
      LogFailedRemoval(element_id, failure);
      break;
    }
    case ReplyOutcome::kNotDelivered:
      claims_.GiveBack(member_.kind, element_id);
      database_.RegistraLog(ReplyRow(messages.not_delivered_lead, *display, posted));
      break;
  }
  return true;
}

void EventCycle::LogFailedRemoval(int element_id, const std::string& failure) {
  if (failure.empty()) return;
  database_.RegistraLog(Concat({"No se pudo eliminar de la cola el evento enviado de ", member_.kind, " id ",
                                std::to_string(element_id), "; se enviará de nuevo.Error:", failure}));
}

}  // namespace tarv::service::cycles
