#pragma once
// Test support for the GUI settings (header only, tests only): the per-user data folder and the
// program-files folder moved into a fresh temporary folder, the GUI globals at their start-up
// values, and everything put back afterwards.

#include <gtest/gtest.h>

#include <string>

#include "core/SpecialFolders.h"
#include "core/Utf8.h"
#include "gui/GuiSettings.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

inline YString GuiText(const std::string& utf8)
{
    return DecodeUTF8(std::string_view(utf8));
}

class GuiSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedUserData = GetSpecialFolder(SpecialFolderUserData);
        savedProgramFiles = GetSpecialFolder(SpecialFolderProgramFiles);
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, GuiText(temp / "user"));
        GetSpecialFolderTable().SetPath(SpecialFolderProgramFiles, GuiText(temp / "opt"));
        InitGuiGlobals();
    }
    void TearDown() override
    {
        GetSpecialFolderTable().SetPath(SpecialFolderUserData, savedUserData);
        GetSpecialFolderTable().SetPath(SpecialFolderProgramFiles, savedProgramFiles);
        InitGuiGlobals();
    }

    std::string GpuFile() const { return temp / "user/GPU.xml"; }
    void WriteGpuFile(const std::string& attributes) const
    {
        temp.Write("user/GPU.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GPU " + attributes + "/>\n");
    }
    // The root of the file as it is on disk.
    void ReadGpuFile(YElement& root) const { root.LoadFile(GuiText(GpuFile())); }
    static std::string AttributeText(YElement& root, const char* key)
    {
        return root.GetAttributeText(YKey(GuiText(key))).ToUTF8StdString();
    }

    testsupport::TempFolder temp;

private:
    YString savedUserData;
    YString savedProgramFiles;
};
