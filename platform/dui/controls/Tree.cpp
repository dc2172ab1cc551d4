/*
 * Implements tree nodes and the tree view. A node is a list row whose content is a horizontal
 * layout holding an indent line, a folder button, a check box and an item button. A node built
 * with a RowMaker makes that content only when first needed: at SetPos, an attribute, a part
 * getter or an added control. Each node keeps its own list of child nodes. In a view, node rows
 * are placed so that each node is followed by its subtree, and a node's row shows only while every
 * ancestor is expanded. Adding children to a node already in a view calls InsertNode(s). Removing
 * a node from the view removes its subtree's rows first. Children can also come from a child maker
 * that runs on the first expand.
 */
#include "platform/dui/controls/Tree.h"

#include "platform/dui/core/Attributes.h"
#include "platform/dui/core/ControlFactory.h"
#include "platform/dui/core/PaintManager.h"
#include "platform/win/Text.h"

#include <algorithm>
#include <utility>

namespace DuiLib {
namespace {
// The folder button expands or collapses its node instead of notifying.
class CTreeFolderButtonUI : public CCheckBoxUI {
public:
    explicit CTreeFolderButtonUI(CTreeNodeUI* node) : m_node(node) {}
    // The node toggles only when the button's own activation succeeds.
    bool Activate() override {
        if (!CControlUI::Activate())
            return false;
        m_node->Expand(!m_node->IsExpanded());
        return true;
    }

private:
    // The node the button belongs to; the button does not own it.
    CTreeNodeUI* m_node;
};
} // namespace

const ControlTag<CTreeViewUI> kTreeViewTag(L"TreeView");
const ControlTag<CTreeNodeUI> kTreeNodeTag(L"TreeNode");

CTreeNodeUI::CTreeNodeUI(CTreeNodeUI* parentNode) : m_pParentNode(parentNode) {
    // Nodes start expanded and 22 high.
    m_bExpanded = true;
    SetFixedHeight(22);
    MakeParts();
}

// No parts are made here; the row waits for MakeRow.
CTreeNodeUI::CTreeNodeUI(RowMaker make) : m_rowMaker(std::move(make)) {
    m_bExpanded = true;
    SetFixedHeight(22);
}

void CTreeNodeUI::MakeParts() {
    // Set first, so that part getters reached while building do not re-enter MakeRow.
    m_bRowMade = true;
    // While building, AddAt sends the layout to the row container itself rather than into
    // m_pHoriz, which would be adding the layout to itself.
    m_bBuilding = true;
    m_pHoriz = new CHorizontalLayoutUI;
    m_pDottedLine = new CLabelUI;
    m_pFolderButton = new CTreeFolderButtonUI(this);
    m_pCheckBox = new CCheckBoxUI;
    m_pItemButton = new COptionUI;
    m_pDottedLine->SetVisible(false);
    m_pDottedLine->SetMouseEnabled(false);
    m_pFolderButton->SetFixedWidth(16);
    m_pFolderButton->SetVisible(false);
    // The folder button is checked while the node is expanded, as nodes start.
    m_pFolderButton->Selected(true, false);
    m_pCheckBox->SetFixedWidth(16);
    m_pCheckBox->SetVisible(false);
    // The item button takes no mouse input, so presses reach the row.
    m_pItemButton->SetMouseEnabled(false);
    m_pItemButton->SetTextStyle(DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    m_pHoriz->Add(m_pDottedLine);
    m_pHoriz->Add(m_pFolderButton);
    m_pHoriz->Add(m_pCheckBox);
    m_pHoriz->Add(m_pItemButton);
    CListContainerElementUI::AddAt(m_pHoriz, 0);
    m_bBuilding = false;
}

void CTreeNodeUI::MakeRow() {
    if (m_bRowMade)
        return;
    MakeParts();
    // Dropped before it runs: what it sets on the node finds the row made.
    if (const RowMaker make = std::exchange(m_rowMaker, nullptr))
        make(*this);
    // What was set on the node while it had no row.
    if (m_pendingText)
        m_pItemButton->SetText(*std::exchange(m_pendingText, std::nullopt));
    // Expansion, selection, folder button and indent may have changed while there was no row, so
    // they are applied to the new parts.
    m_pFolderButton->Selected(m_bExpanded, false);
    m_pItemButton->Selected(IsSelected(), false);
    ShowFolderButton();
    UpdateOwnIndent();
}

CTreeNodeUI::~CTreeNodeUI() {
    // Child nodes are rows of the view (deleted by it) or, outside a view,
    // owned by this node.
    if (!m_pTreeView)
        for (CTreeNodeUI* child : m_children)
            delete child;
}

LPCTSTR CTreeNodeUI::GetClass() const {
    return L"TreeNodeUI";
}

LPVOID CTreeNodeUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"TreeNode"))
        return this;
    return CListContainerElementUI::GetInterface(name);
}

