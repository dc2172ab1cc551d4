// What both main windows open over themselves: the settings window, the
// version window and the external updater; and the update check that runs
// beside them. Called on the UI thread.
#pragma once

#include "platform/dui/UIlib.h"
#include "platform/net/BackgroundTask.h"
#include "shell/Setting.h"

// The settings window, modal over the owner while the owner's "tranWnd"
// dims it; afterwards WM_SETTING_CLOSED goes to the owner. The device links
// fill its device grid; without them the grid's page is not offered.
void OpenSettingsWindow(DuiLib::HWND owner, DuiLib::CPaintManagerUI& ownerPm, const SettingDeviceLinks& links,
                        bool updateAvailable);

// The installed version (Version/LocalVersion.json of the program folder)
// beside the version button, as "lab_version"; nothing when the file is
// missing or not of its form.
void ShowLocalVersion(DuiLib::CPaintManagerUI& pm);

// The version window, modal over the owner.
void OpenVersionWindow(DuiLib::HWND owner);

// Brings the running updater forward, or starts it from its fixed path in
// the program folder; when it is not there, the log says so and, with
// `tellUser`, a box over the owner. True when the updater runs.
bool StartAutoUpdate(DuiLib::HWND owner, bool tellUser = true);

// Asks the version server off the UI thread (a check already under way is
// not doubled: false); the answer comes back to the window as
// WM_UPDATE_CHECKED, wParam 1 when a newer version exists. Stopping the
// task cancels it.
bool StartUpdateCheck(net::BackgroundTask& task, DuiLib::HWND window);
