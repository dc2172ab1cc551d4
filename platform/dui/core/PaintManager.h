// CPaintManagerUI: one per window. Holds the control tree, fonts by id, the
// image cache, per-class default attributes, option groups, focus, hover and
// capture, control timers, notifications (direct or queued) and message
// filters; turns window messages into control events; lays out and paints.
#pragma once

#include "platform/dui/core/MouseTracker.h"
#include "platform/dui/core/UIDefs.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;
typedef struct _PangoFontDescription PangoFontDescription;

namespace DuiLib {

class IQueryControlText;

// A font of the window: face, pixel size and style. The description is
// rebuilt from these fields by RebuildFont.
struct TFontInfo {
    CDuiString sFontName;
    int iSize = 12;
    bool bBold = false;
    bool bUnderline = false;
    bool bItalic = false;
    PangoFontDescription* hFont = nullptr;
    int iHeight = 0; // line height in pixels
};

// A loaded image (premultiplied ARGB32 surface).
struct TImageInfo {
    cairo_surface_t* surface = nullptr;
    int nX = 0;
    int nY = 0;
    bool bAlpha = true;
    DWORD dwMask = 0;
    CDuiString sResType;
};

class CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    void Init(HWND hWnd, LPCTSTR name = nullptr);
    CDuiString GetName() const { return m_sName; }
    HWND GetPaintWindow() const { return m_hWndPaint; }
    // The drawing context while painting (null outside a paint).
    HDC GetPaintDC() const { return m_hDcPaint; }
    POINT GetMousePos() const { return m_ptLastMousePos; }
    SIZE GetClientSize() const;
    SIZE GetInitSize() const { return m_szInitWindowSize; }
    void SetInitSize(int cx, int cy);
    const RECT& GetSizeBox() const { return m_rcSizeBox; }
    void SetSizeBox(const RECT& rc) { m_rcSizeBox = rc; }
    const RECT& GetCaptionRect() const { return m_rcCaption; }
    void SetCaptionRect(const RECT& rc) { m_rcCaption = rc; }
    SIZE GetRoundCorner() const { return m_szRoundCorner; }
    void SetRoundCorner(int cx, int cy) { m_szRoundCorner = SIZE{cx, cy}; }
    SIZE GetMinInfo() const { return m_szMinWindow; }
    void SetMinInfo(int cx, int cy) { m_szMinWindow = SIZE{cx, cy}; }
    SIZE GetMaxInfo() const { return m_szMaxWindow; }
    void SetMaxInfo(int cx, int cy) { m_szMaxWindow = SIZE{cx, cy}; }
    bool IsShowShadow() const { return m_bShowShadow; }
    void SetShowShadow(bool show) { m_bShowShadow = show; }
    BYTE GetTransparent() const { return m_nOpacity; }
    void SetTransparent(int opacity);
    // The display's scale in percent (200 at GDK_SCALE=2). Positions and
    // sizes are in the same pixels at every scale (the host scales the
    // drawing), so ScaleValue leaves a design value as it is.
    int GetDPIScale() const;
    int ScaleValue(int value) const { return value; }

    static void SetInstance(HINSTANCE instance);
    static HINSTANCE GetInstance();
    // The folder of the program, with a trailing separator.
    static CDuiString GetInstancePath();
    static CDuiString GetCurrentPath();
    static CDuiString GetResourcePath();
    static void SetResourcePath(LPCTSTR path);
    static void SetCurrentPath(LPCTSTR path);

    // Default colours.
    DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
    void SetDefaultDisabledColor(DWORD c) { m_dwDefaultDisabledColor = c; }
    DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
    void SetDefaultFontColor(DWORD c) { m_dwDefaultFontColor = c; }
    DWORD GetDefaultLinkFontColor() const { return m_dwDefaultLinkFontColor; }
    void SetDefaultLinkFontColor(DWORD c) { m_dwDefaultLinkFontColor = c; }
    DWORD GetDefaultSelectedBkColor() const { return m_dwDefaultSelectedBkColor; }
    void SetDefaultSelectedBkColor(DWORD c) { m_dwDefaultSelectedBkColor = c; }

    // Fonts by id; id -1 is the default font.
    TFontInfo* AddFont(int id, LPCTSTR name, int size, bool bold, bool underline, bool italic);
    TFontInfo* GetFontInfo(int id);
    TFontInfo* GetDefaultFontInfo();
    void SetDefaultFont(LPCTSTR name, int size, bool bold, bool underline, bool italic);
    // Rebuilds the font from its fields (after a face change, for instance).
    void RebuildFont(TFontInfo* info);
    bool RemoveFont(int id);
    void RemoveAllFonts();
    std::vector<int> GetFontIds() const;
    // The fonts (by id and the default) and default text colours of another
    // window, for a popup that belongs to it.
    void TakeFontsFrom(CPaintManagerUI& other);

