/*
 * The paint manager of one window. It keeps the window's control tree, fonts, images, default
 * attribute lists, styles, option groups, control timers, notifiers and message filters.
 * Construction adds it to a process-wide list that IsAlive and GetPaintManagers read under a
 * mutex, and destruction takes it out again. Init must attach the window first: timers,
 * invalidation, layout and the posted internal messages all check the window handle. Painting runs
 * UpdateLayout and then DoPaint on the root. A control leaving the tree goes through
 * ForgetControl, which drops it from the event pointers, focus, timers, queued notifications,
 * option groups and name index.
 */
#include "platform/dui/core/PaintManager.h"

#include "platform/dui/core/FontAliases.h"
#include "platform/dui/core/PaintManagerMessages.h"

#include "platform/dui/core/Container.h"
#include "platform/dui/core/Render.h"
#include "platform/dui/core/ScreenFontOptions.h"
#include "platform/dui/host/UIHost.h"
#include "platform/win/Desktop.h"
#include "platform/win/Fonts.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/Timers.h"
#include "platform/win/Window.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace DuiLib {

using detail::kAfterFirstFrame;
using detail::kFlush;
using detail::kMsgInternal;
using detail::kWindowInit;

namespace {

// One instance handle for the whole process, set and read through the static SetInstance and
// GetInstance.
HINSTANCE g_instance = nullptr;
// Shared by all managers. SetResourcePath keeps it ending in '/' unless it is empty.
CDuiString g_resourcePath;
// Each access to g_managers in this file takes this mutex.
std::mutex g_managersMutex;
std::vector<CPaintManagerUI*> g_managers;

// Lowercases a name so that default attribute lists are found whatever the case. A null name
// becomes the empty string.
std::wstring Lower(LPCTSTR s) {
    return win::ToLower(s ? s : L"");
}

// Builds the cache key of an image: the file name, plus "|" and the mask in decimal when the mask
// is nonzero. For example, "btn.png" with mask 255 gives "btn.png|255", and with mask 0 it gives
// "btn.png". RemoveImage and ReloadImages split keys at that '|'.
std::wstring ImageKey(LPCTSTR name, DWORD mask) {
    std::wstring key = name ? name : L"";
    if (mask)
        key += L"|" + std::to_wstring(mask);
    return key;
}

// Rebuilds info's pango description from its name, size, bold and italic flags, then sets iHeight.
// Underline takes no part in the description. An empty face falls back to "Sans". The size is
// absolute in pixels and clamped to at least 1, so 12 becomes 12 * PANGO_SCALE.
void BuildFont(TFontInfo& info) {
    InstallFontAliases();
    // Freeing the old description first lets AddFont, SetDefaultFont and RebuildFont call this on
    // a font that is already built.
    if (info.hFont)
        pango_font_description_free(info.hFont);
    const std::string face = win::WideToUtf8(info.sFontName.str());
    info.hFont = pango_font_description_new();
    pango_font_description_set_family(info.hFont, face.empty() ? "Sans" : face.c_str());
    pango_font_description_set_absolute_size(info.hFont, std::max(1, info.iSize) * PANGO_SCALE);
    pango_font_description_set_weight(info.hFont, info.bBold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(info.hFont, info.bItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // Line height from the font's metrics, measured once per description
    // and set of font files (every window's skin lists the same fonts).
    static std::mutex heightsMutex;
    // The key is the description string together with win::FontSetGeneration(). When that
    // generation changes, the cache misses and the height is measured again.
    static std::map<std::pair<std::string, std::uint64_t>, int> heights;
    const std::unique_ptr<char, decltype(&g_free)> description(pango_font_description_to_string(info.hFont),
                                                               &g_free);
    // A null description string is keyed as the empty string.
    const auto key =
        std::make_pair(std::string(description ? description.get() : ""), win::FontSetGeneration());
    {
        std::lock_guard lock(heightsMutex);
        // The lock is released before measuring. Two callers may therefore measure the same key,
        // and the later store overwrites the earlier one.
        if (auto it = heights.find(key); it != heights.end()) {
            info.iHeight = it->second;
            return;
        }
    }
    // A 1x1 surface is enough, because only the layout's pixel size is read.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    // Measured with the fonts the screen's frames draw with: they are
    // loaded once, here.
    UseScreenFontOptions(cr);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_layout_set_font_description(layout, info.hFont);
    // "Ag" has an ascender and a descender, so the measured height spans a full line.
    pango_layout_set_text(layout, "Ag", -1);
    int w = 0;
    int h = 0;
    pango_layout_get_pixel_size(layout, &w, &h);
    // Only the height is kept; the width is unused.
    info.iHeight = h;
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    std::lock_guard lock(heightsMutex);
    heights[key] = h;
}

// Setting hFont to null means a second FreeFont, or a later BuildFont, does not free the
// description twice.
void FreeFont(TFontInfo& info) {
    if (info.hFont)
        pango_font_description_free(info.hFont);
    info.hFont = nullptr;
}

} // namespace

// Each manager starts with a 12-pixel "Sans" default font with its height measured, and only then
// registers itself.
CPaintManagerUI::CPaintManagerUI() {
    m_defaultFont.sFontName = L"Sans";
    m_defaultFont.iSize = 12;
    BuildFont(m_defaultFont);
    std::lock_guard lock(g_managersMutex);
    g_managers.push_back(this);
}

// Teardown order: the manager is unregistered first, so IsAlive is false while teardown runs, and
// its timers are killed. m_pRoot is set to null before the tree is deleted. The second flush
// deletes any controls queued while the root was being deleted. Handed-out pointers go to their
// own deleters, and fonts and images are freed last.
CPaintManagerUI::~CPaintManagerUI() {
    HideToolTip();
    {
        std::lock_guard lock(g_managersMutex);
        std::erase(g_managers, this);
    }
    RemoveAllTimers();
    FlushDelayedCleanup();
    CControlUI* root = m_pRoot;
    m_pRoot = nullptr;
    delete root;
    FlushDelayedCleanup();
    for (auto& [p, deleter] : m_handedOut)
        deleter(p);
    m_handedOut.clear();
    RemoveAllFonts();
    FreeFont(m_defaultFont);
    RemoveAllImages();
}

// Attaches the window to both the manager and its hover tracker. The name is kept only when one is
// given.
void CPaintManagerUI::Init(HWND hWnd, LPCTSTR name) {
    m_hWndPaint = hWnd;
    m_mouseTracker.Attach(hWnd);
    if (name)
        m_sName = name;
}

// The width and height of the client rect; for example, {0,0,800,600} gives 800x600.
SIZE CPaintManagerUI::GetClientSize() const {
    RECT rc{};
    win::GetClientRect(m_hWndPaint, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// Stores the size that UpdateLayout and RenderToSurface fall back on while the client rect is
// empty. The window itself is resized only before a root is attached, and it keeps its position
// and z-order and is not activated.
void CPaintManagerUI::SetInitSize(int cx, int cy) {
    m_szInitWindowSize = SIZE{cx, cy};
    if (!m_pRoot && m_hWndPaint) {
        RECT rc{};
        win::GetWindowRect(m_hWndPaint, &rc);
        win::SetWindowPos(m_hWndPaint, nullptr, rc.left, rc.top, cx, cy,
                          win::SWP_NOZORDER | win::SWP_NOMOVE | win::SWP_NOACTIVATE);
    }
}

// Out-of-range values are clamped: 300 becomes 255 and -5 becomes 0. RenderToSurface paints with
// m_nOpacity / 255.
void CPaintManagerUI::SetTransparent(int opacity) {
    m_nOpacity = static_cast<BYTE>(std::clamp(opacity, 0, 255));
    Invalidate();
}

void CPaintManagerUI::SetInstance(HINSTANCE instance) {
    g_instance = instance;
}
HINSTANCE CPaintManagerUI::GetInstance() {
    return g_instance;
}

// Returns the directory of the running executable, read from /proc/self/exe, with a trailing '/'.
// For example, /opt/app/bin/app gives "/opt/app/bin/". Returns "./" when the link cannot be read.
CDuiString CPaintManagerUI::GetInstancePath() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return CDuiString(L"./");
    std::wstring dir = win::Utf8ToWide(exe.parent_path().string());
    if (dir.empty() || dir.back() != L'/')
        dir += L'/';
    return CDuiString(dir);
}

// Returns no trailing separator. On error the error code is set and the path is empty, so the
// result is an empty string.
CDuiString CPaintManagerUI::GetCurrentPath() {
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    return CDuiString(win::Utf8ToWide(cwd.string()));
}

CDuiString CPaintManagerUI::GetResourcePath() {
    return g_resourcePath;
}

// Backslashes become '/', and a nonempty path gets a trailing '/': "skin\\main" becomes
// "skin/main/". A null or empty path leaves the resource path empty.
void CPaintManagerUI::SetResourcePath(LPCTSTR path) {
    std::wstring p = path ? path : L"";
    // Windows-style separators in program paths become ours.
    std::replace(p.begin(), p.end(), L'\\', L'/');
    if (!p.empty() && p.back() != L'/')
        p += L'/';
    g_resourcePath = CDuiString(p);
}

// Errors are ignored. A null path means ".", which leaves the working directory as it is.
void CPaintManagerUI::SetCurrentPath(LPCTSTR path) {
    std::error_code ec;
    std::filesystem::current_path(win::WideToUtf8(path ? path : L"."), ec);
}

// --- fonts ------------------------------------------------------------------

TFontInfo* CPaintManagerUI::AddFont(int id, LPCTSTR name, int size, bool bold, bool underline, bool italic) {
    // The entry is created on the first use of id. A font already stored under id is reused in
    // place: its old description is freed and then rebuilt.
    TFontInfo& info = m_fonts[id];
    FreeFont(info);
    info.sFontName = name ? name : L"";
    info.iSize = size;
    info.bBold = bold;
    info.bUnderline = underline;
    info.bItalic = italic;
    BuildFont(info);
    return &info;
}

// Negative or unknown ids fall back to the default font, so the result is never null.
TFontInfo* CPaintManagerUI::GetFontInfo(int id) {
    auto it = m_fonts.find(id);
    if (id < 0 || it == m_fonts.end())
        return &m_defaultFont;
    return &it->second;
}

TFontInfo* CPaintManagerUI::GetDefaultFontInfo() {
    return &m_defaultFont;
}

void CPaintManagerUI::SetDefaultFont(LPCTSTR name, int size, bool bold, bool underline, bool italic) {
    // A null name becomes empty, and BuildFont then uses "Sans".
    m_defaultFont.sFontName = name ? name : L"";
    m_defaultFont.iSize = size;
    m_defaultFont.bBold = bold;
    m_defaultFont.bUnderline = underline;
    m_defaultFont.bItalic = italic;
    BuildFont(m_defaultFont);
    NeedUpdate();
}

int CPaintManagerUI::GetDPIScale() const {
    return win::GetDisplayScalePercent();
}

// Copies the other manager's fonts by id, its default font and its four default colors. Copying
// from itself does nothing. The fonts are rebuilt here rather than shared, so each manager frees
// only its own descriptions. Fonts this manager has under ids the other lacks are kept.
void CPaintManagerUI::TakeFontsFrom(CPaintManagerUI& other) {
    if (&other == this)
        return;
    for (int id : other.GetFontIds())
        if (const TFontInfo* f = other.GetFontInfo(id))
            AddFont(id, f->sFontName, f->iSize, f->bBold, f->bUnderline, f->bItalic);
    const TFontInfo* d = other.GetDefaultFontInfo();
    SetDefaultFont(d->sFontName, d->iSize, d->bBold, d->bUnderline, d->bItalic);
    m_dwDefaultFontColor = other.m_dwDefaultFontColor;
    m_dwDefaultDisabledColor = other.m_dwDefaultDisabledColor;
    m_dwDefaultLinkFontColor = other.m_dwDefaultLinkFontColor;
    m_dwDefaultSelectedBkColor = other.m_dwDefaultSelectedBkColor;
}

void CPaintManagerUI::RebuildFont(TFontInfo* info) {
    // A null info is ignored.
    if (!info)
        return;
    BuildFont(*info);
    NeedUpdate();
}

// Returns false for an unknown id. Later lookups of a removed id get the default font from
// GetFontInfo.
bool CPaintManagerUI::RemoveFont(int id) {
    auto it = m_fonts.find(id);
    if (it == m_fonts.end())
        return false;
    FreeFont(it->second);
    m_fonts.erase(it);
    return true;
}

void CPaintManagerUI::RemoveAllFonts() {
    for (auto& [id, f] : m_fonts)
        FreeFont(f);
    m_fonts.clear();
}

// The ids come in the font container's iteration order.
std::vector<int> CPaintManagerUI::GetFontIds() const {
    std::vector<int> ids;
    for (auto& [id, f] : m_fonts)
        ids.push_back(id);
    return ids;
}

// --- images -----------------------------------------------------------------

const TImageInfo* CPaintManagerUI::GetImage(LPCTSTR bitmap) {
    // Looks up only the unmasked entry and never loads anything. A file cached only with a mask is
    // not found here.
    auto it = m_images.find(ImageKey(bitmap, 0));
    return it == m_images.end() ? nullptr : &it->second;
}

// Returns the cached entry for the name and mask, loading it on a miss. Returns null when the name
// is empty or the load fails.
const TImageInfo* CPaintManagerUI::GetImageEx(LPCTSTR bitmap, LPCTSTR type, DWORD mask) {
    auto it = m_images.find(ImageKey(bitmap, mask));
    if (it != m_images.end())
        return &it->second;
    return AddImage(bitmap, type, mask);
}

// A failed load leaves any cached entry untouched. A successful load replaces the entry and frees
// the old image first.
const TImageInfo* CPaintManagerUI::AddImage(LPCTSTR bitmap, LPCTSTR type, DWORD mask) {
    if (!bitmap || !*bitmap)
        return nullptr;
    TImageInfo info = CRenderEngine::LoadImage(bitmap, mask);
    if (!info.surface)
        return nullptr;
    info.sResType = type ? type : L"";
    auto key = ImageKey(bitmap, mask);
    auto it = m_images.find(key);
    if (it != m_images.end())
        CRenderEngine::FreeImage(it->second);
    m_images[key] = info;
    return &m_images[key];
}

// Removes the plain entry and every masked variant: "a.png" removes "a.png" and "a.png|255" but
// not "a.png2". The window is invalidated only when something was removed.
bool CPaintManagerUI::RemoveImage(LPCTSTR bitmap) {
    // Every masked variant of the file goes too.
    const std::wstring name = bitmap ? bitmap : L"";
    bool any = false;
    for (auto it = m_images.begin(); it != m_images.end();) {
        if (it->first == name || it->first.rfind(name + L"|", 0) == 0) {
            CRenderEngine::FreeImage(it->second);
            it = m_images.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    if (any)
        Invalidate();
    return any;
}

void CPaintManagerUI::RemoveAllImages() {
    for (auto& [k, info] : m_images)
        CRenderEngine::FreeImage(info);
    m_images.clear();
}

void CPaintManagerUI::ReloadImages() {
    // Takes a snapshot before clearing, because RemoveAllImages frees the surfaces and empties the
    // cache. Each file is then reloaded with its saved type and mask. An entry that now fails to
    // load is dropped.
    std::vector<std::pair<std::wstring, TImageInfo>> old(m_images.begin(), m_images.end());
    RemoveAllImages();
    for (auto& [key, info] : old) {
        // The file name is the key up to '|', or the whole key when it has no '|'.
        const std::wstring name = key.substr(0, key.find(L'|'));
        AddImage(name.c_str(), info.sResType, info.dwMask);
    }
    Invalidate();
}

bool CPaintManagerUI::HasCachedImage(LPCTSTR bitmap) const {
    // Looks only at the unmasked entry.
    return m_images.count(ImageKey(bitmap, 0)) != 0;
}

// --- defaults and styles ----------------------------------------------------

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR controlName, LPCTSTR attrList) {
    // Keyed by the lowercase control name, so "Button" and "button" share one list. A second add
    // replaces the first.
    m_defaultAttrs[Lower(controlName)] = CDuiString(attrList);
}

CDuiString CPaintManagerUI::GetDefaultAttributeList(LPCTSTR controlName) const {
    auto it = m_defaultAttrs.find(Lower(controlName));
    return it == m_defaultAttrs.end() ? CDuiString() : it->second;
}

bool CPaintManagerUI::RemoveDefaultAttributeList(LPCTSTR controlName) {
    return m_defaultAttrs.erase(Lower(controlName)) != 0;
}

void CPaintManagerUI::AddStyle(LPCTSTR name, LPCTSTR attrList) {
    // Styles, like window attributes, are keyed case-sensitively; a null name is the empty key.
    m_styles[name ? name : L""] = CDuiString(attrList);
}

CDuiString CPaintManagerUI::GetStyle(LPCTSTR name) const {
    auto it = m_styles.find(name ? name : L"");
    return it == m_styles.end() ? CDuiString() : it->second;
}

void CPaintManagerUI::AddWindowCustomAttribute(LPCTSTR name, LPCTSTR value) {
    m_windowAttrs[name ? name : L""] = CDuiString(value);
}

CDuiString CPaintManagerUI::GetWindowCustomAttribute(LPCTSTR name) const {
    auto it = m_windowAttrs.find(name ? name : L"");
    return it == m_windowAttrs.end() ? CDuiString() : it->second;
}

// --- control tree -----------------------------------------------------------

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
    // A null root is refused, and the old tree stays.
    if (!root)
        return false;
    // The window keeps the keyboard focus where it is: only showing it with
    // activation gives it the focus.
    SetFocus(nullptr, false);
    // These pointers point into the old tree, which is deleted next.
    m_pEventKey = m_pEventHover = m_pEventClick = nullptr;
    // The manager owns the root: the old tree is deleted here.
    delete m_pRoot;
    m_pRoot = root;
    // Makes the next UpdateLayout lay out the new tree even before any control asks for it.
    m_bUpdateNeeded = true;
    m_bFirstLayout = true;
    m_bFocusNeeded = true;
    const bool ok = InitControls(root);
    // A visible window gets kWindowInit posted now; a hidden window gets nothing here.
    if (m_hWndPaint && win::IsWindowVisible(m_hWndPaint))
        win::PostMessage(m_hWndPaint, kMsgInternal, kWindowInit, 0);
    return ok;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
    if (!control)
        return false;
    // With a null parent, the control keeps its current parent.
    control->SetManager(this, parent ? parent : control->GetParent(), true);
    return true;
}

// Clears the stored pointers to control: key, hover and click targets, focus, timers, queued
// asynchronous notifications, option-group membership and its name index entry. A null control
// also drops queued notifications that have no sender.
void CPaintManagerUI::ForgetControl(CControlUI* control) {
    if (m_pEventKey == control)
        m_pEventKey = nullptr;
    if (m_pEventHover == control)
        m_pEventHover = nullptr;
    if (m_pEventClick == control)
        m_pEventClick = nullptr;
    if (m_pFocus == control)
        m_pFocus = nullptr;
    KillTimer(control);
    std::erase_if(m_asyncNotify, [&](const TNotifyUI& n) { return n.pSender == control; });
    for (auto& [name, group] : m_optionGroups)
        std::erase(group, control);
    if (control)
        RemoveNamedControl(control, control->GetName());
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
    ForgetControl(control);
}

// A FindControl callback that matches by exact name, where data is the name string.
CControlUI* CPaintManagerUI::FindByName(CControlUI* control, LPVOID data) {
    return control->GetName() == CDuiString(static_cast<LPCTSTR>(data)) ? control : nullptr;
}

// Accepts every control passed to it; which controls are passed depends on the UIFIND flags the
// callers give.
CControlUI* CPaintManagerUI::FindByPoint(CControlUI* control, LPVOID data) {
    (void)data;
    return control;
}

// The layout is brought up to date first, so the hit test uses current positions. The const_cast
// exists because the lazy layout changes state.
CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
    if (!m_pRoot)
        return nullptr;
    const_cast<CPaintManagerUI*>(this)->UpdateLayout();
    return m_pRoot->FindControl(&FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR name) const {
    return FindNamed(m_pRoot, name);
}

// Unnamed controls are not indexed. One name maps to a set of controls, since sub-skins repeat
// names.
void CPaintManagerUI::AddNamedControl(CControlUI* control) {
    if (!control || control->GetName().IsEmpty())
        return;
    m_nameIndex[control->GetName().str()].insert(control);
}

void CPaintManagerUI::RemoveNamedControl(CControlUI* control, const CDuiString& name) {
    auto it = m_nameIndex.find(name.str());
    if (it == m_nameIndex.end())
        return;
    it->second.erase(control);
    if (it->second.empty())
        m_nameIndex.erase(it);
}

void CPaintManagerUI::RemoveNamedSubtree(CControlUI* subtree) {
    if (!subtree)
        return;
    // Walks the whole subtree and unindexes each control under its current name.
    subtree->FindControl(
        [](CControlUI* c, LPVOID pm) -> CControlUI* {
            static_cast<CPaintManagerUI*>(pm)->RemoveNamedControl(c, c->GetName());
            return nullptr;
        },
        this, UIFIND_ALL);
}

// Uses the name index to avoid walking the tree. A candidate counts when parent is among its
// ancestors or is the candidate itself. For example, if "ok" is indexed for two controls and one
// lies under parent, count is 1 and that control is returned. A null or empty name gives null.
CControlUI* CPaintManagerUI::FindNamed(CControlUI* parent, LPCTSTR name) const {
    if (!parent || !name || !*name)
        return nullptr;
    auto it = m_nameIndex.find(name);
    if (it == m_nameIndex.end())
        return nullptr;
    // Only controls below parent count; a control built but not yet placed
    // in the tree, for one, does not.
    CControlUI* found = nullptr;
    int count = 0;
    for (CControlUI* c : it->second) {
        CControlUI* up = c;
        while (up && up != parent)
            up = up->GetParent();
        if (up) {
            found = c;
            ++count;
        }
    }
    // Zero matches give null, and one match is returned directly.
    if (count <= 1)
        return found;
    // Several of one name (rows of one sub-skin): the first in tree order.
    return parent->FindControl(&FindByName, const_cast<wchar_t*>(name), UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
    // A null parent means the root.
    if (!parent)
        parent = m_pRoot;
    if (!parent)
        return nullptr;
    const_cast<CPaintManagerUI*>(this)->UpdateLayout();
    return parent->FindControl(&FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, LPCTSTR name) const {
    return FindNamed(parent ? parent : m_pRoot, name);
}

// Collects controls in the subtree whose class matches case-insensitively, in the order
// FindControl visits them.
std::vector<CControlUI*> CPaintManagerUI::FindSubControlsByClass(CControlUI* parent, LPCTSTR className) {
    if (!parent)
        parent = m_pRoot;
    std::vector<CControlUI*> found;
    if (!parent)
        return found;
    // Ctx carries the class name and the output list through the void pointer of the capture-less
    // callback.
    struct Ctx {
        LPCTSTR cls;
        std::vector<CControlUI*>* out;
    } ctx{className, &found};
    parent->FindControl(
        [](CControlUI* c, LPVOID data) -> CControlUI* {
            auto* x = static_cast<Ctx*>(data);
            if (win::EqualsNoCase(c->GetClass(), x->cls))
                x->out->push_back(c);
            return nullptr;
        },
        &ctx, UIFIND_ALL);
    return found;
}

// Index 0 is the first match; an index out of range gives null. The full list is built on each
// call.
CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, LPCTSTR className, int index) {
    auto all = FindSubControlsByClass(parent, className);
    if (index < 0 || index >= static_cast<int>(all.size()))
        return nullptr;
    return all[static_cast<std::size_t>(index)];
}

// --- option groups ----------------------------------------------------------

bool CPaintManagerUI::AddOptionGroup(LPCTSTR groupName, CControlUI* control) {
    // Groups are searched linearly by name. Adding a control twice to one group returns false. An
    // unknown name creates a new group holding the control.
    const CDuiString name(groupName);
    for (auto& [n, group] : m_optionGroups) {
        if (n == name) {
            if (std::find(group.begin(), group.end(), control) != group.end())
                return false;
            group.push_back(control);
            return true;
        }
    }
    m_optionGroups.emplace_back(name, std::vector<CControlUI*>{control});
    return true;
}

std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(LPCTSTR groupName) {
    const CDuiString name(groupName);
    for (auto& [n, group] : m_optionGroups)
        if (n == name)
            return &group;
    return nullptr;
}

void CPaintManagerUI::RemoveOptionGroup(LPCTSTR groupName, CControlUI* control) {
    // A group emptied here stays in the list.
    if (auto* group = GetOptionGroup(groupName))
        std::erase(*group, control);
}

void CPaintManagerUI::RemoveAllOptionGroups() {
    m_optionGroups.clear();
}

// --- focus and capture ------------------------------------------------------

void CPaintManagerUI::SetFocus(CControlUI* control, bool focusWnd) {
    // The window gets the keyboard focus when asked, even if the control already has focus.
    if (focusWnd && m_hWndPaint && win::GetFocus() != m_hWndPaint)
        win::SetFocus(m_hWndPaint);
    // Asking for the control that already has focus sends no events.
    if (control == m_pFocus)
        return;
    if (m_pFocus) {
        CControlUI* old = m_pFocus;
        // m_pFocus is cleared before UIEVENT_KILLFOCUS, so the handler sees no focused control.
        // The event's pSender is the new control, which may be null.
        m_pFocus = nullptr;
        TEventUI event;
        event.Type = UIEVENT_KILLFOCUS;
        event.pSender = control;
        event.dwTimestamp = static_cast<DWORD>(win::MessageClockNow());
        old->Event(event);
        SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
    }
    // A control that is null, belongs to another manager, or is hidden or disabled is refused.
    // Because the old focus is already gone, focus then rests on no control.
    if (!control || control->GetManager() != this || !control->IsVisible() || !control->IsEnabled())
        return;
    m_pFocus = control;
    TEventUI event;
    event.Type = UIEVENT_SETFOCUS;
    event.pSender = control;
    event.dwTimestamp = static_cast<DWORD>(win::MessageClockNow());
    control->Event(event);
    // A UIEVENT_SETFOCUS handler may move the focus elsewhere, so the notification goes out only
    // if this control still holds it.
    if (m_pFocus == control)
        SendNotify(control, DUI_MSGTYPE_SETFOCUS);
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* control) {
    m_bFocusNeeded = true;
    SetFocus(control);
}

// Collects the visible, enabled, keyboard-enabled tab stops in walk order and moves focus
// cyclically. With 3 stops and focus at index 2, forward gives (2+1)%3 = 0. With no focus, forward
// gives -1+1 = 0, and backward gives (0-1+3)%3 = 2, the last stop.
bool CPaintManagerUI::SetNextTabControl(bool forward) {
    if (!m_pRoot)
        return false;
    auto all = std::vector<CControlUI*>();
    m_pRoot->FindControl(
        [](CControlUI* c, LPVOID data) -> CControlUI* {
            if ((c->GetControlFlags() & UIFLAG_TABSTOP) && c->IsKeyboardEnabled() && c->IsEnabled())
                static_cast<std::vector<CControlUI*>*>(data)->push_back(c);
            return nullptr;
        },
        &all, UIFIND_VISIBLE | UIFIND_ENABLED);
    if (all.empty())
        return false;
    auto it = std::find(all.begin(), all.end(), m_pFocus);
    int index = it == all.end() ? (forward ? -1 : 0) : static_cast<int>(it - all.begin());
    const int n = static_cast<int>(all.size());
    index = forward ? (index + 1) % n : (index - 1 + n) % n;
    SetFocus(all[static_cast<std::size_t>(index)]);
    return true;
}

void CPaintManagerUI::SetCapture() {
    // Capture is only recorded in m_bMouseCapture; no window-system call is made here.
    m_bMouseCapture = true;
}
void CPaintManagerUI::ReleaseCapture() {
    m_bMouseCapture = false;
}

// --- timers -----------------------------------------------------------------

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT timerId, UINT elapse) {
    // Timer ids are per control: each (control, timerId) pair maps to its own window timer id
    // taken from m_nextTimerId. Setting an existing pair again restarts it with the new elapse
    // under the same window id. A failed new timer is not recorded, but its id is still used up.
    if (!control || !m_hWndPaint)
        return false;
    for (auto& t : m_timers) {
        if (t.control == control && t.localId == timerId) {
            win::SetTimer(m_hWndPaint, t.winId, elapse);
            return true;
        }
    }
    const UINT_PTR winId = m_nextTimerId++;
    if (!win::SetTimer(m_hWndPaint, winId, elapse))
        return false;
    m_timers.push_back(ControlTimer{control, timerId, winId});
    return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT timerId) {
    // Returns false when the pair is unknown.
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->control == control && it->localId == timerId) {
            win::KillTimer(m_hWndPaint, it->winId);
            m_timers.erase(it);
            return true;
        }
    }
    return false;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
    // Removes every timer of the control; ForgetControl relies on this.
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->control == control) {
            win::KillTimer(m_hWndPaint, it->winId);
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void CPaintManagerUI::RemoveAllTimers() {
    for (auto& t : m_timers)
        win::KillTimer(m_hWndPaint, t.winId);
    m_timers.clear();
}

// --- notifications and filters ----------------------------------------------

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
    if (!notifier || std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end())
        return false;
    m_notifiers.push_back(notifier);
    return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
    auto it = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
    if (it == m_notifiers.end())
        return false;
    m_notifiers.erase(it);
    return true;
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
    // Stamps the message with the last mouse position, the message clock time and the sender's
    // virtual window.
    msg.ptMouse = m_ptLastMousePos;
    msg.dwTimestamp = static_cast<DWORD>(win::MessageClockNow());
    if (msg.pSender)
        msg.sVirtualWnd = msg.pSender->GetVirtualWnd();
    // An asynchronous message is queued as a copy and a kFlush message is posted; FlushAsyncNotify
    // delivers it later.
    if (async) {
        m_asyncNotify.push_back(msg);
        if (m_hWndPaint)
            win::PostMessage(m_hWndPaint, kMsgInternal, kFlush, 0);
        return;
    }
    // A receiver may remove notifiers while this runs.
    const std::vector<INotifyUI*> receivers = m_notifiers;
    // Each receiver still registered at its turn gets the message. Notifiers added during the loop
    // do not get this one.
    for (INotifyUI* n : receivers) {
        if (std::find(m_notifiers.begin(), m_notifiers.end(), n) == m_notifiers.end())
            continue;
        n->Notify(msg);
    }
}

void CPaintManagerUI::SendNotify(CControlUI* control, LPCTSTR message, WPARAM wParam, LPARAM lParam,
                                 bool async) {
    TNotifyUI msg;
    msg.pSender = control;
    msg.sType = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    SendNotify(msg, async);
}

// The queue is swapped out first, so notifications that receivers send asynchronously land in a
// fresh queue for the next flush instead of this loop. The snapshot of receivers is retaken for
// each message.
void CPaintManagerUI::FlushAsyncNotify() {
    std::vector<TNotifyUI> pending;
    pending.swap(m_asyncNotify);
    for (auto& msg : pending) {
        const std::vector<INotifyUI*> receivers = m_notifiers;
        for (INotifyUI* n : receivers) {
            if (std::find(m_notifiers.begin(), m_notifiers.end(), n) == m_notifiers.end())
                continue;
            n->Notify(msg);
        }
    }
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
    // Duplicates are refused; the remove functions return whether the filter was found.
    if (std::find(m_preFilters.begin(), m_preFilters.end(), filter) != m_preFilters.end())
        return false;
    m_preFilters.push_back(filter);
    return true;
}
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
    return std::erase(m_preFilters, filter) != 0;
}
bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
    if (std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end())
        return false;
    m_filters.push_back(filter);
    return true;
}
bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
    return std::erase(m_filters, filter) != 0;
}

