/*
 * Reads one row of a result. The constructor takes ownership of the message metadata, and Describe
 * copies each column's type, scale, length, character set and offsets and sizes a zeroed buffer to
 * the message length. The typed getters read a field through Data(index), first testing its NULL
 * indicator, then convert by the column's type; NULL gives the type's empty value. BLOB fields are
 * read through the row's transaction when asked for, and each failure names the field.
 */
#include "platform/firebird/output_row.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/firebird/ascii_case.h"
#include "platform/firebird/attachment.h"
#include "platform/firebird/blob_io.h"
#include "platform/firebird/status.h"
#include "platform/firebird/transaction.h"

namespace tarv::fb {
namespace {

// Character set ids the reading treats apart.
constexpr unsigned kCharSetOctets = 1;
// Text in these two character sets is returned without conversion; octets are raw bytes and are
// not converted either.
constexpr unsigned kCharSetUnicodeFss = 3;
constexpr unsigned kCharSetUtf8 = 4;

// memcpy reads a value at any position of the message buffer, aligned or not.
template <typename T>
T Load(const unsigned char* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// 10^exponent by repeated multiplication; an exponent of 0 or below gives 1.
std::int64_t PowerOfTen(int exponent) {
  std::int64_t power = 1;
  while (exponent-- > 0) power *= 10;
  return power;
}

// `unscaled` * 10^`scale` written with "." and no trailing zeros ("12.5", "-0.05", "3").
std::string FormatScaled(std::int64_t unscaled, int scale) {
  // A scale of 0 or above multiplies: unscaled 12 with scale 2 gives "1200".
  if (scale >= 0) return std::to_string(unscaled * PowerOfTen(scale));
  const std::int64_t divisor = PowerOfTen(-scale);
  const bool negative = unscaled < 0;
  // The magnitude is taken in unsigned arithmetic, so even the smallest int64 value negates.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(unscaled) : static_cast<std::uint64_t>(unscaled);
  std::string text = std::to_string(magnitude / divisor);
  std::string fraction = std::to_string(magnitude % divisor);
  // The fraction is padded to -scale digits: unscaled -5, scale -2 gives magnitude 5, divisor 100,
  // text "0", fraction "05", then "0.05" and finally "-0.05".
  fraction.insert(0, static_cast<size_t>(-scale) - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  // A result of "0" is left without a sign.
  if (negative && text != "0") text.insert(0, "-");
  return text;
}

// Shortest-looking form with 15 significant digits, "." as separator, whatever the process locale.
std::string FormatDouble(double value) {
  char buffer[64];
  // std::to_chars ignores the process locale; 0.1 gives "0.1" and 1e20 gives "1e+20".
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  return std::string(buffer, result.ptr);
}

// Only spaces are stripped; an all-space text gives "".
std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

Date DecodeDate(ISC_DATE value) {
  unsigned year, month, day;
  // Firebird's utility interface splits the stored day number into year, month and day.
  Master()->getUtilInterface()->decodeDate(value, &year, &month, &day);
  return {static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)};
}

Time DecodeTime(ISC_TIME value) {
  unsigned hour, minute, second, fraction;
  Master()->getUtilInterface()->decodeTime(value, &hour, &minute, &second, &fraction);
  return {static_cast<int>(hour), static_cast<int>(minute), static_cast<int>(second),
          static_cast<int>(fraction)};
}

std::string FormatDate(const Date& date) {
  char buffer[32];
  // Day, month and year, zero-padded to two, two and four digits and joined by slashes.
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", date.day, date.month, date.year);
  return buffer;
}

std::string FormatTime(const Time& time) {
  char buffer[32];
  // The ten-thousandths of the second are not written.
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", time.hour, time.minute, time.second);
  return buffer;
}

}  // namespace

OutputRow::OutputRow(Transaction& transaction, Firebird::IMessageMetadata* metadata)
    : transaction_(transaction), metadata_(metadata) {
  try {
    Describe();
  } catch (const Error&) {
    metadata_->release();  // the destructor does not run for a constructor that throws
    throw;
  }
}

void OutputRow::Describe() {
  const TextCodec& codec = transaction_.attachment().codec();
  CallStatus status;
  const unsigned count = metadata_->getCount(&status);
  status.Check(codec);
  for (unsigned i = 0; i < count; ++i) {
    Column column;
    const char* alias = metadata_->getAlias(&status, i);
    // Clearing bit 0 drops the nullable flag from the type, so the switches below see the plain
    // type (SQL_VARYING + 1 becomes SQL_VARYING).
    column.type = metadata_->getType(&status, i) & ~1u;
    column.sub_type = metadata_->getSubType(&status, i);
    column.scale = metadata_->getScale(&status, i);
    column.length = metadata_->getLength(&status, i);
    column.char_set = metadata_->getCharSet(&status, i);
    column.offset = metadata_->getOffset(&status, i);
    column.null_offset = metadata_->getNullOffset(&status, i);
    // One status serves all eight calls of a column; a failure in any of them throws here before
    // the column is kept.
    status.Check(codec);
    // The alias is turned into UTF-8, so IndexOf and Has compare program text.
    column.name = codec.FromDatabase(alias);
    columns_.push_back(std::move(column));
  }
  const unsigned length = metadata_->getMessageLength(&status);
  status.Check(codec);
  // The metadata's offsets point into this buffer, one message long.
  buffer_.assign(length, 0);
}

OutputRow::~OutputRow() { metadata_->release(); }

// Case-insensitive; with two columns of one name the first wins. A missing name throws, while Has
// returns false.
int OutputRow::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (EqualsIgnoringCase(columns_[i].name, name)) return static_cast<int>(i);
  }
  throw Error("Field '" + std::string(name) + "' not found.");
}

