// Start-up registration of the program's resources.
#include "resources/resources.h"

#include <QtGlobal>

#include "platform/program_icon.h"

// The resource file is compiled into a static library: this pulls it in.
static void init_compiled_resources() { Q_INIT_RESOURCE(zentyl); }

void Register_Resources(void) {
    init_compiled_resources();
    Register_Main_Menu();
    Register_Dialog_Templates();
    SetProgramIcon(":/icons/zentyl.png");
}
