// The help window: one QTextBrowser, reused for every request.
#include "platform/help.h"

#include <QFile>
#include <QPointer>
#include <QTextBrowser>
#include <QFileInfo>

#include "platform/application.h"
#include "platform/cp1252.h"
#include "platform/msgbox.h"

namespace {
// Finds a help file, reads it whole and shows it in one text window that later requests refill.
// WinHelp resolves the name through findHelpFile, loads the text and brings the window to the
// front; the query functions at the end only read the window. The shared state is helpWindow,
// which turns null by itself once the widget is destroyed, so null means the next request creates
// a new one.
QPointer<QTextBrowser> helpWindow;

// A name containing a slash is tried only as given, with no fallback. An empty result means not
// found.
QString findHelpFile(const char* name) {
    QString n = QString::fromLocal8Bit(name);
    if (n.contains('/')) return QFileInfo::exists(n) ? n : QString();
    QString beside = QString::fromLocal8Bit(ExecutableDirectory()) + "/" + n;
    if (ExecutableDirectory()[0] && QFileInfo::exists(beside)) return beside;
    QString compiled = ":/help/" + n;
    if (QFileInfo::exists(compiled)) return compiled;
    return QString();
}
}  // namespace

BOOL WinHelp(HWND, const char* helpFile, UINT command, DWORD) {
    if (command == HELP_QUIT) {
        if (helpWindow) helpWindow->close();
        return TRUE;
    }
    if (!helpFile || !*helpFile) return FALSE;
    QString path = findHelpFile(helpFile);
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        std::string text = std::string("Cannot find the help file ") + helpFile + ".";
        MessageBox(nullptr, text.c_str(), "Help", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    QByteArray data = f.readAll();
    if (!helpWindow) {
        helpWindow = new QTextBrowser();
        // Closing destroys the widget, and that is what clears helpWindow.
        helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow->setOpenExternalLinks(false);
        helpWindow->resize(640, 560);
    }
    QString text = QString::fromUtf8(data);
    // Content whose first non-blank character is '<' is rendered as HTML; anything else is shown
    // literally.
    if (text.trimmed().startsWith('<'))
        helpWindow->setHtml(text);
    else
        helpWindow->setPlainText(text);
    QString title = helpWindow->documentTitle();
    // Without a document title, "/x/guide.txt" gives the window title "guide.txt".
    helpWindow->setWindowTitle(title.isEmpty() ? QFileInfo(path).fileName() : title);
    helpWindow->moveCursor(QTextCursor::Start);
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
    return TRUE;
}

bool HelpWindowShown() { return helpWindow && helpWindow->isVisible(); }
std::string HelpWindowTitle() { return helpWindow ? helpWindow->windowTitle().toStdString() : std::string(); }
std::string HelpWindowText() { return helpWindow ? helpWindow->toPlainText().toStdString() : std::string(); }
