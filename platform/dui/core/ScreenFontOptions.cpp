/*
 * Keeps one process-wide copy of the screen's cairo font options under a mutex;
 * SetScreenFontOptions replaces or clears the copy, so callers may free their own, and
 * UseScreenFontOptions applies it to a context.
 */
#include "platform/dui/core/ScreenFontOptions.h"

#include <memory>
#include <mutex>

namespace DuiLib {
namespace {

struct OptionsFree {
    void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

std::mutex g_optionsMutex;
std::unique_ptr<cairo_font_options_t, OptionsFree> g_options;

} // namespace

void SetScreenFontOptions(const cairo_font_options_t* options) {
    std::lock_guard lock(g_optionsMutex);
    g_options.reset(options ? cairo_font_options_copy(options) : nullptr);
}

void UseScreenFontOptions(cairo_t* cr) {
    std::lock_guard lock(g_optionsMutex);
    if (g_options)
        cairo_set_font_options(cr, g_options.get());
}

} // namespace DuiLib
