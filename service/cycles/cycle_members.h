// The members of the event send cycles.
#ifndef TARV_SERVICE_CYCLES_CYCLE_MEMBERS_H_
#define TARV_SERVICE_CYCLES_CYCLE_MEMBERS_H_

#include "service/cycles/cycle_member.h"

namespace tarv::service::cycles {

// BuscarClientes: customers, method "Clientes".
extern const CycleMember kBuscarClientes;
// BuscarArticulos: articles, method "Productos".
extern const CycleMember kBuscarArticulos;
// BuscarArticulosKits: the articles still queued after BuscarArticulos, sent again in the same
// tick; only a kit shows its name in the log.
extern const CycleMember kBuscarArticulosKits;
// BuscarPreciosArt: price rows, method "ActualizarListasPrecios".
extern const CycleMember kBuscarPreciosArt;
// BuscarExiConArt: an article's stock in every warehouse, method "ActualizarConsolidado".
extern const CycleMember kBuscarExiConArt;
// BuscarPedidos: status changes of the platform's orders, method "Pedidos".
extern const CycleMember kBuscarPedidos;
// BuscarVentasMostrador: counter sales with a shipping ("ENVIOS") line, method "VentasMostrador".
extern const CycleMember kBuscarVentasMostrador;
// BuscarCotizaciones: new quotes, method "Cotizaciones".
extern const CycleMember kBuscarCotizaciones;
// BuscarAlmacenes: warehouses, method "Almacenes". No trigger queues them and the tick does not run
// it.
extern const CycleMember kBuscarAlmacenes;

}  // namespace tarv::service::cycles

#endif  // TARV_SERVICE_CYCLES_CYCLE_MEMBERS_H_
