#pragma once

#include <QString>
#include <string_view>

namespace tarv::desktop {

// UTF-8 text as a window shows it: a carriage return, alone or before a line feed, starts a new
// line, as in the messages and log texts of the system, whose lines end in "\r", "\r\n" or "\n".
QString DisplayText(std::string_view text);

}  // namespace tarv::desktop
