#pragma once

#include <functional>

class QWidget;

namespace tarv::desktop {

// From now on, Enter (Return, or Enter on the keypad) pressed in `widget` runs `action` instead of
// whatever the widget or its dialog would do with it: how a window moves the focus on to the next
// input. The handler lives as long as `widget`.
void OnEnterKey(QWidget& widget, std::function<void()> action);

}  // namespace tarv::desktop
