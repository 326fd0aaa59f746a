#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarv::connection {

// What the chooser gives when no company was chosen.
inline constexpr std::string_view kNoCompany = "_NINGUNA_";

// The company chooser "Seleccionar empresa", as the login uses it.
class CompanyChooser {
 public:
  virtual ~CompanyChooser() = default;

  // Lets the user choose one of `companies` (short names, in order; possibly none) and returns its
  // name: "" when accepted with no company listed, kNoCompany when cancelled or closed.
  virtual std::string Choose(const std::vector<std::string>& companies) = 0;
};

// What the chooser window does, without the window: the current row, the search by a typed
// character, and the result of its buttons.
class CompanyChooserController {
 public:
  // Starts on the first company (no row when there is none).
  explicit CompanyChooserController(std::vector<std::string> companies);

  const std::vector<std::string>& companies() const { return companies_; }

  // The current row, or -1 when the list is empty.
  int current() const { return current_; }
  // Makes `row` current; a row outside the list is ignored.
  void SetCurrent(int row);

  // A character typed in the list (UTF-8): it alone is the search text, and the first company whose
  // name starts with it, in any letter case, becomes current. Without one the current row stays.
  void Search(std::string_view character);

  // "Aceptar" (or Enter): the current company's name; "" when the list is empty.
  std::string Accept() const;

 private:
  std::vector<std::string> companies_;
  int current_;
};

}  // namespace tarv::connection
