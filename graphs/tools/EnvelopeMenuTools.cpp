// The tools of the envelope menu: the buttons that change the envelope's points as a whole, in
// two groups (insert, step sequencer and clear; then distribute, randomize, mirror, the CSV files
// and the expression tool), and their handlers.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "controls/layouts/LineLayouts.h"
#include "controls/layouts/YLineLayouts.h"
#include "controls/standard/YButton.h"
#include "core/YException.h"
#include "core/YLock.h"
#include "core/YModule.h"
#include "graphs/editor/YGraphEditor.h"
#include "graphs/envelopegraph/EnvelopeGraph.h"
#include "graphs/tools/EnvelopeCsvFiles.h"
#include "graphs/tools/EnvelopeGraphMenu.h"
#include "graphs/tools/EnvelopeToolWindows.h"
#include "graphs/tools/GraphExpressionDialog.h"
#include "text/FrameworkRandom.h"
#include "windows/dialogs/MessageBoxes.h"

namespace {

// Builds the envelope menu's tool buttons and carries out what they do to the points of one
// envelope. Each button's click event is connected to a handler. The handlers that edit points
// directly work on targetPoints, which are raw pointers into the envelope, or on the envelope as a
// whole. Except for the insertion, they hold the envelope's external lock exclusively while they
// edit and release it before CommitChanges. Handlers that may remove points must call
// RebuildTargets afterwards, because the old pointers may no longer lead to points. Inserting, the
// step sequencer's Ok and clearing also end the modal menu, while the other tools leave it open.
constexpr LockMode Exclusive{.wait = true, .exclusive = true};
constexpr int32_t FirstStepCount = 8;
// Upper bound of the fill and of the index into graph->steps, so that array must hold at least
// this many values.
constexpr int32_t MaximumSteps = 32;
// u × 2 / (2^32 − 1): a draw of 0 gives −1, the largest draw (taken as 0) as well.
constexpr double RandomScale = 4.656612874161595e-10;
// Largest random shift as a part of the Y range: with levels from 0 to 1 a point moves by at most
// 0.1 up or down.
constexpr double RandomShare = 0.1;

const char* const CsvExample =
    "CSV file is a simple text format, which has multiple lines with X and Y coordinates delimited by ';'. For "
    "example: <p>0.275;0.2<p>0.438;0.5<p>0.775;0.67";

// A tool window's step: a framework error is shown over the menu, anything else reported with the
// step's name.
template <class Body>
void RunTool(YControl& menu, const char* label, Body body)
{
    // Neither handler throws the error on, so the calling handler continues after RunTool and can
    // still gather its targets. The framework's own exception has to be caught first, as the
    // catch-all would otherwise take it and its message would not be shown.
    try {
        body();
    } catch (const YException& error) {
        ShowErrorBox(menu, MakeTextPainter(error.message, TextLayout::SingleLineVCenter), YString());
    } catch (...) {
        ReportSystemException(YString::FromLiteral(label));
    }
}

}  // namespace

// ----- the buttons --------------------------------------------------------------------------------

YButton* YEnvelopeGraphMenu::AddToolButton(YLayout& layout, const char* id, const char* caption, const char* help,
                                           void (YEnvelopeGraphMenu::*handler)(ControlEventArgs&))
{
    auto* button = new YButton(this, YString::FromLiteral(id),
                               MakeTextPainter(YString::FromLiteral(caption), TextLayout::SingleLineCentered));
    button->SetHelpText(YString::FromLiteral(help));
    layout.AddControl(button);
    // Every handler shares this one signature, which lets a single helper connect all the buttons
    // through a member pointer.
    button->ClickEvent.Connect(this, handler);
    return button;
}

