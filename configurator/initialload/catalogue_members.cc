/*
 * Describes each small catalogue sent in the initial load as a CatalogueMember: the query whose
 * rows it sends, the empty document its items go into, the filler that turns rows into items, and
 * its log texts. Each filler only fetches from a statement the caller has already opened. It gets
 * the document's root through the catalogue's generated getter, appends one item per fetched row,
 * and adds one per item to the caller's counter. Eight members share FillNames and differ only in
 * root type, getter, query and texts. Warehouses have their own filler because they send more than
 * a name.
 */
#include "configurator/initialload/catalogue_members.h"

#include "configurator/initialload/load_dialect.h"
#include "documents/catalogues/catalogos.h"

namespace tarv::configurator::initialload {
namespace {

namespace Almacenes = documents::catalogues::Almacenes;
namespace Cobradores = documents::catalogues::Cobradores;
namespace CondicionesPago = documents::catalogues::CondicionesPago;
namespace ListasPrecio = documents::catalogues::ListasPrecio;
namespace Monedas = documents::catalogues::Monedas;
namespace TiposClientes = documents::catalogues::TiposClientes;
namespace Vendedores = documents::catalogues::Vendedores;
namespace ViasEmbarque = documents::catalogues::ViasEmbarque;
namespace ZonasClientes = documents::catalogues::ZonasClientes;

// One item per row with its trimmed, escaped NOMBRE.
template <class Root, Root (*Open)(xml::Document&)>
void FillNames(fb::Statement& rows, xml::Document& doc, int& count) {
  // Open is the catalogue's getter, passed as a template argument. Each instantiation is therefore
  // a plain function with FillAlmacenes' signature, which a member's `fill` can hold.
  Root root = Open(doc);
  // Every row the query returns becomes one item, so the query's ORDER BY fixes the order of the
  // items in the document.
  while (rows.Fetch()) {
    // Only NOMBRE is read. Any query used with FillNames must select a column by that name. The id
    // column the queries also select does not go into the item.
    root.Add().Set_Nombre(Escaped(rows.GetText("NOMBRE")));
    // count is added to and never reset here. The caller starts it at zero, or it keeps a running
    // total across fillers.
    ++count;
  }
}

// One warehouse per row: its id, then every text trimmed and escaped. A
// warehouse without a key, city, state or country gets empty elements.
void FillAlmacenes(fb::Statement& rows, xml::Document& doc, int& count) {
  // The root is fetched once, before the rows. Each warehouse is then added under it, in
  // ALMACEN_ID order as the query sorts them.
  Almacenes::TXMLAlmacenesType almacenes = Almacenes::GetAlmacenes(doc);
  while (rows.Fetch()) {
    Almacenes::TXMLAlmacenType almacen = almacenes.Add();
    // GetInt's result is narrowed to int for the id setter, so an ALMACEN_ID outside the int range
    // would not survive the cast.
    almacen.Set_IdMicrosip(static_cast<int>(rows.GetInt("ALMACEN_ID")));
    almacen.Set_Nombre(Escaped(rows.GetText("NOMBRE")));
    // CLAVE comes from a LEFT JOIN on CLAVES_CAT_SEC by ELEM_ID. A warehouse with no row there is
    // still returned and still gets an item.
    almacen.Set_Clave(Escaped(rows.GetText("CLAVE")));
    // CALLE goes into the address element; the element names and the column names differ from here
    // on.
    almacen.Set_Direccion(Escaped(rows.GetText("CALLE")));
    almacen.Set_Colonia(Escaped(rows.GetText("COLONIA")));
    // CIUDAD, ESTADO and PAIS are aliases of each joined table's NOMBRE. The joins chain city to
    // state to country. A warehouse with no city therefore also finds no state and no country,
    // even when other data would name them.
    almacen.Set_Municipio(Escaped(rows.GetText("CIUDAD")));
    almacen.Set_Estado(Escaped(rows.GetText("ESTADO")));
    almacen.Set_Pais(Escaped(rows.GetText("PAIS")));
    almacen.Set_CodigoPostal(Escaped(rows.GetText("CODIGO_POSTAL")));
    // One count per warehouse, the same rule as FillNames.
    ++count;
  }
}

}  // namespace

// Price lists are the only member sorted by POSICION rather than by their id. Their items follow
// that position, and the id the query selects is not sent.
const CatalogueMember kListasPrecio{
    .upload = "Listas de precio",
    .catalogue = "listas de precio",
    .sql =
        "SELECT A.PRECIO_EMPRESA_ID, A.NOMBRE \n"
        "FROM PRECIOS_EMPRESA A \n"
        "ORDER BY A.POSICION ASC",
    .empty_document = "<ListasPrecio></ListasPrecio>",
    .fill = FillNames<ListasPrecio::TXMLListasPrecioType, ListasPrecio::GetListasPrecio>,
    .accepted = "El envió de listas de precio término correctamente.",
    .rejected = "Error en envió de listas de precio: ",
    .not_delivered = "Error en conexión, listas de precio: ",
    .filler_error_logged = "Error al crear xml de listas de precio:",
    .filler_prefix = "XML listas de precio, ",
    .filler_lost = "La conexión de internet se perdió, XML listas de precio.",
    .general = "Error general, envió de listas de precio.",
    .general_lost = "La conexión de internet se perdió, envió de listas de precio.",
};

// Each currency sends only its name, in MONEDA_ID order. The query's ids only order the rows.
const CatalogueMember kMonedas{
    .upload = "Monedas",
    .catalogue = "monedas",
    .sql =
        "SELECT A.MONEDA_ID, A.NOMBRE\n"
        "FROM MONEDAS A\n"
        "ORDER BY A.MONEDA_ID ASC",
    .empty_document = "<Monedas></Monedas>",
    .fill = FillNames<Monedas::TXMLMonedasType, Monedas::GetMonedas>,
    .accepted = "El envió de monedas término correctamente.",
    .rejected = "Error en envió de monedas: ",
    .not_delivered = "Error en conexión, monedas: ",
    .filler_error_logged = "Error al crear xml de monedas:",
    .filler_prefix = "XML monedas, ",
    .filler_lost = "La conexión de internet se perdió, XML monedas.",
    .general = "Error general, envió de monedas.",
    .general_lost = "La conexión de internet se perdió, envió de monedas.",
};

// The log texts differ slightly in wording from member to member, for instance "de" or a comma
// before the catalogue's name in not_delivered. They are logged exactly as written, so each
// member's texts must be edited on their own.
const CatalogueMember kViasEmbarque{
    .upload = "Vías de embarque",
    .catalogue = "vías de embarque",
    .sql =
        "SELECT A.VIA_EMBARQUE_ID, A.NOMBRE\n"
        "FROM VIAS_EMBARQUE A\n"
        "ORDER BY A.VIA_EMBARQUE_ID ASC",
    .empty_document = "<ViasEmbarque></ViasEmbarque>",
    .fill = FillNames<ViasEmbarque::TXMLViasEmbarqueType, ViasEmbarque::GetViasEmbarque>,
    .accepted = "El envió de vías de embarque término correctamente.",
    .rejected = "Error en envió de vías de embarque: ",
    .not_delivered = "Error en conexión de vías de embarque: ",
    .filler_error_logged = "Error al crear xml de vías de embarque:",
    .filler_prefix = "XML vías de embarque, ",
    .filler_lost = "La conexión de internet se perdió, XML vías de embarque.",
    .general = "Error general, envió de vías de embarque.",
    .general_lost = "La conexión de internet se perdió, envió de vías de embarque.",
};

// Same shape as the other name-only members: FillNames with the salespeople's root and getter,
// rows in VENDEDOR_ID order.
const CatalogueMember kVendedores{
    .upload = "Vendedores",
    .catalogue = "vendedores",
    .sql =
        "SELECT A.VENDEDOR_ID, A.NOMBRE\n"
        "FROM VENDEDORES A\n"
        "ORDER BY A.VENDEDOR_ID ASC",
    .empty_document = "<Vendedores></Vendedores>",
    .fill = FillNames<Vendedores::TXMLVendedoresType, Vendedores::GetVendedores>,
    .accepted = "El envió de vendedores término correctamente.",
    .rejected = "Error en envió de vendedores: ",
    .not_delivered = "Error en conexión de vendedores: ",
    .filler_error_logged = "Error al crear xml de vendedores:",
    .filler_prefix = "XML vendedores, ",
    .filler_lost = "La conexión de internet se perdió, XML vendedores.",
    .general = "Error general, envió de vendedores.",
    .general_lost = "La conexión de internet se perdió, envió de vendedores.",
};

// Here filler_prefix and filler_lost say "XML de cobradores", unlike the members above, which omit
// "de".
const CatalogueMember kCobradores{
    .upload = "Cobradores",
    .catalogue = "cobradores",
    .sql =
        "SELECT A.COBRADOR_ID, A.NOMBRE\n"
        "FROM COBRADORES A\n"
        "ORDER BY A.COBRADOR_ID ASC",
    .empty_document = "<Cobradores></Cobradores>",
    .fill = FillNames<Cobradores::TXMLCobradoresType, Cobradores::GetCobradores>,
    .accepted = "El envió de cobradores término correctamente.",
    .rejected = "Error en envió de cobradores: ",
    .not_delivered = "Error en conexión de cobradores: ",
    .filler_error_logged = "Error al crear xml de cobradores:",
    .filler_prefix = "XML de cobradores, ",
    .filler_lost = "La conexión de internet se perdió, XML de cobradores.",
    .general = "Error general, envió de cobradores.",
    .general_lost = "La conexión de internet se perdió, envió de cobradores.",
};

// The FillNames instantiation is wrapped over two lines only for its length; it is the same
// pattern as the other members.
const CatalogueMember kCondicionesPago{
    .upload = "Condiciones de pago",
    .catalogue = "condiciones de pago",
    .sql =
        "SELECT A.COND_PAGO_ID, A.NOMBRE\n"
        "FROM CONDICIONES_PAGO A\n"
        "ORDER BY A.COND_PAGO_ID ASC",
    .empty_document = "<CondicionesPago></CondicionesPago>",
    .fill =
        FillNames<CondicionesPago::TXMLCondicionesPagoType, CondicionesPago::GetCondicionesPago>,
    .accepted = "El envió de condiciones de pago término correctamente.",
    .rejected = "Error en envió de condiciones de pago: ",
    .not_delivered = "Error en conexión de condiciones de pago: ",
    .filler_error_logged = "Error al crear xml de condiciones de pago:",
    .filler_prefix = "XML condiciones de pago, ",
    .filler_lost = "La conexión de internet se perdió, XML condiciones de pago.",
    .general = "Error general, envió de condiciones de pago.",
    .general_lost = "La conexión de internet se perdió, envió de condiciones de pago.",
};

// The member's own name, kZonaClientes, differs from its catalogue namespace, ZonasClientes. Code
// that refers to it must use the member's name.
const CatalogueMember kZonaClientes{
    .upload = "Zonas de clientes",
    .catalogue = "zonas de clientes",
    .sql =
        "SELECT A.ZONA_CLIENTE_ID, A.NOMBRE\n"
        "FROM ZONAS_CLIENTES A\n"
        "ORDER BY A.ZONA_CLIENTE_ID ASC",
    .empty_document = "<ZonasClientes></ZonasClientes>",
    .fill = FillNames<ZonasClientes::TXMLZonasClientesType, ZonasClientes::GetZonasClientes>,
    .accepted = "El envió de zonas de clientes término correctamente.",
    .rejected = "Error en envió de zonas de clientes: ",
    .not_delivered = "Error en conexión de envió de zonas de clientes: ",
    .filler_error_logged = "Error al crear xml de zonas de clientes:",
    .filler_prefix = "XML zonas clientes, ",
    .filler_lost = "La conexión de internet se perdió, XML zonas clientes.",
    .general = "Error general, envió de zonas de clientes.",
    .general_lost = "La conexión de internet se perdió, envió de zonas de clientes.",
};

// filler_error_logged says "tipo de clientes" while the other texts of this member say "tipos".
// Each text is logged exactly as written here.
const CatalogueMember kTipoClientes{
    .upload = "Tipos de clientes",
    .catalogue = "tipos de clientes",
    .sql =
        "SELECT A.TIPO_CLIENTE_ID, A.NOMBRE\n"
        "FROM TIPOS_CLIENTES A\n"
        "ORDER BY A.TIPO_CLIENTE_ID ASC",
    .empty_document = "<TiposClientes></TiposClientes>",
    .fill = FillNames<TiposClientes::TXMLTiposClientesType, TiposClientes::GetTiposClientes>,
    .accepted = "El envió de tipos de clientes término correctamente.",
    .rejected = "Error en envió de tipos de clientes: ",
    .not_delivered = "Error en conexión de tipos de clientes: ",
    .filler_error_logged = "Error al crear xml de tipo de clientes:",
    .filler_prefix = "XML tipos clientes, ",
    .filler_lost = "La conexión de internet se perdió, XML tipos clientes.",
    .general = "Error general, envió de tipos de clientes.",
    .general_lost = "La conexión de internet se perdió, envió de tipos de clientes.",
};

// The only member whose query joins other tables and whose filler reads more than NOMBRE. Its
// column names and aliases must match the names FillAlmacenes passes to GetText and GetInt, or the
// filler reads a column the query does not return.
const CatalogueMember kAlmacenes{
    .upload = "Almacenes",
    .catalogue = "almacenes",
    .sql =
        "SELECT A.ALMACEN_ID, A.NOMBRE, B.CLAVE, A.CALLE, A.COLONIA, C.NOMBRE CIUDAD, D.NOMBRE ESTADO,\n"
        "E.NOMBRE PAIS, A.CODIGO_POSTAL\n"
        "FROM ALMACENES A\n"
        "LEFT JOIN CLAVES_CAT_SEC B ON (B.ELEM_ID = A.ALMACEN_ID)\n"
        "LEFT JOIN CIUDADES C ON (C.CIUDAD_ID = A.CIUDAD_ID)\n"
        "LEFT JOIN ESTADOS D ON (D.ESTADO_ID = C.ESTADO_ID)\n"
        "LEFT JOIN PAISES E ON (E.PAIS_ID = D.PAIS_ID)\n"
        "ORDER BY A.ALMACEN_ID ASC",
    .empty_document = "<Almacenes></Almacenes>",
    .fill = FillAlmacenes,
    .accepted = "El envió de almacenes término correctamente.",
    .rejected = "Error en envió de almacenes: ",
    .not_delivered = "Error en conexión, almacenes: ",
    .filler_error_logged = "Error al crear xml de almacenes:",
    .filler_prefix = "XML almacenes, ",
    .filler_lost = "La conexión de internet se perdió, XML almacenes.",
    .general = "Error general, envió de almacenes.",
    .general_lost = "La conexión de internet se perdió, envió de almacenes.",
};

}  // namespace tarv::configurator::initialload
