/*
 * Converts UTF-8 text to a QString in which every line break is a plain "\n".
 */
#include "platform/desktop/display_text.h"

#include <QLatin1Char>
#include <QLatin1String>

namespace tarv::desktop {

QString DisplayText(std::string_view text) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  // This runs after the pair is replaced, so "\r\n" gives one line break rather than two.
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

}  // namespace tarv::desktop
