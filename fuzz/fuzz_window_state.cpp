// Fuzzes the window state reader: the bytes are a window's ".winstate" file (YBX, deflated or not,
// or XML), read through YControl::LoadStateFile into a shown window with a collapsable panel and
// an inner panel, a child linked to the panel's collapsed state, a child without an id, two
// switched caption items, and controls that keep a state: a switchable button, a scroll bar, a
// zoomer, a multi-selection list box with check boxes, a splitter of two columns and two rows, a
// combo-edit with three items, a three-state check box, two radio buttons, a tree with check
// boxes, a tab set of three tabs, a switcher of an integer and a selector of five steps, and a
// knob, a rotator, a value button and a vertical slider built by their creators from nodes, each
// on ten values; on the headless window system.
//
// Checks:
// - the file either applies or is dropped; nothing else escapes; a dropped file is kept aside
//   beside it ("<file>.unreadable-<time>") with exactly the bytes it had;
// - the window's size is positive and never larger than its monitor's work area, and its
//   rectangle lies inside that work area;
// - the linked child still follows the panel's collapsed value;
// - the scroll bar keeps its range rules (page at least 1 and within the range, the position
//   within the range), and the state it writes reads back to the same state; the zoomer keeps a
//   finite window inside its range;
// - the state the window then writes (when it is not collapsed) reads back to the same position
//   and size, within the pixel that rounding through design units may cost;
// - the list box, the splitter, the tree and the tab set, laid out, painted and given keys,
//   write a state that reads back to the same element; the tree's current item is a row or
//   none, and the tab set's selection is one of its tabs; the check boxes' states read back
//   too, whatever "check" the file holds;
// - the sliders (one value and an interval, integers 0..100), laid out, painted and given keys,
//   write a state that reads back to the same element, whatever "Value", "MaxValue" or
//   "selected" the file holds;
// - the combo-edit keeps its cursor, anchor and selection end inside the loaded text, and (keys
//   opening its list among them) writes a state that reads back to the same element;
// - the switcher and the selector write a state that reads back to the same element, and the
//   selector's selection is one of its items.
// - the knob-like controls, laid out, painted and given keys, keep their value within its range
//   and write a state that reads back to the same element.

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "controls/TestStyle.h"
#include "controls/YControl.h"
#include "controls/YControlAttachment.h"
#include "controls/YListItemSource.h"
#include "controls/lists/YCheckListBox.h"
#include "controls/lists/YSplitter.h"
#include "controls/lists/YTabSet.h"
#include "controls/lists/YTextListItem.h"
#include "controls/lists/YTreeControl.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "controls/standard/YButton.h"
#include "controls/standard/YCheckBox.h"
#include "controls/standard/YComboEdit.h"
#include "controls/standard/YScrollBar.h"
#include "controls/standard/YSelector.h"
#include "controls/standard/YSwitcher.h"
#include "controls/standard/YTracker.h"
#include "controls/standard/YZoomer.h"
#include "controls/values/IntegerValues.h"
#include "controls/values/ValueTestHelpers.h"
#include "controls/values/YValueControl.h"
#include "core/SpecialFolders.h"
#include "core/Upward.h"
#include "core/YFileStream.h"
#include "fuzz/FuzzElements.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/GuiHooks.h"
#include "gui/NativeWindowSystem.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "io/BindCompressionStreams.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void QuietLog(const YString&) {}

// A state file the window did not take is kept aside with its bytes; the copies are removed so
// that every input starts from the same folder.
void CheckDroppedFileKept(const std::string& path, const uint8_t* data, size_t size)
{
    namespace fs = std::filesystem;
    if (fs::exists(path))
        return;
    const fs::path file(path);
    const std::string prefix = file.filename().string() + ".unreadable-";
    const std::string expected(reinterpret_cast<const char*>(data), size);
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().rfind(prefix, 0) != 0)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        kept = kept || bytes == expected;
        fs::remove(entry.path());
    }
    Check(kept);
}

// The per-user data folder of the run; removed when the process ends.
const testsupport::TempFolder& DataFolder()
{
    static testsupport::TempFolder folder("quarrio-fuzz-");
    return folder;
}

