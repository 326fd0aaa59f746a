#include "service/builders/builders.h"

#include <exception>
#include <utility>

#include "service/platform_envelope.h"

namespace tarv::service::builders {

Builders::Builders(fb::Transaction& read, std::function<void()> restart_read)
    : read_(read), restart_read_(std::move(restart_read)) {}

std::string Builders::Build(std::string& error, const std::function<std::string()>& fill) {
  try {
    const std::string text = fill();
    error.clear();
    return std::string(TrimControlAndBlank(text));
  } catch (const std::exception& e) {
    error = e.what();
  }
  try {
    restart_read_();
  } catch (const std::exception&) {
    // The build's own failure is the one to report; a broken connection
    // shows again on the next tick's connect.
  }
  return {};
}

}  // namespace tarv::service::builders
