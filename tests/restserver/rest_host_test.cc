// The REST host over real sockets on 127.0.0.1: start from puerto.txt with its start log, and the
// routing of paths to methods, web files and the index page.
#include "restserver/rest_host.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/served_file_limit.h"
#include "restserver/index_page.h"
#include "tests/restserver/host_test_support.h"

namespace tarv::rest {
namespace {

namespace fs = std::filesystem;
using testing::FixedClock;
using testing::FreeLoopbackPort;
using testing::ScratchFolder;

// The start log's file name carries the same stamp as its first line. FixedClock keeps that stamp
// the same in every test, so every test reads this one path.
constexpr const char* kStartLog = "app/Log_Fecha_05_03_24_Hora_14_07.txt";

// One class "Metodo" with a single method, "updatePING", that replies "pong". The tests reach it
// at /Metodo/PING, and the generated client names it updatePING.
std::vector<http::ServerClass> PingClass() {
  return {{"Metodo", {{"updatePING", {}, [](const std::vector<http::ParamValue>&) {
                         return http::MethodReply{"pong", ""};
                       }}}}};
}

class RestHostTest : public ::testing::Test {
 protected:
  // The app folder is the program folder, and APITarvQorin is the program file whose write time
  // the client test compares against.
  RestHostTest() {
    fs::create_directories(scratch_.path() / "app");
    scratch_.Write("app/APITarvQorin", "program");
  }

  // Every call builds a fresh host over the same folder, with the program folder, the program file
  // and the loopback bind address.
  std::unique_ptr<RestHost> MakeHost() {
    return std::make_unique<RestHost>(
        RestHost::Options{scratch_.path() / "app", scratch_.path() / "app/APITarvQorin",
                          "127.0.0.1"},
        PingClass(), clock_);
  }

