#pragma once
// Runs the velrun program as a user's shell would and collects what it says.

#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace Velrun::test {

struct VelrunOutcome {
    int status = -1;
    std::string output;  // stdout, plus stderr when asked for
};

// environment: assignments or `env` options put before the program ("-u DISPLAY ...").
inline VelrunOutcome RunVelrunProcess(const std::string& arguments, const std::string& environment = "", bool withErrors = true) {
    const std::string command = "env " + environment + " " + std::string(VELRUN_BINARY) + " " + arguments + (withErrors ? " 2>&1" : " 2>/dev/null");
    VelrunOutcome out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out.output += buffer.data();
    const int raw = pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

}  // namespace Velrun::test
