/*
 * Implements the render engine on Cairo, where every HDC handed in is a cairo_t used directly for
 * paths, fills, strokes and clips. Colours arrive as 0xAARRGGBB and are split into channels.
 * Images are decoded by gdk-pixbuf into premultiplied ARGB32 surfaces, looked up through the paint
 * manager's cache and drawn stretched, tiled or as nine pieces; on display targets a copy of each
 * image is kept with it as surface user data. Text goes through Pango layouts built from the
 * manager's font ids, with DT_ flags mapped to width, wrapping, ellipsis and alignment.
 * CRenderClip's Generate calls each save state that its destructor restores, so clips on one
 * context must end in reverse order.
 */
#include "platform/dui/core/Render.h"

#include "platform/dui/core/Control.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/dui/core/ScreenFontOptions.h"
#include "platform/win/Text.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace DuiLib {
namespace {

// Yields one 8-bit channel scaled to 0..1: shift 24 is alpha, 16 red, 8 green, 0 blue; e.g.
// 0x80FF0000 with shift 24 gives 128/255, about 0.502.
double Channel(DWORD c, int shift) {
    return ((c >> shift) & 0xFF) / 255.0;
}

int W(const RECT& rc) {
    return rc.right - rc.left;
}
int H(const RECT& rc) {
    return rc.bottom - rc.top;
}

// An absolute path is used as given; a relative name is tried under the paint manager's resource
// path and otherwise left relative to the working directory.
std::filesystem::path ResolveImagePath(const CDuiString& name) {
    std::filesystem::path given(win::WideToUtf8(name.str()));
    if (given.is_absolute())
        return given;
    // Filesystem errors land in ec instead of throwing, and simply count as "not found under
    // resources".
    std::error_code ec;
    const std::filesystem::path inResources =
        std::filesystem::path(win::WideToUtf8(CPaintManagerUI::GetResourcePath().str())) / given;
    if (std::filesystem::is_regular_file(inResources, ec))
        return inResources;
    return given;
}

// An image's copy on the display, kept as the image's user data.
const cairo_user_data_key_t kDisplayCopyKey{};

// Where an image is drawn from onto hDC's current target: the image itself
// on an image target; on a display target (an X pixmap or window) a copy of
// it on the display, made once and kept with the image, so that later
// paints composite there instead of sending the image's pixels each time.
cairo_surface_t* SourceFor(HDC hDC, cairo_surface_t* image) {
    // The group target is where painting actually lands, including a pushed group, so the copy
    // matches that surface's type and device.
    cairo_surface_t* target = cairo_get_group_target(hDC);
    // Sources that are not in-memory images, and targets that are, need no copy.
    if (cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE)
        return image;
    auto* copy = static_cast<cairo_surface_t*>(cairo_surface_get_user_data(image, &kDisplayCopyKey));
    // A kept copy is reused only while it is valid and on the same surface type and device as the
    // target; otherwise a new one is made and setting the key again destroys the old one.
    if (copy && cairo_surface_status(copy) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(copy) == cairo_surface_get_type(target) &&
        cairo_surface_get_device(copy) == cairo_surface_get_device(target))
        return copy;
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    // An image with no pixels has nothing to copy.
    if (width <= 0 || height <= 0)
        return image;
    cairo_surface_t* made = cairo_surface_create_similar(target, CAIRO_CONTENT_COLOR_ALPHA, width, height);
    // A display that can only give an image in memory gains nothing by it.
    if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(made) == CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_surface_destroy(made);
        return image;
    }
    cairo_t* cr = cairo_create(made);
    // SOURCE copies the pixels, alpha included, exactly instead of blending them onto the new
    // surface.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    // The image takes ownership of the copy: the lambda destroys it when the image is destroyed or
    // the key is set again, so the returned pointer is only borrowed.
    const auto release = [](void* surface) { cairo_surface_destroy(static_cast<cairo_surface_t*>(surface)); };
    // If copying or attaching failed, the copy is dropped and the image itself is drawn, so
    // painting still works.
    if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(image, &kDisplayCopyKey, made, release) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(made);
        return image;
    }
    return made;
}

} // namespace

// --- CBitmapUI --------------------------------------------------------------

