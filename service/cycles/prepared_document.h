// What one send of a cycle reads from the database before its post.
#ifndef TARV_SERVICE_CYCLES_PREPARED_DOCUMENT_H_
#define TARV_SERVICE_CYCLES_PREPARED_DOCUMENT_H_

#include <optional>
#include <string>
#include <string_view>

#include "platform/firebird/transaction.h"
#include "service/builders/builders.h"
#include "service/cycles/cycle_member.h"

namespace tarv::service::cycles {

struct PreparedDocument {
  // The element's name, folio or id as the log rows show it; nullopt when the member drops events
  // whose display query finds nothing (then nothing else is read).
  std::optional<std::string> display;
  // The document, or the builder's failure.
  Result<std::string> xml = std::string();
};

// Reads in `read` (active) what the send of `element_id` needs: the display text and the document
// built by `builders` (over `read`). Throws fb::Error when the display text cannot be read; the
// builder's own failure is the document's.
PreparedDocument PrepareDocument(const CycleMember& member, fb::Transaction& read,
                                 builders::Builders& builders, int element_id);

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_PREPARED_DOCUMENT_H_