// Which buttons exist depends on the number of targets and on offersInsert, so the member of a
// button that is not offered gets no value here. Buttons that exist but cannot act at present are
// disabled instead.
void YEnvelopeGraphMenu::BuildToolButtons()
{
    // Both counts are read once, before any button is made, so the choices below describe the
    // envelope at the time of building.
    const auto targets = int32_t(targetPoints.size());
    const int32_t points = envelope->GetPointCount();

    auto* changes = new YSideLayout(this, SideTop);
    if (offersInsert) {
        insertButton = AddToolButton(*changes, "Insert", "Insert points",
                                     "<name>Insert points</name> button creates a new point where you right-clicked.",
                                     &YEnvelopeGraphMenu::OnInsertPoints);
        insertButton->SetFont(StyleFont::Large1);
        // Disabled as soon as the envelope holds maximumPoints, since one more point would exceed
        // the limit.
        insertButton->SetEnabled(points < graph->maximumPoints);
    }
    stepSequencerButton = AddToolButton(*changes, "StepSequencer", "Step sequencer",
                                        "<name>Step sequencer</name> button opens a step sequencer and replaces the "
                                        "envelope with the steps you create in it.",
                                        &YEnvelopeGraphMenu::OnStepSequencer);
    stepSequencerButton->SetFont(StyleFont::Large1);
    if (targets >= 1) {
        clearButton = AddToolButton(*changes, "", "Clear points",
                                    "<name>Clear points</name> button deletes the selected points (or all points), "
                                    "except those that cannot be deleted.",
                                    &YEnvelopeGraphMenu::OnClearPoints);
        clearButton->SetFont(StyleFont::Large1);
        // With a minimum of 2 and 2 points in the envelope nothing may be deleted, so the button
        // is disabled; a third point enables it.
        clearButton->SetEnabled(graph->minimumPoints < points);
    }

    auto* tools = new YSideLayout(this, SideTop);
    // The first and last target keep their places, so at least three are needed for one to lie
    // between them.
    if (targets > 2)
        distributeButton = AddToolButton(*tools, "", "Distribute points",
                                         "<name>Distribute points</name> button spaces the selected points (or all "
                                         "points) equally between the first and the last one.",
                                         &YEnvelopeGraphMenu::OnDistribute);
    if (targets >= 1) {
        randomizeButton = AddToolButton(
            *tools, "", "Randomize",
            "<name>Randomize</name> button slightly and randomly modifies the Y coordinates of all points.",
            &YEnvelopeGraphMenu::OnRandomize);
        mirrorXButton =
            AddToolButton(*tools, "", "Mirror X",
                          "<name>Mirror X</name> button flips the selected points (or all points) horizontally.",
                          &YEnvelopeGraphMenu::OnInvertX);
        mirrorYButton =
            AddToolButton(*tools, "", "Mirror Y",
                          "<name>Mirror Y</name> button flips the selected points (or all points) vertically.",
                          &YEnvelopeGraphMenu::OnInvertY);
    }
    exportButton = AddToolButton(*tools, "", "Export CSV", "", &YEnvelopeGraphMenu::OnExportCSV);
    // The help is joined from two texts, which the helper's plain literal parameter cannot take,
    // so it is set after the button has been made.
    exportButton->SetHelpText(YString("<name>Export CSV</name> button lets you export the graph to a CSV file. ") +
                              YString::FromLiteral(CsvExample));
    importButton = AddToolButton(*tools, "", "Import CSV", "", &YEnvelopeGraphMenu::OnImportCSV);
    importButton->SetHelpText(
        YString("<name>Import CSV</name> button lets you select a CSV file and imports the graph points from it. ") +
        YString::FromLiteral(CsvExample));
    expressionButton =
        AddToolButton(*tools, "", "Expression evaluator", "", &YEnvelopeGraphMenu::OnExpressionEvaluator);
    expressionButton->SetHelpText(
        YString("<name>Expression evaluator</name> lets you generate points based on a mathematical formula. The only "
                "input variable is 'x', so as an example you may write 'ln(x^3 + 1) - sin(x*x)'.<p><p>") +
        ExpandTripleBraces(YString("F_Expressions")));
    analyseButton = AddToolButton(*tools, "", "Analyse audio",
                                  "<name>Analyse audio</name> lets you analyse a portion of an audio file at specified "
                                  "intervals, extract its level envelope and use those levels to construct the "
                                  "graph's curve.",
                                  &YEnvelopeGraphMenu::OnAnalyseAudio);
}

