// The documentation generator, its pictures, the PDF tool, the window screenshot and the
// developer keys (controls/ControlDocumentation.h).

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "controls/ControlDialogs.h"
#include "controls/ControlDocumentation.h"
#include "controls/ControlInternals.h"
#include "controls/ControlStructure.h"
#include "controls/YControl.h"
#include "controls/YControlAttachment.h"
#include "controls/help/DocumentationFiles.h"
#include "controls/help/DocumentationPage.h"
#include "controls/help/HelpHtml.h"
#include "core/Paths.h"
#include "core/ScopeGuard.h"
#include "core/SpecialFolders.h"
#include "core/Utf8.h"
#include "core/YException.h"
#include "core/YFile.h"
#include "core/YFileStream.h"
#include "core/YFormatter.h"
#include "core/YModule.h"
#include "graphics/bitmaps/YBitmap.h"
#include "graphics/images/ImageFiles.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/GuiSettings.h"
#include "gui/VirtualKeys.h"
#include "gui/WindowSystem.h"
#include "io/ProgressControls.h"
#include "text/YElement.h"

namespace {

using controlinternals::BusyCursor;
using controlinternals::ExclusiveWindowRestorer;

// A control without a window stands in for it, so the callers never have to handle null.
YControl* TopWindow(YControl* control)
{
    return control->GetWindow() != nullptr ? control->GetWindow() : control;
}

// These kinds may head an entry without help of their own, when a control below them has some, and
// they get a large screenshot.
bool IsContainerType(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Window:
    case ControlKind::Panel:
    case ControlKind::Control:
    case ControlKind::Menu: return true;
    default: return false;
    }
}

// The corners are inclusive: x0 = x1 is one pixel wide, and a width of 0 shows as x1 = x0 - 1.
bool HasPositiveSize(const YRect& rect)
{
    return rect.x1 >= rect.x0 && rect.y1 >= rect.y0;
}

// In window coordinates, the same as the capture's pixels. An origin of 10 and a width of 50 give
// 10 to 59.
YRect ControlRect(YControl* control)
{
    const YPoint size = control->GetEffectiveSize();
    return YRect{control->GetWindowOrigin().x, control->GetWindowOrigin().y, control->GetWindowOrigin().x + size.x - 1,
                 control->GetWindowOrigin().y + size.y - 1};
}

