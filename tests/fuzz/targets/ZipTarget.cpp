// The device-icon archive as the device list unpacks it: opened with the
// catalogue password, every entry listed and extracted, the catalogue read.
#include "FuzzScratch.h"
#include "FuzzTargets.h"

#include "device/DeviceCatalogue.h"
#include "device/ZipArchive.h"
#include "platform/win/Text.h"

namespace fuzztargets {

int IconArchive(const std::uint8_t* data, std::size_t size) {
    const auto archive =
        WriteScratch("Ndevice.zip", std::string_view(reinterpret_cast<const char*>(data), size));
    const auto root = ScratchFolder() / "Icons";
    std::filesystem::create_directories(root);
    if (HZIP zip = OpenZipFile(archive, CatalogueArchivePassword())) {
        SetUnzipBaseDir(zip.get(), win::Utf8ToWide(root.string()));
        ZipEntry whole;
        GetZipItem(zip.get(), -1, &whole);
        for (int i = 0; i < whole.index; ++i) {
            ZipEntry entry;
            if (GetZipItem(zip.get(), i, &entry) == kZipOk)
                UnzipItem(zip.get(), i, entry.name);
        }
        CloseZipFile(zip);
        std::string error;
        ReadDeviceCatalogue(root / "Ndevice.json", &error);
    }
    ClearScratch();
    return 0;
}

} // namespace fuzztargets