// Detaches the control from the manager and queues it for deletion at the next
// FlushDelayedCleanup, posting kFlush to trigger it. A null control is ignored.
void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
    if (!control)
        return;
    control->SetManager(this, nullptr, false);
    m_delayedCleanup.push_back(control);
    if (m_hWndPaint)
        win::PostMessage(m_hWndPaint, kMsgInternal, kFlush, 0);
}

void CPaintManagerUI::FlushDelayedCleanup() {
    // Loops until the queue is empty, because deleting controls may queue more.
    while (!m_delayedCleanup.empty()) {
        std::vector<CControlUI*> pending;
        pending.swap(m_delayedCleanup);
        for (CControlUI* c : pending)
            delete c;
    }
}

void CPaintManagerUI::AddHandedOutPtr(void* ptr, std::function<void(void*)> deleter) {
    // A null pointer is ignored. Registering the same pointer again replaces its deleter without
    // calling the old one.
    if (ptr)
        m_handedOut[ptr] = std::move(deleter);
}

// The entry is erased before the deleter runs, so a deleter that calls DeletePtr again finds
// nothing. Unknown pointers are ignored, and an empty deleter just forgets the pointer.
void CPaintManagerUI::DeletePtr(void* ptr) {
    auto it = m_handedOut.find(ptr);
    if (it == m_handedOut.end())
        return;
    auto deleter = std::move(it->second);
    m_handedOut.erase(it);
    if (deleter)
        deleter(ptr);
}

