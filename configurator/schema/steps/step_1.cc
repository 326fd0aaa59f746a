/*
 * Step 1's inline statements, run one by one: they create QXTARV_VERSION_DB, put its primary key
 * on VERSION_ID and grant all rights on the table.
 */
#include "configurator/schema/inline_steps.h"

namespace tarv::schema {

std::vector<std::string> VersionTableStatements() {
  return {
      " CREATE TABLE QXTARV_VERSION_DB ( VERSION_ID  INTEGER NOT NULL, \n"
      "\"VERSION\"   INTEGER NOT NULL ); ",
      "ALTER TABLE QXTARV_VERSION_DB ADD CONSTRAINT PK_QXTARV_VERSION_DB PRIMARY KEY (VERSION_ID); ",
      "GRANT ALL ON QXTARV_VERSION_DB TO USUARIO_MICROSIP; ",
  };
}

}  // namespace tarv::schema
