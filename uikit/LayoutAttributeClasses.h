// Wrenfold's attribute classes of layout files, chosen by an entry's
// "type": "button" CButtonAttributes, "label" CLabelAttributes, "slider"
// SliderAttributes and "optver" VerExAuttributes (a CVerticalLayoutExUI
// used as a switch option with a value and a colour field). Every class
// positions its control; images are cut from the container's three sheets
// at the control's own rectangle.
#pragma once

#include "uikit/ControlAttributes.h"

// The common start of every apply: the control of the entry's name (null
// when the paint manager has none) with its "pos" set when the entry has one.
class CPositionedAttributes : public CControlAttributes {
public:
    // Wrenfold's classes have one apply; both slots run it.
    bool ApplyToControl(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& normalSheet,
                        const DuiLib::CDuiString& overSheet, const DuiLib::CDuiString& downSheet) override {
        return ApplyWithImages(pm, normalSheet, overSheet, downSheet);
    }

protected:
    DuiLib::CControlUI* FindAndPlace(DuiLib::CPaintManagerUI* pm) const;
};

// normalimage, hotimage and pushedimage from the three sheets, then the
// visibility; with no normal sheet only the position.
class CButtonAttributes : public CPositionedAttributes {
public:
    bool ApplyWithImages(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& normalSheet,
                         const DuiLib::CDuiString& overSheet, const DuiLib::CDuiString& downSheet) override;
};

// bkimage from the normal sheet, then the visibility; with no normal sheet
// only the position.
class CLabelAttributes : public CPositionedAttributes {
public:
    bool ApplyWithImages(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& normalSheet,
                         const DuiLib::CDuiString& overSheet, const DuiLib::CDuiString& downSheet) override;
};

// Reads "ctrlname", "thumbimage" and "pos" (no visibility); applies only the
// position: the skin keeps the thumb and the visibility.
class SliderAttributes : public CPositionedAttributes {
public:
    void Parse(const LayoutJson& entry) override;
    bool ApplyWithImages(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& normalSheet,
                         const DuiLib::CDuiString& overSheet, const DuiLib::CDuiString& downSheet) override;
    const std::string& GetThumbImage() const { return m_thumbimage; }

private:
    std::string m_thumbimage;
};

// The four images of the option from the sheets (also with an empty normal
// sheet), the switch child dressed from a fixed part of the sheets and the
// value and colour children at fixed places. A missing child is skipped.
class VerExAuttributes : public CPositionedAttributes {
public:
    bool ApplyWithImages(DuiLib::CPaintManagerUI* pm, const DuiLib::CDuiString& normalSheet,
                         const DuiLib::CDuiString& overSheet, const DuiLib::CDuiString& downSheet) override;
};

// Registers the four classes with the layout loader (Wrenfold's start).
void RegisterLayoutAttributeClasses();
