/*
 * Encodes and decodes standard Base64 through two lookup tables built at compile time from one
 * alphabet string. The encoder maps each three bytes to four characters and pads a last one or two
 * bytes. The decoder first compacts away every character outside the alphabet, then reverses the
 * same bit arithmetic on groups of four, with a shorter last group.
 */
#include "common/base64.h"

#include <array>

namespace tarv::base64 {
namespace {

// Marks a decode entry outside the alphabet; it is above every 6-bit value, so it never collides
// with one.
constexpr std::uint8_t kInvalid = 255;

// The alphabet in value order: the character for value v is kAlphabet[v].
constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Tables {
  std::array<char, 256> encode{};          // value -> character; only entries 0-63 are ever read
  std::array<std::uint8_t, 256> decode{};  // character code -> value, kInvalid outside the alphabet
};

// Builds both lookup tables. Evaluated at compile time, so they exist before any call.
constexpr Tables InitTables() {
  Tables tables;
  tables.encode.fill(0);
  tables.decode.fill(kInvalid);
  for (std::size_t value = 0; value < kAlphabet.size(); ++value) {
    tables.encode[value] = kAlphabet[value];
    tables.decode[static_cast<unsigned char>(kAlphabet[value])] = static_cast<std::uint8_t>(value);
  }
  return tables;
}

constexpr Tables kTables = InitTables();

std::uint8_t ValueOf(char c) { return kTables.decode[static_cast<unsigned char>(c)]; }

}  // namespace

std::string BinToStr(const void* data, std::size_t count) {
  const auto* in = static_cast<const std::uint8_t*>(data);
  const auto& enc = kTables.encode;
  std::string out;
  out.reserve((count + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as a difference so no sum can overflow; i never passes count, so the unsigned
  // difference never wraps.
  for (; count - i > 2; i += 3) {
    const std::uint8_t b0 = in[i], b1 = in[i + 1], b2 = in[i + 2];
    out += enc[b0 >> 2];
    out += enc[((b0 & 3) << 4) + (b1 >> 4)];
    out += enc[((b1 & 15) << 2) + (b2 >> 6)];
    out += enc[b2 & 63];
  }
  // One byte left fills one character and 2 bits of the next: 0x4D gives 'T' (19) and 'Q' (16),
  // then "==".
  if (count - i == 1) {
    const std::uint8_t b0 = in[i];
    out += enc[b0 >> 2];
    out += enc[(b0 & 3) << 4];
    out += "==";
  } else if (count - i == 2) {
    const std::uint8_t b0 = in[i], b1 = in[i + 1];
    out += enc[b0 >> 2];
    out += enc[((b0 & 3) << 4) + (b1 >> 4)];
    out += enc[(b1 & 15) << 2];
    out += '=';
  }
  return out;
}

std::size_t StripInvalid(std::string& text) {
  std::size_t kept = 0;
  // Stops at a zero byte even when the string holds more after it.
  for (std::size_t i = 0; i < text.size() && text[i] != '\0'; ++i) {
    if (ValueOf(text[i]) != kInvalid) text[kept++] = text[i];
  }
  text.resize(kept);
  return kept;
}

std::optional<std::vector<std::uint8_t>> StrToBin(std::string_view text) {
  std::string valid(text);
  const std::size_t n = StripInvalid(valid);
  const std::size_t rest = n % 4;
  // A single leftover character carries only 6 bits, less than one byte, so the text is refused.
  if (rest == 1) return std::nullopt;

  std::vector<std::uint8_t> bytes;
  // Each full group gives three bytes; a last group of 2 or 3 characters gives one byte fewer than
  // its length.
  bytes.reserve(n / 4 * 3 + (rest == 0 ? 0 : rest - 1));
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const unsigned c0 = ValueOf(valid[i]), c1 = ValueOf(valid[i + 1]);
    const unsigned c2 = ValueOf(valid[i + 2]), c3 = ValueOf(valid[i + 3]);
    bytes.push_back(static_cast<std::uint8_t>((c0 << 2) + (c1 >> 4)));
    bytes.push_back(static_cast<std::uint8_t>(((c1 & 15) << 4) + (c2 >> 2)));
    bytes.push_back(static_cast<std::uint8_t>(((c2 & 3) << 6) + c3));
  }
  if (rest >= 2) {
    const unsigned c0 = ValueOf(valid[i]), c1 = ValueOf(valid[i + 1]);
    bytes.push_back(static_cast<std::uint8_t>((c0 << 2) + (c1 >> 4)));
    if (rest == 3) {
      const unsigned c2 = ValueOf(valid[i + 2]);
      bytes.push_back(static_cast<std::uint8_t>(((c1 & 15) << 4) + (c2 >> 2)));
    }
  }
  return bytes;
}

void StrToStream(std::string_view text, std::ostream& out) {
  const auto bytes = StrToBin(text);
  if (!bytes || bytes->empty()) return;
  out.write(reinterpret_cast<const char*>(bytes->data()),
            static_cast<std::streamsize>(bytes->size()));
}

}  // namespace tarv::base64