// Lives until the process ends (its windows outlive every input).
struct Fixture {
    std::unique_ptr<YWindowsModule> module;
    TestStyle style;
    std::unique_ptr<YControl> window;
    YControl* panel = nullptr;
    YControl* linked = nullptr;
    YScrollBar* bar = nullptr;
    YCheckListBox* list = nullptr;
    YSplitter* splitter = nullptr;
    YTreeControl* tree = nullptr;
    YTabSet* tabs = nullptr;
    YZoomer* zoomer = nullptr;
    YCheckBox* check = nullptr;
    YCheckBox* radios[2] = {};
    YRadioGroup radioGroup;
    YComboEdit* combo = nullptr;
    YTracker* slider = nullptr;
    YTracker* interval = nullptr;
    YSwitcher* switcher = nullptr;
    YSelector* selector = nullptr;
    bool invert = false;
    bool grid = true;
    std::unique_ptr<YControlAttachment> inverted;
    std::unique_ptr<YControlAttachment> gridItem;

    Fixture()
    {
        BindCompressionStreams();
        BindLogSink(&QuietLog);
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, YString::FromLatin1(DataFolder().Path().c_str()));
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::make_unique<YHeadlessWindowSystem>());
        style.scale = 1.25;
        window = std::make_unique<YControl>(module->rootControl->GetControl(), "Fuzzed");
        window->SetWindowStyle(&style);
        window->SetFlag(ControlFlag::ResizableFromContent, false);
        window->SetFlag(ControlFlag::KeepNonResizableSize, true);
        window->SetFlag(ControlFlag::FixedMinimalSize, true);
        window->SetFlag(ControlFlag::movetoscreencenter, false);
        window->SetFlag(ControlFlag::collapsable, true);
        window->SetMinimalSize(YPoint{40, 30});
        panel = new YControl(window.get(), "Panel");
        panel->SetFlag(ControlFlag::collapsable, true);
        auto* inner = new YControl(panel, "Inner");
        inner->SetFlag(ControlFlag::collapsable, true);
        linked = new YControl(window.get(), "Linked");
        linked->SetFlag(ControlFlag::collapsable, true);
        CollapsedBinding link;
        link.value = panel->GetCollapsedBinding().value;
        linked->SetCollapsedSource(link);
        new YControl(window.get(), "");
        bar = new YScrollBar(window.get(), "Bar", ScrollOrientation::Vertical, 0, 100, 0, 10);
        list = new YCheckListBox(window.get(), "List");
        list->listBoxFlags |= YListBox::MultiSelect;
        list->listFlags |= YListControl::ItemChecks;
        for (const char* text : {"Reverb", "Delay", "Chorus", "Flanger"}) {
            auto* item = new YTextListItem;
            item->painter.SetText(YString::FromLatin1(text));
            list->GetItemArray()->items->Add(item);
        }
        splitter = new YSplitter(window.get(), "Split", SplitterBackground::None);
        splitter->SetGridSize(2, 2);
        tree = new YTreeControl(window.get(), "Tree");
        tree->listFlags |= YListControl::ItemChecks;
        tree->Clear();
        for (const char* bank : {"Factory", "User"}) {
            YTreeItem* item = tree->root->AddChild();
            item->painter.SetText(YString::FromLatin1(bank));
            for (const char* preset : {"Warm pad", "Bass", "Lead"})
                item->AddChild()->painter.SetText(YString::FromLatin1(preset));
        }
        tabs = new YTabSet(window.get(), "Tabs", false);
        for (const char* tab : {"Plugins", "Presets", "Settings"})
            tabs->AddTab(MakeTextPainter(YString::FromLatin1(tab), TextLayout::SingleLineVCenter), nullptr);
        auto* button = new YButton(window.get(), "Switch", YTextPainterPtr());
        button->ButtonFlags |= YButton::Switchable;
        zoomer = new YZoomer(window.get(), "Zoom", ScrollOrientation::Horizontal, 0, 1, YZoomer::AllButtons, 0.1);
        check = new YCheckBox(window.get(), "Check", YTextPainterPtr(), YBinding<int8_t>());
        check->BoxFlags = YCheckBox::ThreeState;
        for (int32_t i = 0; i < 2; ++i) {
            radios[i] = new YCheckBox(window.get(), i == 0 ? "RadioA" : "RadioB", YTextPainterPtr(),
                                      YBinding<int8_t>(int8_t(i == 0 ? 1 : 0)));
            radioGroup.Add(radios[i]);
        }
        combo = new YComboEdit(window.get(), "Combo", "48000");
        combo->SetItems({YString("44100"), YString("48000"), YString("96000")});
        const std::string range = "min=\"0\" max=\"100\" default=\"40\"";
        slider = new YTracker(window.get(), "Slider", valuetest::Make<YIntValue>("int", range).release(),
                              DescriptorOwnership::Owned, nullptr, DescriptorOwnership::Borrowed);
        interval = new YTracker(window.get(), "Interval", valuetest::Make<YIntValue>("int", range).release(),
                                DescriptorOwnership::Owned, valuetest::Make<YIntValue>("int", range).release(),
                                DescriptorOwnership::Owned);
        switcher = new YSwitcher(window.get(), "Switcher", IntegerValue(-3, 9), DescriptorOwnership::Owned,
                                 SwitcherArrows::Shown);
        selector = new YSelector(window.get(), "Selector", IntegerValue(0, 4), DescriptorOwnership::Owned,
                                 SelectorFill::FromDescriptor);
        static controltree::TestRegistry registry;
        for (const char* type : {"knob", "rotator", "valuebutton", "vtracker"}) {
            YElement node;
            controltree::LoadXml(node, std::string("<") + type + " id=\"" + type + "\" label=\"L\">" +
                                           "<value type=\"int\" min=\"0\" max=\"9\" default=\"3\"/></" + type + ">");
            registry.Get().FindControlType(node)->Create(*window, node, false);
            knobs.push_back(dynamic_cast<YValueControl*>(window->FindById(YString::FromLatin1(type))));
        }
        inverted = std::make_unique<YControlAttachment>("Invert", YTextPainterPtr(), ItemSwitch::Switchable,
                                                        BoolBinding::To(invert));
        gridItem = std::make_unique<YControlAttachment>("Grid", YTextPainterPtr(), ItemSwitch::Switchable,
                                                        BoolBinding::To(grid));
        window->GetControlAttachments().Add(inverted.get());
        window->GetControlAttachments().Add(gridItem.get());
        Reset();
        window->InitWindow(nullptr, "Fuzzed");
        window->ShowWindow();
    }

    // An owned integer of the range at its minimum.
    static YIntValue* IntegerValue(int32_t min, int32_t max)
    {
        auto* value = new YIntValue();
        value->Min = min;
        value->Max = max;
        value->OnRangeChanged();
        return value;
    }
    std::vector<YValueControl*> knobs;

    void Reset()
    {
        window->SetPosition(YPoint{100, 100});
        window->SetSize(YPoint{300, 200});
    }
};

