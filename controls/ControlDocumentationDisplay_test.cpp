// The documentation's PDF made by the real converter from a window on the X11 window system
// (software painter), under Xvfb: the converter must find the page's pictures, so the PDF holds
// the window's capture. Skipped where the converter or poppler's pdfimages is not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "controls/ControlDialogs.h"
#include "controls/ControlDocumentation.h"
#include "controls/TestStyle.h"
#include "controls/WindowTestSupport.h"
#include "controls/YControl.h"
#include "controls/help/DocumentationFiles.h"
#include "gui/GuiHooks.h"
#include "gui/GuiSettings.h"
#include "gui/GuiTestSupport.h"
#include "gui/X11WindowSystem.h"
#include "platform/Process.h"
#include "testsupport/TestData.h"
#include "testsupport/TestProcess.h"
#include "testsupport/TextConversions.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* PdfImages = "/usr/bin/pdfimages";

std::vector<std::string> errors;

class DocumentationPdfDisplay : public GuiSettingsTest {
protected:
    void SetUp() override
    {
        GuiSettingsTest::SetUp();
        GpuEnabled = 0;  // software windows: the capture is the back buffer
        BindRootControlFactory([](YWindowsModule& m) -> GuiControl* { return YControl::CreateRootControl(m); });
        module = std::make_unique<YWindowsModule>();
        module->InitGUI(nullptr, nullptr, std::make_unique<YX11WindowSystem>());
        errors.clear();
        ControlDialogs dialogs;
        dialogs.showErrorBox = [](YControl*, const YString& text, const YString&) {
            errors.push_back(text.ToUTF8StdString());
        };
        BindControlDialogs(dialogs);
        TestFeatures = true;
        setenv("QUARRIO_DEVELOPER_FOLDER", (dir / "root").c_str(), 1);
        savedOpener = platform::GetOpenerPath();
        platform::SetOpenerPath("/usr/bin/true");  // the finished PDF opens nowhere
    }
    void TearDown() override
    {
        platform::SetOpenerPath(savedOpener);
        unsetenv("QUARRIO_DEVELOPER_FOLDER");
        TestFeatures = false;
        BindControlDialogs({});
        module.reset();
        BindRootControlFactory(nullptr);
        GuiSettingsTest::TearDown();
    }

    std::unique_ptr<YWindowsModule> module;
    TestStyle style;
    testsupport::TempFolder dir;
    std::string savedOpener;
};

// The sizes of the images that pdfimages lists in the PDF.
std::vector<std::pair<int, int>> ImageSizes(const std::string& listing)
{
    std::vector<std::pair<int, int>> sizes;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string page, number, type;
        int width = 0, height = 0;
        if (fields >> page >> number >> type >> width >> height && type == "image")
            sizes.emplace_back(width, height);
    }
    return sizes;
}

}  // namespace

TEST_F(DocumentationPdfDisplay, TheRealConverterPutsTheWindowsPictureIntoThePdf)
{
    const std::string converter = GetDocumentationConverter().ToUTF8StdString();
    if (!fs::exists(converter))
        GTEST_SKIP() << "the converter " << converter << " is not installed (Debian package wkhtmltopdf)";
    if (!fs::exists(PdfImages))
        GTEST_SKIP() << PdfImages << " is not installed (Debian package poppler-utils)";

    auto window = MakeTestWindow(module->rootControl->GetControl(), style, YString("Mixer"), YPoint{100, 100},
                                 YPoint{160, 120}, YPoint{100, 80});
    window->ControlType = 2;
    window->HelpText = "The mixer window.";
    window->ShowWindow();

    GenerateDocumentationPdf(window.get());
    ASSERT_TRUE(errors.empty()) << errors[0];
    const std::string pdf = dir / "Mixer.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    std::string listing;
    ASSERT_EQ(testsupport::RunProgram({PdfImages, "-list", pdf}, {}, &listing), 0) << listing;
    EXPECT_EQ(ImageSizes(listing), (std::vector<std::pair<int, int>>{{160, 120}})) << listing;
}
