#include "setup_wizard/hidden_login.h"

namespace tarv::setup_wizard {

HiddenLogin::HiddenLogin(registry::Registry& registry, connection::ConfigQxFile& config_qx,
                         desktop::MessageBoxes& boxes)
    : login_(registry, config_qx, boxes, chooser_, hand_over_, std::string(kNoConnections)) {}

bool HiddenLogin::Create() {
  login_.Create();
  return !login_.connections().empty();
}

std::string HiddenLogin::NeverChooses::Choose(const std::vector<std::string>&) {
  return std::string(connection::kNoCompany);
}

// A company that reached the wizard all the same is closed here, with the database it holds.
void HiddenLogin::NeverHandsOver::TakeOver(connection::OpenedCompany) {}

}  // namespace tarv::setup_wizard