void CTreeNodeUI::DoEvent(TEventUI& event) {
    if (event.Type == UIEVENT_DBLCLICK) {
        if (IsEnabled() && m_pManager) {
            // A double click sends "treeitemdbclick" and skips the row's own double-click
            // handling.
            m_pManager->SendNotify(this, DUI_MSGTYPE_TREEITEMDBCLICK);
            Invalidate();
        }
        return;
    }
    CListContainerElementUI::DoEvent(event);
}

void CTreeNodeUI::SetVisible(bool visible) {
    // The wished visibility is kept so that expanding an ancestor can restore it. The row shows
    // only when that wish holds and every ancestor is expanded.
    m_bUserVisible = visible;
    CListContainerElementUI::SetVisible(visible && IsShownByAncestors());
}

bool CTreeNodeUI::Select(bool select, bool triggerEvent) {
    const bool r = CListContainerElementUI::Select(select, triggerEvent);
    // The item button mirrors the row's selection.
    if (m_bRowMade)
        m_pItemButton->Selected(IsSelected(), false);
    return r;
}

void CTreeNodeUI::SetPos(RECT rc, bool needInvalidate) {
    // A lazily built node gets its row when it is first laid out.
    MakeRow();
    CListContainerElementUI::SetPos(rc, needInvalidate);
}

bool CTreeNodeUI::Add(CControlUI* control) {
    // Nodes become child nodes; any other control goes into the row's horizontal layout.
    if (auto* node = static_cast<CTreeNodeUI*>(control ? control->GetInterface(L"TreeNode") : nullptr))
        return AddChildNode(node);
    MakeRow();
    return m_pHoriz->Add(control);
}

bool CTreeNodeUI::AddAt(CControlUI* control, int index) {
    if (auto* node = static_cast<CTreeNodeUI*>(control ? control->GetInterface(L"TreeNode") : nullptr))
        return AddChildNodeAt(node, index);
    if (m_bBuilding)
        return CListContainerElementUI::AddAt(control, index);
    MakeRow();
    return m_pHoriz->AddAt(control, index);
}

bool CTreeNodeUI::Remove(CControlUI* control, bool doNotDestroy) {
    // Outside a view the node deletes a removed child. In a view the child's row belongs to the
    // view.
    if (auto* node = static_cast<CTreeNodeUI*>(control ? control->GetInterface(L"TreeNode") : nullptr)) {
        if (!RemoveChildNode(node))
            return false;
        if (!doNotDestroy && !m_pTreeView)
            delete node;
        return true;
    }
    // Before the row is made there are no row controls to remove.
    return m_pHoriz ? m_pHoriz->Remove(control, doNotDestroy) : false;
}

bool CTreeNodeUI::AddChildNode(CTreeNodeUI* node) {
    return AddChildNodeAt(node, GetCountChild());
}

bool CTreeNodeUI::AddChildNodeAt(CTreeNodeUI* node, int index) {
    if (!node || node == this)
        return false;
    // The index is clamped: -5 gives 0, and 99 with 3 children gives 3.
    index = std::clamp(index, 0, GetCountChild());
    node->SetParentNode(this);
    const bool wasLeaf = m_children.empty();
    m_children.insert(m_children.begin() + index, node);
    ShowFolderButton();
    // A first child moves the folder button's room from the indent to the shown button, so the
    // node's own indent changes.
    if (wasLeaf)
        UpdateOwnIndent();
    node->UpdateIndent();
    // In a view the new child gets its row there.
    if (m_pTreeView)
        m_pTreeView->InsertNode(node);
    return true;
}

bool CTreeNodeUI::AddChildNodes(std::vector<CTreeNodeUI*> nodes) {
    // Null nodes and the node itself are dropped; the rest are appended and placed in the view by
    // one InsertNodes call.
    std::erase_if(nodes, [this](CTreeNodeUI* node) { return !node || node == this; });
    if (nodes.empty())
        return false;
    const bool wasLeaf = m_children.empty();
    for (CTreeNodeUI* node : nodes) {
        node->SetParentNode(this);
        m_children.push_back(node);
    }
    ShowFolderButton();
    if (wasLeaf)
        UpdateOwnIndent();
    for (CTreeNodeUI* node : nodes)
        node->UpdateIndent();
    if (m_pTreeView)
        m_pTreeView->InsertNodes(nodes);
    return true;
}

