/*
 * Drives the Qt printers dialog, TfmImpresoras, over a fixed list of two printers and a registry
 * kept in a .reg file, clicking its buttons and reading the combo box and the stored printer. The
 * dialog fills its list when shown and preselects the stored printer or shows a prompt. On accept
 * it stores the choice and closes, while an invalid choice keeps it open with a box.
 */
#include "configurator/reports/printers_dialog.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "fixtures/testing/scratch_folder.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/desktop/testing/test_application.h"
#include "tests/configurator/reports/fixed_printer_list.h"

namespace tarv::reports {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;

constexpr const char* kKey = "\\SOFTWARE\\Velmorant";

class PrintersDialogTest : public ::testing::Test {
 protected:
  // The stored printer; empty when none can be read.
  std::string StoredPrinter() {
    const Result<registry::RegistryData> stored =
        registry_.GetRegistryData(registry::RootKey::kLocalMachine, kKey, "Impresora");
    // Any failure to read, including a missing file or value, counts as no printer.
    return stored.ok() ? stored->ToText() : std::string();
  }

  // Widgets are found by object name, so renaming them in the dialog breaks these tests.
  QComboBox* List() { return window_.findChild<QComboBox*>("ComboBox1"); }
  void Click(const char* button) {
    QTest::mouseClick(window_.findChild<QPushButton*>(button), Qt::LeftButton);
  }

  QApplication& application_ = desktop::TestApplication();  // before any widget
  fixture::ScratchFolder folder_;
  registry::Registry registry_{folder_.PathOf("registry.reg")};
  desktop::RecordingMessageBoxes boxes_;
  FixedPrinterList printers_{{"HP LaserJet 400", "PDF"}};
  // Declared after the printer list, registry and boxes, which it refers to and which are built
  // first in declaration order.
  TfmImpresoras window_{printers_, registry_, boxes_};
};

TEST_F(PrintersDialogTest, IsALabelledListWithoutTitleBarButtons) {
  EXPECT_EQ(window_.windowTitle(), "Lista de Impresoras");
  // Without a close button the dialog is left only through its own buttons.
  EXPECT_FALSE(window_.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(window_.windowFlags() & Qt::CustomizeWindowHint);
  const auto labels = window_.findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "&Seleccionar impresora");
  // The label's buddy is the list, so its mnemonic moves the focus there.
  EXPECT_EQ(labels[0]->buddy(), List());
}

TEST_F(PrintersDialogTest, ShowsThePrintersWithThePromptWhenNoneIsStored) {
  window_.show();
  ASSERT_EQ(List()->count(), 2);
  EXPECT_EQ(List()->itemText(0), "HP LaserJet 400");
  EXPECT_EQ(List()->itemText(1), "PDF");
  // Nothing is stored, so nothing is selected and the placeholder shows the prompt.
  EXPECT_EQ(List()->currentIndex(), -1);
  EXPECT_EQ(List()->placeholderText(), "Seleccione una impresora");

  Click("btnAceptar");
  // Accepting with no selection keeps the dialog open and stores nothing.
  EXPECT_TRUE(window_.isVisible());
  EXPECT_EQ(boxes_.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kInformation, "Seleccione una impresora válida."}}));
  EXPECT_EQ(StoredPrinter(), "");
}

TEST_F(PrintersDialogTest, AcceptingAChoiceStoresItAndCloses) {
  ASSERT_TRUE(registry_
                  .SetRegistryData(registry::RootKey::kLocalMachine, kKey, "Impresora",
                                   registry::RegDataType::kString, "PDF")
                  .ok());
  window_.show();
  EXPECT_EQ(List()->currentText(), "PDF");
  // With a stored printer preselected the prompt is cleared.
  EXPECT_EQ(List()->placeholderText(), "");
  List()->setCurrentIndex(0);
  Click("btnAceptar");
  EXPECT_FALSE(window_.isVisible());
  EXPECT_EQ(window_.result(), QDialog::Accepted);
  EXPECT_EQ(StoredPrinter(), "HP LaserJet 400");
  EXPECT_TRUE(boxes_.messages().empty());

  // Showing again refills the list from the registry, so the new choice is preselected.
  window_.show();  // filled anew
  EXPECT_EQ(List()->currentText(), "HP LaserJet 400");
}

TEST_F(PrintersDialogTest, CancellingStoresNothing) {
  window_.show();
  List()->setCurrentIndex(1);
  // Cancelling ignores the selection, even one made in the list.
  Click("btnCancelar");
  EXPECT_FALSE(window_.isVisible());
  EXPECT_EQ(window_.result(), QDialog::Rejected);
  EXPECT_EQ(StoredPrinter(), "");
}

}  // namespace
}  // namespace tarv::reports