  // Splits the log at each '\n'. The loop stops once start reaches the end, so a final newline
  // adds no empty line, and an empty log gives no lines.
  std::vector<std::string> StartLogLines() const {
    std::vector<std::string> lines;
    std::string text = scratch_.Read(kStartLog);
    for (size_t start = 0; start < text.size();) {
      size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  ScratchFolder scratch_;
  FixedClock clock_;
};

// Both ports are free, but only the one on the last line of puerto.txt is used and logged.
TEST_F(RestHostTest, StartsOnTheLastPortAndLogsIt) {
  int first = FreeLoopbackPort();
  int port = FreeLoopbackPort();
  scratch_.Write("app/puerto.txt", std::to_string(first) + "\n" + std::to_string(port) + "\n");
  std::unique_ptr<RestHost> host = MakeHost();
  ASSERT_EQ(host->Start(), RestHost::StartResult::kListening);
  EXPECT_TRUE(host->listening());
  EXPECT_EQ(host->port(), port);
  EXPECT_EQ(StartLogLines(), (std::vector<std::string>{
                                 "Fecha y hora de proceso: Fecha_05_03_24_Hora_14_07",
                                 "Procesando puerto", "Puerto a utilizar: " + std::to_string(port),
                                 "El servidor se conectó correctamente."}));
  // A real POST proves that the logged port is the one listening.
  httplib::Client client("127.0.0.1", port);
  httplib::Result reply = client.Post("/qorin/tarv/Metodo/PING", "", "text/plain");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->body, "pong");
  // After Stop the host reports that it is no longer listening.
  host->Stop();
  EXPECT_FALSE(host->listening());
}

// One bad puerto.txt and the start log lines expected after the stamp line.
struct RefusedStart {
  const char* contents;  // nullptr: no puerto.txt
  std::vector<std::string> lines_after_stamp;
};

// Whatever makes puerto.txt unusable, the program runs on without an HTTP server (systemd would
// otherwise start it again and again, and no tick would run); the start log says why, and so does
// the row the service writes once.
TEST_F(RestHostTest, AnUnusablePortFileLeavesTheProgramRunningWithoutServer) {
  const std::string folder = (scratch_.path() / "app").string();
  // No file, an empty file, a last line that is empty ("8080\n\n" reads an empty value), text and
  // a trailing blank. An empty file logs only the read error, without the lines describing a wrong
  // number.
  const RefusedStart cases[] = {
      {nullptr,
       {"Error al iniciar el servidor.",
        "El archivo puerto.txt no existe en el directorio: " + folder}},
      {"", {"Procesando puerto", "Error al leer puerto."}},
      {"8080\n\n",
       {"Procesando puerto", "Error al iniciar el servidor.", "El numero de puerto es incorrecto. ",
        "Valor actual: ", "Verifique su información en el archivo puerto.txt ",
        "Ejemplo de puerto: 8080 ", "Error al leer puerto."}},
      {"abc",
       {"Procesando puerto", "Error al iniciar el servidor.", "El numero de puerto es incorrecto. ",
        "Valor actual: abc", "Verifique su información en el archivo puerto.txt ",
        "Ejemplo de puerto: 8080 ", "Error al leer puerto."}},
      {"8080 ",
       {"Procesando puerto", "Error al iniciar el servidor.", "El numero de puerto es incorrecto. ",
        "Valor actual: 8080 ", "Verifique su información en el archivo puerto.txt ",
        "Ejemplo de puerto: 8080 ", "Error al leer puerto."}},
  };
  // Each case deletes the file left by the previous one and starts a new host, so the log is
  // rewritten under the same stamp.
  for (const RefusedStart& c : cases) {
    fs::remove_all(scratch_.path() / "app/puerto.txt");
    if (c.contents != nullptr) scratch_.Write("app/puerto.txt", c.contents);
    std::unique_ptr<RestHost> host = MakeHost();
    EXPECT_EQ(host->Start(), RestHost::StartResult::kNoServer);
    EXPECT_FALSE(host->listening());
    std::vector<std::string> expected = {"Fecha y hora de proceso: Fecha_05_03_24_Hora_14_07"};
    expected.insert(expected.end(), c.lines_after_stamp.begin(), c.lines_after_stamp.end());
    EXPECT_EQ(StartLogLines(), expected) << (c.contents ? c.contents : "(no file)");
    // Every refused start sets a problem text under this prefix; the rows below pin down several
    // of them whole.
    EXPECT_TRUE(host->start_problem().starts_with("Servidor REST no iniciado: ")) << c.contents;
  }
  // The row, whole, for a value that is no integer, a file too large, a FIFO.
  const std::pair<std::function<void()>, std::string> rows[] = {
      {[&] { scratch_.Write("app/puerto.txt", "abc"); },
       "Servidor REST no iniciado: Error al iniciar el servidor. El numero de puerto es incorrecto. "
       "Valor actual: abc Verifique su información en el archivo puerto.txt Ejemplo de puerto: 8080 "
       "Error al leer puerto."},
      {[&] { scratch_.Write("app/puerto.txt", std::string(5000, ' ') + "8080"); },
       "Servidor REST no iniciado: Error al iniciar el servidor. El archivo puerto.txt mide más de "
       "4096 bytes, y un puerto ocupa unos pocos. Verifique su información en el archivo puerto.txt "
       "Ejemplo de puerto: 8080 Error al leer puerto."},
      {[&] { ASSERT_EQ(mkfifo((scratch_.path() / "app/puerto.txt").c_str(), 0644), 0); },
       "Servidor REST no iniciado: Error al leer el archivo: " + folder +
           "/puerto.txt Verifique que el archivo exista o este disponible."},
      {[&] { scratch_.Write("app/puerto.txt", "65536"); },
       "Servidor REST no iniciado: Error al iniciar el servidor. El puerto 65536 no es válido: debe "
       "estar entre 1 y 65535. El servicio sigue sin servidor HTTP."},
  };
  // Each entry arranges puerto.txt on a clean folder, then starts a new host and compares the
  // whole row.
  for (const auto& [arrange, row] : rows) {
    fs::remove_all(scratch_.path() / "app/puerto.txt");
    arrange();
    std::unique_ptr<RestHost> host = MakeHost();
    EXPECT_EQ(host->Start(), RestHost::StartResult::kNoServer) << row;
    EXPECT_EQ(host->start_problem(), row);
  }
}

TEST_F(RestHostTest, APortItCannotUseLeavesTheProgramRunningWithoutServer) {
  // 0 and -1 are logged as the chosen port with no error lines, while 70000 adds the range error
  // lines.
  const RefusedStart cases[] = {
      {"0", {"Procesando puerto", "Puerto a utilizar: 0"}},
      {"8080\n-1", {"Procesando puerto", "Puerto a utilizar: -1"}},
      {"70000",
       {"Procesando puerto", "Puerto a utilizar: 70000", "Error al iniciar el servidor.",
        "El puerto 70000 no es válido: debe estar entre 1 y 65535. El servicio sigue sin servidor HTTP."}},
  };
  for (const RefusedStart& c : cases) {
    scratch_.Write("app/puerto.txt", c.contents);
    std::unique_ptr<RestHost> host = MakeHost();
    EXPECT_EQ(host->Start(), RestHost::StartResult::kNoServer) << c.contents;
    // No port is the administrator's choice, not a problem to log; one past the range is.
    EXPECT_EQ(host->start_problem().empty(), c.contents != std::string("70000")) << c.contents;
    EXPECT_FALSE(host->listening());
    // port() stays 0 whenever the host is not listening.
    EXPECT_EQ(host->port(), 0);
    std::vector<std::string> expected = {"Fecha y hora de proceso: Fecha_05_03_24_Hora_14_07"};
    expected.insert(expected.end(), c.lines_after_stamp.begin(), c.lines_after_stamp.end());
    EXPECT_EQ(StartLogLines(), expected) << c.contents;
  }
}

TEST_F(RestHostTest, APortWrittenWithABlankOrInHexadecimalIsListenedOn) {
  // A leading blank is accepted, and so is "$" followed by hexadecimal digits: port 8080 written
  // as "$1f90" is listened on.
  for (const auto& [prefix, in_hexadecimal] : {std::pair{" ", false}, std::pair{"$", true}}) {
    const int port = FreeLoopbackPort();
    std::ostringstream line;
    line << prefix << (in_hexadecimal ? std::hex : std::dec) << port;
    scratch_.Write("app/puerto.txt", line.str());
    std::unique_ptr<RestHost> host = MakeHost();
    ASSERT_EQ(host->Start(), RestHost::StartResult::kListening) << line.str();
    EXPECT_EQ(host->port(), port);
    // The third log line, after the stamp and "Procesando puerto", repeats the port exactly as
    // written in the file.
    EXPECT_EQ(StartLogLines()[2], "Puerto a utilizar: " + line.str());
    httplib::Client client("127.0.0.1", port);
    httplib::Result reply = client.Post("/qorin/tarv/Metodo/PING", "", "text/plain");
    ASSERT_TRUE(reply) << line.str();
    EXPECT_EQ(reply->body, "pong");
  }
}

// Binding to port 0 makes the system pick a free loopback port. getsockname then reads which port
// it was, and listen keeps it busy while the host tries to bind it.
TEST_F(RestHostTest, PortInUseIsLoggedAndEndsTheProgram) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  int port = ntohs(address.sin_port);
  scratch_.Write("app/puerto.txt", std::to_string(port));

