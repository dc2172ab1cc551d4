// Apply: the page's settings leave the program. The Apply button saves the
// page's files and brings the settings model up to date; the apply itself
// runs the program's progress window, whose worker writes the model to the
// mouse.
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
    SaveMouseSettings();
    LoadModelFromPage();
    if (!IsWrenfold())
        if (CControlUI* progress = m_pm ? m_pm->FindControl(L"apply_progress") : nullptr)
            progress->SetVisible(true);
    ApplyMouseConfig();
}

void MouseUI::ApplyMouseConfig() {
    const bool wrenfold = IsWrenfold();
    if (m_Applying || (!wrenfold && m_Busy)) {
        // A page load, a device switch or another Apply runs: this one is
        // dropped, and the user is told.
        ShowNotice(m_Texts.applyBusy);
        return;
    }
    if (!wrenfold) {
        win::PostMessage(m_hMainWnd, brisling::WM_PAGE_EVENT, 2, 0);
        m_Busy = 1;
        TakeKeyPanelEdits();
        LoadModelFromPage();
    }
    if (!m_ApplyWindow) {
        win::OutputDebugStringA("apply: no progress window in this program\n");
        m_Busy = 0;
        return;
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
    // Until the mouse has taken them, the settings file holds what the
    // mouse may not: a program ended during the write finds it marked. A
    // file with settings the mouse was not given is marked already (saving
    // or importing them marked it, flushed); otherwise the mark only has to
    // outlast the program, and waiting for the disk would hold up the write.
    MarkSettingsUnapplied(win::Durability::Remade);
    m_Applying = true;
    const ApplyResult result = m_ApplyWindow(std::move(request));
    m_Applying = false;
    if (result == ApplyResult::Written &&
        SameMouseSettings(m_MouseConfig, m_SavedConfig, m_MouseApply4th.Edition()))
        ClearUnappliedMark(ConfigFile());
    ShowUnappliedHint();
    // Whatever the device bar put off while the apply ran comes after it.
    win::PostMessage(m_hMainWnd, brisling::WM_APPLY_ENDED, 0, 0);

    if (soundRunning && m_MouseConfig.CurStartFlag)
        StartSoundWave();
    if (!wrenfold)
        m_Busy = 0;
}