// The corners of an empty rectangle would count too, so WriteControlImage tests a rectangle before
// joining it to another.
YRect Union(const YRect& a, const YRect& b)
{
    return YRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The free picture name in the folder: the name, else the name with 0, 1, ... 999 appended.
YString FreePictureName(const YString& folder, const YString& name)
{
    YString file = name + YString(".png");
    // Each round tests the current name and only then builds the next: with a.png and a0.png in
    // the folder, a1.png comes back.
    for (int32_t i = 0; i < 1000 && YFile::Exists(JoinPath(folder, file)); ++i)
        file = name + FormatText("{0}", i) + YString(".png");
    return file;
}

// A picture's name from ids: without '/', then reduced to one path component (ids of plug-in
// windows carry outside text).
YString PictureName(YString text)
{
    text.Replace(YString("/"), YString());
    return MakeDocumentationName(text);
}

// Gives attributes only; the caller writes the tag around them. The leading space separates them
// from "<img", and the path is relative to the page, which lies beside the images folder.
YString PictureAttributes(const YString& file)
{
    return YString(" src=\"images/") + EscapeHtml(file) + YString("\" ");
}

void Write(DocumentationContext& context, const YString& text)
{
    context.stream->WriteText(text);
}

// The heading (outside text: captions, ids, names) escaped for the page, with every
// "<img icon ...>" tag in it replaced by the picture; true when one was replaced.
bool ShowHeading(const YString& heading, YString& shown, const std::function<YString()>& picture)
{
    shown = YString();
    bool replaced = false;
    int32_t from = 0;
    // For "Save <img icon=x> now" the first round adds "Save " and the picture, and the line after
    // the loop adds " now". The picture function runs once for each tag, and WriteControlImage
    // saves a new file on each run.
    for (int32_t start = heading.FindNoCase("<img icon"); start >= 0; start = heading.FindNoCase("<img icon", from)) {
        const int32_t end = heading.FindChar(u'>', start);
        // A tag that is never closed is not replaced; it stays in the remainder and is shown as
        // escaped text.
        if (end < 0)
            break;
        shown += EscapeHtml(heading.Mid(from, start - from)) + YString("<img") + picture() + YString("/>");
        from = end + 1;
        replaced = true;
    }
    shown += EscapeHtml(heading.Mid(from));
    return replaced;
}

// Deeper levels share the number 5, so that level 7 still gives an h5 heading and a container5
// block.
YString Digit(int32_t level)
{
    return FormatText("{0}", std::min(level, 5));
}

// The page's window is brought up to date before its section is written.
void RefreshForDocumentation(YControl* control)
{
    YControl* window = TopWindow(control);
    control->Reactivate();
    if (window->TestFlag(ControlFlag::SizeFromLayout))
        window->StoreSize(YPoint{0, 0});
    // Marked invalid so that the layout is worked out anew even when nothing has changed since the
    // last time.
    window->SetFlag(ControlFlag::LayoutValid, false);
    const bool live = window->TestFlag(ControlFlag::WindowLive);
    // Held off so that the layout pass doesn't refresh the window step by step. The old value is
    // put back before the repaint below, which only a live window gets.
    window->SetFlag(ControlFlag::WindowLive, false);
    window->RecalcLayout();
    window->SetFlag(ControlFlag::WindowLive, live);
    control->Reactivate();
    if (live) {
        window->InvalidateWindow();
        if (window->HasNativeWindow()) {
            window->SyncNativeWindowSize();
            // Brings the window up to date now, because the caller captures it right after this
            // function.
            if (YWindowSystem* system = controlinternals::WindowSystem())
                system->UpdateWindow(window);
        }
    }
}

// Takes the whole window, not just the control; WriteControlImage cuts the control out later.
// Without a native window the bitmap is left as it was.
void Capture(YControl* control, YBitmap& bitmap)
{
    YControl* window = TopWindow(control);
    if (YWindowSystem* system = controlinternals::WindowSystem(); system != nullptr && window->HasNativeWindow())
        system->TakeScreenshot(window, bitmap);
}

// The bare screenshot section; true when it opened a container block, which the caller closes
// after the control's sub-controls, as for an entry's section.
bool WriteBareScreenshot(YControl* control, DocumentationContext& context, const YString& heading)
{
    const YPoint size = control->GetEffectiveSize();
    // Only the longer side counts: 7 by 7 is skipped, while 8 by 2 still gets its picture.
    if (std::max(size.x, size.y) < 8)
        return false;
    const YString n = Digit(context.level);
    YString text("<p></p>");
    // Inside a subwindow section the enclosing block is already open, so none is added. The level
    // stays as it is here, unlike in WriteControlEntry.
    const bool block = !context.inSubwindow;
    if (block)
        text += YString("\n\n\n<div class=\"container") + n + YString("\">");
    if (!heading.IsEmpty())
        text += YString("\n<h") + n + YString(">") + EscapeHtml(heading) + YString("</h") + n + YString(">\n");
    text += YString("<div align=\"center\"><img class=\"mainscreenshot\" ") +
            WriteControlImage(control, context, YString()) + YString("/></div>\n");
    Write(context, text);
    return block;
}

}  // namespace

bool IsOnScreen(YControl* control)
{
    const YPoint size = control->GetEffectiveSize();
    if (size.x <= 0 || size.y <= 0)
        return false;
    // Visibility is tested from the control up to and including the nearest window; what lies
    // above that window has no influence.
    for (YControl* c = control; c != nullptr; c = c->GetParent()) {
        if (!c->TestFlag(ControlFlag::Visible))
            return false;
        if (c->IsWindow())
            break;
    }
    return true;
}

