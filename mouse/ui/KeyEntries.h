// The key entries that the key panel and the key-selection popup edit: one
// per key button and profile in the loaded mouse settings, keyed by
// "btn_MouseKey_Click<n>". A choice is stored here, and only here: the
// macros' bound-key counts follow the entries, and no profile is left
// without a left click.
#pragma once

#include <optional>

#include "macro/MacroRecords.h"
#include "macro/MacroStore.h"
#include "mouse/MouseConfigData.h"
#include "platform/dui/string/CDuiString.h"

// "btn_MouseKey_Mark<n>" becomes "btn_MouseKey_Click<n>"; other names stay.
DuiLib::CDuiString KeyEntryName(const DuiLib::CDuiString& buttonName);
// The number formed by the decimal digits of a name (0 when there are none).
int ButtonNumber(const DuiLib::CDuiString& name);

// The key entries of the current profile.
MouseKeyList& CurrentKeys(MouseConfigData& config);
const MouseKeyList& CurrentKeys(const MouseConfigData& config);
// The entry of a key in the current profile; null when there is none.
MouseKeyRecord* FindKeyEntry(MouseConfigData& config, const DuiLib::CDuiString& entryName);

// True when the entry has the left click (code 1) and no other key of the
// current profile has it: the key must keep it.
bool IsOnlyLeftClick(const MouseConfigData& config, const DuiLib::CDuiString& entryName);

// A function for a key: code, the text shown on the button and the bound
// macro's group and macro GUIDs.
struct KeyChoice {
    int code = 0;
    DuiLib::CDuiString text;
    DuiLib::CDuiString grpGuid;
    DuiLib::CDuiString macGuid;
};

// Stores a choice into the entry of the current profile. Nothing is stored
// (false) when the entry is missing or when the choice would take the last
// left click of the profile. The bound-key count of every macro of the store
// whose number of bound entries changed moves by that difference (never
// below 0); the store may be null.
bool StoreKeyChoice(MouseConfigData& config, MacroStore* store, const DuiLib::CDuiString& entryName,
                    const KeyChoice& choice);

// Where a group GUID and a macro GUID lie in the store's groups.
struct MacroPlace {
    int group = -1;
    int macro = -1;
};
std::optional<MacroPlace> FindMacroPlace(const MacroStore& store, const DuiLib::CDuiString& grpGuid,
                                         const DuiLib::CDuiString& macGuid);
// The macro at a place, null when the place names none.
const MacroInfo* MacroAt(const MacroStore& store, int group, int macro);
