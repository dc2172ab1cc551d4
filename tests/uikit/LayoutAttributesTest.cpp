// The layout-file loader: positions, images cut from the container's sheets,
// visibility and mouse state, and what a malformed file or entry does.
#include "UiKitTestSupport.h"

#include "uikit/ControlAttributesFactory.h"
#include "uikit/LayoutAttributeClasses.h"
#include "uikit/LayoutFile.h"
#include "uikit/VerticalLayoutEx.h"

#include <cairo.h>
#include <sys/stat.h>

#include <fstream>

namespace uikittest {
namespace {

// Every control starts at 1,1,5,5 with its own skin images. The exception is btn_f, at 2,2,8,8
// with the mouse disabled. So a test can tell whether a layout entry changed a control. ver_h
// holds three named children for the optver class.
const wchar_t* const kSkin = LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300">
  <VerticalLayout name="layout_root" bkimage="old_bk.png">
    <Button name="btn_a" float="true" pos="1,1,5,5" normalimage="skin_n.png" hotimage="skin_h.png" pushedimage="skin_p.png"/>
    <Option name="opt_b" float="true" pos="1,1,5,5" normalimage="skin_o.png"/>
    <Label name="lab_c" float="true" pos="1,1,5,5" bkimage="skin_l.png"/>
    <Edit name="edit_d" float="true" pos="1,1,5,5"/>
    <Control name="ctl_e" float="true" pos="1,1,5,5"/>
    <Button name="btn_f" float="true" pos="2,2,8,8" mouse="false"/>
    <Slider name="sld_g" float="true" pos="1,1,5,5" thumbimage="skin_t.png"/>
    <VerticalLayoutEx name="ver_h" float="true" pos="1,1,5,5">
      <Control name="switch"/>
      <Label name="value"/>
      <Control name="color"/>
    </VerticalLayoutEx>
  </VerticalLayout>
</Window>)";

class LayoutAttributesTest : public UiKitTest {
protected:
    void SetUp() override {
        UiKitTest::SetUp();
        // The hook is set before Open because Open builds the skin's controls. It sends each tag,
        // including VerticalLayoutEx, to CreateUiKitControl.
        createControl = [](LPCTSTR tag) { return CreateUiKitControl(tag); };
        window = Open(kSkin);
        ASSERT_NE(window, nullptr);
        pm = &window->PM();
    }

    // Writes a layout file into the temp folder and applies it.
    std::vector<CDuiString> ApplyText(const std::string& json, const char* file = "layout.json") {
        // Every call writes to the same file name unless it is given another, so in a loop each
        // case overwrites the previous file.
        const auto path = temp.path() / file;
        std::ofstream(path) << json;
        // ApplyLayoutFile returns the ctrlname of each entry in file order. UpdateLayout then lays
        // the window out again, so that GetPos shows the new places.
        auto names = ApplyLayoutFile(pm, CDuiString(win::Utf8ToWide(path.string())));
        pm->UpdateLayout();
        return names;
    }

    static std::string Layout(const std::string& entries, const std::string& normal = "n.png",
                              const std::string& container = "layout_root") {
        // Builds a whole file: a container of 400 × 300 with sheets bk.png, `normal` (n.png by
        // default), o.png and d.png, then the given entries as the Controlinfo list. An empty
        // `normal` gives an empty normal sheet, and another `container` names a container that is
        // not in the skin.
        return R"({"Containerinfo": {"containname": ")" + container +
               R"(", "width": 400, "height": 300, "bkimage": "bk.png", "normalimage": ")" + normal +
               R"(", "overimage": "o.png", "downimage": "d.png"}, "Controlinfo": [)" + entries + "]}";
    }

    // The image string the loader is expected to write, e.g. Sheet("n.png", "10,20,40,60") gives
    // file='<temp folder>/n.png' source='10,20,40,60'.
    std::wstring Sheet(const char* name, const char* source) const {
        return L"file='" + win::Utf8ToWide(temp.path().string()) + L"/" + win::Utf8ToWide(name) +
               L"' source='" + win::Utf8ToWide(source) + L"'";
    }

    CControlUI* Find(const wchar_t* name) { return pm->FindControl(name); }
    CButtonUI* Button(const wchar_t* name) {
        // Neither the control nor the interface is checked for null, so use this only on names
        // that are Buttons in the skin.
        return static_cast<CButtonUI*>(Find(name)->GetInterface(L"Button"));
    }

    testsupport::ScopedTempDir temp;
    TestWindow* window = nullptr;
    CPaintManagerUI* pm = nullptr;
};

