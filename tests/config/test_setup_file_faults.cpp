// Setup files that are damaged, huge or out of reach, and saving onto a file
// system that is full or read-only: loading never crashes and keeps every
// field within its size, and saving never leaves a broken file behind.
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cstring>
#include <random>

#include "config/settings_dialogs.h"
#include "link/network.h"
#include "link/serial_settings.h"
#include "setup_fixture.h"
#include "terminal/screen_model.h"

namespace {

int count_keys() {
    int n = 0;
    for (auto* p = keyboard_list; p; p = p->next) ++n;
    return n;
}

int count_commands() {
    int n = 0;
    for (auto* p = reactive_list; p; p = p->next) ++n;
    return n;
}

// Every text field ends inside its array; the numbers the program relies on are in range.
void expect_sound_settings() {
    // memchr looks at no more than 100 bytes, whereas strlen would run on past a field that has
    // lost its closing null. The size is written out because the fields have decayed to pointers
    // in this list, and sizeof would give the size of a pointer.
    for (const char* field : {Face_Name, Scroll_Face_Name, Init_String, Dial_String, Hangup_String, Proxy_Addr})
        EXPECT_NE(std::memchr(field, 0, 100), nullptr);
    EXPECT_GE(Size_Y, 1);
    EXPECT_LE(Size_Y, 80);
    for (auto* d = dial_list; d; d = d->next) {
        // Here the field is named through its struct and is still an array, so sizeof gives its
        // full length.
        EXPECT_NE(std::memchr(d->dial_name, 0, sizeof d->dial_name), nullptr);
        EXPECT_NE(std::memchr(d->dial_number, 0, sizeof d->dial_number), nullptr);
    }
    for (auto* r = reactive_list; r; r = r->next) EXPECT_NE(std::memchr(r->command, 0, sizeof r->command), nullptr);
}

// A file system of `kib` KiB mounted at `dir`, or false where mounting is not allowed.
bool mount_small(const std::string& dir, int kib) {
    // tmpfs holds no more data than its size option allows, so a few dozen KiB are enough to fill
    // it.
    std::string options = "size=" + std::to_string(kib) + "k";
    return ::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

}  // namespace

TEST_F(SetupFileTest, EveryTruncationOfAFullFileLoadsSoundly) {
    std::string full = path("full.zty");
    add_dialing_name("Alpha", "host.example", 4000);
    add_dialing_name("beta", "10.0.0.1", 23);
    add_keyboard_redefine(130, "look^m");
    add_reactive_command("eat", "hungry", "eat bread\r\ndrink water\r\n");
    Size_Y = 40;
    save_configuration(full.c_str());
    const std::string text = read_file(full);
    // Makes sure that the loop below has enough to cut: more than 1000 bytes in steps of 13 give
    // at least 77 files, the first of them empty.
    ASSERT_GT(text.size(), 1000u);
    std::string cut = path("cut.zty");
    for (std::size_t at = 0; at < text.size(); at += 13) {
        SCOPED_TRACE("cut at " + std::to_string(at));
        write_file(cut, text.substr(0, at));
        // Loading adds to the lists, so entries from earlier cuts would pile up and break the
        // upper bounds below.
        remove_all_dialing_names();
        remove_all_keyboard_redefines();
        remove_all_reactive_commands();
        load_configuration(nullptr, cut.c_str());
        expect_sound_settings();
        // Only upper bounds are possible: a cut may fall before or after a total, so entries may
        // be missing, but there must never be more than were saved.
        EXPECT_LE(count_dialing_names(), 2);
        EXPECT_LE(count_keys(), 1 + 1);
        EXPECT_LE(count_commands(), 1);
    }
}

TEST_F(SetupFileTest, BinaryGarbageLoadsAsDefaultsOrLimitedValues) {
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 random(20261222);
    std::string f = path("garbage.zty");
    for (int round = 0; round < 40; ++round) {
        std::string garbage(4096 + round * 512, '\0');
        for (char& c : garbage) c = static_cast<char>(random());
        if (round % 2) {  // garbage that looks like an INI file now and then
            // Section headers are laid over the noise every 97 bytes. The condition keeps each
            // 30-byte copy inside the string.
            for (std::size_t i = 0; i + 30 < garbage.size(); i += 97)
                std::memcpy(&garbage[i], round % 4 == 1 ? "\n[Dialing_Directory]\nDial_Total=9\n"
                                                        : "\n[Zentyl1]\nScreen_Size=32767\nX=",
                            30);
        }
        write_file(f, garbage);
        remove_all_dialing_names();
        load_configuration(nullptr, f.c_str());
        expect_sound_settings();
    }
}

TEST_F(SetupFileTest, MegabyteValuesAreCutToTheirFields) {
    std::string f = path("huge.zty");
    // 1 << 20 is 1048576 characters, far beyond the fields that it is loaded into.
    const std::string mega(1 << 20, 'm');
    write_file(f, "[Zentyl1]\nFont_Name=" + mega + "\nInit_String=" + mega + "\nProxy_Addr=" + mega +
                      "\nScreen_Size=" + mega + "\n[Dialing_Directory]\nDial_Total=1\nDial_Name_0=" + mega +
                      "\nDial_Number_0=" + mega + "\nDial_Port_0=" + mega + "\n[Reactive_Commands]\nReactive_Total=1\n" +
                      "Reactive_Name_0=" + mega + "\nReactive_Trigger_0=" + mega + "\nReactive_Command_0=" + mega +
                      "\n");
    load_configuration(nullptr, f.c_str());
    expect_sound_settings();
    EXPECT_EQ(std::strlen(Face_Name), 99u);
    EXPECT_EQ(std::strlen(Init_String), 99u);
    ASSERT_EQ(count_dialing_names(), 1);
    EXPECT_EQ(std::strlen(dial_list->dial_name), 99u);
    ASSERT_EQ(count_commands(), 1);
    // A command keeps 3999 characters where the other texts keep 99. In both cases one more byte
    // is needed for the closing null.
    EXPECT_EQ(std::strlen(reactive_list->command), 3999u);
    EXPECT_EQ(std::strlen(reactive_list->trigger), 99u);
}

TEST_F(SetupFileTest, LongListsLoadWithinBoundsAndSaveWhole) {
    struct Case {
        int entries;
        int loaded;  // the total is a 16-bit number: 60000 names no entry at all
    };
    // As a signed 16-bit number, 60000 becomes 60000 - 65536 = -5536, which is below zero and so
    // gives no entries. 1000 fits and loads whole.
    for (const Case c : {Case{60000, 0}, Case{1000, 1000}}) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries");
        remove_all_dialing_names();
        std::string f = path("long.zty");
        std::string text = "[Zentyl1]\nScreen_Size=25\n[Dialing_Directory]\nDial_Total=" + std::to_string(c.entries) + "\n";
        char name[16];
        for (int i = 0; i < c.entries; ++i) {
            // The padding to five digits makes the order by name equal to the order by number;
            // without it n10 would sort before n2. The lookup of the last entry below depends on
            // this.
            std::snprintf(name, sizeof name, "n%05d", i);
            // The remainder keeps each port below 30000 and so within a signed 16-bit number, even
            // for the longest list.
            text += "Dial_Name_" + std::to_string(i) + "=" + name + "\nDial_Number_" + std::to_string(i) +
                    "=10.0.0.1\nDial_Port_" + std::to_string(i) + "=" + std::to_string(i % 30000) + "\n";
        }
        write_file(f, text);
        QElapsedTimer clock;
        clock.start();
        load_configuration(nullptr, f.c_str());
        expect_sound_settings();
        EXPECT_EQ(count_dialing_names(), c.loaded);
        std::string saved = path("saved.zty");
        // A save keeps the keys already in a file, so one left from the earlier round has to go
        // first.
        std::remove(saved.c_str());
        save_configuration(saved.c_str());
        remove_all_dialing_names();
        load_configuration(nullptr, saved.c_str());
        ASSERT_EQ(count_dialing_names(), c.loaded);
        if (c.loaded) {
            std::snprintf(name, sizeof name, "n%05d", c.loaded - 1);
            EXPECT_STREQ(dial_entry_at(c.loaded - 1)->dial_name, name);
            EXPECT_EQ(dial_entry_at(c.loaded - 1)->dial_port, (c.loaded - 1) % 30000);
        }
        // The limit is in milliseconds: two minutes for two loads and the save between them.
        EXPECT_LT(clock.elapsed(), 120000);
    }
}

