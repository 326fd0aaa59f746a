/*
 * Reads a call's bound values by parameter name. It holds references to both vectors, so they must
 * outlive it, and each typed accessor finds its value by a linear scan.
 */
#include "restserver/call/method_arguments.h"

#include <stdexcept>

namespace tarv::rest {

MethodArguments::MethodArguments(const std::vector<http::ParamSpec>& params,
                                 const std::vector<http::ParamValue>& values)
    : params_(params), values_(values) {}

const http::ParamValue& MethodArguments::Find(std::string_view name) const {
  // The first parameter with the name wins, and the scan stops at the shorter of the two vectors.
  for (size_t i = 0; i < params_.size() && i < values_.size(); ++i) {
    if (params_[i].name == name) return values_[i];
  }
  throw std::logic_error("no parameter " + std::string(name));
}

const std::string& MethodArguments::Text(std::string_view name) const {
  return std::get<std::string>(Find(name));
}

int32_t MethodArguments::Integer(std::string_view name) const {
  return std::get<int32_t>(Find(name));
}

double MethodArguments::Float(std::string_view name) const { return std::get<double>(Find(name)); }

}  // namespace tarv::rest
