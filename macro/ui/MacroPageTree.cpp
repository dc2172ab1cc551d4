// The macro page's group tree: building it from the store, finding the
// group and macro of a node, selection, the tree menus and renaming.
//
// A node shows the group's or macro's name but is found by its place in
// the tree, which mirrors the store's order, and checked by the GUID it
// carries as user data. Its control name is fixed ("mac_group_node",
// "mac_macro_node"): a user's name never becomes a control name, which
// could shadow a control of the window.
#include "macro/ui/MacroPage.h"

#include <algorithm>

#include "core/Edition.h"
#include "platform/win/Debug.h"
#include "platform/win/Desktop.h"
#include "uikit/MenuItems.h"

using namespace DuiLib;

namespace {

const wchar_t kGroupNodeSkin[] = L"node.xml";
const wchar_t kMacroNodeSkin[] = L"node2.xml";
const wchar_t kGroupMenuSkin[] = L"marco_group_menu.xml";
const wchar_t kMacroMenuSkin[] = L"marco_menu.xml";
// Where the name starts inside a node (the rename edit covers it).
constexpr int kGroupTextLeft = 46;
constexpr int kMacroTextLeft = 76;
constexpr DWORD kTreeMenuAlignment = eMenuAlignment_Left | eMenuAlignment_Top;

CTreeNodeUI* AsNode(CControlUI* control) {
    return control ? static_cast<CTreeNodeUI*>(control->GetInterface(L"TreeNode")) : nullptr;
}

} // namespace

CDialogBuilder& MacroPage::NodeBuilder(int tag) {
    std::unique_ptr<CDialogBuilder>& builder = m_NodeBuilders[tag == kGroupNodeTag ? 0 : 1];
    if (!builder) {
        builder = std::make_unique<CDialogBuilder>();
        builder->LoadFile(tag == kGroupNodeTag ? kGroupNodeSkin : kMacroNodeSkin);
    }
    return *builder;
}

CTreeNodeUI* MacroPage::CreateTreeNode(int tag, const CDuiString& name) {
    auto* node = AsNode(NodeBuilder(tag).Create(nullptr, m_pm, nullptr));
    if (!node) {
        // Without the skin the node is a plain one.
        node = new CTreeNodeUI;
    }
    node->GetItemButton()->SetAttribute(L"noprefix", L"true");
    NameNode(*node, tag, name);
    return node;
}

CTreeNodeUI* MacroPage::CreateTreeNodeWhenShown(int tag, const CDuiString& name, int height) {
    auto* node = new CTreeNodeUI([this, tag](CTreeNodeUI& row) {
        NodeBuilder(tag).BuildInto(&row, nullptr, m_pm);
        row.GetItemButton()->SetAttribute(L"noprefix", L"true");
    });
    node->SetFixedHeight(height);
    NameNode(*node, tag, name);
    return node;
}

void MacroPage::NameNode(CTreeNodeUI& node, int tag, const CDuiString& name) {
    node.SetTag(static_cast<UINT_PTR>(tag));
    node.SetName(tag == kGroupNodeTag ? L"mac_group_node" : L"mac_macro_node");
    node.SetItemText(name);
}

void MacroPage::BuildGroupTree() {
    CloseRenameEdit();
    m_pRenameNode = nullptr;
    if (!m_pTree)
        return;
    m_RowSteps.Cancel();
    m_pTree->RemoveAll();
    for (const MacroGroup& group : m_Store.m_MacroGroups) {
        CTreeNodeUI* groupNode = CreateTreeNode(kGroupNodeTag, group.GrpName);
        groupNode->SetUserData(group.GrpGuid);
        if (CControlUI* marker = m_pm->FindSubControlByName(groupNode, L"Encrypt"))
            marker->SetVisible(!IsWrenfold() && group.bEncrypt == 1);
        m_pTree->Add(groupNode);
        // A group's macro rows are made when it is first opened or one of
        // them is needed: the rows of a group of a thousand macros do not
        // hold up the first frame, and they show only when it is opened.
        if (!group.Macros.empty())
            groupNode->SetChildMaker([this](CTreeNodeUI& node) { AddMacroRows(node); });
        groupNode->Expand(false);
    }
}

