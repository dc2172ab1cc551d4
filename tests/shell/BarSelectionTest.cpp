// Which devices Brisling's device bar holds and which one is selected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/FindDev.h"
#include "shell/BarSelection.h"

namespace {

// One entry: its key letter, '+' present or '-' absent, 'm' mouse or 'k'
// keyboard ("A+m").
DevEntry Entry(const std::string& spec) {
    DevEntry entry;
    entry.ChipString = std::wstring(1, static_cast<wchar_t>(spec[0]));
    entry.Exist = spec[1] == '+' ? 1 : 0;
    entry.DevType = spec[2] == 'm' ? DeviceKind::Mouse : DeviceKind::Keyboard;
    return entry;
}

struct SelectionCase {
    const char* name;
    std::vector<std::string> entries;
    std::string records; // the selection records' keys, in order
    int selected;
    int remembered; // what Set.ini remembers (-1: nothing)
    std::vector<int> present;
    std::vector<int> absent;
    int chosen;
    bool asked; // whether the remembered device was asked for
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

class DeviceBarSelection : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(DeviceBarSelection, KeepsThePresentSelectionElseTheRememberedElseTheFirst) {
    const SelectionCase& c = GetParam();
    std::vector<DevEntry> entries;
    for (const std::string& spec : c.entries)
        entries.push_back(Entry(spec));
    std::vector<ChipEntry> records;
    for (char key : c.records)
        records.push_back(ChipEntry{0, std::wstring(1, static_cast<wchar_t>(key)), 0});
    int asks = 0;
    const BarSelection bar = ChooseBarSelection(entries, records, c.selected, [&] {
        ++asks;
        return c.remembered;
    });
    EXPECT_EQ(bar.present, c.present);
    EXPECT_EQ(bar.absent, c.absent);
    EXPECT_EQ(bar.selected, c.chosen);
    EXPECT_EQ(asks, c.asked ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceBarSelection,
    ::testing::Values(
        SelectionCase{"selectedStaysWhilePresent", {"A+m", "B+m"}, "AB", 1, 0, {0, 1}, {}, 1, false},
        SelectionCase{
            "rememberedWhenSelectedWentAway", {"A-m", "B+m", "C+m"}, "ABC", 0, 2, {1, 2}, {0}, 2, true},
        SelectionCase{
            "firstWhenRememberedIsAbsent", {"A-m", "B+m", "C+m"}, "ABC", 0, 0, {1, 2}, {0}, 1, true},
        SelectionCase{
            "firstWhenNothingRemembered", {"A-m", "B+m", "C+m"}, "ABC", 0, -1, {1, 2}, {0}, 1, true},
        SelectionCase{"emptyBarKeepsTheSelection", {"A-m", "B-m"}, "AB", 1, 0, {}, {0, 1}, 1, false},
        SelectionCase{"keyboardIsNoBarDevice", {"A+k", "B+m"}, "AB", 0, 0, {1}, {}, 1, true},
        SelectionCase{"recordOrderBeforeListOrder", {"A+m", "B+m"}, "BA", 5, -1, {1, 0}, {}, 1, true},
        SelectionCase{"sharedKeyListedOnce", {"A+m", "A+m"}, "AA", 1, -1, {0, 1}, {}, 1, false},
        SelectionCase{"deviceWithoutRecordLeftOut", {"A+m", "Z+m"}, "A", 1, 1, {0}, {}, 0, true},
        SelectionCase{"noSelectionYet", {"A+m", "B+m"}, "AB", -1, 1, {0, 1}, {}, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
