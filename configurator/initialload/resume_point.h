#ifndef TARV_CONFIGURATOR_INITIALLOAD_RESUME_POINT_H_
#define TARV_CONFIGURATOR_INITIALLOAD_RESUME_POINT_H_

#include <string_view>

#include "platform/firebird/transaction.h"
#include "platform/status/status.h"

namespace tarv::configurator::initialload {

// RegistraUltId: stores `id` as the resume point of the block upload
// `catalogo` ("CLIENTES", "ARTICULOS" or "ARTICULOS_KITS"): the ELEMENTO_ID of
// its QXTARV_ULT_REG row with PROCESO_ID 0, inserted with an id from
// GEN_CATALOGO_ID when there is none. Runs in `write`, which it rolls back
// when active, starts, and commits, so the point holds at once whatever
// happens to the upload's reading. A failure rolls `write` back, leaving the
// point as it was, and comes back with the database's kind.
Status RegistraUltId(fb::Transaction& write, int id, std::string_view catalogo);

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_RESUME_POINT_H_
