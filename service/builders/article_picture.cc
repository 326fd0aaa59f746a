#include "service/builders/article_picture.h"

#include <stdexcept>
#include <string_view>

#include "common/base64.h"
#include "platform/firebird/first_row.h"
#include "platform/firebird/statement.h"
#include "service/builders/lookup.h"

namespace tarv::service::builders {

namespace {

constexpr std::string_view kFirstPictureSql =
    "SELECT FIRST 1 A.IMAGEN\n"
    "FROM IMAGENES_ARTICULOS A\n"
    "WHERE A.ARTICULO_ID = :ARTICULO_ID \n"
    "ORDER BY A.IMAGEN_ARTICULO_ID ";

// Every JPEG stream opens with the start-of-image marker FF D8.
bool IsJpeg(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8;
}

}  // namespace

std::optional<std::string> GuardarImagen(fb::Transaction& read, int articulo_id) {
  fb::Statement picture(read, kFirstPictureSql);
  picture.SetInt("ARTICULO_ID", articulo_id);
  std::optional<std::string> stored;
  fb::ReadFirstRow(picture, [&](const fb::Statement& row) { stored = row.GetBinary("IMAGEN"); });
  return PictureBase64(articulo_id, stored);
}

std::optional<std::string> PictureBase64(int articulo_id, const std::optional<std::string>& stored) {
  if (!stored) return std::nullopt;
  if (stored->empty()) return std::string();
  if (!IsJpeg(*stored)) {
    throw std::runtime_error("La imagen del artículo " + std::to_string(articulo_id) + " no es una imagen JPEG.");
  }
  return base64::BinToStr(*stored);
}

}  // namespace tarv::service::builders
