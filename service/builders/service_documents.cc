// The price, stock, order-status, counter-sale and warehouse documents.
#include <string>
#include <string_view>

#include "documents/updates/almacenes.h"
#include "documents/updates/exi_consolidada_art.h"
#include "documents/updates/lprecios.h"
#include "documents/updates/pedidos.h"
#include "documents/updates/ventas_mostrador.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "service/builders/builders.h"
#include "service/builders/lookup.h"
#include "service/builders/value_forms.h"

namespace tarv::service::builders {

namespace {

namespace Almacenes = documents::updates::Almacenes;
namespace ExiConsolidadaArt = documents::updates::ExiConsolidadaArt;
namespace LPrecios = documents::updates::LPrecios;
namespace Pedidos = documents::updates::Pedidos;
namespace Ventas_Mostrador = documents::updates::Ventas_Mostrador;

// INNER joins: a price whose article or price list has no row gives no row at all, and
// BuildPrecios then returns a Precios document with no Precio.
constexpr std::string_view kPriceSql =
    "SELECT A.ARTICULO_ID, B.NOMBRE ARTICULO, C.NOMBRE LPRECIO, A.PRECIO \n"
    "FROM PRECIOS_ARTICULOS A \n"
    "INNER  JOIN ARTICULOS B ON (B.ARTICULO_ID = A.ARTICULO_ID) \n"
    "INNER JOIN PRECIOS_EMPRESA C ON (C.PRECIO_EMPRESA_ID = A.PRECIO_EMPRESA_ID) \n"
    "WHERE A.PRECIO_ARTICULO_ID = :PRECIO_ARTICULO_ID ";
// Executed, not opened: the procedure's output EXIS_DISP is read straight from the statement after
// Execute.
constexpr std::string_view kAvailableStockSql =
    "EXECUTE PROCEDURE CALC_DISP_ARTALM(:ARTICULO_ID, 0)";
constexpr std::string_view kArticleNameSql =
    "SELECT A.NOMBRE FROM ARTICULOS A WHERE A.ARTICULO_ID = :ARTICULO_ID ";
// FOLIO and ESTATUS only; the order's lines are not part of the status document.
constexpr std::string_view kOrderSql =
    "SELECT A.FOLIO, A.ESTATUS FROM DOCTOS_VE A WHERE A.DOCTO_VE_ID = :DOCTO_VE_ID ";
// LEFT joins keep the sale when its customer, warehouse or currency has no row; those names then
// come back NULL. DIR_CLI_ID is read so the shipping address can be fetched by its own query.
constexpr std::string_view kCounterSaleSql =
    "SELECT A.DIR_CLI_ID,  A.FOLIO, A.ESTATUS, A.CLAVE_CLIENTE, B.NOMBRE CLIENTE, C.NOMBRE  ALMACEN, \n"
    "D.NOMBRE MONEDA, A.DESCRIPCION \n"
    "FROM DOCTOS_PV A \n"
    "LEFT JOIN CLIENTES B ON (B.CLIENTE_ID = A.CLIENTE_ID) \n"
    "LEFT JOIN ALMACENES C ON (C.ALMACEN_ID = A.ALMACEN_ID) \n"
    "LEFT JOIN MONEDAS  D ON (D.MONEDA_ID = A.MONEDA_ID) \n"
    "WHERE A.DOCTO_PV_ID = :DOCTO_PV_ID  ";
// Run once per sale row with that row's DIR_CLI_ID; the shipping method's name comes back as
// NOMBRE.
constexpr std::string_view kShippingAddressSql =
    "SELECT A.CALLE, A.NOMBRE_CALLE, A.NUM_EXTERIOR, A.NUM_INTERIOR, A.COLONIA, A.POBLACION, A.REFERENCIA, "
    "B.NOMBRE \n"
    "FROM DIRS_CLIENTES A \n"
    "LEFT JOIN VIAS_EMBARQUE B ON (B.VIA_EMBARQUE_ID = A.VIA_EMBARQUE_ID) \n"
    "WHERE A.DIR_CLI_ID = :DIR_CLI_ID ";
// INNER join on ARTICULOS: a line whose article has no row is left out of Detalles.
constexpr std::string_view kCounterSaleLinesSql =
    "SELECT A.CLAVE_ARTICULO, B.NOMBRE ARTICULO, A.UNIDADES, A.PRECIO_UNITARIO, A.PCTJE_DSCTO, "
    "A.PRECIO_TOTAL_NETO, A.ROL \n"
    "FROM DOCTOS_PV_DET A \n"
    "INNER JOIN ARTICULOS B ON (B.ARTICULO_ID = A.ARTICULO_ID) \n"
    "WHERE A.DOCTO_PV_ID = :DOCTO_PV_ID ";
constexpr std::string_view kWarehouseSql =
    "SELECT A.ALMACEN_ID, A.NOMBRE, B.CLAVE, A.CALLE, A.COLONIA, C.NOMBRE CIUDAD, D.NOMBRE ESTADO, \n"
    "E.NOMBRE PAIS, A.CODIGO_POSTAL \n"
    "FROM ALMACENES A  \n"
    "LEFT JOIN CLAVES_CAT_SEC B ON (B.ELEM_ID = A.ALMACEN_ID) \n"
    "LEFT JOIN CIUDADES C ON (C.CIUDAD_ID = A.CIUDAD_ID) \n"
    "LEFT JOIN ESTADOS D ON (D.ESTADO_ID = C.ESTADO_ID) \n"
    "LEFT JOIN PAISES E ON (E.PAIS_ID = D.PAIS_ID) \n"
    "WHERE (A.ALMACEN_ID = :ALMACEN_ID) ";

}  // namespace

// One Precio per row of kPriceSql; ListaPrecio is the name of the company price list, Cantidad the
// price itself.
Result<std::string> Builders::BuildPrecios(int precio_articulo_id) {
  return Build([&] {
    fb::Statement main(read_, kPriceSql);
    main.SetInt("PRECIO_ARTICULO_ID", precio_articulo_id);
    main.Open();
    xml::Document doc;
    doc.SetText("<Precios></Precios>");
    LPrecios::TXMLPreciosType precios = LPrecios::GetPrecios(doc);
    while (main.Fetch()) {
      LPrecios::TXMLPrecioType precio = precios.Add();
      precio.Set_IdMicrosip(static_cast<int>(main.GetInt("ARTICULO_ID")));
      precio.Set_Nombre(Escaped(main.GetText("ARTICULO")));
      precio.Set_ListaPrecio(Escaped(main.GetText("LPRECIO")));
      precio.Set_Cantidad(Trimmed(main.GetText("PRECIO")));
    }
    // With no row the loop adds nothing and the document keeps only its Precios root.
    return doc.Text();
  });
}

// The available stock is computed once, before the name query, and the same figure goes into every
// Consolidado; the procedure runs even for an article id with no row, which leaves Consolidados
// empty.
Result<std::string> Builders::BuildConsolidados(int articulo_id) {
  return Build([&] {
    fb::Statement stock(read_, kAvailableStockSql);
    stock.SetInt("ARTICULO_ID", articulo_id);
    stock.Execute();
    const std::string available = Trimmed(stock.GetText("EXIS_DISP"));
    fb::Statement main(read_, kArticleNameSql);
    main.SetInt("ARTICULO_ID", articulo_id);
    main.Open();
    xml::Document doc;
    doc.SetText("<Consolidados></Consolidados>");
    ExiConsolidadaArt::TXMLConsolidadosType consolidados = ExiConsolidadaArt::GetConsolidados(doc);
    while (main.Fetch()) {
      ExiConsolidadaArt::TXMLConsolidadoType consolidado = consolidados.Add();
      // IdMicrosip is the requested id, not a column: kArticleNameSql selects only the name.
      consolidado.Set_IdMicrosip(articulo_id);
      consolidado.Set_Nombre(Escaped(main.GetText("NOMBRE")));
      consolidado.Set_Cantidad(available);
    }
    return doc.Text();
  });
}

// One Pedido per row, with folio and status only; an id with no row gives no Pedido.
Result<std::string> Builders::BuildPedidos(int docto_ve_id) {
  return Build([&] {
    fb::Statement main(read_, kOrderSql);
    main.SetInt("DOCTO_VE_ID", docto_ve_id);
    main.Open();
    xml::Document doc;
    doc.SetText("<Pedidos></Pedidos>");
    Pedidos::TXMLPedidosType pedidos = Pedidos::GetPedidos(doc);
    while (main.Fetch()) {
      Pedidos::TXMLPedidoType pedido = pedidos.Add();
      pedido.Set_Folio(Trimmed(main.GetText("FOLIO")));
      pedido.Set_Estatus(Trimmed(main.GetText("ESTATUS")));
    }
    return doc.Text();
  });
}

// Each sale row gets a header, a shipping address from its own query and every line of
// docto_pv_id; FechaEntrega and OrdenCompra are always sent empty.
Result<std::string> Builders::BuildVentasMostrador(int docto_pv_id) {
  return Build([&] {
    fb::Statement main(read_, kCounterSaleSql);
    main.SetInt("DOCTO_PV_ID", docto_pv_id);
    main.Open();
    xml::Document doc;
    doc.SetText("<VentasMostrador></VentasMostrador>");
    Ventas_Mostrador::TXMLVentasMostradorType ventas = Ventas_Mostrador::GetVentasMostrador(doc);
    while (main.Fetch()) {
      Ventas_Mostrador::TXMLVentaMostradorType venta = ventas.Add();
      Ventas_Mostrador::TXMLEncabezadoType encabezado = venta.Get_Encabezado();
      encabezado.Set_ClaveCliente(Trimmed(main.GetText("CLAVE_CLIENTE")));
      encabezado.Set_NombreCliente(Trimmed(main.GetText("CLIENTE")));
      encabezado.Set_Almacen(Trimmed(main.GetText("ALMACEN")));
      encabezado.Set_Moneda(Trimmed(main.GetText("MONEDA")));
      encabezado.Set_FechaEntrega("");
      encabezado.Set_OrdenCompra("");
      encabezado.Set_Descripcion(Trimmed(main.GetText("DESCRIPCION")));

      // The address parts joined by one blank each; an empty part leaves its
      // blanks inside. A sale without an address gets empty texts.
      fb::Statement address(read_, kShippingAddressSql);
      // A NULL DIR_CLI_ID is bound as NULL, and "DIR_CLI_ID = NULL" is never true in SQL, so the
      // address query finds no row and both texts stay empty.
      if (main.IsNull("DIR_CLI_ID")) {
        address.SetNull("DIR_CLI_ID");
      } else {
        address.SetInt("DIR_CLI_ID", main.GetInt("DIR_CLI_ID"));
      }
      std::string dir_envio;
      std::string via_embarque;
      // Example: NOMBRE_CALLE "Juarez", NUM_EXTERIOR "10", NUM_INTERIOR "", COLONIA "Centro",
      // POBLACION "Leon" and REFERENCIA "" give "Juarez 10  Centro Leon " before Trimmed.
      fb::ReadFirstRow(address, [&](const fb::Statement& row) {
        for (std::string_view part :
             {"NOMBRE_CALLE", "NUM_EXTERIOR", "NUM_INTERIOR", "COLONIA", "POBLACION"}) {
          dir_envio += row.GetText(part) + " ";
        }
        dir_envio += row.GetText("REFERENCIA");
        via_embarque = row.GetText("NOMBRE");
      });
      encabezado.Set_DirEnvio(Trimmed(dir_envio));
      encabezado.Set_ViaEmbarque(Trimmed(via_embarque));

      Ventas_Mostrador::TXMLDetallesType detalles = venta.Get_Detalles();
      // Prepared inside the header loop, so the lines are queried again for each sale row, though
      // they depend only on docto_pv_id.
      fb::Statement lines(read_, kCounterSaleLinesSql);
      lines.SetInt("DOCTO_PV_ID", docto_pv_id);
      lines.Open();
      for (int count = 0; lines.Fetch(); ++count) {
        // AddChild and Get_Detalle share count, the 0-based index of the fetched line, so the
        // values go into the Detalle just added.
        detalles.AddChild("Detalle", count);
        Ventas_Mostrador::TXMLDetalleType detalle = detalles.Get_Detalle(count);
        detalle.Set_ClaveArticulo(Trimmed(lines.GetText("CLAVE_ARTICULO")));
        detalle.Set_NombreArticulo(Trimmed(lines.GetText("ARTICULO")));
        // Quantities, prices, discount, amount and role go in as Raw, unlike the trimmed key and
        // name above.
        detalle.Set_Unidades(Raw(lines.GetText("UNIDADES")));
        detalle.Set_Precio(Raw(lines.GetText("PRECIO_UNITARIO")));
        detalle.Set_Descuento(Raw(lines.GetText("PCTJE_DSCTO")));
        detalle.Set_Importe(Raw(lines.GetText("PRECIO_TOTAL_NETO")));
        detalle.Set_Rol(Raw(lines.GetText("ROL")));
      }
    }
    return doc.Text();
  });
}

// One Almacen per row of kWarehouseSql; city, state and country come through LEFT joins chained
// from CIUDAD_ID, so a warehouse without a city also has no state or country.
Result<std::string> Builders::BuildAlmacenes(int almacen_id) {
  return Build([&] {
    fb::Statement main(read_, kWarehouseSql);
    main.SetInt("ALMACEN_ID", almacen_id);
    main.Open();
    xml::Document doc;
    doc.SetText("<Almacenes></Almacenes>");
    Almacenes::TXMLAlmacenesType almacenes = Almacenes::GetAlmacenes(doc);
    while (main.Fetch()) {
      Almacenes::TXMLAlmacenType almacen = almacenes.Add();
      almacen.Set_Nombre(Escaped(main.GetText("NOMBRE")));
      // CLAVE comes from CLAVES_CAT_SEC matched on ELEM_ID alone; a warehouse with no such row
      // still appears, with CLAVE NULL.
      almacen.Set_Clave(Escaped(main.GetText("CLAVE")));
      almacen.Set_Direccion(Escaped(main.GetText("CALLE")));
      almacen.Set_Colonia(Escaped(main.GetText("COLONIA")));
      almacen.Set_Municipio(Escaped(main.GetText("CIUDAD")));
      almacen.Set_Estado(Escaped(main.GetText("ESTADO")));
      almacen.Set_Pais(Escaped(main.GetText("PAIS")));
    }
    return doc.Text();
  });
}

}  // namespace tarv::service::builders
