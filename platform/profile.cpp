// Profile files: our own INI reader and writer over POSIX files.
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Where the sections and keys of a text are, so that a lookup does not read
// every line: each section's header line and end, and its keys (lower case)
// by their first line, counted from the header.
struct SectionIndex {
    size_t header = 0, end = 0;
    std::unordered_map<std::string, size_t> keys;
};
struct LineIndex {
    bool valid = false;
    std::vector<SectionIndex> sections;              // in the order of the file
    std::unordered_map<std::string, size_t> byName;  // lower-case name: the first such section
};

// A file split into lines (without the "\n"; a "\r" before it stays in the line).
struct IniText {
    std::vector<std::string> lines;
    bool crlf = false;       // new lines get "\r\n" like the file's first line
    bool finalBreak = true;  // the last line ends with a line break
    mutable LineIndex index;  // built when first needed; cleared by changes it cannot follow
};

// The last file read or written, kept while its identity on disk is unchanged.
struct CacheEntry {
    std::string path;
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    IniText text;
    bool valid = false;
};
CacheEntry cache;
bool failBeforeRename = false;

// Writes held in memory between BeginProfileWrites and EndProfileWrites.
struct WriteBatch {
    bool active = false;
    bool changed = false;
    std::string path;
    IniText text;
};
WriteBatch batch;
std::string userProfile;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool isBlankLine(const std::string& line) {
    for (char c : line)
        if (!isBlank(c)) return false;
    return true;
}

std::string trim(const std::string& s, size_t from = 0, size_t to = std::string::npos) {
    if (to > s.size()) to = s.size();
    while (from < to && isBlank(s[from])) ++from;
    while (to > from && isBlank(s[to - 1])) --to;
    return s.substr(from, to - from);
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// A section header's name, or false when the line is not a header.
bool headerName(const std::string& line, std::string* name) {
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i >= line.size() || line[i] != '[') return false;
    size_t close = line.find(']', i + 1);
    *name = trim(line, i + 1, close == std::string::npos ? line.size() : close);
    return true;
}

// A key line's key and the position of its "=", or false.
bool keyLine(const std::string& line, std::string* key, size_t* eq) {
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i >= line.size() || line[i] == ';' || line[i] == '[') return false;
    size_t e = line.find('=', i);
    if (e == std::string::npos) return false;
    *key = trim(line, i, e);
    if (key->empty()) return false;
    *eq = e;
    return true;
}

IniText parse(const std::string& data) {
    IniText t;
    if (data.empty()) return t;
    size_t start = 0;
    while (start < data.size()) {
        size_t nl = data.find('\n', start);
        if (nl == std::string::npos) {
            t.lines.push_back(data.substr(start));
            t.finalBreak = false;
            break;
        }
        t.lines.push_back(data.substr(start, nl - start));
        start = nl + 1;
    }
    t.crlf = !t.lines.empty() && !t.lines[0].empty() && t.lines[0].back() == '\r';
    return t;
}

std::string join(const IniText& t) {
    std::string out;
    for (size_t i = 0; i < t.lines.size(); ++i) {
        out += t.lines[i];
        if (i + 1 < t.lines.size() || t.finalBreak) out += '\n';
    }
    return out;
}

bool statPath(const std::string& path, struct stat* st) { return ::stat(path.c_str(), st) == 0; }

bool sameIdentity(const CacheEntry& c, bool exists, const struct stat& st) {
    if (!c.valid || c.exists != exists) return false;
    if (!exists) return true;
    return c.dev == st.st_dev && c.ino == st.st_ino && c.size == st.st_size &&
           c.mtime.tv_sec == st.st_mtim.tv_sec && c.mtime.tv_nsec == st.st_mtim.tv_nsec;
}