bool CTreeNodeUI::RemoveChildNode(CTreeNodeUI* node) {
    auto it = std::find(m_children.begin(), m_children.end(), node);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    node->SetParentNode(nullptr);
    // When its last child leaves, the node becomes a leaf again: the folder button hides and the
    // indent takes its room back.
    if (m_children.empty()) {
        ShowFolderButton();
        UpdateOwnIndent();
    }
    return true;
}

CTreeNodeUI* CTreeNodeUI::GetChildNode(int index) const {
    if (index < 0 || index >= GetCountChild())
        return nullptr;
    return m_children[static_cast<std::size_t>(index)];
}

void CTreeNodeUI::SetTreeView(CTreeViewUI* view) {
    m_pTreeView = view;
    if (view && !view->GetVisibleFolderBtn())
        SetVisibleFolderBtn(false);
    UpdateIndent();
}

int CTreeNodeUI::GetTreeLevel() const {
    // The level counts ancestors: a root node is level 0.
    int level = 0;
    for (CTreeNodeUI* p = m_pParentNode; p; p = p->GetParentNode())
        ++level;
    return level;
}

CTreeNodeUI* CTreeNodeUI::GetLastDescendant() {
    CTreeNodeUI* n = this;
    // The last descendant is reached by following last children until a leaf.
    while (n->IsHasChild())
        n = n->GetChildNode(n->GetCountChild() - 1);
    return n;
}

void CTreeNodeUI::UpdateIndent() {
    UpdateOwnIndent();
    for (CTreeNodeUI* c : m_children)
        c->UpdateIndent();
}

void CTreeNodeUI::UpdateOwnIndent() {
    if (!m_bRowMade)
        return; // worked out when the row is made
    // Outside a view the indent step is 16. Level 2, step 16, a leaf with a 16-wide folder button
    // and no padding: 32 + 16 = 48.
    const int indent = m_pTreeView ? m_pTreeView->GetItemIndent() : 16;
    int width = GetTreeLevel() * indent;
    // A node without children keeps its folder button's room, so the names
    // of one level line up and a child's starts one indent further in.
    if (m_bVisibleFolderBtn && !IsHasChild() && !HasChildMaker()) {
        const RECT pad = m_pFolderButton->GetPadding();
        width += m_pFolderButton->GetFixedWidth() + pad.left + pad.right;
    }
    // A zero width would make the line share the row, so it hides then.
    m_pDottedLine->SetFixedWidth(width);
    m_pDottedLine->SetVisible(width > 0);
}

void CTreeNodeUI::SetItemText(LPCTSTR text) {
    if (m_bRowMade)
        m_pItemButton->SetText(text);
    else
        m_pendingText = CDuiString(text);
}
CDuiString CTreeNodeUI::GetItemText() const {
    if (!m_bRowMade)
        return m_pendingText.value_or(CDuiString());
    return m_pItemButton->GetText();
}
void CTreeNodeUI::SetItemTextColor(DWORD color) {
    // GetItemButton makes the row first, so the colour is never left pending.
    GetItemButton()->SetTextColor(color);
}

void CTreeNodeUI::SetVisibleFolderBtn(bool visible) {
    m_bVisibleFolderBtn = visible;
    ShowFolderButton();
    UpdateOwnIndent();
}
bool CTreeNodeUI::GetVisibleFolderBtn() const {
    return m_bVisibleFolderBtn;
}
void CTreeNodeUI::SetVisibleCheckBtn(bool visible) {
    GetCheckBox()->SetVisible(visible);
}
bool CTreeNodeUI::GetVisibleCheckBtn() const {
    // Without a row the check box counts as hidden, and no row is made to ask.
    return m_bRowMade && m_pCheckBox->IsVisible();
}

// The folder button shows for children, made or left to a maker.
void CTreeNodeUI::ShowFolderButton() {
    if (m_bRowMade)
        m_pFolderButton->SetVisible(m_bVisibleFolderBtn && (IsHasChild() || HasChildMaker()));
}

