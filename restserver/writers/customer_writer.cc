/*
 * Writes one customer into the ERP inside the caller's transaction. NuevoCliente wraps Write and
 * turns whatever it throws into a prefixed status. Write finds the customer by key, then by name,
 * and resolves every referenced id through FindRefs, which creates missing countries, states and
 * cities. It then updates or inserts the CLIENTES row and its principal address, and last writes
 * the role-2 key. FindRefs walks kPlaces and kRequiredCatalogues generically through pointers to
 * members of CustomerValues and CustomerRefs. Nothing here commits, so rows inserted before a
 * later refusal stay in the transaction for the caller to keep or drop.
 */
#include "restserver/writers/customer_writer.h"

#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "restserver/call/text_rules.h"
#include "restserver/writers/sql_values.h"
#include "restserver/writers/value_formats.h"
#include "restserver/writers/write_failure.h"

namespace tarv::rest {

namespace {

// The ids a customer row and its address refer to.
struct CustomerRefs {
  // Each id stays 0 when nothing is named or the look-up finds no row; the writes below pass ids
  // through IdOrNull or PositiveIdOrNull before binding most of them.
  std::int64_t pais_id = 0;
  std::int64_t estado_id = 0;
  std::int64_t ciudad_id = 0;
  std::int64_t tipo_cliente_id = 0;
  std::int64_t moneda_id = 0;
  std::int64_t cond_pago_id = 0;
  std::int64_t vendedor_id = 0;
  std::int64_t cobrador_id = 0;
  // Parsed from the text value; 0 when it is not a number.
  double limite_credito = 0;
  std::int64_t zona_cliente_id = 0;
  std::int64_t via_embarque_id = 0;
};

// A geographic catalogue that gets a row for a name the ERP lacks.
struct Place {
  // The member of the incoming values that holds this place's name.
  std::string CustomerValues::*name;
  // Where FindRefs stores the place's id; the next place also uses that id as its parent.
  std::int64_t CustomerRefs::*id;
  // Matches the name in any letter case, so "mexico" finds a row named "MEXICO".
  const char* lookup_sql;
  const char* insert_sql;
  // Both the column read from the look-up and the insert's parameter for the new id.
  const char* id_column;
  const char* parent_column;  // nullptr for countries
  bool has_abbreviation;      // NOMBRE_ABREV: the first 9 characters of the name
  // Goes before the database's message when the insert fails, unless the database was busy.
  const char* failure_text;
};

// Countries, states and cities, in this order: each row's parent is the one before it (0 when
// the customer names none).
constexpr Place kPlaces[] = {
    {&CustomerValues::pais, &CustomerRefs::pais_id,
     "SELECT PAIS_ID \nFROM PAISES \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ",
     "INSERT INTO PAISES (PAIS_ID, NOMBRE, NOMBRE_ABREV, ES_PREDET, USUARIO_CREADOR, FECHA_HORA_CREACION, "
     "USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF)\nVALUES (:PAIS_ID, :NOMBRE, :NOMBRE_ABREV, 'N', 'SYSDBA', 'NOW', "
     "'SYSDBA', 'NOW')",
     "PAIS_ID", nullptr, true, "Error al crear el país"},
    {&CustomerValues::estado, &CustomerRefs::estado_id,
     "SELECT ESTADO_ID \nFROM ESTADOS \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ",
     "INSERT INTO ESTADOS (ESTADO_ID, NOMBRE, NOMBRE_ABREV, ES_PREDET, PAIS_ID, USUARIO_CREADOR, "
     "FECHA_HORA_CREACION, USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF)\nVALUES (:ESTADO_ID, :NOMBRE, :NOMBRE_ABREV, "
     "'N', :PAIS_ID, 'SYSDBA', 'NOW', 'SYSDBA', 'NOW')",
     "ESTADO_ID", "PAIS_ID", true, "Error al crear el estado"},
    {&CustomerValues::ciudad, &CustomerRefs::ciudad_id,
     "SELECT CIUDAD_ID \nFROM CIUDADES \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ",
     "INSERT INTO CIUDADES (CIUDAD_ID, NOMBRE, ES_PREDET, ESTADO_ID, USUARIO_CREADOR, FECHA_HORA_CREACION, "
     "USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF)\nVALUES (:CIUDAD_ID, :NOMBRE, 'N', :ESTADO_ID, 'SYSDBA', 'NOW', "
     "'SYSDBA', 'NOW')",
     "CIUDAD_ID", "ESTADO_ID", false, "Error al crear la ciudad"},
};

// A catalogue found by name whose entry must exist when the customer names one.
struct RequiredCatalogue {
  std::string CustomerValues::*name;
  std::int64_t CustomerRefs::*id;
  // An empty name is refused, so the customer must name these.
  bool looked_up_unnamed;  // an empty name is looked up too, finds nothing and is refused
  const char* sql;
  const char* id_column;
  // The text of the kRefused status returned when the look-up finds nothing.
  const char* missing_text;
};

// Currency and payment terms are always looked up. Seller and collector are skipped when empty and
// keep id 0.
constexpr RequiredCatalogue kRequiredCatalogues[] = {
    {&CustomerValues::moneda, &CustomerRefs::moneda_id, true,
     "SELECT MONEDA_ID \nFROM MONEDAS \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ", "MONEDA_ID",
     "La moneda no fue encontrada en Microsip."},
    {&CustomerValues::condicion_pago, &CustomerRefs::cond_pago_id, true,
     "SELECT COND_PAGO_ID \nFROM CONDICIONES_PAGO \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ",
     "COND_PAGO_ID", "La condición de pago no fue encontrada en Microsip."},
    {&CustomerValues::vendedor, &CustomerRefs::vendedor_id, false,
     "SELECT VENDEDOR_ID \nFROM VENDEDORES \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ", "VENDEDOR_ID",
     "El vendedor no fue encontrado en Microsip."},
    {&CustomerValues::cobrador, &CustomerRefs::cobrador_id, false,
     "SELECT COBRADOR_ID \nFROM COBRADORES \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ", "COBRADOR_ID",
     "El cobrador no fue encontrada en Microsip."},
};

// The time's last field takes tenths of a millisecond, so 250 ms is passed as 2500.
fb::Timestamp ToTimestamp(const LocalTime& t) {
  return fb::Timestamp{{t.year, t.month, t.day}, {t.hour, t.minute, t.second, t.millisecond * 10}};
}

// The place named `name`, created under `parent_id` when the ERP lacks it; 0 when `name` is empty.
// A refused insert fails with the place's text before the database's message. Look-ups throw.
Result<std::int64_t> FindOrCreatePlace(fb::Transaction& tx, const Place& place,
                                       const std::string& name, std::int64_t parent_id) {
  // A throw here escapes FindOrCreatePlace, because only the insert below runs inside Caught.
  const std::int64_t id = FirstInt(tx, place.lookup_sql, {{"NOMBRE", name}}, place.id_column);
  // An empty name never inserts and returns whatever the look-up gave (0 when no row matched).
  if (id != 0 || name.empty()) return id;
  const Result<std::int64_t> created = Caught([&]() -> Result<std::int64_t> {
    // The same id generator supplies customers, addresses and keys in this file.
    const std::int64_t new_id = NewDoctoId(tx);
    fb::Statement insert(tx, place.insert_sql);
    Bind(insert, {{place.id_column, new_id}, {"NOMBRE", name}});
    // Binding in several calls fills parameters of the one statement; CIUDADES has no
    // NOMBRE_ABREV, so cities skip it.
    if (place.has_abbreviation) Bind(insert, {{"NOMBRE_ABREV", FirstCharacters(name, 9)}});
    // A state gets its country's id and a city its state's id; with no parent named, 0 is bound
    // rather than NULL.
    if (place.parent_column != nullptr) Bind(insert, {{place.parent_column, parent_id}});
    insert.Execute();
    return new_id;
  });
  // A busy status keeps the database's message alone; any other failure gets the place's text in
  // front.
  if (!created.ok()) return WithPrefixUnlessBusy(created.status(), place.failure_text);
  return created;
}

// The ids of what the customer names, places created as needed; refused (kRefused) with the text
// of the first required catalogue that lacks the name. Look-ups throw.
Result<CustomerRefs> FindRefs(fb::Transaction& tx, const CustomerValues& v) {
  CustomerRefs refs;
  // Carries the id of the place just resolved. Example: country found as 5 and state missing, so
  // the state is inserted with PAIS_ID 5, and the city is then created under that new state's id.
  std::int64_t parent_id = 0;
  for (const Place& place : kPlaces) {
    const Result<std::int64_t> id = FindOrCreatePlace(tx, place, v.*place.name, parent_id);
    if (!id.ok()) return id.status();
    // Stores the id and makes it the parent of the next place in one step.
    refs.*place.id = parent_id = *id;
  }
  // The customer type is optional: no match leaves 0 and no refusal.
  refs.tipo_cliente_id = FirstInt(
      tx, "SELECT TIPO_CLIENTE_ID FROM TIPOS_CLIENTES WHERE UPPER(NOMBRE) = UPPER(:NOMBRE)",
      {{"NOMBRE", v.tipo_cliente}}, "TIPO_CLIENTE_ID");
  // The first missing catalogue ends the loop, so later catalogues are not looked up. Places
  // created above stay in the transaction.
  for (const RequiredCatalogue& catalogue : kRequiredCatalogues) {
    const std::string& name = v.*catalogue.name;
    if (name.empty() && !catalogue.looked_up_unnamed) continue;
    refs.*catalogue.id = FirstInt(tx, catalogue.sql, {{"NOMBRE", name}}, catalogue.id_column);
    if (refs.*catalogue.id == 0) return Status::Refused(catalogue.missing_text);
  }
  // An empty or unparsable credit limit becomes 0 instead of being refused.
  refs.limite_credito = ParseDecimal(v.limite_credito).value_or(0);
  // Optional like the type: an unknown zone leaves 0.
  refs.zona_cliente_id = FirstInt(
      tx, "SELECT ZONA_CLIENTE_ID \nFROM ZONAS_CLIENTES \nWHERE UPPER(NOMBRE) = UPPER(:NOMNRE) ",
      {{"NOMNRE", v.zona}}, "ZONA_CLIENTE_ID");
  // Compares the name without UPPER, so this look-up needs the exact letter case; an unknown one
  // leaves 0.
  refs.via_embarque_id =
      FirstInt(tx, "SELECT A.VIA_EMBARQUE_ID FROM VIAS_EMBARQUE A WHERE A.NOMBRE = :NOMBRE",
               {{"NOMBRE", v.via_embarque}}, "VIA_EMBARQUE_ID");
  return refs;
}

// Each inserted address is the principal one and is used for shipping and billing (the three 'S'
// flags), with an empty CONTACTO and a NULL GLN.
constexpr char kInsertAddress[] =
    "INSERT INTO DIRS_CLIENTES (DIR_CLI_ID, CLIENTE_ID, NOMBRE_CONSIG, CALLE, NOMBRE_CALLE, NUM_EXTERIOR, "
    "NUM_INTERIOR, COLONIA, POBLACION, REFERENCIA, CIUDAD_ID, ESTADO_ID, PAIS_ID, CODIGO_POSTAL, TELEFONO1, "
    "TELEFONO2, FAX, EMAIL, RFC_CURP, CONTACTO, VIA_EMBARQUE_ID, ES_DIR_PPAL, USAR_PARA_ENVIOS, "
    "USAR_PARA_FACTURAR, GLN)\nVALUES (:DIR_CLI_ID, :CLIENTE_ID, :NOMBRE_CONSIG, :CALLE, :NOMBRE_CALLE, "
    ":NUM_EXTERIOR, :NUM_INTERIOR, :COLONIA, :POBLACION, :REFERENCIA, :CIUDAD_ID, :ESTADO_ID, :PAIS_ID, "
    ":CODIGO_POSTAL, :TELEFONO1, :TELEFONO2, :FAX, :EMAIL, :RFC_CURP, '', :VIA_EMBARQUE_ID, 'S', 'S', 'S', NULL)";

// Leaves CLIENTE_ID, NOMBRE_CONSIG and the three flags as they were.
constexpr char kUpdateAddress[] =
    "UPDATE DIRS_CLIENTES SET CALLE = :CALLE, NOMBRE_CALLE = :NOMBRE_CALLE, NUM_EXTERIOR = :NUM_EXTERIOR, "
    "NUM_INTERIOR = :NUM_INTERIOR, COLONIA = :COLONIA, POBLACION = :POBLACION, REFERENCIA = :REFERENCIA, "
    "CIUDAD_ID = :CIUDAD_ID, ESTADO_ID = :ESTADO_ID, PAIS_ID = :PAIS_ID, CODIGO_POSTAL = :CODIGO_POSTAL, "
    "TELEFONO1 = :TELEFONO1, TELEFONO2 = :TELEFONO2, FAX = :FAX, EMAIL = :EMAIL, RFC_CURP = :RFC_CURP, "
    "CONTACTO = '', VIA_EMBARQUE_ID = :VIA_EMBARQUE_ID\nWHERE (DIR_CLI_ID = :DIR_CLI_ID)";

// Inserts (`insert`) or updates the principal address `dir_cli_id`.
void WriteAddress(fb::Transaction& tx, bool insert, std::int64_t dir_cli_id,
                  std::int64_t cliente_id, const CustomerValues& v, const CustomerRefs& refs) {
  // DIR_CLI_ID is the new row's id when inserting and the WHERE key when updating.
  const SqlParams common = {
      {"DIR_CLI_ID", dir_cli_id},
      {"CALLE", JoinedAddress(v)},
      {"NOMBRE_CALLE", v.calle},
      {"NUM_EXTERIOR", v.num_ext},
      {"NUM_INTERIOR", v.num_int},
      {"COLONIA", v.colonia},
      {"POBLACION", v.poblacion},
      {"REFERENCIA", v.referencia},
      {"CIUDAD_ID", IdOrNull(refs.ciudad_id)},
      {"ESTADO_ID", IdOrNull(refs.estado_id)},
      {"PAIS_ID", IdOrNull(refs.pais_id)},
      {"CODIGO_POSTAL", TextOrNull(v.codigo_postal)},
      {"TELEFONO1", v.telefono1},
      {"TELEFONO2", v.telefono2},
      {"FAX", v.fax},
      {"EMAIL", v.email},
      {"RFC_CURP", v.rfc},
      {"VIA_EMBARQUE_ID", IdOrNull(refs.via_embarque_id)},
  };
  fb::Statement statement(tx, insert ? kInsertAddress : kUpdateAddress);
  Bind(statement, common);
  // Only the insert statement has these two parameters.
  if (insert)
    Bind(statement,
         {{"CLIENTE_ID", cliente_id}, {"NOMBRE_CONSIG", std::string("Dirección principal")}});
  statement.Execute();
}

// Each key row gets a new id and role 2.
void InsertKey(fb::Transaction& tx, std::int64_t cliente_id, const std::string& clave) {
  ExecuteSql(
      tx,
      "INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE_ID, CLAVE_CLIENTE, CLIENTE_ID, ROL_CLAVE_CLI_ID)\n"
      "VALUES (:CLAVE_CLIENTE_ID, :CLAVE_CLIENTE, :CLIENTE_ID, 2)",
      {{"CLAVE_CLIENTE_ID", std::int64_t{NewDoctoId(tx)}},
       {"CLAVE_CLIENTE", clave},
       {"CLIENTE_ID", cliente_id}});
}

// The key of role 2 of a customer that was not found by its key. A new customer gets `clave` unless
// another customer has it in any letter case (kAlreadyExists); one found by name gets its role-2
// key set to `clave`, inserted when it had none. Database errors throw.
Status WriteKey(fb::Transaction& tx, bool new_customer, std::int64_t cliente_id,
                const std::string& clave) {
  // The check covers every customer's keys of any role, ignoring letter case, so "ab1" collides
  // with another customer's "AB1".
  if (new_customer) {
    const std::int64_t in_use = FirstInt(
        tx,
        "SELECT CLAVE_CLIENTE_ID \nFROM CLAVES_CLIENTES \nWHERE UPPER(CLAVE_CLIENTE) = UPPER(:CLAVE_CLIENTE) ",
        {{"CLAVE_CLIENTE", clave}}, "CLAVE_CLIENTE_ID");
    if (in_use > 0) return Status::AlreadyExists("La clave asignada ya se encuentra en uso");
    InsertKey(tx, cliente_id, clave);
    return Status::OK();
  }
  // A customer found by name: its existing role-2 key decides between insert and update.
  const std::int64_t key_id = FirstInt(
      tx,
      "SELECT CLAVE_CLIENTE_ID \nFROM CLAVES_CLIENTES \nWHERE ROL_CLAVE_CLI_ID = 2 \nAND CLIENTE_ID = :CLIENTE_ID ",
      {{"CLIENTE_ID", cliente_id}}, "CLAVE_CLIENTE_ID");
  if (key_id < 1) {
    InsertKey(tx, cliente_id, clave);
  } else {
    // Rewrites each role-2 key row of this customer.
    ExecuteSql(
        tx,
        "UPDATE CLAVES_CLIENTES \nSET CLAVE_CLIENTE = :CLAVE_CLIENTE \nWHERE (CLIENTE_ID = :CLIENTE_ID) \n"
        "AND (ROL_CLAVE_CLI_ID = 2) ",
        {{"CLAVE_CLIENTE", clave}, {"CLIENTE_ID", cliente_id}});
  }
  return Status::OK();
}

}  // namespace

// Example: calle "Hidalgo", num_int "", num_ext "12", colonia "Centro", poblacion "Tepic",
// referencia "" gives "Hidalgo  12\r\nCentro, Tepic\r\n\r\n". An empty part leaves its separator
// in place.
std::string JoinedAddress(const CustomerValues& v) {
  return v.calle + " " + v.num_int + " " + v.num_ext + "\r\n" + v.colonia + ", " + v.poblacion +
         "\r\n" + v.referencia + "\r\n";
}

// Keeps references only: the transaction and the clock must outlive the writer.
CustomerWriter::CustomerWriter(fb::Transaction& transaction, const WallClock& clock)
    : transaction_(transaction), clock_(clock) {}

// Rule failures returned by Write and errors thrown from it get the same prefix. A key failure
// carries two, e.g. "Error al generar el cliente: \rError al agregar la clave del cliente: \r"
// followed by the reason.
Result<int> CustomerWriter::NuevoCliente(const CustomerValues& values) const {
  const Result<int> written = Caught([&] { return Write(values); });
  if (!written.ok())
    return WithPrefixUnlessBusy(written.status(), "Error al generar el cliente: \r");
  return written;
}

Result<int> CustomerWriter::Write(const CustomerValues& v) const {
  fb::Transaction& tx = transaction_;

  // kByKey means the key already points at this customer, so the key is not written again.
  enum class Found { kNone, kByKey, kByName };
  Found found = Found::kNone;
  // Matches the key exactly, in any role. The query selects two columns, but only CLIENTE_ID is
  // read.
  std::int64_t cliente_id = FirstInt(
      tx, "SELECT CLAVE_CLIENTE_ID, CLIENTE_ID FROM CLAVES_CLIENTES WHERE CLAVE_CLIENTE = :CLAVE ",
      {{"CLAVE", v.clave}}, "CLIENTE_ID");
  if (cliente_id != 0) {
    found = Found::kByKey;
  } else {
    // Falls back to the name, ignoring letter case.
    cliente_id =
        FirstInt(tx, "SELECT CLIENTE_ID FROM CLIENTES WHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ",
                 {{"NOMBRE", v.nombre}}, "CLIENTE_ID");
    if (cliente_id != 0) found = Found::kByName;
  }

  // Runs before any customer row is touched, so a refused catalogue leaves CLIENTES and its
  // addresses unchanged.
  const Result<CustomerRefs> found_refs = FindRefs(tx, v);
  if (!found_refs.ok()) return found_refs.status();
  const CustomerRefs& refs = *found_refs;

  // One instant serves as both the creation and the change time.
  const fb::Timestamp now = ToTimestamp(clock_.Now());
  // The update leaves MONEDA_ID and TIPO_CLIENTE_ID as they were. COND_PAGO_ID is bound without
  // IdOrNull because a required catalogue has already been found.
  if (found != Found::kNone) {
    ExecuteSql(
        tx,
        "UPDATE CLIENTES SET NOMBRE = :NOMBRE, ESTATUS = :ESTATUS, CONTACTO1 = :CONTACTO1, "
        "CONTACTO2 = :CONTACTO2, COND_PAGO_ID = :COND_PAGO_ID, COBRADOR_ID = :COBRADOR_ID, "
        "VENDEDOR_ID = :VENDEDOR_ID, LIMITE_CREDITO = :LIMITE_CREDITO, ZONA_CLIENTE_ID = :ZONA_CLIENTE_ID, "
        "USUARIO_ULT_MODIF = 'SYSDBA', FECHA_HORA_ULT_MODIF = :FECHA_HORA_ULT_MODIF\n"
        "WHERE (CLIENTE_ID = :CLIENTE_ID)",
        {{"NOMBRE", v.nombre},
         {"ESTATUS", v.estatus},
         {"CONTACTO1", v.contacto1},
         {"CONTACTO2", v.contacto2},
         {"COND_PAGO_ID", refs.cond_pago_id},
         {"COBRADOR_ID", IdOrNull(refs.cobrador_id)},
         {"VENDEDOR_ID", IdOrNull(refs.vendedor_id)},
         {"LIMITE_CREDITO", refs.limite_credito},
         {"ZONA_CLIENTE_ID", PositiveIdOrNull(refs.zona_cliente_id)},
         {"FECHA_HORA_ULT_MODIF", now},
         {"CLIENTE_ID", cliente_id}});
    // The principal address is the row whose ES_DIR_PPAL is 'S' in any case.
    const std::int64_t dir_cli_id =
        FirstInt(tx,
                 "SELECT DIR_CLI_ID \nFROM DIRS_CLIENTES \nWHERE UPPER(ES_DIR_PPAL) = UPPER('S') \n"
                 "AND CLIENTE_ID = :CLIENTE_ID ",
                 {{"CLIENTE_ID", cliente_id}}, "DIR_CLI_ID");
    // A found customer without a principal address gets a new one inserted.
    const bool insert = dir_cli_id == 0;
    WriteAddress(tx, insert, insert ? NewDoctoId(tx) : dir_cli_id, cliente_id, v, refs);
  } else {
    // A new customer takes its id from the same generator as places, addresses and keys.
    cliente_id = NewDoctoId(tx);
    ExecuteSql(
        tx,
        "INSERT INTO CLIENTES (CLIENTE_ID, NOMBRE, CONTACTO1, CONTACTO2, ESTATUS, COBRAR_IMPUESTOS, "
        "GENERAR_INTERESES, EMITIR_EDOCTA, RETIENE_IMPUESTOS, SUJETO_IEPS, LIMITE_CREDITO, MONEDA_ID, "
        "COND_PAGO_ID, TIPO_CLIENTE_ID, ZONA_CLIENTE_ID, COBRADOR_ID, VENDEDOR_ID, NOTAS, CUENTA_CXC, "
        "CUENTA_ANTICIPOS, FORMATOS_EMAIL, NUM_PROV_CLIENTE, CAMPOS_ADDENDA, RECEPTOR_CFD, USUARIO_CREADOR, "
        "FECHA_HORA_CREACION, USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF)\n"
        "VALUES (:CLIENTE_ID, :NOMBRE, :CONTACTO1, :CONTACTO2, :ESTATUS, 'S', 'S', 'S', 'N', 'N', "
        ":LIMITE_CREDITO, :MONEDA_ID, :COND_PAGO_ID, :TIPO_CLIENTE_ID, :ZONA_CLIENTE_ID, :COBRADOR_ID, "
        ":VENDEDOR_ID, NULL, NULL, NULL, NULL, NULL, NULL, 'GENERICO', 'SYSDBA', :FECHA_HORA_CREACION, "
        "'SYSDBA', :FECHA_HORA_ULT_MODIF)",
        {{"CLIENTE_ID", cliente_id},
         {"NOMBRE", v.nombre},
         {"CONTACTO1", v.contacto1},
         {"CONTACTO2", v.contacto2},
         {"ESTATUS", v.estatus},
         {"LIMITE_CREDITO", refs.limite_credito},
         {"MONEDA_ID", refs.moneda_id},
         {"COND_PAGO_ID", refs.cond_pago_id},
         {"TIPO_CLIENTE_ID", PositiveIdOrNull(refs.tipo_cliente_id)},
         {"ZONA_CLIENTE_ID", PositiveIdOrNull(refs.zona_cliente_id)},
         {"COBRADOR_ID", IdOrNull(refs.cobrador_id)},
         {"VENDEDOR_ID", IdOrNull(refs.vendedor_id)},
         {"FECHA_HORA_CREACION", now},
         {"FECHA_HORA_ULT_MODIF", now}});
    // A new customer always gets a new principal address.
    WriteAddress(tx, true, NewDoctoId(tx), cliente_id, v, refs);
  }

  // The key is written only when one is given and the customer was not found by it.
  if (!v.clave.empty() && found != Found::kByKey) {
    // Caught here lets the key's own failures, thrown ones included, get their prefix before
    // NuevoCliente adds its own.
    const Status key =
        Caught([&] { return WriteKey(tx, found == Found::kNone, cliente_id, v.clave); });
    if (!key.ok()) return WithPrefixUnlessBusy(key, "Error al agregar la clave del cliente: \r");
  }
  // The 64-bit id is narrowed to int for the caller.
  return static_cast<int>(cliente_id);
}

}  // namespace tarv::rest