void MacroPage::AddMacroRows(CTreeNodeUI& groupNode) {
    const std::optional<NodeRef> ref = RefOf(&groupNode);
    if (!ref)
        return;
    const auto& macros = m_Store.m_MacroGroups[static_cast<std::size_t>(ref->group)].Macros;
    if (macros.empty())
        return;
    // The first row is built from its skin, which gives the height of them
    // all; the others are built from it when they are first shown, so that
    // opening a group of thousands of macros builds the rows in view.
    CTreeNodeUI* first = MacroRow(macros.front(), nullptr);
    const int height = first->GetFixedHeight();
    const CDuiString guid = m_Store.m_MacroGroups[static_cast<std::size_t>(ref->group)].GrpGuid;
    // The group by its GUID: between two turns other groups may come or go.
    const auto groupNow = [this, guid]() -> const MacroGroup* {
        const auto it = std::find_if(m_Store.m_MacroGroups.begin(), m_Store.m_MacroGroups.end(),
                                     [&](const MacroGroup& g) { return g.GrpGuid == guid; });
        return it == m_Store.m_MacroGroups.end() ? nullptr : &*it;
    };
    const auto make = [this, groupNow, height](std::size_t index) {
        const MacroGroup* group = groupNow();
        // Past the group's last macro (or the group gone): no row.
        if (!group || index >= group->Macros.size())
            return static_cast<CTreeNodeUI*>(nullptr);
        return MacroRow(group->Macros[index], &height);
    };
    if (macros.size() <= MacroRowSteps::kRowsPerTurn) {
        std::vector<CTreeNodeUI*> rows{first};
        rows.reserve(macros.size());
        while (CTreeNodeUI* row = rows.size() < macros.size() ? make(rows.size()) : nullptr)
            rows.push_back(row);
        groupNode.AddChildNodes(std::move(rows));
        return;
    }
    // Thousands of rows are made a batch per turn of the loop, which
    // answers the window system and paints between two of them; each batch
    // joins the group in its turn. Once all are in, they must still show
    // the group's macros (a macro added at the end meanwhile has its row
    // made with the last batch).
    const auto valid = [groupNow](const CTreeNodeUI& node) {
        const MacroGroup* group = groupNow();
        if (!group || node.GetCountChild() != static_cast<int>(group->Macros.size()))
            return false;
        for (std::size_t i = 0; i < group->Macros.size(); ++i) {
            CTreeNodeUI* row = node.GetChildNode(static_cast<int>(i));
            if (row->GetUserData() != group->Macros[i].MacroGuid ||
                row->GetItemText() != group->Macros[i].MacroName)
                return false;
        }
        return true;
    };
    m_RowSteps.Start(groupNode, first, macros.size(), make, valid,
                     [this](CTreeNodeUI& node) { AddMacroRowsAtOnce(node); });
}

void MacroPage::AddMacroRowsAtOnce(CTreeNodeUI& groupNode) {
    const std::optional<NodeRef> ref = RefOf(&groupNode);
    if (!ref)
        return;
    // Rows that no longer show the group's macros go first.
    while (m_pTree && groupNode.GetCountChild() > 0)
        m_pTree->Remove(groupNode.GetChildNode(groupNode.GetCountChild() - 1));
    const auto& macros = m_Store.m_MacroGroups[static_cast<std::size_t>(ref->group)].Macros;
    std::vector<CTreeNodeUI*> rows;
    rows.reserve(macros.size());
    int height = 0;
    for (const MacroInfo& macro : macros) {
        rows.push_back(MacroRow(macro, rows.empty() ? nullptr : &height));
        if (rows.size() == 1)
            height = rows.front()->GetFixedHeight();
    }
    groupNode.AddChildNodes(std::move(rows));
}

CTreeNodeUI* MacroPage::MacroRow(const MacroInfo& macro, const int* height) {
    CTreeNodeUI* node = height ? CreateTreeNodeWhenShown(kMacroNodeTag, macro.MacroName, *height)
                               : CreateTreeNode(kMacroNodeTag, macro.MacroName);
    node->SetUserData(macro.MacroGuid);
    node->SetVisibleFolderBtn(true);
    return node;
}

