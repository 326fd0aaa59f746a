/*
 * Turns an article's first stored picture into Base64 text. GuardarImagen reads the raw bytes in
 * the caller's read transaction and hands them to PictureBase64. PictureBase64 keeps three
 * outcomes apart (no row, empty bytes, picture bytes) and refuses bytes that CheckJpeg does not
 * find to be a decodable JPEG.
 */
#include "service/builders/article_picture.h"

#include <string_view>

#include "common/base64.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "service/builders/jpeg_check.h"
#include "service/builders/lookup.h"

namespace tarv::service::builders {

namespace {

// The lowest IMAGEN_ARTICULO_ID wins, so the same picture comes out each time while the rows are
// unchanged.
constexpr std::string_view kFirstPictureSql =
    "SELECT FIRST 1 A.IMAGEN\n"
    "FROM IMAGENES_ARTICULOS A\n"
    "WHERE A.ARTICULO_ID = :ARTICULO_ID \n"
    "ORDER BY A.IMAGEN_ARTICULO_ID ";

}  // namespace

Result<std::optional<std::string>> GuardarImagen(fb::Transaction& read, int articulo_id) {
  fb::Statement picture(read, kFirstPictureSql);
  picture.SetInt("ARTICULO_ID", articulo_id);
  std::optional<std::string> stored;
  // stored stays nullopt unless a row is read, which is how PictureBase64 tells "no picture row"
  // apart from an empty one.
  fb::ReadFirstRow(picture, [&](const fb::Statement& row) { stored = row.GetBinary("IMAGEN"); });
  return PictureBase64(articulo_id, stored);
}

Result<std::optional<std::string>> PictureBase64(int articulo_id,
                                                 const std::optional<std::string>& stored) {
  if (!stored) return std::optional<std::string>();
  if (stored->empty()) return std::optional<std::string>("");
  // The check runs before any encoding, so refused bytes are never turned into Base64 text.
  const JpegCheck check = CheckJpeg(*stored);
  const std::string picture = "La imagen del artículo " + std::to_string(articulo_id);
  switch (check.outcome) {
    case JpegCheck::Outcome::kNotJpeg:
      return Status::Refused(picture + " no es una imagen JPEG.")
          .WithDetail(PictureProblem{articulo_id});
    case JpegCheck::Outcome::kDamaged:
      return Status::Refused(picture + " no se puede leer como imagen JPEG (" + check.detail + ").")
          .WithDetail(PictureProblem{articulo_id});
    case JpegCheck::Outcome::kDecodes:
      break;
  }
  return std::optional<std::string>(base64::BinToStr(*stored));
}

}  // namespace tarv::service::builders
