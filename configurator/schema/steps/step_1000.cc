/*
 * Step 1000's inline statements create QXTARV_CONFIG, a name and value table keyed on CONFIG_ID,
 * and grant all rights on it. Its before-insert trigger replaces a CONFIG_ID given as -1 with the
 * next value of generator ID_CATALOGOS.
 */
#include "configurator/schema/inline_steps.h"

namespace tarv::schema {

std::vector<std::string> SettingsTableStatements() {
  return {
      "CREATE TABLE QXTARV_CONFIG ( \n"
      "    CONFIG_ID INTEGER NOT NULL, \n"
      "    NOMBRE VARCHAR(100), \n"
      "    VALOR VARCHAR(200)); ",
      "ALTER TABLE QXTARV_CONFIG \n"
      "ADD CONSTRAINT PK_QXTARV_CONFIG \n"
      "PRIMARY KEY (CONFIG_ID); ",
      "CREATE OR ALTER TRIGGER QXTARV_CONFIG_BI FOR QXTARV_CONFIG \n"
      "ACTIVE BEFORE INSERT POSITION 0 \n"
      "AS BEGIN \n"
      "IF (NEW.CONFIG_ID = -1) THEN \n"
      "NEW.CONFIG_ID = GEN_ID(ID_CATALOGOS,1); END; ",
      "GRANT ALL ON QXTARV_CONFIG TO USUARIO_MICROSIP; ",
  };
}

}  // namespace tarv::schema