CHorizontalLayoutUI* CTreeNodeUI::GetTreeNodeHoriznotal() {
    MakeRow();
    return m_pHoriz;
}
CCheckBoxUI* CTreeNodeUI::GetFolderButton() {
    MakeRow();
    return m_pFolderButton;
}
CLabelUI* CTreeNodeUI::GetDottedLine() {
    MakeRow();
    return m_pDottedLine;
}
CCheckBoxUI* CTreeNodeUI::GetCheckBox() {
    MakeRow();
    return m_pCheckBox;
}
COptionUI* CTreeNodeUI::GetItemButton() {
    MakeRow();
    return m_pItemButton;
}

void CTreeNodeUI::SetChildMaker(std::function<void(CTreeNodeUI&)> make) {
    m_childMaker = std::move(make);
    // A maker counts as children to come, so the folder button shows and the indent changes.
    if (m_childMaker) {
        ShowFolderButton();
        UpdateOwnIndent();
    }
}

void CTreeNodeUI::MakeChildren() {
    if (!m_childMaker)
        return;
    // Dropped before it runs: what it adds never calls it again.
    const auto make = std::move(m_childMaker);
    m_childMaker = nullptr;
    make(*this);
}

bool CTreeNodeUI::Expand(bool expand) {
    // Children made now come shown.
    m_bExpanded = expand;
    // Expanding runs the child maker, at most once.
    if (expand)
        MakeChildren();
    if (m_bRowMade)
        m_pFolderButton->Selected(expand, false);
    // The view re-shows or hides the subtree's rows and lays itself out again.
    if (m_pTreeView)
        m_pTreeView->UpdateSubtree(this);
    return true;
}

bool CTreeNodeUI::IsShownByAncestors() const {
    // A collapsed ancestor at any height hides the node.
    for (CTreeNodeUI* p = m_pParentNode; p; p = p->GetParentNode())
        if (!p->IsExpanded())
            return false;
    return true;
}

void CTreeNodeUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    // The row is made first because most of these attributes address its parts.
    MakeRow();
    std::wstring_view v = value ? value : L"";
    if (Is(name, L"text") || Is(name, L"itemtext"))
        SetItemText(value);
    else if (Is(name, L"folderattr")) {
        m_pFolderButton->ApplyAttributeList(value);
        UpdateOwnIndent();
    }
    else if (Is(name, L"checkboxattr"))
        m_pCheckBox->ApplyAttributeList(value);
    else if (Is(name, L"itemattr"))
        m_pItemButton->ApplyAttributeList(value);
    else if (Is(name, L"horizattr"))
        m_pHoriz->ApplyAttributeList(value);
    else if (Is(name, L"dotlineattr"))
        m_pDottedLine->ApplyAttributeList(value);
    else if (Is(name, L"visiblefolderbtn"))
        SetVisibleFolderBtn(ParseBool(v));
    else if (Is(name, L"visiblecheckbtn"))
        SetVisibleCheckBtn(ParseBool(v));
    else if (Is(name, L"expand"))
        Expand(ParseBool(v));
    else if (Is(name, L"textcolor")) {
        DWORD c = 0;
        if (ParseColor(v, c))
            SetItemTextColor(c);
    } else
        CListContainerElementUI::SetAttribute(name, value);
}

// --- CTreeViewUI ----------------------------------------------------------------

CTreeViewUI::CTreeViewUI() = default;

LPCTSTR CTreeViewUI::GetClass() const {
    return L"TreeViewUI";
}

LPVOID CTreeViewUI::GetInterface(LPCTSTR name) {
    if (Is(name, L"TreeView"))
        return this;
    return CListUI::GetInterface(name);
}

bool CTreeViewUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CTreeViewUI::AddAt(CControlUI* control, int index) {
    auto* node = static_cast<CTreeNodeUI*>(control ? control->GetInterface(L"TreeNode") : nullptr);
    if (!node)
        return CListUI::AddAt(control, index);
    return AddNodeRows({node}, index);
}

