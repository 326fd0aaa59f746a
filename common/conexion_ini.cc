/*
 * Reads, edits and re-encodes Conexion.ini, turning every failure into a Status whose message is a
 * Spanish reason and whose detail is a ConexionFileError. Reading goes through a bounded
 * small-file read, then text decoding, then INI parsing, and keeps the detected encoding in
 * ConexionText. SetConexionKey and EncodeConexionText check and write edits in that same encoding.
 * ProblemOf recovers the problem from such a Status through its attached detail.
 */
#include "common/conexion_ini.h"

#include <cerrno>
#include <utility>

#include "platform/ini/failure_reason.h"

namespace tarv::connection {
namespace {

// A bare error of `problem` with no code, line or key and UTF-8 as encoding; callers fill only the
// field that their problem's reason reads.
ConexionFileError Failure(ConexionFileProblem problem) {
  return {problem, {}, 0, {}, ini::FileEncoding::kUtf8};
}

// The failure of a text that DecodeFile refused.
ConexionFileError TextFailure(const ini::Decoding& decoding) {
  // Only kMixedEncoding carries the line; kNotText and any other value end at the kNotText failure
  // below.
  switch (decoding.problem) {
    case ini::TextProblem::kNotText:
      break;
    case ini::TextProblem::kMixedEncoding: {
      ConexionFileError error = Failure(ConexionFileProblem::kMixedEncoding);
      error.line = decoding.line;
      return error;
    }
  }
  return Failure(ConexionFileProblem::kNotText);
}

}  // namespace

ConexionFileError SystemFailure(const std::error_code& code) {
  // Only generic-category codes are compared with errno values, since the same number in another
  // category means something else.
  const bool refused = code.category() == std::generic_category() &&
                       (code.value() == EACCES || code.value() == EPERM);
  ConexionFileError error =
      Failure(refused ? ConexionFileProblem::kNoAccess : ConexionFileProblem::kSystemFailure);
  error.code = code;
  return error;
}

std::string ConexionFileReason(const ConexionFileError& error) {
  switch (error.problem) {
    case ConexionFileProblem::kMissing:
      return "no existe";
    case ConexionFileProblem::kNotRegular:
      return "no es un archivo común, sino una carpeta, una tubería o un dispositivo";
    case ConexionFileProblem::kTooLarge:
      return "el archivo mide más de " + std::to_string(kConexionIniMaxBytes) + " bytes";
    case ConexionFileProblem::kNotText:
      // These two reasons reuse the shared text-problem wording, built from a refused decoding.
      return ini::TextProblemReason({std::nullopt, ini::TextProblem::kNotText, 0});
    case ConexionFileProblem::kMixedEncoding:
      return ini::TextProblemReason({std::nullopt, ini::TextProblem::kMixedEncoding, error.line});
    case ConexionFileProblem::kNoAccess:
    case ConexionFileProblem::kSystemFailure:
      return ini::FailureReason(error.code);
    case ConexionFileProblem::kUnencodable:
      break;
  }
  // kUnencodable ends here: an error from EncodeConexionText names no key, so the whole text is
  // the subject.
  const std::string subject = error.key.empty() ? "el texto" : "el valor de " + error.key;
  return subject + " lleva caracteres que la codificación del archivo (" +
         std::string(ini::EncodingName(error.encoding)) + ") no admite";
}

Status ConexionFailure(const ConexionFileError& error) {
  return Status::Failed(ConexionFileReason(error)).WithDetail(error);
}

ConexionFileProblem ProblemOf(const Status& failure) {
  const ConexionFileError* error = failure.detail<ConexionFileError>();
  return error != nullptr ? error->problem : ConexionFileProblem::kSystemFailure;
}

Result<ConexionText> ReadConexionText(const ini::FileSystem& files, const std::string& path) {
  const Result<ini::SmallFile> read = files.ReadSmallFile(path, kConexionIniMaxBytes);
  // A failed read is a system error, classed by its errno as kNoAccess or kSystemFailure.
  if (!read.ok()) return ConexionFailure(SystemFailure(ini::ErrorCodeOf(read.status())));
  const ini::SmallFile& file = *read;
  switch (file.outcome) {
    case ini::SmallFile::Outcome::kRead:
      break;
    case ini::SmallFile::Outcome::kMissing:
      return ConexionFailure(Failure(ConexionFileProblem::kMissing));
    case ini::SmallFile::Outcome::kNotRegular:
      return ConexionFailure(Failure(ConexionFileProblem::kNotRegular));
    case ini::SmallFile::Outcome::kTooLarge:
      return ConexionFailure(Failure(ConexionFileProblem::kTooLarge));
  }
  ini::Decoding decoding = ini::DecodeFile(file.contents);
  if (!decoding.file) return ConexionFailure(TextFailure(decoding));
  return ConexionText{ini::IniDocument::Parse(decoding.file->text), decoding.file->encoding};
}

ConexionIni ConexionKeys(const ini::IniDocument& document) {
  ConexionIni ini;
  ini.lr = document.GetString(kConexionSection, "LR");
  if (IsRemote(ini)) ini.servidor = document.GetString(kConexionSection, "SERVIDOR");
  ini.empresa = document.GetString(kConexionSection, "EMPRESA");
  ini.datos = document.GetString(kConexionSection, "DATOS");
  ini.usuario = document.GetString(kConexionSection, "USUARIO");
  ini.passwd = document.GetString(kConexionSection, "PASSWD");
  return ini;
}

Result<ConexionIni> ReadConexionIni(const ini::FileSystem& files, const std::string& path) {
  const Result<ConexionText> text = ReadConexionText(files, path);
  if (!text.ok()) return text.status();
  return ConexionKeys(text->document);
}

Status SetConexionKey(ConexionText& text, std::string_view key, std::string_view value) {
  if (!ini::CanEncode(value, text.encoding)) {
    ConexionFileError error = Failure(ConexionFileProblem::kUnencodable);
    error.key = key;
    error.encoding = text.encoding;
    return ConexionFailure(error);
  }
  text.document.SetString(kConexionSection, key, value);
  return Status::OK();
}

Result<std::string> EncodeConexionText(const ConexionText& text) {
  // The whole document is encoded again, because its public document may hold values that
  // SetConexionKey never checked; a refusal here names no key.
  std::optional<std::string> bytes = ini::EncodeFile(text.document.ToText(), text.encoding);
  if (!bytes) {
    ConexionFileError error = Failure(ConexionFileProblem::kUnencodable);
    error.encoding = text.encoding;
    return ConexionFailure(error);
  }
  // The bound applies to the encoded bytes, which UTF-16LE or multi-byte characters make longer
  // than the text.
  if (bytes->size() > kConexionIniMaxBytes)
    return ConexionFailure(Failure(ConexionFileProblem::kTooLarge));
  return std::move(*bytes);
}

}  // namespace tarv::connection
