// The update check's files: the updater's VersionInfo.json (and the address
// made from it), the server's reply to the check, the program's
// Version/LocalVersion.json and the downloaded SeverVersion.json (and the
// version line shown from them).
#include "FuzzScratch.h"
#include "FuzzTargets.h"

#include "platform/win/Text.h"
#include "shell/UpdateCheck.h"
#include "shell/VersionFiles.h"

namespace fuzztargets {

namespace {

void VersionInfoFile(std::string_view text) {
    if (const auto info = ReadVersionInfo(WriteScratch("VersionInfo.json", text)))
        (void)UpdateRequestUrl(*info);
}

void ServerReply(std::string_view body) {
    for (long status : {200L, 404L})
        (void)ReplyReportsUpdate(status, std::string(body));
}

void LocalAndServerVersions(std::string_view text) {
    const auto local = ReadLocalVersion(WriteScratch("Version/LocalVersion.json", text));
    const auto latest = ReadMaxVersion(WriteScratch("SeverVersion.json", text));
    (void)FormatVersionLine(L"Current version %s, latest version: %s",
                            win::Utf8ToWide(local ? local->CurVersion : std::string()),
                            win::Utf8ToWide(latest.value_or(std::string())));
}

} // namespace

int UpdateFiles(const std::uint8_t* data, std::size_t size) {
    const Input input = SplitInput(data, size);
    switch (input.choice % 3) {
    case 0:
        VersionInfoFile(input.file);
        break;
    case 1:
        ServerReply(input.file);
        break;
    default:
        LocalAndServerVersions(input.file);
        break;
    }
    ClearScratch();
    return 0;
}

} // namespace fuzztargets
