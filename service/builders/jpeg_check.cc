#include "service/builders/jpeg_check.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it, and jerror.h needs jpeglib.h.
#include <jpeglib.h>

#include <jerror.h>

namespace tarv::service::builders {

namespace {

constexpr long kMaxDecoderMemory = 256L * 1024 * 1024;
// As the TurboJPEG interface's own limit: a few thousand tiny scans take minutes to decode.
constexpr int kMaxProgressiveScans = 500;

// The decoder's error manager, with the way out of a failed decode and its description.
struct Failure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void Abort(j_common_ptr cinfo) {
  Failure* failure = reinterpret_cast<Failure*>(cinfo->err);
  if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) {
    // The decoder ran out of the memory it may use; it has no files to spill into.
    std::snprintf(failure->message, sizeof failure->message,
                  "Image needs more than %ld MB to decode", kMaxDecoderMemory / (1024 * 1024));
  } else {
    (*cinfo->err->format_message)(cinfo, failure->message);
  }
  std::longjmp(failure->jump, 1);
}

// Warnings that the picture's data is missing or damaged; the others (an unknown JFIF revision,
// stray bytes between two markers, a bad colour profile) leave the picture whole.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
      Abort(cinfo);
    default:
      break;
  }
}

void OnProgress(j_common_ptr cinfo) {
  const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (decompress->progressive_mode && decompress->input_scan_number > kMaxProgressiveScans) {
    Failure* failure = reinterpret_cast<Failure*>(cinfo->err);
    std::snprintf(failure->message, sizeof failure->message,
                  "Progressive JPEG image has more than %d scans", kMaxProgressiveScans);
    std::longjmp(failure->jump, 1);
  }
}

// Decodes `data` and throws the picture away; false with `failure.message` set when it does not
// decode. Holds no object with a destructor: a failure leaves it through longjmp.
bool Decodes(const unsigned char* data, unsigned long size, Failure& failure) {
  jpeg_decompress_struct cinfo{};
  jpeg_progress_mgr progress{};
  cinfo.err = jpeg_std_error(&failure.manager);
  failure.manager.error_exit = Abort;
  failure.manager.emit_message = OnMessage;
  if (setjmp(failure.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
  progress.progress_monitor = OnProgress;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, data, size);
  jpeg_read_header(&cinfo, TRUE);
  cinfo.scale_num = 1;
  cinfo.scale_denom = 8;
  cinfo.dct_method = JDCT_IFAST;
  cinfo.do_fancy_upsampling = FALSE;
  cinfo.do_block_smoothing = FALSE;
  jpeg_start_decompress(&cinfo);
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                              cinfo.output_width * cinfo.output_components, 1);
  while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, row, 1);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

JpegCheck CheckJpeg(std::string_view bytes) {
  // Every JPEG stream opens with the start-of-image marker FF D8.
  if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      static_cast<unsigned char>(bytes[1]) != 0xD8) {
    return {JpegCheck::Outcome::kNotJpeg, {}};
  }
  Failure failure{};
  if (!Decodes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), failure)) {
    return {JpegCheck::Outcome::kDamaged, failure.message};
  }
  return {};
}

}  // namespace tarv::service::builders