// Searches the tree below the control at any depth and stops at the first hit. The control's own
// help text doesn't count.
bool HasSubControlWithHelpText(YControl* control)
{
    for (int32_t i = 0; i < control->GetChildren().GetCount(); ++i) {
        YControl* child = control->GetChildren()[i];
        if (!child->GetHelpText().IsEmpty() || HasSubControlWithHelpText(child))
            return true;
    }
    return false;
}

// Cuts the control out of the current capture, saves it as a PNG file and returns the attributes
// for the caller's image tag. With no usable capture it saves nothing and returns an empty string,
// and the caller's tag then has no source.
YString WriteControlImage(YControl* control, DocumentationContext& context, const YString& prefix)
{
    const YBitmap* capture = context.capture;
    if (capture == nullptr || capture->width <= 0 || capture->height <= 0)
        return YString();
    YRect area = ControlRect(control);
    // A control and its companion are shown in one picture; if one of the two is empty, the other
    // alone sets the area.
    if (control->GetCompanion() != nullptr) {
        const YRect companion = ControlRect(control->GetCompanion());
        if (!HasPositiveSize(area))
            area = companion;
        else if (HasPositiveSize(companion))
            area = Union(area, companion);
    } else if (control->Kind() == ControlKind::Empty && control->GetChildren().GetCount() > 0) {
        // A control of the Empty kind is cut down to the part its children occupy, so that the
        // picture has no blank surroundings.
        YRect box = ControlRect(control->GetChildren()[0]);
        for (int32_t i = 1; i < control->GetChildren().GetCount(); ++i)
            if (const YRect r = ControlRect(control->GetChildren()[i]); HasPositiveSize(r))
                box = Union(box, r);
        area = IntersectRect(area, box);
    }
    // At least one pixel each way, so an area that came out empty still makes a valid bitmap.
    const int32_t width = std::max(area.x1 - area.x0 + 1, 1);
    const int32_t height = std::max(area.y1 - area.y0 + 1, 1);
    YBitmap picture(width, height);
    // Parts of the area that lie outside the capture are not copied and keep this white.
    picture.Fill(MakeColor(255, 255, 255, 255));
    YRect dest{0, 0, width - 1, height - 1};
    YPoint source{area.x0, area.y0};
    // The clipping adjusts dest and source together, and the copy runs only when the call returns
    // false.
    if (!picture.ClipBlit(dest, *capture, source)) {
        for (int32_t y = dest.y0; y <= dest.y1; ++y) {
            // Rows are counted from dest.y0, since dest may start below 0 after clipping while
            // source already names the matching pixel.
            const YColor* from = capture->Row(source.y + y - dest.y0) + source.x;
            YColor* to = picture.Row(y) + dest.x0;
            for (int32_t x = 0; x <= dest.x1 - dest.x0; ++x) {
                // Each alpha from 0 to 255 keeps its value: 255 gives 256 * 255 >> 8 = 255, 128
                // gives 32895 >> 8 = 128 and 0 gives 255 >> 8 = 0.
                const uint32_t alpha = ((uint32_t(ColorAlpha(from[x])) + 1) * 255) >> 8;
                to[x] = (from[x] & 0x00FFFFFFu) | (alpha << 24);
            }
        }
    }
    YString name = PictureName(prefix + control->GetIdPath(56));
    // A longer folder path leaves less for the name: with 200 characters in the folder 50 remain,
    // and from 250 on the name is empty and the file is called ".png" or "0.png". The number and
    // the extension are added after this cut.
    const int32_t room = std::max<int32_t>(250 - context.imagesFolder.Length(), 0);
    name = name.Left(room);
    const YString file = FreePictureName(context.imagesFolder, name);
    // Saving directly after the name was chosen makes it count as taken for the next picture, so a
    // control drawn twice gets two files.
    SavePNGFile(picture, JoinPath(context.imagesFolder, file));
    // Shown at three quarters of its pixel width, at most 800: 400 becomes 300, and 1200 would be
    // 900 and becomes 800. With no height given, the browser keeps the proportions.
    const int32_t shown = std::min(int32_t(std::lround(width * 0.75)), 800);
    return PictureAttributes(file) + FormatText("width=\"{0}\" ", shown);
}

