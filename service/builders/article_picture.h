#ifndef TARV_SERVICE_BUILDERS_ARTICLE_PICTURE_H_
#define TARV_SERVICE_BUILDERS_ARTICLE_PICTURE_H_

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/firebird/transaction.h"

namespace tarv::service::builders {

// A stored picture that cannot go out as the article's JPEG picture; what()
// tells which article and why, as the whole error text of its document.
class PictureError : public std::runtime_error {
 public:
  explicit PictureError(const std::string& message) : std::runtime_error(message) {}
};

// The first stored picture of an article (the lowest IMAGEN_ARTICULO_ID), as
// Base64 text made in memory; no file is written.
//   - nullopt: the article has no picture row;
//   - "": the row holds no picture;
//   - otherwise the Base64 text of the stored JPEG bytes.
// Throws PictureError when the stored bytes are not a JPEG picture that
// decodes, and fb::Error when the database fails.
std::optional<std::string> GuardarImagen(fb::Transaction& read, int articulo_id);

// The same from the stored bytes of the first picture (nullopt: the article has no picture row).
std::optional<std::string> PictureBase64(int articulo_id, const std::optional<std::string>& stored);

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_ARTICLE_PICTURE_H_