void CPaintManagerUI::Invalidate() {
    if (m_hWndPaint)
        win::InvalidateRect(m_hWndPaint, nullptr, false);
}

void CPaintManagerUI::Invalidate(const RECT& rcItem) {
    if (m_hWndPaint)
        win::InvalidateRect(m_hWndPaint, &rcItem, false);
}

// Layout runs when either the manager's flag or the root's flag asks for it. An empty client rect
// falls back to the initial size: with an initial size of 400x300, the tree is laid out at
// {0,0,400,300}.
void CPaintManagerUI::UpdateLayout() {
    if (!m_pRoot || !m_hWndPaint)
        return;
    if (!m_bUpdateNeeded && !m_pRoot->IsUpdateNeeded())
        return;
    m_bUpdateNeeded = false;
    RECT rc{};
    win::GetClientRect(m_hWndPaint, &rc);
    if (win::IsRectEmpty(rc) && (m_szInitWindowSize.cx > 0 || m_szInitWindowSize.cy > 0))
        rc = RECT{0, 0, m_szInitWindowSize.cx, m_szInitWindowSize.cy};
    m_pRoot->SetPos(rc, false);
    m_bUpdateNeeded = false;
}

// --- painting -----------------------------------------------------------------

void CPaintManagerUI::Paint(HDC hDC, const RECT& rcPaint) {
    UpdateLayout();
    if (!m_pRoot)
        return;
    // The previous paint context is saved and restored around DoPaint, so a nested paint does not
    // lose the outer one.
    HDC saved = m_hDcPaint;
    m_hDcPaint = hDC;
    m_pRoot->DoPaint(hDC, rcPaint);
    m_hDcPaint = saved;
    // The first painted frame posts kAfterFirstFrame when tasks are waiting, and the tasks run
    // once that message is handled.
    if (!m_bFramePainted) {
        m_bFramePainted = true;
        // After the frame is on its way: the host finishes it first.
        if (!m_afterFirstFrame.empty() && m_hWndPaint)
            win::PostMessage(m_hWndPaint, kMsgInternal, kAfterFirstFrame, 0);
    }
}

