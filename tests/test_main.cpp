// Test entry: the window-system layer runs offscreen, with one application
// object for the whole run.
#include <gtest/gtest.h>
#include <cstdlib>
#include "platform/application.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    PlatformInit(argc, argv);
    int result = RUN_ALL_TESTS();
    PlatformShutdown();
    return result;
}
