// Whether a device holds the settings its page shows, kept one way by every
// page that writes a device: the mouse, keyboard and pad pages, and the
// shared lighting (which writes every present device at once).
//
// Two things say it:
//   - the mark beside the page's settings file (core/UnappliedMark.h): that
//     the device may not hold what the file holds, across starts; it is made
//     before the file takes settings the device does not hold, and only a
//     write that ends complete with what the file holds removes it;
//   - the page's hint (a label of its skin): that the device does not hold
//     what the page shows now. A page that opens shows it while the file is
//     marked.
//
// An Apply saves the settings and then writes them (SaveAndWrite):
//
//   1. The mark, flushed first when the save changes the file; a save of
//      what the file already holds only needs a mark that outlasts the
//      program (the device keeps its saved settings until the write's save).
//   2. The save. When it fails, the file keeps what it held, and the device
//      is written only while the mark stands to say that the file does not
//      hold what the device then does (the next start shows the hint). When
//      not even the mark could be made, nothing would say so: the device
//      keeps its settings and the page shows the hint.
//   3. The write; complete with a saved file, the mark goes.
//   4. A failed save is told in a box with the file, its cause and what
//      became of the device.
//
// Edits saved as a page is left (SaveEdits) write the file only when it
// would change; a save that fails leaves the file and its mark as they were
// and the page says the device lacks what it shows.
//
// A write of the device by another page that did not end complete (the
// file's unfinished mark) is said by the hint too, until a complete write.
//
// Every call comes on the UI thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "device/ApplyProgress.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/WindowTypes.h"

class UnappliedSettings {
public:
    // `hint`: the name of the page's hint control.
    explicit UnappliedSettings(std::wstring hint) : m_Hint(std::move(hint)) {}

    void Bind(DuiLib::CPaintManagerUI* pm) { m_pm = pm; }
    // The page now shows the settings of this file as the file holds them
    // (empty: no device); the hint follows the file's mark.
    void ShowFile(std::filesystem::path file);
    const std::filesystem::path& File() const { return m_File; }
    bool Marked() const;

    // The file is about to take settings its device may not hold (an
    // import, a reset, a save of changed settings): the mark, flushed.
    void MarkBeforeChange();
    // A change that did not happen after all (a cancelled import): the
    // mark goes again unless it stood before MarkBeforeChange.
    void ChangeDropped();

    // How a failed save is told.
    struct SaveFailureBox {
        win::HWND owner = nullptr;
        DuiLib::CDuiString title;
        DuiLib::CDuiString confirm;
        // The device written, as the user knows it (the shared lighting:
        // every device).
        std::wstring deviceName;
        // The file that could not be written (empty: the page's file).
        std::filesystem::path file;
    };
    struct Steps {
        // Whether the save gives the file other settings than it holds.
        bool fileChanges = true;
        // The page's save; false with the error of the file helpers.
        std::function<bool(std::string* error)> save;
        // False when the write cannot start now (the page told the user).
        std::function<bool()> ready;
        // The write under the page's progress window.
        std::function<ApplyResult()> write;
        SaveFailureBox box;
    };
    // An Apply by the steps above; nothing when the device was not written
    // (withheld, or not ready).
    std::optional<ApplyResult> SaveAndWrite(const Steps& steps);
    // A write of what the file holds (an import or a reset put it there, or
    // the save before it): the file is marked for its length, and a
    // complete write takes the mark away when `fileHoldsPage` says, after
    // the write, that the file holds what the page wrote.
    std::optional<ApplyResult> Write(const std::function<bool()>& ready,
                                     const std::function<ApplyResult()>& write,
                                     const std::function<bool()>& fileHoldsPage);

    // Edits kept as the page is left: when `fileChanges`, the file is
    // marked (flushed) and saved; a save that fails takes the mark back
    // unless it stood before, shows the hint and is told. False when it
    // failed.
    bool SaveEdits(const std::function<bool(std::string* error)>& save, bool fileChanges,
                   SaveFailureBox box);

    // Whether the hint shows: the device was not given what the page shows,
    // or the file is marked and the device has not taken the page since, or
    // a write of another page did not end complete.
    bool HintShown() const;
    // Shows or hides the page's hint.
    void ShowHint();

private:
    bool Mark(win::Durability durability);
    SaveFailureBox ForFile(SaveFailureBox box) const;

    std::wstring m_Hint;
    DuiLib::CPaintManagerUI* m_pm = nullptr;
    std::filesystem::path m_File;
    bool m_MarkedBefore = false; // the mark stood before MarkBeforeChange
    // Since the page showed the file: the device took what the page shows
    // (though the file is marked), or was not given it.
    bool m_DeviceHoldsPage = false;
    bool m_Withheld = false;
};

// Whether a settings file holds the document's settings (compared as JSON:
// a file that differs in its layout alone holds them too).
bool FileHoldsDocument(const std::filesystem::path& file, const nlohmann::json& document);

// What a box about a failed save says of the device.
enum class SaveFailureOutcome {
    NotWritten, // the device was not given the settings that were not saved
    Written,    // it took them, though the file does not hold them
    SaveOnly,   // nothing (no write followed, or its own box told of it)
};

// The box of a save that failed: the file as it lies in the program folder,
// its cause in the language in use, and what became of the device.
void TellSaveFailure(const UnappliedSettings::SaveFailureBox& box, const std::string& error,
                     SaveFailureOutcome outcome);
