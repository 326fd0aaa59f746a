#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/schema/product_schema.h"
#include "configurator/schema/schema_step.h"
#include "fixtures/testing/test_company.h"
#include "platform/firebird/attachment.h"

namespace tarv::schema::testing {

// A fresh Microsip company database of the test fixture for one test, reached as SYSDBA. Removed on
// destruction.
class SchemaTestCompany {
 public:
  enum class Start {
    kErpOnly,        // the ERP's objects only: the installer has not run
    kCurrentSchema,  // at the product's current schema version
  };
  explicit SchemaTestCompany(Start start = Start::kErpOnly);
  ~SchemaTestCompany();

  SchemaTestCompany(const SchemaTestCompany&) = delete;
  SchemaTestCompany& operator=(const SchemaTestCompany&) = delete;

  // The SYSDBA connection the installer runs on.
  fb::Attachment& sysdba() { return *sysdba_; }

  // A new connection as an ERP user who holds the role USUARIO_MICROSIP and connects with it, as
  // the ERP's users do.
  std::unique_ptr<fb::Attachment> ConnectAsErpUser() const;

  // Runs `sql` (DML or DDL, no parameters) as SYSDBA in a transaction of its own and commits it.
  void Execute(std::string_view sql);
  // The first column of the first row of a query run as SYSDBA, as a number; nullopt for no row or
  // NULL.
  std::optional<std::int64_t> QueryInt(std::string_view sql);
  // The same, as text; nullopt for no row or NULL.
  std::optional<std::string> QueryText(std::string_view sql);
  // The first column of every row of a query run as SYSDBA, as text (NULL reads as "").
  std::vector<std::string> QueryTexts(std::string_view sql);

 private:
  fixture::TestCompany company_;
  std::unique_ptr<fb::Attachment> sysdba_;
};

// The product's schema with the steps after `last` left out: a company at an earlier version.
SchemaPlan ProductSchemaUpTo(int last);

// Runs the installer with `plan` (for a company at an earlier version); throws std::runtime_error
// with its message when it fails.
void InstallSchema(SchemaTestCompany& company, const SchemaPlan& plan = ProductSchema());

}  // namespace tarv::schema::testing
