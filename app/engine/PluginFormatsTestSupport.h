#pragma once
// Test support for the plug-in formats and the uninstall definitions' formats (header only,
// tests only): a manager in a temporary environment whose destination macros point into the
// temporary folder, definitions written as XML texts, and a short description of a format
// entry ("1 vst3" = enabled, its "currentpath" relative to the folders' base).

#include <gtest/gtest.h>

#include <string>

#include "app/engine/ManagerTestSupport.h"
#include "core/YFileStream.h"
#include "text/YElement.h"

class PluginFormatsTest : public ManagerTest {
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        base = env.temp / "folders";
        for (const char* name : {"vstplugins64", "vst3plugins64", "aaxplugins64", "data", "documents", "userdata"})
            manager->AddPathMacro(Y(name), Y(base + "/" + name));
        manager->vstFolder = Y(base + "/vst");
        manager->vst3Folder = YString();
        Formats(1, 1, 1, 0);
    }

    void Formats(uint8_t vst, uint8_t vst3, uint8_t aax, uint8_t fromUser)
    {
        manager->fileOperations.VstEnabled = vst;
        manager->fileOperations.Vst3Enabled = vst3;
        manager->fileOperations.AaxEnabled = aax;
        manager->FormatsFromUser = fromUser;
    }

    // Reads the XML text into the element.
    static void Load(YElement& element, const std::string& xml)
    {
        YMemoryStream stream;
        stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
        stream.Seek(0, YStream::FromStart);
        element.LoadXML(stream);
    }

    // A plug-in definition: the VST root at vstPath (disabled when empty) and the given copies.
    static std::string PluginXml(const std::string& vstPath, const std::string& copies = std::string())
    {
        const std::string root = vstPath.empty() ? " enabled=\"0\"" : " enabled=\"1\" currentpath=\"" + vstPath + "\"";
        return "<package name=\"Synth\" destination=\"{vstplugins64}\" detectitems=\"1\"" + root + ">" + copies +
               "</package>";
    }
    static std::string CopyXml(const std::string& name, const std::string& destination, const std::string& path)
    {
        const std::string state = path.empty() ? " enabled=\"0\"" : " enabled=\"1\" currentpath=\"" + path + "\"";
        return "<copy name=\"" + name + "\" destination=\"" + destination + "\"" + state + "/>";
    }

    // "1 vst3" for an enabled entry whose path is base + "/vst3", "0" for a disabled one, "1 "
    // followed by the whole path when it lies elsewhere, "0 vst" when a disabled entry keeps a path.
    std::string State(const YElement* entry) const
    {
        if (entry == nullptr)
            return "none";
        const AttributeNode* enabled = entry->FindAttribute("enabled");
        std::string out = enabled == nullptr ? "-" : U(enabled->value.ToText());
        const std::string path = U(entry->GetAttributeText("currentpath"));
        if (!path.empty())
            out += " " + (path.rfind(base + "/", 0) == 0 ? path.substr(base.size() + 1) : path);
        return out;
    }
    std::string Path(const std::string& relative) const { return base + "/" + relative; }

    std::string base;
};
