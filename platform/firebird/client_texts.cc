/*
 * Gives an attachment what it needs so that the client library's own text conversions run UTF-8 to
 * UTF-8: a scoped switch of the thread's locale to one process-wide "C.UTF-8" object, and the
 * program path and working directory, each empty when unreadable, too long or not valid UTF-8.
 */
#include "platform/firebird/client_texts.h"

#include <limits.h>
#include <unistd.h>

#include <string>

#include "platform/text/utf8.h"

namespace tarv::fb {
namespace {

// The character type "C.UTF-8" over the C locale, made once for the process and kept.
locale_t Utf8Locale() {
  // The static is set up once, even with several threads; newlocale gives (locale_t)0 when
  // "C.UTF-8" is missing, which the constructor tests before switching.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

std::string IfUtf8(std::string text) { return utf8::IsValid(text) ? text : std::string(); }

}  // namespace

Utf8ThreadLocale::Utf8ThreadLocale() {
  if (Utf8Locale() != static_cast<locale_t>(0)) previous_ = uselocale(Utf8Locale());
}

Utf8ThreadLocale::~Utf8ThreadLocale() {
  if (previous_ != nullptr) uselocale(previous_);
}

std::string ProgramPath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  // readlink writes no terminating zero, and a length that fills the whole buffer may have been
  // cut short, so both count as unknown.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
  return IfUtf8(std::string(path, static_cast<std::size_t>(length)));
}

std::string WorkingDirectory() {
  char path[PATH_MAX];
  if (getcwd(path, sizeof path) == nullptr) return {};
  return IfUtf8(path);
}

}  // namespace tarv::fb
