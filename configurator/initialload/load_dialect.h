#ifndef TARV_CONFIGURATOR_INITIALLOAD_LOAD_DIALECT_H_
#define TARV_CONFIGURATOR_INITIALLOAD_LOAD_DIALECT_H_

#include <string>
#include <string_view>

#include "service/builders/payload_dialect.h"

namespace tarv::configurator::initialload {

// Trimmed of characters of code 32 or below, then EscapeString: the form of
// most texts the initial load writes.
std::string Escaped(std::string_view value);

// How the initial load fills the article and customer documents it shares
// with the service: its own escaping, the sales notes without characters 30
// and 31, the tax name escaped untrimmed, the status and alternate keys as
// read, the e-mail without character 31, credit limit and postal code
// escaped, and a customer's free fields before its keys.
extern const service::builders::PayloadDialect kInitialLoadDialect;

}  // namespace tarv::configurator::initialload

#endif  // TARV_CONFIGURATOR_INITIALLOAD_LOAD_DIALECT_H_
