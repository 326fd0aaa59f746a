#pragma once

#include <string>

namespace tarv::fb {

// Which Firebird providers the client library tries, in order, to open a database.
enum class Providers {
  // The client library's own order. Use it for names with a server part ("host:/path",
  // "host/port:/path").
  kClientDefault,
  // A local database: the local server first (over loopback), the embedded engine only when no
  // server answers (the server's attempt fails with error_code::kNetworkError). A running server
  // therefore keeps its databases; the engine never locks a file away from it.
  kLocalServerFirst,
  // The embedded engine only (no server is asked).
  kEmbeddedOnly,
};

// Everything needed to open a database. Each field goes to the server as its own typed parameter;
// nothing is parsed out of text. The texts are UTF-8, whatever the connection's character set, which
// applies to statements and data only. An empty field is not sent (an empty lc_ctype means the
// character set NONE).
struct ConnectionParams {
  std::string database;  // "host:/path/file.fdb", "host/port:/path", or a local path
  std::string user;
  std::string password;
  std::string role;      // SQL role, e.g. "USUARIO_MICROSIP"
  std::string lc_ctype;  // connection character set, e.g. "ISO8859_1"
  Providers providers = Providers::kClientDefault;
  // With kLocalServerFirst: the local server's TCP port; 0 for the client library's configured one.
  int local_server_port = 0;

  // Equal parameters open the same database as the same user in the same way.
  bool operator==(const ConnectionParams&) const = default;
};

// How a new database is made.
struct CreateOptions {
  int page_size = 8192;
  std::string default_character_set = "ISO8859_1";
};

}  // namespace tarv::fb
