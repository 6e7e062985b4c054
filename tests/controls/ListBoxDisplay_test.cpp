// The person's check of the list boxes in the built-in style: a single-selection list with check
// boxes off, on and grayed and disabled rows, and a multiple-selection list laid out in two
// columns with several selected rows and a disabled one, each in the states normal, hover,
// pressed, focused and disabled side by side, at scales 1.0, 1.5 and 2.0. Each window is painted
// on the X11 system (software painter) of a private server, captured and compared with its golden
// under testdata/golden/lists/ (QUARRIO_UPDATE_GOLDEN=1 rewrites them); the same window painted
// headless gives the same pixels; every capture goes on test-output/lists/contact-sheet.png.

#include <gtest/gtest.h>

#include <string>

#include "controls/lists/YCheckListBox.h"
#include "controls/registry/ControlTreeTestHelpers.h"
#include "tests/controls/StandardControlsDisplayTest.h"
#include "text/YElement.h"

namespace {

using namespace controlsdisplay;

// Checks off, on and grayed, a disabled unchecked and a disabled checked row, the first current.
constexpr const char* CheckedList = "<listbox checkboxes=\"1\" selected=\"0\">"
                                    "<item text=\"Reverb\" check=\"1\"/><item text=\"Delay\" check=\"2\"/>"
                                    "<item text=\"Chorus\"/><item text=\"Phaser\" enabled=\"0\"/>"
                                    "<item text=\"Flanger\" check=\"1\" enabled=\"0\"/></listbox>";

// Two columns, three selected rows (one of them current) and a disabled one.
constexpr const char* MultipleList = "<listbox multiselect=\"1\" columncount=\"2\" selected=\"2\">"
                                     "<item text=\"Pad\" selected=\"1\"/><item text=\"Lead\"/>"
                                     "<item text=\"Bass\" selected=\"1\"/><item text=\"Kit\" enabled=\"0\"/>"
                                     "<item text=\"Arp\" selected=\"1\"/><item text=\"Drone\"/>"
                                     "<item text=\"Keys\"/><item text=\"Choir\"/></listbox>";

// Rows: the checked single-selection list, then the multiple selection in two columns.
const Group Lists{"lists",
                  2,
                  600,
                  300,
                  [](YControl& window, YGridLayout& grid, const Column& column, int32_t row) {
                      auto* list = new Stated<YCheckListBox>(column.state, &window,
                                                             Id(std::string(column.name) + std::to_string(row)));
                      YElement node;
                      controltree::LoadXml(node, row == 0 ? CheckedList : MultipleList);
                      list->LoadProperties(node);
                      list->minVisibleRows = 5;
                      list->SetEnabled(column.state != 0);
                      grid.AddControl(list);
                  },
                  UnswitchedColumns};

class ListBoxDisplay : public StandardControlsDisplayTest {};

}  // namespace

TEST_F(ListBoxDisplay, ListBoxesInEveryStateAtEachScale)
{
    for (double dpi : Dpis)
        StyledDisplayTest::ExpectTheGolden(
            [&]() -> YControl& {
                ShowGroup(Lists, dpi);
                return *window;
            },
            dpi, "lists", Name("listbox", dpi));
}
