/*
 * Registers font files with fontconfig's application font set and answers family queries.
 * AddFontResource and RemoveFontResource keep g_added in step with that set under a mutex, and
 * bump a counter, read by FontSetGeneration, on each change. CreateScalableFontResource only
 * writes a text file naming the font's absolute path.
 */
#include "platform/win/Fonts.h"

#include "platform/win/AtomicFile.h"
#include "platform/win/Text.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <mutex>
#include <set>

namespace fs = std::filesystem;

namespace win {

namespace {

std::mutex g_fontsMutex;
std::set<std::string> g_added; // font files registered through AddFontResource
std::atomic<std::uint64_t> g_generation{0};

const FcChar8* Bytes(const std::string& text) {
    return reinterpret_cast<const FcChar8*>(text.c_str());
}

} // namespace

// False when the font is not a regular file. A failure to create the folder is ignored here; the
// result is that of WriteFileAtomic.
bool CreateScalableFontResource(const fs::path& resourceFile, const fs::path& fontFile) {
    std::error_code ec;
    if (!fs::is_regular_file(fontFile, ec))
        return false;
    if (!resourceFile.parent_path().empty())
        fs::create_directories(resourceFile.parent_path(), ec);
    return WriteFileAtomic(resourceFile, fs::absolute(fontFile, ec).string() + "\n");
}

// Paths are made absolute, so a relative and an absolute name of the same file count once in
// g_added. A duplicate add still calls fontconfig and still bumps the generation.
bool AddFontResource(const fs::path& fontFile) {
    std::lock_guard lock(g_fontsMutex);
    FcInit();
    const std::string file = fs::absolute(fontFile).string();
    if (!FcConfigAppFontAddFile(nullptr, Bytes(file)))
        return false;
    g_added.insert(file);
    ++g_generation;
    return true;
}

bool RemoveFontResource(const fs::path& fontFile) {
    std::lock_guard lock(g_fontsMutex);
    const std::string file = fs::absolute(fontFile).string();
    if (g_added.erase(file) == 0)
        return false;
    // Clears the whole application set and adds back every file still in g_added, which drops only
    // the removed file. The results of these re-adds are not checked.
    FcConfigAppFontClear(nullptr);
    for (const auto& other : g_added)
        FcConfigAppFontAddFile(nullptr, Bytes(other));
    ++g_generation;
    return true;
}

std::uint64_t FontSetGeneration() {
    return g_generation.load();
}

// Reads the first face (index 0) straight from the file without registering it, and takes no lock.
// The result is empty when the file cannot be parsed or names no family.
std::wstring FontFamilyOf(const fs::path& fontFile) {
    FcInit();
    int count = 0;
    FcPattern* pattern = FcFreeTypeQuery(Bytes(fontFile.string()), 0, nullptr, &count);
    if (!pattern)
        return L"";
    FcChar8* family = nullptr;
    std::wstring name;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch)
        name = Utf8ToWide(reinterpret_cast<const char*>(family));
    FcPatternDestroy(pattern);
    return name;
}

// Holds the mutex, so the list is never taken while RemoveFontResource has the set cleared. The
// null config means the current configuration, which includes the application fonts added here.
bool HasFontFamily(const std::wstring& family) {
    std::lock_guard lock(g_fontsMutex);
    FcInit();
    FcPattern* pattern = FcPatternCreate();
    const std::string name = WideToUtf8(family);
    FcPatternAddString(pattern, FC_FAMILY, Bytes(name));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

} // namespace win
