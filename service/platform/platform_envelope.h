// The body of every request the service sends to the platform.
#ifndef TARV_SERVICE_PLATFORM_PLATFORM_ENVELOPE_H_
#define TARV_SERVICE_PLATFORM_PLATFORM_ENVELOPE_H_

#include <optional>
#include <string>
#include <string_view>

namespace tarv::service {

// A JSON object with the members xml, accesskey and metodo, in that order, without blanks:
//   {"xml":"<doc/>","accesskey":"K","metodo":"Clientes"}
// The version query leaves out xml: {"accesskey":"K","metodo":"ConsultarVersion"}. The document
// text goes in trimmed and otherwise unchanged: the builders have already escaped its values with
// EscapeString. The key and the method get the minimal JSON escape, so a plain key comes out byte
// for byte and no key can break the object.
class PlatformEnvelope {
 public:
  // The envelope of one document posted with method `metodo`.
  static PlatformEnvelope ForDocument(std::string xml, std::string accesskey, std::string metodo);
  // The version query's two-member envelope.
  static PlatformEnvelope ForVersionQuery(std::string accesskey);

  // The exact bytes to post.
  std::string Body() const;
  // The same envelope with an empty access key: the only form of a body that may reach a log row.
  std::string LoggedBody() const;

 private:
  PlatformEnvelope(std::optional<std::string> xml, std::string accesskey, std::string metodo);
  std::string Build(std::string_view accesskey) const;

  std::optional<std::string> xml_;
  std::string accesskey_;
  std::string metodo_;
};

// The document text as the post sends it: every "&amp;%" removed (case-sensitive). The
// last-purchase-date post skips this step.
std::string RemoveAmpPercent(std::string_view xml);

// Trims characters of code 32 or below from both ends, as the platform's text functions do.
std::string_view TrimControlAndBlank(std::string_view text);

}  // namespace tarv::service

#endif  // TARV_SERVICE_PLATFORM_PLATFORM_ENVELOPE_H_
