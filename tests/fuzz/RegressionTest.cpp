// Inputs that once crashed or stalled a reader, run through the fuzz
// targets under the normal build and its sanitizers: every file stored
// under regressions/<family>/ (its first byte chooses the reader, see
// targets/FuzzTargets.h), and the large ones, generated here. What each
// reader answers is checked by its own module's tests; here they must run
// through.
#include "targets/FuzzTargets.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One stored input: family picks the fuzz target and also names the folder the file came from.
struct Stored {
    std::string family;
    fs::path file;
};

// Printed by name: a parameterised test keeps its name from build to build.
void PrintTo(const Stored& c, std::ostream* os) {
    *os << c.family << " " << c.file.parent_path().parent_path().filename().string() << " " << c.file.filename().string();
}

// The stored regressions, then the seeds that scripts/fuzz.sh starts from
// where they are kept here rather than taken from the runtime tree.
std::vector<Stored> StoredInputs() {
    std::vector<Stored> inputs;
    // Regressions come before seeds, and within each root the families follow kTargets order; the
    // order within a folder is whatever the filesystem yields.
    for (const char* root : {FUZZ_REGRESSIONS, FUZZ_SEEDS})
        for (const auto& target : fuzztargets::kTargets) {
            const fs::path folder = fs::path(root) / target.family;
            // With the error_code overload a missing family folder yields no entries instead of
            // throwing, so a family without stored inputs simply adds no tests.
            std::error_code ec;
            for (const auto& entry : fs::directory_iterator(folder, ec))
                if (entry.is_regular_file())
                    inputs.push_back({target.family, entry.path()});
        }
    return inputs;
}

// Finds the target by family name. An unknown name fails the current test and returns -1, so the
// caller's comparison with 0 fails as well.
int RunTarget(const std::string& family, const std::string& bytes) {
    for (const auto& target : fuzztargets::kTargets)
        if (family == target.family)
            return target.run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ADD_FAILURE() << "no fuzz target for " << family;
    return -1;
}

class StoredInput : public ::testing::TestWithParam<Stored> {};

TEST_P(StoredInput, RunsThrough) {
    std::ifstream in(GetParam().file, std::ios::binary);
    // The whole file, read as binary, becomes the input with its first byte included, the way
    // libFuzzer passes it.
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(RunTarget(GetParam().family, bytes), 0);
}

