/*
 * Checks PrinterChooser, which lists a machine's printers, preselects the one stored under the
 * product's registry key and stores a new choice when it is accepted. The registry is a .reg text
 * file in a scratch folder and the printers are a fixed list, so each test sets up both and reads
 * back the file or the recorded boxes. FormShow reports the printers, the selected index and a
 * prompt; Aceptar returns whether the choice was stored.
 */
#include "configurator/reports/printer_chooser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/testing/scratch_folder.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "tests/configurator/reports/fixed_printer_list.h"

namespace tarv::reports {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;

// The order fixes the indexes the tests expect: 1 for the second printer, 2 for "PDF".
const std::vector<std::string> kPrinters = {"HP LaserJet 400", "Epson TM-T20 (Caja 1)", "PDF"};
constexpr const char* kVelmorant = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\n";

class PrinterChooserTest : public ::testing::Test {
 protected:
  // The registry file holding `text`.
  void StoreRegistry(const std::string& text) { folder_.Write("registry.reg", text); }

  fixture::ScratchFolder folder_;
  registry::Registry registry_{folder_.PathOf("registry.reg")};
  desktop::RecordingMessageBoxes boxes_;
  FixedPrinterList printers_{kPrinters};
  // Declared last because it refers to the registry, boxes and printer list, and members are built
  // in declaration order.
  PrinterChooser chooser_{printers_, registry_, boxes_};
};

TEST_F(PrinterChooserTest, SelectsTheStoredPrinter) {
  // The value name is written in lower case and still found, so the lookup of the value name
  // ignores case.
  StoreRegistry(std::string(kVelmorant) + "\"impresora\"=\"Epson TM-T20 (Caja 1)\"\n");
  const PrinterChoice choice = chooser_.FormShow();
  EXPECT_EQ(choice.printers, kPrinters);
  EXPECT_EQ(choice.selected, 1);
  EXPECT_EQ(choice.prompt, "");
}

TEST_F(PrinterChooserTest, AStoredPrinterThatIsNotInstalledLeavesNoSelectionAndIsNoChoice) {
  StoreRegistry(std::string(kVelmorant) + "\"Impresora\"=\"Impresora de la oficina vieja\"\n");
  const PrinterChoice choice = chooser_.FormShow();
  // A readable name missing from the list gives no selection but no prompt either; the prompt is
  // kept for a value that cannot be read.
  EXPECT_EQ(choice.selected, -1);
  EXPECT_EQ(choice.prompt, "");

  // Neither an empty name nor one outside the list is accepted, each shows the same box, and the
  // stored value stays as it was.
  EXPECT_FALSE(chooser_.Aceptar(""));
  EXPECT_FALSE(chooser_.Aceptar("Impresora de la oficina vieja"));
  const RecordedMessage invalid{MessageKind::kInformation, "Seleccione una impresora válida."};
  EXPECT_EQ(boxes_.messages(), (std::vector<RecordedMessage>{invalid, invalid}));
  const Result<registry::RegistryData> stored = registry_.GetRegistryData(
      registry::RootKey::kLocalMachine, "\\SOFTWARE\\Velmorant", "Impresora");
  ASSERT_TRUE(stored.ok()) << stored.status().message();
  EXPECT_EQ(*stored, registry::RegistryData("Impresora de la oficina vieja"));
}

TEST_F(PrinterChooserTest, AValueThatCannotBeReadPromptsForAPrinter) {
  const char* registries[] = {
      "",                                                               // no registry file
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Otra]\n\"Impresora\"=\"PDF\"\n",  // no key
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\n\"Otra\"=\"PDF\"\n",  // no value
      // a type that cannot be read
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\n\"Impresora\"=hex(7):61,00,00,00\n",
  };
  for (const char* text : registries) {
    // An empty text writes nothing; it comes first, so the registry file does not exist yet, and
    // each later case overwrites the file.
    if (*text != '\0') StoreRegistry(text);
    const PrinterChoice choice = chooser_.FormShow();
    EXPECT_EQ(choice.selected, -1) << text;
    EXPECT_EQ(choice.prompt, "Seleccione una impresora") << text;
  }
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(PrinterChooserTest, AcceptingStoresTheNameAsTextCreatingTheKeyAndKeepingTheRest) {
  // A key under another path, which the write must keep.
  StoreRegistry(
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\n\"Protocolo\"=dword:"
      "00000000\n");
  chooser_.FormShow();
  EXPECT_TRUE(chooser_.Aceptar("Epson TM-T20 (Caja 1)"));
  EXPECT_TRUE(boxes_.messages().empty());
  // The new key is appended after the existing one with a blank line between, and the name is
  // stored as a string value named "Impresora".
  EXPECT_EQ(folder_.Read("registry.reg"),
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\Local]\n\"Protocolo\"=dword:"
            "00000000\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmorant]\n\"Impresora\"=\"Epson TM-T20 (Caja 1)\"\n");

  EXPECT_TRUE(chooser_.Aceptar("PDF"));
  // A later FormShow reads the stored value again, so the second choice, "PDF", is at index 2.
  EXPECT_EQ(chooser_.FormShow().selected, 2);
}

TEST_F(PrinterChooserTest, AMachineWithoutPrintersAcceptsNothing) {
  FixedPrinterList none({});
  PrinterChooser chooser(none, registry_, boxes_);
  StoreRegistry(std::string(kVelmorant) + "\"Impresora\"=\"PDF\"\n");
  EXPECT_TRUE(chooser.FormShow().printers.empty());
  // With an empty list no name is valid, not even the stored one.
  EXPECT_FALSE(chooser.Aceptar("PDF"));
  EXPECT_EQ(boxes_.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kInformation, "Seleccione una impresora válida."}}));
}

TEST_F(PrinterChooserTest, AFailedWriteShowsTheRegistrysReasonAndKeepsTheWindowOpen) {
  // A plain file, so the registry path beneath it cannot be created.
  folder_.Write("no-es-carpeta", "");
  registry::Registry blocked(folder_.PathOf("no-es-carpeta/registry.reg"));
  PrinterChooser chooser(printers_, blocked, boxes_);
  chooser.FormShow();
  EXPECT_FALSE(chooser.Aceptar("PDF"));
  // The box carries the registry's reason and Aceptar returns false, which keeps the window open.
  EXPECT_EQ(boxes_.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kError, "No se puede guardar el archivo del registro " +
                                          folder_.PathOf("no-es-carpeta/registry.reg") +
                                          ": una parte de la ruta no es una carpeta."}}));
}

}  // namespace
}  // namespace tarv::reports