TEST_F(LayoutAttributesTest, PosPlacesControlAndCutsEveryStateFromItsSheet) {
    // pos is x, y, width, height: [10, 20, 30, 40] becomes the rectangle 10,20,40,60 (10 + 30, 20
    // + 40). The same rectangle is the source cut from the normal, over and down sheets.
    auto names = ApplyText(Layout(R"({"ctrlname": "btn_a", "pos": [10, 20, 30, 40]})"));
    EXPECT_EQ(Find(L"btn_a")->GetPos(), (RECT{10, 20, 40, 60}));
    EXPECT_EQ(Button(L"btn_a")->GetNormalImage().str(), Sheet("n.png", "10,20,40,60"));
    EXPECT_EQ(Button(L"btn_a")->GetHotImage().str(), Sheet("o.png", "10,20,40,60"));
    EXPECT_EQ(Button(L"btn_a")->GetPushedImage().str(), Sheet("d.png", "10,20,40,60"));
    // The container's background is the full path of bk.png with no source rectangle.
    EXPECT_EQ(Find(L"layout_root")->GetBkImage().str(), win::Utf8ToWide(temp.path().string()) + L"/bk.png");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], L"btn_a");
}

TEST_F(LayoutAttributesTest, EachControlClassGetsItsOwnStates) {
    // Each class gets the states it has. Option gets normal, plus selected from the down sheet.
    // Label gets only a background from the normal sheet. Edit gets normal and hot. A plain
    // Control gets its selected image only as a custom attribute.
    ApplyText(Layout(R"({"ctrlname": "opt_b", "pos": [0, 0, 10, 10]},
                        {"ctrlname": "lab_c", "pos": [0, 0, 10, 10]},
                        {"ctrlname": "edit_d", "pos": [0, 0, 10, 10]},
                        {"ctrlname": "ctl_e", "pos": [0, 0, 10, 10]})"));
    auto* option = static_cast<COptionUI*>(Find(L"opt_b")->GetInterface(L"Option"));
    EXPECT_EQ(option->GetNormalImage().str(), Sheet("n.png", "0,0,10,10"));
    EXPECT_EQ(option->GetSelectedImage().str(), Sheet("d.png", "0,0,10,10"));
    EXPECT_EQ(Find(L"lab_c")->GetBkImage().str(), Sheet("n.png", "0,0,10,10"));
    auto* edit = static_cast<CEditUI*>(Find(L"edit_d")->GetInterface(L"Edit"));
    EXPECT_EQ(edit->GetNormalImage().str(), Sheet("n.png", "0,0,10,10"));
    EXPECT_EQ(edit->GetHotImage().str(), Sheet("o.png", "0,0,10,10"));
    EXPECT_EQ(Find(L"ctl_e")->GetCustomAttribute(L"Selectedimage").str(), Sheet("d.png", "0,0,10,10"));
}

TEST_F(LayoutAttributesTest, EntryWithoutPosChangesNeitherPositionNorImages) {
    ApplyText(Layout(R"({"ctrlname": "btn_a", "visible": "true"})"));
    EXPECT_EQ(Find(L"btn_a")->GetPos(), (RECT{1, 1, 5, 5}));
    EXPECT_EQ(Button(L"btn_a")->GetNormalImage(), L"skin_n.png");
}

TEST_F(LayoutAttributesTest, EmptyNormalSheetPositionsButKeepsSkinImages) {
    // The empty string is the normal sheet. The place is still applied, but no image is cut.
    ApplyText(Layout(R"({"ctrlname": "btn_a", "pos": [10, 20, 30, 40]})", ""));
    EXPECT_EQ(Find(L"btn_a")->GetPos(), (RECT{10, 20, 40, 60}));
    EXPECT_EQ(Button(L"btn_a")->GetNormalImage(), L"skin_n.png");
    EXPECT_EQ(Button(L"btn_a")->GetHotImage(), L"skin_h.png");
}

TEST_F(LayoutAttributesTest, MouseEnableFalseInAnyCaseDisablesOtherTextEnables) {
    struct Case {
        const char* value;
        const wchar_t* control;
        bool enabled;
    };
    // Only "false" in any letter case disables the mouse. Any other text, the empty one included,
    // enables it. btn_a starts enabled and btn_f starts disabled, so each outcome differs from the
    // starting state.
    const Case cases[] = {{"false", L"btn_a", false}, {"FALSE", L"btn_a", false}, {"False", L"btn_a", false},
                          {"true", L"btn_f", true},   {"no", L"btn_f", true},     {"", L"btn_f", true}};
    for (const auto& c : cases) {
        // Both controls are reset before each case, so a result can only come from that case's own
        // value.
        Find(L"btn_a")->SetMouseEnabled(true);
        Find(L"btn_f")->SetMouseEnabled(false);
        ApplyText(Layout(R"({"ctrlname": ")" + win::WideToUtf8(c.control) + R"(", "mouseEnable": ")" +
                         c.value + R"("})"));
        EXPECT_EQ(Find(c.control)->IsMouseEnabled(), c.enabled) << c.value;
    }
}

