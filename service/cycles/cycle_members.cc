/*
 * Defines the fixed set of event send cycles, one CycleMember per cycle. Each one names the queued
 * event kind, the table probed for changes not yet committed, the query that gives the element's
 * log text, the builder, the platform method and the log messages. Constants in the anonymous
 * namespace are shared where two members read the same rows or log the same way.
 */
#include "service/cycles/cycle_members.h"

namespace tarv::service::cycles {
namespace {

using builders::Builders;

// The :ARTICULO_ID parameter matches display_param, so the cycle binds the element id to it.
// NOMBRE is read as the display text.
constexpr std::string_view kArticleName =
    "SELECT A.NOMBRE \n"
    "FROM ARTICULOS A \n"
    "WHERE A.ARTICULO_ID = :ARTICULO_ID ";

// Shared by both article cycles. The ARTICULOS rows whose ARTICULO_ID equals the element id are
// counted to find out whether an ERP transaction still holds a change to the article.
constexpr ElementRows kArticleRows{.table = "ARTICULOS", .key = "ARTICULO_ID"};

// Shared by orders and quotes, since both live in DOCTOS_VE. Only the folio appears in their log
// rows.
constexpr std::string_view kSalesDocumentFolio =
    "SELECT A.FOLIO FROM DOCTOS_VE A WHERE A.DOCTO_VE_ID = :DOCTO_VE_ID ";

// Both article cycles log alike. With rejected_shows_body false, a refused article is logged
// without its document body.
constexpr CycleMessages kArticleMessages{
    .builder_error_lead = "Error al crear xml del artículo ",
    .builder_error_join = ".Error:",
    .accepted_lead = "El artículo ",
    .accepted_tail = " se envió correctamente.",
    .rejected_lead = "Error en envió del artículo ",
    .rejected_shows_body = false,
    .not_delivered_lead = "Error en conexión, envió del artículo ",
    .general_error = "Error general, envió de artículos.",
};

}  // namespace

// Customers appear by name. For example, an accepted post logs "El cliente " + name + " se envió
// correctamente.", and a rejected one also logs the body that was sent.
const CycleMember kBuscarClientes{
    .name = "BuscarClientes",
    .kind = "CLIENTES",
    .probe = {.table = "CLIENTES", .key = "CLIENTE_ID"},
    .display_sql =
        "SELECT A.NOMBRE \n"
        "FROM CLIENTES A \n"
        "WHERE A.CLIENTE_ID = :CLIENTE_ID ",
    .display_param = "CLIENTE_ID",
    .display_field = "NOMBRE",
    .builder = &Builders::BuildClientes,
    .metodo = "Clientes",
    .messages =
        {
            .builder_error_lead = "Error al crear xml del cliente ",
            .builder_error_join = ".Error:",
            .accepted_lead = "El cliente ",
            .accepted_tail = " se envió correctamente.",
            .rejected_lead = "Error en envió del cliente ",
            .rejected_shows_body = true,
            .not_delivered_lead = "Error en conexión, envió del cliente ",
            .general_error = "Error general, envió de clientes.",
        },
};

// The limit stays at the default of 100 events per run.
const CycleMember kBuscarArticulos{
    .name = "BuscarArticulos",
    .kind = "ARTICULOS",
    .probe = kArticleRows,
    .display_sql = kArticleName,
    .display_param = "ARTICULO_ID",
    .display_field = "NOMBRE",
    .builder = &Builders::BuildArticulos,
    .metodo = "Productos",
    .messages = kArticleMessages,
};

// Same kind, probe and builder as BuscarArticulos. The ES_JUEGO = 'S' condition means only a kit
// finds a display row, and because drop_without_display_row stays false, other articles are not
// dropped.
const CycleMember kBuscarArticulosKits{
    .name = "BuscarArticulosKits",
    .kind = "ARTICULOS",
    .probe = kArticleRows,
    .display_sql =
        "SELECT A.NOMBRE \n"
        "FROM ARTICULOS A \n"
        "WHERE A.ARTICULO_ID = :ARTICULO_ID \n"
        "AND  A.ES_JUEGO = 'S' ",
    .display_param = "ARTICULO_ID",
    .display_field = "NOMBRE",
    .builder = &Builders::BuildArticulos,
    .metodo = "Productos",
    .messages = kArticleMessages,
};

// There is no display_sql, so the log shows the price row's id in decimal, which is why every
// message says "id".
const CycleMember kBuscarPreciosArt{
    .name = "BuscarPreciosArt",
    .kind = "PRECIOS_ARTICULOS",
    .probe = {.table = "PRECIOS_ARTICULOS", .key = "PRECIO_ARTICULO_ID"},
    .builder = &Builders::BuildPrecios,
    .metodo = "ActualizarListasPrecios",
    .messages =
        {
            .builder_error_lead = "Error al crear xml de precio artículo id: ",
            .builder_error_join = ".Error:",
            .accepted_lead = "El precio artículo id ",
            .accepted_tail = " se envió correctamente.",
            .rejected_lead = "Error en envió de precio artículo id ",
            .rejected_shows_body = true,
            .not_delivered_lead = "Error en conexión, envió de precio artículo id ",
            .general_error = "Error general, envió de precios artículos.",
        },
};

// The probe counts SALDOS_IN rows by ARTICULO_ID, so each element id of this kind is an article
// id. The log shows it in decimal.
const CycleMember kBuscarExiConArt{
    .name = "BuscarExiConArt",
    .kind = "EXISTENCIA_ARTICULOS",
    .probe = {.table = "SALDOS_IN", .key = "ARTICULO_ID"},
    .builder = &Builders::BuildConsolidados,
    .metodo = "ActualizarConsolidado",
    .messages =
        {
            .builder_error_lead = "Error al crear xml de existencia consolidada del artículo id: ",
            .builder_error_join = ".Error:",
            .accepted_lead = "La existencia consolidada del artículo id ",
            .accepted_tail = " se envió correctamente.",
            .rejected_lead = "Error en envió de existencia consolidada del artículo id ",
            .rejected_shows_body = true,
            .not_delivered_lead =
                "Error en conexión, envió de existencia consolidada del artículo id ",
            .general_error = "Error general, envió de existencia consolidada de artículos.",
        },
};

// builder_error_join starts with a space and accepted_tail is empty, so an accepted order logs "El
// pedido se envió correctamente folio:" followed by the folio. The body is also logged before each
// post.
const CycleMember kBuscarPedidos{
    .name = "BuscarPedidos",
    .kind = "PEDIDOS",
    .probe = {.table = "DOCTOS_VE", .key = "DOCTO_VE_ID"},
    .display_sql = kSalesDocumentFolio,
    .display_param = "DOCTO_VE_ID",
    .display_field = "FOLIO",
    .builder = &Builders::BuildPedidos,
    .metodo = "Pedidos",
    .logs_body_before_post = true,
    .messages =
        {
            .builder_error_lead = "Error al crear xml del pedido, folio:",
            .builder_error_join = " .Error:",
            .accepted_lead = "El pedido se envió correctamente folio:",
            .accepted_tail = "",
            .rejected_lead = "Error en envió de pedido folio:",
            .rejected_shows_body = false,
            .not_delivered_lead = "Error en conexión, envió de pedido folio:",
            .general_error = "Error general, envió de pedidos.",
        },
};

// No probe is set, so no read for changes not yet committed happens. The join finds a row only
// when some line's article name, upper-cased, starts with ENVIOS. With drop_without_display_row, a
// sale without such a line is dropped before it is built, posted or logged.
const CycleMember kBuscarVentasMostrador{
    .name = "BuscarVentasMostrador",
    .kind = "VENTAS-MOSTRADOR",
    .display_sql =
        "SELECT A.DOCTO_PV_ID, A.FOLIO \n"
        "FROM DOCTOS_PV A \n"
        "INNER JOIN DOCTOS_PV_DET B ON (B.DOCTO_PV_ID = A.DOCTO_PV_ID) \n"
        "INNER JOIN ARTICULOS C ON (C.ARTICULO_ID = B.ARTICULO_ID) \n"
        "WHERE A.DOCTO_PV_ID = :DOCTO_PV_ID \n"
        "AND UPPER(C.NOMBRE) LIKE 'ENVIOS%' ",
    .display_param = "DOCTO_PV_ID",
    .display_field = "FOLIO",
    .drop_without_display_row = true,
    .builder = &Builders::BuildVentasMostrador,
    .metodo = "VentasMostrador",
    .messages =
        {
            .builder_error_lead = "Error al crear xml de la venta mostrador, folio:",
            .builder_error_join = " .Error:",
            .accepted_lead = "La venta mostrador se envió correctamente folio:",
            .accepted_tail = "",
            .rejected_lead = "Error en envió de venta mostrador folio:",
            .rejected_shows_body = false,
            .not_delivered_lead = "Error en conexión, envió de venta mostrador folio:",
            .general_error = "Error general, envió de ventas mostrador.",
        },
};

// With AmpPercent::kKeep, the posted text keeps "&amp;%". Like orders, quotes show their folio and
// log the body before each post.
const CycleMember kBuscarCotizaciones{
    .name = "BuscarCotizaciones",
    .kind = "COTIZACIONES",
    .display_sql = kSalesDocumentFolio,
    .display_param = "DOCTO_VE_ID",
    .display_field = "FOLIO",
    .builder = &Builders::BuildCotizaciones,
    .metodo = "Cotizaciones",
    .amp_percent = AmpPercent::kKeep,
    .logs_body_before_post = true,
    .messages =
        {
            .builder_error_lead = "Error al crear xml de la cotización, folio:",
            .builder_error_join = " .Error:",
            .accepted_lead = "La cotización se envió correctamente folio:",
            .accepted_tail = "",
            .rejected_lead = "Error en envió de cotización folio:",
            .rejected_shows_body = false,
            .not_delivered_lead = "Error en conexión, envió de cotización folio:",
            .general_error = "Error general, envió de cotizaciones.",
        },
};

// A limit of 0 claims every queued warehouse event in one run.
const CycleMember kBuscarAlmacenes{
    .name = "BuscarAlmacenes",
    .kind = "ALMACENES",
    .limit = 0,
    .display_sql =
        "SELECT A.NOMBRE \n"
        "FROM ALMACENES A \n"
        "WHERE A.ALMACEN_ID = :ALMACEN_ID ",
    .display_param = "ALMACEN_ID",
    .display_field = "NOMBRE",
    .builder = &Builders::BuildAlmacenes,
    .metodo = "Almacenes",
    .messages =
        {
            .builder_error_lead = "Error al crear xml del almacén ",
            .builder_error_join = ".Error:",
            .accepted_lead = "El almacén ",
            .accepted_tail = " se envió correctamente.",
            .rejected_lead = "Error en envió del almacén ",
            .rejected_shows_body = false,
            .not_delivered_lead = "Error en conexión, envió del almacén ",
            .general_error = "Error general, envió de almacenes.",
        },
};

}  // namespace tarv::service::cycles
