#include "restserver/orders/sales_pass.h"

#include <exception>
#include <tuple>
#include <vector>

#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/status/failure.h"
#include "platform/status/result.h"
#include "restserver/call/server_stop.h"
#include "restserver/call/text_rules.h"
#include "restserver/orders/erp_lookups.h"
#include "restserver/orders/sales_customer_checks.h"
#include "restserver/orders/sales_lines.h"
#include "restserver/writers/customer_writer.h"
#include "restserver/writers/free_fields.h"
#include "restserver/writers/sql_values.h"
#include "restserver/writers/value_formats.h"

namespace tarv::rest {

namespace {

namespace Pedidos_XML = documents::inbound::Pedidos_XML;

constexpr std::size_t kPurchaseOrderLimit = 35;  // QXTARV_PEDIDOS.ORDEN_COMPRA

constexpr char kDocumentToUpdate[] =
    "SELECT DOCTO_VE_ID, ESTATUS \n"
    "FROM DOCTOS_VE \n"
    "WHERE TIPO_DOCTO = 'C' \n"
    "AND FOLIO = :FOLIO ";
constexpr char kCustomerRecord[] =
    "SELECT A.MONEDA_ID, A.COND_PAGO_ID, A.VENDEDOR_ID, A.NOMBRE FROM CLIENTES A WHERE A.CLIENTE_ID = :CLIENTE_ID ";
constexpr char kServerDate[] = "SELECT FECHA FROM FECHA_SERVIDOR";
constexpr char kBranchOfWarehouse[] = "SELECT SUCURSAL_ID FROM GET_SUCURSAL_ALMACEN(:ALMACEN_ID) ";
constexpr char kOpenQuote[] =
    "SELECT A.DOCTO_VE_ID, CLIENTE_ID FROM DOCTOS_VE A WHERE A.FOLIO = :FOLIO AND A.TIPO_DOCTO = 'C' AND "
    "A.ESTATUS <> 'C' ";
constexpr char kDeleteLines[] = "DELETE FROM DOCTOS_VE_DET WHERE (DOCTO_VE_ID = :DOCTO_VE_ID); ";
constexpr char kRecordDocument[] =
    "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP, FECHA_HORA_CREACION, ORDEN_COMPRA) \n"
    "VALUES (:PEDIDO_ID, :FOLIO_MICROSIP, :FECHA_HORA_CREACION, :ORDEN_COMPRA); ";

int IntOrZero(const fb::Statement& row, std::string_view column) {
  return row.IsNull(column) ? 0 : static_cast<int>(row.GetInt(column));
}

bool Earlier(const fb::Date& a, const fb::Date& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

fb::Timestamp ToTimestamp(const LocalTime& t) {
  return fb::Timestamp{{t.year, t.month, t.day}, {t.hour, t.minute, t.second, t.millisecond * 10}};
}

std::vector<FreeField> ReadFreeFields(const Pedidos_XML::TXMLEncabezadoType& encabezado) {
  std::vector<FreeField> fields;
  const auto campos = encabezado.Get_Campos();
  for (int i = 0; i < campos.Count(); ++i) {
    const auto campo = campos.Get_Campo(i);
    fields.push_back({TrimValue(campo.Get_Tipo()), TrimValue(campo.Get_Nombre()),
                      TrimValue(campo.Get_Valor()), TrimValue(campo.Get_Seleccionado())});
  }
  return fields;
}

// The reason of a failure to record the document in QXTARV_PEDIDOS.
Status RecordFailure(const std::exception& failure) {
  const Status status = StatusOf(failure);
  if (status.IsMissingTable()) {
    return Status::MissingTable(
        "La tabla QXTARV_PEDIDOS no se encuentra registrada, verifique los metadatos.");
  }
  return status.WithPrefix("Error al insertar la bitácora de pedidos. ");
}

}  // namespace

SalesPass::SalesPass(const SalesMethod& method, fb::Transaction& transaction,
                     const WallClock& clock, UserDirectory& users)
    : method_(method),
      transaction_(transaction),
      clock_(clock),
      users_(users),
      writer_(transaction, clock),
      guard_(transaction) {}

PassResult SalesPass::Run(const Pedidos_XML::TXMLNuevoPedidoType& item) {
  try {
    if (transaction_.IsActive()) transaction_.Rollback();
    transaction_.Start();
    Steps(item);
    if (error_.ok()) CommitUnlessStopped(transaction_);
  } catch (const std::exception& failure) {
    error_ = StatusOf(failure);
  }
  if (!error_.ok() && transaction_.IsActive()) {
    try {
      transaction_.Rollback();
    } catch (const std::exception&) {
      // The connection is gone; the server drops what the transaction held.
    }
  }
  writer_.ReleaseFolioTurn();
  guard_.EndTurn();
  return PassResult{folio_, error_};
}

void SalesPass::Steps(const Pedidos_XML::TXMLNuevoPedidoType& item) {
  const auto encabezado = item.Get_Encabezado();
  folio_cotizacion_ = TrimValue(encabezado.Get_FolioTarvCotizacion());

  if (method_.answers_recorded_purchase_orders) {
    const std::string orden_compra = TrimValue(encabezado.Get_OrdenCompra());
    if (!orden_compra.empty() && FitsColumn(orden_compra, kPurchaseOrderLimit)) {
      const std::string recorded = guard_.Claim(orden_compra);
      if (!recorded.empty()) {
        folio_ = recorded;
        error_ = Status::AlreadyExists(kPurchaseOrderRecorded);
        return;
      }
    }
  }

  if (Updating()) LookUpDocumentToUpdate();
  if (!ResolveCustomer(item.Get_Cliente())) return;
  ReadCustomerRecord();
  // The customer's checks no longer count once it is known.
  error_ = update_lookup_error_;
  CheckHeader(encabezado);
  if (!error_.ok()) return;
  if (!WriteHeader(encabezado)) return;
  error_ = SalesLines(transaction_, writer_).Write(item.Get_Detalles(), docto_ve_id_, almacen_id_);
  if (!error_.ok()) return;
  Close(encabezado);
  if (!error_.ok()) return;
  guard_.Release();
  Record();
}

void SalesPass::LookUpDocumentToUpdate() {
  try {
    if (!FitsColumn(folio_cotizacion_, kFolioLimit)) return;
    fb::Statement quote(transaction_, kDocumentToUpdate);
    Bind(quote, {{"FOLIO", folio_cotizacion_}});
    quote.Open();
    if (!quote.Fetch()) return;
    update_id_ = IntOrZero(quote, "DOCTO_VE_ID");
    const std::string estatus = quote.IsNull("ESTATUS") ? std::string() : quote.GetText("ESTATUS");
    if (estatus == "C")
      update_lookup_error_ =
          Status::Failed("El documento " + folio_cotizacion_ + " se encuentra cancelado.");
    if (estatus == "E")
      update_lookup_error_ =
          Status::Failed("El documento " + folio_cotizacion_ + " se encuentra entregado.");
  } catch (const std::exception& failure) {
    if (StatusOf(failure).IsBusy()) throw;
    update_lookup_error_ = Status::Failed("Error al buscar cotización: " + folio_cotizacion_);
  }
  error_ = update_lookup_error_;
}

bool SalesPass::ResolveCustomer(const Pedidos_XML::TXMLClienteType& cliente) {
  const CustomerValues values = ReadCustomerValues(cliente);
  clave_cliente_ = values.clave;
  if (values.clave.empty()) error_ = Status::Failed("La clave del cliente es incorrecta.");
  try {
    cliente_id_ = LookUpId(transaction_, kCustomerByKey, values.clave);
  } catch (const std::exception& failure) {
    if (StatusOf(failure).IsBusy()) throw;
    cliente_id_ = 0;
    error_ = Status::Failed("La clave del cliente es incorrecta. T");
  }
  if (Status checks = CheckSalesCustomer(values, method_.contact_checks); !checks.ok())
    error_ = checks;
  if (cliente_id_ > 0) return true;
  if (!error_.ok()) {
    error_ = error_.WithPrefix("Datos del cliente incorrectos ");
    return false;
  }
  const Result<int> created = CustomerWriter(transaction_, clock_).NuevoCliente(values);
  cliente_id_ = created.value_or(0);
  if (!created.ok()) {
    error_ = created.status().WithPrefix("Error al crear el cliente: ");
  } else if (cliente_id_ == 0) {
    error_ = Status::Failed("Error al crear el cliente");
  }
  return cliente_id_ > 0;
}

void SalesPass::ReadCustomerRecord() {
  fb::Statement record(transaction_, kCustomerRecord);
  Bind(record, {{"CLIENTE_ID", std::int64_t{cliente_id_}}});
  record.Open();
  if (!record.Fetch()) return;
  moneda_id_ = IntOrZero(record, "MONEDA_ID");
  cond_pago_id_ = IntOrZero(record, "COND_PAGO_ID");
  vendedor_id_ = IntOrZero(record, "VENDEDOR_ID");
  cliente_nombre_ = record.IsNull("NOMBRE") ? std::string() : record.GetText("NOMBRE");
}

void SalesPass::CheckHeader(const Pedidos_XML::TXMLEncabezadoType& encabezado) {
  const Result<std::string> usuario = users_.BuscaUsuario(TrimValue(encabezado.Get_Asignacion()));
  usuario_ = usuario.value_or("SYSDBA");
  if (!usuario.ok()) error_ = usuario.status();

  const std::string via = TrimValue(encabezado.Get_ViaEmbarque());
  if (CharacterCount(via) > 50)
    error_ = Status::Failed("La vía de embarque excede el tamaño máximo (50 caracteres).");
  serie_ = TrimValue(encabezado.Get_Folio());
  if (CharacterCount(serie_) > 3)
    error_ = Status::Failed("La serie del excede el tamaño máximo (3 caracteres).");
  if (error_.ok() && !via.empty()) {
    via_embarque_id_ = LookUpId(transaction_, kRouteByName, via);
    if (via_embarque_id_ == 0)
      error_ =
          Status::Failed("La vía de embarque " + via + " no se encuentra registrada en Microsip.");
  }
  CheckCurrency(TrimValue(encabezado.Get_Moneda()));
  fecha_entrega_ = TrimValue(encabezado.Get_FechaEntrega());
  CheckDeliveryDate();
  if (cond_pago_id_ == 0) {
    error_ = Status::Failed("El cliente " + cliente_nombre_ +
                            " no tiene condición de pago registrada en Microsip.");
  }
  const std::string almacen = TrimValue(encabezado.Get_Almacen());
  if (error_.ok() && !almacen.empty()) {
    almacen_id_ = LookUpId(transaction_, kWarehouseByName, almacen);
    if (almacen_id_ == 0)
      error_ = Status::Failed("El almacén " + almacen + " no se encuentra registrada en Microsip.");
  }
  CheckBranch(encabezado, almacen);
  if (vendedor_id_ == 0)
    error_ = Status::Failed("El cliente " + cliente_nombre_ +
                            " no tiene vendedor registrado en Microsip.");
  if (!method_.folio_names_document_to_update) CheckQuoteOfOrder();
  orden_compra_ = TrimValue(encabezado.Get_OrdenCompra());
  if (CharacterCount(orden_compra_) > kPurchaseOrderLimit) {
    error_ = Status::Failed("La orden de compra excede el tamaño máximo (35 caracteres).");
  }
}

void SalesPass::CheckCurrency(const std::string& moneda) {
  if (method_.currency_from_header) {
    if (!error_.ok()) return;
    if (!moneda.empty()) {
      const int id = LookUpId(transaction_, kCurrencyByName, moneda);
      if (id == 0) {
        error_ = Status::Failed("La moneda del pedido " + moneda +
                                " no se encuentra registrada en Microsip.");
      } else {
        moneda_id_ = id;
      }
      return;
    }
  }
  if (moneda_id_ == 0)
    error_ = Status::Failed("El cliente " + cliente_nombre_ +
                            " no tiene moneda registrada en Microsip.");
}

void SalesPass::CheckDeliveryDate() {
  fb::Statement server(transaction_, kServerDate);
  server.Open();
  const fb::Date today = server.Fetch() ? server.GetDate("FECHA") : fb::Date{};
  if (fecha_entrega_.empty()) return;
  const auto fecha = ParseDate(fecha_entrega_);
  if (!fecha) {
    error_ =
        Status::Failed("La fecha de entrega es incorrecta, la estructura valida es dd/mm/yyyy.");
  } else if (Earlier(*fecha, today)) {
    error_ = Status::Failed("La fecha de entrega no puede ser menor al día de hoy.");
  }
}

void SalesPass::CheckBranch(const Pedidos_XML::TXMLEncabezadoType& encabezado,
                            const std::string& almacen) {
  try {
    sucursal_id_ = encabezado.Get_SucursalID();
  } catch (const std::exception&) {
    sucursal_id_ = 0;  // missing or unreadable: no branch
  }
  if (sucursal_id_ <= 0 || (method_.branch_check_needs_no_error && !error_.ok())) return;
  const int branch =
      static_cast<int>(FirstInt(transaction_, kBranchOfWarehouse,
                                {{"ALMACEN_ID", std::int64_t{almacen_id_}}}, "SUCURSAL_ID"));
  if (branch != sucursal_id_)
    error_ = Status::Failed("El almacén " + almacen + " no pertenece a la sucursal recibida.");
}

void SalesPass::CheckQuoteOfOrder() {
  if (!error_.ok() || folio_cotizacion_.empty()) return;
  int quote_cliente_id = 0;
  if (FitsColumn(folio_cotizacion_, kFolioLimit)) {
    fb::Statement quote(transaction_, kOpenQuote);
    Bind(quote, {{"FOLIO", folio_cotizacion_}});
    quote.Open();
    if (quote.Fetch()) {
      quote_id_ = IntOrZero(quote, "DOCTO_VE_ID");
      quote_cliente_id = IntOrZero(quote, "CLIENTE_ID");
    }
  }
  if (quote_cliente_id != cliente_id_)
    error_ = Status::Failed("El cliente de cotización es diferente a la del pedido.");
}

bool SalesPass::WriteHeader(const Pedidos_XML::TXMLEncabezadoType& encabezado) {
  SalesHeader header;
  header.clave_cliente = clave_cliente_;
  header.serie = serie_;
  header.descripcion = TrimValue(encabezado.Get_Descripcion());
  header.fecha_vigencia_entrega = fecha_entrega_;
  header.tipo_docto = method_.tipo_docto;
  header.orden_compra = orden_compra_;
  header.usuario_creador = usuario_;
  header.cliente_id = cliente_id_;
  header.almacen_id = almacen_id_;
  header.moneda_id = moneda_id_;
  header.cond_pago_id = cond_pago_id_;
  header.via_embarque_id = via_embarque_id_;
  header.vendedor_id = vendedor_id_;
  header.id_fol_cot = quote_id_;
  header.suc_id = sucursal_id_;
  header.folio_timing = method_.folio_timing;

  Status written;
  if (!Updating()) {
    const Result<NewHeader> created = writer_.NuevoPedido(header);
    if (created.ok()) {
      docto_ve_id_ = created->docto_ve_id;
      folio_ = created->folio;
    } else {
      written = created.status();
    }
  } else if (update_id_ == 0) {
    written = Status::Failed("Cotización no encontrada: " + folio_cotizacion_);
  } else {
    header.serie = "C";
    header.id_fol_cot = update_id_;
    const Result<int> updated = writer_.ActualizaPedido(header);
    docto_ve_id_ = updated.value_or(0);
    written = updated.status();
    if (docto_ve_id_ > 0) {
      folio_ = folio_cotizacion_;
      try {
        ExecuteSql(transaction_, kDeleteLines, {{"DOCTO_VE_ID", std::int64_t{docto_ve_id_}}});
      } catch (const std::exception& failure) {
        if (StatusOf(failure).IsBusy()) throw;
        written = Status::Failed("No fue posible reemplazar los artículos en el documento.");
      }
    }
  }
  if (!written.ok()) {
    error_ = written.WithPrefix(method_.header_failure_prefix);
  } else if (docto_ve_id_ == 0) {
    error_ = Status::Failed(method_.header_failure_prefix);
  }
  return docto_ve_id_ > 0;
}

void SalesPass::Close(const Pedidos_XML::TXMLEncabezadoType& encabezado) {
  if (Status applied = writer_.AplicaDoctoVe(docto_ve_id_, "N"); !applied.ok()) {
    error_ = applied.WithPrefix("Ocurrió un error al aplicar el pedido. ");
    return;
  }
  if (quote_id_ > 0) {
    writer_.Crea_Ligas_Detalles(quote_id_, docto_ve_id_);
    writer_.Crea_Ligas(quote_id_, docto_ve_id_);
  }

  const FreeFieldWriter free_fields(transaction_, *method_.free_fields);
  try {
    free_fields.EnsureRow(docto_ve_id_);
  } catch (const std::exception& failure) {
    if (method_.free_field_row_required) {
      error_ = StatusOf(failure).WithPrefix("Ocurrió un error al aplicar el pedido. ");
      return;
    }
  }
  try {
    free_fields.Write(docto_ve_id_, ReadFreeFields(encabezado));
  } catch (const std::exception& failure) {
    error_ = method_.free_field_failure_prefix != nullptr
                 ? StatusOf(failure).WithPrefix(method_.free_field_failure_prefix)
                 : RecordFailure(failure);
  }
}

void SalesPass::Record() {
  if (Updating()) return;  // a rewritten quote is recorded already
  if (method_.folio_timing == FolioTiming::kBeforeCommit) {
    const Result<std::string> taken = writer_.TakeFolio();
    folio_ = taken.value_or("");
    if (!taken.ok()) {
      error_ = taken.status().WithPrefix(method_.header_failure_prefix);
      return;
    }
  }
  try {
    ExecuteSql(transaction_, kRecordDocument,
               {{"PEDIDO_ID", std::int64_t{docto_ve_id_}},
                {"FOLIO_MICROSIP", folio_},
                {"FECHA_HORA_CREACION", ToTimestamp(clock_.Now())},
                {"ORDEN_COMPRA", orden_compra_}});
  } catch (const std::exception& failure) {
    error_ = RecordFailure(failure);
  }
}

}  // namespace tarv::rest
