/*
 * Tests ParseDeviceCatalogue, which turns a JSON object's NDevice array into DevEntry records, and
 * ReadDeviceCatalogue, which does the same for a file. Keys an element names override the
 * defaults; unknown keys are ignored. A structural fault, a value of the wrong type or outside its
 * range, or a file that is too deep or too large refuses the whole catalogue with a non-empty
 * error. An element naming an unsafe folder or image is dropped with one warning, and the other
 * elements are kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/DeviceCatalogue.h"
#include "support/ScopedTempDir.h"

namespace {

// Passes a throwaway string when the caller gives no error pointer, so ParseDeviceCatalogue always
// gets one. Warnings are passed through and may be null.
std::optional<std::vector<DevEntry>> Parse(const std::string& text, std::string* error = nullptr,
                                           std::vector<std::string>* warnings = nullptr) {
    std::string ignored;
    return ParseDeviceCatalogue(text, error ? error : &ignored, warnings);
}

// Vid and Pid are hex strings in either case. UITextName is a list of UTF-16 units, with the
// surrogate pair 55357, 56832 joined into one character and true giving 1. Width 120.0 is taken as
// 120, Height falls back to 100, and Unknown is skipped.
TEST(DeviceCatalogueTest, ReadsKeysOverTheDefaults) {
    const auto entries = Parse(R"({"NDevice": [
        {"DevType": 2, "Vid": "30fa", "Pid": "2351", "DevName": "Zel_Qor-LT1",
         "UITextName": [90, 20013, 55357, 56832, true], "IsStore": 4, "StoreType": 2,
         "ChipString": "ZQ-LT1", "Padding": [1, 2, 3, 4], "Width": 120.0, "DevNO": 7,
         "NormalImage": "n.png", "HotImage": "h.png", "PushedImage": "p.png",
         "NotDeviceImage": "a.png", "DevFolder": "DemoKeyboard", "DevTypeString": "Keyboard",
         "Unknown": {"ignored": true}},
        {"Vid": "FFFF", "Pid": "1"}
    ]})");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);

    const DevEntry& e = (*entries)[0];
    EXPECT_EQ(e.DevType, DeviceKind::Keyboard);
    EXPECT_EQ(e.Vid, 0x30FA);
    EXPECT_EQ(e.Pid, 0x2351);
    EXPECT_EQ(e.DevName, L"Zel_Qor-LT1");
    EXPECT_EQ(e.UITextName, std::wstring(L"Z\u4E2D\U0001F600\u0001"));
    EXPECT_EQ(e.IsStore, 4);
    EXPECT_EQ(e.StoreType, 2);
    EXPECT_EQ(e.ChipString, L"ZQ-LT1");
    EXPECT_EQ(e.Padding, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_EQ(e.Width, 120);
    EXPECT_EQ(e.Height, 100);
    EXPECT_EQ(e.DevNO, 7);
    EXPECT_EQ(e.NotDeviceImage, L"a.png");
    EXPECT_EQ(e.DevFolder, L"DemoKeyboard");
    EXPECT_EQ(e.DevTypeString, L"Keyboard");

    // Defaults of an element that names almost nothing.
    const DevEntry& d = (*entries)[1];
    // "1" with a single hex digit is accepted, so Pid is 1. Handles, Path and Exist come out zero
    // or empty.
    EXPECT_EQ(d.Vid, 0xFFFF);
    EXPECT_EQ(d.Pid, 1);
    EXPECT_EQ(d.DevCmpStr, 1);
    EXPECT_EQ(d.Width, 100);
    EXPECT_EQ(d.Height, 100);
    EXPECT_EQ(d.Padding, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(d.ReportWord, 255);
    EXPECT_EQ(d.Exist, 0);
    EXPECT_EQ(d.hDevRd, 0);
    EXPECT_EQ(d.hDevWr, 0);
    EXPECT_TRUE(d.Path.IsEmpty());
    EXPECT_TRUE(d.UITextName.IsEmpty());
}

// Among the refusals: a non-object root, a missing or non-array NDevice, and a non-object element.
// One bad element refuses the other too. Vid and Pid must be strings of at most four hex digits,
// with no 0x prefix and not empty. Padding needs four numbers. Widths of 1e12 or over 32 bits and
// a DevType of -1e20 are refused.
TEST(DeviceCatalogueTest, MalformedCataloguesAreRefusedWhole) {
    const char* const cases[] = {
        "not json",
        R"({})",
        R"({"NDevice": {}})",
        R"([{"Pid": "1441"}])",
        R"({"NDevice": [1]})",
        R"({"NDevice": [{"Pid": "1441"}, {"Width": "100"}]})",
        R"({"NDevice": [{"Width": 1e12}]})",
        R"({"NDevice": [{"Pid": "12345"}]})",
        R"({"NDevice": [{"Vid": "0x30FA"}]})",
        R"({"NDevice": [{"Vid": "30FG"}]})",
        R"({"NDevice": [{"Vid": ""}]})",
        R"({"NDevice": [{"Vid": 12538}]})",
        R"({"NDevice": [{"Padding": [1, 2, 3]}]})",
        R"({"NDevice": [{"Padding": [1, 2, 3, "4"]}]})",
        R"({"NDevice": [{"UITextName": "Zel"}]})",
        R"({"NDevice": [{"DevName": 5}]})",
        R"({"NDevice": [{"Width": 4294967396}]})",
        R"({"NDevice": [{"DevType": -1e20}]})",
    };
    for (const char* text : cases) {
        std::string error;
        EXPECT_FALSE(Parse(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(DeviceCatalogueTest, NumbersThatMeanNothingRefuseTheCatalogue) {
    struct Case {
        const char* element;
        const char* key; // named in the error
    };
    // Each case is one step past a limit. The accepted list below shows the ranges: DevType 1 to
    // 3, IsStore 0 to 4, Width and Height 1 to 4096.
    const Case cases[] = {
        {R"({"DevType": 0})", "DevType"},  {R"({"DevType": 4})", "DevType"},
        {R"({"DevType": -1})", "DevType"}, {R"({"IsStore": 5})", "IsStore"},
        {R"({"IsStore": -1})", "IsStore"}, {R"({"Width": 0})", "Width"},
        {R"({"Width": -100})", "Width"},   {R"({"Width": 100000})", "Width"},
        {R"({"Height": 0})", "Height"},    {R"({"Height": 5000})", "Height"},
    };
    for (const Case& c : cases) {
        std::string error;
        const std::string text = std::string(R"({"NDevice": [)") + c.element + "]}";
        EXPECT_FALSE(Parse(text, &error)) << c.element;
        EXPECT_NE(error.find(c.key), std::string::npos) << error;
    }
    // The limits themselves are meanings.
    const auto entries = Parse(R"({"NDevice": [{"DevType": 1, "IsStore": 0, "Width": 1, "Height": 4096},
                                                {"DevType": 3, "IsStore": 4, "Width": 4096, "Height": 1}]})");
    ASSERT_TRUE(entries);
    EXPECT_EQ((*entries)[1].DevType, DeviceKind::Pad);
}

// A catalogue nested too deeply or larger than any list of devices is
// refused with its reason, without being taken in whole.
TEST(DeviceCatalogueTest, HostileCatalogueFilesAreRefused) {
    testsupport::ScopedTempDir dir;
    const std::string deep =
        R"({"NDevice": [], "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    // The filler alone is kMaxCatalogueBytes long, so the whole text is just past the limit. The
    // error quotes that limit as 2097152.
    const std::string huge = R"({"NDevice": [], "x": ")" + std::string(kMaxCatalogueBytes, 'x') + "\"}";
    const std::pair<std::string, const char*> cases[] = {
        {deep, "nested deeper than 64 levels"},
        {huge, "larger than 2097152 bytes"},
    };
    for (const auto& [text, reason] : cases) {
        const auto file = dir.Write("Ndevice.json", text);
        std::string error;
        EXPECT_FALSE(ReadDeviceCatalogue(file, &error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(DeviceCatalogueTest, ElementsWithUnsafeNamesAreLeftOut) {
    // Each case names one unsafe folder or image: a parent reference, a separator of either kind,
    // an absolute path, or a drive-relative name. Only that element is dropped, with one warning.
    // The second element's a..b.png shows that dots inside a name are allowed.
    const char* const cases[] = {
        R"("DevFolder": "../MacroDock")", R"("DevFolder": "a/b")",       R"("DevFolder": "a\\b")",
        R"("DevFolder": "..")",           R"("DevFolder": "/etc")",      R"("NormalImage": "../../x.png")",
        R"("HotImage": "sub/x.png")",     R"("PushedImage": "C:x.png")", R"("NotDeviceImage": "\\x.png")",
    };
    for (const char* key : cases) {
        const std::string text = std::string(R"({"NDevice": [{"Pid": "1", )") + key +
                                 R"(}, {"Pid": "2", "DevFolder": "DemoPad", "NormalImage": "a..b.png"}]})";
        std::vector<std::string> warnings;
        const auto entries = Parse(text, nullptr, &warnings);
        ASSERT_TRUE(entries) << key;
        ASSERT_EQ(entries->size(), 1u) << key;
        EXPECT_EQ((*entries)[0].Pid, 2) << key;
        EXPECT_EQ(warnings.size(), 1u) << key;
    }
}

} // namespace
