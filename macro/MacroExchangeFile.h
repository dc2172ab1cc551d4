// The macro group exchange file ("*.Macro.Config"): one group object of
// macroConfig.json as its own JSON text. This holds what an export writes
// and how an imported group is read and checked; the store's commands that
// use them (dialogs, the tree, the file) are in MacroExchange.cpp.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EditionProfile.h"
#include "core/FileExtension.h"
#include "macro/MacroRecords.h"
#include "macro/MacroStepCounters.h"
#include "platform/dui/string/CDuiString.h"

namespace macroexchange {

inline constexpr std::wstring_view kExchangeExtension = L".Macro.Config";
inline constexpr std::wstring_view kEncryptExtension = L".Macro.Config.Encrypt";
inline constexpr std::wstring_view kEncryptMark = L".Encrypt"; // matched with its letter case
inline constexpr std::wstring_view kLegacyExtension = L".dat";

// The copy of a group entry that an export writes: every macro's BindKeys
// 0 and no BindKeysInfo (bindings belong to this machine's devices); with
// `encrypt`, bEncrypt 1. Throws nlohmann::json's errors for an entry that
// is not a group object.
nlohmann::json ExportCopy(const nlohmann::json& groupEntry, bool encrypt);

// A group read from an exchange file and checked whole. Macro GUIDs are as
// the file gives them (possibly empty); the importer decides which to keep.
struct ImportedGroup {
    DuiLib::CDuiString name;
    std::vector<MacroInfo> macros;
};

// Reads a parsed exchange file: an object with "GrpName" (code units) and
// optionally "MacroInfo", each macro with "macData" whose numbers all fit
// their fields and whose counts and record indexes stay within the step
// table (CheckStepTable, moves counted as the profile says). Only the
// format's members are taken; key bindings are not. Nothing, with *why, for
// anything else.
std::optional<ImportedGroup> ReadImportedGroup(const nlohmann::json& document, const EditionProfile& profile,
                                               std::string* why);

// The macros an exchange file's text holds (the objects of its top-level
// "MacroInfo" array), counted without building the document; counting
// stops past `enough`. What the text holds up to an error when it is not
// JSON (the parse then says why).
std::size_t CountExchangeMacros(std::string_view text, std::size_t enough);

// Checks the counts and record indexes of an imported step table: at most
// 275 steps, at most 50 moves (numXY and the move steps among the used ones,
// CountMoveSteps), at most five lighting records, and every lighting or
// record step pointing at a record that exists.
// Without `limitMoves` the move steps are not counted (a profile that keeps
// every record of a legacy file, whatever its moves).
bool CheckStepTable(const MacroStepTable& table, const EditionProfile& profile, std::string* why,
                    bool limitMoves = true);

// True for the text of a GUID as the store writes them (36 characters,
// hexadecimal digits with dashes at 8, 13, 18 and 23).
bool IsGuidText(std::string_view text);

// Names ending with an extension, and the name an export writes.
using fileext::EndsWithNoCase;
using fileext::WithExtension;

} // namespace macroexchange
