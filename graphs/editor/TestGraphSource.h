#pragma once
// TestGraphSource: a graph source for tests (header only, linked by nothing of the program). It
// records every slot call of the graph interface in order, answers from fields the test sets
// (handled messages, cursor, minimal size, default range, help), and can own grids and a lock to
// lend its editor, as the envelope graph does.
//
//     TestGraphSource source("A");
//     source.flags |= GraphOwnLayer;          // asks for an overlay
//     editor->AddGraph(&source, GraphRange::Keep);
//     EXPECT_EQ(source.calls, (std::vector<std::string>{"UpdateLayout"}));

#include <memory>
#include <string>
#include <vector>

#include "core/YLock.h"
#include "graphs/editor/GraphGrid.h"
#include "graphs/editor/GraphSource.h"
#include "graphs/editor/YGraphEditor.h"
#include "text/YElement.h"

class TestGraphSource : public GraphSource {
public:
    explicit TestGraphSource(std::string label = "source", std::vector<std::string>* sharedLog = nullptr)
        : label(std::move(label)), log(sharedLog)
    {
    }

    void GetDefaultRange(double& minX, double& maxX, double& minY, double& maxY) override
    {
        Record("GetDefaultRange");
        minX = range[0];
        maxX = range[1];
        minY = range[2];
        maxY = range[3];
    }
    void Paint(YGraphEditor& editor, YDrawer&) override
    {
        Record("Paint");
        if (!valueLabel.empty())
            editor.SetValueLabel(YString::FromLatin1(valueLabel.c_str()), valueLabelColor);
        // Reading the lent grids here shows under ASan when they point into freed memory.
        if (editor.sourceGridBottom != nullptr)
            paintedGridItems = editor.sourceGridBottom->GetCount();
    }
    void GetMinimalSize(int32_t& width, int32_t& height, YGraphEditor&) override
    {
        width = minimalSize.x;
        height = minimalSize.y;
    }
    int32_t OnMessage(YGraphEditor&, ControlMessage& message) override
    {
        Record("OnMessage " + std::to_string(message.type));
        return handles ? 1 : 0;
    }
    StdCursor GetCursorAt(YGraphEditor&, const YPoint&, StyleCursor*&) override
    {
        Record("GetCursorAt");
        return cursor;
    }
    void BuildHelpText(YElement& help, int32_t index) override
    {
        Record("BuildHelpText " + std::to_string(index));
        if (!helpName.empty())
            help.SetAttribute("controlname", YVariant(YString::FromLatin1(helpName.c_str())));
        help.SetAttribute("control", YVariant(YString::FromLatin1(label.c_str())));
    }
    void Reactivate(YGraphEditor&) override { Record("Reactivate"); }
    void Document(YGraphEditor&, DocumentationContext&) override { Record("Document"); }
    void UpdateLayout(YGraphEditor&) override { Record("UpdateLayout"); }
    bool SaveState(YElement& state) override
    {
        Record("SaveState");
        state.SetAttribute("label", YVariant(YString::FromLatin1(label.c_str())));
        return true;
    }
    void LoadState(YElement& state) override
    {
        Record("LoadState");
        loadedLabel = state.GetAttributeText("label").ToUTF8StdString();
    }

    // Makes the source's own grids (5 and 7 units) and lends them with its lock.
    void LendGrids(YGraphEditor& editor)
    {
        bottom = std::make_unique<GraphGrid>();
        bottom->BuildNumbers(0, 5, 5);
        left = std::make_unique<GraphGrid>();
        left->BuildNumbers(0, 7, 7);
        editor.LendAxisData(*this, LentAxisData{bottom.get(), left.get(), nullptr, &lock});
    }

    void Record(const std::string& call)
    {
        calls.push_back(call);
        if (log != nullptr)
            log->push_back(label + " " + call);
    }

    std::string label;
    std::vector<std::string>* log;
    std::vector<std::string> calls;
    double range[4] = {0, 1, 0, 1};
    YPoint minimalSize;
    bool handles = false;
    StdCursor cursor = StdCursor::Unset;
    std::string helpName;
    std::string valueLabel;
    YColor valueLabelColor = 0;
    std::string loadedLabel;
    int32_t paintedGridItems = -1;
    std::unique_ptr<GraphGrid> bottom;
    std::unique_ptr<GraphGrid> left;
    YCriticalSectionLock lock;
};
