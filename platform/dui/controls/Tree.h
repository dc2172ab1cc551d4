// Trees: CTreeViewUI is a list whose rows are CTreeNodeUI. A node shows an
// indent, a folder button (expands and collapses its children), an optional
// check box and its text; child nodes are rows of the same view placed after
// their parent. A double click on a node sends "treeitemdbclick".
//
// A node may be made without its row (a row maker given at construction):
// it then holds its place, height, tag, user data and item text, and its
// row (indent, folder button, check box, item button and whatever the
// maker adds, such as a skin's) is made the first time the node is laid
// out in view or one of the row's parts is asked for. A view of thousands
// of nodes so makes the rows it shows, not all of them.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dui/controls/Button.h"
#include "platform/dui/controls/List.h"

namespace DuiLib {

class CTreeViewUI;

class CTreeNodeUI : public CListContainerElementUI {
public:
    using RowMaker = std::function<void(CTreeNodeUI&)>;

    explicit CTreeNodeUI(CTreeNodeUI* parentNode = nullptr);
    // A node whose row is made when first needed: its parts, then `make`
    // (which may apply a skin to the node), then what was set on the node
    // meanwhile (item text, folder button, selection). Give it the height
    // its row will have.
    explicit CTreeNodeUI(RowMaker make);
    ~CTreeNodeUI() override;
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    void DoEvent(TEventUI& event) override;
    void SetVisible(bool visible = true) override;
    bool Select(bool select = true, bool triggerEvent = true) override;
    // Laying a node out makes its row.
    void SetPos(RECT rc, bool needInvalidate = true) override;
    // A node added to a node becomes its child node; other controls go
    // into the node's row.
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;

    bool AddChildNode(CTreeNodeUI* node);
    bool AddChildNodeAt(CTreeNodeUI* node, int index);
    // Appends the nodes (each with its subtree) as the last children, their
    // rows added to the view at once.
    bool AddChildNodes(std::vector<CTreeNodeUI*> nodes);
    bool RemoveChildNode(CTreeNodeUI* node);
    int GetCountChild() const { return static_cast<int>(m_children.size()); }
    CTreeNodeUI* GetChildNode(int index) const;
    bool IsHasChild() const { return !m_children.empty(); }
    CTreeNodeUI* GetParentNode() const { return m_pParentNode; }
    void SetParentNode(CTreeNodeUI* node) { m_pParentNode = node; }
    CTreeViewUI* GetTreeView() const { return m_pTreeView; }
    void SetTreeView(CTreeViewUI* view);
    int GetTreeLevel() const;
    // The last node of this node's subtree (itself without children).
    CTreeNodeUI* GetLastDescendant();

    void SetItemText(LPCTSTR text);
    CDuiString GetItemText() const;
    void SetItemTextColor(DWORD color);
    void SetVisibleFolderBtn(bool visible);
    bool GetVisibleFolderBtn() const;
    void SetVisibleCheckBtn(bool visible);
    bool GetVisibleCheckBtn() const;
    bool IsExpanded() const override { return m_bExpanded; }
    // Expanding first makes the children a child maker was left for.
    bool Expand(bool expand = true) override;
    // Children made when first needed: `make` adds them the first time the
    // node is expanded or MakeChildren is called, and is then dropped.
    // The node shows its folder button as for children it has.
    void SetChildMaker(std::function<void(CTreeNodeUI&)> make);
    bool HasChildMaker() const { return static_cast<bool>(m_childMaker); }
    void MakeChildren();
    // Shown while every ancestor is expanded.
    bool IsShownByAncestors() const;
    bool IsUserVisible() const { return m_bUserVisible; }

    // Whether the node's row is made; MakeRow makes it now.
    bool HasRow() const { return m_bRowMade; }
    void MakeRow();

    // The row's parts (asking for one makes the row).
    CHorizontalLayoutUI* GetTreeNodeHoriznotal();
    CCheckBoxUI* GetFolderButton();
    CLabelUI* GetDottedLine();
    CCheckBoxUI* GetCheckBox();
    COptionUI* GetItemButton();

    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

private:
    void MakeParts();
    void UpdateIndent();
    // This node's row only (its children keep theirs).
    void UpdateOwnIndent();
    void ShowFolderButton();

    CTreeNodeUI* m_pParentNode = nullptr;
    CTreeViewUI* m_pTreeView = nullptr;
    std::vector<CTreeNodeUI*> m_children;
    std::function<void(CTreeNodeUI&)> m_childMaker;
    RowMaker m_rowMaker;
    bool m_bRowMade = false;
    // The item text set while the row was not made.
    std::optional<CDuiString> m_pendingText;
    CHorizontalLayoutUI* m_pHoriz = nullptr;
    CCheckBoxUI* m_pFolderButton = nullptr;
    CLabelUI* m_pDottedLine = nullptr;
    CCheckBoxUI* m_pCheckBox = nullptr;
    COptionUI* m_pItemButton = nullptr;
    bool m_bVisibleFolderBtn = true;
    bool m_bUserVisible = true;
    bool m_bBuilding = true;
};

class CTreeViewUI : public CListUI {
public:
    CTreeViewUI();
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    // Adding a node adds its subtree after it; removing removes the subtree.
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control, bool doNotDestroy = false) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
    void RemoveAll() override;
    // Inserts the node among its parent's rows at its place among the
    // parent's children (used by nodes).
    bool InsertNode(CTreeNodeUI* node);
    // The same for nodes that follow each other among one parent's
    // children, their rows added at once.
    bool InsertNodes(const std::vector<CTreeNodeUI*>& nodes);
    // Shows or hides the rows of a node's subtree after an expand change.
    void UpdateSubtree(CTreeNodeUI* node);
    int GetItemIndex(CControlUI* control) const override { return CListUI::GetItemIndex(control); }

    void SetVisibleFolderBtn(bool visible) { m_bVisibleFolderBtn = visible; }
    bool GetVisibleFolderBtn() const { return m_bVisibleFolderBtn; }
    void SetItemIndent(int indent) { m_nIndent = indent; }
    int GetItemIndent() const { return m_nIndent; }
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

private:
    // Adds the rows of the nodes (each followed by its subtree) at `index`.
    bool AddNodeRows(const std::vector<CTreeNodeUI*>& nodes, int index);
    // Shows or hides the rows below a node as its ancestors are expanded.
    static void ShowSubtree(CTreeNodeUI* node);

    bool m_bVisibleFolderBtn = true;
    int m_nIndent = 16;
};

} // namespace DuiLib