  std::unique_ptr<RestHost> host = MakeHost();
  // A busy port ends the program, unlike the port file problems above, which leave it running
  // without a server.
  EXPECT_EQ(host->Start(), RestHost::StartResult::kEndProgram);
  EXPECT_FALSE(host->listening());
  std::vector<std::string> lines = StartLogLines();
  // Five lines: the stamp, "Procesando puerto", the port, the start error, and the reason with the
  // system's error text.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "Puerto a utilizar: " + std::to_string(port));
  EXPECT_EQ(lines[3], "Error al iniciar el servidor.");
  EXPECT_EQ(lines[4], "No es posible escuchar en el puerto " + std::to_string(port) +
                          ": Address already in use");
  // The port stays busy until this point, after every check on the host.
  close(fd);
}

// The app folder gets web files, private files, a templates folder, and a symlink to secret.css,
// which sits outside the app folder.
class RoutingTest : public RestHostTest {
 protected:
  // Runs after the RestHostTest constructor has made the app folder and program file, and needs a
  // listening host before any route test.
  void SetUp() override {
    scratch_.Write("app/puerto.txt", std::to_string(FreeLoopbackPort()));
    scratch_.Write("app/css/site.css", "body{}");
    scratch_.Write("app/page.html", "<p>page</p>");
    scratch_.Write("app/Conexion.ini", "[CONEXION]\nPASSWD=secret\n");
    scratch_.Write("app/notes.txt", "notes");
    scratch_.Write("app/templates/x.html", "<p>template</p>");
    scratch_.Write("secret.css", "outside");
    fs::create_symlink(scratch_.path() / "secret.css", scratch_.path() / "app/link.css");
    host_ = MakeHost();
    ASSERT_EQ(host_->Start(), RestHost::StartResult::kListening);
  }

