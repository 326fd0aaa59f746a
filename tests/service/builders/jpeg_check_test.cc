// The JPEG check of article pictures on pictures made here with libjpeg: whole ones decode, cut or
// damaged ones and those beyond the decoder's bounds do not.
#include "service/builders/jpeg_check.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/base64.h"
#include "service/builders/article_picture.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include <gtest/gtest.h>

namespace tarv::service::builders {
namespace {

using Outcome = JpegCheck::Outcome;

enum class Scans {
  kBaseline,               // one sequential scan
  kProgressive,            // libjpeg's usual progression of ten scans
  kOneCoefficientPerScan,  // every coefficient of every component in three scans of its own: 568
                           // scans
};

// A colour picture of `width` by `height` pixels with some texture, as JPEG bytes.
std::string Picture(int width, int height, Scans scans) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  std::vector<jpeg_scan_info> script;
  if (scans == Scans::kProgressive) jpeg_simple_progression(&cinfo);
  if (scans == Scans::kOneCoefficientPerScan) {
    script.push_back({3, {0, 1, 2, 0}, 0, 0, 0, 0});
    for (int component = 0; component < 3; ++component) {
      for (int k = 1; k < 64; ++k) {
        script.push_back({1, {component}, k, k, 0, 2});
        script.push_back({1, {component}, k, k, 2, 1});
        script.push_back({1, {component}, k, k, 1, 0});
      }
    }
    cinfo.scan_info = script.data();
    cinfo.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (size_t i = 0; i < row.size(); ++i)
      row[i] = static_cast<unsigned char>((i * 7 + cinfo.next_scanline * 13) % 251);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return bytes;
}

// `bytes` with the picture size its frame header states replaced; the data stays that of the
// original picture.
std::string WithStatedSize(std::string bytes, int width, int height) {
  for (size_t i = 2; i + 8 < bytes.size(); ++i) {
    const auto marker = static_cast<unsigned char>(bytes[i + 1]);
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && (marker == 0xC0 || marker == 0xC2)) {
      bytes[i + 5] = static_cast<char>(height >> 8);
      bytes[i + 6] = static_cast<char>(height & 0xFF);
      bytes[i + 7] = static_cast<char>(width >> 8);
      bytes[i + 8] = static_cast<char>(width & 0xFF);
      return bytes;
    }
  }
  ADD_FAILURE() << "no frame header";
  return bytes;
}

TEST(JpegCheckTest, WholePicturesDecodeAndCutOrDamagedOnesDoNot) {
  const std::string baseline = Picture(640, 480, Scans::kBaseline);
  const std::string progressive = Picture(640, 480, Scans::kProgressive);
  const struct {
    const char* name;
    std::string bytes;
    Outcome outcome;
    const char* detail;
  } cases[] = {
      {"baseline", baseline, Outcome::kDecodes, ""},
      {"progressive", progressive, Outcome::kDecodes, ""},
      {"bytes after the end of the picture", baseline + std::string(1000, 'x'), Outcome::kDecodes,
       ""},
      {"baseline cut in half", baseline.substr(0, baseline.size() / 2), Outcome::kDamaged,
       "Premature end of JPEG file"},
      {"progressive cut in half", progressive.substr(0, progressive.size() / 2), Outcome::kDamaged,
       "Premature end of JPEG file"},
      {"only the header", baseline.substr(0, 700), Outcome::kDamaged, "Premature end of JPEG file"},
      {"no end marker", baseline.substr(0, baseline.size() - 2), Outcome::kDamaged,
       "Premature end of JPEG file"},
      {"the start marker alone", baseline.substr(0, 2), Outcome::kDamaged,
       "Premature end of JPEG file"},
      {"a frame larger than its data", WithStatedSize(baseline, 640, 4800), Outcome::kDamaged,
       "Corrupt JPEG data: premature end of data segment"},
      {"a GIF", "GIF89a\x01\x00\x01\x00", Outcome::kNotJpeg, ""},
      {"text", "NO ES UNA JPEG", Outcome::kNotJpeg, ""},
      {"one byte", "\xFF", Outcome::kNotJpeg, ""},
  };
  for (const auto& c : cases) {
    const JpegCheck check = CheckJpeg(c.bytes);
    EXPECT_EQ(check.outcome, c.outcome) << c.name;
    EXPECT_EQ(check.detail, c.detail) << c.name;
  }
}

TEST(JpegCheckTest, PicturesBeyondTheDecodersBoundsAreRefusedBeforeTheyAreDecoded) {
  // A progressive picture is held whole while it decodes: 20000 by 20000 pixels would take 1.2 GB.
  EXPECT_EQ(CheckJpeg(WithStatedSize(Picture(64, 64, Scans::kProgressive), 20000, 20000)).detail,
            "Image needs more than 256 MB to decode");
  const JpegCheck many_scans = CheckJpeg(Picture(64, 64, Scans::kOneCoefficientPerScan));
  EXPECT_EQ(many_scans.outcome, Outcome::kDamaged);
  EXPECT_EQ(many_scans.detail, "Progressive JPEG image has more than 500 scans");
}

// What an article's document carries for its first stored picture, case by case.
TEST(PictureBase64Test, APictureGoesOutAsBase64OrFailsNamingTheArticle) {
  const std::string baseline = Picture(64, 48, Scans::kBaseline);
  const struct {
    const char* name;
    std::optional<std::string> stored;
    std::optional<std::string> imagen;  // when it goes out
    const char* failure;                // else
  } cases[] = {
      {"no picture row", std::nullopt, std::nullopt, ""},
      {"a row without a picture", "", "", ""},
      {"a JPEG", baseline, base64::BinToStr(baseline), ""},
      {"no JPEG", "GIF89a", std::nullopt, "La imagen del artículo 7 no es una imagen JPEG."},
      {"a JPEG cut short", baseline.substr(0, baseline.size() / 2), std::nullopt,
       "La imagen del artículo 7 no se puede leer como imagen JPEG (Premature end of JPEG file)."},
  };
  for (const auto& c : cases) {
    const Result<std::optional<std::string>> picture = PictureBase64(7, c.stored);
    EXPECT_EQ(picture.status().message(), c.failure) << c.name;
    if (std::string(c.failure).empty()) {
      ASSERT_TRUE(picture.ok()) << c.name;
      EXPECT_EQ(*picture, c.imagen) << c.name;
    } else {
      EXPECT_TRUE(picture.status().IsRefused()) << c.name;
      ASSERT_NE(picture.status().detail<PictureProblem>(), nullptr) << c.name;
      EXPECT_EQ(picture.status().detail<PictureProblem>()->articulo_id, 7) << c.name;
    }
  }
}

}  // namespace
}  // namespace tarv::service::builders
