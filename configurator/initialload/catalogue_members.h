#ifndef TARV_CONFIGURATOR_INITIALLOAD_CATALOGUE_MEMBERS_H_
#define TARV_CONFIGURATOR_INITIALLOAD_CATALOGUE_MEMBERS_H_

#include "configurator/initialload/catalogue_upload.h"

namespace tarv::configurator::initialload {

// The small catalogues, each sent whole in one request.
extern const CatalogueMember kListasPrecio;     // BuscarListasPrecio: price lists
extern const CatalogueMember kMonedas;          // BuscarMonedas: currencies
extern const CatalogueMember kViasEmbarque;     // BuscarViasEmbarque: shipping methods
extern const CatalogueMember kVendedores;       // BuscarVendedores: salespeople
extern const CatalogueMember kCobradores;       // BuscarCobradores: collectors
extern const CatalogueMember kCondicionesPago;  // BuscarCondicionesPago: payment terms
extern const CatalogueMember kZonaClientes;     // BuscarZonaClientes: customer zones
extern const CatalogueMember kTipoClientes;     // BuscarTipoClientes: customer types
extern const CatalogueMember kAlmacenes;        // BuscarAlmacenes: warehouses

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_CATALOGUE_MEMBERS_H_