YString WriteItemImage(YControl* control, YControlAttachment* attachment, DocumentationContext& context,
                       const YString& prefix)
{
    if (context.capture == nullptr || context.capture->width <= 0 || context.capture->height <= 0)
        return YString();
    // A real caption button is preferred, as it shows the item the way the user sees it. The file
    // is then named after the button, and the prefix and the item's id are not used.
    if (YStyles* style = control->GetStyle())
        if (YControl* button = style->GetCaptionItemButton(attachment))
            return WriteControlImage(button, context, YString());
    if (attachment->label.IsEmpty())
        return YString();
    // No button shows the item: its label is painted alone, measured and drawn with the
    // window's style as the control's own content would be.
    const DrawerStyleContext styleContext = controlinternals::StyleContextOf(*control);
    // This drawer has no bitmap: the label must be measured before the size of the picture is
    // known. The second drawer uses the same style context, so that the painted label fits the
    // measured size.
    YDrawerToYBitmap measuring(nullptr, styleContext);
    int32_t width = 0, height = 0;
    attachment->label->GetSize(attachment->label, measuring, width, height);
    if (width <= 0 || height <= 0)
        return YString();
    YBitmap picture(width, height);
    YDrawerToYBitmap drawer(&picture, styleContext);
    attachment->label->Paint(attachment->label, drawer, YRect{0, 0, width - 1, height - 1}, nullptr, 255);
    const YString name = PictureName(prefix + control->GetIdPath(56) + YString("_") + attachment->id);
    const YString file = FreePictureName(context.imagesFolder, name);
    SavePNGFile(picture, JoinPath(context.imagesFolder, file));
    // No width is given here, so the label appears in its own size and not at three quarters.
    return PictureAttributes(file);
}

