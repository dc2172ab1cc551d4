// The library's controls reach the builder through the control factory, and
// the headless host is the fallback host, although this program refers to
// none of their classes.
#include "platform/dui/core/Control.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/DialogBuilder.h"
#include "platform/dui/host/UIHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace DuiLib;

// A skin tag and the class name GetClass must report for the control built from it.
struct TagCase {
    const wchar_t* tag;
    const wchar_t* className;
};

// Every tag the library's own skins and sub-skins use, with the class it makes.
const TagCase kTags[] = {
    {L"Control", L"ControlUI"},
    {L"Container", L"ContainerUI"},
    {L"VerticalLayout", L"VerticalLayoutUI"},
    {L"HorizontalLayout", L"HorizontalLayoutUI"},
    {L"TabLayout", L"TabLayoutUI"},
    {L"ScrollBar", L"ScrollBarUI"},
    {L"Label", L"LabelUI"},
    {L"Text", L"TextUI"},
    {L"Button", L"ButtonUI"},
    {L"Option", L"OptionUI"},
    {L"CheckBox", L"CheckBoxUI"},
    {L"Edit", L"EditUI"},
    {L"Progress", L"ProgressUI"},
    {L"Slider", L"SliderUI"},
    {L"Combo", L"ComboUI"},
    {L"List", L"ListUI"},
    {L"ListLabelElement", L"ListLabelElementUI"},
    {L"ListContainerElement", L"ListContainerElementUI"},
    {L"ListHeader", L"ListHeaderUI"},
    {L"ListHeaderItem", L"ListHeaderItemUI"},
    {L"TreeView", L"TreeViewUI"},
    {L"TreeNode", L"TreeNodeUI"},
    {L"ColorPalette", L"ColorPaletteUI"},
    {L"Menu", L"MenuUI"},
    {L"MenuElement", L"MenuElementUI"},
};

TEST(SkinTagRegistry, EveryLibraryTagBuildsItsClass) {
    for (const TagCase& c : kTags) {
        // Each tag alone as a one-element skin named "it", e.g. <Button name="it"/>.
        const std::wstring skin = std::wstring(L"<") + c.tag + L" name=\"it\"/>";
        CDialogBuilder builder;
        std::unique_ptr<CControlUI> control(builder.Create(skin.c_str()));
        // On failure the builder's last error message is shown.
        ASSERT_NE(control, nullptr) << builder.GetLastErrorMessage().str();
        EXPECT_STREQ(control->GetClass(), c.className);
        EXPECT_EQ(control->GetName(), CDuiString(L"it"));
    }
}

TEST(SkinTagRegistry, TagsCompareWithoutCaseAndUnknownOnesAreRefused) {
    const struct {
        const wchar_t* name;
        bool known;
    } cases[] = {
        {L"button", true}, {L"BUTTON", true}, {L"CButtonUI", false}, {L"Buttons", false}, {L"", false}};
    for (const auto& c : cases) {
        // Asks the factory directly, without the builder: a tag in any case is found, while class
        // names, plural forms and the empty name are refused.
        std::unique_ptr<CControlUI> made(CControlFactory::GetInstance()->CreateControl(CDuiString(c.name)));
        // The name's length is streamed so a failing case, the empty one included, can be told
        // apart.
        EXPECT_EQ(made != nullptr, c.known) << std::wstring(c.name).size();
    }
}

TEST(SkinTagRegistry, NestedSkinUsesTheRegisteredContainers) {
    CDialogBuilder builder;
    std::unique_ptr<CControlUI> root(builder.Create(LR"(<VerticalLayout name="root">
        <HorizontalLayout><Button name="b"/><Edit name="e"/></HorizontalLayout>
        <TreeView><TreeNode name="n1"><TreeNode name="n2"/></TreeNode></TreeView>
      </VerticalLayout>)"));
    ASSERT_NE(root, nullptr) << builder.GetLastErrorMessage().str();
    // Not only a root: the nested build must leave no error message behind either.
    EXPECT_TRUE(builder.GetLastErrorMessage().IsEmpty()) << builder.GetLastErrorMessage().str();
}

TEST(SkinTagRegistry, TheFallbackHostIsTheHeadlessOne) {
    // No host is installed by this program, so UIHost() yields the fallback, named "headless".
    EXPECT_STREQ(UIHost().GetName(), "headless");
}

} // namespace
