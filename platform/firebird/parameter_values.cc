/*
 * Turns a statement's named parameter values into the input message the client library sends. Set
 * records a value at every position with the given name. Build then checks that each position has
 * a value and picks each value's wire form with ToWire. It rewrites the server's declared metadata
 * so each position carries its value's own type, and copies the values into a zeroed buffer laid
 * out by that new metadata. BLOB values too long for a VARCHAR are written into the transaction
 * during Build, before any layout is made.
 */
#include "platform/firebird/parameter_values.h"

#include <algorithm>
#include <cstring>

#include "platform/firebird/ascii_case.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/blob_io.h"
#include "platform/firebird/status.h"
#include "platform/firebird/transaction.h"

namespace tarv::fb {
namespace {

// The longest VARCHAR a message can carry.
constexpr size_t kMaxVaryingBytes = 32765;

// The wire form of one value: its SQL type, and its bytes as the message stores them (for
// SQL_VARYING the text without the length prefix). A NULL keeps the declared type and has no bytes.
struct WireValue {
  unsigned type = 0;
  // For SQL_BLOB these are the bytes of the BLOB id that WriteBlob returned, not the content.
  std::string bytes;
  bool is_null = false;
};

// Copies the object's bytes in the machine's own order, which is how the message buffer holds
// native numbers.
template <typename T>
std::string BytesOf(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

ISC_TIME EncodeTime(const Time& time) {
  return Master()->getUtilInterface()->encodeTime(time.hour, time.minute, time.second,
                                                  time.fraction);
}

ISC_DATE EncodeDate(const Date& date) {
  return Master()->getUtilInterface()->encodeDate(date.year, date.month, date.day);
}

// Chooses the wire form of `value` for a parameter declared as `declared_type`.
WireValue ToWire(const ParameterValue& value, unsigned declared_type, Transaction& transaction) {
  const TextCodec& codec = transaction.attachment().codec();
  const bool declared_blob = declared_type == SQL_BLOB;
  struct Visitor {
    Transaction& transaction;
    const TextCodec& codec;
    bool declared_blob;
    unsigned declared_type;

    // A BLOB parameter that fits a VARCHAR goes as one, and the server makes the BLOB: writing it
    // from here would cost two round trips more.
    WireValue Bytes(std::string bytes) const {
      if (bytes.size() <= kMaxVaryingBytes) return {SQL_VARYING, std::move(bytes)};
      if (declared_blob) return {SQL_BLOB, BytesOf(WriteBlob(transaction, bytes))};
      throw Error("A text parameter is longer than 32765 bytes.");
    }
    // A NULL keeps the declared type, so Build leaves that position's metadata as the server
    // described it.
    WireValue operator()(const NullValue&) const { return {declared_type, {}, true}; }
    WireValue operator()(const TextValue& v) const { return Bytes(codec.ToDatabase(v.utf8)); }
    WireValue operator()(const BinaryValue& v) const { return Bytes(v.bytes); }
    WireValue operator()(std::int64_t v) const { return {SQL_INT64, BytesOf(v)}; }
    WireValue operator()(double v) const { return {SQL_DOUBLE, BytesOf(v)}; }
    // A boolean travels as one byte: 1 for true, 0 for false.
    WireValue operator()(bool v) const { return {SQL_BOOLEAN, std::string(1, v ? '\1' : '\0')}; }
    WireValue operator()(const Date& v) const { return {SQL_TYPE_DATE, BytesOf(EncodeDate(v))}; }
    WireValue operator()(const Time& v) const { return {SQL_TYPE_TIME, BytesOf(EncodeTime(v))}; }
    WireValue operator()(const Timestamp& v) const {
      return {SQL_TIMESTAMP, BytesOf(ISC_TIMESTAMP{EncodeDate(v.date), EncodeTime(v.time)})};
    }
  };
  return std::visit(Visitor{transaction, codec, declared_blob, declared_type}, value);
}

}  // namespace

InputMessage::~InputMessage() {
  if (metadata != nullptr) metadata->release();
}

// values_ starts with one empty slot per position, and Build reports an empty slot as a missing
// value.
ParameterValues::ParameterValues(std::vector<std::string> names) : values_(names.size()) {
  for (const std::string& name : names) names_.push_back(AsciiUpper(name));
}

void ParameterValues::Set(std::string_view name, ParameterValue value) {
  const std::string wanted = AsciiUpper(name);
  bool found = false;
  // The loop runs on after a match, so a name used twice, as in ":a + :a", fills both of its
  // positions.
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == wanted) {
      values_[i] = value;
      found = true;
    }
  }
  if (!found) throw Error("Parameter '" + std::string(name) + "' not found.");
}

void ParameterValues::Build(Firebird::IMessageMetadata* declared, Transaction& transaction,
                            InputMessage& message) const {
  const TextCodec& codec = transaction.attachment().codec();
  CallStatus status;
  std::vector<WireValue> wire;
  for (size_t i = 0; i < names_.size(); ++i) {
    if (!values_[i]) throw Error("Parameter '" + names_[i] + "' has no value.");
    // The lowest bit only marks a nullable type.
    const unsigned declared_type = declared->getType(&status, static_cast<unsigned>(i)) & ~1u;
    status.Check(codec);
    wire.push_back(ToWire(*values_[i], declared_type, transaction));
  }

  Firebird::IMetadataBuilder* builder = declared->getBuilder(&status);
  status.Check(codec);
  // The loop stops at the first failed call. The builder is released either way before the status
  // is checked.
  for (unsigned i = 0; i < wire.size() && !status.Failed(); ++i) {
    if (wire[i].is_null) continue;
    builder->setType(&status, i, wire[i].type);
    // An empty text or binary value still declares a length of 1, so no field is sized zero; its
    // VARYING prefix still says 0.
    if (!status.Failed())
      builder->setLength(&status, i,
                         static_cast<unsigned>(std::max<size_t>(wire[i].bytes.size(), 1)));
    // Scale and subtype are reset to 0 to match the plain value, while a BLOB position keeps its
    // declared subtype.
    if (!status.Failed() && wire[i].type != SQL_BLOB) builder->setScale(&status, i, 0);
    if (!status.Failed() && wire[i].type != SQL_BLOB) builder->setSubType(&status, i, 0);
  }
  if (!status.Failed()) message.metadata = builder->getMetadata(&status);
  builder->release();
  status.Check(codec);

  const unsigned length = message.metadata->getMessageLength(&status);
  status.Check(codec);
  // The buffer starts zeroed. Each position then gets its 2-byte null flag: -1 for NULL, 0
  // otherwise.
  message.buffer.assign(length, 0);
  for (unsigned i = 0; i < wire.size(); ++i) {
    const unsigned offset = message.metadata->getOffset(&status, i);
    const unsigned null_offset = message.metadata->getNullOffset(&status, i);
    status.Check(codec);
    const short null_flag = wire[i].is_null ? -1 : 0;
    std::memcpy(&message.buffer[null_offset], &null_flag, sizeof null_flag);
    if (wire[i].is_null) continue;
    unsigned char* data = &message.buffer[offset];
    // A VARYING field is a 2-byte length followed by the text, so "abc" is stored as 3 and then a,
    // b, c. The length fits because ToWire caps VARYING at 32765 bytes.
    if (wire[i].type == SQL_VARYING) {
      const unsigned short size = static_cast<unsigned short>(wire[i].bytes.size());
      std::memcpy(data, &size, sizeof size);
      data += sizeof size;
    }
    std::memcpy(data, wire[i].bytes.data(), wire[i].bytes.size());
  }
}

}  // namespace tarv::fb