CTreeNodeUI* MacroPage::GroupNode(int group) const {
    if (!m_pTree || group < 0)
        return nullptr;
    int seen = 0;
    for (int i = 0; i < m_pTree->GetCount(); ++i) {
        CTreeNodeUI* node = AsNode(m_pTree->GetItemAt(i));
        if (node && node->GetTag() == kGroupNodeTag && seen++ == group)
            return node;
    }
    return nullptr;
}

CTreeNodeUI* MacroPage::MacroNode(int group, int macro) const {
    CTreeNodeUI* groupNode = GroupNode(group);
    if (!groupNode)
        return nullptr;
    groupNode->MakeChildren();
    return groupNode->GetChildNode(macro);
}

std::optional<MacroPage::NodeRef> MacroPage::RefOf(CTreeNodeUI* node) const {
    if (!node || !m_pTree)
        return std::nullopt;
    NodeRef ref;
    CTreeNodeUI* groupNode = node->GetTag() == kMacroNodeTag ? node->GetParentNode() : node;
    if (!groupNode)
        return std::nullopt;
    for (int i = 0, seen = 0; i < m_pTree->GetCount(); ++i) {
        CTreeNodeUI* row = AsNode(m_pTree->GetItemAt(i));
        if (row == groupNode) {
            ref.group = seen;
            break;
        }
        if (row && row->GetTag() == kGroupNodeTag)
            ++seen;
    }
    const auto& groups = m_Store.m_MacroGroups;
    if (ref.group < 0 || ref.group >= static_cast<int>(groups.size()))
        return std::nullopt;
    const MacroGroup& group = groups[static_cast<std::size_t>(ref.group)];
    ref.groupGuid = group.GrpGuid;
    if (groupNode->GetUserData() != ref.groupGuid)
        return std::nullopt;
    if (node->GetTag() == kMacroNodeTag) {
        for (int m = 0; m < groupNode->GetCountChild(); ++m)
            if (groupNode->GetChildNode(m) == node)
                ref.macro = m;
        if (ref.macro < 0 || ref.macro >= static_cast<int>(group.Macros.size()))
            return std::nullopt;
        ref.macroGuid = group.Macros[static_cast<std::size_t>(ref.macro)].MacroGuid;
        if (node->GetUserData() != ref.macroGuid)
            return std::nullopt;
    }
    return ref;
}

std::optional<MacroPage::NodeRef> MacroPage::Resolve(const NodeRef& ref) const {
    const auto& groups = m_Store.m_MacroGroups;
    const auto findIndex = [](const auto& items, int hint, const CDuiString& guid, auto guidOf) {
        if (hint >= 0 && hint < static_cast<int>(items.size()) &&
            guidOf(items[static_cast<std::size_t>(hint)]) == guid)
            return hint;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (guidOf(items[i]) == guid)
                return static_cast<int>(i);
        return -1;
    };
    NodeRef now = ref;
    now.group = findIndex(groups, ref.group, ref.groupGuid, [](const MacroGroup& g) { return g.GrpGuid; });
    if (now.group < 0)
        return std::nullopt;
    if (ref.macro >= 0 || !ref.macroGuid.IsEmpty()) {
        const auto& macros = groups[static_cast<std::size_t>(now.group)].Macros;
        now.macro =
            findIndex(macros, ref.macro, ref.macroGuid, [](const MacroInfo& m) { return m.MacroGuid; });
        if (now.macro < 0)
            return std::nullopt;
    }
    return now;
}

void MacroPage::SelectNode(CTreeNodeUI* node) {
    if (!node || !m_pTree)
        return;
    if (CTreeNodeUI* parent = node->GetParentNode(); parent && !parent->IsExpanded())
        parent->Expand(true);
    const int row = m_pTree->GetItemIndex(node);
    // Selected without a notification: the selection is handled here, also
    // while the page is not in front.
    m_pTree->SelectItem(row, false);
    m_pTree->EnsureVisible(row);
    OnTreeSelect();
}

