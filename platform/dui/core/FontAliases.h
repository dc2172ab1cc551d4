// The font faces the skins and the language files name are Windows faces
// ("微软雅黑", "Microsoft YaHei", "宋体", "SimSun", "Arial", ...). Before the
// first font is made, the library adds rules of its own to fontconfig, for
// this process only, that map them to faces a Linux machine has: the Chinese
// faces to WenQuanYi Micro Hei (the font package the programs install) or
// another Simplified Chinese face, the Latin ones to Liberation or DejaVu
// Sans; every list ends in a face with Chinese glyphs.
#pragma once

namespace DuiLib {

// Adds the rules once; later calls do nothing. False when fontconfig refused
// them (the faces then fall back as fontconfig's own rules say).
bool InstallFontAliases();

} // namespace DuiLib
