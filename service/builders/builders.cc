#include "service/builders/builders.h"

#include <exception>
#include <utility>

#include "documents/catalogues/articulos.h"
#include "documents/catalogues/clientes.h"
#include "service/platform_envelope.h"

namespace tarv::service::builders {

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

std::string Builders::Build(std::string& error, const std::function<std::string()>& fill) {
  try {
    const std::string text = fill();
    error.clear();
    return std::string(TrimControlAndBlank(text));
  } catch (const std::exception& e) {
    error = e.what();
  }
  // What was kept may be what failed.
  ForgetKeptValues();
  try {
    restart_read_();
  } catch (const std::exception&) {
    // The build's own failure is the one to report; a broken connection
    // shows again on the next tick's connect.
  }
  return {};
}

std::string Builders::EnviarArticulo(int articulo_id, std::string& error) {
  return Build(error, [&] {
    xml::Document doc;
    doc.SetText("<Articulos></Articulos>");
    article_customer_items_.AddArticulo(articulo_id, documents::catalogues::Articulos::GetArticulos(doc));
    return doc.Text();
  });
}

std::string Builders::EnviarCliente(int cliente_id, std::string& error) {
  return Build(error, [&] {
    xml::Document doc;
    doc.SetText("<Clientes></Clientes>");
    article_customer_items_.AddCliente(cliente_id, documents::catalogues::Clientes::GetClientes(doc));
    return doc.Text();
  });
}

}  // namespace tarv::service::builders