// ----- the handlers -------------------------------------------------------------------------------

void YEnvelopeGraphMenu::OnInsertPoints(ControlEventArgs&)
{
    // No guard of its own: an error goes to the event's caller.
    graph->AddPoint(*host, graph->pointers[0], clickPosition.x, clickPosition.y, 0, false);
    // Drops whatever state the insertion left in the first pointer. If AddPoint throws, this line
    // and the rest of the handler are skipped, so the menu is not ended.
    graph->pointers[0] = EnvelopePointerState{};
    CommitChanges();
    RebuildTargets();
    EndModal(ModalOk);
}

void YEnvelopeGraphMenu::OnStepSequencer(ControlEventArgs&)
{
    RunGuardedStep("YEnvelopeGraphMenu::OnStepSequencer", [this] {
        // A negative count marks a graph whose steps have not been set up yet. Steps and count
        // live in the graph, so later openings start from the values used last. All 32 entries are
        // filled, not just the first 8, so raising the count in the window finds defined levels.
        if (graph->stepCount < 0) {
            graph->stepCount = FirstStepCount;
            std::fill(graph->steps, graph->steps + MaximumSteps, double(float(envelope->FillLevel)));
        }
        if (RunStepSequencer(this, graph, graph->stepCount, graph->steps, envelope->MinY, envelope->MaxY,
                             envelope->FillLevel) != ToolWindowOk)
            return;  // the step window has put back what it changed
        {
            ScopedLock hold(envelope->ExternalLock, Exclusive);
            // The ends' FixedX flags must be read before the points are deleted, so that the new
            // ends can take them over. A single old point counts as the first one only, and the
            // new last point is then free.
            const int32_t count = envelope->GetPointCount();
            const bool firstFixed = count > 0 && envelope->GetPoint(0).Has(EnvelopePoint::FixedX);
            const bool lastFixed = count > 1 && envelope->GetPoint(count - 1).Has(EnvelopePoint::FixedX);
            envelope->DeleteAllPoints();
            envelope->BumpChangeCounter();
            // The window keeps the count inside 2..32; the array bounds hold whatever it answers.
            const int32_t n = std::clamp(graph->stepCount, 1, MaximumSteps);
            const double span = envelope->MaxX - envelope->MinX;
            // n steps give n + 1 points. With 8 steps over 0 to 1 the points lie at 0, 0.125 and
            // so on up to 1, and the ninth takes its level from steps[7].
            for (int32_t i = 0; i <= n; ++i) {
                // The last point repeats the last step, which so reaches MaxX.
                EnvelopePoint point(span * (double(i) / n) + envelope->MinX, graph->steps[std::min(i, n - 1)], 0);
                point.Type = EnvelopeStairs;
                envelope->AppendPoint(point);
            }
            // As n is at least 1, index n is a different point from index 0, and the two flags can
            // be set independently.
            EnvelopePoint& first = envelope->GetPoint(0);
            EnvelopePoint& last = envelope->GetPoint(n);
            first.Flags = firstFixed ? uint8_t(first.Flags | EnvelopePoint::FixedX)
                                     : uint8_t(first.Flags & ~EnvelopePoint::FixedX);
            last.Flags =
                lastFixed ? uint8_t(last.Flags | EnvelopePoint::FixedX) : uint8_t(last.Flags & ~EnvelopePoint::FixedX);
            // The steps come from outside the envelope: their values are clamped into its range.
            envelope->Update();
        }
        CommitChanges();
        // All former points are gone, so the pointers gathered before the tool ran must be
        // replaced.
        RebuildTargets();
        EndModal(ModalOk);
    });
}

