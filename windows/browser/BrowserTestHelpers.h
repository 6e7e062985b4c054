#pragma once
// Temporary folder trees for the file browser's tests, made at test time on the real file
// system: dot folders, an unreadable folder, links of every kind, names that sort naturally or
// are not UTF-8, per-folder ".dirsettings" in each encoding the element reader takes and
// ".directoryicon" images, and folders of many entries (made only by the tests that ask).
//
//     browsertest::FixtureTree tree;
//     tree.NaturalNames("songs");
//     tree.DirSettings("songs/Take 1", browsertest::SettingsForm::Ybx, {{"priority", "-1"}});
//     DirectoryNode root(tree.Path("songs"), {.loadSettings = true}, 0);
//
// The tree's folder is open to others (0755), so a test that runs its body as nobody
// (testsupport::RunUnprivileged) still reaches it; unreadable folders get their permissions back
// before the folder is removed. Every helper throws std::filesystem errors on failure.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/PathCodec.h"
#include "core/SpecialFolders.h"
#include "core/YFileStream.h"
#include "core/YString.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/PngImage.h"
#include "io/BindCompressionStreams.h"
#include "testsupport/TestData.h"
#include "text/YElement.h"

namespace browsertest {

// The encodings of a ".dirsettings" file.
enum class SettingsForm { Xml, Ybx, DeflatedYbx, DeflatedXml, Base64, Corrupt };

// The name made of the byte 0xFF, which is not UTF-8.
inline const std::string ByteFFName = "caf\xFF";

// Moves the home, desktop, documents and downloads folders into a fixture tree ("home",
// "home/Desktop", "home/Documents", "home/Downloads", made here) for its lifetime.
class ScopedUserFolders {
public:
    explicit ScopedUserFolders(const std::string& homeSys)
    {
        const std::pair<int32_t, const char*> folders[] = {{SpecialFolderUser, ""},
                                                           {SpecialFolderUserDesktop, "/Desktop"},
                                                           {SpecialFolderUserDocuments, "/Documents"},
                                                           {SpecialFolderDownload, "/Downloads"}};
        for (const auto& [id, below] : folders) {
            std::filesystem::create_directories(homeSys + below);
            saved.emplace_back(id, GetSpecialFolder(id));
            GetSpecialFolderTable().SetPath(id, PathFromSystem(homeSys + below));
        }
    }
    ~ScopedUserFolders()
    {
        for (const auto& [id, path] : saved)
            GetSpecialFolderTable().SetPath(id, path);
    }
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

private:
    std::vector<std::pair<int32_t, YString>> saved;
};

class FixtureTree {
public:
    FixtureTree() : FixtureTree("quarrio-browser-") {}
    explicit FixtureTree(const char* prefix) : folder(prefix)
    {
        BindCompressionStreams();  // the deflated forms, as the program's start-up binds them
        std::filesystem::permissions(folder.Path(), std::filesystem::perms(0755));
    }
    ~FixtureTree()
    {
        std::error_code ignored;
        for (const std::string& closed : unreadable)
            std::filesystem::permissions(closed, std::filesystem::perms(0755), ignored);
    }
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    // The system bytes of a path inside the tree ("" is the tree's folder), and the same as text.
    std::string Sys(const std::string& relative = "") const
    {
        return relative.empty() ? folder.Path() : folder.Path() + "/" + relative;
    }
    YString Path(const std::string& relative = "") const { return PathFromSystem(Sys(relative)); }