namespace {

// The heading of the control's entry: a title that starts with a capital, the main window's
// name, the name in its help, its caption or its id. Clears entry when there is nothing to
// head or the help is the name alone.
YString EntryHeading(YControl* control, const YString& title, const YString& info, bool& entry)
{
    YString heading;
    if (entry) {
        // Only the plain letters A to Z count as a capital; a title that starts with a digit or an
        // accented letter falls through to the other sources.
        if (!title.IsEmpty() && title[0] >= u'A' && title[0] <= u'Z')
            heading = title;
        else if (control->TestFlag(ControlFlag::DocMainWindow) && control->GetGuiModule() != nullptr)
            heading = control->GetGuiModule()->name;
        // From here on each source is asked only while the heading is still empty, so the order of
        // these tests is the order of preference.
        if (heading.IsEmpty())
            heading = FindHelpName(info);
        if (heading.IsEmpty())
            heading = control->GetCaptionText();
        if (heading.IsEmpty())
            heading = control->GetId();
        if (heading.IsEmpty() && info.IsEmpty())
            entry = false;
        // Help that is just "<name>Save</name>" under the heading "Save" would repeat the heading
        // as its text, so no entry is made. Case is ignored.
        if ((YString("<name>") + heading + YString("</name>")).EqualsNoCase(info))
            entry = false;
    }
    return heading;
}

// The control's entry: its heading with a screenshot (a numbered level of its own, in a block
// outside subwindows) or a small picture, then its help. True when a block was opened.
bool WriteControlEntry(YControl* control, DocumentationContext& context, const YString& heading, const YString& info,
                       bool mayScreenshot)
{
    bool openedBlock = false;
    YString html = ConvertHelpToHtml(info);
    // The heading is outside text (captions, ids): shown as text, its icon tags as pictures.
    YString shownHeading;
    const bool replaced =
        ShowHeading(heading, shownHeading, [&] { return WriteControlImage(control, context, YString()); });
    // The heading carries the picture, either from its own icon tag or from the branches below, so
    // the icon tags are taken out of the body.
    RemoveIconTags(html);
    YString text;
    const YPoint size = control->GetEffectiveSize();
    if (mayScreenshot && std::max(size.x, size.y) >= 8) {
        const YString n = Digit(context.level);
        // The heading uses the old level; entries written for the children then come one level
        // deeper. DocumentControl puts the level back when the children are done.
        ++context.level;
        if (!context.inSubwindow) {
            text += YString("\n\n\n<div class=\"container") + n + YString("\">");
            // Tells DocumentControl to close the block, which has to stay open until the children
            // are written.
            openedBlock = true;
        }
        text += YString("\n<h") + n + YString(">") + shownHeading + YString("</h") + n + YString(">\n");
        text += YString("<div align=\"center\"><img class=\"mainscreenshot\" ") +
                WriteControlImage(control, context, YString()) + YString("/></div>\n");
    } else if (!replaced) {
        // Without an icon tag in the heading the small picture is put in front of it; otherwise
        // the heading already contains one.
        text += YString("\n\n<h6><img") + WriteControlImage(control, context, YString()) + YString("/>\n") +
                shownHeading + YString("</h6>");
    } else {
        text += YString("\n\n<h6>") + shownHeading + YString("</h6>");
    }
    if (!html.IsEmpty())
        text += YString("\n<p>\n") + html + YString("\n</p>");
    Write(context, text);
    return openedBlock;
}

// The entries of the caption items with help, and their documentation handlers.
void DocumentAttachments(YControl* control, DocumentationContext& context, int32_t docMode)
{
    if (control->GetCaptionType() != CaptionKind::None && control->TestFlag(ControlFlag::DocumentSubControls)) {
        for (int32_t i = 0; i < control->GetControlAttachments().GetCount(); ++i) {
            YControlAttachment* item = control->GetControlAttachments()[i];
            // Both bits are needed: an item that contributes help but is hidden, 0x80 without
            // 0x01, is passed over.
            if ((item->FlagsA() & YControlAttachment::HelpShown) != YControlAttachment::HelpShown)
                continue;
            const YString name = FindHelpName(item->helpText);
            if (!item->helpText.IsEmpty() && name.IsEmpty())
                continue;  // help without a name: neither an entry nor its windows
            // An item with no help at all also gets this far. It writes nothing, but its second
            // event is still raised in a documentation mode.
            if (!name.IsEmpty()) {
                YString html = ConvertHelpToHtml(item->helpText);
                YString shownName;
                const bool replaced =
                    ShowHeading(name, shownName, [&] { return WriteItemImage(control, item, context, YString()); });
                RemoveIconTags(html);
                YString text;
                if (!replaced)
                    text = YString("\n\n<h6><img") + WriteItemImage(control, item, context, YString()) +
                           YString("/>\n") + shownName + YString("</h6>");
                else
                    text = YString("\n<h6>") + shownName + YString("</h6>\n");
                text += YString("\n<p>\n") + html + YString("\n</p>");
                Write(context, text);
            }
            if (docMode != 0) {
                // The second event, never the command: only documentation handlers hear it.
                EventArgument argument;
                argument.sender = control;
                // The handler gets the context as an address in the extra word and must cast it
                // back. The event runs its handlers before returning, so the context is alive for
                // the whole call.
                argument.extra = reinterpret_cast<intptr_t>(&context);
                item->secondEvent.ExecuteImmediately(argument);
            }
        }
    }
}

// The first appearance of a control class in a main window: its description, kept for the
// controls section.
void RecordControlClass(YControl* control, DocumentationContext& context, YElement& help)
{
    const YString className = help.GetAttributeText("controlname", YString());
    // The first control of a class supplies the description and the picture. The lookup comes
    // before the picture is made, so later controls of that class save no files here.
    if (!className.IsEmpty() && context.usedControls.Find(className) == nullptr) {
        YString text = YString("<h3>") + EscapeHtml(className) + YString("</h3>\n\n<div align=\"center\"><img") +
                       WriteControlImage(control, context, "CONTROLS_") +
                       YString("/></div>\n\n<div class=\"controltypeinfo\">") +
                       help.GetAttributeText("control", YString()) + YString("</div>\n\n<ul>");
        for (YElement* item = help.firstChild; item != nullptr; item = item->nextSibling)
            if (item->name.EqualsNoCase("controlitem"))
                text += YString("<li>") + item->value.ToText() + YString("</li>\n");
        text += YString("</ul>");
        // Converted once and stored under the class name, which is also what the lookup above
        // tests.
        context.usedControls.Insert(className, ConvertHelpToHtml(text));
    }
}

// The children on screen: those listed in the parent's help as entries of their own, the others'
// subwindows; a capture that no longer fits is taken again.
void DocumentChildren(YControl* control, DocumentationContext& context, int32_t docMode)
{
    if (control->TestFlag(ControlFlag::DocumentSubControls)) {
        // The count is read again in each round, since documenting a child can run code that
        // changes the list.
        for (int32_t i = 0; i < control->GetChildren().GetCount(); ++i) {
            YControl* child = control->GetChildren()[i];
            if (child->TestFlag(ControlFlag::InputOverride) || !IsOnScreen(child))
                continue;
            // DocumentControl goes on to the child's subwindows by itself, so the other branch is
            // needed only for children without an entry of their own.
            if (child->TestFlag(ControlFlag::ListedInParentHelp))
                DocumentControl(child, context, YString(), false);
            else if (docMode != 0)
                child->DocumentSubWindows(context);
            const YPoint size = child->GetEffectiveSize();
            if (context.capture != nullptr && (context.capture->width != size.x || context.capture->height != size.y))
                Capture(control, *context.capture);
        }
    }
}

}  // namespace