void remember(const std::string& path, const IniText& text) {
    struct stat st;
    bool exists = statPath(path, &st);
    cache.path = path;
    cache.exists = exists;
    cache.text = text;
    cache.valid = true;
    if (exists) {
        cache.dev = st.st_dev;
        cache.ino = st.st_ino;
        cache.size = st.st_size;
        cache.mtime = st.st_mtim;
    }
}

// The file's lines; a missing or unreadable file has none.
const IniText& load(const std::string& path) {
    if (batch.active && path == batch.path) return batch.text;
    struct stat st;
    bool exists = statPath(path, &st) && S_ISREG(st.st_mode);
    if (cache.path == path && sameIdentity(cache, exists, st)) return cache.text;
    std::string data;
    if (exists) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            char buf[65536];
            for (;;) {
                ssize_t n = ::read(fd, buf, sizeof buf);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) break;
                data.append(buf, static_cast<size_t>(n));
            }
            ::close(fd);
        } else {
            exists = false;
        }
    }
    cache.path = path;
    cache.exists = exists;
    cache.text = parse(data);
    cache.valid = true;
    if (exists) {
        cache.dev = st.st_dev;
        cache.ino = st.st_ino;
        cache.size = st.st_size;
        cache.mtime = st.st_mtim;
    }
    return cache.text;
}

std::string lowered(const std::string& s) {
    std::string l = s;
    for (char& c : l) c = lowerAscii(c);
    return l;
}

const LineIndex& indexOf(const IniText& t) {
    LineIndex& x = t.index;
    if (x.valid) return x;
    x.sections.clear();
    x.byName.clear();
    std::string name;
    size_t eq = 0;
    for (size_t i = 0; i < t.lines.size(); ++i) {
        if (headerName(t.lines[i], &name)) {
            if (!x.sections.empty()) x.sections.back().end = i;
            x.sections.push_back(SectionIndex{i, t.lines.size(), {}});
            x.byName.emplace(lowered(name), x.sections.size() - 1);
        } else if (!x.sections.empty() && keyLine(t.lines[i], &name, &eq)) {
            x.sections.back().keys.emplace(lowered(name), i - x.sections.back().header);
        }
    }
    x.valid = true;
    return x;
}

// The index entry of the first section named `section`, or -1.
int findSection(const IniText& t, const char* section) {
    const LineIndex& x = indexOf(t);
    auto it = x.byName.find(lowered(section));
    return it == x.byName.end() ? -1 : static_cast<int>(it->second);
}

// The line of `key`'s first occurrence in section entry `s`, or -1; `eq` is
// then the position of its "=".
int findKey(const IniText& t, int s, const char* key, size_t* eq) {
    const SectionIndex& section = indexOf(t).sections[static_cast<size_t>(s)];
    auto it = section.keys.find(lowered(key));
    if (it == section.keys.end()) return -1;
    const size_t line = section.header + it->second;
    *eq = t.lines[line].find('=');
    return static_cast<int>(line);
}

bool lookup(const char* section, const char* key, const char* file, std::string* value) {
    if (!section || !key || !file || !*file) return false;
    const IniText& t = load(file);
    size_t eq = 0;
    int s = findSection(t, section);
    if (s < 0) return false;
    int k = findKey(t, s, key, &eq);
    if (k < 0) return false;
    // A value ends at a NUL byte (it is handed out as a C string), and the
    // blanks before it go too. A carriage return inside it reads as the blank
    // a write puts in its place, so that a value reads the same before and
    // after it is written back.
    const std::string& line = t.lines[static_cast<size_t>(k)];
    *value = trim(line, eq + 1, line.find('\0', eq + 1));
    std::replace(value->begin(), value->end(), '\r', ' ');
    return true;
}

