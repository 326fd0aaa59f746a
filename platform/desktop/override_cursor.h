#pragma once

#include <Qt>

namespace tarv::desktop {

// While it lives, the whole application shows `shape` as its mouse cursor: the wait cursor during
// work that blocks the window. With `only_over_another`, it changes the cursor only while another
// override is in force: how a modal box opened in the middle of such work shows the ordinary arrow.
class OverrideCursor {
 public:
  explicit OverrideCursor(Qt::CursorShape shape, bool only_over_another = false);
  ~OverrideCursor();

  OverrideCursor(const OverrideCursor&) = delete;
  OverrideCursor& operator=(const OverrideCursor&) = delete;

 private:
  bool active_;
};

}  // namespace tarv::desktop
