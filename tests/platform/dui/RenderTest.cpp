// Rendering: a window's control tree into a PNG, checked at chosen pixels;
// controls drawn into bitmaps.
#include "DuiTestSupport.h"

namespace duitest {
namespace {

// Reads a pixel of a PNG as 0xAARRGGBB.
class Png {
public:
    explicit Png(const std::filesystem::path& file)
        : m_s(cairo_image_surface_create_from_png(file.c_str())) {}
    ~Png() { cairo_surface_destroy(m_s); }
    bool Ok() const { return cairo_surface_status(m_s) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(m_s); }
    DWORD At(int x, int y) const {
        const unsigned char* d = cairo_image_surface_get_data(m_s);
        const auto v =
            *reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(m_s) + x * 4);
        return v; // opaque here, so premultiplied equals plain
    }
    // Any pixel in the rectangle darker than the threshold in every channel.
    bool HasDarkPixel(RECT rc, int threshold) const {
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x) {
                const DWORD c = At(x, y);
                if (static_cast<int>((c >> 16) & 0xFF) < threshold &&
                    static_cast<int>((c >> 8) & 0xFF) < threshold && static_cast<int>(c & 0xFF) < threshold)
                    return true;
            }
        return false;
    }

private:
    cairo_surface_t* m_s;
};

class RenderTest : public DuiTest {
protected:
    std::filesystem::path Render(SkinWindow* w) {
        auto file = temp.path() / "window.png";
        EXPECT_TRUE(host->RenderWindowToPng(w->GetHWND(), file.string()));
        return file;
    }
};

TEST_F(RenderTest, WindowPngShowsColoursBordersImagesAndText) {
    SkinWindow* w = OpenAllControls();
    Find<CListUI>(w, L"list_items")->SelectItem(1, false);
    Png png(Render(w));
    ASSERT_TRUE(png.Ok());
    ASSERT_EQ(png.Width(), 400);
    const std::pair<POINT, DWORD> expected[] = {
        {{395, 295}, 0xFFFFFFFF}, // root background
        {{125, 15}, 0xFF00FF00},  // button background
        {{120, 25}, 0xFF000000},  // button border from the skin's Default
        {{192, 12}, 0xFF0000FF},  // selected option
        {{242, 12}, 0xFFFFFFFF},  // option not selected
        {{275, 50}, 0xFFFF0000},  // progress value part (40 of 100)
        {{360, 50}, 0xFF808080},  // progress rest
        {{125, 47}, 0xFFCCCCCC},  // slider track
        {{222, 108}, 0xFF00FFFF}, // selected list row
        {{125, 245}, 0xFF000080}, // float label inside its container
        {{200, 270}, 0xFFFFFF00}, // the container around it
        {{305, 257}, 0xFFFFA500}, // rounded label inside
        {{280, 257}, 0xFF000000}, // its border
        {{280, 234}, 0xFFFFFFFF}, // outside its rounded corner
    };
    for (auto& [pt, color] : expected)
        EXPECT_EQ(png.At(pt.x, pt.y), color) << "at " << pt.x << "," << pt.y;
    // Image: red quarter of the file stretched over the label at half fade.
    const DWORD img = png.At(245, 257);
    EXPECT_EQ((img >> 16) & 0xFF, 0xFFu);
    EXPECT_NEAR(static_cast<int>((img >> 8) & 0xFF), 128, 4);
    EXPECT_NEAR(static_cast<int>(img & 0xFF), 128, 4);
    // Text is drawn in the title label and the html text of the tab.
    EXPECT_TRUE(png.HasDarkPixel(Find(w, L"lab_title")->GetPos(), 0x60));
    EXPECT_TRUE(png.HasDarkPixel(Find(w, L"tab1")->GetPos(), 0x60));
    EXPECT_FALSE(png.HasDarkPixel(RECT{100, 300 - 12, 390, 300}, 0x60));
}

