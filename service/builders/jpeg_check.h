#ifndef TARV_SERVICE_BUILDERS_JPEG_CHECK_H_
#define TARV_SERVICE_BUILDERS_JPEG_CHECK_H_

#include <string>
#include <string_view>

namespace tarv::service::builders {

struct JpegCheck {
  enum class Outcome {
    kDecodes,  // a JPEG picture that decodes whole
    kNotJpeg,  // no JPEG stream at all
    kDamaged,  // a JPEG stream that does not decode: cut short, damaged or beyond the decoder's
               // bounds
  };
  Outcome outcome = Outcome::kDecodes;
  std::string detail;  // for kDamaged, the decoder's own description
};

// Tells whether `bytes` are a JPEG picture that decodes, as the picture the platform receives must
// be. The check decodes the whole stream, cheaply: at an eighth of the picture's size, with the
// fastest transform, in at most 256 MB of decoder memory and 500 progressive scans. A warning that
// data is missing or damaged (a stream cut short, a bad code) fails it, since the decoder would
// fill in gray.
JpegCheck CheckJpeg(std::string_view bytes);

}  // namespace tarv::service::builders

#endif  // TARV_SERVICE_BUILDERS_JPEG_CHECK_H_
