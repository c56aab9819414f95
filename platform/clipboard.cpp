// Global blocks and the clipboard over QClipboard.
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "platform/cp1252.h"

struct PlatformGlobal {
    char* data = nullptr;
    DWORD size = 0;
    int locks = 0;
};

namespace {
// Each handle given out and not yet freed. Functions taking a handle check it here through live()
// before reading through it, so null or an already freed handle is refused.
std::set<HGLOBAL> blocks;
bool clipboardOpen = false;
bool failOpen = false;
HGLOBAL readBlock = nullptr;  // what GetClipboardData handed out during this opening

HGLOBAL live(HGLOBAL m) { return (m && blocks.count(m)) ? m : nullptr; }

// Harmless if the caller has already freed the block: GlobalFree no longer finds it in the set and
// leaves it alone.
void dropReadBlock() {
    if (readBlock) GlobalFree(readBlock);
    readBlock = nullptr;
}
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
    // malloc(0) may return null, which would look like a failed allocation.
    if (bytes == 0) bytes = 1;
    auto* m = new (std::nothrow) PlatformGlobal();
    if (!m) return nullptr;
    m->data = static_cast<char*>((flags & GMEM_ZEROINIT) ? std::calloc(bytes, 1) : std::malloc(bytes));
    if (!m->data) {
        delete m;
        return nullptr;
    }
    m->size = bytes;
    blocks.insert(m);
    return m;
}

void* GlobalLock(HGLOBAL mem) {
    HGLOBAL m = live(mem);
    if (!m) return nullptr;
    ++m->locks;
    return m->data;
}

BOOL GlobalUnlock(HGLOBAL mem) {
    HGLOBAL m = live(mem);
    if (!m || m->locks == 0) return FALSE;
    // TRUE means locks remain: after two locks the first unlock gives TRUE and the second FALSE.
    // An unlock without a lock also gives FALSE.
    return --m->locks > 0 ? TRUE : FALSE;
}

DWORD GlobalSize(HGLOBAL mem) {
    HGLOBAL m = live(mem);
    return m ? m->size : 0;
}

// Null signals success; a handle that is not live comes back unchanged. The lock count is not
// consulted, so a pointer from GlobalLock ends here too.
HGLOBAL GlobalFree(HGLOBAL mem) {
    HGLOBAL m = live(mem);
    if (!m) return mem;
    blocks.erase(m);
    std::free(m->data);
    delete m;
    return nullptr;
}

BOOL OpenClipboard(HWND) {
    if (failOpen || clipboardOpen) return FALSE;
    clipboardOpen = true;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!clipboardOpen) return FALSE;
    // A block from GetClipboardData belongs to the clipboard and lasts until the close, an
    // EmptyClipboard or the next successful read, so callers must copy the text before then.
    dropReadBlock();
    clipboardOpen = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!clipboardOpen) return FALSE;
    dropReadBlock();
    if (QClipboard* cb = QGuiApplication::clipboard()) cb->clear();
    return TRUE;
}

// On success the block is taken over and freed, and the returned handle serves only as a non-null
// result. On failure the caller still owns the block.
HANDLE SetClipboardData(UINT format, HGLOBAL mem) {
    HGLOBAL m = live(mem);
    if (!clipboardOpen || format != CF_TEXT || !m) return nullptr;
    // Text ends at the first zero byte, or at the block's size if there is none.
    size_t n = strnlen(m->data, m->size);
    std::string text;
    text.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // Line ends become a bare newline: "a\r\nb" is stored as "a\nb", while a lone carriage
        // return stays.
        if (m->data[i] == '\r' && i + 1 < n && m->data[i + 1] == '\n') continue;
        text.push_back(m->data[i]);
    }
    if (QClipboard* cb = QGuiApplication::clipboard())
        cb->setText(TextFromBytes(text.data(), static_cast<int>(text.size())));
    GlobalFree(m);  // the clipboard keeps its own copy
    return mem;
}

HGLOBAL GetClipboardData(UINT format) {
    if (!clipboardOpen || format != CF_TEXT) return nullptr;
    QClipboard* cb = QGuiApplication::clipboard();
    if (!cb) return nullptr;
    QString q = cb->text();
    if (q.isEmpty()) return nullptr;
    std::string bytes = BytesFromText(q);
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 16);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The reverse step adds a carriage return only where it is absent: "a\nb\r\nc" becomes
        // "a\r\nb\r\nc".
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) text.push_back('\r');
        text.push_back(bytes[i]);
    }
    dropReadBlock();
    // One byte more than the text, for the terminating zero.
    readBlock = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(text.size() + 1));
    if (!readBlock) return nullptr;
    std::memcpy(readBlock->data, text.data(), text.size());
    readBlock->data[text.size()] = 0;
    return readBlock;
}

// Works without OpenClipboard; empty text counts as not available.
BOOL IsClipboardFormatAvailable(UINT format) {
    QClipboard* cb = QGuiApplication::clipboard();
    return (format == CF_TEXT && cb && !cb->text().isEmpty()) ? TRUE : FALSE;
}

// While on, OpenClipboard returns FALSE; an opening already made is not affected.
void ClipboardFailOpen(bool on) { failOpen = on; }
