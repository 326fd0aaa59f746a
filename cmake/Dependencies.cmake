# The libraries every part of the system may use, found once for the whole tree.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(pugixml REQUIRED)
# libjpeg-turbo: an article picture goes out only when it decodes as a JPEG.
find_package(JPEG REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport Test)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# Boost.Beast and Boost.Asio (header-only): the REST server's event-driven HTTP server.
find_package(Boost 1.74 REQUIRED)

# fbclient ships no pkg-config file on Debian: the header and library sit in the system paths.
find_path(FBCLIENT_INCLUDE_DIR firebird/Interface.h REQUIRED)
find_library(FBCLIENT_LIBRARY fbclient REQUIRED)
add_library(fbclient::fbclient UNKNOWN IMPORTED)
set_target_properties(fbclient::fbclient PROPERTIES
  IMPORTED_LOCATION ${FBCLIENT_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${FBCLIENT_INCLUDE_DIR})