bool CTreeViewUI::AddNodeRows(const std::vector<CTreeNodeUI*>& nodes, int index) {
    // Each node is followed by its subtree.
    std::vector<CControlUI*> rows;
    std::vector<CTreeNodeUI*> stack;
    for (CTreeNodeUI* node : nodes) {
        stack.push_back(node);
        while (!stack.empty()) {
            CTreeNodeUI* n = stack.back();
            stack.pop_back();
            rows.push_back(n);
            for (int i = n->GetCountChild() - 1; i >= 0; --i)
                stack.push_back(n->GetChildNode(i));
        }
    }
    // A bad index adds nothing, and the nodes keep their visibility.
    if (index < 0 || index > GetCount())
        return false;
    // Only the new nodes' rows change; the others stay as they were. Shown
    // or hidden before they are rows, so that the view is laid out once.
    for (CTreeNodeUI* node : nodes) {
        // A node with a parent shows by its wish and its ancestors. Root nodes keep their
        // visibility as it is.
        if (node->GetParentNode())
            node->SetVisible(node->IsUserVisible());
        ShowSubtree(node);
    }
    if (!AddRowsAt(rows, index))
        return false;
    // Only once they are rows do nodes learn their view, which also updates their indents.
    for (CControlUI* row : rows)
        static_cast<CTreeNodeUI*>(row)->SetTreeView(this);
    NeedUpdate();
    return true;
}

bool CTreeViewUI::InsertNode(CTreeNodeUI* node) {
    return InsertNodes({node});
}

bool CTreeViewUI::InsertNodes(const std::vector<CTreeNodeUI*>& nodes) {
    if (nodes.empty())
        return true;
    CTreeNodeUI* node = nodes.front();
    CTreeNodeUI* parent = node->GetParentNode();
    // A node that is already a row is not placed again.
    if (GetItemIndex(node) >= 0)
        return true;
    // A node without a parent, or whose parent is not a row, is appended at the end.
    int index = GetCount();
    if (parent) {
        // After the subtree of the nearest sibling before them that is a row
        // (their place among the parent's children), or right after the
        // parent when there is none. The first node is looked for from the
        // end: nodes added last are found at once.
        int place = parent->GetCountChild() - 1;
        while (place >= 0 && parent->GetChildNode(place) != node)
            --place;
        CTreeNodeUI* last = parent;
        for (int i = place - 1; i >= 0; --i) {
            CTreeNodeUI* c = parent->GetChildNode(i);
            if (GetItemIndex(c) < 0)
                continue;
            last = c->GetLastDescendant();
            // Walks up from that sibling's last descendant to the deepest node that is a row.
            while (last != c && GetItemIndex(last) < 0)
                last = last->GetParentNode();
            break;
        }
        const int at = GetItemIndex(last);
        if (at >= 0)
            index = at + 1;
    }
    return AddNodeRows(nodes, index);
}

void CTreeViewUI::UpdateSubtree(CTreeNodeUI* node) {
    ShowSubtree(node);
    NeedUpdate();
}

void CTreeViewUI::ShowSubtree(CTreeNodeUI* node) {
    // Each child shows by its own wish and its ancestors, so a collapsed node hides its whole
    // subtree.
    for (int i = 0; i < node->GetCountChild(); ++i) {
        CTreeNodeUI* c = node->GetChildNode(i);
        c->SetVisible(c->IsUserVisible());
        ShowSubtree(c);
    }
}

bool CTreeViewUI::Remove(CControlUI* control, bool doNotDestroy) {
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

bool CTreeViewUI::RemoveAt(int index, bool doNotDestroy) {
    CControlUI* control = GetItemAt(index);
    auto* node = static_cast<CTreeNodeUI*>(control ? control->GetInterface(L"TreeNode") : nullptr);
    if (!node)
        return CListUI::RemoveAt(index, doNotDestroy);
    // Children first (deepest last in the list goes first).
    while (node->IsHasChild()) {
        CTreeNodeUI* child = node->GetChildNode(node->GetCountChild() - 1);
        // The row index is read before the child is detached. The recursive RemoveAt then removes
        // the grandchildren's rows before the child's row.
        const int ci = GetItemIndex(child);
        node->RemoveChildNode(child);
        if (ci >= 0)
            RemoveAt(ci, doNotDestroy);
    }
    // Detaching the node first lets the parent update its folder button and indent.
    if (CTreeNodeUI* parent = node->GetParentNode())
        parent->RemoveChildNode(node);
    // The node's index is looked up again after its child rows went.
    return CListUI::RemoveAt(GetItemIndex(node), doNotDestroy);
}

void CTreeViewUI::RemoveAll() {
    CListUI::RemoveAll();
}

void CTreeViewUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    std::wstring_view v = value ? value : L"";
    int n = 0;
    if (Is(name, L"visiblefolderbtn"))
        SetVisibleFolderBtn(ParseBool(v));
    else if (Is(name, L"itemindent")) {
        if (ParseInt(v, n))
            SetItemIndent(n);
    } else
        CListUI::SetAttribute(name, value);
}

} // namespace DuiLib
