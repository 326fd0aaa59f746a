// The bound input parameters of one REST call, read by name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/argument.h"
#include "platform/http/server_method.h"

namespace tarv::rest {

class MethodArguments {
 public:
  // `values` hold one value per parameter of `params`, in order, each of its parameter's type.
  MethodArguments(const std::vector<http::ParamSpec>& params,
                  const std::vector<http::ParamValue>& values);

  // The value of the parameter `name`. Asking for a name the method lacks (std::logic_error), or
  // with the wrong type (std::bad_variant_access), is a programming error.
  const std::string& Text(std::string_view name) const;
  int32_t Integer(std::string_view name) const;
  double Float(std::string_view name) const;

 private:
  const http::ParamValue& Find(std::string_view name) const;

  const std::vector<http::ParamSpec>& params_;
  const std::vector<http::ParamValue>& values_;
};

}  // namespace tarv::rest
