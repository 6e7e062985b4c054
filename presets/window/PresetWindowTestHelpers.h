#pragma once
// Test helpers of the Presets window's tests (header only, tests only): a headless GUI with a
// shown main window, a preset manager over a preset file written from XML text in the test's
// temporary folder, and readers of the window's tree, list and controls.
//
//     Open("<p><preset name='A' A='1'/><Directory Name='F'><preset name='B' A='2'/></Directory></p>");
//     EXPECT_EQ(ListNames(), (Names{"A"}));
//     SelectFolder("F");

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "controls/TestStyle.h"
#include "controls/YControlAttachment.h"
#include "controls/lists/YTreeControl.h"
#include "controls/standard/YEdit.h"
#include "text/SearchFilter.h"
#include "gui/GuiSettings.h"
#include "presets/PresetTestHelpers.h"
#include "presets/PresetTree.h"
#include "presets/YPresetManager.h"
#include "presets/window/PresetList.h"
#include "presets/window/PresetsWindow.h"
#include "text/YElement.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace presetwindowtest {

using Names = std::vector<std::string>;

// SecretFeatures as the test asks, put back afterwards.
class ScopedSecretFeatures {
public:
    explicit ScopedSecretFeatures(bool on) : saved(SecretFeatures.load()) { SecretFeatures.store(on); }
    ~ScopedSecretFeatures() { SecretFeatures.store(saved); }
    ScopedSecretFeatures(const ScopedSecretFeatures&) = delete;
    ScopedSecretFeatures& operator=(const ScopedSecretFeatures&) = delete;

private:
    bool saved;
};

// The two-settings presetable whose captions also show unnamed presets ("(unnamed)").
class CaptionedSettings : public presettest::TwoSettings {
public:
    bool GetPresetCaption(YElement& preset, YTextPainterPtr& painter, YControl* window) override
    {
        if (refuseCaptions)
            return false;
        if (YPresetable::GetPresetCaption(preset, painter, window))
            return true;
        painter = MakeTextPainter(YString("(unnamed)"), TextLayout::SingleLineVCenter);
        return true;
    }
    bool refuseCaptions = false;
};

// The test style with rows of 16 pixels in trees and lists.
class RowStyle : public TestStyle {
public:
    int32_t GetMetric(StyleMetric id) override
    {
        if (id == StyleMetric::DefaultTreeItemHeight || id == StyleMetric::DefaultListBoxItemHeight)
            return ScaleY(16);
        return TestStyle::GetMetric(id);
    }
};

// The rows of the window's list by the presets' "name".
inline Names ListNamesOf(PresetsWindow& window)
{
    Names names;
    YPresetListBox& list = *window.presetList;
    for (int32_t i = 0; i < list.Items().GetCount(); ++i)
        names.push_back(presettest::Attribute(*list.GetPresetItem(i)->preset, "name"));
    return names;
}

class PresetsWindowTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        main = NewWindow("main", YPoint{400, 300});
        main->SetWindowStyle(&rowStyle);
        main->ShowWindow();
        Pump();
    }
    void TearDown() override
    {
        manager.reset();
        main.reset();
        StandardWindowsTest::TearDown();
    }

    std::string FilePath() const { return temp / "test.presets"; }
    // Writes the tree as the preset file and binds a new manager of type "ytest" to it.
    void WriteFile(const char* xml)
    {
        WriteFileOnly(xml);
        manager = std::make_unique<YPresetManager>();
        manager->SetTarget(&settings, YString("ytest"), main.get(), PathFromSystemBytes(FilePath()));
    }
    // The preset file, as another writer would leave it.
    void WriteFileOnly(const char* xml)
    {
        YElement tree;
        presettest::FromXml(tree, xml);
        tree.Save(PathFromSystemBytes(FilePath()), false);
    }
    // The file written and the window opened over the main window.
    PresetsWindow& Open(const char* xml)
    {
        WriteFile(xml);
        return Reopen();
    }
    PresetsWindow& Reopen()
    {
        manager->OpenPresetsWindow(main.get(), false);
        Pump();
        EXPECT_NE(manager->presetsWindow, nullptr);
        return *manager->presetsWindow;
    }
    PresetsWindow& Window() { return *manager->presetsWindow; }

    // The rows of the list by the presets' "name".
    Names ListNames() { return ListNamesOf(Window()); }
    // The rows of the tree by their captions' plain text ("Bass (2)", "Bass (1 of 2)"), as the
    // window's search makes them.
    Names TreeRows()
    {
        Names rows;
        YPresetFolderTree& tree = *Window().folderTree;
        for (int32_t i = 0; i < tree.GetRowCount(); ++i)
            rows.push_back(CaptionText(*tree.GetRowNode(i)));
        return rows;
    }
    std::string CaptionText(const PresetFolderNode& node)
    {
        EXPECT_FALSE(node.painter.IsEmpty());
        if (!node.painter.IsEmpty()) {
            EXPECT_NE(node.painter->flags & YTextPainter::HasDocument, 0) << "a styled caption";
        }
        std::unique_ptr<SearchFilter> filter;
        if (Window().searchField != nullptr && !Window().searchField->GetText().IsEmpty()) {
            YString query = Window().searchField->GetText();
            query.Replace(YString(" "), YString("&"));
            filter = std::make_unique<SearchFilter>(query);
        }
        std::string markup = FolderCaptionMarkup(node, filter.get()).ToUTF8StdString();
        for (const char* tag : {"<p singleline=1>", "<alpha value=120>", "<i>"}) {
            const size_t at = markup.find(tag);
            if (at != std::string::npos)
                markup.erase(at, std::string(tag).size());
        }
        return markup;
    }
    // The window's state file is deleted: the next window opens as the first one would.
    void ForgetWindowState() { std::remove((temp / "user/Window_Presets_ytest.winstate").c_str()); }
    std::string SelectedFolder()
    {
        PresetFolderNode* node = Window().folderTree->GetSelectedNode();
        return node == nullptr ? "(none)" : node->IsRoot() ? "(root)" : node->name.ToUTF8StdString();
    }
    // The folder of the path ("A/B") from the window's root node.
    PresetFolderNode* Folder(const std::string& path)
    {
        PresetFolderNode* node = Window().rootNode;
        size_t start = 0;
        while (node != nullptr && start < path.size()) {
            const size_t slash = path.find('/', start);
            const std::string name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            PresetFolderNode* next = nullptr;
            for (int32_t i = 0; i < node->GetChildCount() && next == nullptr; ++i)
                if (node->GetChild(i)->name.ToUTF8StdString() == name)
                    next = node->GetChild(i);
            EXPECT_NE(next, nullptr) << name;
            node = next;
            start = slash == std::string::npos ? path.size() : slash + 1;
        }
        return node;
    }
    // The folder selected in the tree as a click would, then the window refreshed.
    void SelectFolder(const std::string& path)
    {
        PresetFolderNode* node = path.empty() ? Window().rootNode : Folder(path);
        Window().folderTree->SelectNode(node);
        Window().Actualise();
    }
    YElement* Preset(const char* name)
    {
        YElement* found = nullptr;
        VisitDescendants(manager->tree, [&](const YElement& element) {
            if (found == nullptr && IsPresetElement(element) && presettest::Attribute(element, "name") == name)
                found = const_cast<YElement*>(&element);
        });
        return found;
    }
    // The names of the presets in the file on disk, in outline form.
    std::string FileOutline()
    {
        YElement tree;
        tree.LoadFile(PathFromSystemBytes(FilePath()));
        return presettest::Outline(tree);
    }
    static YControlAttachment* Item(YControl& control, const char* id)
    {
        for (int32_t i = 0; i < control.GetControlAttachments().GetCount(); ++i)
            if (control.GetControlAttachments()[i]->id.EqualsNoCase(YString::FromLatin1(id)))
                return control.GetControlAttachments()[i];
        return nullptr;
    }

    RowStyle rowStyle;
    std::unique_ptr<YControl> main;
    CaptionedSettings settings;
    std::unique_ptr<YPresetManager> manager;
};

}  // namespace presetwindowtest
