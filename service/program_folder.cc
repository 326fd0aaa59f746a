/*
 * Finds the executable by reading the /proc/self/exe link, and its folder as that path's parent.
 */
#include "service/program_folder.h"

namespace tarv::service {

std::filesystem::path ProgramPath() { return std::filesystem::read_symlink("/proc/self/exe"); }

std::filesystem::path ProgramFolder() { return ProgramPath().parent_path(); }

}  // namespace tarv::service
