// The pieces the query methods build their hand-made XML replies from.
#pragma once

#include <string>
#include <string_view>

namespace tarv::rest::queries {

// The line end of every reply: a carriage return alone.
inline constexpr char kCr[] = "\r";

// "<tag>" + `value` + "</tag>", with no line end. "&", "<" and ">" in `value` are written as
// entities, so that a stored name or key can neither break a reply nor forge elements in it; any
// other text comes out byte for byte.
std::string Wrapped(std::string_view tag, std::string_view value);

// Wrapped(tag, value) followed by CR: one line of a reply.
std::string Element(std::string_view tag, std::string_view value);

}  // namespace tarv::rest::queries
