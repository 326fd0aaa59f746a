/*
 * Builds the JSON body posted to the platform from an optional document, an access key and a
 * method name, and provides the text helpers applied to the document. Body and LoggedBody both go
 * through Build and differ only in the key they pass, so the logged form never carries the stored
 * key.
 */
#include "service/platform/platform_envelope.h"

#include <utility>

#include "service/platform/escape_string.h"

namespace tarv::service {

PlatformEnvelope::PlatformEnvelope(std::optional<std::string> xml, std::string accesskey,
                                   std::string metodo)
    : xml_(std::move(xml)), accesskey_(std::move(accesskey)), metodo_(std::move(metodo)) {}

PlatformEnvelope PlatformEnvelope::ForDocument(std::string xml, std::string accesskey,
                                               std::string metodo) {
  return PlatformEnvelope(std::move(xml), std::move(accesskey), std::move(metodo));
}

PlatformEnvelope PlatformEnvelope::ForVersionQuery(std::string accesskey) {
  return PlatformEnvelope(std::nullopt, std::move(accesskey), "ConsultarVersion");
}

std::string PlatformEnvelope::Body() const { return Build(accesskey_); }

std::string PlatformEnvelope::LoggedBody() const { return Build(""); }

std::string PlatformEnvelope::Build(std::string_view accesskey) const {
  std::string body = "{";
  // The version query has no document, so the xml member and its trailing comma are left out
  // entirely.
  if (xml_) {
    body += "\"xml\":\"";
    // The document is trimmed but not escaped here, because its values are expected to be escaped
    // already.
    body += TrimControlAndBlank(*xml_);
    body += "\",";
  }
  body += "\"accesskey\":\"";
  body += EscapeJsonMinimal(accesskey);
  body += "\",\"metodo\":\"";
  body += EscapeJsonMinimal(metodo_);
  body += "\"}";
  return body;
}

std::string RemoveAmpPercent(std::string_view xml) {
  static constexpr std::string_view kRemoved = "&amp;%";
  std::string out;
  out.reserve(xml.size());
  size_t start = 0;
  for (size_t found = xml.find(kRemoved); found != std::string_view::npos;
       found = xml.find(kRemoved, start)) {
    out.append(xml.substr(start, found - start));
    start = found + kRemoved.size();
  }
  out.append(xml.substr(start));
  return out;
}

std::string_view TrimControlAndBlank(std::string_view text) {
  // Comparing as unsigned keeps bytes above 127, such as the parts of UTF-8 characters, from
  // counting as blank.
  const auto is_blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace tarv::service
