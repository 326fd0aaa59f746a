// A REST server over a fresh test company, for the query methods' tests: the company at the
// product's schema version with a known access key, Conexion.ini beside the program, and calls
// posted over HTTP on 127.0.0.1.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "fixtures/testing/test_company.h"
#include "restserver/rest_server.h"
#include "tests/restserver/host_test_support.h"

namespace tarv::rest::testing {

// The access key stored in the test company's `Key` setting.
inline constexpr char kAccessKey[] = "Clave-Acceso-7Q";

// Each of `lines` followed by CR, the line end of the replies.
std::string CrLines(std::initializer_list<std::string_view> lines);

// One call of a method and what it must give.
struct QueryCase {
  std::string name;                       // what the case shows
  std::vector<nlohmann::json> arguments;  // "_parameters" of the call, in order
  std::string reply;                      // the whole reply body
  std::vector<std::string> rows;          // the error rows it writes, prefix included
};

class QueryServerTest : public ::testing::Test {
 protected:
  // Copies the company, installs the product schema, stores the access key, lists the seed
  // orders and PED-0099 in QXTARV_PEDIDOS and starts the server.
  QueryServerTest();
  ~QueryServerTest() override;

  // Posts the method `url_name` with `arguments` as the body's "_parameters" and returns the reply
  // body, turned from ISO-8859-1 into UTF-8; a failed request or a status other than 200 fails the
  // test and returns "".
  std::string Call(const std::string& url_name, const std::vector<nlohmann::json>& arguments);

  // Calls `url_name` once per case, in order, and compares the whole reply and the error rows
  // written by the call.
  void ExpectCases(const std::string& url_name, const std::vector<QueryCase>& cases);

  // Runs `sql` on the company database and commits (seed variants).
  void Seed(const std::string& sql) const { company_.ExecuteSql(sql); }

  // The ERROR text of every row of QXTARV_LOGS with module "Web Service", oldest first.
  std::vector<std::string> ErrorRows() const;

  fixture::TestCompany company_;
  ScratchFolder program_folder_;
  FixedClock clock_;
  std::unique_ptr<RestServer> server_;
};

}  // namespace tarv::rest::testing
