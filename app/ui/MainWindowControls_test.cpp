#include "app/ui/MainWindowControls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "controls/WindowTestSupport.h"
#include "graphics/bitmaps/YBitmap.h"
#include "controls/layouts/YGridLayout.h"
#include "controls/layouts/YLineLayouts.h"

namespace {

class MainWindowControlsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        window = NewWindow("grid", YPoint{900, 600});
        grid = new PluginTileGrid(window.get(), YString("AddOns"));
        window->SetClientControl(grid);
    }
    void TearDown() override
    {
        window.reset();
        WindowTest::TearDown();
    }
    // A tile of the minimal width without a layout border, in the category.
    YControl* AddTile(int32_t width, int32_t category)
    {
        auto* tile = new YControl(grid->Inner, YString("tile"));
        tile->SetMinimalSize(YPoint{width, 40});
        tile->SetSize(YPoint{width, 40});
        tile->SetLayoutBorder(YPoint{0, 0});
        tile->SetEffectiveBorder(YPoint{0, 0});
        grid->tiles.push_back({tile, category});
        return tile;
    }
    YControl* AddCategory(int32_t columns)
    {
        auto* label = new YControl(grid->Inner, YString("label"));
        grid->categories.push_back({label, columns});
        return label;
    }
    // The inner panel's layouts: "label" for a side layout, "grid N" for a grid of N columns,
    // each followed by the number of tiles it places.
    std::vector<std::string> Layouts()
    {
        std::vector<std::string> found;
        for (int32_t i = 0; i < grid->Inner->GetLayouts().GetCount(); ++i) {
            YLayout* layout = grid->Inner->GetLayouts()[i];
            int32_t tiles = 0;
            for (int32_t c = 0; c < layout->controls.GetCount(); ++c)
                tiles += std::any_of(grid->tiles.begin(), grid->tiles.end(),
                                     [&](const PluginTileGrid::Tile& t) {
                                         return static_cast<LayoutItem*>(t.tile) == layout->controls[c];
                                     })
                             ? 1
                             : 0;
            const std::string count = std::to_string(tiles);
            if (auto* table = dynamic_cast<YGridLayout*>(layout))
                found.push_back("grid " + std::to_string(table->cells.GetColumns()) + " of " + count);
            else if (dynamic_cast<YSideLayout*>(layout) != nullptr)
                found.push_back("label");
        }
        return found;
    }

    std::unique_ptr<YControl> window;
    PluginTileGrid* grid = nullptr;
};

