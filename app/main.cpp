// The program's entry: the toolkit, the user profile, this copy's number,
// then the start-up of the terminal window and its message loop.
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/startup.h"
#include "platform/application.h"
#include "platform/instances.h"
#include "platform/profile.h"
#include "resources/resources.h"

namespace {

std::string configHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "/tmp") + "/.config";
}

std::string runtimeDirectory() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg) return std::string(xdg) + "/zentyl";
    return "/tmp/zentyl-" + std::to_string(getuid());
}

}  // namespace

int main(int argc, char** argv) {
    PlatformInit(argc, argv);
    Register_Resources();
    SetUserProfilePath((configHome() + "/zentyl/zentyl.ini").c_str());
    bool othersRunning = false;
    int number = RegisterRunningCopy(runtimeDirectory().c_str(), &othersRunning);
    SetUpData.instance_num = static_cast<std::int16_t>(number);
    // The command line as typed: the arguments joined by blanks.
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    int result = WINMAIN(1, othersRunning ? 1 : 0, line.c_str(), 1);
    PlatformShutdown();
    UnregisterRunningCopy();
    return result;
}
