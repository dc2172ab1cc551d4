// The colour picker's four text fields: the hexadecimal field ("RRGGBB")
// and the red, green and blue fields (0 to 255) follow each other. The
// hexadecimal field decides whether an edit counts.
#pragma once

#include <cstdint>
#include <string>

// The alpha byte of an opaque colour: every colour the picker gives is opaque.
inline constexpr std::uint32_t kOpaque = 0xFF000000;

struct ColourFieldTexts {
    std::wstring hex, red, green, blue;
    bool operator==(const ColourFieldTexts&) const = default;
};

// The fields of a colour: "%06X" of its low 24 bits and "%d" of each channel.
ColourFieldTexts ColourFieldTextsOf(std::uint32_t colour);

struct ColourFieldEdit {
    ColourFieldTexts texts; // what the fields show after the edit
    std::uint32_t shown;    // the shown colour after the edit (alpha FF)
    bool changed = false;   // the edit gave a new colour
};

// One edit of any field, given what the four fields hold now and the colour
// shown so far:
// - a hexadecimal field longer than six characters changes nothing;
// - an empty one, or one with a character that is no hexadecimal digit, is
//   reset to the shown colour;
// - a shorter one of hexadecimal digits is left as it is (typing goes on);
// - six hexadecimal digits: each channel field becomes the number of its
//   leading digits ("0" when it has none, "255" when larger), then a new
//   hexadecimal value gives the colour and rewrites the channels; an
//   unchanged one lets the channels give the colour and rewrite it.
ColourFieldEdit EditColourFields(const ColourFieldTexts& fields, std::uint32_t shown);
