// Menus: a tree built from a registered template, shown as a QMenuBar.
#include "platform/menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/cp1252.h"
#include "platform/message_queue.h"
#include "platform/window_internal.h"

// Keeps menus as trees of items and mirrors them into Qt menu bars. LoadMenu builds a tree from a
// registered template, PlatformMenuBar creates the Qt actions for it, and each command item
// remembers its actions so that a changed check mark reaches every bar showing it. A chosen action
// looks its item up again and posts WM_COMMAND to the window owning the frame. The set of live
// menus is shared by the whole file: handles are raw pointers, and the public functions check them
// there before following them.
struct PlatformMenu {
    struct Item {
        std::string text;
        UINT id = 0;
        bool separator = false;
        bool checked = false;
        PlatformMenu* sub = nullptr;
        std::vector<QPointer<QAction>> actions;  // one per menu bar showing it
    };
    std::vector<Item> items;
};

namespace {

struct StoredItem {
    MenuTemplateKind kind;
    std::string text;
    UINT id;
};
// Keyed by lower-case name, which is what makes names match without regard to case.
std::map<std::string, std::vector<StoredItem>> templates;
std::set<HMENU> menus;

std::string lower(const char* s) {
    std::string r = s ? s : "";
    // The cast matters for bytes above 0x7F: tolower is undefined for negative values other than
    // EOF.
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Looks the pointer up without following it, so a handle already destroyed gives null instead of a
// read of freed memory.
HMENU live(HMENU m) { return (m && menus.count(m)) ? m : nullptr; }

// Frees submenus first, since their pointers are held only in this menu's items.
void freeMenu(HMENU m) {
    for (auto& it : m->items)
        if (it.sub) freeMenu(it.sub);
    menus.erase(m);
    delete m;
}

// Searches depth first and returns the first match in template order. Submenus and separators
// themselves never match, so a result is always a command item.
PlatformMenu::Item* findById(HMENU m, UINT id) {
    for (auto& it : m->items) {
        if (it.sub) {
            if (auto* found = findById(it.sub, id)) return found;
        } else if (!it.separator && it.id == id) {
            return &it;
        }
    }
    return nullptr;
}

PlatformMenu::Item* findItem(HMENU m, UINT idOrPos, UINT flags) {
    if (!live(m)) return nullptr;
    // A position counts only this menu's own items, and unlike a search by number it can yield a
    // submenu or a separator.
    if (flags & MF_BYPOSITION) return idOrPos < m->items.size() ? &m->items[idOrPos] : nullptr;
    return findById(m, idOrPos);
}

HWND windowOfFrame(QWidget* frame) {
    for (HWND h : AllWindows())
        if (h->widget == frame) return h;
    return nullptr;
}

void showCheck(PlatformMenu::Item& it) {
    for (auto& a : it.actions) {
        if (!a) continue;
        // An unchecked item is made non-checkable as well, so Qt doesn't toggle it when it is
        // chosen.
        a->setCheckable(it.checked);
        a->setChecked(it.checked);
    }
}

// A null `into` means the top level, where entries go straight onto the bar and separators are
// skipped. Deeper levels call this again with the new QMenu.
void addItems(HMENU menu, QWidget* frame, QMenuBar* bar, QMenu* into) {
    for (auto& it : menu->items) {
        QString text = TextFromBytes(it.text.c_str());
        if (it.separator) {
            if (into) into->addSeparator();
            continue;
        }
        if (it.sub) {
            QMenu* sub = into ? into->addMenu(text) : bar->addMenu(text);
            addItems(it.sub, frame, bar, sub);
            continue;
        }
        QAction* a = into ? into->addAction(text) : bar->addAction(text);
        a->setData(it.id);
        it.actions.push_back(a);
        UINT id = it.id;
        QPointer<QWidget> owner(frame);
        HMENU m = menu;
        // The action can outlive both the menu and the frame, so the handler keeps a handle to
        // check and a guarded pointer, and finds the item again by number. Qt has already toggled
        // a checkable action by now; setChecked puts the stored state back.
        QObject::connect(a, &QAction::triggered, [owner, id, m, a]() {
            // The check mark follows the program's CheckMenuItem only.
            if (live(m))
                if (auto* item = findById(m, id)) a->setChecked(item->checked);
            if (!owner) return;
            if (HWND h = windowOfFrame(owner)) PostMessage(h, WM_COMMAND, id, 0);
        });
    }
}

// Only command items were given data in addItems, so the isValid test passes over separators and
// submenu titles even when the number sought is 0.
QAction* actionFor(QWidget* bar, UINT id) {
    if (!bar) return nullptr;
    for (QAction* a : bar->findChildren<QAction*>())
        if (a->data().isValid() && a->data().toUInt() == id && !a->menu()) return a;
    for (QAction* a : bar->actions())
        if (a->data().isValid() && a->data().toUInt() == id && !a->menu()) return a;
    return nullptr;
}

}  // namespace

void RegisterMenuTemplate(const char* name, const MenuTemplateItem* items, int count) {
    std::vector<StoredItem> stored;
    for (int i = 0; i < count; ++i) stored.push_back({items[i].kind, items[i].text ? items[i].text : "", items[i].id});
    templates[lower(name)] = stored;
}

// The stack holds the path of open submenus, with the innermost last. The list POPUP, ITEM, END,
// ITEM gives a root with two entries, the first a submenu holding one item. Texts are copied, so
// registering the template again leaves loaded menus unchanged.
HMENU LoadMenu(HINSTANCE, const char* name) {
    auto t = templates.find(lower(name));
    if (t == templates.end()) return nullptr;
    auto* root = new PlatformMenu();
    menus.insert(root);
    std::vector<HMENU> stack{root};
    for (const auto& s : t->second) {
        HMENU cur = stack.back();
        switch (s.kind) {
            case MT_ITEM: {
                PlatformMenu::Item it;
                it.text = s.text;
                it.id = s.id;
                cur->items.push_back(it);
                break;
            }
            case MT_SEPARATOR: {
                PlatformMenu::Item it;
                it.separator = true;
                cur->items.push_back(it);
                break;
            }
            case MT_POPUP: {
                auto* sub = new PlatformMenu();
                menus.insert(sub);
                PlatformMenu::Item it;
                it.text = s.text;
                it.sub = sub;
                cur->items.push_back(it);
                stack.push_back(sub);
                break;
            }
            case MT_END:
                // The root is never popped, so a surplus MT_END is harmless and `stack.back()`
                // stays valid.
                if (stack.size() > 1) stack.pop_back();
                break;
        }
    }
    return root;
}

BOOL DestroyMenu(HMENU menu) {
    if (!live(menu)) return FALSE;
    for (HWND h : AllWindows())
        if (h->menu == menu) return FALSE;  // still shown by a window
    freeMenu(menu);
    return TRUE;
}

QWidget* PlatformMenuBar(HMENU menu, QWidget* parent) {
    if (!live(menu)) return nullptr;
    auto* bar = new QMenuBar(parent);
    // Keeps the bar a widget inside the window instead of handing it to the desktop's global menu.
    bar->setNativeMenuBar(false);
    addItems(menu, parent, bar, nullptr);
    for (auto& it : menu->items) showCheck(it);
    // Walks all submenus so that check marks set before this bar existed show on its new actions.
    std::vector<HMENU> todo{menu};
    while (!todo.empty()) {
        HMENU m = todo.back();
        todo.pop_back();
        for (auto& it : m->items) {
            if (it.sub) todo.push_back(it.sub);
            else showCheck(it);
        }
    }
    return bar;
}

HMENU GetMenu(HWND hWnd) {
    PlatformWindow* w = LiveWindow(hWnd);
    return w ? w->menu : nullptr;
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT flags) {
    PlatformMenu::Item* it = findItem(menu, id, flags);
    if (!it || it->sub || it->separator) return 0xFFFFFFFF;
    DWORD old = it->checked ? MF_CHECKED : MF_UNCHECKED;
    // MF_UNCHECKED is 0, so any call without the MF_CHECKED bit clears the mark.
    it->checked = (flags & MF_CHECKED) != 0;
    showCheck(*it);
    return old;
}

UINT GetMenuState(HMENU menu, UINT idOrPos, UINT flags) {
    PlatformMenu::Item* it = findItem(menu, idOrPos, flags);
    if (!it) return 0xFFFFFFFF;
    // The item count sits above the low byte: a submenu with 3 items gives 0x0310.
    if (it->sub) return MF_POPUP | (static_cast<UINT>(it->sub->items.size()) << 8);
    if (it->separator) return MF_SEPARATOR;
    return it->checked ? MF_CHECKED : MF_UNCHECKED;
}

int GetMenuItemCount(HMENU menu) { return live(menu) ? static_cast<int>(menu->items.size()) : -1; }

HMENU GetSubMenu(HMENU menu, int pos) {
    if (!live(menu) || pos < 0 || pos >= static_cast<int>(menu->items.size())) return nullptr;
    return menu->items[static_cast<size_t>(pos)].sub;
}

UINT GetMenuItemID(HMENU menu, int pos) {
    if (!live(menu) || pos < 0 || pos >= static_cast<int>(menu->items.size())) return 0xFFFFFFFF;
    const auto& it = menu->items[static_cast<size_t>(pos)];
    if (it.sub) return 0xFFFFFFFF;
    return it.separator ? 0 : it.id;
}

int GetMenuString(HMENU menu, UINT idOrPos, char* buffer, int size, UINT flags) {
    PlatformMenu::Item* it = findItem(menu, idOrPos, flags);
    if (!it || !buffer || size <= 0) return 0;
    // One byte is kept for the terminator. With size 5, "&Open" is cut to "&Ope" and the result is
    // 4.
    int n = std::min(static_cast<int>(it->text.size()), size - 1);
    std::memcpy(buffer, it->text.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

BOOL SimulateMenuCommand(HWND hWnd, UINT id) {
    PlatformWindow* w = LiveWindow(hWnd);
    if (!w || !w->menuBar) return FALSE;
    QAction* a = actionFor(w->menuBar, id);
    if (!a) return FALSE;
    // The handler only posts WM_COMMAND, so the program sees it once the queue is next pumped.
    a->trigger();
    return TRUE;
}