TEST_F(LayoutAttributesTest, VisibleGivenAsBooleanEndsOnlyThatEntry) {
    // A JSON boolean where text is expected makes that entry an error. btn_a keeps its visibility
    // and its place, even though it has a pos. The next entry is still applied, and both names are
    // listed.
    auto names = ApplyText(Layout(R"({"ctrlname": "btn_a", "visible": false, "pos": [10, 20, 30, 40]},
                                     {"ctrlname": "lab_c", "visible": "false"})"));
    EXPECT_TRUE(Find(L"btn_a")->IsVisible());
    EXPECT_EQ(Find(L"btn_a")->GetPos(), (RECT{1, 1, 5, 5}));
    EXPECT_FALSE(Find(L"lab_c")->IsVisible());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], L"btn_a");
}

TEST_F(LayoutAttributesTest, EntryNamingNoControlIsStillListed) {
    // Names are listed in file order even when no control has the name.
    auto names = ApplyText(Layout(R"({"ctrlname": "nobody", "pos": [1, 2, 3, 4]}, {"ctrlname": "btn_a"})"));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], L"nobody");
    EXPECT_EQ(names[1], L"btn_a");
}

TEST_F(LayoutAttributesTest, MalformedPosIsAnEntryErrorThatMovesNothing) {
    // The bad values cover: the wrong count; a non-integer element; a string instead of a list; a
    // sum x + width or y + height beyond the int range (2147483647 + 10, -2147483648 + -1); and an
    // element too large for an int.
    const char* const bad[] = {R"([1, 2, 3])",
                               R"([1, 2, 3, "4"])",
                               R"([1.5, 2, 3, 4])",
                               R"([1, 2, 3, 4, 5])",
                               R"("10,20,30,40")",
                               R"([2147483647, 0, 10, 0])",
                               R"([0, -2147483648, 0, -1])",
                               R"([1, 2, 3, 99999999999])"};
    for (const char* pos : bad) {
        auto names = ApplyText(Layout(std::string(R"({"ctrlname": "btn_a", "pos": )") + pos +
                                      R"(}, {"ctrlname": "lab_c", "pos": [5, 6, 7, 8]})"));
        EXPECT_EQ(Find(L"btn_a")->GetPos(), (RECT{1, 1, 5, 5})) << pos;
        EXPECT_EQ(Button(L"btn_a")->GetNormalImage(), L"skin_n.png") << pos;
        // The next entry is applied normally: [5, 6, 7, 8] gives 5,6,12,14.
        EXPECT_EQ(Find(L"lab_c")->GetPos(), (RECT{5, 6, 12, 14})) << pos;
        EXPECT_EQ(names.size(), 2u) << pos;
        // lab_c is put back so the next case again sees it move from 1,1,5,5.
        Find(L"lab_c")->SetAttribute(L"pos", L"1,1,5,5");
    }
}

