// The texts of an attachment that the client library would take from the process itself.
//
// The client library converts every text of an attachment (the database's file name, the user, the
// password, the program's path, the working directory, the machine's user and host names) from a
// "system" character set to UTF-8 before it reaches the server, unless the attachment says that its
// texts are UTF-8 already. It reads that character set once per process, from the locale of the
// thread that first converts: ASCII in a program that never set its locale, the environment's in
// one that did. The program's texts are UTF-8 whatever the locale, so an attachment hands over
// UTF-8 texts, says so, supplies the two texts the library would otherwise take from the process,
// and is made under a UTF-8 locale, so that the library's own conversions are UTF-8 to UTF-8.
#pragma once

#include <locale.h>

#include <string>

namespace tarv::fb {

// While it lives, the calling thread's locale has the character type "C.UTF-8"; the thread's
// locale before it comes back afterwards. Nothing else of the process changes. Does nothing where
// the locale is missing.
class Utf8ThreadLocale {
 public:
  Utf8ThreadLocale();
  ~Utf8ThreadLocale();

  Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
  Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

 private:
  locale_t previous_ = nullptr;
};

// The path of the running program, as the server records it for a connection; empty when unknown
// or when it is not UTF-8.
std::string ProgramPath();

// The working directory, against which a local server resolves a relative database name; empty
// when unknown or when it is not UTF-8 (a relative name then resolves as through the network).
std::string WorkingDirectory();

}  // namespace tarv::fb
