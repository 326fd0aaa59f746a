// Pictures of a chosen size for the benchmarks.
#ifndef TARV_BENCH_SUPPORT_LARGE_JPEG_H_
#define TARV_BENCH_SUPPORT_LARGE_JPEG_H_

#include <cstddef>
#include <string>

#include "fixtures/testing/test_company.h"

namespace tarv::bench {

// A JPEG of `size` bytes: the test company's picture of article 1 with a comment segment after its
// start marker. Throws when the company has no such picture.
std::string LargeJpeg(const fixture::TestCompany& company, std::size_t size);

}  // namespace tarv::bench

#endif  // TARV_BENCH_SUPPORT_LARGE_JPEG_H_
