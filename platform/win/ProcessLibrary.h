// A shared library that the program loads on first use instead of at start
// and then keeps for the rest of the process: threads may still call it
// while the process ends, so it is never unloaded. Its entry points are
// gathered in a table of function pointers, one table per library.
#pragma once

#include "platform/win/SharedLibrary.h"

#include <string>

namespace win {

// Loads `file` on the first call and fills an Api with
// bindAll(library, api, error), which binds every entry point (and may set
// the library up), leaving `error` empty when all went well. Returns the
// table, or null with *error set: "<what> could not be loaded: <why>" or
// the text bindAll left. Safe from any thread.
template <class Api, class BindAll>
const Api* LoadForProcess(const char* file, const char* what, BindAll bindAll, std::string* error) {
    struct Loaded {
        SharedLibrary library;
        Api api{};
        std::string error; // why it is not usable; empty when it is
    };
    // Never destroyed, so never unloaded.
    static const Loaded* const loaded = [&] {
        auto* made = new Loaded;
        made->library = SharedLibrary::Open(file);
        if (made->library)
            bindAll(made->library, made->api, made->error);
        else
            made->error = std::string(what) + " could not be loaded: " + made->library.GetError();
        return made;
    }();
    if (!loaded->error.empty()) {
        if (error)
            *error = loaded->error;
        return nullptr;
    }
    return &loaded->api;
}

} // namespace win

// LoadForProcess for a library whose entry points an X-macro list names
// (LIST(X) expands X(name) for each), bound into the Api member of that name
// from the symbol `prefix` followed by the name: "pa_" and context_new give
// pa_context_new.
#define WIN_BIND_ENTRY_POINT(name) library.Bind((entryPrefix + #name).c_str(), api.name, why);
#define WIN_LOAD_ENTRY_POINTS(Api, LIST, prefix, file, what, error)                                          \
    ::win::LoadForProcess<Api>(                                                                              \
        file, what,                                                                                          \
        [](const ::win::SharedLibrary& library, Api& api, std::string& why) {                                \
            const std::string entryPrefix = prefix;                                                          \
            LIST(WIN_BIND_ENTRY_POINT)                                                                       \
        },                                                                                                   \
        error)
