// Drawing with Cairo, Pango and gdk-pixbuf: colours (0xAARRGGBB), gradients,
// borders and rounded rectangles, images from image strings (source, dest,
// corner, fade, mask, tiling), text by font id with alignment and ellipsis,
// DuiLib's simple html text, clipping, and controls drawn into bitmaps.
#pragma once

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/UIDefs.h"

#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace DuiLib {

struct TImageInfo;

// A 32-bit image (premultiplied ARGB, rows of Stride bytes: B, G, R, A).
class CBitmapUI {
public:
    CBitmapUI(int width, int height);
    ~CBitmapUI();
    CBitmapUI(const CBitmapUI&) = delete;
    CBitmapUI& operator=(const CBitmapUI&) = delete;
    int GetWidth() const;
    int GetHeight() const;
    int GetStride() const;
    // The pixels, for reading and writing; call MarkDirty after writing.
    BYTE* GetBits();
    void MarkDirty();
    // A drawing context on the image, owned by the bitmap.
    HDC GetDC();
    // Colour at a pixel as 0xAARRGGBB (un-premultiplied); 0 outside.
    DWORD GetPixel(int x, int y);
    cairo_surface_t* GetSurface() const { return m_surface; }
    bool SaveToPng(const std::string& path) const;

private:
    cairo_surface_t* m_surface = nullptr;
    HDC m_dc = nullptr;
};

// Saves and restores the clip of a drawing context around custom painting.
class CRenderClip {
public:
    CRenderClip() = default;
    ~CRenderClip();
    CRenderClip(const CRenderClip&) = delete;
    CRenderClip& operator=(const CRenderClip&) = delete;
    RECT rcItem{};
    HDC hDC = nullptr;
    bool bActive = false;

    static void GenerateClip(HDC hDC, RECT rc, CRenderClip& clip);
    static void GenerateRoundClip(HDC hDC, RECT rc, RECT rcItem, int width, int height, CRenderClip& clip);
    static void UseOldClipBegin(HDC hDC, CRenderClip& clip);
    static void UseOldClipEnd(HDC hDC, CRenderClip& clip);
};

class CRenderEngine {
public:
    static DWORD AdjustColor(DWORD color, short h, short s, short l);
    static void SetSourceColor(HDC hDC, DWORD color);
    static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
    static void DrawGradient(HDC hDC, const RECT& rc, DWORD first, DWORD second, bool vertical,
                             int steps = 0);
    static void DrawLine(HDC hDC, const RECT& rc, int size, DWORD color, int style = 0);
    static void DrawRect(HDC hDC, const RECT& rc, int size, DWORD color, int style = 0);
    static void DrawRoundRect(HDC hDC, const RECT& rc, int size, int width, int height, DWORD color,
                              int style = 0);
    static void FillRoundRect(HDC hDC, const RECT& rc, int width, int height, DWORD color);
    static void AddRoundRectPath(HDC hDC, const RECT& rc, int width, int height);

    // Loads an image from a file or image-cache name (resource path first).
    static TImageInfo LoadImage(const CDuiString& name, DWORD mask = 0);
    static void FreeImage(TImageInfo& info);
    // Draws an image string into rcItem (the control), clipped to rcPaint;
    // modify adds or overrides image-string keys ("dest='...'" for one call).
    static bool DrawImageString(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                                LPCTSTR image, LPCTSTR modify = nullptr);
    static bool DrawImageInfo(HDC hDC, CPaintManagerUI* manager, const RECT& rcItem, const RECT& rcPaint,
                              const TDrawInfo& info);
    // The bitmap drawn with its top-left at origin, clipped to rcPaint.
    static void DrawBitmap(HDC hDC, CBitmapUI& bitmap, POINT origin, const RECT& rcPaint);
    static void DrawImage(HDC hDC, cairo_surface_t* image, const RECT& rcDest, const RECT& rcPaint,
                          const RECT& rcSource, const RECT& rcCorner, BYTE fade, bool hole, bool tiledX,
                          bool tiledY);

    // Text drawn in rc with the font of the id (-1: default) and DT_ style.
    static void DrawText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color, int font,
                         UINT style);
    // Simple html: <b>, <i>, <u>, <s>, <c #color>, <f id>, <n> (new line),
    // <p> (paragraph), <a> (link colour), other tags are dropped.
    static void DrawHtmlText(HDC hDC, CPaintManagerUI* manager, RECT& rc, LPCTSTR text, DWORD color, int font,
                             UINT style);
    static SIZE GetTextSize(HDC hDC, CPaintManagerUI* manager, LPCTSTR text, int font, UINT style);

    // The control (and its children) drawn into a new 32-bit bitmap of rc's
    // size, with rc's top-left at the bitmap's origin.
    static std::unique_ptr<CBitmapUI> GenerateBitmap(CPaintManagerUI* manager, CControlUI* control, RECT rc,
                                                     DWORD background = 0);
};

// Turns the library's simple html into Pango markup.
std::string HtmlToPangoMarkup(std::wstring_view html, CPaintManagerUI* manager, DWORD linkColor);

} // namespace DuiLib