INSTANTIATE_TEST_SUITE_P(Regressions, StoredInput, ::testing::ValuesIn(StoredInputs()),
                         [](const ::testing::TestParamInfo<Stored>& info) {
                             // The root folder's name, the file's grandparent, tells seeds from
                             // regressions. For a seed file a-b.bin under json the name becomes
                             // seed_json_a_b_bin, since every character other than a letter or
                             // digit turns into an underscore for gtest.
                             const std::string kind = info.param.file.parent_path().parent_path().filename();
                             std::string name = (kind == "seeds" ? "seed_" : "") + info.param.family + "_" +
                                                info.param.file.filename().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Prefixes the byte SplitInput takes as the reader choice: Choice(1, "{}") is the three bytes
// 0x01, '{', '}'.
std::string Choice(int choice, const std::string& file) {
    return std::string(1, static_cast<char>(choice)) + file;
}

// Balanced empty arrays nested levels deep: Nested(2) is "[[]]", 2 * levels bytes in all.
std::string Nested(int levels) {
    return std::string(static_cast<std::size_t>(levels), '[') +
           std::string(static_cast<std::size_t>(levels), ']');
}

// A MouseConfig.json with an extra member of `levels` nested arrays.
std::string DeepMouseSettings(int levels) {
    // The nesting is the value of member x, and the final brace closes the outermost object.
    return R"({"mouseconfig": {"mousekey": {}, "mousekeyLeftMac": {}, "mousekeyMacro": {}}, "x": )" +
           Nested(levels) + "}";
}

// A legacy macro file of 32,767 records of one field each.
std::string ManyLegacyRecords() {
    // The header declares 32,767 macros, and the loop writes keys 0 through 32,766, each with the
    // value 1.
    std::string text = "[Init]\nDAT_VER=3\n[Macros]\nmacroNum=32767\n";
    for (int n = 0; n < 32767; ++n)
        text += std::to_string(n) + "=1\n";
    return text;
}

// An archive of about 1 MB whose one entry, Ndevice.json, inflates to
// 1 GiB of zeros: 1024 copies of one fully flushed megabyte.
std::string GibibyteArchive(const fs::path& scratch) {
    constexpr std::size_t kChunk = 1 << 20;
    const std::string zeros(kChunk, '\0');
    z_stream s{};
    // One megabyte of zeros is deflated once. Z_FULL_FLUSH ends the output on a byte boundary with
    // no final block and resets the history, so copies of the chunk concatenate into one valid
    // stream.
    deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string chunk(deflateBound(&s, kChunk) + 64, '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    s.avail_in = kChunk;
    s.next_out = reinterpret_cast<Bytef*>(chunk.data());
    s.avail_out = static_cast<uInt>(chunk.size());
    deflate(&s, Z_FULL_FLUSH);
    chunk.resize(s.total_out);
    deflateEnd(&s);
    std::string data;
    uLong crc = crc32(0, nullptr, 0);
    const uLong chunkCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), kChunk);
    for (int i = 0; i < 1024; ++i) {
        data += chunk;
        // crc32_combine gives the CRC of the whole gibibyte of zeros from the chunk's CRC without
        // running crc32 over it.
        crc = crc32_combine(crc, chunkCrc, kChunk);
    }
    data += std::string("\x03\x00", 2); // a final empty block

    const fs::path file = scratch / "gib.zip";
    zipFile zf = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    // The trailing 1, 1 are raw and zip64: the bytes built above are stored as they are, and the
    // 64-bit size written below fits.
    zipOpenNewFileInZip2_64(zf, "Ndevice.json", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1, 1);
    zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZipRaw64(zf, std::uint64_t{kChunk} * 1024, crc);
    zipClose(zf, nullptr);
    // The archive's own bytes are the input, with no choice byte put in front.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A group exchange file of `count` macros, each with its whole step table,
// in one line.
std::string GroupOfMacros(int count) {
    // Each of macSta, macVal and macDly gets 275 entries and extVal 275 pairs, though each macro
    // declares num 2.
    std::string steps = "[";
    for (int i = 0; i < 275; ++i)
        steps += std::string(i ? "," : "") + "1";
    steps += "]";
    std::string pairs = "[";
    for (int i = 0; i < 275; ++i)
        pairs += std::string(i ? "," : "") + "[1,1]";
    pairs += "]";
    const std::string macro = R"({"MacroGuid":"","MacroName":[77],"macData":{"rptType":0,"numLed":0,"YStepEn":0,)"
                              R"("YStep":0,"macRpt":1,"num":2,"numXY":0,"numWhl":0,"numCpi":0,"numMedia":0,)"
                              R"("macSta":)" + steps + R"(,"macVal":)" + steps + R"(,"macDly":)" + steps +
                              R"(,"extVal":)" + pairs + "}}";
    std::string text = R"({"GrpName":[65],"MacroInfo":[)";
    // The same macro text is repeated count times, comma-separated, inside one MacroInfo array.
    for (int i = 0; i < count; ++i)
        text += (i ? "," : "") + macro;
    return text + "]}";
}

TEST(GeneratedInput, LargeHostileFilesRunThrough) {
    // The process id keeps concurrent runs from sharing a scratch folder; the folder is removed at
    // the end, with errors ignored.
    const fs::path scratch =
        fs::temp_directory_path() / ("brisling-fuzz-regressions-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    struct Case {
        const char* what;
        const char* family;
        std::function<std::string()> make;
    };
    // Each input is built by make only when its case runs, so at most one of the large strings
    // exists at a time.
    const Case cases[] = {
        {"mouse import, 20,000 levels", "json", [] { return Choice(1, DeepMouseSettings(20000)); }},
        {"mouse import, 100,000 levels", "json", [] { return Choice(1, DeepMouseSettings(100000)); }},
        {"any settings file, 200,000 levels", "json", [] { return Choice(0, Nested(200000)); }},
        {"macroConfig.json, 22,000 levels", "macro",
         [] { return Choice(0, R"({"MacroGrpInfo": [], "x": )" + Nested(22000) + "}"); }},
        {"macroConfig.json, 200,000 levels", "macro",
         [] { return Choice(0, R"({"MacroGrpInfo": [], "x": )" + Nested(200000) + "}"); }},
        {"legacy file of 32,767 records", "macro", [] { return Choice(3, ManyLegacyRecords()); }},
        {"archive inflating to 1 GiB", "zip", [&] { return GibibyteArchive(scratch); }},
        {"macro group of 4,000 macros", "exchange", [] { return Choice(0, GroupOfMacros(4000)); }},
        {"protected macro group of 4,000 macros", "exchange", [] { return Choice(3, GroupOfMacros(4000)); }},
        {"sim device with a product of 15 MiB", "json",
         [] { return Choice(6, R"({"devices": [{"pid": 1, "product": ")" + std::string(15u << 20, 'P') + "\"}]}"); }},
        {"language file of 100,000 entries", "language",
         [] {
             std::string text = "[OthersUI]\n";
             for (int i = 0; i < 100000; ++i)
                 text += "k" + std::to_string(i) + "=%s%s%s\n";
             return text;
         }},
        {"10,000 children of the largest sizes in one row", "skin",
         [] {
             std::string row;
             for (int i = 0; i < 10000; ++i)
                 row +=
                     R"(<Control width="2147483647" height="2147483647" padding="2147483647,1,2147483647,1"/>)";
             // Each of 10,000 children asks for the largest int as width, height and two paddings,
             // inside a layout whose child padding is the largest int too.
             return Choice(0, R"(<Window size="400,300"><HorizontalLayout childpadding="2147483647">)" + row +
                                  "</HorizontalLayout></Window>");
         }},
        {"skin including itself 2,000 times at every level", "skin",
         [] {
             return Choice(0,
                           R"(<VerticalLayout><Include source="skin.xml" count="2000"/></VerticalLayout>)");
         }},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the case in any failure, since all cases share one test.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RunTarget(c.family, c.make()), 0);
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

} // namespace
