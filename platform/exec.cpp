// WinExec over QProcess::startDetached (a double fork: no zombie is left).
#include "platform/exec.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/cp1252.h"

namespace {

// Turns a command line into a running program. WinExec splits the line into words, has locate turn
// the first word into the path of a regular file, checks that it may be executed, and passes the
// other words to QProcess as arguments; a step that fails ends the call with an error code. Quotes
// only group: a"b c"d becomes the single word ab cd, and an empty pair of quotes still makes an
// empty word.
std::vector<std::string> splitWords(const char* line) {
    std::vector<std::string> words;
    std::string cur;
    bool inWord = false, quoted = false;
    for (const char* p = line; *p; ++p) {
        char c = *p;
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(cur);
            cur.clear();
            inWord = false;
        } else {
            cur.push_back(c);
            inWord = true;
        }
    }
    if (inWord) words.push_back(cur);
    return words;
}

// Follows symbolic links, so a link to a program counts, while a directory or a broken link does
// not.
bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The candidates for a program name, with and without ".exe".
std::vector<std::string> nameForms(const std::string& name) {
    std::vector<std::string> forms{name};
    // The bare name ".exe" keeps its one form, since stripping it would leave nothing.
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (auto& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".exe") forms.push_back(name.substr(0, name.size() - 4));
    }
    return forms;
}

// Finds the program; returns "" and sets *error when it is not there.
std::string locate(const std::string& name, UINT* error) {
    *error = 2;
    if (name.find('/') != std::string::npos) {
        for (const auto& f : nameForms(name))
            if (isFile(f)) return f;
        std::string dir = name.substr(0, name.rfind('/'));
        struct stat st;
        // For /x the directory part is empty, so the error stays 2.
        if (!dir.empty() && (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) *error = 3;
        return "";
    }
    std::vector<std::string> dirs;
    std::string exeDir = ExecutableDirectory();
    if (!exeDir.empty()) dirs.push_back(exeDir);
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        size_t colon = p.find(':', start);
        std::string d = p.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!d.empty()) dirs.push_back(d);  // an empty PATH entry (the current directory) is not searched
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    // The name as given is tried in every directory before the short form: with directories a and
    // b, foo.exe is looked for as a/foo.exe, b/foo.exe, a/foo, b/foo.
    for (const auto& f : nameForms(name))
        for (const auto& d : dirs) {
            std::string full = d + "/" + f;
            if (isFile(full)) return full;
        }
    return "";
}

}  // namespace

UINT WinExec(const char* commandLine, UINT) {
    if (!commandLine) return 2;
    std::vector<std::string> words = splitWords(commandLine);
    if (words.empty()) return 2;
    UINT error = 2;
    std::string program = locate(words[0], &error);
    if (program.empty()) return error;
    // locate tests only for a regular file, so the execute permission is checked here.
    if (::access(program.c_str(), X_OK) != 0) return 5;
    QStringList args;
    for (size_t i = 1; i < words.size(); ++i) args << TextFromBytes(words[i].c_str());
    qint64 pid = 0;
    if (!QProcess::startDetached(QString::fromLocal8Bit(program.c_str()), args, QString(), &pid)) return 11;
    return 33;
}
