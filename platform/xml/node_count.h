#ifndef TARV_PLATFORM_XML_NODE_COUNT_H_
#define TARV_PLATFORM_XML_NODE_COUNT_H_

#include <cstddef>
#include <string_view>

namespace tarv::xml {

// The most nodes a parsed document may have. The largest document the system receives, an order of
// 1,500 lines with the customer's and the header's free fields, has about 30,000 (counted as
// CountNodes does); a tree of this many nodes takes a few megabytes.
inline constexpr std::size_t kMaxNodes = 100000;

// The nodes the parser would build for `text`, counted on the text alone so that a document can be
// refused before its tree grows: one per start tag, attribute, comment, CDATA section, processing
// instruction and declaration, and one per text between two of them that is not only blanks.
// Counting stops as soon as it passes `limit`. Text that is not XML is counted all the same and
// left for the parser to refuse.
std::size_t CountNodes(std::string_view text, std::size_t limit);

}  // namespace tarv::xml

#endif  // TARV_PLATFORM_XML_NODE_COUNT_H_
