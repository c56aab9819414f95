// The dialing directory's list: name order without regard to case, equal
// names after their peers, removal anywhere.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "config/dialing.h"

namespace {
// Follows the links from the head, so the result is the stored order.
std::vector<std::string> names() {
    std::vector<std::string> out;
    for (DIAL_DIRECTORY* p = dial_list; p; p = p->next) out.push_back(p->dial_name);
    return out;
}

// The list is global, so it is emptied on both sides of a test and neither inherits nor leaves
// entries.
struct DialListTest : ::testing::Test {
    void SetUp() override { remove_all_dialing_names(); }
    void TearDown() override { remove_all_dialing_names(); }
};
}  // namespace

TEST_F(DialListTest, SortsWithoutRegardToCaseWhateverTheOrderOfAdding) {
    // The same three names go in last to first, with the last one first, and mixed; each order
    // must end in one result.
    const char* orders[][3] = {{"gamma", "Beta", "alpha"}, {"alpha", "gamma", "Beta"}, {"Beta", "alpha", "gamma"}};
    for (auto& order : orders) {
        remove_all_dialing_names();
        for (const char* n : order) add_dialing_name(n, "x", 0);
        EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "Beta", "gamma"}));
    }
}

// Letters compare as capitals, so the underscore (95) comes after Z (90); folding to small letters
// would put it before a (97). Byte E9 counts as 233, not as a negative char, and so goes last. "a"
// precedes "ab" because it ends first.
TEST_F(DialListTest, UnderscoreAfterLettersPrefixFirstHighBytesLast) {
    add_dialing_name("_under", "", 0);
    add_dialing_name("zed", "", 0);
    add_dialing_name("\xE9t\xE9", "", 0);
    add_dialing_name("ab", "", 0);
    add_dialing_name("a", "", 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "ab", "zed", "_under", "\xE9t\xE9"}));
}

TEST_F(DialListTest, EqualNamesGoAfterTheirPeers) {
    add_dialing_name("Foo", "1", 0);
    add_dialing_name("bar", "2", 0);
    add_dialing_name("foo", "3", 0);
    add_dialing_name("FOO", "4", 0);
    std::vector<std::string> numbers;
    for (DIAL_DIRECTORY* p = dial_list; p; p = p->next) numbers.push_back(p->dial_number);
    // "bar" leads, then the three spellings of foo follow in the order they were added.
    EXPECT_EQ(numbers, (std::vector<std::string>{"2", "1", "3", "4"}));
}

// Names and numbers of 150 characters keep 99. Ports above 32767 arrive as negative 16-bit values:
// -25536 read as unsigned is 65536 - 25536 = 40000.
TEST_F(DialListTest, FieldsAreCutTo99CharactersAndThePortKept) {
    std::string long_text(150, 'n');
    add_dialing_name(long_text.c_str(), long_text.c_str(), -25536);
    ASSERT_NE(dial_list, nullptr);
    EXPECT_EQ(std::string(dial_list->dial_name), std::string(99, 'n'));
    EXPECT_EQ(std::string(dial_list->dial_number), std::string(99, 'n'));
    EXPECT_EQ(static_cast<std::uint16_t>(dial_list->dial_port), 40000);
}

TEST_F(DialListTest, RemovesHeadMiddleAndTail) {
    for (const char* n : {"a", "b", "c", "d"}) add_dialing_name(n, "", 0);
    // Index 1 is "b", in the middle. The next removal takes the head, and the last takes index 1
    // of the two that remain, which is the tail.
    remove_dialing_name(dial_entry_at(1));
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "d"}));
    remove_dialing_name(dial_list);
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "d"}));
    remove_dialing_name(dial_entry_at(1));
    EXPECT_EQ(names(), (std::vector<std::string>{"c"}));
    // An index past the end or below zero gives null.
    EXPECT_EQ(dial_entry_at(1), nullptr);
    EXPECT_EQ(dial_entry_at(-1), nullptr);
    EXPECT_EQ(count_dialing_names(), 1);
}
