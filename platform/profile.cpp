// Profile files: parsed once and kept while the file stays unchanged on disk.
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && (blank(s[b - 1]) || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

struct Line {
    std::string text;  // without its line end
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;  // lower-case section or key name
    std::string value;
};

struct ParsedFile {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    bool crlf = false;
    std::vector<Line> lines;
    // lower(section) -> lower(key) -> line index of the first occurrence
    std::unordered_map<std::string, std::unordered_map<std::string, size_t>> index;
};

std::map<std::string, ParsedFile> cache;

Line parseLine(const std::string& raw) {
    Line l;
    l.text = raw;
    std::string t = trim(raw);
    if (!t.empty() && t[0] == '[') {
        size_t close = t.find(']');
        if (close != std::string::npos) {
            l.kind = Line::Section;
            l.name = lower(trim(t.substr(1, close - 1)));
        }
        return l;
    }
    if (t.empty() || t[0] == ';') return l;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return l;
    l.kind = Line::Key;
    l.name = lower(trim(t.substr(0, eq)));
    l.value = trim(t.substr(eq + 1));
    return l;
}

void buildIndex(ParsedFile& f) {
    f.index.clear();
    std::string section;
    bool inSection = false;
    for (size_t i = 0; i < f.lines.size(); ++i) {
        const Line& l = f.lines[i];
        if (l.kind == Line::Section) {
            section = l.name;
            inSection = true;
            f.index[section];
        } else if (l.kind == Line::Key && inSection) {
            f.index[section].emplace(l.name, i);  // the first of duplicates wins
        }
    }
}

ParsedFile& load(const std::string& path) {
    ParsedFile& f = cache[path];
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        f = ParsedFile{};
        return f;
    }
    if (f.exists && f.dev == st.st_dev && f.ino == st.st_ino && f.size == st.st_size &&
        f.mtime.tv_sec == st.st_mtim.tv_sec && f.mtime.tv_nsec == st.st_mtim.tv_nsec)
        return f;
    f = ParsedFile{};
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return f;
    std::string data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) data.append(buf, n);
    std::fclose(in);
    f.exists = true;
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    f.size = st.st_size;
    f.mtime = st.st_mtim;
    size_t start = 0;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        std::string raw = data.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!raw.empty() && raw.back() == '\r') {
            raw.pop_back();
            if (f.lines.empty()) f.crlf = true;
        }
        f.lines.push_back(parseLine(raw));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    buildIndex(f);
    return f;
}

const Line* find(ParsedFile& f, const char* section, const char* key) {
    auto s = f.index.find(lower(section));
    if (s == f.index.end()) return nullptr;
    auto k = s->second.find(lower(key));
    if (k == s->second.end()) return nullptr;
    return &f.lines[k->second];
}

bool writeAtomically(const std::string& path, const ParsedFile& f) {
    std::string tmp = path + ".tmp-XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back(0);
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
    else fchmod(fd, 0644);
    std::string out;
    const char* eol = f.crlf ? "\r\n" : "\n";
    for (const Line& l : f.lines) {
        out += l.text;
        out += eol;
    }
    size_t off = 0;
    bool ok = true;
    while (off < out.size()) {
        ssize_t w = ::write(fd, out.data() + off, out.size() - off);
        if (w < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        off += static_cast<size_t>(w);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    if (ok && std::rename(name.data(), path.c_str()) != 0) ok = false;
    if (!ok) unlink(name.data());
    return ok;
}

std::string userProfile;

void makeParentDirs(const std::string& path) {
    for (size_t i = 1; i < path.size(); ++i)
        if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0700);
}

}  // namespace

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* out, int size,
                            const char* fileName) {
    if (!out || size <= 0) return 0;
    std::string value = defaultValue ? defaultValue : "";
    if (section && key && fileName && *fileName) {
        ParsedFile& f = load(fileName);
        if (const Line* l = find(f, section, key)) value = l->value;
    }
    int n = std::min(static_cast<int>(value.size()), size - 1);
    std::memcpy(out, value.data(), static_cast<size_t>(n));
    out[n] = 0;
    return n;
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName) {
    if (!section || !key || !fileName || !*fileName) return defaultValue;
    ParsedFile& f = load(fileName);
    const Line* l = find(f, section, key);
    if (!l) return defaultValue;
    const char* p = l->value.c_str();
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    unsigned long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + static_cast<unsigned long>(*p - '0');
        v &= 0xFFFFFFFFul;
        ++p;
    }
    long r = negative ? -static_cast<long>(v) : static_cast<long>(v);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(r & 0xFFFF));
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName) {
    if (!section || !fileName || !*fileName) return FALSE;
    ParsedFile copy = load(fileName);
    std::string sec = lower(section);
    // Find the section's lines.
    size_t start = std::string::npos, end = copy.lines.size();
    for (size_t i = 0; i < copy.lines.size(); ++i) {
        if (copy.lines[i].kind != Line::Section) continue;
        if (start == std::string::npos && copy.lines[i].name == sec) {
            start = i;
        } else if (start != std::string::npos) {
            end = i;
            break;
        }
    }
    if (!key) {
        if (start == std::string::npos) return TRUE;
        copy.lines.erase(copy.lines.begin() + static_cast<long>(start), copy.lines.begin() + static_cast<long>(end));
    } else {
        std::string k = lower(key);
        std::string v = value ? trim(value) : "";
        if (v.find('\n') != std::string::npos || v.find('\r') != std::string::npos) return FALSE;
        size_t found = std::string::npos;
        if (start != std::string::npos)
            for (size_t i = start + 1; i < end; ++i)
                if (copy.lines[i].kind == Line::Key && copy.lines[i].name == k) {
                    found = i;
                    break;
                }
        if (!value) {
            if (found == std::string::npos) return TRUE;
            copy.lines.erase(copy.lines.begin() + static_cast<long>(found));
        } else if (found != std::string::npos) {
            copy.lines[found] = parseLine(std::string(key) + "=" + v);
        } else {
            if (start == std::string::npos) {
                if (!copy.lines.empty() && !trim(copy.lines.back().text).empty()) copy.lines.push_back(parseLine(""));
                copy.lines.push_back(parseLine(std::string("[") + section + "]"));
                start = copy.lines.size() - 1;
                end = copy.lines.size();
            }
            // After the section's last non-blank line.
            size_t at = end;
            while (at > start + 1 && trim(copy.lines[at - 1].text).empty()) --at;
            copy.lines.insert(copy.lines.begin() + static_cast<long>(at), parseLine(std::string(key) + "=" + v));
        }
    }
    if (!writeAtomically(fileName, copy)) return FALSE;
    cache.erase(fileName);
    return TRUE;
}

void SetUserProfilePath(const char* path) { userProfile = path ? path : ""; }
const char* UserProfilePath() { return userProfile.c_str(); }

int GetProfileString(const char* section, const char* key, const char* defaultValue, char* out, int size) {
    return GetPrivateProfileString(section, key, defaultValue, out, size, userProfile.c_str());
}

int GetProfileInt(const char* section, const char* key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, userProfile.c_str());
}

BOOL WriteProfileString(const char* section, const char* key, const char* value) {
    if (userProfile.empty()) return FALSE;
    makeParentDirs(userProfile);
    return WritePrivateProfileString(section, key, value, userProfile.c_str());
}
