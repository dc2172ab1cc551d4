// One control's entry of a layout JSON file: name, rectangle, visibility,
// mouse-enable state, and how the entry dresses its control with images
// cut from the container's sheet images. CControlAttributes is the shared
// base (reading and getters); COptionAttributes is the class for every
// control type. Wrenfold's further classes derive from the base and are
// chosen by the entry's "type" (ControlAttributesFactory.h).
#pragma once

#include "platform/dui/core/PaintManager.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>

// Layout files keep their member order.
using LayoutJson = nlohmann::ordered_json;

class CControlAttributes {
public:
    CControlAttributes() = default;
    virtual ~CControlAttributes() = default;
    CControlAttributes(const CControlAttributes&) = delete;
    CControlAttributes& operator=(const CControlAttributes&) = delete;

    // Reads one "Controlinfo" entry. An error ends the reading of the entry
    // (reported, see ReportEntryError); the fields read so far stay.
    virtual void Parse(const LayoutJson& entry);
    virtual DuiLib::CDuiString GetCtrlName() const;
    // Applies the entry to its control with the container's sheets (the
    // image files for the normal, hover and pressed/selected states); false
    // when the paint manager has no control of that name.
    virtual bool ApplyWithImages(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& normalSheet,
                                 const DuiLib::CDuiString& overSheet,
                                 const DuiLib::CDuiString& downSheet) = 0;
    // The same without choosing the images by the control's class.
    virtual bool ApplyToControl(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& normalSheet,
                                const DuiLib::CDuiString& overSheet, const DuiLib::CDuiString& downSheet) = 0;

    // Markers of absent keys.
    static constexpr const char* kVisNoChange = "VisNoChange";
    static constexpr const char* kNoEnable = "NoEnable";
    static constexpr const char* kPosNotExist = "PosNotExist";
    static constexpr const char* kPosExist = "PosExist";

protected:
    // The reading steps; each throws std::exception with a clear text.
    void ReadCtrlName(const LayoutJson& entry);
    void ReadVisible(const LayoutJson& entry);
    void ReadMouseEnable(const LayoutJson& entry);
    // "pos" [x, y, w, h]: four integers whose right and bottom edges fit.
    // Optional: a missing "pos" stores kPosNotExist; required: it throws.
    void ReadPos(const LayoutJson& entry, bool required);
    void ReportEntryError(const char* what) const;

    // True only when "pos" was read: an entry whose reading ended before its
    // "pos" does not move its control.
    bool IsPositioned() const { return m_posMarker == kPosExist; }
    // Visibility and mouse state are applied only when they were read (an
    // entry whose reading ended earlier leaves them as the skin has them).
    void ApplyPosition(DuiLib::CControlUI* control) const;
    void ApplyVisible(DuiLib::CControlUI* control) const;
    void ApplyMouseEnable(DuiLib::CControlUI* control) const;
    // "file='<sheet>' source='l,t,r,b'" with the entry's rectangle.
    DuiLib::CDuiString SheetImage(const DuiLib::CDuiString& sheet) const;

    std::string m_ctrlname;
    std::array<std::int32_t, 4> m_rect{}; // left, top, right, bottom
    std::string m_visible;
    std::string m_mouseEnable;
    std::string m_posMarker;
    bool m_visibleRead = false;
    bool m_mouseEnableRead = false;
};

class COptionAttributes : public CControlAttributes {
public:
    bool ApplyWithImages(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& normalSheet,
                         const DuiLib::CDuiString& overSheet, const DuiLib::CDuiString& downSheet) override;
    bool ApplyToControl(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& normalSheet,
                        const DuiLib::CDuiString& overSheet, const DuiLib::CDuiString& downSheet) override;
    // The image text set last (the normal state's), empty before any.
    const DuiLib::CDuiString& GetLastImage() const { return m_sImage; }

private:
    void DressByClass(DuiLib::CPaintManagerUI* pm, DuiLib::CControlUI* control,
                      const DuiLib::CDuiString& normalSheet, const DuiLib::CDuiString& overSheet,
                      const DuiLib::CDuiString& downSheet);
    void DressAllStates(DuiLib::CControlUI* control, const DuiLib::CDuiString& normalSheet,
                        const DuiLib::CDuiString& overSheet, const DuiLib::CDuiString& downSheet);

    DuiLib::CDuiString m_sImage;
};

// Drops an image from the paint manager's cache so that a changed file is
// read again: the name after "file='" up to the next "'", or the whole text
// when it has no "file="; an empty name drops nothing.
void RemoveCachedImage(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& image);
