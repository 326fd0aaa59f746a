/*
 * Test double for MessageBoxes: each call appends its kind and text to messages_, and Confirm
 * returns the answer set last.
 */
#include "platform/desktop/testing/recording_message_boxes.h"

namespace tarv::desktop {

void PrintTo(const RecordedMessage& message, std::ostream* out) {
  // Indexed by MessageKind's underlying value, so this order must match the enum: kPlain 0 through
  // kConfirmation 3.
  static constexpr const char* kNames[] = {"Plain", "Information", "Error", "Confirm"};
  *out << kNames[static_cast<int>(message.kind)] << "(\"" << message.text << "\")";
}

void RecordingMessageBoxes::Plain(std::string_view text) {
  messages_.push_back({MessageKind::kPlain, std::string(text)});
}

void RecordingMessageBoxes::Information(std::string_view text) {
  messages_.push_back({MessageKind::kInformation, std::string(text)});
}

void RecordingMessageBoxes::Error(std::string_view text) {
  messages_.push_back({MessageKind::kError, std::string(text)});
}

bool RecordingMessageBoxes::Confirm(std::string_view text) {
  // Recorded before answering, so each question appears in messages() whatever the answer.
  messages_.push_back({MessageKind::kConfirmation, std::string(text)});
  return answer_yes_;
}

}  // namespace tarv::desktop
