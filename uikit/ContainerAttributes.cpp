/*
 * Turns a layout document into the container's name, size and four image names, plus one attribute
 * object per "Controlinfo" entry. CreateControlAttributes builds each of these objects and the
 * object's own Parse fills it. Apply then finds the container control by name, replaces its
 * background and passes the three sheet paths to every entry. Image names become paths by
 * prefixing the folder that SetImageFolder stored, so that call must come before Apply to take
 * effect. Each Parse appends to m_attributes, so parsing twice also keeps the first document's
 * entries.
 */
#include "uikit/ContainerAttributes.h"

#include "platform/dui/core/Control.h"
#include "platform/win/Debug.h"
#include "platform/win/JsonNumber.h"
#include "platform/win/JsonParse.h"
#include "platform/win/Text.h"
#include "uikit/ControlAttributesFactory.h"

#include <stdexcept>

using DuiLib::CControlUI;
using DuiLib::CDuiString;
using DuiLib::CPaintManagerUI;

namespace {

CDuiString WideText(const std::string& text) {
    return CDuiString(win::Utf8ToWide(text));
}

std::string ReadInfoText(const LayoutJson& info, const char* key) {
    const auto it = info.find(key);
    if (it == info.end())
        throw std::runtime_error(std::string("\"Containerinfo\" has no \"") + key + "\"");
    if (!it->is_string())
        throw std::runtime_error(std::string("\"Containerinfo\".\"") + key + "\" must be a string");
    return it->get<std::string>();
}

// The integer test comes first, so 12.5 is refused as "must be an integer" before any range check.
// An empty result from CheckedJsonNumber, such as for 3000000000, is reported as out of range.
std::int32_t ReadInt(const LayoutJson& info, const char* key) {
    const auto it = info.find(key);
    if (it == info.end())
        throw std::runtime_error(std::string("\"Containerinfo\" has no \"") + key + "\"");
    if (!it->is_number_integer())
        throw std::runtime_error(std::string("\"Containerinfo\".\"") + key + "\" must be an integer");
    const auto value = win::CheckedJsonNumber<std::int32_t>(*it);
    if (!value)
        throw std::runtime_error(std::string("\"Containerinfo\".\"") + key + "\" is out of range");
    return *value;
}

// An image name of the file: empty, or one plain file name.
std::string ReadImageName(const LayoutJson& info, const char* key) {
    std::string name = ReadInfoText(info, key);
    // Slashes would leave the image folder, and quotes are refused because sheet names end up
    // inside file='...' in SheetImage. "bg.png" passes, "../bg.png" fails on '/', and an empty
    // name passes and means no image.
    const bool bad = name.find_first_of("/\\'\"") != std::string::npos || name == "." || name == "..";
    if (bad)
        throw std::runtime_error(std::string("\"Containerinfo\".\"") + key +
                                 "\" must be a plain file name: \"" + name + "\"");
    return name;
}

} // namespace

CContainerAttributes::CContainerAttributes() = default;
CContainerAttributes::~CContainerAttributes() = default;

void CContainerAttributes::Parse(const nlohmann::json& root) {
    // Objects of this kind of document are sorted by key; their values keep
    // that order.
    std::string error;
    // Dumping and parsing again turns the plain json into a LayoutJson. When the dump fails the
    // parse is skipped and error keeps the dump's message.
    const auto text = win::DumpJsonText(root, 0, &error);
    const auto ordered = text ? win::ParseJsonText<LayoutJson>(*text, &error) : std::nullopt;
    if (!ordered) {
        win::OutputDebugStringA("layout: " + error + "\n");
        return;
    }
    Parse(*ordered);
}

void CContainerAttributes::Parse(const LayoutJson& root) {
    try {
        if (!root.is_object())
            throw std::runtime_error("a layout file holds one object");
        const auto info = root.find("Containerinfo");
        if (info == root.end())
            throw std::runtime_error("no \"Containerinfo\"");
        if (!info->is_object())
            throw std::runtime_error("\"Containerinfo\" must be an object");
        ParseContainer(*info);
        const auto list = root.find("Controlinfo");
        if (list == root.end())
            throw std::runtime_error("no \"Controlinfo\"");
        if (!list->is_array() && !list->is_object())
            throw std::runtime_error("\"Controlinfo\" must be an array");
        for (const auto& entry : *list) {
            auto attributes = CreateControlAttributes(entry);
            // The entry's Parse reports its own errors, so an entry with a bad field is still
            // appended with the fields read before it.
            attributes->Parse(entry);
            m_attributes.push_back(std::move(attributes));
        }
    } catch (const std::exception& error) {
        win::OutputDebugStringA(std::string("layout: ") + error.what() + "\n");
    }
}

void CContainerAttributes::ParseContainer(const LayoutJson& info) {
    m_containname = ReadInfoText(info, "containname");
    m_width = ReadInt(info, "width");
    m_height = ReadInt(info, "height");
    m_bkimage = ReadImageName(info, "bkimage");
    // This is set only after bkimage was read: if the name, size or background fails, Apply leaves
    // the container's background alone. A bad overimage still leaves normalimage set.
    m_bkimageRead = true;
    m_normalimage = ReadImageName(info, "normalimage");
    m_overimage = ReadImageName(info, "overimage");
    m_downimage = ReadImageName(info, "downimage");
}

void CContainerAttributes::SetImageFolder(const CDuiString& folder) {
    m_imageFolder = folder.str();
    // Only a non-empty folder gets a trailing '/'. "C:/ui" becomes "C:/ui/", so
    // ImagePath("bg.png") gives "C:/ui/bg.png", and an empty folder leaves names bare.
    if (!m_imageFolder.empty() && m_imageFolder.back() != L'/')
        m_imageFolder += L'/';
}

CDuiString CContainerAttributes::ImagePath(const std::string& name) const {
    // An empty name yields an empty text rather than the folder alone, so entries see an empty
    // normal sheet and skip dressing.
    if (name.empty())
        return CDuiString();
    return CDuiString(m_imageFolder + win::Utf8ToWide(name));
}

bool CContainerAttributes::Apply(CPaintManagerUI* pm) {
    CControlUI* container = pm ? pm->FindControl(GetContainName()) : nullptr;
    if (!container) {
        win::OutputDebugString(L"背景图片设置异常 未找到控件\n");
        return false;
    }
    if (m_bkimageRead) {
        const CDuiString current = container->GetBkImage();
        // The old background is dropped from the cache first, so a file changed under the same
        // name is read again.
        if (!current.IsEmpty())
            RemoveCachedImage(pm, current);
        container->SetAttribute(L"bkimage", ImagePath(m_bkimage));
    }
    const CDuiString normal = ImagePath(m_normalimage);
    const CDuiString over = ImagePath(m_overimage);
    const CDuiString down = ImagePath(m_downimage);
    // The entries' results are ignored: an entry whose control is missing does not make Apply
    // fail.
    for (auto& attributes : m_attributes)
        attributes->ApplyWithImages(pm, normal, over, down);
    return true;
}

std::vector<CDuiString> CContainerAttributes::GetCtrlNames() const {
    std::vector<CDuiString> names;
    names.reserve(m_attributes.size());
    // Entries whose name could not be read are listed too, with an empty name.
    for (const auto& attributes : m_attributes)
        names.push_back(attributes->GetCtrlName());
    return names;
}

CDuiString CContainerAttributes::GetContainName() const {
    return WideText(m_containname);
}
