#include "apply/UnappliedSettings.h"

#include "core/SettingsFile.h"
#include "core/UnappliedMark.h"
#include "platform/dui/core/Control.h"
#include "platform/win/Debug.h"
#include "platform/win/ProgramPaths.h"
#include "platform/win/Text.h"
#include "uikit/FileErrorText.h"
#include "uikit/Language.h"
#include "uikit/MsgWnd.h"

void UnappliedSettings::ShowFile(std::filesystem::path file) {
    m_File = std::move(file);
    m_DeviceHoldsPage = false;
    m_Withheld = false;
    ShowHint();
}

bool UnappliedSettings::Marked() const {
    return !m_File.empty() && IsMarkedUnapplied(m_File);
}

bool UnappliedSettings::Mark(win::Durability durability) {
    if (m_File.empty())
        return false;
    std::string error;
    if (MarkUnapplied(m_File, &error, durability))
        return true;
    win::OutputDebugStringA("settings not marked as unapplied: " + error + "\n");
    return false;
}

void UnappliedSettings::MarkBeforeChange() {
    m_MarkedBefore = Marked();
    Mark(win::Durability::Flushed);
    ShowHint();
}

void UnappliedSettings::ChangeDropped() {
    if (!m_MarkedBefore && !m_File.empty())
        ClearUnappliedMark(m_File);
    ShowHint();
}

std::optional<ApplyResult> UnappliedSettings::SaveAndWrite(const Steps& steps) {
    // Before the file holds what the device does not.
    if (steps.fileChanges)
        Mark(win::Durability::Flushed);
    std::string error;
    const bool saved = steps.save ? steps.save(&error) : true;
    if (!saved && !Marked()) {
        // The file keeps what the device holds, and nothing could keep that
        // the device would hold something else: it is not written.
        m_Withheld = true;
        ShowHint();
        TellSaveFailure(ForFile(steps.box), error, SaveFailureOutcome::NotWritten);
        return std::nullopt;
    }
    const std::optional<ApplyResult> written = Write(steps.ready, steps.write, [saved] { return saved; });
    if (!saved)
        TellSaveFailure(ForFile(steps.box), error,
                        written && Succeeded(*written) ? SaveFailureOutcome::Written
                                                       : SaveFailureOutcome::SaveOnly);
    return written;
}

std::optional<ApplyResult> UnappliedSettings::Write(const std::function<bool()>& ready,
                                                    const std::function<ApplyResult()>& write,
                                                    const std::function<bool()>& fileHoldsPage) {
    if ((ready && !ready()) || !write)
        return std::nullopt;
    // Until the device has taken them, a program ended during the write
    // finds the file marked. A file with settings the device was not given
    // is marked already (flushed); otherwise the mark only has to outlast
    // the program, and waiting for the disk would hold up the write.
    Mark(win::Durability::Remade);
    const ApplyResult result = write();
    if (Succeeded(result) && !m_File.empty()) {
        ClearUnfinishedMark(m_File);
        if (!fileHoldsPage || fileHoldsPage())
            ClearUnappliedMark(m_File);
    }
    m_DeviceHoldsPage = Succeeded(result);
    m_Withheld = false;
    ShowHint();
    return result;
}

bool UnappliedSettings::SaveEdits(const std::function<bool(std::string* error)>& save, bool fileChanges,
                                  SaveFailureBox box) {
    if (!fileChanges)
        return true;
    MarkBeforeChange();
    std::string error;
    if (save(&error))
        return true;
    // The file holds what it held: so does its mark.
    ChangeDropped();
    m_Withheld = true;
    ShowHint();
    TellSaveFailure(ForFile(std::move(box)), error, SaveFailureOutcome::SaveOnly);
    return false;
}

UnappliedSettings::SaveFailureBox UnappliedSettings::ForFile(SaveFailureBox box) const {
    if (box.file.empty())
        box.file = m_File;
    return box;
}

bool UnappliedSettings::HintShown() const {
    return m_Withheld || IsMarkedUnfinished(m_File) || (!m_DeviceHoldsPage && Marked());
}

void UnappliedSettings::ShowHint() {
    if (DuiLib::CControlUI* hint = m_pm ? m_pm->FindControl(m_Hint.c_str()) : nullptr)
        hint->SetVisible(HintShown());
}

bool FileHoldsDocument(const std::filesystem::path& file, const nlohmann::json& document) {
    const std::optional<nlohmann::json> held = settingsfile::ReadJsonFile(file);
    return held && *held == document;
}

void TellSaveFailure(const UnappliedSettings::SaveFailureBox& box, const std::string& error,
                     SaveFailureOutcome outcome) {
    win::OutputDebugStringA("settings not saved: " + error + "\n");
    const wchar_t* key = outcome == SaveFailureOutcome::NotWritten ? L"settings_not_saved_not_written"
                         : outcome == SaveFailureOutcome::Written  ? L"settings_not_saved_written"
                                                                   : L"settings_file_not_saved";
    // The file as the user finds it: inside the program folder.
    std::error_code ec;
    std::filesystem::path shown = std::filesystem::relative(box.file, win::ProgramFolder(), ec);
    if (ec || shown.empty() || *shown.begin() == "..")
        shown = box.file;
    const std::wstring text = FillText(LanguageText(L"OthersUI", key).str(),
                                       {win::Utf8ToWide(shown.generic_string()), FileErrorCause(error),
                                        box.deviceName});
    ShowMsgBoxModeless(box.owner, box.title, DuiLib::CDuiString(text), box.confirm, DuiLib::CDuiString());
}
