// The program's icon, through the application object.
#include "platform/program_icon.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

BOOL SetProgramIcon(const char* imageFile) {
    if (!imageFile) return FALSE;
    QPixmap pm(QString::fromLocal8Bit(imageFile));
    if (pm.isNull()) return FALSE;
    QApplication::setWindowIcon(QIcon(pm));
    return TRUE;
}
