// The macro store: every user macro group in memory, the parts of
// macroConfig.json the records do not hold (members the program does not
// use, groups that did not read), the macro under edit and the recording
// state. One store is owned by the macro page; the mouse and keyboard pages
// work on it or on copies of it. It belongs to the UI thread (no lock).
//
// Every change is made in the records, and the file is then written whole
// from them (ConfigTree).
//
// The store follows the program profile it was made with
// (core/EditionProfile.h), never the process's edition: whether groups
// carry bEncrypt, which steps count against the move limit, the limits'
// boxes, which legacy records are kept and the key tables. Copies keep the
// profile of the store they copy.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/EditionProfile.h"
#include "macro/MacVkAndText.h"
#include "macro/MacroConfigWriter.h"
#include "macro/MacroPrompts.h"
#include "macro/MacroRecords.h"
#include "macro/MacroTextCache.h"
#include "platform/dui/string/CDuiString.h"

// Milliseconds since midnight (UTC) for the delays of a recording.
using MacroRecordClock = std::function<std::uint32_t()>;
std::uint32_t MillisecondsSinceMidnightUtc();

// What of macroConfig.json the group records do not hold, kept to be
// written back: the top level's other members (compact JSON text of an
// object) and, after a group that did not read, that group and the ones
// after it (compact JSON text of an array). Empty texts: nothing kept.
struct MacroConfigRest {
    std::string unknownMembers;
    std::string unreadGroups;

    bool operator==(const MacroConfigRest&) const = default;
};

// Keyboard combinations of one mouse: outer key -> inner key -> macro.
using ComboMacroMap = std::map<int, std::map<int, MacroInfo>>;

// The configuration file, relative to the program folder.
inline constexpr wchar_t kMacroConfigPath[] = L"./res/MacroDock/MacroData/macroConfig.json";

inline constexpr int kMacroHeldKeySlots = 9;
inline constexpr int kMacroMaxRecordedSteps = 200;
inline constexpr int kMacroMaxRecordedPresses = 100;

class MacroStore {
public:
    explicit MacroStore(const EditionProfile& profile);
    ~MacroStore();
    MacroStore(const MacroStore& other);
    MacroStore& operator=(const MacroStore& other);

    // The program's profile the store follows.
    const EditionProfile& Profile() const { return *m_Profile; }

    // ---- Language texts used by the store's message boxes (set by the page).
    DuiLib::CDuiString m_strError;         // "Error"
    DuiLib::CDuiString m_strImportErr;     // "ImportErr"
    DuiLib::CDuiString m_strMessageOK;     // "MessageOK"
    DuiLib::CDuiString m_strMessageCancel; // "MessageCancel"
    DuiLib::CDuiString m_strMissingPBS;    // "MissingPBSStr"
    DuiLib::CDuiString m_strXYWarn;        // "XYWarnStr"
    DuiLib::CDuiString m_strExceed;        // "Exceed"
    DuiLib::CDuiString m_strTip;           // "Tip"
    DuiLib::CDuiString m_strExportErr;     // "ExportErr"
    DuiLib::CDuiString m_strReplaceAsk;    // "ReplaceFileAsk"
    // A delay step in the list: "[" + [MacroPopUI] "delay" + "]".
    DuiLib::CDuiString m_strDelayStep{L"[Delay]"};

    DuiLib::CDuiString m_ConfigPath;         // set by every load and save
    std::vector<MacroInfo> m_ScratchMacros;  // macros of the group being read
    std::vector<MacroGroup> m_MacroGroups;   // index = group index everywhere
    std::vector<MacroStepTable> m_DatMacros; // step tables of the last legacy file
    std::int32_t m_LastRecordIndex = 0;      // step added last by recording
    MacroInfo m_CurMacro;                    // the macro under edit
    std::int32_t m_LayoutIndex = 0;          // UI language index: chooses the key table
    MacroConfigRest m_ConfigRest;            // what the groups do not hold
    std::int32_t m_RecordStepCount = 0;      // steps added by the current recording
    MacVkAndText m_KeyTables;
    std::int32_t m_HeldKeyCount = 0;                            // keys pressed and not yet released
    std::int32_t m_ReleaseStepCount = 0;                        // counted by FormatStepText
    std::int32_t m_PressStepCount = 0;                          // counted by FormatStepText and by recording
    std::array<std::uint32_t, kMacroHeldKeySlots> m_HeldKeys{}; // scan codes, in press order
    std::uint32_t m_DatMarker = 0;                              // 1: last legacy file carried "MacMd5"
    DuiLib::CDuiString m_BasePath;                              // "./res/MacroDock/MacroData/"

