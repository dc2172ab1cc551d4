// Chinese text renders on a machine with the programs' font package: the
// Windows faces the skins and language files name map to installed faces
// with Chinese glyphs, and a label in such a face shows no missing glyphs.
#include "DuiTestSupport.h"

#include "platform/dui/core/FontAliases.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

namespace duitest {
namespace {

// Asks fontconfig which family it would use for a face name, after the configuration's
// substitutions (where installed aliases apply) and the default ones; returns an empty string when
// there is no match or the match has no family.
std::string MatchedFamily(const char* face) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face));
    // The nullptr config means the current configuration; substitution must run before
    // FcFontMatch, or the aliases would not be applied.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string family;
    FcChar8* value = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &value) == FcResultMatch)
        family = reinterpret_cast<const char*>(value);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

// True when at least one installed font lists zh-cn among its languages.
bool ChineseFontInstalled() {
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* langs = FcLangSetCreate();
    FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh-cn"));
    FcPatternAddLangSet(pattern, FC_LANG, langs);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool any = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcLangSetDestroy(langs);
    FcPatternDestroy(pattern);
    return any;
}

class ChineseTextTest : public DuiTest {};

TEST_F(ChineseTextTest, WindowsFacesMapToInstalledFacesWithChineseGlyphs) {
    // The aliases must be installed before any matching; the second test does not need them.
    ASSERT_TRUE(InstallFontAliases());
    if (!ChineseFontInstalled())
        GTEST_SKIP() << "no Simplified Chinese font installed (scripts/packages-run.txt installs one)";
    // Each Chinese face, named in Chinese or in Latin letters, must resolve to one of four
    // families that carry Chinese glyphs.
    for (const char* face : {"微软雅黑", "Microsoft YaHei", "宋体", "SimSun", "黑体"}) {
        const std::string family = MatchedFamily(face);
        EXPECT_TRUE(family == "WenQuanYi Micro Hei" || family == "Noto Sans CJK SC" ||
                    family == "Source Han Sans SC" || family == "WenQuanYi Zen Hei")
            << face << " -> " << family;
    }
    // Latin faces keep a Latin face first.
    for (const char* face : {"Arial", "Tahoma", "Segoe UI"}) {
        const std::string family = MatchedFamily(face);
        EXPECT_TRUE(family == "Liberation Sans" || family == "DejaVu Sans") << face << " -> " << family;
    }
}

TEST_F(ChineseTextTest, ALabelInAChineseFaceHasEveryGlyph) {
    if (!ChineseFontInstalled())
        GTEST_SKIP() << "no Simplified Chinese font installed (scripts/packages-run.txt installs one)";
    // The Latin faces are included too: with them as well, the Chinese text must render with no
    // unknown glyphs.
    for (const wchar_t* face : {L"微软雅黑", L"Arial", L"DejaVu Sans"}) {
        CPaintManagerUI pm;
        pm.AddFont(3, face, 16, false, false, false);
        const TFontInfo* font = pm.GetFontInfo(3);
        ASSERT_NE(font, nullptr);
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 40);
        cairo_t* cr = cairo_create(s);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(layout, font->hFont);
        // -1 means the text is NUL-terminated.
        pango_layout_set_text(layout, "鼠标设置 宏 应用", -1);
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << win::WideToUtf8(face);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(s);
    }
}

} // namespace
} // namespace duitest
