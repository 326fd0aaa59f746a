#ifndef TARV_CONFIGURATOR_INITIALLOAD_BLOCK_KINDS_H_
#define TARV_CONFIGURATOR_INITIALLOAD_BLOCK_KINDS_H_

#include "configurator/initialload/block_upload.h"

namespace tarv::configurator::initialload {

// BuscarClientes: active customers, method "Clientes"; only those of the types
// listed in QXTARV_TIPOS_CLIENTES unless OpcClientes is "O".
extern const BlockKind kClientes;
// BuscarArticulos: active articles, method "Productos".
extern const BlockKind kArticulos;
// BuscarArticulosKits: active kits, method "Productos_kit".
extern const BlockKind kArticulosKits;

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_BLOCK_KINDS_H_