    // Where prompts go (shared by copies of the store); see MacroPrompts.h.
    // The installed object also knows the owner window of modal boxes.
    std::shared_ptr<MacroPrompts> m_Prompts;

    // Clock of the recording; the system clock when empty.
    MacroRecordClock m_RecordClock;

    // Key-capture registrations held by the store (-1: none).
    int m_hRecordHook = -1; // recording (RecordKeyHookProc)
    int m_hPopHook = -1;    // step popup (MacroPopHookProc)

    // ---- Records
    // Makes macro `macro` of group `group` the current macro and returns it
    // (indexes that name no macro leave the current macro unchanged).
    MacroInfo& SelectMacro(int group, int macro);
    // Describes step `step` of the current macro; counts press and release
    // steps of keys and buttons in m_PressStepCount / m_ReleaseStepCount.
    MacroStepView FormatStepText(int step);
    DuiLib::CDuiString UniqueGroupName(const DuiLib::CDuiString& base) const;
    DuiLib::CDuiString UniqueMacroName(int group, const DuiLib::CDuiString& base) const;

    // ---- macroConfig.json
    // Loads the file into the group list (the shipped groups when the file
    // was kept aside). False when the file is missing, or unreadable with
    // nothing to stand in for it, or a JSON error ended the load (the
    // groups read before the error stay; the rest of the file is kept and
    // written back).
    bool LoadMacroConfig();
    // Writes ConfigTree() atomically, indented by four blanks, or compact
    // when the indented text would be larger than the readers take; false
    // when the file could not be written (the old file then stays). Once
    // SaveInBackground was called, the text is handed to the writer's
    // thread (MacroConfigWriter) and the result says only whether it could
    // be made; a failed write is then reported to the given function.
    [[nodiscard]] bool SaveMacroConfig();
    // Whether the texts of the macros last read are made (made on a thread
    // of their own after a load; until then a save makes what it needs).
    bool TextsPrepared() const;
    // From now on SaveMacroConfig returns before the file is written.
    // `onFailure` is called on the writer's thread with the reason when a
    // write fails; the records keep the change and the next save writes
    // the whole file again.
    void SaveInBackground(std::function<void(const std::string&)> onFailure);
    // Waits until every save handed over so far (by any store) is in the
    // file; false when the last write failed. Loading, importing and the
    // reset wait for them first.
    static bool FlushMacroConfig();
    // The configuration as the file holds it: the groups, with what the
    // file had that the records do not hold.
    nlohmann::json ConfigTree() const;
    // Puts the current macro's name, GUID and steps into record (group,
    // macro) and saves.
    [[nodiscard]] bool SaveMacroSteps(int group, int macro);
    // Replaces the configuration with the shipped defaults
    // (./res/MacroDock/MacroDataReset/macroReset.json; without that file,
    // the configuration loses its groups) and reloads the store. The old
    // file is kept first as a backup of its own, named by the time of the
    // reset ("macroConfig.json.YYYYMMDD-HHMMSS.bak", numbered when that
    // exists), so no reset overwrites an earlier backup. A defaults file
    // that does not load, or a backup or write that fails, changes nothing
    // and gives false.
    [[nodiscard]] bool ResetMacroConfig();
    // Reads a legacy macro record file into m_DatMacros and sets m_DatMarker.
    bool ParseDatMacros(const DuiLib::CDuiString& path);

