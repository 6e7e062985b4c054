#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "controls/PassCountingControl.h"
#include "controls/WindowTestSupport.h"
#include "controls/YControl.h"
#include "controls/layouts/YGridLayout.h"

namespace {

using CountingPanel = PassCountingControl;

constexpr int32_t CellCount = 810;

// Where each cell of the grid stands.
struct Placement {
    bool visible;
    YPoint position;
    YPoint size;
    YPoint origin;
    YRect visibleArea;
    bool operator==(const Placement&) const = default;
    friend void PrintTo(const Placement& p, std::ostream* out)
    {
        *out << (p.visible ? "shown at " : "hidden at ") << p.position.x << "," << p.position.y << " size " << p.size.x
             << "x" << p.size.y << " origin " << p.origin.x << "," << p.origin.y;
    }
};

class DeferredLayoutTest : public WindowTest {
protected:
    // A shown window whose client is a grid of small cells, ten to a row.
    CountingPanel* ShownGrid(std::unique_ptr<YControl>& window, std::vector<YControl*>& cells)
    {
        window = NewWindow("main", {400, 300});
        auto* grid = new CountingPanel(window.get(), YString("grid"));
        window->SetClientControl(grid);
        auto* layout = new YGridLayout(grid, 10);
        for (int32_t i = 0; i < CellCount; ++i) {
            auto* cell = new YControl(grid, YString("cell"));
            cell->SetFlag(ControlFlag::FixedMinimalSize, true);
            cell->SetMinimalSize(YPoint{12, 6});
            layout->AddControl(cell);
            cells.push_back(cell);
        }
        window->ShowWindow();
        Pump();
        return grid;
    }
    // The shown cells' placements (a hidden cell keeps whatever place it had).
    static std::vector<Placement> PlacementsOf(const std::vector<YControl*>& cells)
    {
        std::vector<Placement> placements;
        for (YControl* cell : cells)
            placements.push_back(cell->IsVisible() ? Placement{true, cell->GetPosition(), cell->GetSize(),
                                                               cell->GetWindowOrigin(), cell->GetVisibleArea()}
                                                   : Placement{false, {}, {}, {}, {}});
        return placements;
    }
    // Hides all cells but every hundredth, as a search that matches a few.
    static void HideAllButAFew(const std::vector<YControl*>& cells)
    {
        for (size_t i = 0; i < cells.size(); ++i)
            cells[i]->SetVisible(i % 100 == 0);
    }
};

}  // namespace

TEST_F(DeferredLayoutTest, HidingManyControlsInOneScopeLaysTheGridOutOnceAsTheyWouldOneByOne)
{
    std::unique_ptr<YControl> deferredWindow;
    std::vector<YControl*> deferredCells;
    CountingPanel* deferred = ShownGrid(deferredWindow, deferredCells);
    std::unique_ptr<YControl> directWindow;
    std::vector<YControl*> directCells;
    ShownGrid(directWindow, directCells);

    deferred->passes = 0;
    {
        DeferredLayout once;
        HideAllButAFew(deferredCells);
        deferredWindow->Refresh();  // and the window's relayout, as the search asks for
        EXPECT_EQ(deferred->passes, 0);
    }
    EXPECT_EQ(deferred->passes, 1);
    HideAllButAFew(directCells);
    directWindow->Refresh();
    EXPECT_EQ(PlacementsOf(deferredCells), PlacementsOf(directCells));

    // And back: every cell shown again, laid out once, where it stood at the start.
    deferred->passes = 0;
    {
        DeferredLayout once;
        for (YControl* cell : deferredCells)
            cell->SetVisible(true);
    }
    EXPECT_EQ(deferred->passes, 1);
    for (YControl* cell : directCells)
        cell->SetVisible(true);
    EXPECT_EQ(PlacementsOf(deferredCells), PlacementsOf(directCells));
}

TEST_F(DeferredLayoutTest, TheOutermostScopeOrAPaintRunsThePassesAndADestroyedControlIsLeftOut)
{
    std::unique_ptr<YControl> window;
    std::vector<YControl*> cells;
    CountingPanel* grid = ShownGrid(window, cells);
    grid->passes = 0;
    {
        DeferredLayout outer;
        {
            DeferredLayout inner;
            cells[0]->SetVisible(false);
        }
        EXPECT_EQ(grid->passes, 0);  // an inner scope leaves the passes to the outer one
        // A control noted for a pass of its own goes away before the scope ends.
        auto* doomed = new CountingPanel(cells[1], YString("doomed"));
        doomed->InvalidateTree();
        delete doomed;
        // A paint shows the layout asked for so far.
        window->PerformPaintDispatch();
        EXPECT_EQ(grid->passes, 1);
        cells[2]->SetVisible(false);
    }
    EXPECT_EQ(grid->passes, 2);
    EXPECT_FALSE(DeferredLayout::IsActive());
}
