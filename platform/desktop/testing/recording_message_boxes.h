#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/message_boxes.h"

namespace tarv::desktop {

// The kinds of MessageBoxes.
enum class MessageKind { kPlain, kInformation, kError, kConfirmation };

struct RecordedMessage {
  MessageKind kind;
  std::string text;  // as the caller gave it, carriage returns included

  bool operator==(const RecordedMessage&) const = default;
};

// Shows a message in test failures, e.g. Error("No existen Conexiones!").
void PrintTo(const RecordedMessage& message, std::ostream* out);

// MessageBoxes for tests: shows nothing, records every message in order and answers every question
// with the answer set last ("No" until one is set).
class RecordingMessageBoxes : public MessageBoxes {
 public:
  void Plain(std::string_view text) override;
  void Information(std::string_view text) override;
  void Error(std::string_view text) override;
  bool Confirm(std::string_view text) override;

  // From now on every question is answered "Sí" when `yes` is true, "No" otherwise.
  void AnswerQuestionsWith(bool yes) { answer_yes_ = yes; }

  // Every message so far, oldest first.
  const std::vector<RecordedMessage>& messages() const { return messages_; }
  // Forgets the messages so far.
  void Clear() { messages_.clear(); }

 private:
  std::vector<RecordedMessage> messages_;
  bool answer_yes_ = false;
};

}  // namespace tarv::desktop