// Writes one control in a fixed order: its own entry, its caption items, its class description,
// its children, and last its subwindows. It calls itself through DocumentChildren and passes its
// position along in the context's depth and level.
void DocumentControl(YControl* control, DocumentationContext& context, const YString& title, bool withBareScreenshots)
{
    const int32_t docMode = DocumentationMode.load();
    // WriteWindowDocumentation reads the depth to tell whether a window is reached from within
    // another control's section.
    ++context.depth;
    const int32_t savedLevel = context.level;

    YElement help;
    control->BuildHelpText(help);
    const YString info = help.GetAttributeText("info", YString());
    const bool container = IsContainerType(control->Kind());
    // A container without help still gets an entry when something below it has help, so that those
    // entries have a heading above them.
    bool entry = !info.IsEmpty() || (container && HasSubControlWithHelpText(control));
    const bool mayScreenshot = container || control->TestFlag(ControlFlag::HelpRoot);

    const YString heading = EntryHeading(control, title, info, entry);
    bool openedBlock = false;
    if (entry)
        openedBlock = WriteControlEntry(control, context, heading, info, mayScreenshot);
    else if (withBareScreenshots)
        openedBlock = WriteBareScreenshot(control, context, YString());
    // The mark holds only for the subwindow's own entry, which the subwindow block encloses. The
    // children after it open container blocks of their own again.
    context.inSubwindow = false;

    YControl* window = TopWindow(control);
    DocumentAttachments(control, context, docMode);
    // Only windows without an owner supply class descriptions, so dialogs opened from them add
    // none.
    if (window->GetOwner() == nullptr)
        RecordControlClass(control, context, help);
    DocumentChildren(control, context, docMode);
    // Closed only now, so that the caption items and the children lie inside the control's block.
    if (openedBlock)
        Write(context, "</div>");
    context.level = savedLevel;
    // Lowered before the subwindows are visited: those of the outermost control run at depth 0,
    // where a negative level gives a section of its own instead of a nested one.
    --context.depth;
    if (docMode != 0)
        control->DocumentSubWindows(context);
}

