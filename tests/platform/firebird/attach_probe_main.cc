// Connects as the tests' administrator (ISC_USER, ISC_PASSWORD) to the database named by its first
// argument, in the connection character set of its second, through the local server when the name
// has no server part, and prints the program's path as the server recorded it for the connection.
// Exits 1 with the failure on the error output when it cannot.
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/firebird/attachment.h"
#include "platform/firebird/error.h"
#include "platform/firebird/statement.h"
#include "platform/firebird/transaction.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: attach_probe DATABASE LC_CTYPE\n";
    return 2;
  }
  namespace fb = tarv::fb;
  fb::ConnectionParams params;
  params.database = argv[1];
  params.lc_ctype = argv[2];
  const char* user = std::getenv("ISC_USER");
  const char* password = std::getenv("ISC_PASSWORD");
  params.user = user != nullptr ? user : "SYSDBA";
  params.password = password != nullptr ? password : "";
  if (params.database.find(':') == std::string::npos)
    params.providers = fb::Providers::kLocalServerFirst;
  try {
    fb::Attachment attachment(params);
    fb::Transaction transaction(attachment);
    transaction.Start();
    fb::Statement select(transaction,
                         "SELECT MON$REMOTE_PROCESS AS PROCESS FROM MON$ATTACHMENTS "
                         "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION");
    select.Open();
    if (!select.Fetch()) throw fb::Error("the server lists no such connection");
    std::cout << select.GetText("PROCESS") << "\n";
  } catch (const fb::Error& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