void CPaintManagerUI::RunAfterFirstFrame(std::function<void()> task) {
    if (!task)
        return;
    // Runs the task at once when there is no frame to wait for: a frame was already painted, there
    // is no window, the window is hidden or minimized, or the host does not draw on screen. Held
    // tasks run first to keep their order.
    if (m_bFramePainted || !m_hWndPaint || !win::IsWindowVisible(m_hWndPaint) || win::IsIconic(m_hWndPaint) ||
        !UIHost().DrawsOnScreen()) {
        RunHeldTasks();
        task();
        return;
    }
    m_afterFirstFrame.push_back(std::move(task));
}

void CPaintManagerUI::RunHeldTasks() {
    // A task may hold back another one: it goes to the end of the list.
    while (!m_afterFirstFrame.empty()) {
        // Tasks are taken from the front one at a time, so tasks appended while others run are run
        // too, and the list is empty on return.
        std::function<void()> task = std::move(m_afterFirstFrame.front());
        m_afterFirstFrame.erase(m_afterFirstFrame.begin());
        task();
    }
}

// Renders offscreen at the client size, or at the initial size when the client area is empty, with
// at least 1x1 pixels. A round-corner clip is applied when set. The content is painted into a
// group and then composed with the opacity; for example, 128 gives 128/255, about 0.502. The
// caller owns the returned surface.
cairo_surface_t* CPaintManagerUI::RenderToSurface() {
    UpdateLayout();
    SIZE sz = GetClientSize();
    if (sz.cx <= 0 || sz.cy <= 0)
        sz = m_szInitWindowSize;
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, std::max(1, static_cast<int>(sz.cx)), std::max(1, static_cast<int>(sz.cy)));
    cairo_t* cr = cairo_create(surface);
    const RECT all{0, 0, sz.cx, sz.cy};
    if (m_szRoundCorner.cx > 0 || m_szRoundCorner.cy > 0) {
        CRenderEngine::AddRoundRectPath(cr, all, m_szRoundCorner.cx, m_szRoundCorner.cy);
        cairo_clip(cr);
    }
    cairo_push_group(cr);
    // The HDC parameter of Paint takes the cairo context here.
    Paint(cr, all);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, m_nOpacity / 255.0);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

