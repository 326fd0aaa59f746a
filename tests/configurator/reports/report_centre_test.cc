/*
 * Checks ReportCentre, which lists the report files in the "Reportes" folder beside the program,
 * shows the description stored in a selected report, and deletes a selected report after asking. A
 * test lists with ListarReportes, then selects by name with SelectItem, which loads the file and
 * fills description() or shows an error box; report_selected() tells whether the selection
 * commands are enabled. The program folder is a scratch folder, and the recorded boxes answer
 * questions "no" until a test says otherwise.
 */
#include "configurator/reports/report_centre.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/testing/scratch_folder.h"
#include "platform/desktop/testing/recording_message_boxes.h"

namespace tarv::reports {
namespace {

using desktop::MessageKind;
using desktop::RecordedMessage;
using Lines = std::vector<std::string>;

constexpr const char* kDeleteQuestion = "Esta seguro que desea eliminar el reporte seleccionado?";

// A report file's text with `description` as its attribute's text (already escaped).
std::string ReportText(const std::string& description) {
  // The description goes into the attribute as given, so a test can pass references such as &#10;
  // and check how they are decoded.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<TfrxReport Version=\"4.15\" ReportOptions.Author=\"Ventas\" ReportOptions.Description.Text=\"" +
         description + "\"><TfrxDataPage Name=\"Data\"/></TfrxReport>";
}

class ReportCentreTest : public ::testing::Test {
 protected:
  // Writes `name` into the folder "Reportes" beside the program, making the folder when missing.
  void AddFile(const std::string& name, const std::string& text = ReportText("")) {
    // The folder may be missing, which the first test relies on before any file is added.
    std::filesystem::create_directories(program_.path() / "Reportes");
    program_.Write("Reportes/" + name, text);
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(program_.path() / name); }

