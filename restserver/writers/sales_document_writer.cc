/*
 * Writes sales documents in the caller's transaction: DOCTOS_VE headers, DOCTOS_VE_DET lines, and
 * the links from a quote to an order. NuevoPedido checks and inserts a header and gets its folio
 * in one of two ways. It can draw the folio at once through AsignaFolioFacVe, or, for
 * FolioTiming::kBeforeCommit, only read the counter and store a pending folio that TakeFolio must
 * draw later. Drawing goes through AdvanceInTurn, which holds the process-wide turn in `turn_` on
 * one counter across calls. DetallePedido, AplicaDoctoVe and the Crea_Ligas methods then work on
 * the ids NuevoPedido returned.
 */
#include "restserver/writers/sales_document_writer.h"

#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/status/failure.h"
#include "restserver/call/text_rules.h"
#include "restserver/writers/notes_text.h"
#include "restserver/writers/sql_values.h"
#include "restserver/writers/value_formats.h"
#include "restserver/writers/write_failure.h"

namespace tarv::rest {

namespace {

// What the header insert and update both check and write.
struct HeaderBasis {
  // Null when the request gives no date, otherwise the parsed date.
  SqlValue fecha_vigencia_entrega;
  // The customer's principal address; both statements also write it as the consignment address.
  std::int64_t dir_cli_id = 0;
  SqlValue orden_compra;
  // Today's date from the clock, but only when there is a purchase order; otherwise null.
  SqlValue fecha_orden_compra;
  // The request's description cut by FirstCharacters to 200.
  std::string descripcion;
};

// Delivery date, customer status and principal address, in that order: what both write, or the
// refusal of a date that does not convert or of a customer given up (kRefused). Database errors
// throw.
Result<HeaderBasis> CheckHeader(fb::Transaction& tx, const WallClock& clock, const SalesHeader& h) {
  HeaderBasis basis;
  basis.fecha_vigencia_entrega = nullptr;
  // A date that fails to parse refuses the header before any database read.
  if (!h.fecha_vigencia_entrega.empty()) {
    const auto date = ParseDate(h.fecha_vigencia_entrega);
    if (!date) return Status::Refused("Error en la fecha de entrega.");
    basis.fecha_vigencia_entrega = *date;
  }
  const std::string estatus =
      FirstText(tx, "SELECT ESTATUS FROM CLIENTES WHERE CLIENTE_ID = :CLIENTE_ID ",
                {{"CLIENTE_ID", std::int64_t{h.cliente_id}}}, "ESTATUS");
  // Only the status "B" refuses; any other value, including an empty one, goes on.
  if (estatus == "B") return Status::Refused("El cliente está dado de baja.");
  basis.dir_cli_id = FirstInt(
      tx,
      "SELECT A.DIR_CLI_ID FROM DIRS_CLIENTES A WHERE A.CLIENTE_ID = :CLIENTE_ID AND A.ES_DIR_PPAL = 'S' ",
      {{"CLIENTE_ID", std::int64_t{h.cliente_id}}}, "DIR_CLI_ID");
  basis.orden_compra = TextOrNull(h.orden_compra);
  if (h.orden_compra.empty()) {
    basis.fecha_orden_compra = nullptr;
  } else {
    const LocalTime now = clock.Now();
    basis.fecha_orden_compra = fb::Date{now.year, now.month, now.day};
  }
  basis.descripcion = FirstCharacters(h.descripcion, 200);
  return basis;
}

// DIR_CLI_ID fills both the address and the consignment address, and USUARIO_CREADOR fills both
// creator and last modifier. FECHA and both timestamps take the server's 'NOW'. Every other column
// is a fixed literal.
constexpr char kInsertHeader[] =
    "INSERT INTO DOCTOS_VE (DOCTO_VE_ID, TIPO_DOCTO, SUBTIPO_DOCTO, SUCURSAL_ID, FOLIO, FECHA, CLAVE_CLIENTE, "
    "CLIENTE_ID, DIR_CLI_ID, DIR_CONSIG_ID, ALMACEN_ID, MONEDA_ID, COND_PAGO_ID, FECHA_VIGENCIA_ENTREGA, "
    "ORDEN_COMPRA, FECHA_ORDEN_COMPRA, DESCRIPCION, VENDEDOR_ID, VIA_EMBARQUE_ID, USUARIO_CREADOR, "
    "USUARIO_ULT_MODIF, ESTATUS, TIPO_DSCTO, APLICADO, FORMA_EMITIDA, CONTABILIZADO, ACREDITAR_CXC, ES_CFD, "
    "ENVIADO, CFDI_CERTIFICADO, SISTEMA_ORIGEN, CARGAR_SUN, FECHA_HORA_CREACION, FECHA_HORA_ULT_MODIF, "
    "TIPO_CAMBIO, DSCTO_PCTJE, DSCTO_IMPORTE, IMPORTE_NETO, FLETES, OTROS_CARGOS, TOTAL_IMPUESTOS, "
    "TOTAL_RETENCIONES, PESO_EMBARQUE, PCTJE_DSCTO_PPAG, PCTJE_COMIS, IMPORTE_COBRO, FOLIO_RECIBO_MERCANCIA, "
    "FECHA_RECIBO_MERCANCIA, FECHA_DSCTO_PPAG, DESCRIPCION_COBRO, IMPUESTO_SUSTITUIDO_ID, "
    "IMPUESTO_SUSTITUTO_ID, MODALIDAD_FACTURACION, FECHA_HORA_ENVIO, EMAIL_ENVIO, CFD_ENVIO_ESPECIAL, "
    "USUARIO_AUT_CREACION, USUARIO_AUT_MODIF, USUARIO_CANCELACION, FECHA_HORA_CANCELACION, "
    "USUARIO_AUT_CANCELACION)\n"
    "VALUES (:DOCTO_VE_ID, :TIPO_DOCTO, 'N', :SUCURSAL_ID, :FOLIO, 'NOW', :CLAVE_CLIENTE, :CLIENTE_ID, "
    ":DIR_CLI_ID, :DIR_CLI_ID, :ALMACEN_ID, :MONEDA_ID, :COND_PAGO_ID, :FECHA_VIGENCIA_ENTREGA, :ORDEN_COMPRA, "
    ":FECHA_ORDEN_COMPRA, :DESCRIPCION, :VENDEDOR_ID, :VIA_EMBARQUE_ID, :USUARIO_CREADOR, :USUARIO_CREADOR, "
    "'P', 'P', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'VE', 'S', 'NOW', 'NOW', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
    "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)";

// Folio, type, branch and status are left as stored; the last modifier is always 'SYSDBA'.
constexpr char kUpdateHeader[] =
    "UPDATE DOCTOS_VE \n"
    "SET CLAVE_CLIENTE = :CLAVE_CLIENTE, \n"
    "    CLIENTE_ID = :CLIENTE_ID, \n"
    "    DIR_CLI_ID = :DIR_CLI_ID, \n"
    "    DIR_CONSIG_ID = :DIR_CONSIG_ID, \n"
    "    ALMACEN_ID = :ALMACEN_ID, \n"
    "    MONEDA_ID = :MONEDA_ID, \n"
    "    COND_PAGO_ID = :COND_PAGO_ID, \n"
    "    VENDEDOR_ID = :VENDEDOR_ID, \n"
    "    VIA_EMBARQUE_ID = :VIA_EMBARQUE_ID, \n"
    "    FECHA_VIGENCIA_ENTREGA = :FECHA_VIGENCIA_ENTREGA, \n"
    "    ORDEN_COMPRA = :ORDEN_COMPRA, \n"
    "    FECHA_ORDEN_COMPRA = :FECHA_ORDEN_COMPRA, \n"
    "    DESCRIPCION = :DESCRIPCION, \n"
    "    USUARIO_ULT_MODIF = 'SYSDBA', \n"
    "    FECHA_HORA_ULT_MODIF = 'NOW' \n"
    "WHERE (DOCTO_VE_ID = :DOCTO_VE_ID); ";

constexpr char kCounterOfSeries[] =
    "SELECT A.FOLIO_VENTAS_ID,A.CONSECUTIVO \nFROM FOLIOS_VENTAS A \nWHERE A.SERIE=:SERIE AND A.TIPO_DOCTO= :TIPO_DOCTO";

// Same as kCounterOfSeries but restricted to one branch; CounterOf uses it only with an empty
// series.
constexpr char kCounterOfBranch[] =
    "SELECT A.FOLIO_VENTAS_ID,A.CONSECUTIVO \nFROM FOLIOS_VENTAS A \nWHERE A.SERIE=:SERIE AND A.TIPO_DOCTO= "
    ":TIPO_DOCTO \nAND A.SUCURSAL_ID= :SUCURSAL_ID ";

// Finds the branch whose ALMACENES catalog lists the warehouse.
constexpr char kBranchOfWarehouse[] =
    "SELECT A.SUCURSAL_ID \nFROM SUCURSALES_CATALOGOS A \n"
    "JOIN SUCURSALES_CATALOGOS_DET B ON (B.SUCURSAL_CATALOGO_ID = A.SUCURSAL_CATALOGO_ID) \n"
    "LEFT JOIN SUCURSALES S ON (A.SUCURSAL_ID = S.SUCURSAL_ID) \n"
    "LEFT JOIN ALMACENES C ON (B.ELEMENTO_ID = C.ALMACEN_ID) \n"
    "WHERE A.NOM_TABLA = 'ALMACENES' \nAND C.ALMACEN_ID = :ALMACEN_ID ";

// One read of the counter and its increment: the update takes the row's lock,
// so two documents never draw the same number; the loser of a race waits for
// the winner and then fails with an update conflict (see AdvanceCounter).
constexpr char kAdvanceCounter[] =
    "UPDATE FOLIOS_VENTAS SET CONSECUTIVO = CONSECUTIVO + 1 WHERE (FOLIO_VENTAS_ID = :FOLIO_VENTAS_ID) "
    "RETURNING CONSECUTIVO";

// POSICION is always -1, and supplied and to-supply units start at 0.
constexpr char kInsertLine[] =
    "INSERT INTO DOCTOS_VE_DET (DOCTO_VE_DET_ID, DOCTO_VE_ID, CLAVE_ARTICULO, ARTICULO_ID, UNIDADES, "
    "UNIDADES_COMPROM, UNIDADES_SURT_DEV, UNIDADES_A_SURTIR, PRECIO_UNITARIO, PCTJE_DSCTO, PCTJE_DSCTO_CLI, "
    "PCTJE_DSCTO_VOL, PCTJE_DSCTO_PROMO, PRECIO_TOTAL_NETO, PCTJE_COMIS, ROL, NOTAS, POSICION)\n"
    "VALUES (:DOCTO_VE_DET_ID, :DOCTO_VE_ID, :CLAVE_ARTICULO, :ARTICULO_ID, :UNIDADES, :UNIDADES_COMPROM, 0, 0, "
    ":PRECIO_UNITARIO, :PCTJE_DSCTO, 0, 0, 0, :PRECIO_TOTAL_NETO, 0, :ROL, :NOTAS, -1)";

// Units the line commits: with the commit preference on, the ordered units
// up to what is available (all of them when sales without stock are allowed);
// never below 0.
double CommittedUnits(fb::Transaction& tx, const SalesLine& line) {
  // The commit preference is read under the company preferences node of REGISTRY; an empty value
  // counts as "N".
  const std::int64_t parent = FirstInt(
      tx, "SELECT A.ELEMENTO_ID FROM REGISTRY A WHERE UPPER(A.NOMBRE)='PREFERENCIASEMPRESA'", {},
      "ELEMENTO_ID");
  std::string commit = FirstText(
      tx,
      "SELECT A.VALOR FROM REGISTRY A WHERE UPPER(A.NOMBRE)='COMPROMETER_UNID' AND A.PADRE_ID=:PADRE_ID",
      {{"PADRE_ID", parent}}, "VALOR");
  if (commit.empty()) commit = "N";
  const std::string without_stock =
      FirstText(tx, "SELECT VALOR FROM REGISTRY WHERE NOMBRE = 'ACEPTAR_SIN_EXIS' ", {}, "VALOR");
  double available = line.unidades;
  // Stock is computed only when sales without stock are refused. Otherwise availability equals the
  // ordered units, so all of them are committed.
  if (without_stock != "S") {
    fb::Statement stock(tx, "EXECUTE PROCEDURE CALC_DISP_ARTALM( :V_ARTICULO_ID, :V_ALMACEN_ID )");
    Bind(stock, {{"V_ARTICULO_ID", std::int64_t{line.articulo_id}},
                 {"V_ALMACEN_ID", std::int64_t{line.almacen_id}}});
    stock.Execute();
    available = stock.GetDouble("EXIS_DISP");
  }
  // With the preference off the result is 0, whatever the stock. With it on, ordering 10 when 4
  // are available commits 4, and a stock of -2 commits 0.
  if (commit != "S") return 0;
  const double committed = line.unidades > available ? available : line.unidades;
  return committed < 0 ? 0 : committed;
}

}  // namespace

// The header's folio until TakeFolio writes the drawn one: the id as 8 hex digits plus '~'. For
// example, id 255 gives "000000FF~". The 9 characters and the terminator fit the 10-byte buffer.
std::string StandInFolio(int docto_ve_id) {
  char text[10];
  std::snprintf(text, sizeof text, "%08X~", static_cast<unsigned>(docto_ve_id));
  return text;
}

// Pads the number with zeros so series plus digits make 9 characters. For example, "A" and 42 give
// "A00000042", and an empty series gives "000000042". A series of 9 or more characters gets the
// bare digits appended.
std::string FolioText(std::string_view serie, long long number) {
  std::string digits = std::to_string(number);
  const std::size_t width = 9 > CharacterCount(serie) ? 9 - CharacterCount(serie) : 0;
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return std::string(serie) + digits;
}

// Only references are kept, so the transaction and the clock must outlive the writer.
SalesDocumentWriter::SalesDocumentWriter(fb::Transaction& transaction, const WallClock& clock)
    : transaction_(transaction), clock_(clock) {}

Result<NewHeader> SalesDocumentWriter::NuevoPedido(const SalesHeader& h) {
  // Cleared first, so a failed call never leaves an earlier header's pending folio for TakeFolio.
  pending_.reset();
  return Caught([&]() -> Result<NewHeader> {
    const Result<HeaderBasis> basis = CheckHeader(transaction_, clock_, h);
    if (!basis.ok()) return basis.status();
    std::int64_t sucursal_id = h.suc_id;
    // A branch id of 0 means the branch named 'Matriz'; if that is also 0, the header is refused.
    if (sucursal_id == 0) {
      sucursal_id =
          FirstInt(transaction_, "SELECT A.SUCURSAL_ID FROM SUCURSALES A WHERE A.NOMBRE='Matriz'",
                   {}, "SUCURSAL_ID");
      if (sucursal_id == 0) {
        return Status::Refused(
            "No es posible generar el documento, no existe la sucursal Matriz en Microsip.");
      }
    }
    const int docto_ve_id = NewDoctoId(transaction_);
    std::optional<FolioCounter> later;
    std::string folio;
    // Here the counter is only read and no number is drawn. The number is drawn later by
    // TakeFolio, so the counter row is held for the shortest time.
    if (h.folio_timing == FolioTiming::kBeforeCommit) {
      const Result<FolioCounter> counter =
          Caught([&] { return CounterOf(h.serie, h.tipo_docto, h.almacen_id); });
      if (!counter.ok()) return WithPrefixUnlessBusy(counter.status(), "Serie: ");
      later = *counter;
    } else {
      // Draws the folio now, advancing the counter in this transaction.
      Result<std::string> taken = AsignaFolioFacVe(h.serie, h.tipo_docto, h.almacen_id);
      if (!taken.ok()) return WithPrefixUnlessBusy(taken.status(), "Serie: ");
      folio = std::move(taken).value();
    }
    // With a deferred folio, a taken folio is retried only while the counter keeps moving. For
    // example, if 42 is taken and a re-read shows 43, then 43 is checked. If the re-read still
    // shows 42, the header is refused with "Existe Serie: ".
    for (;;) {
      if (later) folio = FolioText(later->serie, later->next_number);
      const Status free = ExisteFolio(folio, h.tipo_docto);
      if (free.ok()) break;
      // A document committed since the counter was read may hold the folio; the counter has then
      // moved on, and its next folio is the one to check.
      if (later) {
        const Result<FolioCounter> again = CounterOf(h.serie, h.tipo_docto, h.almacen_id);
        if (!again.ok()) return again.status().WithPrefix("Serie: ");
        if (again->next_number != later->next_number) {
          later = *again;
          continue;
        }
      }
      return free.WithPrefix("Existe Serie: ");
    }
    // With a deferred folio, the header gets the hex id text, which no drawn folio matches.
    ExecuteSql(transaction_, kInsertHeader,
               {{"DOCTO_VE_ID", std::int64_t{docto_ve_id}},
                {"TIPO_DOCTO", h.tipo_docto},
                {"SUCURSAL_ID", sucursal_id},
                {"FOLIO", later ? StandInFolio(docto_ve_id) : folio},
                {"CLAVE_CLIENTE", h.clave_cliente},
                {"CLIENTE_ID", std::int64_t{h.cliente_id}},
                {"DIR_CLI_ID", basis->dir_cli_id},
                {"ALMACEN_ID", std::int64_t{h.almacen_id}},
                {"MONEDA_ID", std::int64_t{h.moneda_id}},
                {"COND_PAGO_ID", std::int64_t{h.cond_pago_id}},
                {"FECHA_VIGENCIA_ENTREGA", basis->fecha_vigencia_entrega},
                {"ORDEN_COMPRA", basis->orden_compra},
                {"FECHA_ORDEN_COMPRA", basis->fecha_orden_compra},
                {"DESCRIPCION", basis->descripcion},
                {"VENDEDOR_ID", IdOrNull(h.vendedor_id)},
                {"VIA_EMBARQUE_ID", IdOrNull(h.via_embarque_id)},
                {"USUARIO_CREADOR", h.usuario_creador}});
    // Set only after the insert succeeds, so TakeFolio never points at a header that was not
    // written.
    if (later) pending_ = PendingFolio{*later, h.tipo_docto, docto_ve_id};
    // With a deferred folio, this is the folio predicted from the counter; TakeFolio may draw a
    // later one if other documents of the series commit first.
    return NewHeader{docto_ve_id, folio};
  });
}

// Must follow a NuevoPedido with a deferred folio in the same transaction. On any failure
// `pending_` stays set; on success it is cleared, so a second call fails.
Result<std::string> SalesDocumentWriter::TakeFolio() {
  if (!pending_) return Status::Failed("The document has no folio to take.");
  try {
    const std::string folio = AdvanceInTurn(pending_->counter);
    // Checked after drawing, because the drawn number can differ from the one checked in
    // NuevoPedido.
    if (const Status free = ExisteFolio(folio, pending_->tipo_docto); !free.ok()) {
      return free.WithPrefix("Existe Serie: ");
    }
    ExecuteSql(transaction_, "UPDATE DOCTOS_VE SET FOLIO = :FOLIO WHERE DOCTO_VE_ID = :DOCTO_VE_ID",
               {{"FOLIO", folio}, {"DOCTO_VE_ID", std::int64_t{pending_->docto_ve_id}}});
    pending_.reset();
    return folio;
  } catch (const std::exception& e) {
    return StatusOf(e);
  }
}

// Runs the same checks as NuevoPedido and rewrites the document `h.id_fol_cot`. It returns that id
// as given, whether or not a row matched.
Result<int> SalesDocumentWriter::ActualizaPedido(const SalesHeader& h) const {
  return Caught([&]() -> Result<int> {
    const Result<HeaderBasis> basis = CheckHeader(transaction_, clock_, h);
    if (!basis.ok()) return basis.status();
    ExecuteSql(transaction_, kUpdateHeader,
               {{"CLAVE_CLIENTE", h.clave_cliente},
                {"CLIENTE_ID", std::int64_t{h.cliente_id}},
                {"DIR_CLI_ID", basis->dir_cli_id},
                {"DIR_CONSIG_ID", basis->dir_cli_id},
                {"ALMACEN_ID", std::int64_t{h.almacen_id}},
                {"MONEDA_ID", std::int64_t{h.moneda_id}},
                {"COND_PAGO_ID", std::int64_t{h.cond_pago_id}},
                {"VENDEDOR_ID", IdOrNull(h.vendedor_id)},
                {"VIA_EMBARQUE_ID", IdOrNull(h.via_embarque_id)},
                {"FECHA_VIGENCIA_ENTREGA", basis->fecha_vigencia_entrega},
                {"ORDEN_COMPRA", basis->orden_compra},
                {"FECHA_ORDEN_COMPRA", basis->fecha_orden_compra},
                {"DESCRIPCION", basis->descripcion},
                {"DOCTO_VE_ID", std::int64_t{h.id_fol_cot}}});
    return h.id_fol_cot;
  });
}

namespace {

// Writers of this process take turns on a series (FolioTurns), but an ERP
// user, or another process on the same database, may hold the counter row: the
// update then waits until that transaction ends, and its commit fails the
// waiting update with an update conflict. The update is then run again (the
// number just committed is visible to it by now), so that the writer is
// served after the holder instead of turned away as busy. Every lost attempt
// means another document of the series was committed; the bound leaves room
// for twice the 32 requests a server serves at once.
constexpr int kCounterAttempts = 64;
// The longest a writer keeps trying: the default lock time-out of one wait.
constexpr std::chrono::seconds kCounterWaitBudget{10};

// How long a writer waits for its turn on a series behind the other writers
// of this process. A turn lasts from a writer's counter update to its commit,
// and one writer's update may wait out an ERP user who holds the row.
constexpr std::chrono::seconds kTurnPatience{30};

// Advances the counter `counter_id` by one; its new value.
std::int64_t AdvanceCounter(fb::Transaction& transaction, std::int64_t counter_id) {
  // The budget is measured from the first attempt, so every wait counts against it.
  const auto start = std::chrono::steady_clock::now();
  for (int attempt = 1;; ++attempt) {
    try {
      // A new statement for each attempt, so a retry never reuses the failed one.
      fb::Statement advance(transaction, kAdvanceCounter);
      Bind(advance, {{"FOLIO_VENTAS_ID", counter_id}});
      advance.Execute();
      return advance.GetInt("CONSECUTIVO");
    } catch (const fb::Error& e) {
      // A lock time-out reports the same codes as a commit of the holder:
      // the time budget keeps a writer from waiting out a holder that does
      // not end more than once.
      const bool out_of_time = std::chrono::steady_clock::now() - start >= kCounterWaitBudget;
      // Only an update conflict is retried, and only while both the attempt bound and the time
      // budget last; every other error propagates at once.
      if (!e.HasCode(fb::error_code::kUpdateConflict) || attempt == kCounterAttempts || out_of_time)
        throw;
    }
  }
}

}  // namespace

// With a series, the counter is looked up by series and type. With an empty series, it is looked
// up by the warehouse's branch. If the warehouse has no branch, types "P" and "C" use their own
// letter as series.
Result<SalesDocumentWriter::FolioCounter> SalesDocumentWriter::CounterOf(
    std::string_view serie_in, std::string_view tipo_docto, int almacen_id) const {
  FolioCounter counter;
  counter.serie = serie_in;
  const std::string tipo(tipo_docto);
  // Copies the id and next number from the first row only; without a row the counter keeps its
  // values.
  auto read = [&](const char* sql, SqlParams params) {
    fb::Statement row(transaction_, sql);
    Bind(row, params);
    fb::ReadFirstRow(row, [&](const fb::Statement& first) {
      counter.id = first.GetInt("FOLIO_VENTAS_ID");
      counter.next_number = first.GetInt("CONSECUTIVO");
    });
  };
  if (!counter.serie.empty()) {
    read(kCounterOfSeries, {{"SERIE", counter.serie}, {"TIPO_DOCTO", tipo}});
  } else {
    const std::int64_t sucursal_id =
        FirstInt(transaction_, kBranchOfWarehouse, {{"ALMACEN_ID", std::int64_t{almacen_id}}},
                 "SUCURSAL_ID");
    if (sucursal_id > 0) {
      read(kCounterOfBranch,
           {{"SERIE", counter.serie}, {"TIPO_DOCTO", tipo}, {"SUCURSAL_ID", sucursal_id}});
    } else {
      if (tipo == "P" || tipo == "C") counter.serie = tipo;
      read(kCounterOfSeries, {{"SERIE", counter.serie}, {"TIPO_DOCTO", tipo}});
    }
  }
  // An id of 0 refuses with the series name, which in the last fallback is the document type
  // itself.
  if (counter.id == 0) return Status::Refused("No existe la serie " + counter.serie + ".");
  return counter;
}

// The writer keeps `turn_` between calls and takes a new turn only when the database or the
// counter changes. Release comes before Take, so a writer holds at most one turn. Take waits up to
// kTurnPatience.
std::string SalesDocumentWriter::AdvanceInTurn(const FolioCounter& counter) {
  const std::string& database = transaction_.attachment().database();
  if (!turn_.Holds(database, counter.id)) {
    turn_.Release();
    turn_ = FolioTurns::OfProcess().Take(database, counter.id, kTurnPatience);
  }
  // The counter holds the next number to hand out: the folio is the value before the increment.
  return FolioText(counter.serie, AdvanceCounter(transaction_, counter.id) - 1);
}

// Draws the folio immediately. Lookup refusals come back as a status, and through Caught the
// draw's errors do too.
Result<std::string> SalesDocumentWriter::AsignaFolioFacVe(std::string_view serie,
                                                          std::string_view tipo_docto,
                                                          int almacen_id) {
  return Caught([&]() -> Result<std::string> {
    const Result<FolioCounter> counter = CounterOf(serie, tipo_docto, almacen_id);
    if (!counter.ok()) return counter.status();
    return AdvanceInTurn(*counter);
  });
}

// Any document of the same type with this folio refuses, including one written earlier in this
// transaction.
Status SalesDocumentWriter::ExisteFolio(std::string_view folio, std::string_view tipo_docto) const {
  const std::int64_t existing = FirstInt(
      transaction_,
      "SELECT A.DOCTO_VE_ID \nFROM DOCTOS_VE A \nWHERE A.TIPO_DOCTO = :TIPO_DOCTO AND A.FOLIO = :FOLIO ",
      {{"TIPO_DOCTO", std::string(tipo_docto)}, {"FOLIO", std::string(folio)}}, "DOCTO_VE_ID");
  if (existing > 0)
    return Status::AlreadyExists("Ya existe un documento con el folio " + std::string(folio));
  return Status::OK();
}

// An article that is "ES_JUEGO" S and not storable is a kit, with role "J"; a missing article
// counts as not a kit. Notes are stored as NotesText gives them, and exceptions become a status.
Result<int> SalesDocumentWriter::DetallePedido(const SalesLine& line) const {
  try {
    const std::string notes = NotesText(line.notas);
    fb::Statement article(
        transaction_,
        "SELECT A.ES_JUEGO,A.ES_ALMACENABLE,A.SEGUIMIENTO,A.UNIDAD_VENTA \nFROM ARTICULOS A WHERE "
        "A.ARTICULO_ID = :ARTICULO_ID ");
    Bind(article, {{"ARTICULO_ID", std::int64_t{line.articulo_id}}});
    article.Open();
    const bool found = article.Fetch();
    const bool is_kit =
        found && article.GetText("ES_JUEGO") == "S" && article.GetText("ES_ALMACENABLE") == "N";
    article.Close();
    const std::string rol = is_kit ? "J" : "N";

    const double committed = CommittedUnits(transaction_, line);
    const int line_id = NewDoctoId(transaction_);
    ExecuteSql(transaction_, kInsertLine,
               {{"DOCTO_VE_DET_ID", std::int64_t{line_id}},
                {"DOCTO_VE_ID", std::int64_t{line.docto_ve_id}},
                {"CLAVE_ARTICULO", line.clave_art},
                {"ARTICULO_ID", std::int64_t{line.articulo_id}},
                {"UNIDADES", line.unidades},
                {"UNIDADES_COMPROM", committed},
                {"PRECIO_UNITARIO", line.precio_unitario},
                {"PCTJE_DSCTO", line.descuento},
                {"PRECIO_TOTAL_NETO", line.imp_total},
                {"ROL", rol},
                {"NOTAS", notes}});
    // The components are registered after the line insert because they need the new line id. If
    // registration fails, the inserted line remains in the transaction for the caller to roll
    // back.
    if (is_kit) {
      if (Status components = RegistraComponentes(line_id); !components.ok()) return components;
    }
    return line_id;
  } catch (const std::exception& e) {
    return StatusOf(e);
  }
}

// Wraps the components procedure so its exceptions come back as a status.
Status SalesDocumentWriter::RegistraComponentes(int docto_ve_det_id) const {
  try {
    ExecuteSql(transaction_, "EXECUTE PROCEDURE ALTA_COMPONENTES_VE( :DOCTO_VE_DET_ID )",
               {{"DOCTO_VE_DET_ID", std::int64_t{docto_ve_det_id}}});
    return Status::OK();
  } catch (const std::exception& e) {
    return StatusOf(e);
  }
}

// Totals are computed before the document is marked applied; a failure in either step comes back
// as a status.
Status SalesDocumentWriter::AplicaDoctoVe(int docto_ve_id, std::string_view solo_lectura) const {
  try {
    ExecuteSql(
        transaction_, "EXECUTE PROCEDURE CALC_TOTALES_DOCTO_VE( :DOCTO_VE_ID , :SOLO_LECTURA );",
        {{"DOCTO_VE_ID", std::int64_t{docto_ve_id}}, {"SOLO_LECTURA", std::string(solo_lectura)}});
    ExecuteSql(transaction_,
               "UPDATE DOCTOS_VE SET APLICADO = 'S' WHERE ( DOCTO_VE_ID = :DOCTO_VE_ID ) ",
               {{"DOCTO_VE_ID", std::int64_t{docto_ve_id}}});
    return Status::OK();
  } catch (const std::exception& e) {
    return StatusOf(e);
  }
}

// Creates a new link between quote and order, then links each quote line to the order line holding
// the same article. Quote lines without a match get no link. Finally the quote's status is set to
// 'E'.
void SalesDocumentWriter::Crea_Ligas_Detalles(int id_cotizacion, int pedido_ve_id) const {
  const std::int64_t liga_id = NewDoctoId(transaction_);
  ExecuteSql(transaction_,
             "INSERT INTO DOCTOS_VE_LIGAS(DOCTO_VE_LIGA_ID, DOCTO_VE_FTE_ID, DOCTO_VE_DEST_ID) "
             "VALUES(:DOCTO_VE_LIGA_ID, :DOCTO_VE_FTE_ID, :DOCTO_VE_DEST_ID)",
             {{"DOCTO_VE_LIGA_ID", liga_id},
              {"DOCTO_VE_FTE_ID", std::int64_t{id_cotizacion}},
              {"DOCTO_VE_DEST_ID", std::int64_t{pedido_ve_id}}});

  // Every quote line is read before any link is written, so that each one is linked.
  struct QuoteLine {
    std::int64_t docto_ve_det_id;
    std::int64_t articulo_id;
  };
  std::vector<QuoteLine> quote_lines;
  {
    fb::Statement lines(
        transaction_,
        "SELECT DOCTO_VE_DET_ID, UNIDADES_SURT_DEV, UNIDADES_A_SURTIR, ARTICULO_ID, UNIDADES_COMPROM "
        "FROM DOCTOS_VE_DET WHERE DOCTO_VE_ID = :DOCTO_VE_ID");
    Bind(lines, {{"DOCTO_VE_ID", std::int64_t{id_cotizacion}}});
    lines.Open();
    while (lines.Fetch())
      quote_lines.push_back({lines.GetInt("DOCTO_VE_DET_ID"), lines.GetInt("ARTICULO_ID")});
  }
  for (const QuoteLine& quote_line : quote_lines) {
    const std::int64_t order_line = FirstInt(
        transaction_,
        "SELECT DOCTO_VE_DET_ID FROM DOCTOS_VE_DET WHERE ARTICULO_ID = :ARTICULO_ID AND DOCTO_VE_ID = :DOCTO_VE_ID",
        {{"ARTICULO_ID", quote_line.articulo_id}, {"DOCTO_VE_ID", std::int64_t{pedido_ve_id}}},
        "DOCTO_VE_DET_ID");
    // A quote line whose article is not on the order is skipped.
    if (order_line == 0) continue;
    ExecuteSql(
        transaction_,
        "INSERT INTO DOCTOS_VE_LIGAS_DET(DOCTO_VE_LIGA_ID, DOCTO_VE_DET_FTE_ID, DOCTO_VE_DET_DEST_ID) "
        "VALUES(:DOCTO_VE_LIGA_ID, :DOCTO_VE_DET_FTE_ID, :DOCTO_VE_DET_DEST_ID)",
        {{"DOCTO_VE_LIGA_ID", liga_id},
         {"DOCTO_VE_DET_FTE_ID", quote_line.docto_ve_det_id},
         {"DOCTO_VE_DET_DEST_ID", order_line}});
  }
  ExecuteSql(transaction_, "UPDATE DOCTOS_VE SET ESTATUS = 'E' WHERE DOCTO_VE_ID = :DOCTO_VE_ID",
             {{"DOCTO_VE_ID", std::int64_t{id_cotizacion}}});
}

// Does nothing for a non-positive quote id or when a link between the two already exists. In that
// case the quote's status is not touched either.
void SalesDocumentWriter::Crea_Ligas(int id_cotizacion, int pedido_ve_id) const {
  if (id_cotizacion <= 0) return;
  const std::int64_t existing = FirstInt(
      transaction_,
      "SELECT L.DOCTO_VE_LIGA_ID FROM DOCTOS_VE_LIGAS L\nWHERE L.DOCTO_VE_DEST_ID = :ID_PEDIDO  AND "
      "L.DOCTO_VE_FTE_ID = :ID_COTIZACION",
      {{"ID_PEDIDO", std::int64_t{pedido_ve_id}}, {"ID_COTIZACION", std::int64_t{id_cotizacion}}},
      "DOCTO_VE_LIGA_ID");
  if (existing != 0) return;
  ExecuteSql(transaction_,
             "INSERT INTO DOCTOS_VE_LIGAS(DOCTO_VE_LIGA_ID,DOCTO_VE_FTE_ID,DOCTO_VE_DEST_ID)\n"
             "VALUES(:DOCTO_VE_LIGA_ID,:DOCTO_VE_FTE_ID,:DOCTO_VE_DEST_ID)",
             {{"DOCTO_VE_LIGA_ID", std::int64_t{-1}},
              {"DOCTO_VE_FTE_ID", std::int64_t{id_cotizacion}},
              {"DOCTO_VE_DEST_ID", std::int64_t{pedido_ve_id}}});
  ExecuteSql(transaction_, "UPDATE DOCTOS_VE SET ESTATUS = 'E' WHERE DOCTO_VE_ID = :V_DOCTO_VE_ID",
             {{"V_DOCTO_VE_ID", std::int64_t{id_cotizacion}}});
}

}  // namespace tarv::rest
