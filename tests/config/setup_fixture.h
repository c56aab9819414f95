// A temporary directory for setup files, and the program's settings put back
// to their start values around each test.
#pragma once
#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>
#include "config/dialing.h"
#include "config/settings.h"
#include "config/setup_file.h"
#include "input/keyboard.h"
#include "input/reactive.h"
#include "platform/gdi.h"
#include "platform/profile.h"

// Gives each test a temporary directory that disappears with the fixture object, and helpers that
// write and read files in it. Before a test the dialing, keyboard and reactive lists are emptied,
// the user profile is pointed into that directory and the configuration is loaded without a file
// name. Afterwards the lists are emptied and that load is repeated, so changed settings do not
// leak into the next test.
void remove_all_keyboard_redefines();
void remove_all_reactive_commands();

struct SetupFileTest : ::testing::Test {
    QTemporaryDir dir;
    std::string path(const char* name) const { return (dir.path() + "/" + name).toStdString(); }
    void write_file(const std::string& file, const std::string& text) const {
        // Binary mode here and in read_file keeps line ends exactly as given, so a test can
        // compare bytes.
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    std::string read_file(const std::string& file) const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void SetUp() override {
        remove_all_dialing_names();
        remove_all_keyboard_redefines();
        remove_all_reactive_commands();
        SetUserProfilePath(path("zentyl.ini").c_str());
        load_configuration(nullptr, "");
    }
    void TearDown() override {
        remove_all_dialing_names();
        remove_all_keyboard_redefines();
        remove_all_reactive_commands();
        load_configuration(nullptr, "");
    }
};
