/*
 * Builds the documents of the send cycles inside one shared frame. Each Build* fills an XML
 * document through ArticleCustomerItems, and Build turns an exception into a returned Status,
 * clears the per-cycle caches and restarts the read transaction. The caches are chained: catalogue
 * texts feed the free fields, which feed the lookups used by the items.
 */
#include "service/builders/builders.h"

#include <exception>
#include <utility>

#include "documents/catalogues/articulos.h"
#include "documents/catalogues/clientes.h"
#include "platform/status/failure.h"
#include "service/platform/platform_envelope.h"

namespace tarv::service::builders {

// Members are built in declaration order and each one takes the member before it, so that order in
// the header must stay as it is.
Builders::Builders(fb::Transaction& read, std::function<void()> restart_read)
    : read_(read),
      restart_read_(std::move(restart_read)),
      catalogue_texts_(read),
      free_fields_(read, catalogue_texts_),
      lookups_(read, free_fields_),
      article_customer_items_(lookups_, catalogue_texts_, kServiceDialect) {}

void Builders::BeginCycle() { ForgetKeptValues(); }

void Builders::ForgetKeptValues() {
  catalogue_texts_.Forget();
  free_fields_.Forget();
}

Result<std::string> Builders::Build(const std::function<std::string()>& fill) {
  Status failure;
  try {
    const std::string text = fill();
    return std::string(TrimControlAndBlank(text));
  } catch (const std::exception& e) {
    failure = StatusOf(e);
  }
  // What was kept may be what failed.
  ForgetKeptValues();
  try {
    // This runs only after the caches are cleared, so the next element reads everything afresh in
    // the new transaction.
    restart_read_();
  } catch (const std::exception&) {
    // The build's own failure is the one to report; a broken connection
    // shows again on the next tick's connect.
  }
  return failure;
}

Result<std::string> Builders::BuildArticulos(int articulo_id) {
  return Build([&] {
    xml::Document doc;
    // Starting from the empty root means an article that yields no items still gives a well-formed
    // empty "Articulos" document.
    doc.SetText("<Articulos></Articulos>");
    article_customer_items_.AddArticulo(articulo_id,
                                        documents::catalogues::Articulos::GetArticulos(doc));
    return doc.Text();
  });
}

Result<std::string> Builders::BuildClientes(int cliente_id) {
  return Build([&] {
    xml::Document doc;
    doc.SetText("<Clientes></Clientes>");
    article_customer_items_.AddCliente(cliente_id,
                                       documents::catalogues::Clientes::GetClientes(doc));
    return doc.Text();
  });
}

}  // namespace tarv::service::builders