void MacroPage::InsertGroupNode(int group, const CDuiString& name) {
    if (!m_pTree)
        return;
    // After the subtree of the group before it (the tree mirrors the store).
    int row = 0;
    if (CTreeNodeUI* previous = GroupNode(group - 1))
        row = m_pTree->GetItemIndex(previous->GetLastDescendant()) + 1;
    if (group > 0 && !GroupNode(group - 1)) {
        win::OutputDebugString(L"添加节点错误 -1\n");
        return;
    }
    CTreeNodeUI* node = CreateTreeNode(kGroupNodeTag, name);
    node->SetUserData(m_Store.m_MacroGroups[static_cast<std::size_t>(group)].GrpGuid);
    if (CControlUI* marker = m_pm->FindSubControlByName(node, L"Encrypt"))
        marker->SetVisible(false);
    m_pTree->AddAt(node, row);
    node->Expand(false);
    SelectNode(node);
}

void MacroPage::InsertMacroNode(int group, int macro, const CDuiString& name) {
    CTreeNodeUI* groupNode = GroupNode(group);
    if (groupNode && groupNode->HasChildMaker()) {
        // The rows not made yet are made from the store, which holds the
        // new macro already.
        groupNode->Expand(true);
        SelectNode(groupNode->GetChildNode(macro));
        return;
    }
    if (!groupNode || macro > groupNode->GetCountChild()) {
        win::OutputDebugString(L"添加节点错误 -2\n");
        return;
    }
    CTreeNodeUI* node = CreateTreeNode(kMacroNodeTag, name);
    node->SetUserData(m_Store.m_MacroGroups[static_cast<std::size_t>(group)]
                          .Macros[static_cast<std::size_t>(macro)]
                          .MacroGuid);
    groupNode->AddChildNodeAt(node, macro);
    node->SetVisibleFolderBtn(true);
    // An open group is left as it is: opening it again would lay out all
    // its rows anew.
    if (!groupNode->IsExpanded())
        groupNode->Expand(true);
    SelectNode(node);
}

void MacroPage::OnTreeSelect() {
    CloseRenameEdit();
    if (!m_pTree)
        return;
    const std::optional<NodeRef> ref = RefOf(AsNode(m_pTree->GetItemAt(m_pTree->GetCurSel())));
    if (!ref)
        return;
    if (ref->macro >= 0) {
        SetVisible(L"Edit_Macro_Time", true);
        ShowLoopOptions(true);
        m_SelGroup = ref->group;
        m_SelMacro = ref->macro;
        m_Store.SelectMacro(m_SelGroup, m_SelMacro);
        if (IsEncrypted(m_SelGroup)) {
            ShowBox(m_strIsEncrypted);
            return;
        }
        RefreshStepList();
    } else {
        m_SelGroup = ref->group;
        ShowGroupOnly();
    }
}

void MacroPage::ShowGroupOnly() {
    m_SelMacro = -1;
    ClearStepList();
    SetVisible(L"label_bindkeys", false);
    SetVisible(L"label_bindkeys_num", false);
    SetVisible(L"VLayout_BindKeys_Info", false);
    ShowLoopOptions(false);
    ShowRepeatCountIdle();
}

void MacroPage::OpenTreeMenu(CTreeNodeUI* node) {
    m_MenuRef = RefOf(node);
    if (!m_MenuRef)
        return;
    POINT pt{};
    win::GetCursorPos(&pt);
    auto* menu = new CMenuWnd;
    const bool group = node->GetTag() == kGroupNodeTag;
    // A menu that cannot be made deletes itself.
    if (!menu->Init(nullptr, group ? kGroupMenuSkin : kMacroMenuSkin, pt, m_pm, nullptr, kTreeMenuAlignment))
        return;
    // Wrenfold has no protected group files.
    if (group && IsWrenfold())
        HideMenuItems(*menu, {L"group_export_encryption", L"group_import_decryption"});
}

// ---- renaming --------------------------------------------------------------------

