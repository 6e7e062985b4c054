// The directory tree's saved state over fixture trees: what is written, what a new tree over
// the same root restores, and how it copes with folders deleted since, other letter case and
// names the state file cannot hold.

#include "windows/browser/YDirectoryTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/StandardControlsTestHelpers.h"
#include "core/YFileStream.h"
#include "text/XmlWriter.h"
#include "text/YElement.h"
#include "windows/browser/BrowserTestHelpers.h"

using browsertest::FixtureTree;

namespace {

// The state as compact XML without the declaration, the line breaks and the scroll bar's own
// state (which the control core writes).
std::string XmlText(const YElement& element)
{
    YMemoryStream stream;
    WriteXmlDocument(element, stream, XmlLayout::Compact);
    std::string text(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetLength()));
    if (text.rfind("<?xml", 0) == 0)
        text.erase(0, text.find("?>") + 2);
    std::erase(text, '\n');
    if (const size_t bar = text.find("<VScrollBar"); bar != std::string::npos)
        text.erase(bar, text.find("/>", bar) + 2 - bar);
    return text;
}

class DirectoryTreeStateTest : public standardtest::StandardControlTest {
protected:
    void SetUp() override
    {
        StandardControlTest::SetUp();
        fixture.Folder("root/Music/Rock/Live");
        fixture.Folder("root/Music/Jazz");
        fixture.Folder("root/Other/Inner");
    }
    void TearDown() override
    {
        delete tree;
        tree = nullptr;
        window.reset();
        StandardControlTest::TearDown();
    }
    YDirectoryTree* Build(bool showRoot = true, bool checks = false)
    {
        delete tree;
        tree = new YDirectoryTree(window.get(), YString("tree"), fixture.Path("root"), DirectoryScanOptions{});
        if (!showRoot)
            tree->treeFlags &= uint8_t(~YTreeControl::ShowRoot);
        if (checks)
            tree->listFlags |= YListControl::ItemChecks;
        tree->SetSize(YPoint{200, 300});
        window->UpdateVisualState();
        tree->UpdateVisualState();
        return tree;
    }
    std::string Current()
    {
        DirectoryNode* node = tree->GetCurrentNode();
        return node == nullptr ? "(none)" : node->parent == nullptr ? "(root)" : node->name.ToUTF8StdString();
    }
    std::string RelativeCurrent() { return GetRelativeDirectoryPath(tree->GetCurrentNode()).ToUTF8StdString(); }
    void LoadState(const std::string& xml)
    {
        YElement state;
        controltree::LoadXml(state, xml);
        tree->LoadWindowState(state);
    }

    FixtureTree fixture;
    YDirectoryTree* tree = nullptr;
};

}  // namespace

TEST_F(DirectoryTreeStateTest, OpenFoldersAndTheSelectionComeBackInANewTree)
{
    Build();
    tree->SelectPath(YString("Music/Rock/Live"), false);
    YElement state(YString("tree"));
    EXPECT_TRUE(tree->SaveWindowState(state));
    EXPECT_EQ(XmlText(state), "<tree open=\"1\"><selected><item id=\"Music\"/><item id=\"Rock\"/><item id=\"Live\"/>"
                              "</selected><item open=\"1\" id=\"Music\"><item open=\"1\" id=\"Rock\"/></item></tree>");
    Build();
    EXPECT_EQ(tree->GetRowCount(), 3);
    tree->LoadWindowState(state);
    EXPECT_EQ(RelativeCurrent(), "Music/Rock/Live");
    EXPECT_EQ(tree->GetRowCount(), 6);  // root, Music, Jazz, Rock, Live, Other
    EXPECT_FALSE(tree->FindNode(YString("Other"), false)->IsOpen());
}

TEST_F(DirectoryTreeStateTest, ASelectionThroughADeletedFolderStopsAtTheDeepestThatExists)
{
    fixture.Folder("root/Music/Rock/Gone");
    Build();
    tree->SelectPath(YString("Music/Rock/Gone"), false);
    YElement state(YString("tree"));
    tree->SaveWindowState(state);
    std::filesystem::remove(fixture.Sys("root/Music/Rock/Gone"));
    Build();
    tree->LoadWindowState(state);
    EXPECT_EQ(RelativeCurrent(), "Music/Rock");
    // No "selected" at all: the first row stays current.
    LoadState("<tree open=\"1\"/>");
    EXPECT_EQ(Current(), "(root)");
}

