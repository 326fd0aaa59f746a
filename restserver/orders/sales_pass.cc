/*
 * Runs one NuevoPedido item of a Pedidos document through checks and writes inside a single
 * Firebird transaction, steered by a SalesMethod for either orders or quotes. Run restarts the
 * transaction, calls Steps, and commits only when the result is OK. Any thrown error or failed
 * status rolls the item back. Steps first claims the purchase order through the guard. Check then
 * resolves the customer and the header's ERP ids, and the last failing check decides the result.
 * Write then creates or rewrites the header, writes the lines through SalesLines, applies and
 * links the document, writes the free fields, and finally records the folio.
 */
#include "restserver/orders/sales_pass.h"

#include <exception>
#include <tuple>
#include <vector>

#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/status/failure.h"
#include "restserver/call/server_stop.h"
#include "restserver/call/text_rules.h"
#include "restserver/orders/erp_lookups.h"
#include "restserver/orders/sales_lines.h"
#include "restserver/writers/customer_checks.h"
#include "restserver/writers/customer_writer.h"
#include "restserver/writers/free_fields.h"
#include "restserver/writers/sql_values.h"
#include "restserver/writers/value_formats.h"

namespace tarv::rest {

namespace {

namespace Pedidos_XML = documents::inbound::Pedidos_XML;

// This limit both skips the guard's claim and refuses the item, so a longer purchase order is
// never looked up.
constexpr std::size_t kPurchaseOrderLimit = 35;  // QXTARV_PEDIDOS.ORDEN_COMPRA

// Finds a quote by its exact folio whatever its status. The status is read so that a cancelled
// ('C') or delivered ('E') quote can be refused.
constexpr char kDocumentToUpdate[] =
    "SELECT DOCTO_VE_ID, ESTATUS \n"
    "FROM DOCTOS_VE \n"
    "WHERE TIPO_DOCTO = 'C' \n"
    "AND FOLIO = :FOLIO ";
constexpr char kCustomerRecord[] =
    "SELECT A.MONEDA_ID, A.COND_PAGO_ID, A.VENDEDOR_ID, A.NOMBRE FROM CLIENTES A WHERE A.CLIENTE_ID = :CLIENTE_ID ";
constexpr char kServerDate[] = "SELECT FECHA FROM FECHA_SERVIDOR";
constexpr char kBranchOfWarehouse[] = "SELECT SUCURSAL_ID FROM GET_SUCURSAL_ALMACEN(:ALMACEN_ID) ";
// Unlike kDocumentToUpdate, this query skips cancelled quotes. A cancelled source quote therefore
// reads as zeros, and its cliente_id of 0 then fails the customer comparison in Check.
constexpr char kOpenQuote[] =
    "SELECT A.DOCTO_VE_ID, CLIENTE_ID FROM DOCTOS_VE A WHERE A.FOLIO = :FOLIO AND A.TIPO_DOCTO = 'C' AND "
    "A.ESTATUS <> 'C' ";
constexpr char kDeleteLines[] = "DELETE FROM DOCTOS_VE_DET WHERE (DOCTO_VE_ID = :DOCTO_VE_ID); ";
constexpr char kRecordDocument[] =
    "INSERT INTO QXTARV_PEDIDOS (PEDIDO_ID, FOLIO_MICROSIP, FECHA_HORA_CREACION, ORDEN_COMPRA) \n"
    "VALUES (:PEDIDO_ID, :FOLIO_MICROSIP, :FECHA_HORA_CREACION, :ORDEN_COMPRA); ";

// A NULL column reads as 0, the value the checks treat as not registered. So a customer with no
// currency is refused instead of failing on the read.
int IntOrZero(const fb::Statement& row, std::string_view column) {
  return row.IsNull(column) ? 0 : static_cast<int>(row.GetInt(column));
}

// Compares calendar dates only: std::tie orders by year, then month, then day, and ignores any
// time.
bool Earlier(const fb::Date& a, const fb::Date& b) {
  return std::tie(a.year, a.month, a.day) < std::tie(b.year, b.month, b.day);
}

// LocalTime milliseconds become Firebird fractions of a tenth of a millisecond, so 123 ms becomes
// 1230.
fb::Timestamp ToTimestamp(const LocalTime& t) {
  return fb::Timestamp{{t.year, t.month, t.day}, {t.hour, t.minute, t.second, t.millisecond * 10}};
}

// A database that is busy or gone tells nothing about what a guarded step looked for: its failure
// goes on with its kind instead of becoming that step's message.
void RethrowWhenBusyOrLost(const std::exception& failure) {
  // A bare throw rethrows the exception being handled, so this must be called only inside a catch
  // block. For any other kind it returns, and the caller turns the failure into its own message.
  const Status status = StatusOf(failure);
  if (status.IsBusy() || status.IsConnectionLost()) throw;
}

// Each Campo's four texts are trimmed and kept in document order. An empty Campos list gives an
// empty vector.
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
  // A missing table gets a fixed message of kind MissingTable; every other failure keeps its kind
  // and gains the prefix.
  if (status.IsMissingTable()) {
    return Status::MissingTable(
        "La tabla QXTARV_PEDIDOS no se encuentra registrada, verifique los metadatos.");
  }
  return status.WithPrefix("Error al insertar la bitácora de pedidos. ");
}

// The branch the header names: 0 when it names none or a text that is no number.
int BranchOf(const Pedidos_XML::TXMLEncabezadoType& encabezado) {
  // Any std::exception from the getter becomes 0, and a branch of 0 makes Check skip the branch
  // check.
  try {
    return encabezado.Get_SucursalID();
  } catch (const std::exception&) {
    return 0;
  }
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
  PassResult result;
  try {
    // An open transaction is rolled back first, so the item never builds on earlier writes. An
    // exception from any step, the commit included, becomes the result's status with an empty
    // folio.
    if (transaction_.IsActive()) transaction_.Rollback();
    transaction_.Start();
    result = Steps(item);
    if (result.status.ok()) CommitUnlessStopped(transaction_);
  } catch (const std::exception& failure) {
    result = PassResult{"", StatusOf(failure)};
  }
  // Covers both failed statuses that Steps returned normally, with their writes still pending, and
  // thrown failures.
  if (!result.status.ok() && transaction_.IsActive()) {
    try {
      transaction_.Rollback();
    } catch (const std::exception&) {
      // The connection is gone; the server drops what the transaction held.
    }
  }
  // Both turns end on every path, after the commit or the rollback attempt.
  writer_.ReleaseFolioTurn();
  guard_.EndTurn();
  return result;
}

PassResult SalesPass::Steps(const Pedidos_XML::TXMLNuevoPedidoType& item) {
  // Orders only: a non-empty purchase order that fits its column is claimed before any check. A
  // folio coming back ends the item with nothing written. An over-long purchase order falls
  // through, and Check refuses it.
  if (method_.answers_recorded_purchase_orders) {
    const std::string orden_compra = TrimValue(item.Get_Encabezado().Get_OrdenCompra());
    if (!orden_compra.empty() && FitsColumn(orden_compra, kPurchaseOrderLimit)) {
      const std::string recorded = guard_.Claim(orden_compra);
      if (!recorded.empty()) {
        return PassResult{recorded, Status::AlreadyExists(kPurchaseOrderRecorded), true};
      }
    }
  }
  const Result<CheckedItem> checked = Check(item);
  if (!checked.ok()) return PassResult{"", checked.status()};
  const Result<std::string> folio = Write(*checked, item);
  if (!folio.ok()) return PassResult{"", folio.status()};
  return PassResult{*folio, Status::OK()};
}

Result<SalesPass::CheckedItem> SalesPass::Check(const Pedidos_XML::TXMLNuevoPedidoType& item) {
  const auto encabezado = item.Get_Encabezado();
  CheckedItem checked;
  // Trimmed once here and used both by Rewrites and by the order's open-quote check.
  checked.folio_cotizacion = TrimValue(encabezado.Get_FolioTarvCotizacion());
  const DocumentToUpdate update = Rewrites(checked.folio_cotizacion)
                                      ? LookUpDocumentToUpdate(checked.folio_cotizacion)
                                      : DocumentToUpdate{};
  checked.update_id = update.id;
  // A quote's cancelled or delivered refusal is passed in, so it still counts when the customer
  // has to be created.
  const Result<Customer> customer = ResolveCustomer(item.Get_Cliente(), update.refusal);
  if (!customer.ok()) return customer.status();

  SalesHeader& h = checked.header;
  h.tipo_docto = method_.tipo_docto;
  h.folio_timing = method_.folio_timing;
  h.clave_cliente = customer->clave;
  h.cliente_id = customer->cliente_id;
  h.moneda_id = customer->moneda_id;
  h.cond_pago_id = customer->cond_pago_id;
  h.vendedor_id = customer->vendedor_id;
  h.descripcion = TrimValue(encabezado.Get_Descripcion());

  // The header's checks, in this order. Each one that fails replaces the failure so far, so that
  // the last one decides; the look-ups run only while none has failed. The customer's own checks
  // no longer count once it is known, a quote's refusal still does.
  Status failure = update.refusal;
  const auto refuse = [&failure](const std::string& message) {
    failure = Status::Refused(message);
  };
  const std::string& cliente_nombre = customer->nombre;

  // An unknown user does not stop the item: the creator becomes SYSDBA and the user's failure
  // becomes the failure so far, which later checks may replace.
  const Result<std::string> usuario = users_.BuscaUsuario(TrimValue(encabezado.Get_Asignacion()));
  h.usuario_creador = usuario.value_or("SYSDBA");
  if (!usuario.ok()) failure = usuario.status();

  const std::string via = TrimValue(encabezado.Get_ViaEmbarque());
  if (CharacterCount(via) > 50)
    refuse("La vía de embarque excede el tamaño máximo (50 caracteres).");

  h.serie = TrimValue(encabezado.Get_Folio());
  if (CharacterCount(h.serie) > 3) refuse("La serie del excede el tamaño máximo (3 caracteres).");

  // Look-ups are guarded by failure.ok(), so no query runs once a check has failed; the length
  // checks above always run.
  if (failure.ok() && !via.empty()) {
    h.via_embarque_id = LookUpId(transaction_, kRouteByName, via);
    if (h.via_embarque_id == 0)
      refuse("La vía de embarque " + via + " no se encuentra registrada en Microsip.");
  }

  // Orders take the currency the header names, and check it only while nothing has failed.
  const std::string moneda = TrimValue(encabezado.Get_Moneda());
  // Quotes always check the customer's currency. Orders check only while nothing has failed, and a
  // non-empty Moneda is then resolved by name and refused when it yields 0.
  if (!method_.currency_from_header || failure.ok()) {
    if (method_.currency_from_header && !moneda.empty()) {
      h.moneda_id = LookUpId(transaction_, kCurrencyByName, moneda);
      if (h.moneda_id == 0)
        refuse("La moneda del pedido " + moneda + " no se encuentra registrada en Microsip.");
    } else if (h.moneda_id == 0) {
      refuse("El cliente " + cliente_nombre + " no tiene moneda registrada en Microsip.");
    }
  }

  h.fecha_vigencia_entrega = TrimValue(encabezado.Get_FechaEntrega());
  // The server date is queried even for an empty delivery date; a bad date replaces the failure so
  // far.
  if (Status date = CheckDeliveryDate(h.fecha_vigencia_entrega); !date.ok()) failure = date;

  if (h.cond_pago_id == 0)
    refuse("El cliente " + cliente_nombre + " no tiene condición de pago registrada en Microsip.");

  const std::string almacen = TrimValue(encabezado.Get_Almacen());
  if (failure.ok() && !almacen.empty()) {
    h.almacen_id = LookUpId(transaction_, kWarehouseByName, almacen);
    if (h.almacen_id == 0)
      refuse("El almacén " + almacen + " no se encuentra registrada en Microsip.");
  }

  // Orders check the branch only while nothing has failed.
  h.suc_id = BranchOf(encabezado);
  // A branch of 0 skips this check; quotes run it even after earlier failures. For example,
  // SucursalID 2 with a warehouse of branch 3 is refused.
  if (h.suc_id > 0 && (!method_.branch_check_needs_no_error || failure.ok())) {
    const std::int64_t branch =
        FirstInt(transaction_, kBranchOfWarehouse, {{"ALMACEN_ID", std::int64_t{h.almacen_id}}},
                 "SUCURSAL_ID");
    if (branch != h.suc_id)
      refuse("El almacén " + almacen + " no pertenece a la sucursal recibida.");
  }

  if (h.vendedor_id == 0)
    refuse("El cliente " + cliente_nombre + " no tiene vendedor registrado en Microsip.");

  // Orders: the quote the order comes from must be open and the same customer's.
  if (!method_.folio_names_document_to_update && failure.ok() &&
      !checked.folio_cotizacion.empty()) {
    const OpenQuote quote = LookUpOpenQuote(checked.folio_cotizacion);
    checked.quote_id = quote.id;
    if (quote.cliente_id != h.cliente_id)
      refuse("El cliente de cotización es diferente a la del pedido.");
  }

  // Kept in the header so that Record can store it in QXTARV_PEDIDOS.
  h.orden_compra = TrimValue(encabezado.Get_OrdenCompra());
  if (CharacterCount(h.orden_compra) > kPurchaseOrderLimit)
    refuse("La orden de compra excede el tamaño máximo (35 caracteres).");

  // Only the last failure is returned. An over-long vía and an over-long purchase order together
  // report only the purchase order.
  if (!failure.ok()) return failure;
  return checked;
}

SalesPass::DocumentToUpdate SalesPass::LookUpDocumentToUpdate(const std::string& folio) {
  DocumentToUpdate document;
  // A folio longer than the column cannot match, so the result is id 0 without a query, and
  // WriteHeader later refuses it as not found.
  if (!FitsColumn(folio, kFolioLimit)) return document;
  try {
    fb::Statement quote(transaction_, kDocumentToUpdate);
    Bind(quote, {{"FOLIO", folio}});
    quote.Open();
    if (!quote.Fetch()) return document;
    document.id = IntOrZero(quote, "DOCTO_VE_ID");
    const std::string estatus = quote.IsNull("ESTATUS") ? std::string() : quote.GetText("ESTATUS");
    if (estatus == "C")
      document.refusal = Status::Refused("El documento " + folio + " se encuentra cancelado.");
    if (estatus == "E")
      document.refusal = Status::Refused("El documento " + folio + " se encuentra entregado.");
  } catch (const std::exception& failure) {
    // Busy and lost-connection errors propagate so that Run reports their kind. Any other error
    // becomes a Failed refusal, and the id stays 0.
    RethrowWhenBusyOrLost(failure);
    document.refusal = Status::Failed("Error al buscar cotización: " + folio);
  }
  return document;
}

Result<SalesPass::Customer> SalesPass::ResolveCustomer(const Pedidos_XML::TXMLClienteType& cliente,
                                                       Status failure) {
  const CustomerValues values = ReadCustomerValues(cliente);
  // An empty key is refused, yet the look-up and the checks still run, and a later failing check
  // replaces this one.
  if (values.clave.empty()) failure = Status::Refused("La clave del cliente es incorrecta.");
  int cliente_id = 0;
  try {
    cliente_id = LookUpId(transaction_, kCustomerByKey, values.clave);
  } catch (const std::exception& lookup_failure) {
    RethrowWhenBusyOrLost(lookup_failure);
    failure = Status::Failed("La clave del cliente es incorrecta. T");
  }
  // A found customer ignores both these checks and the earlier failure; they count only when the
  // customer must be created.
  if (Status checks = CheckCustomer(values, method_.customer_checks); !checks.ok())
    failure = checks;
  if (cliente_id > 0) return ReadCustomer(cliente_id, values.clave);
  if (!failure.ok()) return failure.WithPrefix("Datos del cliente incorrectos ");

  // Reached only with no failure. The customer is created in the item's own transaction, so a
  // later failure of the item rolls it back too.
  const Result<int> created = CustomerWriter(transaction_, clock_).NuevoCliente(values);
  if (!created.ok()) return created.status().WithPrefix("Error al crear el cliente: ");
  // A non-positive id with an OK status also counts as a failure.
  if (*created <= 0) return Status::Failed("Error al crear el cliente");
  return ReadCustomer(*created, values.clave);
}

SalesPass::Customer SalesPass::ReadCustomer(int cliente_id, const std::string& clave) {
  Customer customer;
  customer.cliente_id = cliente_id;
  customer.clave = clave;
  fb::Statement record(transaction_, kCustomerRecord);
  Bind(record, {{"CLIENTE_ID", std::int64_t{cliente_id}}});
  record.Open();
  // With no row the ids stay 0, so Check refuses the customer for missing currency, payment terms
  // and seller.
  if (!record.Fetch()) return customer;
  customer.moneda_id = IntOrZero(record, "MONEDA_ID");
  customer.cond_pago_id = IntOrZero(record, "COND_PAGO_ID");
  customer.vendedor_id = IntOrZero(record, "VENDEDOR_ID");
  customer.nombre = record.IsNull("NOMBRE") ? std::string() : record.GetText("NOMBRE");
  return customer;
}

Status SalesPass::CheckDeliveryDate(const std::string& fecha_entrega) {
  fb::Statement server(transaction_, kServerDate);
  server.Open();
  const fb::Date today = server.Fetch() ? server.GetDate("FECHA") : fb::Date{};
  if (fecha_entrega.empty()) return Status::OK();
  const auto fecha = ParseDate(fecha_entrega);
  if (!fecha) {
    return Status::Refused(
        "La fecha de entrega es incorrecta, la estructura valida es dd/mm/yyyy.");
  }
  // An equal date passes: only a day strictly before the server's date is refused.
  if (Earlier(*fecha, today))
    return Status::Refused("La fecha de entrega no puede ser menor al día de hoy.");
  return Status::OK();
}

SalesPass::OpenQuote SalesPass::LookUpOpenQuote(const std::string& folio) {
  OpenQuote quote;
  // As with the quote to update, an over-long folio yields zeros without a query.
  if (!FitsColumn(folio, kFolioLimit)) return quote;
  fb::Statement row(transaction_, kOpenQuote);
  Bind(row, {{"FOLIO", folio}});
  row.Open();
  if (row.Fetch()) {
    quote.id = IntOrZero(row, "DOCTO_VE_ID");
    quote.cliente_id = IntOrZero(row, "CLIENTE_ID");
  }
  return quote;
}

Result<std::string> SalesPass::Write(const CheckedItem& checked,
                                     const Pedidos_XML::TXMLNuevoPedidoType& item) {
  const Result<NewHeader> header = WriteHeader(checked);
  if (!header.ok()) return header.status();
  const int docto_ve_id = header->docto_ve_id;
  // A rewritten quote loses its lines first. When they cannot be deleted, the new lines are still
  // checked, and may give the item's reason, but none is written.
  Status failure = Rewrites(checked.folio_cotizacion) ? DeleteLines(docto_ve_id) : Status::OK();
  failure = SalesLines(transaction_, writer_)
                .Write(item.Get_Detalles(), docto_ve_id, checked.header.almacen_id, failure);
  if (!failure.ok()) return failure;
  // Close runs only when every line was written.
  if (Status closed = Close(checked, docto_ve_id, item.Get_Encabezado()); !closed.ok())
    return closed;
  // The guard is released before Record takes the folio and writes the log row.
  guard_.Release();
  return Record(checked, *header);
}

Result<NewHeader> SalesPass::WriteHeader(const CheckedItem& checked) {
  const std::string prefix = method_.header_failure_prefix;
  // Orders and quotes without a folio go through NuevoPedido. A quote with a folio goes through
  // ActualizaPedido, with its serie set to 'C'.
  if (!Rewrites(checked.folio_cotizacion)) {
    const Result<NewHeader> created = writer_.NuevoPedido(checked.header);
    if (!created.ok()) return created.status().WithPrefix(prefix);
    // A zero document id with an OK status counts as a failure, reported as the bare prefix.
    if (created->docto_ve_id == 0) return Status::Failed(prefix);
    return created;
  }
  // An update_id of 0 means the folio matched no quote or was too long for the column.
  if (checked.update_id == 0)
    return Status::Refused(prefix + "Cotización no encontrada: " + checked.folio_cotizacion);
  SalesHeader rewritten = checked.header;
  rewritten.serie = "C";
  rewritten.id_fol_cot = checked.update_id;
  const Result<int> updated = writer_.ActualizaPedido(rewritten);
  if (!updated.ok()) return updated.status().WithPrefix(prefix);
  if (*updated == 0) return Status::Failed(prefix);
  // The rewritten quote keeps its folio, which Record returns unchanged.
  return NewHeader{*updated, checked.folio_cotizacion};
}

Status SalesPass::DeleteLines(int docto_ve_id) {
  try {
    ExecuteSql(transaction_, kDeleteLines, {{"DOCTO_VE_ID", std::int64_t{docto_ve_id}}});
    return Status::OK();
  } catch (const std::exception& failure) {
    RethrowWhenBusyOrLost(failure);
    return Status::Failed(std::string(method_.header_failure_prefix) +
                          "No fue posible reemplazar los artículos en el documento.");
  }
}

Status SalesPass::Close(const CheckedItem& checked, int docto_ve_id,
                        const Pedidos_XML::TXMLEncabezadoType& encabezado) {
  // The failure text here is the same for orders and quotes.
  if (Status applied = writer_.AplicaDoctoVe(docto_ve_id, "N"); !applied.ok())
    return applied.WithPrefix("Ocurrió un error al aplicar el pedido. ");
  // Only orders set quote_id, so only orders link the source quote's lines and document.
  if (checked.quote_id > 0) {
    writer_.Crea_Ligas_Detalles(checked.quote_id, docto_ve_id);
    writer_.Crea_Ligas(checked.quote_id, docto_ve_id);
  }

  const FreeFieldWriter free_fields(transaction_, *method_.free_fields);
  try {
    // For quotes a failed row insert is ignored, and the fields are still written.
    free_fields.EnsureRow(docto_ve_id);
  } catch (const std::exception& failure) {
    if (method_.free_field_row_required)
      return StatusOf(failure).WithPrefix("Ocurrió un error al aplicar el pedido. ");
  }
  try {
    free_fields.Write(docto_ve_id, ReadFreeFields(encabezado));
  } catch (const std::exception& failure) {
    return method_.free_field_failure_prefix != nullptr
               ? StatusOf(failure).WithPrefix(method_.free_field_failure_prefix)
               : RecordFailure(failure);
  }
  return Status::OK();
}

Result<std::string> SalesPass::Record(const CheckedItem& checked, const NewHeader& header) {
  if (Rewrites(checked.folio_cotizacion)) return header.folio;  // recorded when it was created
  std::string folio = header.folio;
  // Orders take the folio here, at the end. Quotes keep the folio that the header writer gave
  // them.
  if (method_.folio_timing == FolioTiming::kBeforeCommit) {
    const Result<std::string> taken = writer_.TakeFolio();
    if (!taken.ok()) return taken.status().WithPrefix(method_.header_failure_prefix);
    folio = *taken;
  }
  try {
    ExecuteSql(transaction_, kRecordDocument,
               {{"PEDIDO_ID", std::int64_t{header.docto_ve_id}},
                {"FOLIO_MICROSIP", folio},
                {"FECHA_HORA_CREACION", ToTimestamp(clock_.Now())},
                {"ORDEN_COMPRA", checked.header.orden_compra}});
  } catch (const std::exception& failure) {
    // A failed log insert fails the whole item, so Run rolls the document back.
    return RecordFailure(failure);
  }
  return folio;
}

}  // namespace tarv::rest