    // Image cache. Names resolve against the resource path, then as given.
    const TImageInfo* GetImage(LPCTSTR bitmap);
    const TImageInfo* GetImageEx(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0);
    const TImageInfo* AddImage(LPCTSTR bitmap, LPCTSTR type = nullptr, DWORD mask = 0);
    bool RemoveImage(LPCTSTR bitmap);
    void RemoveAllImages();
    void ReloadImages();
    bool HasCachedImage(LPCTSTR bitmap) const;

    // Per-class default attributes (the skin's Default elements) and styles.
    void AddDefaultAttributeList(LPCTSTR controlName, LPCTSTR attrList);
    CDuiString GetDefaultAttributeList(LPCTSTR controlName) const;
    bool RemoveDefaultAttributeList(LPCTSTR controlName);
    void AddStyle(LPCTSTR name, LPCTSTR attrList);
    CDuiString GetStyle(LPCTSTR name) const;
    void AddWindowCustomAttribute(LPCTSTR name, LPCTSTR value);
    CDuiString GetWindowCustomAttribute(LPCTSTR name) const;

    // The control tree.
    bool AttachDialog(CControlUI* root);
    bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
    void ReapObjects(CControlUI* control);
    CControlUI* GetRoot() const { return m_pRoot; }
    CControlUI* FindControl(POINT pt) const;
    CControlUI* FindControl(LPCTSTR name) const;
    CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt) const;
    CControlUI* FindSubControlByName(CControlUI* parent, LPCTSTR name) const;
    // The name index behind the lookups by name: a control joins it when it
    // gets this manager and leaves it when it changes manager, is renamed or
    // goes (CControlUI keeps it up to date).
    void AddNamedControl(CControlUI* control);
    void RemoveNamedControl(CControlUI* control, const CDuiString& name);
    // A subtree taken out of the tree leaves the index (it joins again when
    // it is added back).
    void RemoveNamedSubtree(CControlUI* subtree);
    CControlUI* FindSubControlByClass(CControlUI* parent, LPCTSTR className, int index = 0);
    std::vector<CControlUI*> FindSubControlsByClass(CControlUI* parent, LPCTSTR className);

    // Option groups, options in the order they joined (skin order).
    bool AddOptionGroup(LPCTSTR groupName, CControlUI* control);
    std::vector<CControlUI*>* GetOptionGroup(LPCTSTR groupName);
    void RemoveOptionGroup(LPCTSTR groupName, CControlUI* control);
    void RemoveAllOptionGroups();

    // Focus, hover, capture.
    CControlUI* GetFocus() const { return m_pFocus; }
    void SetFocus(CControlUI* control, bool focusWnd = true);
    void SetFocusNeeded(CControlUI* control);
    bool SetNextTabControl(bool forward = true);
    CControlUI* GetHoverControl() const { return m_pEventHover; }
    // The pointer's shape over the window. A control asks for one while it
    // handles UIEVENT_SETCURSOR (sent to the control under the pointer on
    // every move; the arrow when it asks for none); the window's frame shows
    // the resize shapes.
    void SetCursor(int cursor);
    int GetCursor() const { return m_nCursor; }
    // The tooltip shown (the hover control's text after the pointer rested),
    // empty when none is shown.
    CDuiString GetShownToolTip() const { return m_sShownToolTip; }
    void SetCapture();
    void ReleaseCapture();
    bool IsCaptured() const { return m_bMouseCapture; }

    // Control timers (delivered as UIEVENT_TIMER).
    bool SetTimer(CControlUI* control, UINT timerId, UINT elapse);
    bool KillTimer(CControlUI* control, UINT timerId);
    void KillTimer(CControlUI* control);
    void RemoveAllTimers();

    // Notifications.
    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    void SendNotify(TNotifyUI& msg, bool async = false);
    void SendNotify(CControlUI* control, LPCTSTR message, WPARAM wParam = 0, LPARAM lParam = 0,
                    bool async = false);

    bool AddPreMessageFilter(IMessageFilterUI* filter);
    bool RemovePreMessageFilter(IMessageFilterUI* filter);
    bool AddMessageFilter(IMessageFilterUI* filter);
    bool RemoveMessageFilter(IMessageFilterUI* filter);

    // Controls deleted after the current message (removed with delayed
    // destroy); records handed out to notification receivers.
    void AddDelayedCleanup(CControlUI* control);
    // Registers a record whose ownership passes to the receiver of a
    // notification; DeletePtr frees such a record. Unknown pointers are
    // ignored (a message payload is freed by its message).
    void AddHandedOutPtr(void* ptr, std::function<void(void*)> deleter);
    void DeletePtr(void* ptr);

    void NeedUpdate() {
        m_bUpdateNeeded = true;
        Invalidate();
    }
    bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
    // The window's own text lookup: its controls ask it before the
    // process-wide one, so that a lookup another window registers never
    // answers for this window's texts.
    void SetTextQuery(IQueryControlText* query) { m_pTextQuery = query; }
    IQueryControlText* GetTextQuery() const { return m_pTextQuery; }
    void Invalidate();
    void Invalidate(const RECT& rcItem);
    // Lays the tree out when needed (also done before painting and hit tests).
    void UpdateLayout();

    bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
    bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

    // Paints the whole window into a new ARGB32 surface (caller destroys).
    cairo_surface_t* RenderToSurface();
    bool RenderToPng(const std::string& path);
    void Paint(HDC hDC, const RECT& rcPaint);
    // Runs `task` on this thread once the window has drawn its first frame:
    // work that must not hold up the first picture of a window (a settings
    // file written at start). It runs at once when the window has drawn a
    // frame already, is not shown, or the host draws nothing on a screen;
    // held tasks also run when the window is hidden or minimised before
    // its first frame. Tasks run in the order given.
    void RunAfterFirstFrame(std::function<void()> task);

    static void MessageLoop();
    static bool TranslateMessage(const MSG* msg);
    static void Term();
    static std::vector<CPaintManagerUI*> GetPaintManagers();
    // Whether the manager still exists (a detached control may outlive it).
    static bool IsAlive(const CPaintManagerUI* manager);

