// A first start that does not finish: the program is killed while it makes
// its program folder, and what it had written is partly lost as a crash of
// the system loses what was never flushed to the disk. The next start must
// still end with the whole folder: every shipped file and every picture of
// the device catalogue as shipped, and the device bar drawn from them.
#include "journeys/JourneyTestNames.h"

#include "device/DeviceCatalogue.h"
#include "device/ZipArchive.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The catalogue archive unpacked into `folder`: what the program's folder
// must hold beside it.
void UnpackShippedCatalogue(const fs::path& folder) {
    HZIP zip = OpenZipFile(fs::path(SOURCE_ROOT) / "res/Home/Icons/Ndevice.zip", CatalogueArchivePassword());
    ASSERT_TRUE(zip);
    fs::create_directories(folder);
    ASSERT_EQ(SetUnzipBaseDir(zip.get(), folder.wstring()), kZipOk);
    ZipEntry archive;
    ASSERT_EQ(GetZipItem(zip.get(), -1, &archive), kZipOk);
    for (int i = 0; i < archive.index; ++i) {
        ZipEntry entry;
        ASSERT_EQ(GetZipItem(zip.get(), i, &entry), kZipOk);
        ASSERT_EQ(UnzipItem(zip.get(), i, entry.name), kZipOk);
    }
    CloseZipFile(zip);
}

// Files of a complete start that the program writes itself.
const std::set<std::string> kWrittenByTheProgram = {"Set.ini"};

TEST_F(Journey, AFirstStartKilledPartWayAndPartlyLostIsCompletedByTheNextStart) {
    const fs::path res = ProgramFolder() / "res";
    ASSERT_NO_FATAL_FAILURE(Launch(Program::Brisling));
    // Killed as soon as its copy of the shipped tree is in place: it is
    // unpacking the catalogue, or about to.
    const auto limit = std::chrono::steady_clock::now() + 90s;
    while (!fs::exists(res) && Running() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    KillNow();
    ASSERT_TRUE(fs::exists(res)) << "the first start made no program folder:\n" << Stderr();

    // What a crash of the system leaves of files that were never flushed:
    // some are gone, some empty.
    std::error_code ec;
    fs::resize_file(res / "Language" / "lan_en.ini", 0, ec);
    fs::resize_file(res / "MouseDock" / "PUBG.json", 0, ec);
    fs::remove(res / "Home" / "Home.json", ec);
    fs::resize_file(res / "Home" / "Icons" / "Ndevice.json", 0, ec);
    for (const auto& file : fs::directory_iterator(res / "Home" / "Icons", ec))
        if (file.path().extension() == ".png") {
            fs::remove(file.path(), ec);
            break;
        }

    ASSERT_NO_FATAL_FAILURE(Start(Program::Brisling));
    ASSERT_TRUE(WaitFor([&](const UiTree& t) { return !t.TileOf(MainClass(), "VX4").empty(); }))
        << "the device bar shows no VX4";
    ASSERT_TRUE(WaitFor([&] { return !IniValue("res/Set.ini", "Device", "curDeviceID").empty(); }))
        << "the selection was not remembered";
    Screenshot("first-start-completed.png");
    EXPECT_EQ(Stop(), 0);

    // Every shipped file as shipped.
    const fs::path shipped = fs::path(SOURCE_ROOT) / "res";
    int compared = 0;
    for (const auto& file : fs::recursive_directory_iterator(shipped)) {
        if (!file.is_regular_file())
            continue;
        const fs::path relative = file.path().lexically_relative(shipped);
        if (kWrittenByTheProgram.count(relative.string()))
            continue;
        EXPECT_EQ(Bytes(res / relative), Bytes(file.path())) << relative;
        ++compared;
    }
    EXPECT_GT(compared, 100);
    // Every picture and the catalogue as the archive holds them.
    const fs::path reference = Root() / "catalogue";
    ASSERT_NO_FATAL_FAILURE(UnpackShippedCatalogue(reference));
    int pictures = 0;
    for (const auto& file : fs::directory_iterator(reference)) {
        EXPECT_EQ(Bytes(res / "Home" / "Icons" / file.path().filename()), Bytes(file.path()))
            << file.path().filename();
        ++pictures;
    }
    EXPECT_GT(pictures, 10);
}

} // namespace
