/*
 * Converts between a colour and the picker's four field texts, and reconciles them after one edit.
 * ColourFieldTextsOf formats a colour. EditColourFields first checks the hexadecimal field, then
 * cleans the channel texts with NormaliseChannel, then lets a changed hexadecimal value rewrite
 * the channels, or else lets the channels rewrite the hexadecimal field. Every colour it gives
 * carries kOpaque.
 */
#include "uikit/ColourFields.h"

#include <cwchar>

namespace {

bool IsHexDigit(wchar_t c) {
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

// Callers pass only characters that IsHexDigit accepted.
int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return c - L'A' + 10;
}

std::wstring Format(const wchar_t* format, unsigned value) {
    wchar_t buffer[16];
    // 16 wide characters hold any "%06X" of a 24-bit value or any "%d" up to 255.
    std::swprintf(buffer, 16, format, value);
    return buffer;
}

// A channel field as its number: the leading digits, at most 255.
void NormaliseChannel(std::wstring& text, int& value) {
    if (text.empty())
        text = L"0";
    value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + (c - L'0');
        if (value > 255)
            value = 256; // stays above the range however many digits follow
    }
    if (value > 255) {
        value = 255;
        text = L"255";
        return;
    }
    // The text is rewritten only when its length differs from the number's, so "007" becomes "7"
    // and "12a" becomes "12".
    const std::wstring formatted = Format(L"%d", static_cast<unsigned>(value));
    if (formatted.size() != text.size())
        text = formatted;
}

} // namespace

// For example, 0xFF00A2E8 gives "00A2E8", "0", "162" and "232".
ColourFieldTexts ColourFieldTextsOf(std::uint32_t colour) {
    return {Format(L"%06X", colour & 0xFFFFFF), Format(L"%d", (colour >> 16) & 0xFF),
            Format(L"%d", (colour >> 8) & 0xFF), Format(L"%d", colour & 0xFF)};
}

ColourFieldEdit EditColourFields(const ColourFieldTexts& fields, std::uint32_t shown) {
    ColourFieldEdit edit{fields, shown, false};
    const std::wstring& hex = fields.hex;
    // A value longer than six characters leaves every field and the colour as they were, with
    // changed false.
    if (hex.size() > 6)
        return edit;
    bool allHex = !hex.empty();
    for (wchar_t c : hex)
        allHex = allHex && IsHexDigit(c);
    if (!allHex) {
        // Only the hexadecimal field is reset; the channel fields keep their text.
        edit.texts.hex = ColourFieldTextsOf(shown).hex;
        return edit;
    }
    if (hex.size() < 6)
        return edit;

    int red = 0, green = 0, blue = 0;
    NormaliseChannel(edit.texts.red, red);
    NormaliseChannel(edit.texts.green, green);
    NormaliseChannel(edit.texts.blue, blue);

    // For example, "00A2E8" parses to 0x0000A2E8, and adding kOpaque gives 0xFF00A2E8.
    std::uint32_t typed = 0;
    for (wchar_t c : hex)
        typed = (typed << 4) | static_cast<std::uint32_t>(HexValue(c));
    typed |= kOpaque;
    // A hexadecimal value that differs from the shown colour wins. Otherwise the channels decide,
    // and if they compose the shown colour too, the normalised texts come back with changed false.
    if (typed != shown) {
        edit.shown = typed;
        const ColourFieldTexts channels = ColourFieldTextsOf(typed);
        edit.texts.red = channels.red;
        edit.texts.green = channels.green;
        edit.texts.blue = channels.blue;
    } else {
        const std::uint32_t composed = kOpaque | (static_cast<std::uint32_t>(red) << 16) |
                                       (static_cast<std::uint32_t>(green) << 8) |
                                       static_cast<std::uint32_t>(blue);
        if (composed == shown)
            return edit;
        edit.shown = composed;
        edit.texts.hex = ColourFieldTextsOf(composed).hex;
    }
    edit.changed = true;
    return edit;
}
