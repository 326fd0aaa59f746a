/*
 * Runs REST_NUEVO_CLIENTE by parsing the customer document and passing each customer in turn to
 * WriteCustomer. Each customer gets a fresh transaction, so one customer's failure undoes only its
 * own rows. The shared `transaction` and the `written` flag carry state from one customer to the
 * next. Each outcome becomes one <Clave> entry, and failures are also written to the error log.
 */
#include "restserver/writers/nuevo_cliente_method.h"

#include <vector>

#include "documents/inbound/cliente_xml.h"
#include "platform/firebird/transaction.h"
#include "platform/status/failure.h"
#include "platform/status/result.h"
#include "platform/xml/document.h"
#include "restserver/call/server_stop.h"
#include "restserver/call/text_rules.h"
#include "restserver/writers/customer_checks.h"
#include "restserver/writers/customer_values.h"
#include "restserver/writers/customer_writer.h"
#include "restserver/writers/free_fields.h"
#include "restserver/writers/write_failure.h"

namespace tarv::rest {

namespace {

namespace Cliente_XML = documents::inbound::Cliente_XML;

// Rolls back whatever an earlier customer left open, so each customer starts from nothing of the
// previous one.
void Restart(fb::Transaction& transaction) {
  if (transaction.IsActive()) transaction.Rollback();
  transaction.Start();
}

// Every value is trimmed, and the fields keep the document's order.
std::vector<FreeField> ReadFreeFields(const Cliente_XML::TXMLClienteType& cliente) {
  std::vector<FreeField> fields;
  const auto campos = cliente.Get_Campos();
  for (int i = 0; i < campos.Count(); ++i) {
    const auto campo = campos.Get_Campo(i);
    fields.push_back({TrimValue(campo.Get_Tipo()), TrimValue(campo.Get_Nombre()),
                      TrimValue(campo.Get_Valor()), TrimValue(campo.Get_Seleccionado())});
  }
  return fields;
}

// Writes one customer in the open transaction and commits it. Gives the
// trimmed key on success; the failure of a check or of the customer writer,
// or throws.
Result<std::string> WriteCustomer(fb::Transaction& transaction, const WallClock& clock,
                                  const Cliente_XML::TXMLClienteType& cliente) {
  const CustomerValues values = ReadCustomerValues(cliente);
  if (Status checks = CheckCustomer(values, CustomerChecksOf::kCustomerMethod); !checks.ok())
    return checks;
  const Result<int> cliente_id = CustomerWriter(transaction, clock).NuevoCliente(values);
  if (!cliente_id.ok()) return cliente_id.status();
  // A non-positive id counts as success with an empty key: no free fields are written and no
  // commit is made.
  if (*cliente_id <= 0) return std::string();
  const FreeFieldWriter free_fields(transaction, kCustomerFreeFields);
  // The free-field row is ensured before Write, because Write stores values for that customer id.
  free_fields.EnsureRow(*cliente_id);
  free_fields.Write(*cliente_id, ReadFreeFields(cliente));
  CommitUnlessStopped(transaction);
  return values.clave;
}

}  // namespace

std::string updateREST_NUEVO_CLIENTE(fb::Transaction& transaction, const WallClock& clock,
                                     std::string_view xml_envio, ErrorLog& log) {
  if (TrimValue(xml_envio).empty()) {
    log.Write("XML Incorrecto.");
    return "XML Incorrecto.";
  }
  xml::Document document;
  document.SetText(xml_envio);
  const auto clientes = Cliente_XML::GetClientes(document);

  std::string entries;
  bool written = false;  // a customer of this call is committed
  for (int i = 0; i < clientes.Count(); ++i) {
    // Runs before every customer, including the first, so the loop never relies on the caller's
    // transaction state.
    Restart(transaction);
    // Exceptions are turned into a status here, so a throwing customer becomes an error entry and
    // the loop continues.
    const Result<std::string> clave = [&]() -> Result<std::string> {
      try {
        return WriteCustomer(transaction, clock, clientes.Get_Cliente(i));
      } catch (const std::exception& e) {
        return StatusOf(e);
      }
    }();
    if (clave.ok()) {
      written = true;
      entries += "<Clave>" + EscapeXmlText(*clave) + "</Clave>\r";
      continue;
    }
    // Left for the server's stop: a call that has written nothing is refused as a whole.
    if (clave.status().IsStopping() && !written) throw Failure(StoppedWork());
    const std::string error = FailureText(clave.status());
    entries += "<Clave>Error " + EscapeXmlText(error) + "</Clave>\r";
    // Undoes the failed customer's rows before the log write, so the error row does not share its
    // transaction.
    if (transaction.IsActive()) transaction.Rollback();
    log.Write(error);
  }
  return "<Clientes>\r<Cliente>\r" + entries + "</Cliente>\r</Clientes>";
}

}  // namespace tarv::rest