  fixture::ScratchFolder program_;
  desktop::RecordingMessageBoxes boxes_;
  // Declared after the folder and boxes it refers to, as members are built in declaration order.
  ReportCentre centre_{program_.path(), boxes_};
};

TEST_F(ReportCentreTest, AMissingOrEmptyFolderListsNothingAndLeavesTheCommandsDisabled) {
  // The folder does not exist yet, so nothing is listed and no box is shown.
  centre_.ListarReportes();
  EXPECT_TRUE(centre_.reports().empty());
  EXPECT_FALSE(centre_.report_selected());

  // A folder whose name ends in .fr3, a file with another extension, a name that only contains
  // .fr3 and a report outside the folder: none of them is listed.
  std::filesystem::create_directories(program_.path() / "Reportes" / "carpeta.fr3");
  AddFile("notas.txt", "x");
  AddFile("ventas.fr3.bak");
  program_.Write("fuera.fr3", ReportText(""));  // beside the program, not in "Reportes"
  centre_.ListarReportes();
  EXPECT_TRUE(centre_.reports().empty());
  EXPECT_FALSE(centre_.report_selected());
  EXPECT_TRUE(boxes_.messages().empty());
}

TEST_F(ReportCentreTest, ListsTheReportFilesSortedWithoutRegardToCase) {
  // The extension matches in any case, as INVENTARIO.FR3 and cotización.Fr3 show, while léame.txt
  // is left out.
  for (const char* name : {"ventas.fr3", "Clientes.fr3", "almacén.fr3", "INVENTARIO.FR3",
                           "cotización.Fr3", "Almacen.fr3", "léame.txt"}) {
    AddFile(name);
  }
  centre_.ListarReportes();
  // Sorting ignores case, so Clientes.fr3 sits between almacén.fr3 and cotización.Fr3, and
  // Almacen.fr3 comes before almacén.fr3.
  EXPECT_EQ(centre_.reports(), (Lines{"Almacen.fr3", "almacén.fr3", "Clientes.fr3",
                                      "cotización.Fr3", "INVENTARIO.FR3", "ventas.fr3"}));
}

TEST_F(ReportCentreTest, SelectingAReportShowsItsDescriptionLinesAndEnablesItsCommands) {
  struct Case {
    std::string attribute;
    Lines lines;
  };
  const Case cases[] = {
      {"Ventas por vendedor&#13;&#10;agrupadas por zona&#13;&#10;",
       {"Ventas por vendedor", "agrupadas por zona"}},
      {"Una l&#237;nea &amp; &lt;m&#225;s&gt;", {"Una línea & <más>"}},
      {"Uno&#10;&#10;Tres", {"Uno", "", "Tres"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // The same file is rewritten for each case, and listing and selecting again make the centre
    // read the new text.
    AddFile("reporte.fr3", ReportText(c.attribute));
    centre_.ListarReportes();
    centre_.SelectItem("reporte.fr3");
    EXPECT_TRUE(centre_.report_selected());
    EXPECT_EQ(centre_.selected(), "reporte.fr3");
    EXPECT_EQ(centre_.description(), c.lines) << c.attribute;
  }
  // A report without the description attribute gives no lines and no error box.
  AddFile("sin_descripcion.fr3", "<TfrxReport Version=\"4.15\"/>");
  centre_.SelectItem("sin_descripcion.fr3");
  EXPECT_EQ(centre_.description(), Lines{});
  EXPECT_TRUE(boxes_.messages().empty());

  // Deselecting clears the name, the description and the enabled state together.
  centre_.DeselectItem();
  EXPECT_FALSE(centre_.report_selected());
  EXPECT_EQ(centre_.selected(), "");
  EXPECT_TRUE(centre_.description().empty());
}

TEST_F(ReportCentreTest, AFileThatIsNoReportShowsAnErrorAndNoDescription) {
  AddFile("bueno.fr3", ReportText("Bueno"));
  // An unclosed root element, so the file is not well-formed XML.
  AddFile("roto.fr3", "<TfrxReport ReportOptions.Description.Text=\"x\">");
  AddFile("vacio.fr3", "");
  AddFile("entidad.fr3",
          "<!DOCTYPE TfrxReport [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>"
          "<TfrxReport ReportOptions.Description.Text=\"&e;\"/>");
  centre_.ListarReportes();

  // Selecting a good report first shows that a failed load clears the previous description.
  centre_.SelectItem("bueno.fr3");
  centre_.SelectItem("roto.fr3");
  // A report that fails to load stays selected; only its description is empty.
  EXPECT_TRUE(centre_.report_selected());
  EXPECT_TRUE(centre_.description().empty());
  centre_.SelectItem("vacio.fr3");
  // Gets the same box as the broken and the empty file, so nothing the DOCTYPE names reaches the
  // description.
  centre_.SelectItem(
      "entidad.fr3");  // an entity never read from outside: no XML that can be loaded
  EXPECT_TRUE(centre_.description().empty());
  EXPECT_EQ(boxes_.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kError,
                 "No fue posible cargar el reporte \"roto.fr3\": el archivo no es XML válido."},
                {MessageKind::kError,
                 "No fue posible cargar el reporte \"vacio.fr3\": el archivo no es XML válido."},
                {MessageKind::kError,
                 "No fue posible cargar el reporte \"entidad.fr3\": el archivo no es XML válido."},
            }));
}

TEST_F(ReportCentreTest, AReportThatCannotBeReadShowsWhyAndNoDescription) {
  AddFile("bueno.fr3", ReportText("Bueno"));
  std::filesystem::create_directories(program_.path() / "Reportes" / "carpeta.fr3");
  program_.Write("fuera.fr3", ReportText("Fuera"));
  // Each reason is the text after the file name in the error box: a missing file, a folder in
  // place of a file, and a name leading out of "Reportes".
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"falta.fr3", "la carpeta o el archivo no existe"},
      {"carpeta.fr3", "la ruta es una carpeta"},
      {"../fuera.fr3", "no es un archivo de la carpeta Reportes"},
  };
  for (const auto& c : cases) {
    // A good report is selected and the boxes cleared first, so each case starts with a
    // description and records only its own box.
    centre_.SelectItem("bueno.fr3");
    boxes_.Clear();
    centre_.SelectItem(c.name);
    EXPECT_TRUE(centre_.description().empty()) << c.name;
    EXPECT_EQ(boxes_.messages(),
              (std::vector<RecordedMessage>{
                  {MessageKind::kError, "No fue posible cargar el reporte \"" +
                                            std::string(c.name) + "\": " + c.reason + "."}}));
  }
}

