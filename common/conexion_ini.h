// Conexion.ini, the file that tells the service and the REST server which company database to open:
// the one reader of the file, its one bound, and what its writer needs to change it in place.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "common/database_name.h"
#include "platform/ini/file_encoding.h"
#include "platform/ini/file_system.h"
#include "platform/ini/ini_document.h"
#include "platform/status/result.h"

namespace tarv::connection {

// The most Conexion.ini may hold, for every reader and writer: the file holds seven short keys, and
// anything this large is some other file.
inline constexpr std::size_t kConexionIniMaxBytes = 64 * 1024;

// The file's one section.
inline constexpr std::string_view kConexionSection = "CONEXION";

// Why Conexion.ini cannot be read or written.
enum class ConexionFileProblem {
  kMissing,        // no file at the path
  kNotRegular,     // a folder, a FIFO, a device or a socket stands there
  kTooLarge,       // more than kConexionIniMaxBytes
  kNotText,        // bytes that are no text (see ini::TextProblem)
  kMixedEncoding,  // UTF-8 with bytes that are no UTF-8
  kNoAccess,       // the system refuses this process the file (EACCES, EPERM)
  kSystemFailure,  // any other failure of the system
  kUnencodable,    // a value has a character that the file's encoding lacks
};

// The detail of a failure of Conexion.ini: the problem, and what its reason needs.
struct ConexionFileError {
  ConexionFileProblem problem = ConexionFileProblem::kMissing;
  std::error_code code;  // kNoAccess, kSystemFailure: the system's error
  std::size_t line = 0;  // kMixedEncoding: the line where the encodings mix
  std::string key;       // kUnencodable: the key whose value the encoding cannot hold
  ini::FileEncoding encoding = ini::FileEncoding::kUtf8;  // kUnencodable: the file's encoding
};

// The failure of a system call on the file: kNoAccess for EACCES and EPERM, else kSystemFailure.
ConexionFileError SystemFailure(const std::error_code& code);

// Why, in Spanish words for a person, never the file's contents: "no existe", "no es un archivo
// común, sino una carpeta, una tubería o un dispositivo", "el archivo mide más de 65536 bytes", "no
// es un archivo de texto", "mezcla UTF-8 con otra codificación en la línea 3", "permiso denegado",
// "el valor de Datos lleva caracteres que la codificación del archivo (Windows-1252) no admite",
// ...
std::string ConexionFileReason(const ConexionFileError& error);

// The failure of Conexion.ini that `error` describes: kind kFailed, ConexionFileReason(error) as
// its message and `error` as its detail.
Status ConexionFailure(const ConexionFileError& error);

// The problem of `failure`, a failure of the functions below; kSystemFailure for any other.
ConexionFileProblem ProblemOf(const Status& failure);

// Conexion.ini's text as read: the document, and the encoding it came in (and goes back in).
struct ConexionText {
  ini::IniDocument document;
  ini::FileEncoding encoding = ini::FileEncoding::kUtf8;
};

// Reads the Conexion.ini at `path` on `files`: a regular file of at most kConexionIniMaxBytes in
// UTF-8, UTF-16LE or Windows-1252 (ini::DecodeFile), never waiting on whatever else stands in its
// place. A ConexionFailure when it cannot be read (kMissing when there is none).
Result<ConexionText> ReadConexionText(const ini::FileSystem& files, const std::string& path);

// The keys LR, SERVIDOR, DATOS, EMPRESA, USUARIO and PASSWD of section CONEXION, matched without
// regard to letter case; a missing key reads as empty. SERVIDOR is read only when LR is exactly
// "R": a local connection has no server, and no name is ever composed with one.
ConexionIni ConexionKeys(const ini::IniDocument& document);

// ReadConexionText, then ConexionKeys.
Result<ConexionIni> ReadConexionIni(const ini::FileSystem& files, const std::string& path);

// Sets `key` of section CONEXION of `text` to `value` (ini::IniDocument::SetString). Refused, as a
// ConexionFailure of kUnencodable naming the key, when the file's encoding lacks a character of the
// value; `text` then stays as it was.
Status SetConexionKey(ConexionText& text, std::string_view key, std::string_view value);

// The bytes that write `text` back in its own encoding: refused as kTooLarge when they would pass
// kConexionIniMaxBytes, which no reader would read.
Result<std::string> EncodeConexionText(const ConexionText& text);

}  // namespace tarv::connection
