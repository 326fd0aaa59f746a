#pragma once

#include <string_view>

namespace tarv::desktop {

// The modal message boxes of the desktop programs. Every window shows its messages through this
// interface, so that tests answer them instead of a person.
//
// Texts are UTF-8 and shown as given, except that a carriage return ("\r", also "\r\n") starts a
// new line. Each call returns once the person has closed the box.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;

  // A box with the text alone and an OK button.
  virtual void Plain(std::string_view text) = 0;
  // An information box with an OK button.
  virtual void Information(std::string_view text) = 0;
  // An error box with an OK button.
  virtual void Error(std::string_view text) = 0;
  // A question with the buttons "Sí" and "No". True only when the answer is "Sí"; closing the box
  // any other way counts as "No".
  virtual bool Confirm(std::string_view text) = 0;
};

}  // namespace tarv::desktop