CBitmapUI::CBitmapUI(int width, int height)
    : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, width), std::max(1, height))) {}
// The context from GetDC holds its own reference to the surface; both references are released
// here.
CBitmapUI::~CBitmapUI() {
    if (m_dc)
        cairo_destroy(m_dc);
    cairo_surface_destroy(m_surface);
}
int CBitmapUI::GetWidth() const {
    return cairo_image_surface_get_width(m_surface);
}
int CBitmapUI::GetHeight() const {
    return cairo_image_surface_get_height(m_surface);
}
int CBitmapUI::GetStride() const {
    return cairo_image_surface_get_stride(m_surface);
}
BYTE* CBitmapUI::GetBits() {
    // Flushing first puts any pending Cairo drawing into memory before the caller touches raw
    // bytes.
    cairo_surface_flush(m_surface);
    return cairo_image_surface_get_data(m_surface);
}
void CBitmapUI::MarkDirty() {
    cairo_surface_mark_dirty(m_surface);
}
HDC CBitmapUI::GetDC() {
    // Created once and reused, so clip and transform set through it persist between GetDC calls.
    if (!m_dc)
        m_dc = cairo_create(m_surface);
    return m_dc;
}
DWORD CBitmapUI::GetPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight())
        return 0;
    // Each pixel is 4 bytes and rows are GetStride bytes apart, which may exceed width times 4.
    const BYTE* p = GetBits() + y * GetStride() + x * 4;
    const std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(p);
    // Pixels are stored premultiplied; a fully transparent pixel keeps no colour, so it reads as
    // 0.
    const DWORD a = v >> 24;
    if (a == 0)
        return 0;
    // Un-premultiplies with rounding, clamped to 255; e.g. alpha 128 and stored red 64 give (16320
    // + 64) / 128 = 128.
    auto un = [&](DWORD c) { return std::min<DWORD>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((v >> 16) & 0xFF) << 16) | (un((v >> 8) & 0xFF) << 8) | un(v & 0xFF);
}
bool CBitmapUI::SaveToPng(const std::string& path) const {
    // Any Cairo write error gives false.
    return cairo_surface_write_to_png(m_surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

// --- CRenderClip ------------------------------------------------------------

CRenderClip::~CRenderClip() {
    // Only a clip made by GenerateClip or GenerateRoundClip is restored here; the restore pops the
    // save made there.
    if (bActive && hDC)
        cairo_restore(hDC);
}

void CRenderClip::GenerateClip(HDC hDC, RECT rc, CRenderClip& clip) {
    clip.hDC = hDC;
    clip.rcItem = rc;
    // This save is undone by the destructor's restore.
    cairo_save(hDC);
    cairo_rectangle(hDC, rc.left, rc.top, W(rc), H(rc));
    // cairo_clip intersects with the clip already set, so nested clips only ever narrow.
    cairo_clip(hDC);
    clip.bActive = true;
}

void CRenderClip::GenerateRoundClip(HDC hDC, RECT rc, RECT rcItem, int width, int height, CRenderClip& clip) {
    clip.hDC = hDC;
    clip.rcItem = rc;
    cairo_save(hDC);
    cairo_rectangle(hDC, rc.left, rc.top, W(rc), H(rc));
    cairo_clip(hDC);
    // The rectangle path was consumed by the first clip, so the second clip uses just the rounded
    // outline; the result is the intersection of rc and the rounded rcItem.
    CRenderEngine::AddRoundRectPath(hDC, rcItem, width, height);
    cairo_clip(hDC);
    clip.bActive = true;
}

void CRenderClip::UseOldClipBegin(HDC hDC, CRenderClip& clip) {
    (void)clip;
    // Saves the state and drops all clipping so painting can reach outside the current clip;
    // UseOldClipEnd on the same context must follow.
    cairo_save(hDC);
    cairo_reset_clip(hDC);
}

void CRenderClip::UseOldClipEnd(HDC hDC, CRenderClip& clip) {
    (void)clip;
    // Pops the state saved by UseOldClipBegin, bringing back the clip that was active.
    cairo_restore(hDC);
}

// --- colours and shapes -----------------------------------------------------

DWORD CRenderEngine::AdjustColor(DWORD color, short h, short s, short l) {
    (void)h;
    (void)s;
    (void)l;
    return color;
}

void CRenderEngine::SetSourceColor(HDC hDC, DWORD color) {
    // Cairo takes channels as doubles with alpha last; e.g. 0xFF336699 gives r 0.2, g 0.4, b 0.6,
    // a 1.
    cairo_set_source_rgba(hDC, Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24));
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
    // Fully transparent colours and empty rectangles draw nothing.
    if ((color >> 24) == 0 || win::IsRectEmpty(rc))
        return;
    SetSourceColor(hDC, color);
    cairo_rectangle(hDC, rc.left, rc.top, W(rc), H(rc));
    cairo_fill(hDC);
}

void CRenderEngine::DrawGradient(HDC hDC, const RECT& rc, DWORD first, DWORD second, bool vertical,
                                 int steps) {
    (void)steps;
    // Runs top to bottom along y when vertical, else left to right along x; the first colour sits
    // at offset 0 and the second at 1.
    cairo_pattern_t* p = vertical ? cairo_pattern_create_linear(0, rc.top, 0, rc.bottom)
                                  : cairo_pattern_create_linear(rc.left, 0, rc.right, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, Channel(first, 16), Channel(first, 8), Channel(first, 0),
                                      Channel(first, 24));
    cairo_pattern_add_color_stop_rgba(p, 1, Channel(second, 16), Channel(second, 8), Channel(second, 0),
                                      Channel(second, 24));
    cairo_set_source(hDC, p);
    cairo_rectangle(hDC, rc.left, rc.top, W(rc), H(rc));
    cairo_fill(hDC);
    // cairo_set_source holds its own reference, so the pattern can be released once filled.
    cairo_pattern_destroy(p);
}

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int size, DWORD color, int style) {
    (void)style;
    SetSourceColor(hDC, color);
    cairo_set_line_width(hDC, size);
    // The line joins rc's top-left to its bottom-right; the half-pixel offsets centre a 1-pixel
    // line on whole pixels instead of smearing it across two.
    cairo_move_to(hDC, rc.left + 0.5, rc.top + 0.5);
    cairo_line_to(hDC, rc.right + 0.5, rc.bottom + 0.5);
    cairo_stroke(hDC);
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int size, DWORD color, int style) {
    (void)style;
    if (size <= 0)
        return;
    SetSourceColor(hDC, color);
    // The border lies inside the rectangle.
    cairo_set_line_width(hDC, size);
    // Strokes are centred on the path, so insetting by half the width keeps the border inside;
    // e.g. size 2 on {0,0,10,10} strokes a path at (1,1) sized 8x8, covering 0..10.
    const double h = size / 2.0;
    cairo_rectangle(hDC, rc.left + h, rc.top + h, W(rc) - size, H(rc) - size);
    cairo_stroke(hDC);
}