bool OutputRow::Has(std::string_view name) const {
  return std::any_of(columns_.begin(), columns_.end(), [name](const Column& column) {
    return EqualsIgnoringCase(column.name, name);
  });
}

bool OutputRow::IsNull(int index) const {
  // The NULL indicator is a short at null_offset, nonzero for NULL; columns_.at throws
  // std::out_of_range for an index outside the columns, and each public getter below calls this
  // first.
  return Load<short>(buffer_.data() + columns_.at(index).null_offset) != 0;
}

std::string OutputRow::RawBytes(int index) const {
  const Column& column = columns_[index];
  switch (column.type) {
    case SQL_TEXT:
      // CHAR keeps its full declared length, pad blanks included; VARCHAR has a two-byte length
      // before its bytes.
      return std::string(reinterpret_cast<const char*>(Data(index)), column.length);
    case SQL_VARYING:
      return std::string(reinterpret_cast<const char*>(Data(index)) + sizeof(unsigned short),
                         Load<unsigned short>(Data(index)));
    case SQL_BLOB:
      // Reading a BLOB asks the server through the row's transaction.
      return ReadBlob(transaction_, Load<ISC_QUAD>(Data(index)));
  }
  throw Unreadable(index, "bytes");
}

std::int64_t OutputRow::Unscaled(int index) const {
  switch (columns_[index].type) {
    case SQL_SHORT:
      return Load<std::int16_t>(Data(index));
    case SQL_LONG:
      return Load<std::int32_t>(Data(index));
    case SQL_INT64:
      return Load<std::int64_t>(Data(index));
  }
  throw Unreadable(index, "a number");
}

Error OutputRow::Unreadable(int index, std::string_view wanted) const {
  // The message names the field and what it was to be read as, e.g. "Field 'X' cannot be read as a
  // number.".
  return Error("Field '" + columns_[index].name + "' cannot be read as " + std::string(wanted) +
               ".");
}

std::string OutputRow::Text(int index) const {
  if (IsNull(index)) return {};
  const Column& column = columns_[index];
  const TextCodec& codec = transaction_.attachment().codec();
  switch (column.type) {
    case SQL_TEXT:
    case SQL_VARYING:
    case SQL_BLOB: {
      std::string bytes = RawBytes(index);
      // Binary BLOBs and octets are returned as stored.
      if (column.type == SQL_BLOB && column.sub_type != isc_blob_text) return bytes;
      if (column.char_set == kCharSetOctets) return bytes;
      // When every byte is a blank, find_last_not_of gives npos, npos + 1 wraps to 0, and the
      // whole text is erased.
      if (column.type == SQL_TEXT) bytes.erase(bytes.find_last_not_of(' ') + 1);  // pad blanks
      if (column.char_set == kCharSetUtf8 || column.char_set == kCharSetUnicodeFss) return bytes;
      return codec.FromDatabase(bytes);
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      // Unscaled 1250 with scale -2 gives "12.5".
      return FormatScaled(Unscaled(index), column.scale);
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return FormatDouble(Double(index));
    case SQL_BOOLEAN:
      return Bool(index) ? "True" : "False";
    case SQL_TYPE_DATE:
      return FormatDate(DateOf(index));
    case SQL_TYPE_TIME:
      return FormatTime(TimeOf(index));
    case SQL_TIMESTAMP: {
      const Timestamp stamp = TimestampOf(index);
      // Date and time joined by one space, e.g. "dd/mm/yyyy hh:mm:ss".
      return FormatDate(stamp.date) + " " + FormatTime(stamp.time);
    }
  }
  throw Unreadable(index, "text");
}

std::int64_t OutputRow::Int(int index) const {
  // NULL reads as 0.
  if (IsNull(index)) return 0;
  const Column& column = columns_[index];
  switch (column.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      const std::int64_t unscaled = Unscaled(index);
      if (column.scale >= 0) return unscaled * PowerOfTen(column.scale);
      // Nearest whole number, halves away from zero.
      const std::int64_t divisor = PowerOfTen(-column.scale);
      const std::int64_t half = divisor / 2;
      // Unscaled 125, scale -1: divisor 10, half 5, (125 + 5) / 10 = 13; -125 gives -13 and 124
      // gives 12.
      return unscaled >= 0 ? (unscaled + half) / divisor : -((-unscaled + half) / divisor);
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
      // std::llround also rounds halves away from zero.
      return std::llround(Double(index));
    case SQL_BOOLEAN:
      return Bool(index) ? 1 : 0;
    case SQL_TEXT:
    case SQL_VARYING: {
      // The whole trimmed text must parse: " 42 " gives 42, while "4.2", "+4" or a value beyond
      // int64 throw.
      const std::string text = Trimmed(Text(index));
      std::int64_t value = 0;
      const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
      if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        throw Unreadable(index, "a whole number");
      }
      return value;
    }
  }
  throw Unreadable(index, "a whole number");
}

