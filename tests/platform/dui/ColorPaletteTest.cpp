// The palette's hue circle across its columns: every pure colour can be
// picked whatever the palette's width, and the thumb sits on its column.
#include "platform/dui/controls/ColorPalette.h"

#include <gtest/gtest.h>

namespace {

using DuiLib::CColorPaletteUI;
using DuiLib::DWORD;

TEST(ColorPaletteColumns, EveryPureColourHasAColumnAtAnyWidth) {
    const struct {
        int hue;
        DWORD colour;
    } pure[] = {{0, 0xFFFF0000u},   {60, 0xFFFFFF00u},  {120, 0xFF00FF00u},
                {180, 0xFF00FFFFu}, {240, 0xFF0000FFu}, {300, 0xFFFF00FFu}};
    for (const int columns : {7, 90, 196, 208, 359, 360, 361, 500, 1000}) {
        for (const auto& p : pure) {
            SCOPED_TRACE(testing::Message() << columns << " columns, hue " << p.hue);
            const int column = CColorPaletteUI::ColumnOfHue(p.hue, columns);
            ASSERT_GE(column, 0);
            ASSERT_LT(column, columns);
            EXPECT_EQ(CColorPaletteUI::HueAtColumn(column, columns), p.hue);
            EXPECT_EQ(CColorPaletteUI::HsbToRgb(CColorPaletteUI::HueAtColumn(column, columns), 255, 255),
                      p.colour);
        }
    }
}

TEST(ColorPaletteColumns, HuesRunOnceAroundTheCircleFromLeftToRight) {
    for (const int columns : {7, 208, 360, 500}) {
        SCOPED_TRACE(columns);
        EXPECT_EQ(CColorPaletteUI::HueAtColumn(0, columns), 0);
        int previous = 0;
        for (int x = 1; x < columns; ++x) {
            const int hue = CColorPaletteUI::HueAtColumn(x, columns);
            EXPECT_GE(hue, previous) << x;
            EXPECT_LT(hue, 360) << x;
            previous = hue;
        }
        // Points beyond the palette (a drag) are held to its ends.
        EXPECT_EQ(CColorPaletteUI::HueAtColumn(-5, columns), 0);
        EXPECT_EQ(CColorPaletteUI::HueAtColumn(columns + 5, columns),
                  CColorPaletteUI::HueAtColumn(columns - 1, columns));
    }
}

} // namespace