TEST_F(ReportCentreTest, DeletesTheSelectedReportOnlyWhenTheAnswerIsYes) {
  AddFile("a.fr3");
  AddFile("b.fr3");
  centre_.ListarReportes();
  centre_.SelectItem("a.fr3");

  // The first question is answered "no", so the file stays and remains selected.
  centre_.EliminarReporte();
  EXPECT_TRUE(Exists("Reportes/a.fr3"));
  EXPECT_TRUE(centre_.report_selected());

  boxes_.AnswerQuestionsWith(true);
  // After a "yes" the file is gone, the list is read again and the selection and description are
  // cleared.
  centre_.EliminarReporte();
  EXPECT_FALSE(Exists("Reportes/a.fr3"));
  EXPECT_EQ(centre_.reports(), Lines{"b.fr3"});
  EXPECT_FALSE(centre_.report_selected());
  EXPECT_TRUE(centre_.description().empty());

  // Two confirmations in all show that no question is asked without a selection.
  centre_.EliminarReporte();  // nothing selected: nothing asked
  EXPECT_EQ(boxes_.messages(),
            (std::vector<RecordedMessage>{{MessageKind::kConfirmation, kDeleteQuestion},
                                          {MessageKind::kConfirmation, kDeleteQuestion}}));
}

TEST_F(ReportCentreTest, NeverDeletesOutsideTheFolder) {
  AddFile("a.fr3");
  program_.Write("fuera.fr3", "x");
  std::filesystem::create_directories(program_.path() / "Reportes" / "sub");
  program_.Write("Reportes/sub/x.fr3", "x");
  std::filesystem::create_directories(program_.path() / "Reportes" / "vacia.fr3");
  boxes_.AnswerQuestionsWith(true);

  // Names leading out of the folder, into a subfolder with either separator, to the folder itself,
  // an empty name and a folder named like a report; none of them may be removed.
  for (const char* name : {"../fuera.fr3", "sub/x.fr3", "sub\\x.fr3", "..", ".", "", "vacia.fr3"}) {
    centre_.SelectItem(name);
    centre_.EliminarReporte();
    // The list still holds only a.fr3 after each attempt.
    EXPECT_EQ(centre_.reports(), Lines{"a.fr3"}) << name;
  }
  EXPECT_TRUE(Exists("fuera.fr3"));
  EXPECT_TRUE(Exists("Reportes/sub/x.fr3"));
  EXPECT_TRUE(Exists("Reportes/vacia.fr3"));
  EXPECT_TRUE(Exists("Reportes/a.fr3"));
  EXPECT_TRUE(Exists("Reportes"));
}

TEST_F(ReportCentreTest, TheReportEngineCommandsOnlySaySoAndChangeNothing) {
  AddFile("a.fr3", ReportText("Uno"));
  centre_.ListarReportes();
  centre_.SelectItem("a.fr3");
  // Shows the box and leaves the list, the description and the selection as they were.
  centre_.ReportEngineCommand();
  EXPECT_EQ(boxes_.messages(),
            (std::vector<RecordedMessage>{
                {MessageKind::kInformation, "Esta función no está disponible en esta versión."}}));
  EXPECT_EQ(centre_.reports(), Lines{"a.fr3"});
  EXPECT_EQ(centre_.description(), Lines{"Uno"});
  EXPECT_TRUE(centre_.report_selected());
}

}  // namespace
}  // namespace tarv::reports