void CRenderEngine::AddRoundRectPath(HDC hDC, const RECT& rc, int width, int height) {
    // Radii are half the given width and height, capped at half the rectangle, so corners never
    // overlap; e.g. width 30 on a 20-wide rect gives rx 10.
    const double rx = std::min(width / 2.0, W(rc) / 2.0);
    const double ry = std::min(height / 2.0, H(rc) / 2.0);
    // A zero or negative radius falls back to a plain rectangle.
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(hDC, rc.left, rc.top, W(rc), H(rc));
        return;
    }
    // A new sub-path keeps the first arc from joining the previous current point with a line.
    cairo_new_sub_path(hDC);
    // Each corner is a unit-circle arc under a scale by rx and ry, giving an elliptical quarter;
    // Cairo stores path points in device space, so restoring the transform keeps the shape.
    auto corner = [&](double cx, double cy, double a1, double a2) {
        cairo_save(hDC);
        cairo_translate(hDC, cx, cy);
        cairo_scale(hDC, rx, ry);
        cairo_arc(hDC, 0, 0, 1, a1, a2);
        cairo_restore(hDC);
    };
    const double pi = 3.14159265358979323846;
    // Corners run clockwise from the top right; cairo_arc joins each arc to the last point with a
    // line, giving the straight edges.
    corner(rc.right - rx, rc.top + ry, -pi / 2, 0);
    corner(rc.right - rx, rc.bottom - ry, 0, pi / 2);
    corner(rc.left + rx, rc.bottom - ry, pi / 2, pi);
    corner(rc.left + rx, rc.top + ry, pi, 3 * pi / 2);
    cairo_close_path(hDC);
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int size, int width, int height, DWORD color,
                                  int style) {
    (void)style;
    if (size <= 0)
        return;
    SetSourceColor(hDC, color);
    cairo_set_line_width(hDC, size);
    // The stroke is kept inside rc by insetting half the size at left and top and the rest at
    // right and bottom; e.g. size 3 insets 1 and 2.
    const int inset = size / 2;
    RECT r{rc.left + inset, rc.top + inset, rc.right - (size - inset), rc.bottom - (size - inset)};
    cairo_save(hDC);
    // For odd sizes the half-pixel shift puts the stroke's outer edges on pixel boundaries; the
    // path keeps the shift after the restore because its points are stored in device space.
    cairo_translate(hDC, (size % 2) ? 0.5 : 0.0, (size % 2) ? 0.5 : 0.0);
    AddRoundRectPath(hDC, r, width, height);
    cairo_restore(hDC);
    cairo_stroke(hDC);
}

