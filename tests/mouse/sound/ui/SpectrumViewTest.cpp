// CSpectrumViewUI in a skin on the headless host: the attributes it takes,
// the pillars it paints for known values (checked at pixels of the
// window's PNG), the back pillars without values, and the sound engine's
// spectrum arriving in the control only when the UI thread handles its
// messages.
#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "device/FindDev.h"
#include "mouse/sound/SoundWave.h"
#include "mouse/sound/SpectrumTestWindow.h"
#include "mouse/sound/ui/SpectrumView.h"
#include "platform/dui/UIlib.h"
#include "platform/dui/headless/HeadlessHost.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Text.h"
#include "platform/win/Window.h"
#include "support/RegisterSim.h"
#include "support/ScopedSimAudio.h"
#include "support/ScopedTempDir.h"

namespace {

using namespace DuiLib;
using namespace std::chrono_literals;

// The four colours the pixel checks compare against. Each one is fully opaque, so cairo's
// premultiplied ARGB32 pixels read back as exactly these values. kGround is the same value as the
// window bkcolor that Open writes into the skin.
constexpr std::uint32_t kPillar = 0xFFFF0000;
constexpr std::uint32_t kBack = 0xFF404040;
constexpr std::uint32_t kShadow = 0xFF0000FF;
constexpr std::uint32_t kGround = 0xFF000000;

// Writes a 4x4 PNG of one colour for the skin's image attributes. Only the red, green and blue
// bytes of argb are used, because cairo_set_source_rgb always paints opaque.
void WriteSolidPng(const std::filesystem::path& file, std::uint32_t argb) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                         (argb & 0xFF) / 255.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, file.c_str());
    cairo_surface_destroy(s);
}

// Loads a PNG with cairo and reads single pixels from it. At does no bounds check, so callers
// check Ok first and keep x and y inside the image.
class Png {
public:
    explicit Png(const std::string& file) : m_s(cairo_image_surface_create_from_png(file.c_str())) {}
    ~Png() { cairo_surface_destroy(m_s); }
    bool Ok() const { return cairo_surface_status(m_s) == CAIRO_STATUS_SUCCESS; }
    std::uint32_t At(int x, int y) const {
        const unsigned char* d = cairo_image_surface_get_data(m_s);
        // Rows are stride bytes apart, which can be more than width times 4. Each ARGB32 pixel is
        // one native-endian 32-bit word, so it compares directly with the constants above.
        return *reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(m_s) + x * 4);
    }

private:
    cairo_surface_t* m_s;
};

using spectrumtest::SpectrumWindow;

// Deletes itself in OnFinalMessage, so the tests never delete the windows they open. The deletion
// happens in TearDown, when every window is destroyed and the host runs until idle.
class OwnedWindow : public SpectrumWindow {
public:
    using SpectrumWindow::SpectrumWindow;

protected:
    void OnFinalMessage(HWND h) override {
        SpectrumWindow::OnFinalMessage(h);
        delete this;
    }
};

// A 200x100 window: a black ground and the view over all of it, pillars 4
// wide, 2 apart, a shadow strip of 10 at the bottom.
class SpectrumViewTest : public ::testing::Test {
protected:
    // The images are written and the resource path is set before any Open, so the skin's
    // file='pillar.png' attributes resolve to files in the temp directory.
    void SetUp() override {
        host = CHeadlessHost::Install(false);
        RegisterSpectrumView();
        WriteSolidPng(temp.path() / "pillar.png", kPillar);
        WriteSolidPng(temp.path() / "back.png", kBack);
        WriteSolidPng(temp.path() / "shadow.png", kShadow);
        CPaintManagerUI::SetResourcePath(win::Utf8ToWide(temp.path().string()).c_str());
    }
    // Destroying every window and running until idle lets each OwnedWindow delete itself while the
    // host is still installed. Only after that is the UI host cleared.
    void TearDown() override {
        for (HWND h : win::EnumWindows())
            win::DestroyWindow(h);
        host->RunUntilIdle();
        SetUIHost(nullptr);
    }