TEST_F(LayoutAttributesTest, BrokenContainerPartKeepsTheSkin) {
    struct Case {
        const char* what;
        std::string json;
        bool containerRead = false; // the background was read and is applied
        std::size_t names = 0;
    };
    // In every case btn_a is left alone. `names` counts the entries listed. It is 0 unless only
    // the container is missing, where the one entry is listed but not applied. When Controlinfo is
    // not a list, the container was still read and its empty bkimage is applied.
    const Case cases[] = {
        {"not json", "{\"Containerinfo\": "},
        {"no Containerinfo", R"({"Controlinfo": [{"ctrlname": "btn_a", "pos": [1, 2, 3, 4]}]})"},
        {"width as text", R"({"Containerinfo": {"containname": "layout_root", "width": "400", "height": 300,
            "bkimage": "bk.png", "normalimage": "", "overimage": "", "downimage": ""},
            "Controlinfo": [{"ctrlname": "btn_a", "pos": [9, 9, 9, 9]}]})"},
        {"image outside the folder",
         R"({"Containerinfo": {"containname": "layout_root", "width": 1, "height": 1,
            "bkimage": "../bk.png", "normalimage": "n.png", "overimage": "", "downimage": ""},
            "Controlinfo": [{"ctrlname": "btn_a", "pos": [9, 9, 9, 9]}]})"},
        {"quote in an image name",
         R"({"Containerinfo": {"containname": "layout_root", "width": 1, "height": 1,
            "bkimage": "a' dest='0,0,1,1", "normalimage": "n.png", "overimage": "", "downimage": ""},
            "Controlinfo": [{"ctrlname": "btn_a", "pos": [9, 9, 9, 9]}]})"},
        {"Controlinfo not a list",
         R"({"Containerinfo": {"containname": "layout_root", "width": 1, "height": 1,
            "bkimage": "", "normalimage": "", "overimage": "", "downimage": ""}, "Controlinfo": 3})",
         true},
        {"container missing", Layout(R"({"ctrlname": "btn_a", "pos": [9, 9, 9, 9]})", "n.png", "nobody"),
         false, 1},
    };
    for (const auto& c : cases) {
        // The skin background is restored before each case, so a change made by one case cannot
        // carry into the next.
        Find(L"layout_root")->SetBkImage(L"old_bk.png");
        EXPECT_EQ(ApplyText(c.json).size(), c.names) << c.what;
        EXPECT_EQ(Find(L"btn_a")->GetPos(), (RECT{1, 1, 5, 5})) << c.what;
        EXPECT_EQ(Button(L"btn_a")->GetNormalImage(), L"skin_n.png") << c.what;
        EXPECT_EQ(Find(L"layout_root")->GetBkImage(), c.containerRead ? L"" : L"old_bk.png") << c.what;
    }
}

// A missing file, a FIFO in the file's place (never read, so never waited
// on) and a folder cannot be opened as layout files.
TEST_F(LayoutAttributesTest, FileThatCannotBeOpenedShowsTheNoticeAndListsNothing) {
    const auto fifo = temp.path() / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(temp.path() / "folder.json");
    // Each file that cannot be opened must add exactly one notice, so the count of shown texts
    // grows by one per name.
    std::size_t shown = 0;
    for (const char* name : {"missing.json", "fifo.json", "folder.json"}) {
        auto names = ApplyLayoutFile(pm, CDuiString(win::Utf8ToWide((temp.path() / name).string())));
        EXPECT_TRUE(names.empty()) << name;
        const auto texts = host->MessageBoxTexts();
        ASSERT_EQ(texts.size(), ++shown) << name;
        EXPECT_NE(texts.back().find(L"无法打开json文件"), std::wstring::npos);
        EXPECT_EQ(Find(L"layout_root")->GetBkImage(), L"old_bk.png");
    }
}

