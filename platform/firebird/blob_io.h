#pragma once

#include <firebird/Interface.h>

#include <string>
#include <string_view>

namespace tarv::fb {

class Transaction;

// Stores `bytes` as a new BLOB in `transaction`; returns its id for a parameter. Throws Error.
ISC_QUAD WriteBlob(Transaction& transaction, std::string_view bytes);

// The whole content of the BLOB `id`, read in `transaction`. Throws Error.
std::string ReadBlob(Transaction& transaction, ISC_QUAD id);

}  // namespace tarv::fb