void CRenderEngine::FillRoundRect(HDC hDC, const RECT& rc, int width, int height, DWORD color) {
    SetSourceColor(hDC, color);
    AddRoundRectPath(hDC, rc, width, height);
    cairo_fill(hDC);
}

// --- images -----------------------------------------------------------------

TImageInfo CRenderEngine::LoadImage(const CDuiString& name, DWORD mask) {
    // On failure the default TImageInfo, with no surface, is returned and callers check surface.
    TImageInfo info;
    const std::filesystem::path path = ResolveImagePath(name);
    GError* error = nullptr;
    // gdk-pixbuf picks the decoder from the file; the reason for a failure is printed to stderr.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), &error);
    if (!pixbuf) {
        std::fprintf(stderr, "dui: cannot load image '%s': %s\n", path.c_str(),
                     error ? error->message : "unknown");
        if (error)
            g_error_free(error);
        return info;
    }
    const int w = gdk_pixbuf_get_width(pixbuf);
    const int h = gdk_pixbuf_get_height(pixbuf);
    // Three channels without alpha, four with; s[3] is read only when the pixbuf has alpha.
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    // Cairo's ARGB32 is premultiplied and stored as native-endian 32-bit words, which is how d[x]
    // is written.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Cairo requires a flush before its data is written directly.
    cairo_surface_flush(surface);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    const int dstStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const guchar* s = src + y * srcStride;
        auto* d = reinterpret_cast<std::uint32_t*>(dst + y * dstStride);
        for (int x = 0; x < w; ++x, s += channels) {
            std::uint32_t r = s[0];
            std::uint32_t g = s[1];
            std::uint32_t b = s[2];
            std::uint32_t a = alpha ? s[3] : 255;
            const DWORD rgb = (r << 16) | (g << 8) | b;
            // Pixels matching the mask's RGB (its top byte ignored) become fully transparent; e.g.
            // mask 0xFFFF00FF clears every pure magenta pixel, and mask 0 turns this off.
            if (mask != 0 && rgb == (mask & 0x00FFFFFF))
                a = 0;
            // Premultiplies each channel; e.g. red 200 at alpha 128 becomes 200 * 128 / 255 = 100.
            r = r * a / 255;
            g = g * a / 255;
            b = b * a / 255;
            d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    // Tells Cairo its data changed outside its own drawing calls.
    cairo_surface_mark_dirty(surface);
    // The pixels are copied, so the pixbuf can go; the surface now belongs to the returned info
    // and is freed by FreeImage.
    g_object_unref(pixbuf);
    info.surface = surface;
    info.nX = w;
    info.nY = h;
    info.bAlpha = alpha;
    info.dwMask = mask;
    return info;
}

void CRenderEngine::FreeImage(TImageInfo& info) {
    if (info.surface)
        cairo_surface_destroy(info.surface);
    // Nulled after freeing, so a second FreeImage does nothing.
    info.surface = nullptr;
}

void CRenderEngine::DrawBitmap(HDC hDC, CBitmapUI& bitmap, POINT origin, const RECT& rcPaint) {
    // A null context or an empty paint rectangle draws nothing.
    if (!hDC || rcPaint.right <= rcPaint.left || rcPaint.bottom <= rcPaint.top)
        return;
    // Pixels written through GetBits are picked up here.
    bitmap.MarkDirty();
    cairo_save(hDC);
    cairo_rectangle(hDC, rcPaint.left, rcPaint.top, rcPaint.right - rcPaint.left,
                    rcPaint.bottom - rcPaint.top);
    cairo_clip(hDC);
    cairo_set_source_surface(hDC, bitmap.GetSurface(), origin.x, origin.y);
    // OVER blends the bitmap through its alpha onto what is already there.
    cairo_set_operator(hDC, CAIRO_OPERATOR_OVER);
    cairo_paint(hDC);
    cairo_restore(hDC);
}

void CRenderEngine::DrawImage(HDC hDC, cairo_surface_t* image, const RECT& rcDest, const RECT& rcPaint,
                              const RECT& rcSource, const RECT& rcCorner, BYTE fade, bool hole, bool tiledX,
                              bool tiledY) {
    // A null image or an empty destination or source draws nothing.
    if (!image || win::IsRectEmpty(rcDest) || win::IsRectEmpty(rcSource))
        return;
    cairo_save(hDC);
    cairo_rectangle(hDC, rcPaint.left, rcPaint.top, W(rcPaint), H(rcPaint));
    cairo_clip(hDC);
    // fade 255 is opaque and 0 invisible; it applies to every piece.
    const double alpha = fade / 255.0;
    const bool isImage = cairo_surface_get_type(image) == CAIRO_SURFACE_TYPE_IMAGE;
    // Only image surfaces have a known size; -1 makes the whole-image test below fail, so other
    // surfaces always get a sub-surface.
    const int imageWidth = isImage ? cairo_image_surface_get_width(image) : -1;
    const int imageHeight = isImage ? cairo_image_surface_get_height(image) : -1;
    // The display copy has the same size and pixels, so source rectangles stay valid on it.
    cairo_surface_t* source = SourceFor(hDC, image);
    // One piece: the source rectangle stretched (or tiled) onto the target.
    auto piece = [&](RECT src, RECT dst) {
        if (win::IsRectEmpty(src) || win::IsRectEmpty(dst))
            return;
        cairo_save(hDC);
        cairo_rectangle(hDC, dst.left, dst.top, W(dst), H(dst));
        cairo_clip(hDC);
        // The scale maps source pixels onto the destination, e.g. 10 source pixels onto 30 give 3;
        // a tiled axis keeps 1 so the image repeats at its own size.
        const double sx = (tiledX ? 1.0 : static_cast<double>(W(dst)) / W(src));
        const double sy = (tiledY ? 1.0 : static_cast<double>(H(dst)) / H(src));
        // Translating before scaling puts source (0,0) at the destination's top-left.
        cairo_translate(hDC, dst.left, dst.top);
        cairo_scale(hDC, sx, sy);
        // The whole image needs no piece of it made.
        const bool whole = src.left == 0 && src.top == 0 && W(src) == imageWidth && H(src) == imageHeight;
        // A sub-surface views part of the source without copying; the whole case takes a reference
        // so the destroy below balances in both branches.
        cairo_surface_t* sub =
            whole ? cairo_surface_reference(source)
                  : cairo_surface_create_for_rectangle(source, src.left, src.top, W(src), H(src));
        cairo_set_source_surface(hDC, sub, 0, 0);
        cairo_pattern_t* pat = cairo_get_source(hDC);
        // REPEAT tiles; PAD extends edge pixels so filtering at a piece's border does not fade
        // toward transparent.
        cairo_pattern_set_extend(pat, (tiledX || tiledY) ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pat,
                                 (sx == 1.0 && sy == 1.0) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_BILINEAR);
        cairo_paint_with_alpha(hDC, alpha);
        cairo_surface_destroy(sub);
        cairo_restore(hDC);
    };
    const RECT& c = rcCorner;
    // An all-zero corner draws the source as one piece.
    if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
        piece(rcSource, rcDest);
    } else {
        // The corner margins cut source and destination into a 3x3 grid: corners keep their size,
        // edges stretch along one axis, the centre along both; e.g. source 0..30 with left and
        // right 10 onto 0..100 maps 0–10, 10–20, 20–30 to 0–10, 10–90, 90–100.
        const LONG sx[4] = {rcSource.left, rcSource.left + c.left, rcSource.right - c.right, rcSource.right};
        const LONG sy[4] = {rcSource.top, rcSource.top + c.top, rcSource.bottom - c.bottom, rcSource.bottom};
        const LONG dx[4] = {rcDest.left, rcDest.left + c.left, rcDest.right - c.right, rcDest.right};
        const LONG dy[4] = {rcDest.top, rcDest.top + c.top, rcDest.bottom - c.bottom, rcDest.bottom};
        for (int j = 0; j < 3; ++j) {
            for (int i = 0; i < 3; ++i) {
                // hole skips the centre cell and draws only the frame.
                if (hole && i == 1 && j == 1)
                    continue;
                piece(RECT{sx[i], sy[j], sx[i + 1], sy[j + 1]}, RECT{dx[i], dy[j], dx[i + 1], dy[j + 1]});
            }
        }
    }
    // Pops the save at the top, dropping the rcPaint clip.
    cairo_restore(hDC);
}

