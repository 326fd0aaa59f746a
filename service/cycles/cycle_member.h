// What one event send cycle is made of: everything in which the cycles differ.
#ifndef TARV_SERVICE_CYCLES_CYCLE_MEMBER_H_
#define TARV_SERVICE_CYCLES_CYCLE_MEMBER_H_

#include <string>
#include <string_view>

#include "service/builders/builders.h"
#include "service/cycles/event_claims.h"
#include "service/platform/platform_client.h"

namespace tarv::service::cycles {

// The log texts of one cycle. Each row is a lead, the element's display text (name, folio or id)
// and what follows; see EventCycle for how they are joined.
struct CycleMessages {
  // lead · display · join · the builder's error
  std::string_view builder_error_lead = {};
  std::string_view builder_error_join = {};
  // lead · display · tail
  std::string_view accepted_lead = {};
  std::string_view accepted_tail = {};
  // lead · display · ".Respuesta:" · status · ", " · reply, and "json" · the logged body when
  // `rejected_shows_body`
  std::string_view rejected_lead = {};
  bool rejected_shows_body = false;
  // lead · display · ".Respuesta:" · status · ", " · reply
  std::string_view not_delivered_lead = {};
  // text · line feed · the error's message
  std::string_view general_error = {};
};

// One document builder of the service.
using Builder = Result<std::string> (builders::Builders::*)(int element_id);

// One member of the event send cycles.
struct CycleMember {
  std::string_view name = {};  // the cycle's own name, e.g. "BuscarClientes"
  std::string_view kind = {};  // NOM_TABLA of its events
  int limit = 100;             // events read per run; 0 reads them all
  // The element's rows in the table whose trigger queues its events. The cycle reads them after the
  // claim to learn whether an ERP user's transaction still holds an uncommitted change of the
  // element, whose event was merged into the one being claimed. No table for kinds whose events
  // come only from inserts: such an event is not visible before its change is committed.
  ElementRows probe = {};
  // The display text of an element: the field `display_field` of the first row of `display_sql`,
  // run with the parameter `display_param` = the element id. An empty `display_sql` shows the id in
  // decimal.
  std::string_view display_sql = {};
  std::string_view display_param = {};
  std::string_view display_field = {};
  // When the display query finds no row, the event is dropped at once: nothing is built, posted or
  // logged (counter sales without a shipping line).
  bool drop_without_display_row = false;
  Builder builder = nullptr;
  std::string_view metodo = {};
  // Whether the post removes "&amp;%" from the document text. A text that drops it from its values
  // as it reads them, before it escapes their markup, keeps the "&amp;%" that the escape made of a
  // user's "&%".
  AmpPercent amp_percent = AmpPercent::kRemove;
  // Logs the request body (with an empty key) before each post.
  bool logs_body_before_post = false;
  CycleMessages messages;
};

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_CYCLE_MEMBER_H_