  // Each request uses a new client on the host's port.
  httplib::Result Get(const std::string& path) {
    httplib::Client client("127.0.0.1", host_->port());
    return client.Get(path);
  }

  std::unique_ptr<RestHost> host_;
};

struct RouteCase {
  const char* path;
  const char* content_type;  // nullptr: the index page
  const char* body;
};

// Only .css and .html files under the app folder, reached by a plain path, are served with their
// type; a query string is ignored. Every other path answers the index page with status 200. That
// includes other extensions, Conexion.ini, the program, the log, any "..", encoded slashes,
// backslashes or NUL, the outside link, the templates folder and a path in other case.
TEST_F(RoutingTest, PathsGoToFilesOrTheIndexPage) {
  const RouteCase cases[] = {
      {"/", nullptr, nullptr},
      {"/anything.txt", nullptr, nullptr},
      {"/notes.txt", nullptr, nullptr},
      {"/css/site.css", "text/css", "body{}"},
      {"/CSS/../css/site.css", nullptr, nullptr},
      {"/page.html", "text/html", "<p>page</p>"},
      {"/page.html?x=1", "text/html", "<p>page</p>"},
      {"/missing.html", nullptr, nullptr},
      {"/Conexion.ini", nullptr, nullptr},
      {"/APITarvQorin", nullptr, nullptr},
      {"/Log_Fecha_05_03_24_Hora_14_07.txt", nullptr, nullptr},
      {"/../secret.css", nullptr, nullptr},
      {"/css/../../secret.css", nullptr, nullptr},
      {"/%2e%2e/secret.css", nullptr, nullptr},
      {"/css%2f..%2f..%2fsecret.css", nullptr, nullptr},
      {"/css%5c..%5c..%5csecret.css", nullptr, nullptr},
      {"/page.html%00.txt", nullptr, nullptr},
      {"/link.css", nullptr, nullptr},
      {"/templates/x.html", nullptr, nullptr},
      {"/TEMPLATES/x.html", nullptr, nullptr},
  };
  // Every path answers 200. Only the body and type show whether a file or the index page was
  // served.
  for (const RouteCase& c : cases) {
    httplib::Result reply = Get(c.path);
    ASSERT_TRUE(reply) << c.path;
    EXPECT_EQ(reply->status, 200) << c.path;
    if (c.content_type == nullptr) {
      EXPECT_EQ(reply->body, IndexPageText()) << c.path;
    } else {
      EXPECT_EQ(reply->get_header_value("Content-Type"), c.content_type) << c.path;
      EXPECT_EQ(reply->body, c.body) << c.path;
    }
  }
}

// The service's user may make links and files in the folders it writes: none of them serves the
// connection file, a log or anything outside, whatever its name.
TEST_F(RoutingTest, OnlyRegularFilesReachedWithoutALinkAreServed) {
  // Links and odd files that would otherwise pass as .css or .js: a symlink to Conexion.ini, hard
  // links to Conexion.ini and to a log, a symlinked folder, a FIFO and a folder named .css. Each
  // must answer the index page.
  const fs::path app = scratch_.path() / "app";
  fs::create_symlink("../Conexion.ini", app / "css/c.css");
  fs::create_hard_link(app / "Conexion.ini", app / "css/duro.css");
  scratch_.Write("app/Log_Fecha_05_03_24_Hora_14_07.txt", "cliente");
  fs::create_directory(app / "js");
  fs::create_hard_link(app / "Log_Fecha_05_03_24_Hora_14_07.txt", app / "js/log.js");
  fs::create_directory_symlink(app / "css", app / "estilos");
  ASSERT_EQ(mkfifo((app / "css/tuberia.css").c_str(), 0644), 0);
  fs::create_directory(app / "css/carpeta.css");
  for (const char* path : {"/css/c.css", "/css/duro.css", "/js/log.js", "/estilos/site.css",
                           "/css/tuberia.css", "/css/carpeta.css"}) {
    httplib::Result reply = Get(path);
    ASSERT_TRUE(reply) << path;
    EXPECT_EQ(reply->body, IndexPageText()) << path;
  }
  // The genuine file in the same folder is still served, so the refusals above are not about the
  // folder.
  EXPECT_EQ(Get("/css/site.css")->body, "body{}");
}

// A web file is served up to its bound, and not one byte past it.
TEST_F(RoutingTest, AWebFileIsServedUpToItsBound) {
  const fs::path app = scratch_.path() / "app";
  // A file of exactly kServedFileLimit bytes comes back whole; one byte more must not come back
  // with its full size.
  for (const std::size_t size : {kServedFileLimit, kServedFileLimit + 1}) {
    // Opening with trunc rewrites the same file, so the second round replaces the first file's
    // contents.
    std::ofstream(app / "grande.js", std::ios::binary | std::ios::trunc) << std::string(size, 'a');
    httplib::Result reply = Get("/grande.js");
    ASSERT_TRUE(reply) << size;
    EXPECT_EQ(reply->body.size() == size, size == kServedFileLimit) << size;
  }
}

TEST_F(RoutingTest, IndexPageCarriesItsVersion) {
  httplib::Result reply = Get("/");
  ASSERT_TRUE(reply);
  // The index page carries its title and the version in its footer.
  EXPECT_NE(reply->body.find("<title>API Tarv</title>"), std::string::npos);
  EXPECT_NE(reply->body.find("<footer>V2.02.10</footer>"), std::string::npos);
}

// One picture of a page: its alternative text and every address it may load, the plain source first
// and then the candidates of its source set.
struct Picture {
  // The alt text of the img tag.
  std::string alt;
  // The src address first, then the first word of each srcset candidate.
  std::vector<std::string> addresses;
};

// The leading blank and the trailing `="` keep "src" from matching inside "srcset" or a longer
// attribute name. An absent attribute gives "", and the value ends at the next double quote.
std::string AttributeOf(std::string_view tag, std::string_view name) {
  const std::string opening = " " + std::string(name) + "=\"";
  size_t start = tag.find(opening);
  if (start == std::string_view::npos) return "";
  start += opening.size();
  return std::string(tag.substr(start, tag.find('"', start) - start));
}

std::vector<Picture> PicturesOf(const std::string& page) {
  std::vector<Picture> pictures;
  // Scans each "<img " tag up to its next '>'. Each later search starts one character past the
  // last match.
  for (size_t at = page.find("<img "); at != std::string::npos; at = page.find("<img ", at + 1)) {
    std::string_view tag(page.data() + at, page.find('>', at) - at);
    Picture picture{AttributeOf(tag, "alt"), {AttributeOf(tag, "src")}};
    // Without a srcset the stream is empty, so only src is listed. For srcset="/a.png 1x, /b.png
    // 2x" the >> step skips the leading blank and drops the descriptors, giving "/a.png" and
    // "/b.png".
    std::istringstream candidates(AttributeOf(tag, "srcset"));
    for (std::string candidate; std::getline(candidates, candidate, ',');) {
      std::istringstream words(candidate);
      std::string address;
      words >> address;
      picture.addresses.push_back(address);
    }
    pictures.push_back(picture);
  }
  return pictures;
}

std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  // Reads the whole file in binary, so its bytes can be compared with a reply body.
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The width a PNG file's header states, or 0 for anything else.
unsigned PngWidth(const std::string& file) {
  // A PNG has an 8-byte signature, then the IHDR chunk's 4-byte length, then "IHDR" at offset 12.
  // The width is big-endian at bytes 16 to 19, so bytes 00 00 01 2C give 300.
  if (file.size() < 24 || !file.starts_with("\x89PNG\r\n\x1a\n") || file.substr(12, 4) != "IHDR")
    return 0;
  unsigned width = 0;
  for (int i = 16; i < 20; ++i) width = width << 8 | static_cast<unsigned char>(file[i]);
  return width;
}

TEST_F(RoutingTest, IndexPagePicturesAreTheProgramsOwnFiles) {
  // Copies the pictures shipped with the program into the app folder's img folder before the page
  // is asked for.
  fs::copy(TARV_SHIPPED_PICTURES, scratch_.path() / "app/img");
  httplib::Result page = Get("/");
  ASSERT_TRUE(page);
  // No "://" in the page means it loads nothing from any other server.
  EXPECT_EQ(page->body.find("://"), std::string::npos) << "the page asks another server";
  std::vector<Picture> pictures = PicturesOf(page->body);
  ASSERT_EQ(pictures.size(), 2u);
  for (const Picture& picture : pictures) {
    EXPECT_EQ(picture.alt, "Qorin");
    for (const std::string& address : picture.addresses) {
      // Each address must be a path on this host: a single leading "/" and not "//".
      ASSERT_TRUE(address.starts_with("/") && !address.starts_with("//")) << address;
      httplib::Result reply = Get(address);
      ASSERT_TRUE(reply) << address;
      EXPECT_EQ(reply->status, 200) << address;
      EXPECT_EQ(reply->get_header_value("Content-Type"), "image/x-png") << address;
      // The reply must be byte for byte the file under app, found by dropping the leading slash
      // from the address.
      EXPECT_EQ(reply->body, FileText(scratch_.path() / "app" / address.substr(1))) << address;
      EXPECT_NE(PngWidth(reply->body), 0u) << address;
    }
  }
  // The logo's plain source and its 1x, 2x and 3x candidates: the larger ones are sharper, not
  // wider.
  const std::vector<std::string>& logo = pictures[0].addresses;
  // The logo lists its plain source and its 1x, 2x and 3x candidates. The plain source equals the
  // 1x file, and the 2x and 3x widths are twice and three times the 1x width.
  ASSERT_EQ(logo.size(), 4u);
  EXPECT_EQ(logo[0], logo[1]);
  unsigned width = PngWidth(Get(logo[1])->body);
  EXPECT_EQ(PngWidth(Get(logo[2])->body), 2 * width);
  EXPECT_EQ(PngWidth(Get(logo[3])->body), 3 * width);
}

TEST_F(RoutingTest, AMissingPictureIsNoImageAndTheAdministratorsOwnIsServed) {
  // No pictures are copied here, so every picture address has no file behind it.
  std::vector<Picture> pictures = PicturesOf(IndexPageText());
  ASSERT_EQ(pictures.size(), 2u);
  // Without its file a picture's address answers no image, so the browser shows the alternative
  // text.
  for (const Picture& picture : pictures) {
    EXPECT_EQ(picture.alt, "Qorin");
    for (const std::string& address : picture.addresses) {
      httplib::Result reply = Get(address);
      ASSERT_TRUE(reply) << address;
      // Without its file, an address never answers with an image type, so the browser shows the
      // alt text.
      EXPECT_FALSE(reply->get_header_value("Content-Type").starts_with("image/")) << address;
    }
  }
  // The banner's plain src starts with "/", so "app" + banner writes the file exactly where that
  // address points.
  const std::string banner = pictures[1].addresses[0];
  scratch_.Write("app" + banner, "the company's own banner");
  httplib::Result reply = Get(banner);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->get_header_value("Content-Type"), "image/x-png");
  EXPECT_EQ(reply->body, "the company's own banner");
}

// The client script is written to app/js when it is first requested and served as text/javascript.
// The copy on disk must match what was served.
TEST_F(RoutingTest, JavaScriptClientIsWrittenWhenMissingOrStale) {
  fs::path client_file = scratch_.path() / "app/js/serverfunctions.js";
  httplib::Result generated = Get("/js/serverfunctions.js");
  ASSERT_TRUE(generated);
  EXPECT_EQ(generated->get_header_value("Content-Type"), "text/javascript");
  // The script holds the updatePING function and its POST to the PING route.
  EXPECT_NE(generated->body.find("this.updatePING = function (onDone, onFail)"), std::string::npos);
  EXPECT_NE(generated->body.find("\"POST\", \"/qorin/tarv/Metodo/PING\""), std::string::npos);
  EXPECT_EQ(scratch_.Read("app/js/serverfunctions.js"), generated->body);

  // A client newer than the program is served as it stands.
  scratch_.Write("app/js/serverfunctions.js", "// edited");
  // Setting the write time relative to the program file's makes "newer" and "older" exact,
  // whatever the clock.
  fs::last_write_time(client_file, fs::last_write_time(scratch_.path() / "app/APITarvQorin") +
                                       std::chrono::hours(1));
  EXPECT_EQ(Get("/js/serverfunctions.js")->body, "// edited");

  // One older than the program is written again.
  fs::last_write_time(client_file, fs::last_write_time(scratch_.path() / "app/APITarvQorin") -
                                       std::chrono::hours(1));
  // An older client is replaced by the generated text, so the edit is lost.
  EXPECT_EQ(Get("/js/serverfunctions.js")->body, generated->body);

  // Elsewhere the name is an ordinary file: never written, served only when present.
  EXPECT_EQ(Get("/serverfunctions.js")->body, IndexPageText());
  EXPECT_FALSE(fs::exists(scratch_.path() / "app/serverfunctions.js"));
}

// The start log names the program's folder and port: for the service's user and group alone, also
// when the program runs with a permissive umask.
TEST_F(RestHostTest, TheStartLogIsReadableByTheServicesUserAndGroupAlone) {
  scratch_.Write("app/puerto.txt", std::to_string(FreeLoopbackPort()) + "\n");
  // umask 0 stops the process mask from narrowing the log's mode, so the 0640 checked below is set
  // by the host itself.
  const mode_t umask_before = umask(0);
  std::unique_ptr<RestHost> host = MakeHost();
  const RestHost::StartResult started = host->Start();
  // The old mask comes back before any assertion, so a failed check cannot leave umask at 0 for
  // later tests.
  umask(umask_before);
  ASSERT_EQ(started, RestHost::StartResult::kListening);
  EXPECT_EQ(fs::status(scratch_.path() / kStartLog).permissions(), fs::perms(0640));
  host->Stop();
}

}  // namespace
}  // namespace tarv::rest
