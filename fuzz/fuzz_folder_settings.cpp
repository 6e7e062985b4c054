// Arbitrary bytes as a browsed folder's own files: byte 0 picks ".dirsettings" (even) or
// ".directoryicon" (odd), the rest is that file in the folder "Bank/Keys" of a scratch tree,
// beside the plain folder "Bank/Kit" and below it the folder "Bank/Keys/Pad". The tree is scanned
// as the directory tree does with settings and icons: "Bank" read, then "Keys" opened.
//
// Nothing may crash; every node's font is -1 (the tree's) or one of the standard fonts (0..7),
// and the folders are all listed whatever the file holds.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/PathCodec.h"
#include "core/YString.h"
#include "fuzz/FuzzScratch.h"
#include "testsupport/TestData.h"
#include "windows/browser/DirectoryNode.h"
#include "windows/browser/PathIcons.h"

namespace {

using fuzzscratch::Fail;

struct Scratch {
    Scratch()
    {
        for (const char* folder : {"Bank/Keys/Pad", "Bank/Kit"})
            std::filesystem::create_directories(root / folder);
    }
    testsupport::TempFolder root{"quarrio-fuzz-folder-settings-"};
};

void CheckNode(const DirectoryNode& node)
{
    const int32_t font = StyleNumber(node.font);
    if (font < -1 || font > 7)
        Fail("a font outside -1..7", YString::FromInteger(font) + YString(" ") + node.name);
}

// The child of the node with the name, or a failure.
DirectoryNode& Child(DirectoryNode& node, const char* name)
{
    for (int32_t i = 0; i < node.GetChildCount(); ++i)
        if (node.GetChild(i)->name == YString::FromLatin1(name))
            return *node.GetChild(i);
    Fail("a folder is not listed", YString::FromLatin1(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = fuzzscratch::StartTarget("fuzz_folder_settings");
    static Scratch scratch;
    (void)started;
    if (size == 0)
        return 0;
    const std::string keys = scratch.root / "Bank/Keys";
    const char* name = (data[0] & 1) == 0 ? "/.dirsettings" : "/.directoryicon";
    std::filesystem::remove(keys + "/.dirsettings");
    std::filesystem::remove(keys + "/.directoryicon");
    std::ofstream(keys + name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    {
        DirectoryNode bank(PathFromSystem(scratch.root / "Bank"), {.loadSettings = true}, 0);
        bank.ScanSubdirectories();
        if (bank.GetChildCount() != 2)
            Fail("the folders are not all listed", YString::FromInteger(bank.GetChildCount()));
        for (int32_t i = 0; i < bank.GetChildCount(); ++i)
            CheckNode(*bank.GetChild(i));
        DirectoryNode& opened = Child(bank, "Keys");
        opened.ScanSubdirectories();
        CheckNode(Child(opened, "Pad"));
        Child(bank, "Kit");
    }
    // Each input's icon file is read afresh: the cache keys icons by path alone.
    ForgetDirectoryIcons();
    return 0;
}