    // A folder with its parents, open to others.
    void Folder(const std::string& relative) const
    {
        std::filesystem::create_directories(Sys(relative));
        std::filesystem::permissions(Sys(relative), std::filesystem::perms(0755));
    }
    void File(const std::string& relative, const std::string& bytes = std::string()) const
    {
        const std::filesystem::path path(Sys(relative));
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    void Link(const std::string& relative, const std::string& target) const
    {
        std::filesystem::create_symlink(target, Sys(relative));
    }

    // ".git" and ".config" (each with a subfolder) beside "Music".
    void DotFolders(const std::string& relative) const
    {
        Folder(relative + "/.git/objects");
        Folder(relative + "/.config/quarrio");
        Folder(relative + "/Music");
    }
    // A folder holding one subfolder and a file, then closed to everybody (mode 000).
    void Unreadable(const std::string& relative)
    {
        Folder(relative + "/inside");
        File(relative + "/inside.txt", "x");
        std::filesystem::permissions(Sys(relative), std::filesystem::perms::none);
        unreadable.push_back(Sys(relative));
    }
    // Inside the folder: "toOutside" leading to a folder of a second temporary tree (which holds
    // the folder "Outside Sub" and the file "outside.wav"), "toFile" to the file "file.txt",
    // "dangling" to a name that does not exist and "a" to the folder itself (a loop a -> .).
    void Links(const std::string& relative)
    {
        Folder(relative);
        if (!outside)
            outside = std::make_unique<FixtureTree>("quarrio-outside-");
        outside->Folder("target/Outside Sub");
        outside->File("target/outside.wav", "RIFF");
        File(relative + "/file.txt", "text");
        Link(relative + "/toOutside", outside->Sys("target"));
        Link(relative + "/toFile", "file.txt");
        Link(relative + "/dangling", "missing");
        Link(relative + "/a", ".");
    }
    // The second tree (after Links).
    const FixtureTree& Outside() const { return *outside; }
    // Folders "Take 10", "take 2", "Take 1" (made in that order) and files "track10.wav",
    // "track2.wav", "B.wav", "a.wav".
    void NaturalNames(const std::string& relative) const
    {
        for (const char* name : {"Take 10", "take 2", "Take 1"})
            Folder(relative + "/" + name);
        for (const char* name : {"track10.wav", "track2.wav", "B.wav", "a.wav"})
            File(relative + "/" + name, "RIFF");
    }
    // A folder named by the byte 0xFF (ByteFFName) holding the folder "inner".
    void ByteFFFolder(const std::string& relative) const { Folder(relative + "/" + ByteFFName + "/inner"); }

    // The folder's ".dirsettings" with a root element "dirsettings" holding the attributes.
    void DirSettings(const std::string& relative, SettingsForm form,
                     const std::vector<std::pair<std::string, std::string>>& attributes) const
    {
        Folder(relative);
        File(relative + "/.dirsettings", EncodeSettings(form, attributes));
    }
    // A ".dirsettings" of at least the given size: a valid XML document giving "priority" -1
    // (a font "bold") padded with a comment.
    void LargeDirSettings(const std::string& relative, size_t bytes) const
    {
        std::string text = "<dirsettings priority=\"-1\" font=\"bold\"><!--";
        text.append(bytes > text.size() + 4 ? bytes - text.size() - 4 : 0, 'x');
        text += "-->";
        text += "</dirsettings>";
        Folder(relative);
        File(relative + "/.dirsettings", text);
    }
    static std::string EncodeSettings(SettingsForm form,
                                      const std::vector<std::pair<std::string, std::string>>& attributes)
    {
        BindCompressionStreams();
        YElement root(YString("dirsettings"));
        for (const auto& [key, value] : attributes)
            root.SetAttribute(YKey(PathFromSystem(key)), YVariant(PathFromSystem(value)));
        YMemoryStream memory;
        switch (form) {
        case SettingsForm::Xml: root.WriteXML(memory); break;
        case SettingsForm::Ybx: root.SaveYBX(memory, false); break;
        case SettingsForm::DeflatedYbx: root.SaveYBX(memory, true); break;
        case SettingsForm::DeflatedXml: root.WriteXML(memory, XmlLayout::Deflated); break;
        case SettingsForm::Base64: return root.ToBase64Text().ToUTF8StdString();
        case SettingsForm::Corrupt: return std::string("YBX\x01\xFF\xFF garbage <not xml");
        }
        return Bytes(memory);
    }

    // The folder's ".directoryicon": a PNG of side x side pixels, one colour with a darker
    // frame so that scaled draws are visible.
    void DirectoryIcon(const std::string& relative, int32_t side, uint32_t colour = 0xFF3070C0) const
    {
        YBitmap bitmap(side, side);
        for (int32_t y = 0; y < side; ++y) {
            for (int32_t x = 0; x < side; ++x) {
                const bool frame = x == 0 || y == 0 || x == side - 1 || y == side - 1;
                bitmap.At(x, y) = YColor(frame ? 0xFF202020 : colour);
            }
        }
        YMemoryStream memory;
        SavePNG(bitmap, memory);
        Folder(relative);
        File(relative + "/.directoryicon", Bytes(memory));
    }
    // A ".directoryicon" that begins like a PNG and then is garbage.
    void CorruptDirectoryIcon(const std::string& relative) const
    {
        Folder(relative);
        File(relative + "/.directoryicon", std::string("\x89PNG\r\n\x1a\n", 8) + "garbage, not chunks");
    }
    // A ".directoryicon" that is only a PNG signature and an IHDR chunk declaring side x side
    // pixels of 8-bit RGBA: a decoder that trusts it would take side * side * 4 bytes.
    void DeclaredSizeDirectoryIcon(const std::string& relative, uint32_t side) const
    {
        std::string chunk = "IHDR";
        for (uint32_t value : {side, side})
            AppendBigEndian(chunk, value);
        chunk += std::string("\x08\x06\x00\x00\x00", 5);
        std::string png("\x89PNG\r\n\x1a\n", 8);
        AppendBigEndian(png, 13);
        png += chunk;
        AppendBigEndian(png, Crc32(chunk));
        Folder(relative);
        File(relative + "/.directoryicon", png);
    }

    // count empty files "name <i>.<extension>" (i from 1) in the folder, made in a shuffled
    // order so that a listing does not come back sorted by itself.
    void ManyFiles(const std::string& relative, int32_t count, const std::string& extension) const
    {
        Folder(relative);
        for (int32_t i : Shuffled(count))
            std::ofstream(Sys(relative + "/name " + std::to_string(i) + "." + extension));
    }
    // count empty subfolders "folder <i>" (i from 1), made in a shuffled order.
    void ManyFolders(const std::string& relative, int32_t count) const
    {
        Folder(relative);
        for (int32_t i : Shuffled(count))
            std::filesystem::create_directory(Sys(relative + "/folder " + std::to_string(i)));
    }

private:
    static std::string Bytes(YMemoryStream& memory)
    {
        return std::string(reinterpret_cast<const char*>(memory.GetData()), size_t(memory.GetLength()));
    }
    static void AppendBigEndian(std::string& out, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out += char((value >> shift) & 0xFF);
    }
    static uint32_t Crc32(const std::string& bytes)
    {
        uint32_t crc = 0xFFFFFFFFu;
        for (unsigned char c : bytes) {
            crc ^= c;
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        return ~crc;
    }
    static std::vector<int32_t> Shuffled(int32_t count)
    {
        std::vector<int32_t> order;
        for (int32_t i = 1; i <= count; ++i)
            order.push_back(i);
        uint32_t state = 12345;  // a fixed seed: every run makes the same order
        for (int32_t i = count - 1; i > 0; --i) {
            state = state * 1664525u + 1013904223u;
            std::swap(order[size_t(i)], order[state % uint32_t(i + 1)]);
        }
        return order;
    }

    testsupport::TempFolder folder;
    std::vector<std::string> unreadable;
    std::unique_ptr<FixtureTree> outside;  // made by Links
};

}  // namespace browsertest
