/*
 * Wraps a dlopen handle with move-only ownership: Open loads and records the path and any error,
 * Symbol looks names up with dlsym, and Close or the destructor calls dlclose and clears the
 * handle.
 */
#include "platform/win/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

namespace win {

SharedLibrary::~SharedLibrary() {
    Close();
}

// The moved-from object keeps a null handle, so its destructor does not unload the library.
SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        // The library held now is unloaded before taking over the other's handle.
        Close();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

SharedLibrary SharedLibrary::Open(const std::string& path) {
    SharedLibrary library;
    library.m_path = path;
    if (path.empty()) {
        library.m_error = "no library path";
        return library;
    }
    library.m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library.m_handle) {
        const char* why = dlerror();
        library.m_error = why ? why : ("cannot load " + path);
    }
    return library;
}

void* SharedLibrary::Symbol(const char* name) const {
    if (!m_handle || !name)
        return nullptr;
    return dlsym(m_handle, name);
}

void SharedLibrary::Close() {
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

} // namespace win
