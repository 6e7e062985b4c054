// The documentation's PDF made by the real converter from a window on the X11 window system
// (software painter), under Xvfb: the converter must find the page's pictures, so the PDF holds
// the captures of the window and of the dialog documented with it. Skipped where the converter
// or poppler's pdfimages is not installed.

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
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageFiles.h"
#include "platform/Process.h"
#include "testsupport/TestData.h"
#include "testsupport/TestProcess.h"
#include "core/testsupport/TextConversions.h"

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
        DocumentationMode = 0;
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

// A control whose action opens a dialog: documented through its override.
class DialogOpener : public YControl {
public:
    using YControl::YControl;
    void DocumentSubWindows(DocumentationContext& context) override
    {
        dialog->DocumentWindow(context, YString("Options"), 1);
    }
    YControl* dialog = nullptr;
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

TEST_F(DocumentationPdfDisplay, TheRealConverterPutsThePicturesOfTheWindowAndItsDialogIntoThePdf)
{
    const std::string converter = GetDocumentationConverter().ToUTF8StdString();
    if (!fs::exists(converter))
        GTEST_SKIP() << "the converter " << converter << " is not installed (Debian package wkhtmltopdf)";
    if (!fs::exists(PdfImages))
        GTEST_SKIP() << PdfImages << " is not installed (Debian package poppler-utils)";

    // In documentation mode a control of the window opens a dialog, documented into the same
    // page while it is the exclusive window.
    DocumentationMode = 1;
    YControl* root = module->rootControl->GetControl();
    auto window = MakeTestWindow(root, style, YString("Mixer"), YPoint{100, 100}, YPoint{160, 120}, YPoint{160, 120});
    window->SetControlType(ControlKind::Window);
    window->SetHelpText("The mixer window.");
    auto dialog = MakeTestWindow(root, style, YString("Options"), YPoint{300, 100}, YPoint{120, 90}, YPoint{120, 90},
                                 window.get());
    dialog->SetControlType(ControlKind::Window);
    dialog->SetHelpText("The options.");
    auto* opener = new DialogOpener(window.get(), "opener");
    opener->SetSize(YPoint{40, 20});
    opener->dialog = dialog.get();
    window->ShowWindow();

    GenerateDocumentationPdf(window.get());
    ASSERT_TRUE(errors.empty()) << errors[0];
    const std::string pdf = dir / "Mixer.pdf";
    ASSERT_TRUE(fs::exists(pdf));
    std::string listing;
    ASSERT_EQ(testsupport::RunProgram({PdfImages, "-list", pdf}, {}, &listing), 0) << listing;
    EXPECT_EQ(ImageSizes(listing), (std::vector<std::pair<int, int>>{{160, 120}, {120, 90}})) << listing;

    // Each picture shows its own window: the centre has the window's fill colour (the converter
    // stores the pictures as JPEG, so a little off).
    ASSERT_EQ(testsupport::RunProgram({PdfImages, "-png", pdf, dir / "picture"}, {}), 0);
    const std::pair<const char*, const char*> pictures[] = {{"picture-000.png", "Mixer"},
                                                            {"picture-001.png", "Options"}};
    for (const auto& [file, id] : pictures) {
        YBitmap picture;
        LoadImageFile(picture, GuiText(dir / file));
        ASSERT_GT(picture.width, 0) << file;
        const YColor shown = picture.At(picture.width / 2, picture.height / 2);
        const YColor fill = TestStyle::FillColorForId(GuiText(id));
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(shown >> shift & 0xFF), int(fill >> shift & 0xFF), 12) << file << " channel " << shift;
    }
}
