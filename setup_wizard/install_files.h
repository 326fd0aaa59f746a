// The files the wizard puts into the destination folder, and how it writes them.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/ini/file_system.h"

namespace tarv::setup_wizard {

// The install script, which registers the copied program as a service.
inline constexpr std::string_view kInstallScript = "instalar.sh";
// The port file that the REST host of the service reads.
inline constexpr std::string_view kPortFile = "puerto.txt";

// `text` as one word for the shell: inside single quotes, where nothing is special, each single quote
// written as '\''.
std::string ShellQuoted(std::string_view text);

// instalar.sh for the program at `program`: a shell script whose one command runs it with "/INSTALL".
std::string InstallScriptText(const std::filesystem::path& program);

// puerto.txt for the port `port`: the port's text and CR LF.
std::string PortFileText(std::string_view port);

// Each function below returns an empty text on success, or else why it failed, in Spanish, naming the
// file or folder. A replaced file is replaced atomically: readers see the old file or the whole new
// one, never a part, and a failure leaves the old one.

// Makes the folder `folder`; its parent must exist. A folder already there is fine.
std::string MakeFolder(const std::filesystem::path& folder);

// Checks that `file` is a file that can be opened for reading.
std::string CheckReadable(const std::filesystem::path& file);

// Removes from `folder` the temporary files that an interrupted replacement of one of `files` left
// there (IsLeftoverOf); nothing else.
std::string RemoveLeftovers(const std::filesystem::path& folder, std::initializer_list<std::string_view> files);

// Replaces (or creates) `to` with a copy of the file `from`, with the permission bits of `from`.
std::string ReplaceWithCopy(ini::FileSystem& files, const std::filesystem::path& from,
                            const std::filesystem::path& to);

// Copies each file of the folder `from` that the folder `to` lacks into `to` (made when missing); the
// files `to` has already stay as they are. Nothing to do when `from` does not exist.
std::string CopyMissingFiles(ini::FileSystem& files, const std::filesystem::path& from,
                             const std::filesystem::path& to);

// Replaces (or creates) `to` with `text`; `executable` makes it runnable by everyone.
std::string ReplaceWithText(ini::FileSystem& files, const std::filesystem::path& to, std::string_view text,
                            bool executable = false);

}  // namespace tarv::setup_wizard