bool CRenderEngine::DrawImageInfo(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                  const TDrawInfo& info) {
    // false means nothing could be drawn (invalid info, no manager or no image); true is returned
    // even when the destination misses the paint area.
    if (!info.bValid || !manager)
        return false;
    // The image comes from the manager's cache by name and mask and stays owned by the manager.
    const TImageInfo* image = manager->GetImageEx(info.sImageName, nullptr, info.dwMask);
    if (!image || !image->surface)
        return false;
    RECT src = info.rcSource;
    // An empty source means the whole image.
    if (win::IsRectEmpty(src))
        src = RECT{0, 0, image->nX, image->nY};
    // The source is clamped so it never extends past the image's right or bottom edge.
    src.right = std::min(src.right, static_cast<LONG>(image->nX));
    src.bottom = std::min(src.bottom, static_cast<LONG>(image->nY));
    RECT dst = rcItem;
    // A non-zero dest is relative to rcItem and clamped to its right and bottom; e.g. rcItem
    // {100,50,200,90} and dest {10,5,40,30} give {110,55,140,80}.
    if (!(info.rcDest.left == 0 && info.rcDest.top == 0 && info.rcDest.right == 0 &&
          info.rcDest.bottom == 0)) {
        dst = RECT{rcItem.left + info.rcDest.left, rcItem.top + info.rcDest.top,
                   rcItem.left + info.rcDest.right, rcItem.top + info.rcDest.bottom};
        dst.right = std::min(dst.right, rcItem.right);
        dst.bottom = std::min(dst.bottom, rcItem.bottom);
    }
    RECT paint{};
    // Only where the destination meets the paint rectangle is drawn; no overlap still counts as
    // success.
    if (!win::IntersectRect(&paint, rcPaint, dst))
        return true;
    DrawImage(hDC, image->surface, dst, paint, src, info.rcCorner, info.uFade, info.bHole, info.bTiledX,
              info.bTiledY);
    return true;
}

bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem,
                                    const RECT& rcPaint, LPCTSTR image, LPCTSTR modify) {
    // A null or empty image string draws nothing and gives false.
    if (!image || !*image)
        return false;
    // modify is parsed twice, once for values and once for the keys it names, so only dest,
    // source, fade or corner given in modify override; e.g. "dest='0,0,16,16'" changes rcDest
    // only.
    TDrawInfo info = ParseDrawInfo(image);
    if (modify && *modify) {
        TDrawInfo mod = ParseDrawInfo(modify);
        for (auto& [name, value] : ParseAttributeList(modify)) {
            if (win::EqualsNoCase(name.str(), L"dest"))
                info.rcDest = mod.rcDest;
            else if (win::EqualsNoCase(name.str(), L"source"))
                info.rcSource = mod.rcSource;
            else if (win::EqualsNoCase(name.str(), L"fade"))
                info.uFade = mod.uFade;
            else if (win::EqualsNoCase(name.str(), L"corner"))
                info.rcCorner = mod.rcCorner;
        }
    }
    return DrawImageInfo(hDC, manager, rcItem, rcPaint, info);
}

// --- text -------------------------------------------------------------------

namespace {

PangoLayout* MakeLayout(HDC hDC, CPaintManagerUI* manager, int font, int width, UINT style) {
    // The layout is made for hDC so its font options and transform shape the measurement.
    PangoLayout* layout = pango_cairo_create_layout(hDC);
    TFontInfo* fi = manager ? manager->GetFontInfo(font) : nullptr;
    // Unknown font ids and a missing manager fall back to Sans at 12 pixels, as an absolute size
    // in Pango units.
    if (fi && fi->hFont) {
        pango_layout_set_font_description(layout, fi->hFont);
    } else {
        PangoFontDescription* d = pango_font_description_from_string("Sans");
        pango_font_description_set_absolute_size(d, 12 * PANGO_SCALE);
        pango_layout_set_font_description(layout, d);
        pango_font_description_free(d);
    }
    // Without a width Pango never wraps or ellipsizes, and alignment has no box to align in.
    if (width > 0)
        pango_layout_set_width(layout, width * PANGO_SCALE);
    if (style & DT_SINGLELINE) {
        // One paragraph mode shows newlines as glyphs on the same line.
        pango_layout_set_single_paragraph_mode(layout, TRUE);
        if (width > 0 && (style & DT_END_ELLIPSIS))
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    } else if (style & DT_WORDBREAK) {
        // Wraps at words, breaking within a word only when it alone is wider than the layout.
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (style & DT_END_ELLIPSIS)
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    } else if (width > 0 && (style & DT_END_ELLIPSIS)) {
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    }
    if (width > 0) {
        // Alignment inside the layout width; without a width DrawLayout places the block itself.
        if (style & DT_CENTER)
            pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        else if (style & DT_RIGHT)
            pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
    }
    return layout;
}

// Without DT_NOPREFIX a single '&' is dropped and "&&" stands for '&'.
std::wstring StripPrefix(std::wstring_view text, UINT style) {
    // E.g. "Save && &Quit" becomes "Save & Quit"; a trailing lone '&' is dropped as well.
    if (style & DT_NOPREFIX)
        return std::wstring(text);
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&') {
            if (i + 1 < text.size() && text[i + 1] == L'&') {
                out += L'&';
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// The width the text is laid out in: none for one line that is not cut
// short with an ellipsis (it never wraps; what does not fit is clipped, as
// the rectangle's edges cut it), nor for measuring one line; else the
// rectangle's.
int LayoutWidth(const RECT& rc, UINT style) {
    // E.g. DT_SINGLELINE with DT_END_ELLIPSIS uses rc's width so there is a box to cut at;
    // DT_SINGLELINE with DT_CALCRECT gives -1 so the text's natural width is measured.
    if ((style & DT_SINGLELINE) && ((style & DT_CALCRECT) || !(style & DT_END_ELLIPSIS)))
        return -1;
    return W(rc);
}

void DrawLayout(HDC hDC, PangoLayout* layout, RECT& rc, DWORD color, UINT style) {
    int tw = 0;
    int th = 0;
    // The extent of the laid-out text in pixels.
    pango_layout_get_pixel_size(layout, &tw, &th);
    // DT_CALCRECT only measures: rc takes the text's size from its top-left and nothing is drawn.
    if (style & DT_CALCRECT) {
        rc.right = rc.left + tw;
        rc.bottom = rc.top + th;
        return;
    }
    int y = rc.top;
    // E.g. rc 30 high and text 16 high gives y = top + 7; text taller than rc starts above it and
    // is clipped.
    if (style & DT_VCENTER)
        y = rc.top + (H(rc) - th) / 2;
    else if (style & DT_BOTTOM)
        y = rc.bottom - th;
    int x = rc.left;
    // Only a layout without width is aligned here; with a width Pango has aligned it already.
    if (pango_layout_get_width(layout) < 0) {
        if (style & DT_CENTER)
            x = rc.left + (W(rc) - tw) / 2;
        else if (style & DT_RIGHT)
            x = rc.right - tw;
    }
    // Clipping to rc cuts text that overflows at the rectangle's edges.
    cairo_save(hDC);
    cairo_rectangle(hDC, rc.left, rc.top, W(rc), H(rc));
    cairo_clip(hDC);
    CRenderEngine::SetSourceColor(hDC, color);
    // The current point becomes the layout's top-left corner.
    cairo_move_to(hDC, x, y);
    pango_cairo_show_layout(hDC, layout);
    cairo_restore(hDC);
}

} // namespace

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color, int font,
                             UINT style) {
    // Null or empty text, or no context, draws nothing and leaves rc unchanged, even with
    // DT_CALCRECT.
    if (!text || !*text || !hDC)
        return;
    const int width = LayoutWidth(rc, style);
    PangoLayout* layout = MakeLayout(hDC, manager, font, width, style);
    // Prefixes are handled on the wide text, then converted to the UTF-8 Pango takes.
    const std::string utf8 = win::WideToUtf8(StripPrefix(text, style));
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    DrawLayout(hDC, layout, rc, color, style);
    // The layout was created here and is released here.
    g_object_unref(layout);
}

void CRenderEngine::DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color,
                                 int font, UINT style) {
    if (!text || !*text || !hDC)
        return;
    const int width = LayoutWidth(rc, style);
    PangoLayout* layout = MakeLayout(hDC, manager, font, width, style);
    // The link colour comes from the manager, 0 without one; no prefix stripping happens on this
    // path.
    const std::string markup =
        HtmlToPangoMarkup(text, manager, manager ? manager->GetDefaultLinkFontColor() : 0);
    pango_layout_set_markup(layout, markup.c_str(), static_cast<int>(markup.size()));
    DrawLayout(hDC, layout, rc, color, style);
    g_object_unref(layout);
}