TEST_F(DirectoryTreeStateTest, NamesInOtherLetterCaseStillMatchAndExactNamesWin)
{
    fixture.Folder("root/music");  // a second folder that differs only in case
    Build();
    LoadState("<tree open=\"1\"><selected><item id=\"MUSIC\"/><item id=\"rock\"/></selected>"
              "<item open=\"1\" id=\"MUSIC\"/></tree>");
    EXPECT_EQ(RelativeCurrent(), "Music/Rock") << "no exact name: the first match ignoring case";
    LoadState("<tree open=\"1\"><selected><item id=\"music\"/></selected></tree>");
    EXPECT_EQ(RelativeCurrent(), "music") << "the exact name first";
}

TEST_F(DirectoryTreeStateTest, AHiddenRootIsWrittenAndReadAsOpen)
{
    Build(false);
    YElement state(YString("tree"));
    tree->SaveWindowState(state);
    EXPECT_EQ(state.GetAttributeText(YKey("open")).ToUTF8StdString(), "1");
    Build(false);
    tree->LoadWindowState(state);
    EXPECT_TRUE(tree->GetRoot()->IsOpen());
    EXPECT_EQ(tree->GetRowCount(), 2);  // Music, Other
    EXPECT_EQ(Current(), "Music") << "a hidden root is no row: the first row is current";
    // A state without "open" closes a hidden root's folders but still shows them.
    LoadState("<tree/>");
    EXPECT_EQ(tree->GetRowCount(), 2);
}

TEST_F(DirectoryTreeStateTest, ChecksAreWrittenOnlyWithCheckBoxesShown)
{
    Build(true, true);
    DirectoryNode* jazz = tree->FindNode(YString("Music/Jazz"), false);
    tree->ToggleCheck(tree->FindNode(YString("Other"), false));
    tree->ToggleCheck(jazz);
    YElement state(YString("tree"));
    tree->SaveWindowState(state);
    EXPECT_EQ(XmlText(state), "<tree open=\"1\"><selected/><item id=\"Music\"><item check=\"1\" id=\"Jazz\"/></item>"
                              "<item check=\"1\" id=\"Other\"/></tree>");
    Build(true, true);
    tree->LoadWindowState(state);
    EXPECT_EQ(tree->FindNode(YString("Other"), false)->GetCheckState(), 1);
    EXPECT_EQ(tree->FindNode(YString("Music/Jazz"), false)->GetCheckState(), 1);
    EXPECT_FALSE(tree->FindNode(YString("Music"), false)->IsOpen());
    // Without check boxes no check is written or read.
    Build();
    tree->LoadWindowState(state);
    EXPECT_EQ(tree->FindNode(YString("Other"), false)->GetCheckState(), 0);
    YElement plain(YString("tree"));
    tree->SaveWindowState(plain);
    EXPECT_EQ(XmlText(plain).find("check"), std::string::npos);
}

TEST_F(DirectoryTreeStateTest, AnOpenFolderInsideAClosedOneKeepsItsStateWithCheckBoxes)
{
    // The closed root lists no row below it, so the open folder is never read; its state is
    // still its own and is written back as it was read.
    const std::string state = "<tree><selected/><item open=\"1\" id=\"Music\"/></tree>";
    Build(true, true);
    LoadState(state);
    ASSERT_FALSE(tree->GetRoot()->IsOpen());
    YElement first(YString("tree"));
    tree->SaveWindowState(first);
    EXPECT_EQ(XmlText(first), state);
    tree->LoadWindowState(first);
    YElement second(YString("tree"));
    tree->SaveWindowState(second);
    EXPECT_EQ(XmlText(second), state);
}

TEST_F(DirectoryTreeStateTest, NamesTheStateCannotHoldAreLeftOut)
{
    fixture.ByteFFFolder("root/Music");
    Build();
    tree->SelectPath(YString("Music/") + PathFromSystem(browsertest::ByteFFName) + YString("/inner"), false);
    ASSERT_EQ(Current(), "inner");
    YElement state(YString("tree"));
    tree->SaveWindowState(state);
    EXPECT_EQ(XmlText(state), "<tree open=\"1\"><selected><item id=\"Music\"/></selected>"
                              "<item open=\"1\" id=\"Music\"/></tree>");
    Build();
    tree->LoadWindowState(state);
    EXPECT_EQ(RelativeCurrent(), "Music");
}