    // ---- Group exchange files (MacroExchange.cpp)
    // The imports read and check the whole file before anything changes, add
    // the group at `position` (appended past the end) under a name made
    // unique, with new GUIDs where GUIDs collide and without key bindings
    // (they belong to another machine's devices), and save the configuration
    // once. The result is the new group's index; nothing when the dialog was
    // cancelled or the file was refused (the import-error box over the
    // owner window then says so), and then nothing has changed.
    // ImportMacroGroup takes "*.Macro.Config", "*.Macro.Config.Encrypt" (the
    // group is then protected, where the profile has protected groups) and
    // legacy "*.dat" files, by the chosen name's real extension.
    std::optional<int> ImportMacroGroup(int position);
    // A password-protected group file, decrypted in the password window
    // (m_Prompts), where the profile imports them; the group is not
    // protected.
    std::optional<int> ImportEncryptedMacroGroup(int position);
    // Writes group `group` to a "*.Macro.Config" file the user picks (its
    // key bindings left out). False when the dialog was cancelled or the
    // file could not be written (the user is told; nothing partial stays).
    [[nodiscard]] bool ExportMacroGroup(int group);
    // Where the profile has protected groups: the same as
    // "*.Macro.Config.Encrypt" with bEncrypt 1. The text is plain JSON;
    // nothing in it is enciphered.
    [[nodiscard]] bool ExportEncryptedMacroGroup(int group);

    // ---- Mouse-dock macro lists (they touch neither the groups nor the file)
    static std::vector<MacroInfo> LoadMacroListJson(const DuiLib::CDuiString& path);
    [[nodiscard]] static bool SaveMacroListJson(const std::vector<MacroInfo>& macros,
                                                const DuiLib::CDuiString& path);
    [[nodiscard]] static bool SaveComboMacros(const DuiLib::CDuiString& path, ComboMacroMap combos);
    static ComboMacroMap LoadComboMacros(const DuiLib::CDuiString& path);

    // ---- Group, macro and step operations
    // Group and macro indexes are positions in m_MacroGroups and in a group's
    // Macros; operations given indexes that name nothing change nothing.
    // The step operations (RenameMacro, SetLoopMode, SetLoopModeByOption,
    // InsertStep, ReplaceStep, RemoveStep) work on the current macro, which
    // the caller selected with SelectMacro(group, macro) before. InsertStep's
    // and ReplaceStep's results say whether the step was taken and saved;
    // the other bool results say whether the file was written. The steps'
    // counters (numXY, numWhl, numCpi, numMedia) count the steps the macro
    // has after each of them; a step that would make more than 50 moves is
    // refused with the moves box.
    // AddGroup and AddMacro save the record the caller put at `position`; a
    // GUID it shares with another group (AddGroup) or macro (AddMacro) is
    // replaced by a new one first.
    [[nodiscard]] bool NewGroup(int after, const DuiLib::CDuiString& name);
    [[nodiscard]] bool AddGroup(const DuiLib::CDuiString& guid, const DuiLib::CDuiString& name, int position);
    [[nodiscard]] bool RenameGroup(const DuiLib::CDuiString& ignored, const DuiLib::CDuiString& name,
                                   int group);
    // The new macro's steps are all zero but its repeat count (macRpt).
    [[nodiscard]] bool NewMacro(int group, int after, const DuiLib::CDuiString& name,
                                std::uint16_t repeatCount = 0);
    [[nodiscard]] bool AddMacro(int group, MacroInfo macro, int position);
    [[nodiscard]] bool RenameMacro(int group, int macro, const DuiLib::CDuiString& name);
    [[nodiscard]] bool DeleteMacro(int group, int macro);
    [[nodiscard]] bool SetLoopMode(int group, int macro, std::uint8_t mode, std::uint16_t count);
    [[nodiscard]] bool SetLoopModeByOption(int group, int macro, const DuiLib::CDuiString& option,
                                           std::uint16_t count);
    [[nodiscard]] bool InsertStep(int group, int macro, int position, const MacroStepInput& step);
    // Step `position` (one of the steps in use) becomes the given step.
    [[nodiscard]] bool ReplaceStep(int group, int macro, int position, const MacroStepInput& step);
    [[nodiscard]] bool RemoveStep(int group, int macro, int position);
    static void WriteStepJson(const MacroStepTable& table, nlohmann::json& object);
    // Throws nlohmann::json errors for a missing key, a wrong type or a
    // short array; the callers catch them.
    static void ReadStepJson(const nlohmann::json& object, MacroStepTable& table);