// A layout nested too deeply is refused like invalid JSON: nothing applied.
TEST_F(LayoutAttributesTest, DeeplyNestedFileAppliesNothing) {
    const auto file = temp.Write("deep.json", R"({"Containerinfo": )" + std::string(100000, '[') +
                                                  std::string(100000, ']') + "}");
    EXPECT_TRUE(ApplyLayoutFile(pm, CDuiString(win::Utf8ToWide(file.string()))).empty());
    EXPECT_TRUE(host->MessageBoxTexts().empty());
    EXPECT_EQ(Find(L"layout_root")->GetBkImage(), L"old_bk.png");
}

TEST_F(LayoutAttributesTest, RemoveCachedImageTakesTheFileName) {
    // Real 2 × 2 PNG files are written so that AddImage can load each one into the paint manager's
    // cache.
    for (const char* f : {"a.png", "b.png", "c.png"}) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
        cairo_surface_write_to_png(s, (temp.path() / f).c_str());
        cairo_surface_destroy(s);
    }
    auto full = [&](const char* f) { return win::Utf8ToWide((temp.path() / f).string()); };
    for (const char* f : {"a.png", "b.png", "c.png"})
        ASSERT_NE(pm->AddImage(full(f).c_str()), nullptr);
    // The file name is taken from a file='...' attribute string and from a plain path, but not
    // from a double-quoted file="..." form, so c.png stays cached. An empty string removes
    // nothing.
    RemoveCachedImage(pm, CDuiString(L"file='" + full("a.png") + L"' source='0,0,1,1'"));
    RemoveCachedImage(pm, CDuiString(full("b.png")));
    RemoveCachedImage(pm, CDuiString(L"file=\"" + full("c.png") + L"\""));
    RemoveCachedImage(pm, CDuiString(L""));
    EXPECT_FALSE(pm->HasCachedImage(full("a.png").c_str()));
    EXPECT_FALSE(pm->HasCachedImage(full("b.png").c_str()));
    EXPECT_TRUE(pm->HasCachedImage(full("c.png").c_str()));
}

// Wrenfold: the entry's "type" picks the class; an entry without "pos"
// keeps the place the skin gives.
class RecordingAttributes : public CControlAttributes {
public:
    // Static, because the registered factory makes a new instance for each entry; it counts calls
    // across all of them.
    static inline int applied = 0;
    // Returns success without touching the control, so the entry using this class keeps its skin
    // place.
    bool ApplyWithImages(CPaintManagerUI*, const CDuiString&, const CDuiString&, const CDuiString&) override {
        ++applied;
        return true;
    }
    bool ApplyToControl(CPaintManagerUI*, const CDuiString&, const CDuiString&, const CDuiString&) override {
        return true;
    }
};

