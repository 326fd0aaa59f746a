#pragma once

#include <QString>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace tarv::desktop {

// The widget of type T named `name` (its object name) below `window`. Throws std::runtime_error
// naming it when there is none, so that a test fails saying what it missed.
template <typename T>
T& FindChild(const QWidget& window, const char* name) {
  T* found = window.findChild<T*>(QString::fromLatin1(name));
  if (found == nullptr) throw std::runtime_error(std::string("no ") + name);
  return *found;
}

}  // namespace tarv::desktop
