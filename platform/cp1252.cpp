// Windows-1252 conversion for texts that cross into the toolkit.
#include "platform/cp1252.h"

#include <cstring>

namespace {
// Bytes 0x80..0x9F; 0 marks the five undefined ones.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

// Only bytes 0x80..0x9F go through the table, since Windows-1252 matches Latin-1 elsewhere: 0x93
// gives kHigh[0x13] = 0x201C, while 0xE9 comes back unchanged.
char16_t CharOfByte(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b; }

QString TextFromBytes(const char* bytes, int length) {
    if (!bytes) return QString();
    if (length < 0) length = static_cast<int>(std::strlen(bytes));
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        char16_t c = CharOfByte(b);
        // A 0 from CharOfByte means an undefined byte or a real NUL; either way the byte's own
        // value is kept, so 0x81 becomes U+0081.
        out.append(QChar(c ? c : static_cast<char16_t>(b)));
    }
    return out;
}

std::string BytesFromText(const QString& text) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (QChar qc : text) {
        char16_t c = qc.unicode();
        if (c < 0x100) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (kHigh[i] == c) b = static_cast<char>(0x80 + i);
        out.push_back(b);
    }
    return out;
}
