#pragma once

#include <firebird/Interface.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/firebird/date_time.h"
#include "platform/firebird/error.h"

namespace tarv::fb {

class Transaction;

// The output message of a statement: its buffer, which the client library fills with one row, and
// the typed reading of each column. Text comes out through the attachment's TextCodec.
class OutputRow {
 public:
  // Takes over `metadata` (the statement's output description). Reads BLOBs in `transaction`.
  OutputRow(Transaction& transaction, Firebird::IMessageMetadata* metadata);
  ~OutputRow();

  OutputRow(const OutputRow&) = delete;
  OutputRow& operator=(const OutputRow&) = delete;

  Firebird::IMessageMetadata* metadata() const { return metadata_; }
  unsigned char* buffer() { return buffer_.data(); }

  int Count() const { return static_cast<int>(columns_.size()); }
  const std::string& Name(int index) const { return columns_.at(index).name; }
  // Position of the first column whose name matches `name` without regard to case; throws Error.
  int IndexOf(std::string_view name) const;
  bool Has(std::string_view name) const;

  // Typed reads of the column at `index`; see Statement for what each gives. Throw Error for a
  // value that cannot become the asked type.
  bool IsNull(int index) const;
  std::string Text(int index) const;
  std::int64_t Int(int index) const;
  double Double(int index) const;
  bool Bool(int index) const;
  Date DateOf(int index) const;
  Time TimeOf(int index) const;
  Timestamp TimestampOf(int index) const;
  std::string Binary(int index) const;

 private:
  struct Column {
    std::string name;  // alias, upper-cased as the server gives it
    unsigned type;
    int sub_type;
    int scale;
    unsigned length;
    unsigned char_set;
    unsigned offset;
    unsigned null_offset;
  };

  // Reads the columns' description and sizes the buffer.
  void Describe();
  const unsigned char* Data(int index) const { return buffer_.data() + columns_[index].offset; }
  // The raw bytes of a CHAR, VARCHAR or BLOB column.
  std::string RawBytes(int index) const;
  // An exact integer column's value unscaled.
  std::int64_t Unscaled(int index) const;
  Error Unreadable(int index, std::string_view wanted) const;

  Transaction& transaction_;
  Firebird::IMessageMetadata* metadata_;
  std::vector<Column> columns_;
  std::vector<unsigned char> buffer_;
};

}  // namespace tarv::fb