TEST_F(LayoutAttributesTest, WrenfoldChoosesTheClassByTypeAndKeepsASkinPlaceWithoutPos) {
    SetEdition(Edition::Wrenfold);
    // Registering "button" routes entries of that type to RecordingAttributes for this test.
    RegisterControlAttributesType("button", [] { return std::make_unique<RecordingAttributes>(); });
    RecordingAttributes::applied = 0;
    ApplyText(Layout(R"({"ctrlname": "btn_a", "type": "button", "pos": [10, 20, 30, 40]},
                        {"ctrlname": "lab_c", "type": "slider", "pos": [3, 4, 5, 6], "mouseEnable": "false"},
                        {"ctrlname": "btn_f", "type": "option"})"));
    // Cleared before the checks, so the registration never outlives the apply even when an
    // expectation fails.
    ClearControlAttributesTypes();
    // Only btn_a's entry reaches RecordingAttributes, and btn_a keeps 1,1,5,5. lab_c's "slider"
    // entry still gets its place 3,4,8,10 and a normalimage custom attribute, but its mouse stays
    // enabled. btn_f has no pos and keeps 2,2,8,8.
    EXPECT_EQ(RecordingAttributes::applied, 1);
    EXPECT_EQ(Find(L"btn_a")->GetPos(), (RECT{1, 1, 5, 5}));
    EXPECT_EQ(Find(L"lab_c")->GetPos(), (RECT{3, 4, 8, 10}));
    EXPECT_EQ(Find(L"lab_c")->GetCustomAttribute(L"normalimage").str(), Sheet("n.png", "3,4,8,10"));
    EXPECT_TRUE(Find(L"lab_c")->IsMouseEnabled());
    EXPECT_EQ(Find(L"btn_f")->GetPos(), (RECT{2, 2, 8, 8}));
}

// Wrenfold's four attribute classes, each on its control.
class WrenfoldAttributeClassesTest : public LayoutAttributesTest {
protected:
    void SetUp() override {
        LayoutAttributesTest::SetUp();
        SetEdition(Edition::Wrenfold);
        // Registers the Wrenfold classes for each test; TearDown clears them again.
        RegisterLayoutAttributeClasses();
    }
    void TearDown() override {
        ClearControlAttributesTypes();
        LayoutAttributesTest::TearDown();
    }
    // Searches only below ver_h for the child's name.
    CControlUI* Child(const wchar_t* name) { return pm->FindSubControlByName(Find(L"ver_h"), name); }
};

TEST_F(WrenfoldAttributeClassesTest, ButtonAndLabelAreCutFromTheSheetsOnlyWithANormalSheet) {
    struct Case {
        const char* normal;
        bool dressed;
    };
    // With an empty normal sheet only the places are applied. With a.png the images are cut, and
    // "visible": "false" hides the button.
    for (const Case& c : {Case{"", false}, Case{"a.png", true}}) {
        SCOPED_TRACE(c.normal);
        ApplyText(
            Layout(R"({"ctrlname": "btn_a", "type": "button", "pos": [10, 20, 30, 40], "visible": "false"},
                            {"ctrlname": "lab_c", "type": "label", "pos": [5, 6, 7, 8]})",
                   c.normal));
        EXPECT_EQ(Find(L"btn_a")->GetPos(), (RECT{10, 20, 40, 60}));
        EXPECT_EQ(Find(L"lab_c")->GetPos(), (RECT{5, 6, 12, 14}));
        // Without a normal sheet the skin's images stay and "visible" is not applied.
        EXPECT_EQ(Find(L"btn_a")->IsVisible(), !c.dressed);
        if (c.dressed) {
            EXPECT_EQ(Button(L"btn_a")->GetNormalImage().str(), Sheet("a.png", "10,20,40,60"));
            EXPECT_EQ(Button(L"btn_a")->GetHotImage().str(), Sheet("o.png", "10,20,40,60"));
            EXPECT_EQ(Button(L"btn_a")->GetPushedImage().str(), Sheet("d.png", "10,20,40,60"));
            EXPECT_EQ(Find(L"lab_c")->GetBkImage().str(), Sheet("a.png", "5,6,12,14"));
        } else {
            EXPECT_EQ(Button(L"btn_a")->GetNormalImage().str(), L"skin_n.png");
            EXPECT_EQ(Find(L"lab_c")->GetBkImage().str(), L"skin_l.png");
        }
    }
}

