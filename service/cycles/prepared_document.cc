/*
 * Prepares one send in the caller's read transaction: first the element's display text, then, only
 * for a kept display, the document built by the member's builder, called through a member-function
 * pointer on `builders`.
 */
#include "service/cycles/prepared_document.h"

#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"

namespace tarv::service::cycles {
namespace {

// The display text of the element; nullopt when the member drops events whose display query finds
// no row.
std::optional<std::string> DisplayText(const CycleMember& member, fb::Transaction& read,
                                       int element_id) {
  // With no display query the id itself is shown, so element 42 shows as "42".
  if (member.display_sql.empty()) return std::to_string(element_id);
  fb::Statement query(read, member.display_sql);
  query.SetInt(member.display_param, element_id);
  std::string text;
  const bool found = fb::ReadFirstRow(
      query, [&](const fb::Statement& row) { text = row.GetText(member.display_field); });
  // When no row is found and the member keeps such events, the display is empty text.
  if (!found && member.drop_without_display_row) return std::nullopt;
  return text;
}

}  // namespace

PreparedDocument PrepareDocument(const CycleMember& member, fb::Transaction& read,
                                 builders::Builders& builders, int element_id) {
  PreparedDocument prepared;
  prepared.display = DisplayText(member, read, element_id);
  // A dropped event keeps the default empty document; Send checks the display first and never
  // posts it.
  if (!prepared.display) return prepared;
  prepared.xml = (builders.*member.builder)(element_id);
  return prepared;
}

}  // namespace tarv::service::cycles
