// A shared library loaded at run time (what LoadLibrary, GetProcAddress and
// FreeLibrary do on Windows): opened from a path, entry points looked up by
// name, unloaded when the object goes.
#pragma once

#include <string>

namespace win {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library at path (all symbols resolved now, kept to this
    // library); an empty object with the loader's message when it fails.
    static SharedLibrary Open(const std::string& path);

    bool IsLoaded() const { return m_handle != nullptr; }
    explicit operator bool() const { return IsLoaded(); }
    // Why the last Open failed ("" after a success).
    const std::string& GetError() const { return m_error; }

    // The address of an entry point, or null (also when nothing is loaded).
    void* Symbol(const char* name) const;
    template <class Fn> Fn Function(const char* name) const { return reinterpret_cast<Fn>(Symbol(name)); }
    // Looks an entry point up into `target`; when it is missing, `missing`
    // gets "<path> has no <name>" unless it holds an earlier such text.
    template <class Fn> bool Bind(const char* name, Fn& target, std::string& missing) const {
        target = Function<Fn>(name);
        if (!target && missing.empty())
            missing = m_path + " has no " + name;
        return target != nullptr;
    }

    // Unloads the library; the object is empty afterwards.
    void Close();

private:
    void* m_handle = nullptr;
    std::string m_path;
    std::string m_error;
};

} // namespace win