    // ---- Recording and key codes
    // Clears the recording state (held keys, counters, recorded step count).
    void ResetRecording();
    // Adds one key event as a step of the current macro: the key's display
    // name, "Error" (refused) or "Over" (macro full).
    DuiLib::CDuiString AddRecordedKey(std::uint32_t message, std::uint32_t scanCode);
    // Virtual key -> HID usage through the table of the layout index.
    std::uint8_t VkToHidUsage(std::uint32_t vk) const;

    // Shows a prompt through m_Prompts (0 when none is installed).
    int Prompt(const MacroPrompt& prompt) const;

private:
    // Reads the groups of a parsed macroConfig.json; false when there is none.
    bool LoadMacroTree(std::optional<nlohmann::json> tree);
    const EditionProfile* m_Profile; // never null; the program's, outliving the store
    // Saves hand their text to the writer's thread (SaveInBackground).
    std::function<void(const std::string&)> m_OnSaveFailed;
    bool m_SaveInBackground = false;
    MacroTextCache m_TextCache;

    // The box of a step limit: "Exceed" (steps) or "XYWarnStr" (moves).
    void PromptStepLimit(const wchar_t* textKey) const;
    // Copies the current macro into (group, macro) and writes it back.
    [[nodiscard]] bool StoreCurrentMacro(int group, int macro);
    static nlohmann::json MacroObject(const MacroInfo& macro, bool withBindings);
    // MacroObject(macro, true) as compact text, written directly.
    static std::string MacroText(const MacroInfo& macro);
    // Makes the texts of the macros of `bytes` (the file just read) on a
    // thread of their own, for the cache.
    void PrefillTexts(std::string bytes);
    // The group's object without its macros; GroupTree: with them.
    nlohmann::json GroupObject(const MacroGroup& group) const;
    nlohmann::json GroupTree(const MacroGroup& group) const;
    nlohmann::json ConfigTreeOf(const std::vector<MacroGroup>& groups) const;
    // The compact text of ConfigTree() in pieces, the macros' texts taken
    // from m_TextCache; throws the JSON library's errors (a text that is
    // not UTF-8).
    MacroConfigPieces ConfigPieces();
    // The exchange-file commands' common parts (MacroExchange.cpp).
    std::optional<int> ImportExchangeText(const std::string& text, int position, std::int32_t encrypt);
    std::optional<int> ImportLegacyFile(const std::filesystem::path& file, int position);
    std::optional<int> AddImportedGroup(MacroGroup group, int position);
    // How many more macros the configuration file can take; an import of
    // more is refused before anything of it is built.
    std::size_t RoomForMacros() const;
    bool ExportGroup(int group, bool encrypt);
    // The error box of a file command (modeless, "Error" title, one button).
    void ShowFileError(const wchar_t* textKey, const DuiLib::CDuiString& text) const;
    void ShowImportError(const std::string& why) const;
};

// Reads the groups of a parsed macroConfig.json tree (appended to
// `groups`), bEncrypt as the profile says; false when a JSON error ended
// the reading (the groups read before it stay, the one being read is
// dropped). With `rest`, what the groups do not hold is put there.
bool ReadMacroGroups(const nlohmann::json& tree, std::vector<MacroGroup>& groups,
                     const EditionProfile& profile, MacroConfigRest* rest = nullptr);

// The last key event accepted by recording is remembered process-wide (a new
// recording whose first event repeats it has that event refused); this
// forgets it.
void ForgetLastRecordedEvent();