void YEnvelopeGraphMenu::OnClearPoints(ControlEventArgs&)
{
    // No guard of its own: an error goes to the event's caller.
    {
        ScopedLock hold(envelope->ExternalLock, Exclusive);
        // A point with any one of these flags survives the clearing.
        constexpr uint8_t Kept = EnvelopePoint::FixedX | EnvelopePoint::FixedY | EnvelopePoint::Locked;
        for (EnvelopePoint* target : targetPoints) {
            // Checked before each removal, so clearing stops at the minimum: with four free
            // targets, no other points and a minimum of 2, the first two go and the last two stay.
            if (envelope->GetPointCount() <= graph->minimumPoints)
                break;
            if ((target->Flags & Kept) != 0)
                continue;
            // RemovePoint takes an index, and each removal shifts the indices behind it, so the
            // target is looked up again by its address. This relies on the remaining points
            // keeping their addresses when another one is removed.
            for (int32_t i = 0; i < envelope->GetPointCount(); ++i)
                if (&envelope->GetPoint(i) == target) {
                    envelope->RemovePoint(i);
                    break;
                }
        }
        envelope->Update();
    }
    // Comes before CommitChanges here, as targetPoints still holds pointers to the points just
    // removed.
    RebuildTargets();
    CommitChanges();
    EndModal(ModalOk);
}

void YEnvelopeGraphMenu::OnDistribute(ControlEventArgs&)
{
    // Repeats the condition under which the button is offered and also keeps n - 1 from being zero
    // in the division below.
    const size_t n = targetPoints.size();
    if (n <= 2)
        return;
    RunGuardedStep("YEnvelopeGraphMenu::OnDistribute", [this, n] {
        {
            ScopedLock hold(envelope->ExternalLock, Exclusive);
            // Takes the targets to be in X order, so that front and back are the outer ones.
            // Targets at 0.2, 0.3 and 0.8 give a step of 0.3, which moves the middle one to 0.5.
            const double a = targetPoints.front()->x;
            const double b = targetPoints.back()->x;
            for (size_t i = 1; i + 1 < n; ++i)
                targetPoints[i]->x = double(i) * ((b - a) / double(n - 1)) + a;
            // A point outside the selection may lie between the targets, and moving them past it
            // changes the order by X.
            envelope->SortPoints();
        }
        CommitChanges();
    });
}

void YEnvelopeGraphMenu::OnRandomize(ControlEventArgs&)
{
    RunGuardedStep("YEnvelopeGraphMenu::OnRandomize", [this] {
        {
            ScopedLock hold(envelope->ExternalLock, Exclusive);
            const double amount = (envelope->MaxY - envelope->MinY) * RandomShare;
            // Goes through every point of the envelope, not just the targets, and leaves out those
            // whose level is fixed.
            for (int32_t i = 0; i < envelope->GetPointCount(); ++i) {
                EnvelopePoint& point = envelope->GetPoint(i);
                if (point.Has(EnvelopePoint::FixedY))
                    continue;
                // The factor runs from -1 to just under 1. With levels from 0 to 1, a draw of
                // 1073741824 gives about -0.5 and lowers the point by about 0.05.
                uint32_t u = FrameworkRandom::DrawUInt32();
                if (u == UINT32_MAX)
                    u = 0;
                point.y += (double(u) * RandomScale - 1) * amount;
            }
            envelope->SortPoints();
            // A point near a limit can be pushed past it, such as 0.95 raised by 0.08 to 1.03, and
            // is brought back into the range here.
            envelope->Update();
        }
        CommitChanges();
    });
}