// Writes one window's section from a fresh capture. A positive level nests the section, 0 makes it
// stand alone, and a negative one nests it only while another control is being documented.
void WriteWindowDocumentation(YControl* control, DocumentationContext& context, const YString& title, int32_t level,
                              bool withBareScreenshots)
{
    YString shownTitle = title;
    // The title "#" skips the check for repeated titles, and the control is then documented
    // without a title.
    if (shownTitle != YString("#")) {
        if (shownTitle.IsEmpty())
            shownTitle = control->GetId();
        // A title that was not accepted ends the call here, before the window is refreshed or
        // captured.
        if (!context.AddTitle(shownTitle))
            return;
    }
    // While its section is written the window is the exclusive one: the window procedure serves
    // it alone, so its refresh and capture run and no other window's input reaches the controls.
    ExclusiveWindowRestorer exclusive;
    SetExclusiveWindow(TopWindow(control));
    if (DocumentationMode.load() != 0)
        RefreshForDocumentation(control);
    YBitmap* savedCapture = context.capture;
    auto bitmap = std::make_unique<YBitmap>();
    context.capture = bitmap.get();
    // Subwindows are documented in the middle of their parent's section, so the parent's capture
    // must come back, also after an exception. The guard is declared after the bitmap and so runs
    // before it is freed, which keeps the context from pointing to a dead bitmap.
    ScopeGuard restoreCapture([&] { context.capture = savedCapture; });
    // Tested after the refresh, which may have hidden or closed the window; a capture would then
    // show something else.
    if (!IsOnScreen(control))
        ThrowError("Window has been unexpectedly closed.");
    Capture(control, *bitmap);
    if (level > 0 || (level < 0 && context.depth > 0)) {
        const int32_t savedLevel = context.level;
        if (control->IsWindow()) {
            // Windows of the Window kind keep the current level; the other kinds go one deeper.
            // The level saved above is restored after either branch.
            if (control->Kind() != ControlKind::Window)
                ++context.level;
            Write(context, "<div class=\"subwindow\">");
            context.inSubwindow = true;
            DocumentControl(control, context, YString(), withBareScreenshots);
            context.inSubwindow = false;
            Write(context, "</div>");
        } else {
            ++context.level;
            DocumentControl(control, context, YString(), withBareScreenshots);
        }
        context.level = savedLevel;
    } else {
        // Passes the title as it was given: an id that only stood in for the repetition check does
        // not become the heading.
        DocumentControl(control, context, shownTitle == YString("#") ? YString() : title, withBareScreenshots);
    }
}

// Adds nothing here, so a plain control brings no windows into the documentation.
void YControl::DocumentSubWindows(DocumentationContext&) {}

void YControl::DocumentWindow(DocumentationContext& context, const YString& title, int32_t level)
{
    // Both flags are cleared before the window is shown. If it closed itself on losing the
    // activation, the test for being on screen would stop the documentation with an error.
    SetFlag(ControlFlag::CloseOnDeactivate, false);
    SetFlag(ControlFlag::autosavestate, false);
    ShowWindow();
    // Dismisses the window on every way out, also when writing its section throws.
    ScopeGuard dismiss([this] { Dismiss(); });
    WriteWindowDocumentation(this, context, title, level, false);
}

YString GetDocumentationRoot(YModule* module)
{
    if (TestFeatures.load()) {
        // The folder from the environment counts only with the test features on, and only as an
        // absolute path; an empty or relative value falls through to the module's data folder. A
        // module is not needed when it is used.
        const char* folder = std::getenv("QUARRIO_DEVELOPER_FOLDER");
        if (folder != nullptr && folder[0] == '/')
            return DecodeUTF8(std::string_view(folder));
    }
    if (module == nullptr)
        ThrowError("The documentation needs the GUI module's data folder.");
    return module->GetDataPath_Global("Documentations/HTML");
}

YString GenerateDocumentation(YControl* control)
{
    YControl* window = TopWindow(control);
    const YString root = GetDocumentationRoot(window->GetGuiModule());
    const YString name = MakeDocumentationPageName(control->GetId(), control->GetCaptionText(), control->IsWindow());
    const YString folder = PrepareDocumentationFolder(root, name);
    const YString path = JoinPath(folder, "index.htm");
    YFileStream file(path, YFileStream::OpenCreate);
    DocumentationContext context;
    context.stream = &file;
    context.imagesFolder = JoinPath(folder, "images");
    DocumentationPage page;
    page.name = name;
    page.docMode = DocumentationMode.load();
    page.mainWindow = control->TestFlag(ControlFlag::DocMainWindow);
    page.hasOwner = window->GetOwner() != nullptr;
    // The page writer decides when the section is written within the page. Level -1 at depth 0
    // makes the control the page's main section rather than a nested one.
    WriteDocumentationPage(
        context, page, [&](DocumentationContext& c) { WriteWindowDocumentation(control, c, YString(), -1, false); });
    // Closed before the path is returned, because the PDF conversion opens the page next and needs
    // all of it on disk.
    file.CloseChecked();
    return path;
}

