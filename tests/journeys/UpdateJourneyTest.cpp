// Wrenfold's start-up asks the update server and starts the updater
// beside the program when the server names a newer version; with no newer
// version only the settings' red point stays away and nothing starts. The
// server is a local HTTP server of the test.
#include "journeys/JourneyTestNames.h"

#include "support/LocalHttpServer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using testsupport::LocalHttpServer;

class UpdateJourney : public Journey {
protected:
    // VersionInfo.json naming the test's server, and an updater that leaves
    // a mark in the program folder when it runs.
    void ShipUpdater(const std::string& base) {
        WriteProgramFile("AutoUpdate/res/version/VersionInfo.json",
                         R"({"product_name":"wrenfold","version":"1.0.0","update_url":")" + server.Url(base) +
                             "\"}");
        WriteProgramFile("AutoUpdate/AutoUpdate", "#!/bin/sh\necho started > \"" + Mark().string() + "\"\n");
        fs::permissions(ProgramFolder() / "AutoUpdate/AutoUpdate", fs::perms::owner_exec,
                        fs::perm_options::add);
    }
    fs::path Mark() const { return ProgramFolder() / "updater-ran"; }
    LocalHttpServer server;
};

TEST_F(UpdateJourney, WrenfoldStartsTheUpdaterWhenTheServerNamesANewerVersion) {
    server.Set("/api/wrenfold/1.0.0",
               LocalHttpServer::Reply::Body(200, R"({"code":200,"data":{"total":1}})"));
    ShipUpdater("/api/");
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    EXPECT_TRUE(WaitFor([&] { return fs::exists(Mark()); })) << "the updater did not start";
    ASSERT_TRUE(WaitFor([&](const UiTree& t) {
        const journey::UiWindow* main = t.Window(MainClass());
        return main && main->Find("mainwnd_red_point");
    })) << "no red point";
    EXPECT_EQ(IniValue("res/Set.ini", "Set", "isUpdate"), "1");
    EXPECT_EQ(Stop(), 0);
}

TEST_F(UpdateJourney, WrenfoldStartsNoUpdaterWithoutANewerVersion) {
    server.Set("/same/wrenfold/1.0.0",
               LocalHttpServer::Reply::Body(200, R"({"code":200,"data":{"total":0}})"));
    ShipUpdater("/same/");
    // The last start found a newer version; this one finds none.
    std::ifstream shipped(fs::path(SOURCE_ROOT) / "res-wrenfold" / "Set.ini");
    std::string ini((std::istreambuf_iterator<char>(shipped)), std::istreambuf_iterator<char>());
    const std::size_t at = ini.find("isUpdate=0");
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, 10, "isUpdate=1");
    WriteProgramFile("res/Set.ini", ini);
    ASSERT_NO_FATAL_FAILURE(Start(Program::Wrenfold));
    // The answer is in once Set.ini says so.
    ASSERT_TRUE(WaitFor([&] { return IniValue("res/Set.ini", "Set", "isUpdate") == "0"; }));
    EXPECT_FALSE(Tree().Window(MainClass())->Find("mainwnd_red_point"));
    EXPECT_EQ(Stop(), 0);
    EXPECT_FALSE(fs::exists(Mark()));
}

} // namespace
