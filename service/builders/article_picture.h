#ifndef TARV_SERVICE_BUILDERS_ARTICLE_PICTURE_H_
#define TARV_SERVICE_BUILDERS_ARTICLE_PICTURE_H_

#include <optional>
#include <string>

#include "platform/firebird/transaction.h"
#include "platform/status/result.h"

namespace tarv::service::builders {

// The detail of a stored picture that cannot go out as the article's JPEG picture. The failure's
// message tells which article and why, and is the whole error text of its document.
struct PictureProblem {
  int articulo_id = 0;
};

// The first stored picture of an article (the lowest IMAGEN_ARTICULO_ID), as
// Base64 text made in memory; no file is written.
//   - nullopt: the article has no picture row;
//   - "": the row holds no picture;
//   - otherwise the Base64 text of the stored JPEG bytes.
// Refused (kRefused, with a PictureProblem) when the stored bytes are not a JPEG picture that
// decodes. Throws fb::Error when the database fails.
Result<std::optional<std::string>> GuardarImagen(fb::Transaction& read, int articulo_id);

// The same from the stored bytes of the first picture (nullopt: the article has no picture row).
Result<std::optional<std::string>> PictureBase64(int articulo_id,
                                                 const std::optional<std::string>& stored);

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_ARTICLE_PICTURE_H_
