#include "windows/browser/DirectoryWindow.h"

#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/DialogButtons.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YPanel.h"
#include "core/Utf8.h"
#include "core/YFile.h"
#include "gui/WindowSystem.h"
#include "text/YElement.h"
#include "windows/browser/YDirectoryTree.h"

namespace {

const YKey RootKey("Root");
const YKey PathKey("Path");

constexpr int32_t TreeMinimalClientSize = 300;

// Whether the state file gives the path back unchanged: names that are not UTF-8 keep their
// bytes as lone surrogates, which the file would drop and so name another folder.
bool IsStorablePath(const YString& path)
{
    return DecodeUTF8(path.ToUTF8StdString()) == path;
}

// The path of the node or of its nearest ancestor that the state file can hold; false when
// none can.
bool StorablePathOf(const DirectoryNode* node, YString& path)
{
    for (; node != nullptr; node = node->GetParent()) {
        path = GetDirectoryPath(node);
        if (IsStorablePath(path))
            return true;
    }
    return false;
}

// A stored root the tree can stand on: the drive list or an absolute folder that exists.
bool IsUsableRoot(const YString& root)
{
    return root.IsEmpty() || (root.CharAt(0) == u'/' && YFile::FolderExists(root));
}

}  // namespace

DirectoryWindow::DirectoryWindow(YControl& parent, const YString& name, const YString& title, const YString& rootPath,
                                 WithOkCancel buttons)
    : YControl(GuiRootOf(&parent), YString("Directory_") + name)
{
    InitWindow(parent.TestFlag(ControlFlag::IsRoot) ? nullptr : &parent, title);

    Tree = new YDirectoryTree(this, YString("tree"), rootPath, {.loadSettings = true});
    SetClientControl(Tree);
    Tree->SetMinClientSize(YPoint{TreeMinimalClientSize, TreeMinimalClientSize});
    Tree->AddDirectoryButtons(nullptr, false);

    Custom = new YPanel(this, YString("custom"), PanelFrame::None);
    if (buttons == WithOkCancel::Yes) {
        YButton* ok = nullptr;
        YButton* cancel = AddOkCancelButtons(*this, OkCancelKey::Ok, &ok, YTextPainterPtr(), YTextPainterPtr());
        ok->SetId(YString("Ok"));
        cancel->SetId(YString("Cancel"));
    }
    (new YSideLayout(this, SideBottom))->AddControl(Custom);
    Tree->SetFocus();
}

DirectoryWindow::~DirectoryWindow() = default;

YString DirectoryWindow::GetChosenFolder() const
{
    return Tree->GetPath(Tree->GetCurrentNode());
}

bool DirectoryWindow::SaveWindowState(YElement& node)
{
    YControl::SaveWindowState(node);
    const DirectoryNode* root = Tree->GetRoot();
    YString rootPath;
    if (root == nullptr || !StorablePathOf(root, rootPath) || rootPath != GetDirectoryPath(root))
        return true;  // a root the file cannot name is not stored: the next window keeps its own
    YString path;
    const DirectoryNode* current = Tree->GetCurrentNode();
    StorablePathOf(current != nullptr ? current : root, path);
    node.SetAttribute(RootKey, YVariant(rootPath));
    node.SetAttribute(PathKey, YVariant(path));
    return true;
}

void DirectoryWindow::LoadWindowState(YElement& node)
{
    YControl::LoadWindowState(node);
    if (!Tree->TestFlag(ControlFlag::enablesavestate))
        return;
    if (AttributeNode* root = node.FindAttribute(RootKey)) {
        const YString text = root->value.ToText();
        if (IsUsableRoot(text))
            Tree->SetRootPath(text, {.notify = false, .showPath = false});
    }
    if (AttributeNode* path = node.FindAttribute(PathKey))
        Tree->SelectAbsolutePath(path->value.ToText(), false);
    Tree->SetFlag(ControlFlag::enablesavestate, false);
}

void OpenDirectoryWindowOn(DirectoryWindow& window, const YString& folder)
{
    window.Tree->SetFlag(ControlFlag::enablesavestate, false);
    window.Tree->SelectAbsolutePath(folder, false);
    window.Tree->SetFlag(ControlFlag::enablesavestate, false);
}

YString ChooseFolder(YControl& parent, const YString& name, const YString& title, const YString& startFolder)
{
    DirectoryWindow window(parent, name, title, YString(), WithOkCancel::Yes);
    if (!startFolder.IsEmpty())
        OpenDirectoryWindowOn(window, startFolder);
    if (window.ShowModal() != ModalOk)
        return YString();
    return window.GetChosenFolder();
}
