#pragma once

#include <string>

class QLineEdit;

namespace tarv::desktop {

// From now on `field` holds the text `edit` shows, however it got there: typed, pasted, or set
// through the accessibility bus or by the program. The link lives as long as `edit`; `field` must
// outlive it.
void KeepTextIn(QLineEdit& edit, std::string& field);

}  // namespace tarv::desktop
