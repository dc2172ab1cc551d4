// The library's simple html text turned into Pango markup.
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/Render.h"
#include "platform/win/Text.h"

#include <pango/pango.h>

#include <cstdio>
#include <vector>

namespace DuiLib {
namespace {

// Text between tags goes through UTF-8 and g_markup_escape_text, so characters such as & and <
// reach Pango as entities, not as markup.
std::string Escape(std::wstring_view text) {
    std::string utf8 = win::WideToUtf8(text);
    gchar* escaped = g_markup_escape_text(utf8.c_str(), static_cast<gssize>(utf8.size()));
    std::string out(escaped);
    g_free(escaped);
    return out;
}

std::string ColorSpan(DWORD color) {
    char buf[64];
    // Only the low 24 bits are used. For example, 0xFF336699 gives foreground "#336699" and the
    // top byte is dropped.
    std::snprintf(buf, sizeof buf, "<span foreground=\"#%06X\">", static_cast<unsigned>(color & 0xFFFFFF));
    return buf;
}

} // namespace

// Scans the html once. Plain runs are escaped, and each <...> or {...} is read as a tag whose
// first character is its kind. open holds the closing markup of each element still open, innermost
// last.
std::string HtmlToPangoMarkup(std::wstring_view html, CPaintManagerUI* manager, DWORD linkColor) {
    std::string out;
    std::vector<std::pair<wchar_t, std::string>> open; // kind and closing markup of open elements
    std::size_t i = 0;
    while (i < html.size()) {
        const wchar_t ch = html[i];
        if (ch != L'<' && ch != L'{') {
            std::size_t next = html.find_first_of(L"<{", i);
            if (next == std::wstring_view::npos)
                next = html.size();
            out += Escape(html.substr(i, next - i));
            i = next;
            continue;
        }
        const wchar_t close = ch == L'<' ? L'>' : L'}';
        const std::size_t end = html.find(close, i + 1);
        // A tag with no closing delimiter ends the scan. The rest of the input, the opening
        // bracket included, is emitted as escaped text.
        if (end == std::wstring_view::npos) {
            out += Escape(html.substr(i));
            break;
        }
        std::wstring_view tag = html.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag.empty())
            continue;
        const bool closing = tag.front() == L'/';
        // A closing tag closes the innermost open element of its kind and every element opened
        // after it, so <b><u>x</b> emits </u></b>. A closing tag with no open match, or a bare
        // </>, is dropped.
        if (closing) {
            const wchar_t kind = tag.size() > 1 ? tag[1] : 0;
            std::size_t k = open.size();
            while (k > 0 && open[k - 1].first != kind)
                --k;
            if (k > 0) {
                while (open.size() >= k) {
                    out += open.back().second;
                    open.pop_back();
                }
            }
            continue;
        }
        // Only the first character selects the tag. The rest, less its leading spaces, is the
        // argument, as in <c #FF0000>.
        const wchar_t kind = tag.front();
        std::wstring_view arg = tag.substr(1);
        while (!arg.empty() && arg.front() == L' ')
            arg.remove_prefix(1);
        switch (kind) {
        case L'b':
            out += "<b>";
            open.emplace_back(kind, "</b>");
            break;
        case L'i':
            // An <i> with an argument opens nothing. Its closing tag then closes an outer italic
            // if one is open.
            if (arg.empty()) {
                out += "<i>";
                open.emplace_back(kind, "</i>");
            }
            break; // <i image> draws no image in text
        case L'u':
            out += "<u>";
            open.emplace_back(kind, "</u>");
            break;
        case L's':
            out += "<s>";
            open.emplace_back(kind, "</s>");
            break;
        case L'n':
            out += "\n";
            break;
        case L'p':
            out += "\n";
            break;
        case L'c': {
            DWORD color = 0;
            if (ParseColor(arg, color)) {
                out += ColorSpan(color);
                open.emplace_back(kind, "</span>");
            } else {
                // An unparsable color still records an empty closer. Its closing tag then pops
                // this entry rather than an outer one of the same kind.
                open.emplace_back(kind, "");
            }
            break;
        }
        case L'a':
            out += ColorSpan(linkColor) + "<u>";
            open.emplace_back(kind, "</u></span>");
            break;
        case L'f': {
            int id = 0;
            // The argument is a font id looked up in the manager. That font's Pango description
            // becomes a span, escaped because it sits inside an attribute value.
            TFontInfo* fi = (manager && ParseInt(arg, id)) ? manager->GetFontInfo(id) : nullptr;
            if (fi && fi->hFont) {
                char* desc = pango_font_description_to_string(fi->hFont);
                gchar* escaped = g_markup_escape_text(desc, -1);
                out += "<span font_desc=\"";
                out += escaped;
                out += "\">";
                g_free(escaped);
                g_free(desc);
                open.emplace_back(kind, "</span>");
            } else {
                open.emplace_back(kind, "");
            }
            break;
        }
        default:
            break; // tags without text effect (x, r, h, ...)
        }
    }
    // Elements still open at the end are closed innermost first, so the markup stays well nested.
    while (!open.empty()) {
        out += open.back().second;
        open.pop_back();
    }
    return out;
}

} // namespace DuiLib
