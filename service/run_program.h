// Running a helper program of the system (systemctl, useradd) and waiting for it.
#ifndef TARV_SERVICE_RUN_PROGRAM_H_
#define TARV_SERVICE_RUN_PROGRAM_H_

#include <string>
#include <vector>

namespace tarv::service {

// Runs `program` (looked up in PATH) with `arguments`, directly, without a shell, so that no
// argument is ever interpreted, and waits for it. True when it ended with status 0; otherwise
// `error` tells why.
bool RunProgram(const std::string& program, const std::vector<std::string>& arguments, std::string& error);

}  // namespace tarv::service

#endif  // TARV_SERVICE_RUN_PROGRAM_H_