TEST_F(RenderTest, StateImagesFollowTheButtonState) {
    SkinWindow* w = OpenAllControls();
    auto* btn = Find<CButtonUI>(w, L"btn_ok");
    btn->SetBkColor(0);
    btn->SetBorderSize(0);
    btn->SetText(L"");
    btn->SetNormalImage(L"file='quad.png' source='10,10,20,20'"); // green
    btn->SetHotImage(L"file='quad.png' source='0,0,10,10'");      // red
    Png before(Render(w));
    EXPECT_EQ(before.At(150, 25), 0xFF00FF00u);
    host->MouseMove(w->GetHWND(), 150, 25);
    host->RunUntilIdle();
    Png hot(Render(w));
    EXPECT_EQ(hot.At(150, 25), 0xFFFF0000u);
}

// A disabled button shows its disabled ground, also under the pointer; an
// enabled one its own ground, and its hot ground under the pointer.
TEST_F(RenderTest, ADisabledButtonShowsItsDisabledGroundEvenWhenHot) {
    SkinWindow* w = OpenAllControls();
    auto* btn = Find<CButtonUI>(w, L"btn_ok"); // green ground
    btn->SetText(L"");
    btn->SetAttribute(L"hotbkcolor", L"#FFFF0000");
    btn->SetAttribute(L"disabledbkcolor", L"#FF272B33");
    EXPECT_EQ(Png(Render(w)).At(150, 25), 0xFF00FF00u);
    btn->SetEnabled(false);
    EXPECT_EQ(Png(Render(w)).At(150, 25), 0xFF272B33u);
    host->MouseMove(w->GetHWND(), 150, 25);
    host->RunUntilIdle();
    EXPECT_EQ(Png(Render(w)).At(150, 25), 0xFF272B33u);
    btn->SetEnabled(true);
    host->MouseMove(w->GetHWND(), 5, 290);
    host->MouseMove(w->GetHWND(), 150, 25);
    host->RunUntilIdle();
    EXPECT_EQ(Png(Render(w)).At(150, 25), 0xFFFF0000u);
}

TEST_F(RenderTest, ImageCornersKeepTheirSizeAndDestPlacesTheImage) {
    SkinWindow* w = OpenAllControls();
    auto* box = Find(w, L"float_box"); // 110..210 x 234..280
    box->SetBkColor(0);
    // Corners of 10 from the red/green file: the left 10 columns come from the red half.
    box->SetBkImage(L"file='quad.png' source='0,0,20,10' corner='10,0,0,0'");
    Find(w, L"float_label")->SetVisible(false);
    Png png(Render(w));
    EXPECT_EQ(png.At(115, 257), 0xFFFF0000u); // left corner: unstretched red
    EXPECT_EQ(png.At(160, 257), 0xFF00FF00u); // middle: stretched green
    box->SetBkImage(L"file='quad.png' source='0,0,10,10' dest='0,0,10,10'");
    Png placed(Render(w));
    EXPECT_EQ(placed.At(115, 239), 0xFFFF0000u);
    EXPECT_EQ(placed.At(130, 260), 0xFFFFFFFFu);
}

TEST_F(RenderTest, GenerateBitmapDrawsOneControl) {
    SkinWindow* w = OpenAllControls();
    CControlUI* btn = Find(w, L"btn_ok");
    auto bmp = CRenderEngine::GenerateBitmap(&w->PM(), btn, btn->GetPos());
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->GetWidth(), 60);
    EXPECT_EQ(bmp->GetHeight(), 30);
    EXPECT_EQ(bmp->GetPixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(bmp->GetPixel(0, 15), 0xFF000000u);
}

TEST_F(RenderTest, AFocusedEditShowsItsSelectionBehindTheText) {
    SkinWindow* w = OpenAllControls();
    auto* edit = static_cast<CEditUI*>(Find(w, L"edit_name"));
    edit->SetAttribute(L"selbkcolor", L"#FFFF00FF");
    edit->SetText(L"abcdef");
    const auto marked = [&] {
        auto bmp = CRenderEngine::GenerateBitmap(&w->PM(), edit, edit->GetPos());
        int n = 0;
        for (int y = 0; y < bmp->GetHeight(); ++y)
            for (int x = 0; x < bmp->GetWidth(); ++x)
                n += bmp->GetPixel(x, y) == 0xFFFF00FFu;
        return n;
    };
    edit->SetFocus();
    edit->SetSelAll();
    const int all = marked();
    EXPECT_GT(all, 0) << "a whole selection shows nothing";
    edit->SetSel(0, 2);
    const int part = marked();
    EXPECT_GT(part, 0);
    EXPECT_LT(part, all);
    edit->SetSel(3, 3); // a caret only
    EXPECT_EQ(marked(), 0);
    edit->SetSelAll();
    w->PM().SetFocus(nullptr); // without the focus the selection is not shown
    EXPECT_EQ(marked(), 0);
}

