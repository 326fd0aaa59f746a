#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace tarv::configurator {

// A work page as the main window sees it.
class WorkPage {
 public:
  virtual ~WorkPage() = default;
  // Asks the page to close; false when it refuses (it asked its own question and was told No).
  virtual bool Close() = 0;
  // Puts the page in the page host and shows it; the page reads its data afresh.
  virtual void Show() = 0;
};

// Which work page the main window shows, and the hand-over between two pages: the page shown last
// must let itself be closed before another (or itself, afresh) is shown.
class PageSwitcher {
 public:
  // The pages, in the order of the page list.
  enum Item { kVisorDeEventos = 0, kCargaInicial = 1, kParametrosGenerales = 2, kItemCount = 3 };
  // gTabActivo when no page has to be closed before another is shown.
  static constexpr int kNone = -1;

  // The title of each page, as the title button shows it.
  static std::string_view Title(Item item);

  // `pages` in the list's order must outlive the switcher; `show_title` puts a page's title on the
  // title button.
  PageSwitcher(std::array<WorkPage*, kItemCount> pages,
               std::function<void(std::string_view)> show_title);

  // The start-up's hand-over: shows the page "Visor de eventos" without closing anything and leaves
  // no page to be closed on the next switch, so that page stays open behind the next one until its
  // own item is chosen again.
  void ShowFirstPage();

  // A click on the page list's `item`: closes the page shown last (CerrarVentana), and the page in
  // front when that is `item`; when one refuses, nothing changes and false is returned. Otherwise
  // sets the title (CargarGrid), makes `item` the page to close next time and shows it, also when
  // it is the page just closed, which then reads its data afresh.
  bool Select(Item item);

  // gTabActivo: the page to close before the next one is shown, or kNone.
  int active() const { return active_; }
  // The page in front, or kNone before the first one is shown.
  int shown() const { return shown_; }

 private:
  bool CerrarVentana();
  void CargarGrid(Item item);

  std::array<WorkPage*, kItemCount> pages_;
  std::function<void(std::string_view)> show_title_;
  int active_ = kNone;
  int shown_ = kNone;
};

}  // namespace tarv::configurator
