#ifndef TARV_TESTS_RESTSERVER_TABLE_RECORDS_H_
#define TARV_TESTS_RESTSERVER_TABLE_RECORDS_H_

#include <initializer_list>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

// Whole rows, to compare what a writer wrote with what it should have written, column by column.
namespace tarv::rest::testing {

// Every column of one row, by name, as text: "<null>" for NULL.
using Record = std::map<std::string, std::string>;

// The record of the first row of `table` where `where` holds, read in `transaction`; empty without
// a row.
inline Record ReadRecord(fb::Transaction& transaction, const std::string& table,
                         const std::string& where) {
  Record record;
  fb::Statement statement(transaction, "SELECT * FROM " + table + " WHERE " + where);
  statement.Open();
  if (!statement.Fetch()) return record;
  for (int i = 0; i < statement.FieldCount(); ++i) {
    const std::string name = statement.FieldName(i);
    record[name] = statement.IsNull(name) ? "<null>" : statement.GetText(name);
  }
  return record;
}

// "" when `actual` holds exactly the columns and values of `expected`; otherwise one line per
// column that differs: "COLUMN: ACTUAL, expected EXPECTED".
inline std::string Differences(const Record& actual, const Record& expected) {
  std::string lines;
  const auto value_in = [](const Record& record, const std::string& column) {
    const auto found = record.find(column);
    return found == record.end() ? std::string("<no column>") : found->second;
  };
  Record columns = actual;
  columns.insert(expected.begin(), expected.end());
  for (const auto& [column, unused] : columns) {
    const std::string is = value_in(actual, column);
    const std::string should = value_in(expected, column);
    if (is != should) lines += column + ": " + is + ", expected " + should + "\n";
  }
  return lines;
}

// `record` with `changes` applied: the record a row should have after a write.
inline Record With(Record record, const Record& changes) {
  for (const auto& [column, value] : changes) record[column] = value;
  return record;
}

// The columns of `record` that `names` holds: to compare the columns one step decides, in a row
// whose other columns are another step's.
inline Record ColumnsOf(const Record& record, const Record& names) {
  Record columns;
  for (const auto& [column, unused] : names) {
    const auto found = record.find(column);
    columns[column] = found == record.end() ? "<no column>" : found->second;
  }
  return columns;
}

// `record` with the columns that the database server's clock stamps ('NOW') checked to hold a
// time and set to "<now>".
inline Record Stamped(Record record, std::initializer_list<const char*> columns) {
  for (const char* column : columns) {
    EXPECT_NE(record[column], "<null>") << column;
    EXPECT_NE(record[column], "") << column;
    record[column] = "<now>";
  }
  return record;
}

}  // namespace tarv::rest::testing

#endif  // TARV_TESTS_RESTSERVER_TABLE_RECORDS_H_