TEST(RenderBitmap, PixelsWrittenDirectlyAreDrawnAtTheOriginWithinTheClip) {
    // A 4x4 source whose pixels are written through its bits (opaque blue),
    // then a line drawn through its own context (opaque red, row 0).
    CBitmapUI source(4, 4);
    BYTE* bits = source.GetBits();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            BYTE* p = bits + y * source.GetStride() + x * 4;
            p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 255;
        }
    source.MarkDirty();
    CRenderEngine::DrawColor(source.GetDC(), RECT{0, 0, 4, 1}, 0xFFFF0000);
    CBitmapUI target(10, 10);
    // Drawn at (3,3), clipped to x < 5: columns 3 and 4 only.
    CRenderEngine::DrawBitmap(target.GetDC(), source, POINT{3, 3}, RECT{0, 0, 5, 10});
    const struct {
        int x, y;
        DWORD colour;
    } cases[] = {{3, 3, 0xFFFF0000}, {4, 3, 0xFFFF0000}, {3, 4, 0xFF0000FF}, {4, 6, 0xFF0000FF},
                 {5, 4, 0},          {2, 4, 0},          {3, 7, 0},          {3, 2, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(target.GetPixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(RenderTest, EllipsisKeepsLongTextInsideTheLabel) {
    CPaintManagerUI pm;
    const SIZE full = CRenderEngine::GetTextSize(nullptr, &pm, L"A very long label text that does not fit",
                                                 -1, DT_SINGLELINE);
    EXPECT_GT(full.cx, 150);
    auto bmp = std::make_unique<CBitmapUI>(300, 20);
    cairo_t* cr = cairo_create(bmp->GetSurface());
    RECT rc{0, 0, 100, 20};
    CRenderEngine::DrawText(cr, &pm, rc, L"A very long label text that does not fit", 0xFF000000, -1,
                            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    cairo_destroy(cr);
    bool inkOutside = false;
    for (int x = 100; x < 300; ++x)
        for (int y = 0; y < 20; ++y)
            if (bmp->GetPixel(x, y) != 0)
                inkOutside = true;
    EXPECT_FALSE(inkOutside);
    EXPECT_EQ(HtmlToPangoMarkup(L"a<b>b</b><c #FF0000FF>c</c><n>&", nullptr, 0),
              "a<b>b</b><span foreground=\"#0000FF\">c</span>\n&amp;");
}

// One line too long for its rectangle stays one line, cut at the edge (a list
// row's long group name broke into two lines, half of each cut off).
TEST_F(RenderTest, OneLineTooLongStaysOneLineCutAtTheEdge) {
    CPaintManagerUI pm;
    constexpr const wchar_t* kText = L"A very long group name for my favourite shooter game";
    const struct {
        const char* what;
        UINT style;
    } cases[] = {
        {"plain", DT_SINGLELINE | DT_VCENTER},
        {"centred", DT_SINGLELINE | DT_VCENTER | DT_CENTER},
    };
    for (const auto& c : cases) {
        auto bmp = std::make_unique<CBitmapUI>(100, 60);
        cairo_t* cr = cairo_create(bmp->GetSurface());
        RECT rc{0, 0, 100, 60};
        CRenderEngine::DrawText(cr, &pm, rc, kText, 0xFF000000, -1, c.style);
        cairo_destroy(cr);
        int top = -1, bottom = -1;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                if (bmp->GetPixel(x, y) != 0) {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
        ASSERT_GE(top, 0) << c.what << ": nothing drawn";
        EXPECT_LT(bottom - top, 20) << c.what << ": the ink spans more than one line";
        EXPECT_NEAR((top + bottom) / 2, 30, 6) << c.what << ": the line is not in the middle";
    }
}

} // namespace
} // namespace duitest
