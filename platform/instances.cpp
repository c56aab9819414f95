// Registry of running copies: one file "<number>.copy" per copy, each held
// under an exclusive lock by its copy for as long as it runs. A file whose
// lock can be taken belongs to a copy that has ended and is removed.
#include "platform/instances.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {
int ownFd = -1;
std::string ownPath;

bool makeDirs(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) partial += path[i];
    }
    return true;
}
}  // namespace

int RegisterRunningCopy(const char* directory, bool* othersRunning) {
    if (othersRunning) *othersRunning = false;
    std::string dir = directory ? directory : "";
    if (dir.empty() || !makeDirs(dir)) return 1;
    // The whole scan and the new registration happen under the directory's lock.
    std::string lockPath = dir + "/registry.lock";
    int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0) return 1;
    flock(lockFd, LOCK_EX);
    int highest = 0;
    bool others = false;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.size() < 6 || name.compare(name.size() - 5, 5, ".copy") != 0) continue;
            int number = std::atoi(name.c_str());
            std::string path = dir + "/" + name;
            int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                unlink(path.c_str());  // its copy has ended
            } else if (number > 0) {
                others = true;
                if (number > highest) highest = number;
            }
            close(fd);
        }
        closedir(d);
    }
    int number = highest + 1;
    ownPath = dir + "/" + std::to_string(number) + ".copy";
    ownFd = open(ownPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (ownFd >= 0) flock(ownFd, LOCK_EX);
    flock(lockFd, LOCK_UN);
    close(lockFd);
    if (othersRunning) *othersRunning = others;
    return number;
}

void UnregisterRunningCopy() {
    if (ownFd < 0) return;
    unlink(ownPath.c_str());
    close(ownFd);
    ownFd = -1;
}