void GenerateDocumentationPdf(YControl* control)
{
    try {
        std::unique_ptr<ProgressControls> progress = OpenProgressWindow(control, "Generating documentation");
        // Two steps, the page and the conversion, each of which adds 1 when it is done.
        progress->SetStage(YString(), 0, 2, 0, 0, true);
        const YString html = GenerateDocumentation(control);
        progress->AddStageValue(1, 0, true);
        YString root = GetDocumentationRoot(TopWindow(control)->GetGuiModule());
        // The PDF goes beside the HTML folder, so trailing slashes are removed for the folder part
        // to be the parent: "/d/HTML/" becomes "/d/HTML". The length test leaves a lone "/" alone.
        while (root.Length() > 1 && root[root.Length() - 1] == u'/')
            root = root.Left(root.Length() - 1);
        const YString folder = GetFolderPart(root);
        YFile::CreatePath(folder);
        const YString pdf = JoinPath(folder, MakeDocumentationPdfName(control->GetId(), DocumentationMode.load()));
        progress->SetStageText(YString("Converting output to ") + pdf, 0, true);
        ConvertDocumentationToPdf(GetDocumentationConverter(), html, pdf);
        progress->AddStageValue(1, 0, true);
        // Closes the progress window before the PDF is opened. On an error, unwinding closes it
        // before the message box appears.
        progress.reset();
        YFile::Execute(pdf, nullptr, YString(), false);
    } catch (const YException& error) {
        ShowErrorBox(control, error.message, YString());
    }
}

YString TakeWindowScreenshot(YControl* window)
{
    BusyCursor busy;
    try {
        YBitmap shot;
        if (YWindowSystem* system = controlinternals::WindowSystem())
            system->TakeScreenshot(window, shot);
        if (window->GetGuiModule() == nullptr)
            ThrowError("The screenshot needs the GUI module's data folder.");
        // The application name is outside text for a file name: one component.
        const YString name = MakeDocumentationName(RemoveCompanyName(window->GetGuiModule()->name));
        const YString folder = window->GetGuiModule()->GetDataPath_File_User(JoinPath("SCREENSHOTS", name), false);
        YFile::CreatePath(folder);
        YString path;
        for (int32_t i = 0; i < 100; ++i) {
            // Two digits keep the files in order by name: 7 gives "07" and 42 gives "42". The loop
            // stops at the first name not yet in use.
            path = JoinPath(folder, name + FormatText("{0}", i / 10) + FormatText("{0}", i % 10) + YString(".png"));
            if (!YFile::Exists(path))
                break;
        }
        SavePNGFile(shot, path);
        return path;
    } catch (const YException& error) {
        ShowErrorBox(window, error.message, YString());
        // The empty path tells the caller that no screenshot was saved; the user has already seen
        // the message.
        return YString();
    }
}

void YControl::HandleDeveloperKeys()
{
    YControl* window = TopWindow(this);
    if (!window->HasNativeWindow())
        return;
    const uint8_t keys = GetKeyModifiers(*window);
    // Comparing with the whole mask requires both keys; Ctrl or Shift alone does nothing.
    if ((keys & (keystate::Ctrl | keystate::Shift)) != (keystate::Ctrl | keystate::Shift))
        return;
    // Ctrl, Shift and Alt together export the control structure; without Alt a screenshot is
    // saved.
    if ((keys & keystate::Alt) != 0)
        ExportControlStructure(window);
    else
        TakeWindowScreenshot(window);
}