int copyOut(const std::string& s, char* out, int size) {
    int n = std::min(static_cast<int>(s.size()), size - 1);
    std::memcpy(out, s.data(), static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

// A list of NUL-terminated names and a final NUL, cut to fit as the 16-bit system did.
int copyList(const std::vector<std::string>& names, char* out, int size) {
    std::string all;
    for (const auto& n : names) {
        all += n;
        all += '\0';
    }
    if (static_cast<int>(all.size()) + 1 <= size) {
        std::memcpy(out, all.data(), all.size());
        out[all.size()] = 0;
        return static_cast<int>(all.size());
    }
    if (size < 2) {
        out[0] = 0;
        return 0;
    }
    std::memcpy(out, all.data(), static_cast<size_t>(size - 2));
    out[size - 2] = 0;
    out[size - 1] = 0;
    return size - 2;
}

std::string resolveTarget(const std::string& path) {
    char buf[PATH_MAX];
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::realpath(path.c_str(), buf)) return buf;
    return path;
}

// Writes the text to a temporary file beside `path` and renames it over it.
bool store(const std::string& givenPath, const IniText& t) {
    std::string path = resolveTarget(givenPath);
    struct stat st;
    bool exists = statPath(path, &st);
    if (exists && (!S_ISREG(st.st_mode) || ::access(path.c_str(), W_OK) != 0)) return false;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (dir.empty()) dir = "/";
    std::string tmp = dir + "/." + base + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back(0);
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    std::string data = join(t);
    bool ok = true;
    size_t done = 0;
    while (ok && done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    mode_t mode;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (ok && ::fchmod(fd, mode) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    if (ok && failBeforeRename) ok = false;
    if (ok && ::rename(name.data(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(name.data());
        cache.valid = false;
        return false;
    }
    remember(givenPath, t);
    return true;
}

bool usableName(const char* s, const char* forbidden) {
    if (!s) return false;
    std::string t = trim(s);
    if (t.empty()) return false;
    for (const char* p = s; *p; ++p)
        if (*p == '\n' || *p == '\r' || std::strchr(forbidden, *p)) return false;
    return true;
}

std::string newLine(const IniText& t, std::string text) {
    if (t.crlf) text += '\r';
    return text;
}

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* def, char* out, int size,
                            const char* file) {
    if (!out || size <= 0) return 0;
    if (!file || !*file) return copyOut(def ? def : "", out, size);
    if (!section || !key) {
        const IniText& t = load(file);
        std::vector<std::string> names;
        std::string name;
        if (!section) {
            for (const auto& line : t.lines)
                if (headerName(line, &name)) names.push_back(name);
        } else {
            size_t eq = 0;
            int s = findSection(t, section);
            if (s >= 0) {
                const SectionIndex& x = indexOf(t).sections[static_cast<size_t>(s)];
                for (size_t i = x.header + 1; i < x.end; ++i)
                    if (keyLine(t.lines[i], &name, &eq)) names.push_back(name);
            }
        }
        return copyList(names, out, size);
    }
    std::string value;
    if (!lookup(section, key, file, &value)) value = def ? def : "";
    return copyOut(value, out, size);
}

int GetPrivateProfileInt(const char* section, const char* key, int def, const char* file) {
    std::string value;
    if (!lookup(section, key, file, &value)) return def;
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && value[i] == '-') {
        negative = true;
        ++i;
    }
    std::uint16_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = static_cast<std::uint16_t>(n * 10 + (value[i] - '0'));
    if (negative) n = static_cast<std::uint16_t>(-n);
    return static_cast<std::int16_t>(n);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file) {
    if (!file || !*file || !usableName(section, "]")) return FALSE;
    if (key && !usableName(key, "=")) return FALSE;
    if (key) {
        std::string k = trim(key);
        if (k[0] == ';' || k[0] == '[') return FALSE;
    }
    // In a batch the writes change the text in memory; otherwise a copy that
    // is stored at once.
    const bool batched = batch.active && batch.path == file;
    IniText copy;
    if (!batched) copy = load(file);
    IniText& t = batched ? batch.text : copy;
    auto commit = [&]() {
        if (!batched) return store(file, t);
        batch.changed = true;
        return true;
    };
    size_t eq = 0;
    int s = findSection(t, section);
    if (!key) {  // delete the section
        if (s < 0) return TRUE;
        const SectionIndex& x = indexOf(t).sections[static_cast<size_t>(s)];
        t.lines.erase(t.lines.begin() + static_cast<long>(x.header), t.lines.begin() + static_cast<long>(x.end));
        t.index.valid = false;
        return commit() ? TRUE : FALSE;
    }
    std::string v;
    if (value) {
        v = value;
        for (auto& c : v)
            if (c == '\n' || c == '\r') c = ' ';
    }
    if (s < 0) {
        if (!value) return TRUE;
        if (!t.lines.empty() && !trim(t.lines.back()).empty()) t.lines.push_back(newLine(t, ""));
        t.lines.push_back(newLine(t, "[" + trim(section) + "]"));
        t.lines.push_back(newLine(t, trim(key) + "=" + v));
        t.finalBreak = true;
        t.index.valid = false;
        return commit() ? TRUE : FALSE;
    }
    int k = findKey(t, s, key, &eq);
    if (k >= 0) {
        if (!value) {
            t.lines.erase(t.lines.begin() + k);
            t.index.valid = false;
        } else {
            // The key keeps its name and its line: the index still holds.
            std::string& line = t.lines[static_cast<size_t>(k)];
            std::string existingKey = trim(line, 0, eq);
            size_t lead = 0;
            while (lead < line.size() && isBlank(line[lead])) ++lead;
            line = newLine(t, line.substr(0, lead) + existingKey + "=" + v);
        }
        return commit() ? TRUE : FALSE;
    }
    if (!value) return TRUE;
    // After the section's last line that is not blank.
    LineIndex& x = t.index;
    SectionIndex& here = x.sections[static_cast<size_t>(s)];
    size_t at = here.end;
    while (at > here.header + 1 && isBlankLine(t.lines[at - 1])) --at;
    if (at == t.lines.size()) t.finalBreak = true;
    const std::string name = trim(key);
    t.lines.insert(t.lines.begin() + static_cast<long>(at), newLine(t, name + "=" + v));
    // Only blank lines of this section lie after the new line: the sections
    // that follow move down by one, and the keys keep their places.
    here.keys.emplace(lowered(name), at - here.header);
    for (SectionIndex& later : x.sections) {
        if (later.header > here.header) ++later.header;
        if (later.end >= at) ++later.end;
    }
    return commit() ? TRUE : FALSE;
}

void BeginProfileWrites(const char* file) {
    if (batch.active || !file || !*file) return;
    batch.text = load(file);
    batch.path = file;
    batch.changed = false;
    batch.active = true;
}

BOOL EndProfileWrites() {
    if (!batch.active) return TRUE;
    batch.active = false;
    bool ok = !batch.changed || store(batch.path, batch.text);
    batch.text = IniText{};
    return ok ? TRUE : FALSE;
}

void SetUserProfilePath(const char* path) { userProfile = path ? path : ""; }
const char* UserProfilePath() { return userProfile.c_str(); }

int GetProfileString(const char* section, const char* key, const char* def, char* out, int size) {
    return GetPrivateProfileString(section, key, def, out, size, userProfile.c_str());
}

int GetProfileInt(const char* section, const char* key, int def) {
    return GetPrivateProfileInt(section, key, def, userProfile.c_str());
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
    if (userProfile.empty()) return FALSE;
    // Create the profile's directory (and its parents) when needed.
    for (size_t slash = userProfile.find('/', 1); slash != std::string::npos; slash = userProfile.find('/', slash + 1)) {
        std::string dir = userProfile.substr(0, slash);
        if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return FALSE;
    }
    return WritePrivateProfileString(section, key, value, userProfile.c_str());
}

void ProfileFailBeforeRename(bool on) { failBeforeRename = on; }
