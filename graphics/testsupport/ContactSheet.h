// The contact sheet of a display test program: every capture a test takes, side by side on one
// picture, for a person to look over in one go. The sheet of an area is
// test-output/<area>/contact-sheet.png in the build tree, rewritten at the end of each test that
// added captures (a test that crashes leaves the sheet as the test before it wrote it), with
// contact-sheet.txt beside it naming each capture and where it lies (x, y, width, height).
// Captures are laid out left to right in rows at most 2400 pixels wide, 8 pixels apart, on grey.
//
//     testsupport::ContactSheet::For("controls").Add("buttons-1.5", capture);
//
// Header-only: the test programs that use it link the graphics library; testsupport does not.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/PathCodec.h"
#include "core/YException.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageFiles.h"

namespace testsupport {

class ContactSheet {
public:
    static constexpr int32_t MaxWidth = 2400;
    static constexpr int32_t Gap = 8;
    static constexpr uint32_t Background = 0xFF808080u;

    // The sheet of the area for this program run.
    static ContactSheet& For(const std::string& area)
    {
        // A sheet is written once when the test ends, not after each capture: a sheet of many
        // captures, compressed again for each, took most of a display test's time.
        static const bool writesAtTestEnds = [] {
            ::testing::UnitTest::GetInstance()->listeners().Append(new Writer);
            return true;
        }();
        (void)writesAtTestEnds;
        auto [it, made] = Sheets().try_emplace(area);
        if (made)
            it->second.area = area;
        return it->second;
    }

    // Adds a copy of the capture under the label; the sheet is written again when the test ends.
    void Add(const std::string& label, const YBitmap& capture)
    {
        entries.push_back(Entry{label, YBitmap(capture)});
        changed = true;
    }

    int32_t GetCount() const { return int32_t(entries.size()); }

    // Writes the area's sheet again from every capture saved as <label>.png in its folder, in
    // the labels' order: for test processes run apart that each save their own captures there.
    // Differences, headless pictures and files half written are left out. With a shrink above 1
    // each capture goes on the sheet that many times smaller (each pixel the mean of a square of
    // shrink × shrink), so that a sheet of many full screens stays small enough to look over; the
    // index then gives the places on the smaller sheet.
    static void WriteFromFolder(const std::string& area, int32_t shrink = 1)
    {
        ContactSheet sheet;
        sheet.area = area;
        const std::filesystem::path folder = std::filesystem::path(QUARRIO_BINARY_DIR) / "test-output" / area;
        std::vector<std::filesystem::path> captures;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
            const std::string name = entry.path().filename().string();
            if (entry.path().extension() == ".png" && name.rfind("contact-sheet", 0) != 0 &&
                name.find("-difference") == std::string::npos && name.find("-headless") == std::string::npos)
                captures.push_back(entry.path());
        }
        std::sort(captures.begin(), captures.end());
        for (const std::filesystem::path& capture : captures) {
            YBitmap picture;
            try {
                LoadPNGFile(picture, PathFromSystem(capture.string()));
            } catch (const YException&) {
                continue;  // being written by another process
            }
            sheet.entries.push_back(Entry{capture.stem().string(), Shrunk(picture, shrink)});
        }
        sheet.Write();
    }

    // The picture shrink times smaller, each pixel the mean of its square (the last row and
    // column of squares may be cut); itself for a shrink of 1 or less.
    static YBitmap Shrunk(const YBitmap& picture, int32_t shrink)
    {
        if (shrink <= 1)
            return picture;
        YBitmap small((picture.width + shrink - 1) / shrink, (picture.height + shrink - 1) / shrink);
        for (int32_t y = 0; y < small.height; ++y)
            for (int32_t x = 0; x < small.width; ++x) {
                uint32_t sums[4] = {0, 0, 0, 0};
                uint32_t count = 0;
                for (int32_t sy = y * shrink; sy < std::min(picture.height, (y + 1) * shrink); ++sy)
                    for (int32_t sx = x * shrink; sx < std::min(picture.width, (x + 1) * shrink); ++sx) {
                        const uint32_t pixel = picture.At(sx, sy);
                        for (int channel = 0; channel < 4; ++channel)
                            sums[channel] += (pixel >> (8 * channel)) & 0xFFu;
                        ++count;
                    }
                uint32_t mean = 0;
                for (int channel = 0; channel < 4; ++channel)
                    mean |= ((sums[channel] + count / 2) / count) << (8 * channel);
                small.At(x, y) = mean;
            }
        return small;
    }

private:
    static std::map<std::string, ContactSheet>& Sheets()
    {
        static std::map<std::string, ContactSheet> sheets;
        return sheets;
    }
    // Writes the sheets that gained captures during the test.
    class Writer : public ::testing::EmptyTestEventListener {
        void OnTestEnd(const ::testing::TestInfo&) override
        {
            for (auto& [area, sheet] : Sheets())
                if (sheet.changed) {
                    sheet.Write();
                    sheet.changed = false;
                }
        }
    };

    struct Entry {
        std::string label;
        YBitmap picture;
    };
    struct Placed {
        int32_t x = 0;
        int32_t y = 0;
    };

    // Rows filled left to right; a capture wider than a row has a row of its own.
    std::vector<Placed> Layout(int32_t& width, int32_t& height) const
    {
        std::vector<Placed> placed;
        int32_t x = Gap, y = Gap, rowHeight = 0;
        width = Gap;
        for (const Entry& e : entries) {
            if (x > Gap && x + e.picture.width + Gap > MaxWidth) {
                x = Gap;
                y += rowHeight + Gap;
                rowHeight = 0;
            }
            placed.push_back(Placed{x, y});
            x += e.picture.width + Gap;
            width = std::max(width, x);
            rowHeight = std::max(rowHeight, e.picture.height);
        }
        height = y + rowHeight + Gap;
        return placed;
    }

    void Write() const
    {
        int32_t width = 0, height = 0;
        const std::vector<Placed> placed = Layout(width, height);
        YBitmap sheet(width, height);
        sheet.Fill(Background);
        const std::filesystem::path out = std::filesystem::path(QUARRIO_BINARY_DIR) / "test-output" / area;
        std::filesystem::create_directories(out);
        // Test processes of one program run side by side and each writes the sheet of its own
        // captures: each writes under a name of its own and renames it into place, so that no
        // two share a half-written file.
        const std::string own = "." + std::to_string(std::random_device{}()) + ".part";
        const std::filesystem::path indexPart = out / ("contact-sheet.txt" + own);
        const std::filesystem::path sheetPart = out / ("contact-sheet.png" + own);
        std::ofstream index(indexPart, std::ios::trunc);
        for (size_t i = 0; i < entries.size(); ++i) {
            const YBitmap& p = entries[i].picture;
            for (int32_t y = 0; y < p.height; ++y)
                for (int32_t x = 0; x < p.width; ++x)
                    sheet.At(placed[i].x + x, placed[i].y + y) = p.At(x, y);
            index << entries[i].label << ' ' << placed[i].x << ' ' << placed[i].y << ' ' << p.width << ' ' << p.height
                  << '\n';
        }
        index.close();
        SavePNGFile(sheet, PathFromSystem(sheetPart.string()));
        std::error_code ignored;
        std::filesystem::rename(indexPart, out / "contact-sheet.txt", ignored);
        std::filesystem::rename(sheetPart, out / "contact-sheet.png", ignored);
    }

    std::string area;
    std::vector<Entry> entries;
    bool changed = false;
};

}  // namespace testsupport