void MacroPage::OpenRenameEdit() {
    const std::optional<NodeRef> ref = m_MenuRef ? Resolve(*m_MenuRef) : std::nullopt;
    if (!ref)
        return;
    CTreeNodeUI* node = ref->macro >= 0 ? MacroNode(ref->group, ref->macro) : GroupNode(ref->group);
    if (!node)
        return;
    CloseRenameEdit();
    m_pRenameNode = node;
    m_RenameRef = ref;
    CEditUI* edit = nullptr;
    if (IsWrenfold()) {
        // Each node carries its own edit, in its row.
        node->MakeRow();
        edit = static_cast<CEditUI*>(
            m_pm->FindSubControlByName(node, ref->macro >= 0 ? L"EditMacNode" : L"EditGrpNode"));
        if (!edit)
            return;
        edit->SetVisible(true);
    } else {
        edit = Find<CEditUI>(L"EditGrpNodeAll");
        if (!edit)
            return;
        edit->SetEnabled(true);
        m_pm->UpdateLayout();
        RECT rc = node->GetPos();
        rc.left += ref->macro >= 0 ? kMacroTextLeft : kGroupTextLeft;
        RECT parent{};
        if (CControlUI* p = edit->GetParent())
            parent = p->GetPos();
        CDuiString pos;
        pos.Format(L"%d,%d,%d,%d", rc.left - parent.left, rc.top - parent.top, rc.right - parent.left,
                   rc.bottom - parent.top);
        edit->SetAttribute(L"pos", pos);
    }
    const CDuiString text = node->GetItemText();
    edit->SetUserData(text);
    edit->SetText(text);
    edit->SetFocus();
    edit->SetSelAll();
}

void MacroPage::CloseRenameEdit() {
    if (IsWrenfold()) {
        if (m_pRenameNode && m_pm)
            for (const wchar_t* name : {L"EditGrpNode", L"EditMacNode"})
                if (CControlUI* edit = m_pm->FindSubControlByName(m_pRenameNode, name))
                    edit->SetVisible(false);
        m_pRenameNode = nullptr;
        m_RenameRef.reset();
        return;
    }
    auto* edit = Find<CEditUI>(L"EditGrpNodeAll");
    if (!edit || !edit->IsEnabled())
        return;
    edit->SetEnabled(false);
    edit->SetAttribute(L"pos", L"0,0,0,0");
    edit->SetText(L"");
    m_pRenameNode = nullptr;
    m_RenameRef.reset();
}

void MacroPage::CommitRename(CControlUI* edit) {
    if (!edit || !m_pRenameNode || !m_RenameRef)
        return;
    const CDuiString typed = edit->GetText();
    if (typed.IsEmpty()) {
        // Nothing typed: the node keeps its name and the edit stays open.
        m_pRenameNode->SetItemText(edit->GetUserData());
        return;
    }
    const std::optional<NodeRef> ref = Resolve(*m_RenameRef);
    if (typed != edit->GetUserData() && ref) {
        MacroStoreUndo undo = ref->macro < 0 ? MacroStoreUndo::ForGroupName(m_Store, ref->group)
                                             : MacroStoreUndo::ForMacro(m_Store, ref->group, ref->macro);
        auto& group = m_Store.m_MacroGroups[static_cast<std::size_t>(ref->group)];
        CDuiString name;
        bool saved = false;
        if (ref->macro < 0) {
            group.GrpName = L"";
            name = m_Store.UniqueGroupName(typed);
            saved = m_Store.RenameGroup(L"", name, ref->group);
        } else {
            group.Macros[static_cast<std::size_t>(ref->macro)].MacroName = L"";
            name = m_Store.UniqueMacroName(ref->group, typed);
            m_Store.SelectMacro(ref->group, ref->macro);
            saved = m_Store.RenameMacro(ref->group, ref->macro, name);
            if (m_SelMacro >= 0 && (m_SelGroup != ref->group || m_SelMacro != ref->macro))
                m_Store.SelectMacro(m_SelGroup, m_SelMacro);
        }
        CTreeNodeUI* node = m_pRenameNode;
        CloseRenameEdit();
        if (Committed(saved, undo))
            node->SetItemText(name);
        return;
    }
    CloseRenameEdit();
}
