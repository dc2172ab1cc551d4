// Reading macroConfig.json text straight into the group records, without
// building the parsed tree first (a group of a thousand macros is several
// megabytes of step tables).
#pragma once

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "macro/MacroRecords.h"
#include "macro/MacroStore.h"

// Reads the text as ParseJsonText and ReadMacroGroups (with the same
// profile) together read it, giving the same groups and the same kept
// members, for a file as the programs write it: the known members in their
// known forms (numbers as plain non-negative integers, GUIDs as plain ASCII
// text), members of any other name anywhere. False for anything else (a
// value of another form, a member given twice, a group that would not read,
// text that is not JSON or nests too deeply); `groups` and `rest` are then
// unchanged and the text is for the general reader, which gives the
// records or the error.
bool ReadMacroConfigText(std::string_view text, std::vector<MacroGroup>& groups, MacroConfigRest& rest,
                         const EditionProfile& profile);

// Reads a preset list file (ShortCutMac.json and its kind: {"MacroInfo":
// [macros]}) as the tree reader reads it, for a file as the programs write
// it; false for anything else, with `macros` unchanged.
bool ReadMacroListText(std::string_view text, std::vector<MacroInfo>& macros);

// The key bindings of a macro's "BindKeysInfo" value; throws the JSON
// library's errors for a value of another form.
MacroBindingMap ReadMacroBindings(const nlohmann::json& bindKeysInfo);