TEST_F(WrenfoldAttributeClassesTest, SliderTakesOnlyItsPositionAndReadsItsThumb) {
    ApplyText(Layout(R"({"ctrlname": "sld_g", "type": "slider", "thumbimage": "t.png", "pos": [3, 4, 50, 6],
                        "visible": "false"})"));
    // [3, 4, 50, 6] gives 3,4,53,10. "visible" and the thumb image are not applied, yet Parse
    // still reads thumbimage, as the direct parse below shows.
    EXPECT_EQ(Find(L"sld_g")->GetPos(), (RECT{3, 4, 53, 10}));
    EXPECT_TRUE(Find(L"sld_g")->IsVisible());
    EXPECT_EQ(static_cast<CSliderUI*>(Find(L"sld_g")->GetInterface(L"Slider"))->GetThumbImage().str(),
              L"skin_t.png");

    SliderAttributes slider;
    slider.Parse(LayoutJson::parse(R"({"ctrlname": "sld_g", "thumbimage": "t.png", "pos": [1, 2, 3, 4]})"));
    EXPECT_EQ(slider.GetThumbImage(), "t.png");
}

TEST_F(WrenfoldAttributeClassesTest, OptionWithValueAndColourAlwaysGetsItsImagesAndChildPlaces) {
    for (const char* normal : {"a.png", ""}) {
        SCOPED_TRACE(normal);
        // The optver class cuts its images even with an empty normal sheet. The normal image then
        // has an empty file='' with no folder in front, while the selected image still comes from
        // d.png.
        ApplyText(Layout(R"({"ctrlname": "ver_h", "type": "optver", "pos": [10, 20, 100, 100]})", normal));
        auto* option = static_cast<COptionUI*>(Find(L"ver_h")->GetInterface(L"Option"));
        ASSERT_NE(option, nullptr);
        const std::wstring normalImage =
            *normal ? Sheet(normal, "10,20,110,120") : std::wstring(L"file='' source='10,20,110,120'");
        EXPECT_EQ(option->GetNormalImage().str(), normalImage);
        EXPECT_EQ(option->GetSelectedImage().str(), Sheet("d.png", "10,20,110,120"));
        // The children take the fixed sizes of their places.
        struct Place {
            const wchar_t* child;
            int width;
            int height;
        };
        // Each child of ver_h ends with the same fixed width and height in both cases.
        for (const Place& p : {Place{L"switch", 33, 6}, Place{L"value", 40, 30}, Place{L"color", 40, 10}}) {
            EXPECT_EQ(Child(p.child)->GetFixedWidth(), p.width) << win::WideToUtf8(p.child);
            EXPECT_EQ(Child(p.child)->GetFixedHeight(), p.height) << win::WideToUtf8(p.child);
        }
    }
}

TEST_F(WrenfoldAttributeClassesTest, ControlMissingFromTheSkinIsReportedAndTheRestApplied) {
    // The unary + turns each captureless lambda into a function pointer, so the braced list has
    // one element type. Each class, applied to an entry naming a control that is not in the skin,
    // returns false.
    for (auto make :
         {+[]() -> std::unique_ptr<CControlAttributes> { return std::make_unique<CButtonAttributes>(); },
          +[]() -> std::unique_ptr<CControlAttributes> { return std::make_unique<CLabelAttributes>(); },
          +[]() -> std::unique_ptr<CControlAttributes> { return std::make_unique<SliderAttributes>(); },
          +[]() -> std::unique_ptr<CControlAttributes> { return std::make_unique<VerExAuttributes>(); }}) {
        auto attributes = make();
        attributes->Parse(
            LayoutJson::parse(R"({"ctrlname": "nope", "thumbimage": "", "pos": [1, 2, 3, 4]})"));
        EXPECT_FALSE(attributes->ApplyWithImages(pm, L"a.png", L"o.png", L"d.png"));
    }
    // In a whole file, the entry for the missing control does not stop the one after it: btn_a
    // moves to 7,7,14,14.
    ApplyText(Layout(R"({"ctrlname": "nope", "type": "button", "pos": [1, 1, 1, 1]},
                        {"ctrlname": "btn_a", "type": "button", "pos": [7, 7, 7, 7]})"));
    EXPECT_EQ(Find(L"btn_a")->GetPos(), (RECT{7, 7, 14, 14}));
}

} // namespace
} // namespace uikittest
