// The toolkit's application object for the process.
#include "platform/application.h"

#include <QApplication>
#include <string>
#include <vector>

#include "platform/window.h"
#include "platform/window_internal.h"

namespace {
QApplication* app = nullptr;
std::string exeDir;
}  // namespace

void PlatformInit(int& argc, char** argv) {
    // A repeated call keeps the existing application object.
    if (app) return;
    app = new QApplication(argc, argv);
    // Closing the last window must not end the event loop by itself.
    QApplication::setQuitOnLastWindowClosed(false);
    exeDir = QCoreApplication::applicationDirPath().toStdString();
}

bool PlatformReady() { return app != nullptr; }

void PlatformShutdown() {
    // Windows go first, since Qt widgets must not outlive the application object.
    DiscardAllWindows();
    delete app;
    app = nullptr;
}

const char* ExecutableDirectory() { return exeDir.c_str(); }