void YEnvelopeGraphMenu::OnInvertX(ControlEventArgs& args)
{
    RunGuardedStep("YEnvelopeGraphMenu::OnInvertX", [this, &args] {
        {
            ScopedLock hold(envelope->ExternalLock, Exclusive);
            const size_t n = targetPoints.size();
            // From the outside in: free pairs exchange whole points, so that their order holds
            // after the mirroring; a free point opposite a fixed one takes its place first.
            for (size_t i = 0; i < n / 2; ++i) {
                // Two free points at 0.2 and 0.6 exchange contents, so the slots hold 0.6 and 0.2
                // and mirror to 0.4 and 0.8, in rising order again. A free point at 0.7 opposite
                // one fixed at 0 first moves to 0 and then mirrors to 1. When both are fixed
                // nothing happens here, and the middle one of an odd number has no partner.
                EnvelopePoint& a = *targetPoints[i];
                EnvelopePoint& b = *targetPoints[n - 1 - i];
                const bool fixedA = a.Has(EnvelopePoint::FixedX);
                const bool fixedB = b.Has(EnvelopePoint::FixedX);
                if (!fixedA && !fixedB)
                    std::swap(a, b);
                else if (fixedB && !fixedA)
                    a.x = b.x;
                else if (fixedA && !fixedB)
                    b.x = a.x;
            }
            // Mirrors about the middle of the envelope's whole X range, not of the selection: in a
            // range of 0 to 1 a lone target at 0.2 goes to 0.8.
            for (EnvelopePoint* point : targetPoints)
                if (!point->Has(EnvelopePoint::FixedX))
                    point->x = envelope->MaxX - (point->x - envelope->MinX);
            // Ends that are both fixed in X were neither exchanged nor moved, so swapping their
            // levels is what mirrors them. Points at 0, 0.3 and 1 with fixed ends become 0, 0.7
            // and 1, with the outer levels exchanged.
            if (n >= 2 && targetPoints.front()->Has(EnvelopePoint::FixedX) &&
                targetPoints.back()->Has(EnvelopePoint::FixedX))
                std::swap(targetPoints.front()->y, targetPoints.back()->y);
            envelope->SortPoints();
            envelope->Update();
        }
        OnGlobalChange(args);
        CommitChanges();
    });
}

void YEnvelopeGraphMenu::OnInvertY(ControlEventArgs&)
{
    RunGuardedStep("YEnvelopeGraphMenu::OnInvertY", [this] {
        {
            ScopedLock hold(envelope->ExternalLock, Exclusive);
            // In a range of -1 to 1 a level of 0.5 becomes -0.5. A level inside the range stays
            // inside it, and X does not change, so the points need no sorting afterwards.
            for (EnvelopePoint* point : targetPoints)
                if (!point->Has(EnvelopePoint::FixedY))
                    point->y = envelope->MaxY - (point->y - envelope->MinY);
        }
        CommitChanges();
    });
}

void YEnvelopeGraphMenu::OnExportCSV(ControlEventArgs&)
{
    // Unlike the three tools below, the export is not followed by gathering the targets again.
    RunTool(*this, "YEnvelopeGraphMenu::OnExportCSV", [this] { RunEnvelopeCsvExport(*this, *graph); });
}

// The import, the expression tool and the level analyser announce their own changes; the menu
// gathers its targets again in every case (points may have gone), also after Cancel or an error.
void YEnvelopeGraphMenu::OnImportCSV(ControlEventArgs&)
{
    RunTool(*this, "YEnvelopeGraphMenu::OnImportCSV", [this] { RunEnvelopeCsvImport(*this, *graph); });
    // Reached after an error too, because RunTool does not pass it on. An import may replace every
    // point, and the menu stays open, so its next tool must not work with the old pointers.
    RebuildTargets();
    host->Invalidate();
}

void YEnvelopeGraphMenu::OnExpressionEvaluator(ControlEventArgs&)
{
    RunTool(*this, "YEnvelopeGraphMenu::OnExpressionEvaluator", [this] { RunExpressionTool(*this, *graph); });
    // The formula's points may have taken the place of the old ones, so the targets must be
    // renewed before another button uses them.
    RebuildTargets();
    host->Invalidate();
}

void YEnvelopeGraphMenu::OnAnalyseAudio(ControlEventArgs&)
{
    RunTool(*this, "YEnvelopeGraphMenu::OnAnalyseAudio", [this] { RunLevelAnalyser(this, graph); });
    // Follows the same order as the two handlers above: the tool ends, the targets are renewed,
    // and then the host is redrawn.
    RebuildTargets();
    host->Invalidate();
}
