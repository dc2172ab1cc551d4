// CProgressUI (value between min and max shown by the fore image) and
// CSliderUI (a thumb dragged along it: "movevaluechanged" while the value
// moves under the pointer, "valuechanged" on release or a click on the track).
#pragma once

#include "platform/dui/controls/Label.h"
#include "platform/dui/core/StateImages.h"

namespace DuiLib {

class CProgressUI : public CLabelUI {
public:
    CProgressUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    bool IsHorizontal() const { return m_bHorizontal; }
    void SetHorizontal(bool horizontal = true);
    int GetMinValue() const { return m_nMin; }
    void SetMinValue(int min);
    int GetMaxValue() const { return m_nMax; }
    void SetMaxValue(int max);
    int GetValue() const { return m_nValue; }
    void SetValue(int value);
    CDuiString GetForeImage() const { return m_sForeImage; }
    void SetForeImage(LPCTSTR image);
    void SetForeColor(DWORD color) {
        m_dwForeColor = color;
        Invalidate();
    }

    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintStatusImage(HDC hDC) override;

protected:
    // The part of the control that shows the value.
    RECT ValueRect() const;

    bool m_bHorizontal = true;
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nValue = 0;
    DWORD m_dwForeColor = 0;
};

class CSliderUI : public CProgressUI {
public:
    CSliderUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;
    UINT GetControlFlags() const override;
    void SetEnabled(bool enable = true) override;

    int GetChangeStep() const { return m_nStep; }
    void SetChangeStep(int step) { m_nStep = step; }
    SIZE GetThumbSize() const { return m_szThumb; }
    void SetThumbSize(SIZE size);
    RECT GetThumbRect() const;
    CDuiString GetThumbImage() const { return m_thumbImages.normal; }
    void SetThumbImage(LPCTSTR image);
    CDuiString GetThumbHotImage() const { return m_thumbImages.hot; }
    void SetThumbHotImage(LPCTSTR image);
    CDuiString GetThumbPushedImage() const { return m_thumbImages.pushed; }
    void SetThumbPushedImage(LPCTSTR image);
    void SetCanSendMove(bool send) { m_bSendMove = send; }
    bool GetCanSendMove() const { return m_bSendMove; }

    void DoEvent(TEventUI& event) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;
    void PaintStatusImage(HDC hDC) override;

private:
    int ValueAt(POINT pt) const;
    // Takes the thumb image attributes ("thumbimage", "thumbhotimage", ...).
    bool SetThumbAttribute(LPCTSTR name, LPCTSTR value);

    int m_nStep = 1;
    SIZE m_szThumb{10, 10};
    UINT m_uButtonState = 0;
    bool m_bSendMove = true;
    CStateImages m_thumbImages{L"thumb"};
};

} // namespace DuiLib
