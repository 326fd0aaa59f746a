#pragma once

class QWidget;

namespace tarv::desktop {

// Shift+F10 pressed in `widget` opens the menu of its actions below it, as the menu key does for a
// widget whose context menu shows its actions (Qt::ActionsContextMenu): for keyboards without a
// menu key. The handler lives as long as `widget`.
void OpenActionsMenuOnShiftF10(QWidget& widget);

}  // namespace tarv::desktop