    // A self-deleting window (the host deletes it when it is destroyed).
    SpectrumWindow* Open(const std::string& viewAttributes) {
        auto* w = new OwnedWindow(spectrumtest::WriteSkin(temp.path() / "spectrum.xml", "200,100",
                                                          "bkcolor=\"#FF000000\"", viewAttributes));
        // The size given to Create matches the skin's 200,100, and every pixel coordinate in the
        // tests relies on that size.
        EXPECT_TRUE(w->Create(nullptr, L"Spectrum", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 200, 100));
        // Running until idle lets layout and the first paint finish before the caller reads the
        // view or renders it.
        host->RunUntilIdle();
        return w;
    }
    std::string Render(SpectrumWindow* w, const char* name) {
        // The render goes to the temp directory and is checked there. The copy beside the test
        // binary overwrites the file from an earlier run, so repeated runs don't fail on the copy.
        const std::string file = (temp.path() / name).string();
        EXPECT_TRUE(host->RenderWindowToPng(w->GetHWND(), file));
        // A copy beside the test binary, for a look.
        std::filesystem::copy_file(file, std::string(TEST_BINARY_DIR) + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
        return file;
    }

    // The pillar pitch is 4 + 2 = 6 pixels, and the shadow strip is the bottom 10 rows of the
    // 100-row view. PillarX and every checked y below come from these numbers.
    static constexpr const char* kImages =
        "pillarimage=\"file='pillar.png'\" backpillarimage=\"file='back.png'\" "
        "shadowimage=\"file='shadow.png'\" "
        "shadowimageheight=\"10\" pillarimagewidth=\"4\" pillarSpacing=\"2\"";

    std::shared_ptr<CHeadlessHost> host;
    testsupport::ScopedTempDir temp;
};

// The middle column of pillar i (left 2 + 6 i, 4 wide).
int PillarX(int i) {
    // Worked example: PillarX(32) = 2 + 192 + 2 = 196. Pillar 32 spans columns 194 to 197, which
    // is inside 200, while pillar 33 would start at 200.
    return 2 + 6 * i + 2;
}

TEST_F(SpectrumViewTest, AttributesAreTakenAsWritten) {
    SpectrumWindow* w = Open(std::string(kImages) + " showhtml=\"true\" showtext=\"True\" font=\"12px\"");
    CSpectrumViewUI* v = w->View();
    ASSERT_TRUE(v);
    EXPECT_STREQ(v->GetClass(), L"SpectrumView");
    EXPECT_EQ(v->GetShadowImage(), L"file='shadow.png'");
    EXPECT_EQ(v->GetShadowImageHeight(), 10);
    EXPECT_EQ(v->GetPillarImage(), L"file='pillar.png'");
    EXPECT_EQ(v->GetPillarImageWidth(), 4);
    EXPECT_EQ(v->GetBackPillarImage(), L"file='back.png'");
    EXPECT_EQ(v->GetPillarSpacing(), 2);
    EXPECT_TRUE(v->IsShowHtml());
    EXPECT_FALSE(v->IsShowText()) << "only exactly \"true\" is true";
    EXPECT_EQ(v->GetFont(), 12) << "the leading base-10 digits";
    EXPECT_EQ(v->GetName(), L"SpectrumView") << "the control's own attributes still apply";

    CSpectrumViewUI plain;
    EXPECT_TRUE(plain.IsShowText());
    EXPECT_FALSE(plain.IsShowHtml());
    EXPECT_EQ(plain.GetFont(), -1);
    EXPECT_EQ(plain.GetPillarSpacing(), 1);
    EXPECT_EQ(plain.GetShadowImageHeight(), 0);
    EXPECT_EQ(plain.GetPillarImageWidth(), 0);
}

TEST_F(SpectrumViewTest, PillarsRiseInProportionToTheLargestValue) {
    SpectrumWindow* w = Open(kImages);
    // Largest 2: pillar 0 is full height; 1 stands at half, 3 at a quarter;
    // zero and negative values keep a stub as high as the shadow strip.
    w->View()->SetValues({2.0f, 1.0f, 0.0f, 0.5f, -3.0f});
    // SetValues leads to a repaint, and running until idle lets it happen before the window is
    // rendered.
    host->RunUntilIdle();
    Png png(Render(w, "spectrum_known_values.png"));
    ASSERT_TRUE(png.Ok());
    struct Point {
        int x, y;
        std::uint32_t colour;
        const char* what;
    };
    // Each y sits 5 rows from the expected pillar top, so rounding in the height cannot flip a
    // check. Value 1 of a largest 2 gives 50 of 100 rows, top near y 50, checked at 45 and 55.
    // Value 0.5 gives 25 rows, top near 75, checked at 70 and 80. The stub is 10 rows, top near
    // 90, checked at 85 and 95.
    const Point points[] = {
        {PillarX(0), 2, kPillar, "pillar 0 at the top"},
        {PillarX(1), 45, kBack, "pillar 1 above half"},
        {PillarX(1), 55, kPillar, "pillar 1 below half"},
        {PillarX(2), 85, kBack, "zero: above the stub"},
        {PillarX(2), 95, kPillar, "zero: the stub over the shadow strip"},
        {PillarX(3), 70, kBack, "pillar 3 above three quarters down"},
        {PillarX(3), 80, kPillar, "pillar 3 below"},
        {PillarX(4), 85, kBack, "negative: above the stub"},
        {PillarX(4), 95, kPillar, "negative: the stub"},
        {0, 50, kGround, "between pillars"},
        {0, 95, kShadow, "the shadow strip between pillars"},
        {PillarX(5), 50, kGround, "no pillar past the values"},
        {PillarX(5), 95, kShadow, "the shadow strip spans the width"},
    };
    // Each failure names the point and its coordinates, so every mismatch shows in a single run.
    for (const Point& p : points)
        EXPECT_EQ(png.At(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
}

TEST_F(SpectrumViewTest, WithoutValuesOnlyBackPillarsShowAndAllZeroValuesStayLow) {
    SpectrumWindow* w = Open(kImages);
    // Rendered before any SetValues, so the view holds no values yet.
    Png empty(Render(w, "spectrum_empty.png"));
    ASSERT_TRUE(empty.Ok());
    // 106 back pillars would reach past the window: all 33 that fit show.
    for (int i : {0, 16, 32})
        EXPECT_EQ(empty.At(PillarX(i), 50), kBack) << "back pillar " << i;
    // Column 1 lies in the 2-pixel gap left of pillar 0, so it shows the ground.
    EXPECT_EQ(empty.At(1, 50), kGround);

    // Fifty-four values would need 2 + 6 x 53 + 4 = 324 columns, so only the first 33 pillars
    // show. With every value zero, each pillar is only the stub, and the back pillar fills the
    // space above it.
    w->View()->SetValues(std::vector<float>(54, 0.0f));
    host->RunUntilIdle();
    Png zeros(Render(w, "spectrum_zeros.png"));
    for (int i : {0, 20, 32}) {
        EXPECT_EQ(zeros.At(PillarX(i), 50), kBack) << "pillar " << i;
        EXPECT_EQ(zeros.At(PillarX(i), 95), kPillar) << "pillar " << i;
    }
}

TEST_F(SpectrumViewTest, WithoutAPillarImageOnlyTheShadowShows) {
    SpectrumWindow* w = Open("backpillarimage=\"file='back.png'\" shadowimage=\"file='shadow.png'\" "
                             "shadowimageheight=\"10\" pillarimagewidth=\"4\" pillarSpacing=\"2\"");
    w->View()->SetValues({1.0f, 1.0f});
    host->RunUntilIdle();
    Png png(Render(w, "spectrum_no_pillar.png"));
    // With values set but no pillarimage, nothing is drawn in pillar 0's column above the strip,
    // not even its back pillar, so the ground shows.
    EXPECT_EQ(png.At(PillarX(0), 50), kGround);
    EXPECT_EQ(png.At(PillarX(0), 95), kShadow);
}

// New values repaint the view's own rectangle, not the window, and only
// when the pillars they show differ from those on the screen (the engine
// hands over a spectrum ten times a second, silence included).
TEST_F(SpectrumViewTest, NewValuesRepaintOnlyTheViewAndOnlyWhenThePillarsChange) {
    // The inset of 8,10,8,10 moves the view away from the window's edges. That way an invalidation
    // of the view's rectangle, {8,10,192,90} (184 by 80), can be told apart from one of the whole
    // window.
    auto* w = new OwnedWindow(spectrumtest::WriteSkin(temp.path() / "inset.xml", "200,100",
                                                      "bkcolor=\"#FF000000\" inset=\"8,10,8,10\"", kImages));
    ASSERT_TRUE(w->Create(nullptr, L"Spectrum", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 0, 200, 100));
    host->RunUntilIdle();
    CSpectrumViewUI* v = w->View();
    ASSERT_TRUE(v);
    const RECT view = v->GetPos();
    ASSERT_EQ(view, (RECT{8, 10, 192, 90}));
    // Reads the host's invalidation counter. Each step compares it before and after one SetValues,
    // so only invalidations made by that call are counted.
    const auto invalidations = [&] { return host->GetWindowState(w->GetHWND()).invalidations; };

    struct Step {
        std::vector<float> values;
        bool repaints;
        const char* what;
    };
    // Heights are relative to the largest value, so doubling every value keeps every pillar the
    // same. In the 80-row view, 1/4 of the largest is 20 rows and 0.9999/4 is 19.998, which the
    // test expects to land on the same row. Values below zero stand at the stub just as zeros do.
    const Step steps[] = {
        {{2.0f, 1.0f, 0.5f}, true, "the first values replace the back pillars"},
        {{2.0f, 1.0f, 0.5f}, false, "the same values"},
        {{4.0f, 2.0f, 1.0f}, false, "larger values in the same proportions: the same pillars"},
        {{4.0f, 2.0f, 0.9999f}, false, "a change smaller than a row"},
        {{4.0f, 4.0f, 1.0f}, true, "a pillar rises"},
        {{4.0f, 4.0f, 1.0f, 0.0f}, true, "one more pillar"},
        {std::vector<float>(54, 0.0f), true, "silence"},
        {std::vector<float>(54, 0.0f), false, "silence again"},
        {std::vector<float>(54, -1.0f), false, "values below zero stand as low as zero"},
        {{}, true, "no values: the back pillars again"},
    };
    for (const Step& step : steps) {
        const int before = invalidations();
        v->SetValues(step.values);
        EXPECT_EQ(invalidations() - before, step.repaints ? 1 : 0) << step.what;
        if (step.repaints) {
            EXPECT_EQ(host->GetWindowState(w->GetHWND()).lastInvalidated, view) << step.what;
        }
        // Running until idle after each step lets the pending repaint finish before the next step
        // is measured.
        host->RunUntilIdle();
    }
}

// The engine on a sim source and a sim mouse: its spectrum reaches the
// view of the page's paint manager only through the UI thread's messages.
TEST_F(SpectrumViewTest, TheEnginesSpectrumArrivesThroughTheUiThread) {
    // These are declared first so they are destroyed last, after the engine's scope and the handle
    // close at the end.
    testsupport::RegisterSim sim;
    testsupport::ScopedSimAudio audio;
    const auto id = sim->AddDevice(RegisterDeviceSpec::Mouse(0x1441, L"Zel_Qor-VX1"));
    // g_hDevWr is set to a write handle on the sim device's interface before the engine starts. It
    // is closed and reset only after the engine's scope has ended.
    g_hDevWr = hid::OpenInterface(sim->InterfacePath(id, 0xFF01), hid::Access::Write);
    // The level changes between blocks of 4800 samples. Blocks where n/4800 % 3 is nonzero give
    // 0.8, and every third block gives 0.2.
    audio->SetSignal([](std::uint64_t n) { return (n / 4800) % 3 ? 0.8f : 0.2f; });

    SpectrumWindow* w = Open(kImages);
    {
        SoundWave engine;
        engine.SetSoundMode(4);
        engine.SetPaintManager(&w->PM());
        engine.SetMainWindow(w->GetHWND());
        ASSERT_TRUE(engine.Start());
        // Four readings show the engine has run. No UI messages have been handled yet, so the view
        // must still be empty.
        ASSERT_TRUE(audio->WaitForReadings(4, 20s));
        EXPECT_TRUE(w->View()->GetValues().empty()) << "nothing arrives while the UI thread does not look";
        // The first values may come from the history before any sound.
        const auto heard = [&] {
            for (float v : w->View()->GetValues())
                if (v != 0.0f)
                    return true;
            return false;
        };
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!heard() && std::chrono::steady_clock::now() < end) {
            host->RunUntilIdle();
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(heard());
        const std::vector<float> values = w->View()->GetValues();
        ASSERT_EQ(values.size(), 54u);
        for (float v : values)
            EXPECT_TRUE(std::isfinite(v));
        // Called inside the engine's scope, before the engine and then the write handle go away.
        engine.SendLightSettings();
    }
    hid::CloseHandle(g_hDevWr.load());
    g_hDevWr = hid::kInvalidHandle;
}

} // namespace
