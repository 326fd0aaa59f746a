// The article and customer items, and how the service writes them.
#include "service/builders/article_customer_items.h"

#include <string>
#include <string_view>

#include "configurator/documents/articulos.h"
#include "configurator/documents/clientes.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "service/builders/article_picture.h"
#include "service/builders/lookup.h"
#include "service/builders/value_forms.h"
#include "service/platform_envelope.h"

namespace tarv::service::builders {

namespace {

namespace Articulos = configurator::Articulos;
namespace Clientes = configurator::Clientes;

constexpr std::string_view kArticleSql =
    "SELECT A.ES_JUEGO, A.ARTICULO_ID, A.NOMBRE, A.UNIDAD_VENTA, A.CONTENIDO_UNIDAD_COMPRA, \n"
    "A.ES_ALMACENABLE, A.NOTAS_VENTAS, L.NOMBRE LINEA, A.ESTATUS \n"
    "FROM ARTICULOS A  \n"
    "LEFT JOIN LINEAS_ARTICULOS L ON (A.LINEA_ARTICULO_ID = L.LINEA_ARTICULO_ID) \n"
    "WHERE (A.ARTICULO_ID = :ARTICULO_ID) ";
constexpr std::string_view kArticleKeySql =
    "SELECT A.CLAVE_ARTICULO FROM CLAVES_ARTICULOS A WHERE A.ARTICULO_ID = :ARTICULO_ID AND A.ROL_CLAVE_ART_ID = 17";
constexpr std::string_view kListPriceSql =
    "SELECT A.PRECIO, B.CLAVE_FISCAL \n"
    "FROM PRECIOS_ARTICULOS A \n"
    "INNER JOIN MONEDAS B ON (B.MONEDA_ID = A.MONEDA_ID) \n"
    "WHERE A.ARTICULO_ID = :ARTICULO_ID \n"
    "AND A.PRECIO_EMPRESA_ID = 42 \n"
    "ORDER BY A.PRECIO_ARTICULO_ID ";
constexpr std::string_view kTaxSql =
    "SELECT FIRST 1 B.NOMBRE \n"
    "FROM IMPUESTOS_ARTICULOS A \n"
    "INNER JOIN IMPUESTOS B ON (B.IMPUESTO_ID = A.IMPUESTO_ID) \n"
    "WHERE A.ARTICULO_ID = :ARTICULO_ID ";
constexpr std::string_view kArticleAlternateKeysSql =
    "SELECT A.CLAVE_ARTICULO, B.NOMBRE ROL_CLAVE \n"
    "FROM CLAVES_ARTICULOS A \n"
    "INNER JOIN ROLES_CLAVES_ARTICULOS B ON (A.ROL_CLAVE_ART_ID = B.ROL_CLAVE_ART_ID) \n"
    "WHERE A.ARTICULO_ID = :ARTICULO_ID \n"
    "AND A.ROL_CLAVE_ART_ID <> 17  ";
constexpr std::string_view kComponentsSql =
    "SELECT COMPONENTE_ID, UNIDADES \n"
    "FROM LISTA_COMPONENTES(:ARTICULO_ID, 'N') ";

constexpr std::string_view kCustomerSql =
    "SELECT A.CLIENTE_ID, A.NOMBRE, A.NOTAS, A.CONTACTO1, A.CONTACTO2, B.RFC_CURP, C.NOMBRE TIPO_CLIENTE, "
    "A.ESTATUS, C.NOMBRE TIPO_CLIENTE, \n"
    "D.NOMBRE ZONA_CLIENTE, B.CALLE, B.COLONIA, B.TELEFONO1, B.TELEFONO2, B.FAX, B.EMAIL, \n"
    "B.CIUDAD_ID, B.ESTADO_ID, B.PAIS_ID, A.LIMITE_CREDITO, A.MONEDA_ID,  A.COND_PAGO_ID, A.COBRADOR_ID, "
    "A.VENDEDOR_ID, \n"
    "B.CODIGO_POSTAL, B.VIA_EMBARQUE_ID, B.NOMBRE_CALLE, B.NUM_EXTERIOR, B.NUM_INTERIOR, B.POBLACION, "
    "B.REFERENCIA \n"
    "FROM CLIENTES A \n"
    "INNER JOIN DIRS_CLIENTES B ON (B.CLIENTE_ID = A.CLIENTE_ID AND B.ES_DIR_PPAL = 'S') \n"
    "INNER JOIN TIPOS_CLIENTES C ON (C.TIPO_CLIENTE_ID = A.TIPO_CLIENTE_ID) \n"
    "LEFT JOIN ZONAS_CLIENTES D ON (D.ZONA_CLIENTE_ID = A.ZONA_CLIENTE_ID) \n"
    "WHERE A.CLIENTE_ID = :CLIENTE_ID ";
constexpr std::string_view kCustomerKeySql =
    "SELECT A.CLAVE_CLIENTE FROM CLAVES_CLIENTES A WHERE A.CLIENTE_ID = :CLIENTE_ID AND A.ROL_CLAVE_CLI_ID = 2";
constexpr std::string_view kCitySql = "SELECT A.NOMBRE FROM CIUDADES A WHERE A.CIUDAD_ID = :CIUDAD_ID";
constexpr std::string_view kStateSql = "SELECT A.NOMBRE FROM ESTADOS A WHERE A.ESTADO_ID = :ESTADO_ID";
constexpr std::string_view kCountrySql = "SELECT A.NOMBRE FROM PAISES A WHERE A.PAIS_ID = :PAIS_ID";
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
constexpr std::string_view kCustomerAlternateKeysSql =
    "SELECT A.CLAVE_CLIENTE, B.NOMBRE ROL_CLAVE \n"
    "FROM CLAVES_CLIENTES A \n"
    "INNER JOIN ROLES_CLAVES_CLIENTES B ON (A.ROL_CLAVE_CLI_ID = B.ROL_CLAVE_CLI_ID) \n"
    "WHERE A.CLIENTE_ID = :CLIENTE_ID \n"
    "AND A.ROL_CLAVE_CLI_ID <> 2  ";

// Fills `campos` with the free fields of one element. The Campos element is
// there even when the kind has no free fields.
void FillCampos(FreeFieldReader& free_fields, const FreeFieldOwner& owner, int element_id,
                Articulos::TXMLCamposType campos) {
  for (const FreeField& field : free_fields.Read(owner, element_id)) {
    Articulos::TXMLCampoType campo = campos.Add();
    campo.Set_Tipo(field.tipo);
    campo.Set_Nombre(Raw(field.nombre));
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

const PayloadDialect kServiceDialect{
    .escaped = Escaped,
    .article_sql = kArticleSql,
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

ArticleCustomerItems::ArticleCustomerItems(fb::Transaction& read, CatalogueTexts& texts,
                                           FreeFieldReader& free_fields, const PayloadDialect& dialect)
    : read_(read), texts_(texts), free_fields_(free_fields), dialect_(dialect) {}

void ArticleCustomerItems::AddArticulo(int articulo_id, Articulos::TXMLArticulosType articulos) {
  const ValueForm escaped = dialect_.escaped;
  fb::Statement main(read_, dialect_.article_sql);
  main.SetInt("ARTICULO_ID", articulo_id);
  main.Open();
  while (main.Fetch()) {
    const int id = static_cast<int>(main.GetInt("ARTICULO_ID"));
    Articulos::TXMLArticuloType articulo = articulos.Add();
    articulo.Set_IdMicrosip(id);
    articulo.Set_Nombre(escaped(main.GetText("NOMBRE")));
    articulo.Set_Linea(escaped(main.GetText("LINEA")));
    articulo.Set_UMed(Trimmed(main.GetText("UNIDAD_VENTA")));
    articulo.Set_Contenido(Trimmed(main.GetText("CONTENIDO_UNIDAD_COMPRA")));
    articulo.Set_Clave(escaped(FirstText(read_, kArticleKeySql, "ARTICULO_ID", id)));
    articulo.Set_Rol(TrimControlAndBlank(main.GetText("ES_JUEGO")) == "S" ? "J" : "N");
    // No picture row: an empty Imagen; a row without a picture: no Imagen.
    const std::optional<std::string> imagen = GuardarImagen(read_, id);
    if (!imagen) {
      articulo.Set_Imagen("");
    } else if (!imagen->empty()) {
      articulo.Set_Imagen(*imagen);
    }
    fb::Statement price(read_, kListPriceSql);
    price.SetInt("ARTICULO_ID", id);
    std::string precio;
    std::string moneda;
    fb::ReadFirstRow(price, [&](const fb::Statement& row) {
      precio = Trimmed(row.GetText("PRECIO"));
      moneda = Trimmed(row.GetText("CLAVE_FISCAL"));
    });
    articulo.Set_PrecioLista(precio);
    articulo.Set_Moneda(moneda);
    articulo.Set_Impuesto(dialect_.article_impuesto(FirstText(read_, kTaxSql, "ARTICULO_ID", id)));
    articulo.Set_Almacenable(Trimmed(main.GetText("ES_ALMACENABLE")));
    articulo.Set_Notas(dialect_.article_notas(main.GetText("NOTAS_VENTAS")));
    articulo.Set_Estatus(dialect_.article_estatus(main.GetText("ESTATUS")));
    FillCampos(free_fields_, kArticleFields, id, articulo.Get_Campos());

    Articulos::TXMLClavesType claves = articulo.Get_Claves();
    fb::Statement keys(read_, kArticleAlternateKeysSql);
    keys.SetInt("ARTICULO_ID", id);
    keys.Open();
    while (keys.Fetch()) {
      Articulos::TXMLClaveType clave = claves.Add();
      clave.Set_RolClave(Raw(keys.GetText("ROL_CLAVE")));
      clave.Set_ClaveAlterna(dialect_.article_clave_alterna(keys.GetText("CLAVE_ARTICULO")));
    }

    Articulos::TXMLComponentesType componentes = articulo.Get_Componentes();
    fb::Statement components(read_, kComponentsSql);
    components.SetInt("ARTICULO_ID", id);
    components.Open();
    while (components.Fetch()) {
      Articulos::TXMLComponenteType componente = componentes.Add();
      componente.Set_ArticuloID(Raw(components.GetText("COMPONENTE_ID")));
      componente.Set_Unidades(Raw(components.GetText("UNIDADES")));
    }
  }
}

void ArticleCustomerItems::AddCliente(int cliente_id, Clientes::TXMLClientesType clientes) {
  const ValueForm escaped = dialect_.escaped;
  fb::Statement main(read_, kCustomerSql);
  main.SetInt("CLIENTE_ID", cliente_id);
  main.Open();
  while (main.Fetch()) {
    const int id = static_cast<int>(main.GetInt("CLIENTE_ID"));
    auto lookup = [&](std::string_view sql, std::string_view param) {
      return escaped(texts_.TextOf(sql, main, param));
    };
    Clientes::TXMLClienteType cliente = clientes.Add();
    cliente.Set_IdMicrosip(id);
    cliente.Set_Nombre(escaped(main.GetText("NOMBRE")));
    cliente.Set_Contacto_uno(escaped(main.GetText("CONTACTO1")));
    cliente.Set_Contacto_dos(escaped(main.GetText("CONTACTO2")));
    cliente.Set_RFC(escaped(main.GetText("RFC_CURP")));
    cliente.Set_Clave(escaped(FirstText(read_, kCustomerKeySql, "CLIENTE_ID", id)));
    cliente.Set_Estatus(Trimmed(main.GetText("ESTATUS")));
    cliente.Set_TipoCliente(escaped(main.GetText("TIPO_CLIENTE")));
    cliente.Set_Zona(escaped(main.GetText("ZONA_CLIENTE")));
    cliente.Set_Calle(escaped(main.GetText("NOMBRE_CALLE")));
    cliente.Set_NumInt(escaped(main.GetText("NUM_INTERIOR")));
    cliente.Set_NumExt(escaped(main.GetText("NUM_EXTERIOR")));
    cliente.Set_Colonia(escaped(main.GetText("COLONIA")));
    cliente.Set_Poblacion(escaped(main.GetText("POBLACION")));
    cliente.Set_Referencia(escaped(main.GetText("REFERENCIA")));
    cliente.Set_Ciudad(lookup(kCitySql, "CIUDAD_ID"));
    cliente.Set_Estado(lookup(kStateSql, "ESTADO_ID"));
    cliente.Set_Pais(lookup(kCountrySql, "PAIS_ID"));
    cliente.Set_Telefono1(escaped(main.GetText("TELEFONO1")));
    cliente.Set_Telefono2(escaped(main.GetText("TELEFONO2")));
    cliente.Set_Fax(escaped(main.GetText("FAX")));
    cliente.Set_Email(dialect_.customer_email(main.GetText("EMAIL")));
    cliente.Set_Moneda(lookup(dialect_.currency_sql, "MONEDA_ID"));
    cliente.Set_CondicionPago(lookup(dialect_.payment_terms_sql, "COND_PAGO_ID"));
    if (main.GetInt("VENDEDOR_ID") > 0) cliente.Set_Vendedor(lookup(kSellerSql, "VENDEDOR_ID"));
    if (main.GetInt("COBRADOR_ID") > 0) cliente.Set_Cobrador(lookup(kCollectorSql, "COBRADOR_ID"));
    cliente.Set_LimiteCredito(dialect_.customer_limite_credito(main.GetText("LIMITE_CREDITO")));
    cliente.Set_CodigoPostal(dialect_.customer_codigo_postal(main.GetText("CODIGO_POSTAL")));
    cliente.Set_ViaEmbarque(lookup(kShippingSql, "VIA_EMBARQUE_ID"));
    cliente.Set_Notas(escaped(main.GetText("NOTAS")));

    if (dialect_.customer_campos_before_claves) cliente.Get_Campos();
    // In this document RolClave carries the key and ClaveAlterna the role's name.
    Clientes::TXMLClavesType claves = cliente.Get_Claves();
    fb::Statement keys(read_, kCustomerAlternateKeysSql);
    keys.SetInt("CLIENTE_ID", id);
    keys.Open();
    while (keys.Fetch()) {
      Clientes::TXMLClaveType clave = claves.Add();
      clave.Set_RolClave(Raw(keys.GetText("CLAVE_CLIENTE")));
      clave.Set_ClaveAlterna(Raw(keys.GetText("ROL_CLAVE")));
    }
    FillCampos(free_fields_, kCustomerFields, id, cliente.Get_Campos());
  }
}

}  // namespace tarv::service::builders
