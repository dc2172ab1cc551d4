/*
 * Registers fontconfig alias rules, once per process, that give each Windows face name used by
 * skins a list of preferred Linux faces. Install builds a fontconfig XML document in memory with
 * one alias per face, listing its targets in order. It loads that document into the current
 * configuration and tells Pango's default fontconfig-based font map that the configuration
 * changed. InstallFontAliases guards Install with std::call_once and caches the result.
 */
#include "platform/dui/core/FontAliases.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <mutex>
#include <string>

namespace DuiLib {
namespace {

const char* const kChineseFaces[] = {"微软雅黑",
                                     "Microsoft YaHei",
                                     "Microsoft YaHei UI",
                                     "黑体",
                                     "SimHei",
                                     "宋体",
                                     "SimSun",
                                     "新宋体",
                                     "NSimSun",
                                     "等线",
                                     "DengXian",
                                     "楷体",
                                     "KaiTi",
                                     "仿宋",
                                     "FangSong"};
const char* const kChineseTargets[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC",
                                       "WenQuanYi Zen Hei", "DejaVu Sans"};
const char* const kLatinFaces[] = {
    "Arial",        "Tahoma",         "Verdana", "Segoe UI", "Microsoft Sans Serif",
    "MS Shell Dlg", "MS Shell Dlg 2", "Calibri"};
const char* const kLatinTargets[] = {"Liberation Sans", "DejaVu Sans", "WenQuanYi Micro Hei",
                                     "Noto Sans CJK SC"};

// Emits one alias with binding "same" per face, each preferring every target in array order. The
// names are appended unescaped, so they must contain no XML special characters.
template <std::size_t N, std::size_t M>
void AddAliases(std::string& xml, const char* const (&faces)[N], const char* const (&targets)[M]) {
    for (const char* face : faces) {
        xml += "<alias binding=\"same\"><family>";
        xml += face;
        xml += "</family><prefer>";
        for (const char* target : targets) {
            xml += "<family>";
            xml += target;
            xml += "</family>";
        }
        xml += "</prefer></alias>";
    }
}

bool Install() {
    std::string xml = "<?xml version=\"1.0\"?><fontconfig>";
    AddAliases(xml, kChineseFaces, kChineseTargets);
    AddAliases(xml, kLatinFaces, kLatinTargets);
    xml += "</fontconfig>";
    // FcInit runs before the configuration is fetched. A failure at either step leaves
    // fontconfig's own rules in force and returns false.
    if (!FcInit())
        return false;
    FcConfig* config = FcConfigGetCurrent();
    if (!config ||
        !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue))
        return false;
    // Pango may already hold font sets made under the old rules.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    // Only a fontconfig-backed font map can be told of the change. Any other map is left as it is.
    if (map && PANGO_IS_FC_FONT_MAP(map))
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
    return true;
}

} // namespace

bool InstallFontAliases() {
    static std::once_flag once;
    static bool installed = false;
    // call_once makes concurrent first calls wait for a single Install. A failed Install is not
    // retried, so later calls keep returning false.
    std::call_once(once, [] { installed = Install(); });
    return installed;
}

} // namespace DuiLib
