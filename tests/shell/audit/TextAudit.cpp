/*
 * Checks the texts that windows show, on behalf of the language tests. LanguageWords::Load gathers
 * one language's keys, trimmed values and Latin words from its ini files. For each window,
 * CheckWindow writes a PNG, collects every control under the root and sends each one that is seen
 * to CheckControl. CheckControl picks the checks by the control's kind, such as combo, menu item,
 * label, button or list. It measures text width or wrapped height with the render engine and
 * passes the text to CheckText, which looks for keys and for the other language. Fault keeps each
 * fault only once across all steps.
 */
#include "TextAudit.h"

#include <cairo.h>

#include <cwctype>
#include <sstream>

#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/Combo.h"
#include "platform/dui/controls/Label.h"
#include "platform/dui/core/Render.h"
#include "platform/dui/menu/Menu.h"
#include "platform/win/Profile.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"

namespace textaudit {

using namespace DuiLib;

namespace {

std::string U8(const std::wstring& text) {
    return win::WideToUtf8(text);
}

// The Unicode blocks U+3000–U+9FFF (CJK punctuation, kana, unified ideographs), U+F900–U+FAFF
// (compatibility ideographs) and U+FF00–U+FFEF (full- and half-width forms); one such character is
// enough to mark a text as Chinese.
bool IsCjk(wchar_t c) {
    return (c >= 0x3000 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Only ASCII letters count, so accented letters and digits split words.
bool IsLatin(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// The words of two or more Latin letters of a text.
std::vector<std::wstring> LatinWords(const std::wstring& text) {
    std::vector<std::wstring> words;
    std::wstring word;
    // The appended space flushes the last word: "OK a Hz" gives "OK" and "Hz", and the single "a"
    // is dropped.
    for (wchar_t c : text + L' ') {
        if (IsLatin(c)) {
            word += c;
            continue;
        }
        if (word.size() >= 2)
            words.push_back(word);
        word.clear();
    }
    return words;
}

// Trimmed values are stored in Load, so CheckText must trim in the same way for its lookups to
// match.
std::wstring Trim(std::wstring text) {
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
    while (!text.empty() && std::iswspace(text.front()))
        text.erase(text.begin());
    return text;
}

bool InsideOf(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Whether the control and every parent are visible, and its place lies
// inside each parent's (what scrolls out of view is not seen).
bool Seen(CControlUI* c) {
    // An empty position means the control has no laid-out area, so it cannot be seen.
    if (!c->IsVisible() || win::IsRectEmpty(c->GetPos()))
        return false;
    for (CControlUI* p = c->GetParent(); p; p = p->GetParent()) {
        if (!p->IsVisible())
            return false;
        RECT clip{};
        // Only overlap with each ancestor is required, so a control that is partly scrolled out
        // still counts as seen.
        if (!win::IntersectRect(&clip, c->GetPos(), p->GetPos()) || win::IsRectEmpty(clip))
            return false;
    }
    return true;
}

// The height of a text wrapped to a width, in a font of the window.
int WrappedHeight(CPaintManagerUI& pm, const std::wstring& text, int font, int width) {
    // A 1×1 scratch surface only gives DrawText a context; with DT_CALCRECT the height is read
    // back from rc, and the 9999 bottom keeps the height from being limited.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    RECT rc{0, 0, width, 9999};
    CRenderEngine::DrawText(cr, &pm, rc, text.c_str(), 0, font, DT_WORDBREAK | DT_CALCRECT);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return rc.bottom - rc.top;
}

} // namespace

LanguageWords LanguageWords::Load(const std::vector<std::filesystem::path>& files) {
    LanguageWords words;
    for (const auto& file : files) {
        // Sections Controls, FontName and FontSize add nothing to the word sets, so none of their
        // keys or values can mark or excuse a text.
        for (const std::wstring& section : win::GetPrivateProfileSectionNames(file)) {
            if (section == L"Controls" || section == L"FontName" || section == L"FontSize")
                continue;
            for (const auto& [key, value] : win::GetPrivateProfileSection(section, file)) {
                words.keys.insert(key);
                words.values.insert(Trim(value));
                for (const std::wstring& w : LatinWords(value))
                    words.latinWords.insert(w);
            }
        }
    }
    return words;
}

TextAudit::TextAudit(LanguageWords current, LanguageWords other, bool chinese, std::filesystem::path shots,
                     std::string prefix)
    : m_current(std::move(current)), m_other(std::move(other)), m_chinese(chinese), m_shots(std::move(shots)),
      m_prefix(std::move(prefix)) {
    // The folder is created first because directory_iterator fails on a missing path. Only files
    // starting with prefix + "-" are removed, so "brisling-zh-…" stays when the prefix is
    // "brisling-en".
    std::filesystem::create_directories(m_shots);
    // The pictures of an earlier run of this program and language go.
    for (const auto& entry : std::filesystem::directory_iterator(m_shots))
        if (entry.path().filename().string().rfind(m_prefix + "-", 0) == 0)
            std::filesystem::remove(entry.path());
}

// This is a substring match, so a text holding a device name anywhere is skipped as a whole. Empty
// names are passed over because find("") would match every text.
bool TextAudit::IsName(const std::wstring& text) const {
    for (const std::wstring& name : m_names)
        if (!name.empty() && text.find(name) != std::wstring::npos)
            return true;
    return false;
}

void TextAudit::Fault(const std::string& where, const CControlUI* c, const std::string& what,
                      const std::wstring& text) {
    std::ostringstream line;
    line << where << " " << (c ? U8(c->GetName().str()) : std::string("?")) << ": " << what << " \""
         << U8(text) << "\"";
    // The key drops everything up to the first space, which is the step, so the same fault seen
    // again at a later step is recorded only once.
    if (m_seen.insert(line.str().substr(line.str().find(' ') + 1)).second)
        m_faults.push_back(m_prefix + " " + line.str());
}

void TextAudit::CheckText(const std::wstring& raw, const std::string& where, const CControlUI* c) {
    const std::wstring text = Trim(raw);
    if (text.empty())
        return;
    // Every non-empty text is counted, including names and addresses that are skipped below.
    ++m_texts;
    if (IsName(text) || text.rfind(L"http", 0) == 0)
        return; // names and addresses are the same in every language
    // A text that is also a value of this language is never taken for a key, even when it equals
    // one.
    const bool known = m_current.values.count(text) != 0;
    // A key shown instead of its text.
    if (!known && (m_current.keys.count(text) || m_other.keys.count(text)))
        Fault(where, c, "language key", text);
    // A text of the other language.
    if (m_chinese) {
        // In Chinese mode, any Latin word of two or more letters that no Chinese value holds is a
        // fault. For example, "Save" fails unless some Chinese value contains "Save".
        for (const std::wstring& word : LatinWords(text))
            if (!m_current.latinWords.count(word)) {
                Fault(where, c, "English text", text);
                break;
            }
    } else {
        for (wchar_t ch : text)
            if (IsCjk(ch)) {
                Fault(where, c, "Chinese text", text);
                break;
            }
    }
}

void TextAudit::CheckControl(CPaintManagerUI& pm, CControlUI* c, const std::string& where) {
    const std::wstring cls = c->GetClass();
    // Edit controls hold the user's input, which may be in any language.
    if (cls == L"EditUI" || cls == L"RichEditUI")
        return; // what the user types
    if (auto* combo = static_cast<CComboUI*>(c->GetInterface(L"Combo"))) {
        // The chosen text, and the texts of the list it drops down.
        const std::wstring text = combo->GetText().str();
        CheckText(text, where, c);
        const RECT pad = combo->GetTextPadding();
        // The room is the control's width minus its horizontal text padding; the text is measured
        // on one line in the list's font.
        const int room = c->GetPos().right - c->GetPos().left - pad.left - pad.right;
        const int font = combo->GetListInfo()->nFont;
        if (!text.empty() &&
            CRenderEngine::GetTextSize(nullptr, &pm, text.c_str(), font, DT_SINGLELINE).cx > room)
            Fault(where, c, "wider than its control", text);
        for (int i = 0; i < combo->GetCount(); ++i)
            CheckText(combo->GetItemAt(i)->GetText().str(), where + " (list)", combo->GetItemAt(i));
        return;
    }
    if (auto* item = static_cast<CMenuElementUI*>(c->GetInterface(L"MenuElement"))) {
        const std::wstring text = item->GetText().str();
        CheckText(text, where, c);
        // The menu draws its items' texts 24 from the left and 8 from the right.
        const int room = c->GetPos().right - c->GetPos().left - 32;
        // Without an owner, font -1 is passed to the measure.
        const int font = item->GetOwner() ? item->GetOwner()->GetListInfo()->nFont : -1;
        const int width = CRenderEngine::GetTextSize(nullptr, &pm, text.c_str(), font, DT_SINGLELINE).cx;
        if (!text.empty() && width > room)
            Fault(where, c,
                  "wider than its control (" + std::to_string(width) + " > " + std::to_string(room) + ")",
                  text);
        return;
    }
    // Controls that are not labels have their text checked only when their class name contains
    // "List", and no size check is made for them.
    auto* label = static_cast<CLabelUI*>(c->GetInterface(L"Label"));
    const std::wstring text = c->GetText().str();
    if (!label) {
        if (!text.empty() && cls.find(L"List") != std::wstring::npos)
            CheckText(text, where, c);
        return;
    }
    // A blank button is a fault only if it has no normal, background or fore image, has a non-zero
    // background colour and has no "Col" or "color" in its name.
    if (cls == L"ButtonUI" && Trim(text).empty()) {
        auto* button = static_cast<CButtonUI*>(c);
        if (button->GetNormalImage().IsEmpty() && c->GetBkImage().IsEmpty() &&
            button->GetForeImage().IsEmpty() && c->GetBkColor() != 0 &&
            c->GetName().str().find(L"Col") == std::wstring::npos &&
            c->GetName().str().find(L"color") == std::wstring::npos)
            Fault(where, c, "button without a caption", text);
        return;
    }
    if (text.empty())
        return;
    CheckText(text, where, c);
    // HTML texts are not measured, because the markup would count toward their width.
    if (label->IsShowHtml())
        return;
    const RECT pad = label->GetTextPadding();
    const RECT& pos = c->GetPos();
    const int room = pos.right - pos.left - pad.left - pad.right;
    const UINT style = label->GetTextStyle();
    // A text that wraps, or that is not single-line, is checked by height. The allowance is 2 px,
    // so a 20 px label with 2 px padding at top and bottom allows up to 18 px.
    if (style & DT_WORDBREAK || !(style & DT_SINGLELINE)) {
        const int height = WrappedHeight(pm, text, label->GetFont(), room);
        if (height > pos.bottom - pos.top - pad.top - pad.bottom + 2)
            Fault(where, c, "taller than its control", text);
        return;
    }
    const int width =
        CRenderEngine::GetTextSize(nullptr, &pm, text.c_str(), label->GetFont(), DT_SINGLELINE).cx;
    // A single-line text may overflow the room by at most 1 px.
    if (width > room + 1)
        Fault(where, c,
              "wider than its control (" + std::to_string(width) + " > " + std::to_string(room) + ")", text);
}

void TextAudit::CheckWindow(CHeadlessHost& host, HWND hwnd, const std::string& step) {
    // A window is skipped when it has no paint manager or root or is hidden. UpdateLayout makes
    // the positions current before anything is measured.
    CPaintManagerUI* pm = FindPaintManager(hwnd);
    if (!pm || !pm->GetRoot() || !win::IsWindowVisible(hwnd))
        return;
    pm->UpdateLayout();
    ++m_windows;
    const std::string cls = U8(win::GetClassName(hwnd));
    const std::string where = step + " [" + cls + "]";
    char number[8];
    // The shot number grows across the whole audit, so the files sort in order, for example
    // "brisling-en-007-device0-Main.png". Spaces and slashes in the name become underscores.
    std::snprintf(number, sizeof number, "%03d", ++m_shotNumber);
    std::string file = m_prefix + "-" + number + "-" + step + "-" + cls + ".png";
    for (char& ch : file)
        if (ch == ' ' || ch == '/')
            ch = '_';
    host.RenderWindowToPng(hwnd, (m_shots / file).string());
    const RECT client = pm->GetRoot()->GetPos();
    std::vector<CControlUI*> controls;
    // The callback always returns null, so the search never stops early and collects every
    // control.
    pm->GetRoot()->FindControl(
        [](CControlUI* c, LPVOID data) -> CControlUI* {
            static_cast<std::vector<CControlUI*>*>(data)->push_back(c);
            return nullptr;
        },
        &controls, UIFIND_ALL);
    // Controls lying outside the root's rectangle are left out, even when Seen accepts them.
    for (CControlUI* c : controls)
        if (Seen(c) && InsideOf(c->GetPos(), client))
            CheckControl(*pm, c, where);
}

// Every enumerated window is passed on, and CheckWindow skips the ones that are not ours or are
// hidden.
void TextAudit::Check(CHeadlessHost& host, const std::string& step) {
    for (HWND hwnd : win::EnumWindows())
        CheckWindow(host, hwnd, step);
}

} // namespace textaudit
