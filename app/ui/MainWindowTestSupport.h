#pragma once
// Test support for the main window (header only, tests only): a manager in a temporary
// environment and its QuarriosMainWindow on the headless window system with the test style,
// bound as the manager's view, whose boxes a test answers as StandardWindowsTest does; BuildFrom
// gives it a catalogue and builds the window from it.
//
//     TEST_F(MainWindowTest, Example) {
//         AnswerNext(DialogAnswer::Press("Button0"));
//         EXPECT_TRUE(window->ShowQuestionBox(YString("Proceed?"), false, YString()));
//     }

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "app/catalog/CatalogTestSupport.h"
#include "app/catalog/PluginRecord.h"
#include "app/engine/Quarrios.h"
#include "app/startup/ManagerStartup.h"
#include "app/ui/QuarriosMainWindow.h"
#include "controls/standard/YLabel.h"
#include "controls/standard/YPanel.h"
#include "core/YStream.h"
#include "graphics/fonts/FontLibrary.h"
#include "io/BindCompressionStreams.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "windows/StandardWindows.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

// A catalogue of two plug-ins, Basalt and Cobalt, in one category.
inline const char* const TwoSynthsDefinition = R"xml(<root>
  <category name="Synths" columns="3"><item name="Basalt"/><item name="Cobalt"/></category>
</root>)xml";

class MainWindowTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        BindStandardWindows();
        manager = std::make_unique<Quarrios>();
        window = std::make_unique<QuarriosMainWindow>(Root(), *manager);
        window->SetWindowStyle(&style);
        // The pictures come from the run's folder; nothing is fetched unless a test says how.
        window->pictureSettings = [this] {
            TilePictureSettings settings = TilePictureSettings::OfThisRun();
            settings.download = pictureDownload;
            if (!settings.download)
                settings.offline = true;
            return settings;
        };
        manager->BindView(window.get());
    }
    void TearDown() override
    {
        window.reset();
        manager.reset();
        StandardWindowsTest::TearDown();
    }

    // The definition's mark-up as the catalogue, its records as the start-up makes them, then
    // the window built from them and shown.
    void BuildFrom(const std::string& definition)
    {
        YMemoryStream stream;
        stream.Write(definition.data(), static_cast<int64_t>(definition.size()));
        stream.Seek(0, YStream::FromStart);
        manager->installerDefinition.LoadXML(stream);
        BuildPluginRecords(*manager);
        window->BuildWindow();
        window->SetSize(YPoint{1100, 800});
        window->ShowWindow();
        Pump();
    }
    PluginRecord& Record(size_t index) { return *manager->pluginRecords.at(index); }
    const PluginTileParts& Tile(size_t index)
    {
        const PluginTileParts* parts = window->TileAt(static_cast<int32_t>(index));
        EXPECT_NE(parts, nullptr) << index;
        static const PluginTileParts none;
        return parts != nullptr ? *parts : none;
    }
    std::string StatusText(size_t index) { return Tile(index).status->ContentHandle().GetText().ToUTF8StdString(); }
    std::string SelectedCount() { return window->selectedCountLabel->ContentHandle().GetText().ToUTF8StdString(); }

    // The fetch of a picture the folder lacks; unset: none is fetched.
    std::function<YString(const YString& serverPath, YMemoryStream& target)> pictureDownload;
    CatalogTestEnvironment env;
    LogCapture log;
    std::unique_ptr<Quarrios> manager;
    std::unique_ptr<QuarriosMainWindow> window;
};

// The built-in style on a test's window, for tests of what the style lays out or paints: Start
// after the fixture's SetUp (fonts, the style's embedded block), Stop after its TearDown.
struct BuiltInWindowStyle {
    void Start(YWindowsModule& module, QuarriosMainWindow& window)
    {
        fontlibrary::Start();
        BindCompressionStreams();
        styletest::LoadBuiltInStyleBlock();
        style.ReadDefinition(&module);
        window.SetWindowStyle(&style);
    }
    void Stop() { fontlibrary::Stop(); }

    YTexturedStyles style;
};