double OutputRow::Double(int index) const {
  if (IsNull(index)) return 0;
  const Column& column = columns_[index];
  switch (column.type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      // A negative scale divides in double: unscaled 125, scale -2 gives 1.25.
      return column.scale >= 0 ? static_cast<double>(Unscaled(index) * PowerOfTen(column.scale))
                               : static_cast<double>(Unscaled(index)) /
                                     static_cast<double>(PowerOfTen(-column.scale));
    case SQL_FLOAT:
      return Load<float>(Data(index));
    case SQL_DOUBLE:
      return Load<double>(Data(index));
    case SQL_TEXT:
    case SQL_VARYING: {
      const std::string text = Trimmed(Text(index));
      double value = 0;
      // std::from_chars reads "." as the separator whatever the locale and also takes "1e3"; the
      // whole trimmed text must parse.
      const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
      if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
        throw Unreadable(index, "a number");
      }
      return value;
    }
  }
  throw Unreadable(index, "a number");
}

bool OutputRow::Bool(int index) const {
  if (IsNull(index)) return false;
  switch (columns_[index].type) {
    case SQL_BOOLEAN:
      // A BOOLEAN is one byte, nonzero for true.
      return Load<unsigned char>(Data(index)) != 0;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      // The scale is ignored, so 0.5 stored as unscaled 5 with scale -1 is true.
      return Unscaled(index) != 0;
  }
  // Text columns are not read as truth values.
  throw Unreadable(index, "a truth value");
}

Date OutputRow::DateOf(int index) const {
  if (IsNull(index)) return {};
  switch (columns_[index].type) {
    case SQL_TYPE_DATE:
      return DecodeDate(Load<ISC_DATE>(Data(index)));
    case SQL_TIMESTAMP:
      // Only the date part of a TIMESTAMP.
      return DecodeDate(Load<ISC_TIMESTAMP>(Data(index)).timestamp_date);
  }
  throw Unreadable(index, "a date");
}

Time OutputRow::TimeOf(int index) const {
  if (IsNull(index)) return {};
  switch (columns_[index].type) {
    case SQL_TYPE_TIME:
      return DecodeTime(Load<ISC_TIME>(Data(index)));
    case SQL_TIMESTAMP:
      return DecodeTime(Load<ISC_TIMESTAMP>(Data(index)).timestamp_time);
  }
  throw Unreadable(index, "a time");
}

Timestamp OutputRow::TimestampOf(int index) const {
  if (IsNull(index)) return {};
  switch (columns_[index].type) {
    case SQL_TIMESTAMP:
    case SQL_TYPE_DATE:
      // A DATE column gives its date with a zero Time (midnight).
      return {DateOf(index), columns_[index].type == SQL_TIMESTAMP ? TimeOf(index) : Time{}};
  }
  throw Unreadable(index, "a timestamp");
}

std::string OutputRow::Binary(int index) const {
  // NULL gives ""; otherwise the stored bytes without conversion, so CHAR keeps its pad blanks and
  // types other than text and BLOB throw.
  if (IsNull(index)) return {};
  return RawBytes(index);
}

}  // namespace tarv::fb
