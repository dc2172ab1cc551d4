// The functions a keyboard key or knob can carry, with their names: the
// key-function map (codes 0..255: generated rows for the keys of the
// current keyboard layout, fixed rows for the program's own functions) and
// the knob map. Rebuilt whenever the keyboard layout may have changed.
#pragma once

#include <map>

#include "keyboard/KBConfigData.h"
#include "platform/dui/string/CDuiString.h"

struct KBFunctionItem {
    DuiLib::CDuiString funcName;  // symbolic name, "Null" for generated rows
    DuiLib::CDuiString itemId;    // language item id, "ItemValue0x<hex>_<word>"
    DuiLib::CDuiString showText;  // default display text
    DuiLib::CDuiString shortName; // name shown for the code (knob menu item name)
};

class KBFunctionTable {
public:
    // Empties both maps and fills them again.
    void Build();
    // Short name of a key-function code; a code of an extra key is first
    // replaced by the code it maps to. "Unknown Key" when there is no row.
    DuiLib::CDuiString GetName(int code, ExtKeyMap extKeys) const;
    // Short name of a knob code; "Unknown Key" when there is no row.
    DuiLib::CDuiString GetShowName(int code) const;

    std::map<int, KBFunctionItem> m_KeyFunctions;
    std::map<int, KBFunctionItem> m_KnobFunctions;
};