TEST_F(SetupFileTest, AnUnreadableSetupFileGivesTheDefaults) {
    // A directory where the file should be: nobody can read it as a file, not even the superuser.
    std::string f = path("adir.zty");
    ASSERT_EQ(mkdir(f.c_str(), 0700), 0);
    // A readable setting inside the directory must not find its way into the load: Size_Y has to
    // be the default 25, not 40.
    write_file(f + "/inside", "[Zentyl1]\nScreen_Size=40\n");
    load_configuration(nullptr, f.c_str());
    expect_sound_settings();
    EXPECT_EQ(Size_Y, 25);
    EXPECT_EQ(count_dialing_names(), 0);
    // Saving onto it changes nothing there.
    Size_Y = 30;
    save_configuration(f.c_str());
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The superuser can read a file whatever its permission bits say, so this part means something
    // only for other users.
    if (geteuid() != 0) {  // and a file without read permission
        std::string g = path("locked.zty");
        write_file(g, "[Zentyl1]\nScreen_Size=40\n");
        chmod(g.c_str(), 0);
        load_configuration(nullptr, g.c_str());
        // Size_Y was 30 before this load, so 25 shows that the default was really put back.
        EXPECT_EQ(Size_Y, 25);
    }
}

TEST_F(SetupFileTest, SavingOntoAFullOrReadOnlyFileSystemLeavesTheOldFileWhole) {
    std::string mnt = path("small");
    ASSERT_EQ(mkdir(mnt.c_str(), 0700), 0);
    if (!mount_small(mnt, 64)) GTEST_SKIP() << "no permission to mount a small file system here";
    // Unmounts on every way out of the test, including a failed ASSERT, which returns early.
    // MNT_DETACH lets the mount go even while something in it is still in use.
    struct Unmount {
        std::string dir;
        ~Unmount() { ::umount2(dir.c_str(), MNT_DETACH); }
    } unmount{mnt};

    std::string f = mnt + "/setup.zty";
    add_dialing_name("Alpha", "host.example", 4000);
    save_configuration(f.c_str());
    const std::string before = read_file(f);
    ASSERT_GT(before.size(), 500u);

    // Full: a filler takes every block the setup file does not hold.
    {
        // The inner scope closes the stream, so the filler is complete before the save is tried.
        std::ofstream filler(mnt + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        // 64 blocks of 4096 bytes are 256 KiB, four times what the file system holds, so the loop
        // ends on a failed write and not on its count.
        for (int i = 0; i < 64 && filler; ++i) filler.write(block.data(), block.size());
    }
    add_dialing_name("beta", "10.0.0.1", 23);
    // The long command adds thousands of characters to what has to be saved, while no room is
    // left. A save that emptied the old file before writing the new one would show up here as a
    // changed file.
    add_reactive_command("eat", "hungry", std::string(3000, 'e').c_str());
    Size_Y = 40;
    save_configuration(f.c_str());
    EXPECT_EQ(read_file(f), before) << "the save onto a full file system changed the file";
    remove_all_dialing_names();
    load_configuration(nullptr, f.c_str());
    // Only Alpha comes back: beta was added after the save that succeeded, so it must not be in
    // the file.
    EXPECT_EQ(count_dialing_names(), 1);

    // Read-only.
    ASSERT_EQ(std::remove((mnt + "/filler").c_str()), 0);
    // With the filler gone there is room again, so only the read-only state can stop the next
    // save. A remount changes the flags of the mount already at this path, which is why it needs
    // no source or type.
    ASSERT_EQ(::mount(nullptr, mnt.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    add_dialing_name("gamma", "10.0.0.2", 23);
    Size_Y = 50;
    save_configuration(f.c_str());
    EXPECT_EQ(read_file(f), before) << "the save onto a read-only file system changed the file";
}
