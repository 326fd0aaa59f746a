/*
 * Decides which work page is in front. Select first asks the page recorded in active_ to close,
 * then sends the title through the callback, records the item and shows its page. ShowFirstPage
 * shows the first page but leaves active_ at kNone.
 */
#include "configurator/mainwindow/page_switcher.h"

#include <utility>

namespace tarv::configurator {

std::string_view PageSwitcher::Title(Item item) {
  static constexpr std::array<std::string_view, kItemCount> kTitles = {
      "Visor de eventos", "Carga inicial", "Parámetros generales"};
  return kTitles[item];
}

PageSwitcher::PageSwitcher(std::array<WorkPage*, kItemCount> pages,
                           std::function<void(std::string_view)> show_title)
    : pages_(pages), show_title_(std::move(show_title)) {}

void PageSwitcher::ShowFirstPage() {
  // With kNone, the next Select closes nothing, so this page stays open behind the chosen one.
  active_ = kNone;
  CargarGrid(kVisorDeEventos);
  shown_ = kVisorDeEventos;
  pages_[kVisorDeEventos]->Show();
}

bool PageSwitcher::Select(Item item) {
  if (!CerrarVentana()) return false;
  // The start-up's page is not the one to close, yet choosing it again must read its data afresh
  // too.
  if (active_ == kNone && shown_ == item && !pages_[item]->Close()) return false;
  CargarGrid(item);
  active_ = item;
  shown_ = item;
  pages_[item]->Show();
  return true;
}

// With nothing active the switch always goes ahead; for example, after ShowFirstPage,
// Select(kCargaInicial) closes no page.
bool PageSwitcher::CerrarVentana() { return active_ == kNone || pages_[active_]->Close(); }

void PageSwitcher::CargarGrid(Item item) { show_title_(Title(item)); }

}  // namespace tarv::configurator
