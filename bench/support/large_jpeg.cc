/*
 * Builds a JPEG of a chosen size from the test company's stored picture of article 1. It reads the
 * blob in its own read transaction, then inserts comment segments of filler right after the
 * two-byte start marker.
 */
#include "bench/support/large_jpeg.h"

#include <algorithm>
#include <stdexcept>

#include "platform/firebird/attachment.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

namespace tarv::bench {

std::string LargeJpeg(const fixture::TestCompany& company, std::size_t size) {
  fb::Attachment attachment(company.CompanyAsSysdba());
  fb::Transaction read(attachment);
  read.Start();
  fb::Statement picture(read, "SELECT IMAGEN FROM IMAGENES_ARTICULOS WHERE ARTICULO_ID = 1");
  picture.Open();
  if (!picture.Fetch()) throw std::runtime_error("the seed has no picture for article 1");
  const std::string jpeg = picture.GetBinary("IMAGEN");
  picture.Close();
  read.Commit();
  std::string result = jpeg.substr(0, 2);  // start of image
  // Each segment costs four bytes of marker and length besides its filler. A 3000-byte picture
  // asked to be 10000 bytes gets 6996 filler bytes: 2 + 4 + 6996 + 2998 = 10000.
  std::size_t comment = size > jpeg.size() + 4 ? size - jpeg.size() - 4 : 0;
  while (comment > 0) {
    const std::size_t part = std::min<std::size_t>(comment, 65533);
    result += "\xFF\xFE";
    // The big-endian length counts its own two bytes, so 65533 filler bytes give 65535, the most
    // 16 bits hold.
    result += static_cast<char>((part + 2) >> 8);
    result += static_cast<char>((part + 2) & 0xFF);
    result.append(part, 'x');
    comment -= part;
  }
  result += jpeg.substr(2);
  return result;
}

}  // namespace tarv::bench
