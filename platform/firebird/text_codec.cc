/*
 * Decides once, from the connection's lc_ctype, whether text passes through unchanged as UTF-8 or
 * is converted through Latin-1 in both directions.
 */
#include "platform/firebird/text_codec.h"

#include "platform/firebird/ascii_case.h"
#include "platform/text/latin1.h"

namespace tarv::fb {

TextCodec::TextCodec(std::string_view lc_ctype)
    : utf8_(EqualsIgnoringCase(lc_ctype, "UTF8") || EqualsIgnoringCase(lc_ctype, "UNICODE_FSS")) {}

std::string TextCodec::ToDatabase(std::string_view utf8) const {
  return utf8_ ? std::string(utf8) : latin1::FromUtf8(utf8);
}

std::string TextCodec::FromDatabase(std::string_view bytes) const {
  return utf8_ ? std::string(bytes) : latin1::ToUtf8(bytes);
}

}  // namespace tarv::fb