SIZE CRenderEngine::GetTextSize(HDC hDC, CPaintManagerUI* manager, LPCTSTR text, int font, UINT style) {
    // Without a context, text is measured on a 1x1 scratch image with the screen's font options,
    // so sizes match what the screen draws.
    cairo_surface_t* scratch = nullptr;
    cairo_t* cr = hDC;
    if (!cr) {
        scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cr = cairo_create(scratch);
        UseScreenFontOptions(cr); // the fonts the screen draws with
    }
    // DT_CALCRECT with DT_SINGLELINE lays the text out with no width, so the large rectangle only
    // supplies a top-left that is rewritten to the text's extent.
    RECT rc{0, 0, 9999, 9999};
    // Null or empty text is measured as one space, giving a line's height instead of DrawText
    // returning early and leaving 9999x9999.
    DrawText(cr, manager, rc, text && *text ? text : L" ", 0, font, style | DT_CALCRECT | DT_SINGLELINE);
    // The scratch context and surface are released only when made here.
    if (scratch) {
        cairo_destroy(cr);
        cairo_surface_destroy(scratch);
    }
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

std::unique_ptr<CBitmapUI> CRenderEngine::GenerateBitmap(CPaintManagerUI* manager, CControlUI* control,
                                                         RECT rc, DWORD background) {
    // Gives nullptr without a manager or control.
    if (!manager || !control)
        return nullptr;
    // Layout is updated first so control positions are current before painting.
    manager->UpdateLayout();
    auto bitmap = std::make_unique<CBitmapUI>(W(rc), H(rc));
    cairo_t* cr = cairo_create(bitmap->GetSurface());
    // Controls paint in window coordinates; shifting by rc's top-left lands rc at the bitmap's
    // origin.
    cairo_translate(cr, -rc.left, -rc.top);
    // A background of 0 leaves the bitmap transparent.
    if (background)
        DrawColor(cr, rc, background);
    control->DoPaint(cr, rc);
    cairo_destroy(cr);
    // Pending drawing is flushed into memory so the caller's GetBits sees it.
    cairo_surface_flush(bitmap->GetSurface());
    return bitmap;
}

} // namespace DuiLib
