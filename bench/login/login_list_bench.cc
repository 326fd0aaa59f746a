// The login over a large Microsip connection list: a registry file of 20,000 and then 70,000
// connections, each with its four values (about 200 bytes each, the largest under the registry
// file's bound). Prints for each size the time to list the connection names through the registry
// (file read, parse, sorted subkeys), and the time from the creation of the login window to its
// first paint, which reads the list and fills the connection list; each the best of three.
//
//   login_list_bench
//
// Runs on Qt's offscreen platform unless QT_QPA_PLATFORM names another.
#include <QApplication>
#include <QComboBox>
#include <QImage>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/measures.h"
#include "configurator/connection/company_chooser.h"
#include "configurator/connection/config_qx_file.h"
#include "configurator/connection/connection_editor.h"
#include "configurator/connection/login_controller.h"
#include "configurator/connection/login_window.h"
#include "configurator/connection/main_window_port.h"
#include "configurator/connection/microsip_connection.h"
#include "fixtures/testing/scratch_folder.h"
#include "platform/desktop/testing/recording_message_boxes.h"
#include "platform/desktop/testing/test_application.h"
#include "platform/ini/memory_file_system.h"
#include "platform/registry/registry.h"

namespace {

using tarv::bench::Clock;
using tarv::bench::SecondsSince;

constexpr int kSizes[] = {20000, 70000};
constexpr int kTries = 3;

// A registry file of `count` connections, named so that the file's order is not the sorted one.
std::string RegistryText(int count) {
  std::string text = "Windows Registry Editor Version 5.00\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string name = "Sucursal " + std::to_string((i * 7919) % count);
    text += "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsip\\Conexiones\\" + name +
            "]\r\n\"Tipo de acceso\"=dword:00000001\r\n\"Protocolo\"=dword:00000000\r\n"
            "\"Directorio de datos\"=\"/srv/Microsip datos/\"\r\n\"Nombre del servidor\"=\"\"\r\n";
  }
  return text;
}

class NoChooser : public tarv::connection::CompanyChooser {
 public:
  std::string Choose(const std::vector<std::string>&) override {
    return std::string(tarv::connection::kNoCompany);
  }
};

class NoMainWindow : public tarv::connection::MainWindowPort {
 public:
  void TakeOver(tarv::connection::OpenedCompany) override {}
};

// The best of kTries runs of `step`, in seconds.
template <typename Step>
double Best(Step step) {
  double best = 1e9;
  for (int i = 0; i < kTries; ++i) {
    const Clock::time_point start = Clock::now();
    step();
    best = std::min(best, SecondsSince(start));
  }
  return best;
}

}  // namespace

int main() {
  using namespace tarv;
  desktop::TestApplication();
  fixture::ScratchFolder folder;
  std::printf("%-12s %-10s %14s %20s\n", "connections", "file", "listing (s)", "login shown (s)");
  for (const int count : kSizes) {
    const std::string path = folder.PathOf("registry.reg");
    const std::string text = RegistryText(count);
    std::ofstream(path, std::ios::binary) << text;
    registry::Registry registry(path);

    std::size_t listed = 0;
    const double listing = Best([&] { listed = connection::ConnectionNames(registry).size(); });

    ini::MemoryFileSystem files;
    connection::ConfigQxFile config_qx(files, "/programa");
    desktop::RecordingMessageBoxes boxes;
    NoChooser chooser;
    NoMainWindow main_window;
    connection::ConnectionEditorController editor(registry, boxes);
    int shown = 0;
    const double login = Best([&] {
      connection::LoginController controller(registry, config_qx, boxes, chooser, main_window);
      connection::LoginWindow window(controller, editor);
      window.show();
      window.grab();  // paints it once
      shown = window.findChild<QComboBox*>()->count();
    });
    if (listed != static_cast<std::size_t>(count) || shown != count) {
      std::fprintf(stderr, "listed %zu and showed %d of %d connections\n", listed, shown, count);
      return 1;
    }
    std::printf("%-12d %7.1f MB %14.3f %20.3f\n", count, text.size() / 1e6, listing, login);
  }
  return 0;
}
