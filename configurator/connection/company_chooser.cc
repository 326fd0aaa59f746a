/*
 * Keeps the chooser's list and current row apart from any window. The row starts at 0, or at -1
 * for an empty list. It changes only through SetCurrent or a matching Search, and Accept reads it.
 */
#include "configurator/connection/company_chooser.h"

#include "platform/registry/name_case.h"

namespace tarv::connection {

CompanyChooserController::CompanyChooserController(std::vector<std::string> companies)
    : companies_(std::move(companies)), current_(companies_.empty() ? -1 : 0) {}

void CompanyChooserController::SetCurrent(int row) {
  if (row >= 0 && row < static_cast<int>(companies_.size())) current_ = row;
}

void CompanyChooserController::Search(std::string_view character) {
  if (character.empty()) return;
  // Both sides are folded with the same FoldCase, so the prefix match ignores letter case. The
  // first match from the top of the list wins, whatever row is current.
  const std::string wanted = registry::FoldCase(character);
  for (std::size_t row = 0; row < companies_.size(); ++row) {
    if (registry::FoldCase(companies_[row]).starts_with(wanted)) {
      current_ = static_cast<int>(row);
      return;
    }
  }
}

std::string CompanyChooserController::Accept() const {
  return current_ < 0 ? std::string() : companies_[current_];
}

}  // namespace tarv::connection