// The fitting columns: 4 outer widths and 3 spacings give 4, a pixel less 3, and the count stays
// within 3 to 5; without tiles only the spacing divides.
TEST_F(MainWindowControlsTest, ColumnsFitTheClientWidthWithinThreeToFive)
{
    const int32_t spacing = grid->Spacing();
    ASSERT_GE(spacing, 2);
    AddCategory(5);
    AddTile(180, 0);
    AddTile(200, 0);  // the widest decides
    const int32_t outer = 200;
    struct Case {
        int32_t width;
        int32_t columns;
    } cases[] = {
        {4 * outer + 3 * spacing, 4},
        {4 * outer + 3 * spacing - 1, 3},
        {5 * outer + 4 * spacing, 5},
        {50 * outer, 5},
        {10, 3},
        {0, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid->FittingColumns(c.width), c.columns) << c.width;
    // Three tiles and two spacings is the least the grid asks for.
    int32_t width = -1;
    int32_t height = -1;
    grid->GetContentSize(width, height);
    EXPECT_EQ(width, 3 * outer + 2 * spacing);

    grid->tiles.clear();
    EXPECT_EQ(grid->FittingColumns(spacing), 3);
    EXPECT_EQ(grid->FittingColumns(4 * spacing - 1), 4);
    EXPECT_EQ(grid->FittingColumns(20 * spacing), 5);
    grid->GetContentSize(width, height);
    EXPECT_EQ(width, 0);
}

// Per category its label, then its visible tiles in at most its limit of columns; only a changed
// count or visibility rebuilds.
TEST_F(MainWindowControlsTest, ArrangementFollowsCategoryLimitsAndVisibility)
{
    window->ShowWindow();
    AddCategory(2);
    AddCategory(0);  // counts as one column
    AddCategory(5);
    YControl* first = AddTile(100, 0);
    AddTile(100, 0);
    AddTile(100, 0);
    YControl* lone = AddTile(100, 1);
    AddTile(100, 2);
    ASSERT_TRUE(grid->Arrange(5));
    EXPECT_EQ(Layouts(),
              (std::vector<std::string>{"label", "grid 2 of 3", "label", "grid 1 of 1", "label", "grid 5 of 1"}));
    EXPECT_FALSE(grid->Arrange(5));
    EXPECT_FALSE(grid->Arrange(0));  // the current count

    // A hidden tile leaves its grid although the count stays; a category left without visible
    // tiles keeps only its label.
    first->SetVisible(false);
    lone->SetVisible(false);
    ASSERT_TRUE(grid->Arrange(5));
    EXPECT_EQ(Layouts(), (std::vector<std::string>{"label", "grid 2 of 2", "label", "label", "grid 5 of 1"}));
    ASSERT_TRUE(grid->Arrange(3));
    EXPECT_EQ(Layouts(), (std::vector<std::string>{"label", "grid 2 of 2", "label", "label", "grid 3 of 1"}));
    EXPECT_EQ(grid->currentColumns, 3);
}

// The labels of a group report the widest width; one that goes leaves the group, so the next
// measure neither reads it nor keeps its width.
TEST_F(MainWindowControlsTest, GroupedLabelsShareTheWidestWidthAndLeaveTheGroupWhenDestroyed)
{
    auto* panel = new YPanel(window.get(), YString("rows"), PanelFrame::None);
    LabelGroup group;
    std::vector<YGroupedLabel*> labels;
    // Pictures of known widths stand for the label texts: the test style has no fonts.
    std::vector<std::unique_ptr<YBitmap>> pictures;
    const struct {
        const char* id;
        int32_t width;
    } rows[] = {{"VST", 30}, {"VST3 plugin folder", 90}, {"AAX", 50}};
    for (const auto& row : rows) {
        auto* control = new YControl(panel, YString::FromLatin1(row.id));
        pictures.push_back(std::make_unique<YBitmap>(row.width, 10));
        labels.push_back(
            AddLabelledRow(*panel, MakeTextPainter(pictures.back().get(), FitPlacement::Centered), *control, group));
        EXPECT_EQ(control->GetCompanion(), labels.back());
        EXPECT_EQ(control->GetLayoutRatio().x, 100);
    }
    ASSERT_EQ(group.labels.size(), 3u);
    EXPECT_EQ(labels[1]->GetId().ToUTF8StdString(), "VST3 plugin folderLabel");
    ASSERT_EQ(panel->GetLayouts().GetCount(), 1);  // one two-column grid holds every row
    EXPECT_EQ(panel->GetLayouts()[0]->controls.GetCount(), 6);

    auto own = [](YGroupedLabel* label) {
        int32_t width = 0;
        int32_t height = 0;
        label->YMultilineLabel::GetContentSize(width, height);
        return width;
    };
    auto reported = [](YGroupedLabel* label) {
        int32_t width = 0;
        int32_t height = 0;
        label->GetContentSize(width, height);
        return width;
    };
    const int32_t widest = own(labels[1]);
    ASSERT_GT(widest, own(labels[2]));
    ASSERT_GT(own(labels[2]), own(labels[0]));
    for (YGroupedLabel* label : labels)
        EXPECT_EQ(reported(label), widest);

    delete labels[1];
    EXPECT_EQ(group.labels.size(), 2u);
    const int32_t remaining = std::max(own(labels[0]), own(labels[2]));
    EXPECT_EQ(reported(labels[0]), remaining);
    EXPECT_EQ(reported(labels[2]), remaining);
    panel->RecalcLayout();

    // Labels that outlive their group measure alone.
    {
        LabelGroup brief;
        auto* control = new YControl(panel, YString("late"));
        pictures.push_back(std::make_unique<YBitmap>(200, 10));
        YGroupedLabel* late =
            AddLabelledRow(*panel, MakeTextPainter(pictures.back().get(), FitPlacement::Centered), *control, brief);
        labels.push_back(late);
    }
    EXPECT_EQ(reported(labels.back()), own(labels.back()));
    // The rows go before the pictures they show.
    delete panel;
}

}  // namespace