Fixture& GetFixture()
{
    static Fixture* fixture = new Fixture();
    return *fixture;
}

// The rules SetRange and LoadWindowState keep, then a round trip of the bar's own state.
void CheckScrollBar(YScrollBar& bar)
{
    const int64_t low = bar.GetMinimum();
    const int64_t high = bar.GetMaximum();
    Check(bar.GetPageSize() >= 1 && bar.GetScrollPosition() >= low);
    if (high >= low)
        Check(bar.GetPageSize() <= high - low + 1 && bar.GetScrollPosition() <= high - bar.GetPageSize() + 1);
    YElement first(YString("Bar"));
    bar.SaveWindowState(first);
    bar.LoadWindowState(first);
    YElement second(YString("Bar"));
    bar.SaveWindowState(second);
    for (const char* key : {"mmin", "mmax", "pos", "pagesize"})
        Check(first.GetRequiredAttribute(YKey(YString::FromLatin1(key))).ToInt() ==
              second.GetRequiredAttribute(YKey(YString::FromLatin1(key))).ToInt());
}

void CheckInsideWorkArea(YControl& window)
{
    YWindowSystem* system = GetGuiObject()->GetWindowSystem();
    YRect area = system->GetWorkAreaAt(window.GetPosition());
    YPoint size = window.GetEffectiveSize();
    Check(window.GetSize().x >= 1 && window.GetSize().y >= 1);
    Check(size.x <= area.x1 - area.x0 + 1 && size.y <= area.y1 - area.y0 + 1);
    Check(window.GetPosition().x >= area.x0 && window.GetPosition().y >= area.y0);
    Check(int64_t(window.GetPosition().x) + size.x - 1 <= area.x1 &&
          int64_t(window.GetPosition().y) + size.y - 1 <= area.y1);
}

std::string StateText(YControl& control)
{
    YElement state(YString("state"));
    control.SaveWindowState(state);
    return fuzzelements::XmlText(state);
}

