// Libraries loaded at run time: entry points by name, failures reported,
// ownership moves with the object and ends with it; a library kept for the
// process says why it cannot be used.
#include "platform/win/SharedLibrary.h"

#include "platform/win/ProcessLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using win::SharedLibrary;

// The C maths library is part of every system the programs run on.
constexpr const char* kMathLibrary = "libm.so.6";

TEST(SharedLibrary, EntryPointsByName) {
    SharedLibrary math = SharedLibrary::Open(kMathLibrary);
    ASSERT_TRUE(math.IsLoaded()) << math.GetError();
    EXPECT_TRUE(math.GetError().empty());
    auto cosine = math.Function<double (*)(double)>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(math.Symbol("no_such_entry_point"), nullptr);
    EXPECT_EQ(math.Symbol(nullptr), nullptr);
}

TEST(SharedLibrary, FailuresLeaveAnEmptyObjectWithAReason) {
    for (const char* path : {"", "/nonexistent-folder/libnothing.so", "/etc/hostname"}) {
        SharedLibrary library = SharedLibrary::Open(path);
        EXPECT_FALSE(library.IsLoaded()) << path;
        EXPECT_FALSE(library.GetError().empty()) << path;
        EXPECT_EQ(library.Symbol("cos"), nullptr) << path;
    }
}

TEST(SharedLibrary, OwnershipMovesAndEndsWithClose) {
    SharedLibrary first = SharedLibrary::Open(kMathLibrary);
    ASSERT_TRUE(first);
    SharedLibrary second = std::move(first);
    EXPECT_FALSE(first.IsLoaded());
    EXPECT_EQ(first.Symbol("cos"), nullptr);
    EXPECT_NE(second.Symbol("cos"), nullptr);
    SharedLibrary third;
    third = std::move(second);
    EXPECT_NE(third.Symbol("cos"), nullptr);
    third.Close();
    EXPECT_FALSE(third.IsLoaded());
    EXPECT_EQ(third.Symbol("cos"), nullptr);
    third.Close(); // a second close does nothing
}

// Two entry points of the maths library, as a program's table of them.
struct MathApi {
    double (*cos)(double) = nullptr;
    double (*missing)(double) = nullptr;
};

TEST(ProcessLibrary, TheTableOrTheReasonItCannotBeUsed) {
    std::string error;
    const MathApi* math = win::LoadForProcess<MathApi>(
        kMathLibrary, "the maths library",
        [](const SharedLibrary& library, MathApi& api, std::string& why) { library.Bind("cos", api.cos, why); },
        &error);
    ASSERT_NE(math, nullptr) << error;
    EXPECT_DOUBLE_EQ(math->cos(0.0), 1.0);

    const MathApi* incomplete = win::LoadForProcess<MathApi>(
        kMathLibrary, "the maths library",
        [](const SharedLibrary& library, MathApi& api, std::string& why) {
            if (library.Bind("cos", api.cos, why))
                library.Bind("no_such_entry_point", api.missing, why);
        },
        &error);
    EXPECT_EQ(incomplete, nullptr);
    EXPECT_EQ(error, std::string(kMathLibrary) + " has no no_such_entry_point");

    const MathApi* absent = win::LoadForProcess<MathApi>(
        "/nonexistent-folder/libnothing.so", "the missing library",
        [](const SharedLibrary&, MathApi&, std::string&) { ADD_FAILURE() << "bound without a library"; },
        nullptr);
    EXPECT_EQ(absent, nullptr);
    error.clear();
    win::LoadForProcess<MathApi>(
        "/nonexistent-folder/libnothing.so", "the missing library",
        [](const SharedLibrary&, MathApi&, std::string&) {}, &error);
    EXPECT_EQ(error.rfind("the missing library could not be loaded: ", 0), 0u) << error;
}

} // namespace