private:
    void SendEvent(CControlUI* control, TEventUI& event);
    bool HandleMouse(UINT uMsg, WPARAM wParam, LPARAM lParam);
    bool HandleKey(UINT uMsg, WPARAM wParam, LPARAM lParam);
    void UpdateCursor(POINT pt);
    void ShowToolTip(POINT pt);
    void HideToolTip();
    void FlushAsyncNotify();
    void FlushDelayedCleanup();
    void RunHeldTasks();
    void ForgetControl(CControlUI* control);
    static CControlUI* FindByName(CControlUI* control, LPVOID data);
    // The control of that name below parent (the root when null) from the
    // index; a walk of the tree when several share the name.
    CControlUI* FindNamed(CControlUI* parent, LPCTSTR name) const;
    static CControlUI* FindByPoint(CControlUI* control, LPVOID data);

    CDuiString m_sName;
    IQueryControlText* m_pTextQuery = nullptr;
    HWND m_hWndPaint = nullptr;
    HDC m_hDcPaint = nullptr;
    CControlUI* m_pRoot = nullptr;
    CControlUI* m_pFocus = nullptr;
    CControlUI* m_pEventHover = nullptr;
    CControlUI* m_pEventClick = nullptr;
    CControlUI* m_pEventKey = nullptr;
    POINT m_ptLastMousePos{-1, -1};
    CMouseTracker m_mouseTracker;
    bool m_bMouseCapture = false;
    int m_nCursor = 0;      // the shape the window shows (0: not set yet)
    int m_nAskedCursor = 0; // the shape asked for during UIEVENT_SETCURSOR
    bool m_bCursorUpdate = false;
    CDuiString m_sShownToolTip;
    bool m_bUpdateNeeded = true;
    bool m_bFirstLayout = true;
    bool m_bFramePainted = false;
    std::vector<std::function<void()>> m_afterFirstFrame;
    bool m_bFocusNeeded = false;
    SIZE m_szInitWindowSize{};
    SIZE m_szMinWindow{};
    SIZE m_szMaxWindow{};
    RECT m_rcSizeBox{};
    RECT m_rcCaption{};
    SIZE m_szRoundCorner{};
    bool m_bShowShadow = false;
    BYTE m_nOpacity = 255;
    DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
    DWORD m_dwDefaultFontColor = 0xFF000000;
    DWORD m_dwDefaultLinkFontColor = 0xFF0000FF;
    DWORD m_dwDefaultSelectedBkColor = 0xFFBAE4FF;

    std::map<int, TFontInfo> m_fonts;
    TFontInfo m_defaultFont;
    std::map<std::wstring, TImageInfo> m_images;
    std::map<std::wstring, CDuiString> m_defaultAttrs; // key: lower-case class name
    std::map<std::wstring, CDuiString> m_styles;
    std::map<std::wstring, CDuiString> m_windowAttrs;
    std::vector<std::pair<CDuiString, std::vector<CControlUI*>>> m_optionGroups;
    struct ControlTimer {
        CControlUI* control;
        UINT localId;
        UINT_PTR winId;
    };
    std::vector<ControlTimer> m_timers;
    UINT_PTR m_nextTimerId = 0x1000;
    std::vector<INotifyUI*> m_notifiers;
    std::vector<IMessageFilterUI*> m_preFilters;
    std::vector<IMessageFilterUI*> m_filters;
    std::vector<TNotifyUI> m_asyncNotify;
    std::vector<CControlUI*> m_delayedCleanup;
    std::map<void*, std::function<void(void*)>> m_handedOut;
    // The controls of each name (rows of one sub-skin share one); a control
    // is added and removed in constant time, however many share its name.
    std::unordered_map<std::wstring, std::unordered_set<CControlUI*>> m_nameIndex;
};

} // namespace DuiLib