// Laid out, painted and given keys, the control writes a state that reads back to itself (the
// list's texts differ ignoring case, as the state names items by text).
void CheckStateRoundTrip(YControl& control)
{
    control.SetSize(YPoint{120, 90});
    control.UpdateVisualState();
    YBitmap target(120, 90);
    YDrawerToYBitmap drawer(&target);
    control.Paint(drawer);
    for (int32_t key : {vk::Down, vk::PageDown, vk::End, vk::Right, vk::Left, vk::Enter, vk::Escape}) {
        ControlMessage message;
        message.target = control.GetWindow();
        message.type = MessageKeyDown;
        message.key = key;
        control.OnMessage(message);
    }
    const std::string first = StateText(control);
    YElement state(YString("state"));
    control.SaveWindowState(state);
    control.LoadWindowState(state);
    Check(StateText(control) == first);
}

// The positions a loaded text may not leave behind: outside the text, painting, hit tests and
// Backspace would index past its end.
void CheckEditPositions(const YEdit& edit)
{
    const int32_t length = edit.GetText().Length();
    Check(edit.Cursor >= 0 && edit.Cursor <= length);
    Check(edit.Anchor >= 0 && edit.Anchor <= length);
    Check(edit.SelectionEnd >= -1 && (edit.SelectionEnd <= length || edit.SelectionEnd == YEdit::Unlimited));
}

void CheckZoomer(const YZoomer& z)
{
    Check(std::isfinite(z.GetViewPosition()) && std::isfinite(z.GetViewSize()));
    Check(z.GetViewPosition() >= z.Minimum && z.GetViewSize() >= z.MinimumSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& f = GetFixture();
    f.Reset();
    f.window->SetFlag(ControlFlag::StatePositioned, false);
    const std::string path = f.window->GetStateFilePath().ToUTF8StdString();
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    f.bar->SetRange(0, 100, 0, 10, ChangeNotification::Off);
    f.window->LoadStateFile();
    CheckDroppedFileKept(path, data, size);
    Check(f.linked->GetCollapsedBinding().value == &f.panel->GetCollapsedBinding().own);
    CheckScrollBar(*f.bar);
    CheckStateRoundTrip(*f.list);
    CheckStateRoundTrip(*f.splitter);
    CheckEditPositions(*f.combo);
    CheckStateRoundTrip(*f.combo);
    CheckEditPositions(*f.combo);
    CheckStateRoundTrip(*f.tree);
    Check(f.tree->current == nullptr || f.tree->RowOf(f.tree->current) >= 0);
    CheckStateRoundTrip(*f.tabs);
    CheckStateRoundTrip(*f.slider);
    CheckStateRoundTrip(*f.interval);
    Check(f.tabs->GetSelection() >= 0 && f.tabs->GetSelection() < f.tabs->GetTabCount());
    CheckZoomer(*f.zoomer);
    CheckStateRoundTrip(*f.check);
    for (YCheckBox* radio : f.radios)
        CheckStateRoundTrip(*radio);
    CheckStateRoundTrip(*f.switcher);
    CheckStateRoundTrip(*f.selector);
    Check(f.selector->GetSelection() >= 0 && f.selector->GetSelection() < f.selector->GetItemCount());
    for (YValueControl* knob : f.knobs) {
        CheckStateRoundTrip(*knob);
        const int32_t value = static_cast<YIntValue*>(knob->GetValueDescriptor())->GetValue();
        Check(value >= 0 && value <= 9);
    }
    if (!f.window->TestFlag(ControlFlag::StatePositioned))
        return 0;
    if (!f.window->IsMaximized()) {
        CheckInsideWorkArea(*f.window);
    }
    if (!f.window->IsMaximized() && !f.window->IsCollapsed()) {
        // What the window writes now reads back to the same place.
        YPoint position = f.window->GetPosition();
        YPoint windowSize = f.window->GetSize();
        YElement state(YString("ControlState"));
        f.window->SaveWindowState(state);
        f.Reset();
        f.window->LoadWindowState(state);
        Check(std::abs(f.window->GetPosition().x - position.x) <= 1 &&
              std::abs(f.window->GetPosition().y - position.y) <= 1);
        Check(std::abs(f.window->GetSize().x - windowSize.x) <= 1 &&
              std::abs(f.window->GetSize().y - windowSize.y) <= 1);
    }
    if (f.window->IsMaximized())
        f.window->RestoreWindow();
    if (f.window->IsCollapsed())
        f.window->ToggleCollapsed();
    return 0;
}
