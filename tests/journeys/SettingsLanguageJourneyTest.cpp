// The settings window's language list as a person sees it: a stored
// language whose file is not shipped shows the program in English, and
// the list names English.
#include "journeys/JourneyTestNames.h"

namespace {

TEST_F(Journey, BrislingsLanguageListNamesEnglishWhenTheStoredLanguageIsNotShipped) {
    // 2 is French, which Brisling knows but does not ship.
    WriteProgramFile("res/Set.ini", "[Set]\nLanguage=2\n");
    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_TRUE(Click("btn_set"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return t.Shown("setting"); }));
    std::optional<UiControl> list;
    ASSERT_TRUE(WaitFor([&] { return (list = Control("setting", "btn_language")).has_value(); }));
    ASSERT_TRUE(list->cursel.has_value());
    ASSERT_GE(*list->cursel, 0) << "the list names no language";
    ASSERT_LT(static_cast<std::size_t>(*list->cursel), list->items.size());
    EXPECT_EQ(list->items[static_cast<std::size_t>(*list->cursel)], "English");
    // The window's texts are English too.
    EXPECT_TRUE(Tree().ShowsText("Settings"));
    Screenshot("settings-language-not-shipped.png");
    // Looking chose nothing: the stored language is as it was.
    ASSERT_TRUE(Click("setting", "btn_close"));
    ASSERT_TRUE(WaitFor([](const UiTree& t) { return !t.Shown("setting"); }));
    EXPECT_EQ(IniValue("res/Set.ini", "Set", "Language"), "2");
    EXPECT_EQ(Stop(), 0);
}

} // namespace
