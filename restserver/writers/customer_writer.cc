#include "restserver/writers/customer_writer.h"

#include <stdexcept>

#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"
#include "platform/status/failure.h"
#include "restserver/call/text_rules.h"
#include "restserver/writers/sql_values.h"
#include "restserver/writers/value_formats.h"

namespace tarv::rest {

namespace {

// A geographic catalogue that gets a row for a name the ERP lacks.
struct Place {
  const char* lookup_sql;
  const char* insert_sql;
  const char* id_column;
  const char* parent_column;  // nullptr for countries
  bool has_abbreviation;      // NOMBRE_ABREV: the first 9 characters of the name
  const char* failure_text;
};

constexpr Place kCountry{
    "SELECT PAIS_ID \nFROM PAISES \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ",
    "INSERT INTO PAISES (PAIS_ID, NOMBRE, NOMBRE_ABREV, ES_PREDET, USUARIO_CREADOR, FECHA_HORA_CREACION, "
    "USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF)\nVALUES (:PAIS_ID, :NOMBRE, :NOMBRE_ABREV, 'N', 'SYSDBA', 'NOW', "
    "'SYSDBA', 'NOW')",
    "PAIS_ID",
    nullptr,
    true,
    "Error al crear el país"};

constexpr Place kState{
    "SELECT ESTADO_ID \nFROM ESTADOS \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ",
    "INSERT INTO ESTADOS (ESTADO_ID, NOMBRE, NOMBRE_ABREV, ES_PREDET, PAIS_ID, USUARIO_CREADOR, "
    "FECHA_HORA_CREACION, USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF)\nVALUES (:ESTADO_ID, :NOMBRE, :NOMBRE_ABREV, "
    "'N', :PAIS_ID, 'SYSDBA', 'NOW', 'SYSDBA', 'NOW')",
    "ESTADO_ID",
    "PAIS_ID",
    true,
    "Error al crear el estado"};

constexpr Place kCity{
    "SELECT CIUDAD_ID \nFROM CIUDADES \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ",
    "INSERT INTO CIUDADES (CIUDAD_ID, NOMBRE, ES_PREDET, ESTADO_ID, USUARIO_CREADOR, FECHA_HORA_CREACION, "
    "USUARIO_ULT_MODIF, FECHA_HORA_ULT_MODIF)\nVALUES (:CIUDAD_ID, :NOMBRE, 'N', :ESTADO_ID, 'SYSDBA', 'NOW', "
    "'SYSDBA', 'NOW')",
    "CIUDAD_ID",
    "ESTADO_ID",
    false,
    "Error al crear la ciudad"};

// A catalogue found by name that the customer must name.
struct RequiredCatalogue {
  const char* sql;
  const char* id_column;
  const char* missing_text;
};

constexpr RequiredCatalogue kCurrency{
    "SELECT MONEDA_ID \nFROM MONEDAS \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ", "MONEDA_ID",
    "La moneda no fue encontrada en Microsip."};
constexpr RequiredCatalogue kPaymentTerms{
    "SELECT COND_PAGO_ID \nFROM CONDICIONES_PAGO \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ",
    "COND_PAGO_ID", "La condición de pago no fue encontrada en Microsip."};
constexpr RequiredCatalogue kSeller{
    "SELECT VENDEDOR_ID \nFROM VENDEDORES \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ", "VENDEDOR_ID",
    "El vendedor no fue encontrado en Microsip."};
constexpr RequiredCatalogue kCollector{
    "SELECT COBRADOR_ID \nFROM COBRADORES \nWHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ", "COBRADOR_ID",
    "El cobrador no fue encontrada en Microsip."};

fb::Timestamp ToTimestamp(const LocalTime& t) {
  return fb::Timestamp{{t.year, t.month, t.day}, {t.hour, t.minute, t.second, t.millisecond * 10}};
}

// Runs `step`; a failure other than a busy database comes out as
// `prefix` + its message.
template <class Step>
auto WithFailurePrefix(const std::string& prefix, Step step) {
  try {
    return step();
  } catch (const std::exception& e) {
    if (StatusOf(e).IsBusy()) throw;
    throw std::runtime_error(prefix + e.what());
  }
}

std::int64_t FindOrCreatePlace(fb::Transaction& tx, const Place& place, const std::string& name,
                               std::int64_t parent_id) {
  std::int64_t id = FirstInt(tx, place.lookup_sql, {{"NOMBRE", name}}, place.id_column);
  if (id != 0 || name.empty()) return id;
  return WithFailurePrefix(place.failure_text, [&] {
    const std::int64_t new_id = NewDoctoId(tx);
    fb::Statement insert(tx, place.insert_sql);
    Bind(insert, {{place.id_column, new_id}, {"NOMBRE", name}});
    if (place.has_abbreviation) Bind(insert, {{"NOMBRE_ABREV", FirstCharacters(name, 9)}});
    if (place.parent_column != nullptr) Bind(insert, {{place.parent_column, parent_id}});
    insert.Execute();
    return new_id;
  });
}

std::int64_t FindRequired(fb::Transaction& tx, const RequiredCatalogue& catalogue,
                          const std::string& name) {
  const std::int64_t id = FirstInt(tx, catalogue.sql, {{"NOMBRE", name}}, catalogue.id_column);
  if (id == 0) throw std::runtime_error(catalogue.missing_text);
  return id;
}

// The ids a customer row and its address refer to.
struct CustomerRefs {
  std::int64_t pais_id = 0;
  std::int64_t estado_id = 0;
  std::int64_t ciudad_id = 0;
  std::int64_t tipo_cliente_id = 0;
  std::int64_t moneda_id = 0;
  std::int64_t cond_pago_id = 0;
  std::int64_t vendedor_id = 0;
  std::int64_t cobrador_id = 0;
  double limite_credito = 0;
  std::int64_t zona_cliente_id = 0;
  std::int64_t via_embarque_id = 0;
};

constexpr char kInsertAddress[] =
    "INSERT INTO DIRS_CLIENTES (DIR_CLI_ID, CLIENTE_ID, NOMBRE_CONSIG, CALLE, NOMBRE_CALLE, NUM_EXTERIOR, "
    "NUM_INTERIOR, COLONIA, POBLACION, REFERENCIA, CIUDAD_ID, ESTADO_ID, PAIS_ID, CODIGO_POSTAL, TELEFONO1, "
    "TELEFONO2, FAX, EMAIL, RFC_CURP, CONTACTO, VIA_EMBARQUE_ID, ES_DIR_PPAL, USAR_PARA_ENVIOS, "
    "USAR_PARA_FACTURAR, GLN)\nVALUES (:DIR_CLI_ID, :CLIENTE_ID, :NOMBRE_CONSIG, :CALLE, :NOMBRE_CALLE, "
    ":NUM_EXTERIOR, :NUM_INTERIOR, :COLONIA, :POBLACION, :REFERENCIA, :CIUDAD_ID, :ESTADO_ID, :PAIS_ID, "
    ":CODIGO_POSTAL, :TELEFONO1, :TELEFONO2, :FAX, :EMAIL, :RFC_CURP, '', :VIA_EMBARQUE_ID, 'S', 'S', 'S', NULL)";

constexpr char kUpdateAddress[] =
    "UPDATE DIRS_CLIENTES SET CALLE = :CALLE, NOMBRE_CALLE = :NOMBRE_CALLE, NUM_EXTERIOR = :NUM_EXTERIOR, "
    "NUM_INTERIOR = :NUM_INTERIOR, COLONIA = :COLONIA, POBLACION = :POBLACION, REFERENCIA = :REFERENCIA, "
    "CIUDAD_ID = :CIUDAD_ID, ESTADO_ID = :ESTADO_ID, PAIS_ID = :PAIS_ID, CODIGO_POSTAL = :CODIGO_POSTAL, "
    "TELEFONO1 = :TELEFONO1, TELEFONO2 = :TELEFONO2, FAX = :FAX, EMAIL = :EMAIL, RFC_CURP = :RFC_CURP, "
    "CONTACTO = '', VIA_EMBARQUE_ID = :VIA_EMBARQUE_ID\nWHERE (DIR_CLI_ID = :DIR_CLI_ID)";

// Inserts (`insert`) or updates the principal address `dir_cli_id`.
void WriteAddress(fb::Transaction& tx, bool insert, std::int64_t dir_cli_id,
                  std::int64_t cliente_id, const CustomerValues& v, const CustomerRefs& refs) {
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
  if (insert)
    Bind(statement,
         {{"CLIENTE_ID", cliente_id}, {"NOMBRE_CONSIG", std::string("Dirección principal")}});
  statement.Execute();
}

void InsertKey(fb::Transaction& tx, std::int64_t cliente_id, const std::string& clave) {
  ExecuteSql(
      tx,
      "INSERT INTO CLAVES_CLIENTES (CLAVE_CLIENTE_ID, CLAVE_CLIENTE, CLIENTE_ID, ROL_CLAVE_CLI_ID)\n"
      "VALUES (:CLAVE_CLIENTE_ID, :CLAVE_CLIENTE, :CLIENTE_ID, 2)",
      {{"CLAVE_CLIENTE_ID", std::int64_t{NewDoctoId(tx)}},
       {"CLAVE_CLIENTE", clave},
       {"CLIENTE_ID", cliente_id}});
}

}  // namespace

std::string JoinedAddress(const CustomerValues& v) {
  return v.calle + " " + v.num_int + " " + v.num_ext + "\r\n" + v.colonia + ", " + v.poblacion +
         "\r\n" + v.referencia + "\r\n";
}

CustomerWriter::CustomerWriter(fb::Transaction& transaction, const WallClock& clock)
    : transaction_(transaction), clock_(clock) {}

Result<int> CustomerWriter::NuevoCliente(const CustomerValues& values) const {
  try {
    return Write(values);
  } catch (const std::exception& e) {
    const Status failure = StatusOf(e);
    return failure.IsBusy() ? failure : failure.WithPrefix("Error al generar el cliente: \r");
  }
}

int CustomerWriter::Write(const CustomerValues& v) const {
  fb::Transaction& tx = transaction_;

  enum class Found { kNone, kByKey, kByName };
  Found found = Found::kNone;
  std::int64_t cliente_id = FirstInt(
      tx, "SELECT CLAVE_CLIENTE_ID, CLIENTE_ID FROM CLAVES_CLIENTES WHERE CLAVE_CLIENTE = :CLAVE ",
      {{"CLAVE", v.clave}}, "CLIENTE_ID");
  if (cliente_id != 0) {
    found = Found::kByKey;
  } else {
    cliente_id =
        FirstInt(tx, "SELECT CLIENTE_ID FROM CLIENTES WHERE UPPER(NOMBRE) = UPPER(:NOMBRE) ",
                 {{"NOMBRE", v.nombre}}, "CLIENTE_ID");
    if (cliente_id != 0) found = Found::kByName;
  }

  CustomerRefs refs;
  refs.pais_id = FindOrCreatePlace(tx, kCountry, v.pais, 0);
  refs.estado_id = FindOrCreatePlace(tx, kState, v.estado, refs.pais_id);
  refs.ciudad_id = FindOrCreatePlace(tx, kCity, v.ciudad, refs.estado_id);
  refs.tipo_cliente_id = FirstInt(
      tx, "SELECT TIPO_CLIENTE_ID FROM TIPOS_CLIENTES WHERE UPPER(NOMBRE) = UPPER(:NOMBRE)",
      {{"NOMBRE", v.tipo_cliente}}, "TIPO_CLIENTE_ID");
  refs.moneda_id = FindRequired(tx, kCurrency, v.moneda);
  refs.cond_pago_id = FindRequired(tx, kPaymentTerms, v.condicion_pago);
  if (!v.vendedor.empty()) refs.vendedor_id = FindRequired(tx, kSeller, v.vendedor);
  if (!v.cobrador.empty()) refs.cobrador_id = FindRequired(tx, kCollector, v.cobrador);
  refs.limite_credito = ParseDecimal(v.limite_credito).value_or(0);
  refs.zona_cliente_id = FirstInt(
      tx, "SELECT ZONA_CLIENTE_ID \nFROM ZONAS_CLIENTES \nWHERE UPPER(NOMBRE) = UPPER(:NOMNRE) ",
      {{"NOMNRE", v.zona}}, "ZONA_CLIENTE_ID");
  refs.via_embarque_id =
      FirstInt(tx, "SELECT A.VIA_EMBARQUE_ID FROM VIAS_EMBARQUE A WHERE A.NOMBRE = :NOMBRE",
               {{"NOMBRE", v.via_embarque}}, "VIA_EMBARQUE_ID");

  const fb::Timestamp now = ToTimestamp(clock_.Now());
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
    const std::int64_t dir_cli_id =
        FirstInt(tx,
                 "SELECT DIR_CLI_ID \nFROM DIRS_CLIENTES \nWHERE UPPER(ES_DIR_PPAL) = UPPER('S') \n"
                 "AND CLIENTE_ID = :CLIENTE_ID ",
                 {{"CLIENTE_ID", cliente_id}}, "DIR_CLI_ID");
    const bool insert = dir_cli_id == 0;
    WriteAddress(tx, insert, insert ? NewDoctoId(tx) : dir_cli_id, cliente_id, v, refs);
  } else {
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
    WriteAddress(tx, true, NewDoctoId(tx), cliente_id, v, refs);
  }

