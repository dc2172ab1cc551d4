// Apply: the page's settings leave the program. The Apply button saves the
// page's files and brings the settings model up to date; the apply itself
// runs the program's progress window, whose worker writes the model to the
// mouse. The settings file, the mouse and the page are kept in step by
// UnappliedSettings: a save that fails is told with its cause, and the
// mouse is written only while the file's mark can say that it holds what
// the file does not.
#include "core/Edition.h"
#include "mouse/MouseConfigFile.h"
#include "mouse/MouseWriter.h"
#include "mouse/ui/MouseUI.h"
#include "platform/win/Debug.h"
#include "platform/win/MessageQueue.h"
#include "uikit/BrislingMessages.h"
#include "uikit/SharedLightingTimer.h"

using namespace DuiLib;

void MouseUI::OnApplyClick() {
    // The mouse gets settings of its own: the shared lighting no longer
    // holds for it (Brisling runs no such timer).
    StopSharedLightingTimer(m_hMainWnd);
    // The page is applied: the key-selection popup goes with it.
    CloseKeyPopup(true);
    const bool presetsSaved = SaveKeyPresets();
    UnappliedSettings::Steps steps;
    steps.fileChanges = !SameMouseSettings(m_MouseConfig, m_SavedConfig, m_MouseApply4th.Edition());
    steps.save = [this, presetsSaved](std::string* error) {
        const bool saved = SaveSettingsFile(error);
        PublishMacroBindings();
        // A preset file not written is told here; a settings file not saved
        // is told with what became of the mouse.
        if (!presetsSaved && saved)
            ShowNotice(m_Texts.saveErr);
        LoadModelFromPage();
        if (!IsWrenfold())
            if (CControlUI* progress = m_pm ? m_pm->FindControl(L"apply_progress") : nullptr)
                progress->SetVisible(true);
        return saved;
    };
    steps.ready = [this] { return ReadyToApply(); };
    steps.write = [this] { return WriteToMouse(); };
    steps.box = SaveFailureBox();
    m_Unapplied.SaveAndWrite(steps);
}

std::optional<ApplyResult> MouseUI::ApplyMouseConfig() {
    return m_Unapplied.Write(
        [this] { return ReadyToApply(); }, [this] { return WriteToMouse(); },
        [this] { return SameMouseSettings(m_MouseConfig, m_SavedConfig, m_MouseApply4th.Edition()); });
}

bool MouseUI::ReadyToApply() {
    if (m_Applying || (!IsWrenfold() && m_Busy)) {
        // A page load, a device switch or another Apply runs: this one is
        // dropped, and the user is told.
        ShowNotice(m_Texts.applyBusy);
        return false;
    }
    if (!m_ApplyWindow) {
        win::OutputDebugStringA("apply: no progress window in this program\n");
        return false;
    }
    return true;
}

ApplyResult MouseUI::WriteToMouse() {
    const bool wrenfold = IsWrenfold();
    if (!wrenfold) {
        win::PostMessage(m_hMainWnd, brisling::WM_PAGE_EVENT, 2, 0);
        m_Busy = 1;
        TakeKeyPanelEdits();
        LoadModelFromPage();
    }
    // The sound-reactive lighting talks to the same device: it stops (its
    // threads joined) for the apply and follows the audio again after it.
    const bool soundRunning = m_pSoundWave && m_pSoundWave->IsRunning();
    if (soundRunning)
        m_pSoundWave->Stop();

    ApplyWindowRequest request;
    request.owner = m_hMainWnd;
    request.makeJob = [this](ApplyProgressSink* sink) {
        // The mouse this page shows, found again by its key: never the
        // device selected elsewhere meanwhile.
        const DevEntry* entry = m_pDevices ? FindTargetEntry(*m_pDevices, PageTarget()) : nullptr;
        if (!entry) {
            ApplyJob none(m_MouseApply4th.Edition()); // it is gone: the apply ends with an error
            none.sink = sink;
            return none;
        }
        return MakeMouseApplyJob(m_MouseApply4th, *entry, sink);
    };
    request.deviceName = m_DeviceName.str();
    request.errorTitle = m_Texts.error.str();
    request.errorText = m_Texts.applyErr.str();
    request.errorConfirm = m_Texts.messageOK.str();
    m_Applying = true;
    const ApplyResult result = m_ApplyWindow(std::move(request));
    m_Applying = false;
    // Whatever the device bar put off while the apply ran comes after it.
    win::PostMessage(m_hMainWnd, brisling::WM_APPLY_ENDED, 0, 0);

    if (soundRunning && m_MouseConfig.CurStartFlag)
        StartSoundWave();
    if (!wrenfold)
        m_Busy = 0;
    return result;
}

UnappliedSettings::SaveFailureBox MouseUI::SaveFailureBox() const {
    return {m_hMainWnd, m_Texts.tip, m_Texts.messageOK, m_DeviceName.str(), {}};
}
