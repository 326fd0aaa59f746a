// The article and customer items, and how the service writes them.
#include "service/builders/article_customer_items.h"

#include <string>
#include <string_view>

#include "documents/catalogues/articulos.h"
#include "documents/catalogues/clientes.h"
#include "platform/status/failure.h"
#include "service/builders/value_forms.h"
#include "service/platform/platform_envelope.h"

namespace tarv::service::builders {

namespace {

namespace Articulos = documents::catalogues::Articulos;
namespace Clientes = documents::catalogues::Clientes;

// Each lookup query has one named parameter, and AddCliente passes that same name as the row
// column to read.
constexpr std::string_view kCitySql =
    "SELECT A.NOMBRE FROM CIUDADES A WHERE A.CIUDAD_ID = :CIUDAD_ID";
constexpr std::string_view kStateSql =
    "SELECT A.NOMBRE FROM ESTADOS A WHERE A.ESTADO_ID = :ESTADO_ID";
constexpr std::string_view kCountrySql = "SELECT A.NOMBRE FROM PAISES A WHERE A.PAIS_ID = :PAIS_ID";
// The currency and payment-terms queries are reached only through a dialect (kServiceDialect
// below), so another dialect can supply its own text.
constexpr std::string_view kCurrencySql =
    "SELECT NOMBRE \n"
    "FROM MONEDAS \n"
    "WHERE MONEDA_ID = :MONEDA_ID ";
constexpr std::string_view kPaymentTermsSql =
    "SELECT NOMBRE \n"
    "FROM CONDICIONES_PAGO \n"
    "WHERE COND_PAGO_ID = :COND_PAGO_ID ";
constexpr std::string_view kSellerSql =
    "SELECT NOMBRE \n"
    "FROM VENDEDORES \n"
    "WHERE VENDEDOR_ID = :VENDEDOR_ID ";
constexpr std::string_view kCollectorSql =
    "SELECT NOMBRE \n"
    "FROM COBRADORES \n"
    "WHERE COBRADOR_ID = :COBRADOR_ID ";
constexpr std::string_view kShippingSql =
    "SELECT A.NOMBRE FROM VIAS_EMBARQUE A WHERE A.VIA_EMBARQUE_ID = :VIA_EMBARQUE_ID";
// Fills `campos` with the free fields of one element. The Campos element is
// there even when the kind has no free fields.
void FillCampos(ItemLookups& lookups, const FreeFieldOwner& owner, int element_id,
                Articulos::TXMLCamposType campos) {
  for (const FreeField& field : lookups.FreeFields(owner, element_id)) {
    Articulos::TXMLCampoType campo = campos.Add();
    campo.Set_Tipo(field.tipo);
    campo.Set_Nombre(Raw(field.nombre));
    // A plain field gets a Valor; a list field gets one Valores entry per allowed entry plus
    // Seleccionado, and no Valor.
    if (!field.is_list) {
      campo.Set_Valor(Raw(field.valor));
      continue;
    }
    Articulos::TXMLValoresType valores = campo.Get_Valores();
    for (const std::string& entry : field.entries) valores.Add().Set_Atri(Raw(entry));
    campo.Set_Seleccionado(Raw(field.seleccionado));
  }
}

}  // namespace

// The dialect of the service's own documents: most texts escaped, the article status and the
// customer's credit limit and postal code trimmed, and the customer's Campos requested after its
// Claves.
const PayloadDialect kServiceDialect{
    .escaped = Escaped,
    .article_impuesto = Escaped,
    .article_notas = Escaped,
    .article_estatus = Trimmed,
    .article_clave_alterna = Escaped,
    .currency_sql = kCurrencySql,
    .payment_terms_sql = kPaymentTermsSql,
    .customer_email = Escaped,
    .customer_limite_credito = Trimmed,
    .customer_codigo_postal = Trimmed,
    .customer_campos_before_claves = false,
};

ArticleCustomerItems::ArticleCustomerItems(ItemLookups& lookups, CatalogueTexts& texts,
                                           const PayloadDialect& dialect)
    : lookups_(lookups), texts_(texts), dialect_(dialect) {}

void ArticleCustomerItems::AddArticulo(int articulo_id, Articulos::TXMLArticulosType articulos) {
  const ValueForm escaped = dialect_.escaped;
  // Each row yields one Articulo; with no row for the id the body never runs and nothing is
  // appended.
  for (const TextRow& main : lookups_.ArticleRows(articulo_id)) {
    // Every later lookup uses the id read from the row, not the argument.
    const int id = static_cast<int>(main.Int("ARTICULO_ID"));
    Articulos::TXMLArticuloType articulo = articulos.Add();
    articulo.Set_IdMicrosip(id);
    articulo.Set_Nombre(escaped(main.Text("NOMBRE")));
    articulo.Set_Linea(escaped(main.Text("LINEA")));
    articulo.Set_UMed(Trimmed(main.Text("UNIDAD_VENTA")));
    articulo.Set_Contenido(Trimmed(main.Text("CONTENIDO_UNIDAD_COMPRA")));
    articulo.Set_Clave(escaped(lookups_.ArticleKey(id)));
    // ES_JUEGO is compared after stripping control characters and blanks: "S" gives Rol "J", and
    // any other value, empty included, gives "N".
    articulo.Set_Rol(TrimControlAndBlank(main.Text("ES_JUEGO")) == "S" ? "J" : "N");
    // No picture row: an empty Imagen; a row without a picture: no Imagen. A picture that cannot
    // go out ends the document as the database's failures do.
    const Result<std::optional<std::string>> imagen = lookups_.ArticlePicture(id);
    // Rethrowing the lookup's status as a Failure ends the document like a database error; what
    // was appended before stays.
    if (!imagen.ok()) throw Failure(imagen.status());
    // There are three cases: no picture row gives an empty Imagen, an empty picture leaves Imagen
    // out, and otherwise the picture text is set.
    if (!*imagen) {
      articulo.Set_Imagen("");
    } else if (!(*imagen)->empty()) {
      articulo.Set_Imagen(**imagen);
    }
    const ListPrice price = lookups_.ArticleListPrice(id);
    articulo.Set_PrecioLista(Trimmed(price.precio));
    articulo.Set_Moneda(Trimmed(price.clave_fiscal));
    articulo.Set_Impuesto(dialect_.article_impuesto(lookups_.ArticleTax(id)));
    articulo.Set_Almacenable(Trimmed(main.Text("ES_ALMACENABLE")));
    articulo.Set_Notas(dialect_.article_notas(main.Text("NOTAS_VENTAS")));
    articulo.Set_Estatus(dialect_.article_estatus(main.Text("ESTATUS")));
    FillCampos(lookups_, kArticleFields, id, articulo.Get_Campos());

    // Here RolClave holds the role and ClaveAlterna the key in the dialect's form, the reverse of
    // the customer's Claves below.
    Articulos::TXMLClavesType claves = articulo.Get_Claves();
    for (const AlternateKey& key : lookups_.ArticleAlternateKeys(id)) {
      Articulos::TXMLClaveType clave = claves.Add();
      clave.Set_RolClave(Raw(key.rol_clave));
      clave.Set_ClaveAlterna(dialect_.article_clave_alterna(key.clave));
    }

    Articulos::TXMLComponentesType componentes = articulo.Get_Componentes();
    for (const Component& component : lookups_.ArticleComponents(id)) {
      Articulos::TXMLComponenteType componente = componentes.Add();
      componente.Set_ArticuloID(Raw(component.componente_id));
      componente.Set_Unidades(Raw(component.unidades));
    }
  }
}

void ArticleCustomerItems::AddCliente(int cliente_id, Clientes::TXMLClientesType clientes) {
  const ValueForm escaped = dialect_.escaped;
  // A customer lookup may return no row, and then nothing is appended for that customer.
  for (const TextRow& main : lookups_.CustomerRows(cliente_id)) {
    const int id = static_cast<int>(main.Int("CLIENTE_ID"));
    // Each catalogue name comes through texts_ for the query and this row's `param` column, and is
    // put in the dialect's escaped form.
    auto lookup = [&](std::string_view sql, std::string_view param) {
      return escaped(texts_.TextOf(sql, main, param));
    };
    Clientes::TXMLClienteType cliente = clientes.Add();
    cliente.Set_IdMicrosip(id);
    cliente.Set_Nombre(escaped(main.Text("NOMBRE")));
    cliente.Set_Contacto_uno(escaped(main.Text("CONTACTO1")));
    cliente.Set_Contacto_dos(escaped(main.Text("CONTACTO2")));
    cliente.Set_RFC(escaped(main.Text("RFC_CURP")));
    cliente.Set_Clave(escaped(lookups_.CustomerKey(id)));
    cliente.Set_Estatus(Trimmed(main.Text("ESTATUS")));
    cliente.Set_TipoCliente(escaped(main.Text("TIPO_CLIENTE")));
    cliente.Set_Zona(escaped(main.Text("ZONA_CLIENTE")));
    cliente.Set_Calle(escaped(main.Text("NOMBRE_CALLE")));
    cliente.Set_NumInt(escaped(main.Text("NUM_INTERIOR")));
    cliente.Set_NumExt(escaped(main.Text("NUM_EXTERIOR")));
    cliente.Set_Colonia(escaped(main.Text("COLONIA")));
    cliente.Set_Poblacion(escaped(main.Text("POBLACION")));
    cliente.Set_Referencia(escaped(main.Text("REFERENCIA")));
    cliente.Set_Ciudad(lookup(kCitySql, "CIUDAD_ID"));
    cliente.Set_Estado(lookup(kStateSql, "ESTADO_ID"));
    cliente.Set_Pais(lookup(kCountrySql, "PAIS_ID"));
    cliente.Set_Telefono1(escaped(main.Text("TELEFONO1")));
    cliente.Set_Telefono2(escaped(main.Text("TELEFONO2")));
    cliente.Set_Fax(escaped(main.Text("FAX")));
    cliente.Set_Email(dialect_.customer_email(main.Text("EMAIL")));
    cliente.Set_Moneda(lookup(dialect_.currency_sql, "MONEDA_ID"));
    cliente.Set_CondicionPago(lookup(dialect_.payment_terms_sql, "COND_PAGO_ID"));
    // Seller and collector are set only for a positive id; city, state, country and shipping are
    // always set.
    if (main.Int("VENDEDOR_ID") > 0) cliente.Set_Vendedor(lookup(kSellerSql, "VENDEDOR_ID"));
    if (main.Int("COBRADOR_ID") > 0) cliente.Set_Cobrador(lookup(kCollectorSql, "COBRADOR_ID"));
    cliente.Set_LimiteCredito(dialect_.customer_limite_credito(main.Text("LIMITE_CREDITO")));
    cliente.Set_CodigoPostal(dialect_.customer_codigo_postal(main.Text("CODIGO_POSTAL")));
    cliente.Set_ViaEmbarque(lookup(kShippingSql, "VIA_EMBARQUE_ID"));
    cliente.Set_Notas(escaped(main.Text("NOTAS")));

    // With the dialect's flag set, Campos is requested before Claves; otherwise it is first
    // requested by FillCampos below, after them.
    if (dialect_.customer_campos_before_claves) cliente.Get_Campos();
    // In this document RolClave carries the key and ClaveAlterna the role's name.
    Clientes::TXMLClavesType claves = cliente.Get_Claves();
    for (const AlternateKey& key : lookups_.CustomerAlternateKeys(id)) {
      Clientes::TXMLClaveType clave = claves.Add();
      clave.Set_RolClave(Raw(key.clave));
      clave.Set_ClaveAlterna(Raw(key.rol_clave));
    }
    // Free fields are looked up under the customer owner kind, so article and customer fields with
    // the same element id do not mix.
    FillCampos(lookups_, kCustomerFields, id, cliente.Get_Campos());
  }
}

}  // namespace tarv::service::builders
