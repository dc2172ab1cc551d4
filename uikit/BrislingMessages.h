// The window messages of the main window (Brisling's CK317MainWnd and
// Wrenfold's CMainWnd share the numbers): the numbers every thread, popup
// and page uses to talk to it, and its window class (by which a page or
// popup finds it). The messages of an Apply (the progress window's and
// WM_MAX_DATA_WARN) belong to the apply window's own header.
#pragma once

#include "core/Edition.h"
#include "platform/win/Messages.h"
#include "platform/win/Window.h"

namespace brisling {

inline constexpr const wchar_t* kMainWndClass = L"K317MainWnd";
inline constexpr const wchar_t* kWrenfoldMainWndClass = L"MainWnd";
inline constexpr const wchar_t* kMainWndSkin = L"MainWnd.xml";

// The class of the running edition's main window.
inline const wchar_t* MainWndClass() {
    return IsWrenfold() ? kWrenfoldMainWndClass : kMainWndClass;
}

enum : win::UINT {
    WM_TRAY_NOTIFY = 1025,        // tray icon: lParam the mouse message
    WM_MENU_CLICK = 1027,         // tray menu: wParam the item name (MenuCmd)
    WM_POPCOLOR_OK = 2025,        // colour picker: wParam 1 chosen / lParam colour
    WM_MACSET_CLOSE = 2027,       // macro step popups closed
    WM_POPSET_VALUE = 2028,       // key panel: wParam 1 mouse / lParam 1 apply, 2 cancel
    WM_HOOK_TAB = 2029,           // recording hook saw Tab
    WM_SET_FOCUS_CONTROL = 2030,  // Wrenfold: wParam the control to focus
    WM_DEV_DPI_LEVEL = 2031,      // wParam level + 256 * button / lParam device index
    WM_DEV_PROFILE = 2032,        // wParam profile + 256 * button / lParam device index
    WM_PUBLICLED_SYNC = 2033,     // Wrenfold: the shared-lighting timer asks for a synchronisation
    WM_DeviceConfig = 2034,       // wParam device kind / lParam 1 load, 2 save
    WM_MACSET_CANCEL = 2035,      // macro step popups cancelled
    WM_CHECK_UPDATE = 2037,       // settings window: wParam 1 start the updater
    WM_SETTING_CLOSED = 2038,     // the settings window has closed
    WM_CHANGE_LANGUAGE = 2039,    // wParam the language code (wide text)
    WM_DEV_KEY_EVENT = 2040,      // sent: wParam key / lParam device index
    WM_STARTUP_OPTIONS = 2042,    // hide at start when asked to
    WM_MAX_DATA_WARN_KB = 2044,   // Wrenfold: the keyboard image is too large
    WM_RELOAD_MACROS = 2047,      // save the macro store, reselect
    WM_CLICKDEVICE = 2055,        // select the device of SelDevice
    WM_DEV_CONFIG_CHANGED = 2057, // wParam function code / lParam device index
    WM_DEV_CONSUMER_KEY = 2058,   // wParam function code / lParam device index
    WM_RESET_SUMMARY = 2059,      // recompute the device bar
    WM_SYNC_PAGE_STATE = 2062,    // sound-reactive lighting
    WM_PAGE_EVENT = 2063,         // message boxes and pages: no effect
    WM_HOOK_KEYDOWN = 2065,       // key panel hook: wParam virtual key / lParam scan code
    WM_HOOK_KEYUP = 2066,
    WM_ACTIVATE_REQUEST = 2070, // a second start asked the running one to come forward
    WM_SHUTDOWN_REQUEST = 2071, // the system asked the program to end
    WM_START_HIDDEN = 2072,     // a window created hidden runs its start-up
    WM_UPDATE_CHECKED = 2073,   // the update check is done: wParam 1 newer version
    WM_APPLY_ENDED = 2074,      // a page's apply has ended and its progress window closed
    // A device button bound to a macro went down or up: wParam the button
    // index + 16 * pressed (0 or 1) + 32 * function code / lParam device index
    WM_DEV_MACRO_BUTTON = 2075,
    WM_DEV_KEYS_RELEASED = 2076, // an older device reports every key up / lParam device index
    WM_MACRO_SAVE_FAILED = 2077, // macroConfig.json could not be written in the background
    WM_FILES_KEPT_ASIDE = 2078,  // files that could not be read were kept aside: tell the user
    // Sent by the settings window after WM_CHANGE_LANGUAGE answered 0: wParam
    // a std::string that takes why Set.ini did not keep the language
    WM_LANGUAGE_NOT_KEPT = 2079,
};

// The main window, found by its class (null while it does not exist).
inline win::HWND FindMainWindow() {
    return win::FindWindow(MainWndClass(), nullptr);
}

} // namespace brisling
