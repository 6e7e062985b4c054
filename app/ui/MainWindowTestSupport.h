#pragma once
// Test support for the main window (header only, tests only): a manager in a temporary
// environment and its QuarriosMainWindow on the headless window system with the test style,
// bound as the manager's view, whose boxes a test answers as StandardWindowsTest does.
//
//     TEST_F(MainWindowTest, Example) {
//         AnswerNext(DialogAnswer::Press("Button0"));
//         EXPECT_TRUE(window->ShowQuestionBox(YString("Proceed?"), false, YString()));
//     }

#include <gtest/gtest.h>

#include <memory>

#include "app/catalog/CatalogTestSupport.h"
#include "app/engine/Quarrios.h"
#include "app/ui/QuarriosMainWindow.h"
#include "windows/StandardWindows.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

class MainWindowTest : public StandardWindowsTest {
protected:
    void SetUp() override
    {
        StandardWindowsTest::SetUp();
        BindStandardWindows();
        manager = std::make_unique<Quarrios>();
        window = std::make_unique<QuarriosMainWindow>(Root(), *manager);
        window->SetWindowStyle(&style);
        manager->BindView(window.get());
    }
    void TearDown() override
    {
        window.reset();
        manager.reset();
        StandardWindowsTest::TearDown();
    }

    CatalogTestEnvironment env;
    LogCapture log;
    std::unique_ptr<Quarrios> manager;
    std::unique_ptr<QuarriosMainWindow> window;
};