  if (!v.clave.empty() && found != Found::kByKey) {
    WithFailurePrefix("Error al agregar la clave del cliente: \r", [&] {
      if (found == Found::kNone) {
        const std::int64_t in_use = FirstInt(
            tx,
            "SELECT CLAVE_CLIENTE_ID \nFROM CLAVES_CLIENTES \nWHERE UPPER(CLAVE_CLIENTE) = UPPER(:CLAVE_CLIENTE) ",
            {{"CLAVE_CLIENTE", v.clave}}, "CLAVE_CLIENTE_ID");
        if (in_use > 0) throw std::runtime_error("La clave asignada ya se encuentra en uso");
        InsertKey(tx, cliente_id, v.clave);
        return;
      }
      const std::int64_t key_id = FirstInt(
          tx,
          "SELECT CLAVE_CLIENTE_ID \nFROM CLAVES_CLIENTES \nWHERE ROL_CLAVE_CLI_ID = 2 \nAND CLIENTE_ID = :CLIENTE_ID ",
          {{"CLIENTE_ID", cliente_id}}, "CLAVE_CLIENTE_ID");
      if (key_id < 1) {
        InsertKey(tx, cliente_id, v.clave);
      } else {
        ExecuteSql(
            tx,
            "UPDATE CLAVES_CLIENTES \nSET CLAVE_CLIENTE = :CLAVE_CLIENTE \nWHERE (CLIENTE_ID = :CLIENTE_ID) \n"
            "AND (ROL_CLAVE_CLI_ID = 2) ",
            {{"CLAVE_CLIENTE", v.clave}, {"CLIENTE_ID", cliente_id}});
      }
    });
  }
  return static_cast<int>(cliente_id);
}

}  // namespace tarv::rest
