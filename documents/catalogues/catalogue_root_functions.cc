// The root functions of the small catalogue documents.
#include "documents/catalogues/catalogos.h"

// Get<Root>(): the root element <Root> as the unit's root class.
#define TARV_ROOT_FUNCTION(Root)                               \
  Root::TXML##Root##Type Root::Get##Root(xml::Document& doc) { \
    return TXML##Root##Type(doc.OpenRoot(#Root));              \
  }

namespace tarv::documents::catalogues {

TARV_ROOT_FUNCTION(TiposClientes)
TARV_ROOT_FUNCTION(ZonasClientes)
TARV_ROOT_FUNCTION(ViasEmbarque)
TARV_ROOT_FUNCTION(Cobradores)
TARV_ROOT_FUNCTION(Vendedores)
TARV_ROOT_FUNCTION(CondicionesPago)
TARV_ROOT_FUNCTION(Monedas)
TARV_ROOT_FUNCTION(ListasPrecio)
TARV_ROOT_FUNCTION(Almacenes)

}  // namespace tarv::documents::catalogues