bool CPaintManagerUI::RenderToPng(const std::string& path) {
    cairo_surface_t* surface = RenderToSurface();
    // Returns true only when the PNG was written.
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

void CPaintManagerUI::MessageLoop() {
    MSG msg;
    // Runs until GetMessage returns false. Keyboard messages go first to the pre-handlers of their
    // window's managers and are dispatched only if none handles them.
    while (win::GetMessage(msg)) {
        if (!TranslateMessage(&msg))
            win::DispatchMessage(msg);
    }
}

bool CPaintManagerUI::TranslateMessage(const MSG* msg) {
    if (!msg || !msg->hwnd)
        return false;
    // Only messages in the keyboard range are considered.
    if (msg->message < win::WM_KEYFIRST || msg->message > win::WM_KEYLAST)
        return false;
    // Works on a snapshot, so a handler that creates or destroys a manager does not disturb the
    // loop.
    std::vector<CPaintManagerUI*> managers = GetPaintManagers();
    for (CPaintManagerUI* m : managers) {
        if (m->m_hWndPaint != msg->hwnd)
            continue;
        LRESULT r = 0;
        if (m->PreMessageHandler(msg->message, msg->wParam, msg->lParam, r))
            return true;
    }
    return false;
}

// Term does nothing.
void CPaintManagerUI::Term() {}

// Compares by address against the registered managers.
bool CPaintManagerUI::IsAlive(const CPaintManagerUI* manager) {
    std::lock_guard lock(g_managersMutex);
    return std::find(g_managers.begin(), g_managers.end(), manager) != g_managers.end();
}

std::vector<CPaintManagerUI*> CPaintManagerUI::GetPaintManagers() {
    std::lock_guard lock(g_managersMutex);
    return g_managers;
}

} // namespace DuiLib
