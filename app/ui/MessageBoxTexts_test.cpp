// Every message the program shows in a box, as it shows it (its text with realistic arguments:
// long paths, errors of the system, plug-in names and versions; mark-up as a styled document),
// laid out headless with the built-in style at the scales 1, 1.5 and 2 over a window of the
// main window's size: the whole message is inside its label (no line cut, none wider than the
// label), the label inside the box above its buttons, the box no wider than 800 scaled pixels
// (unless the message would then be taller than the screen) and centred on the window.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/standard/YButton.h"
#include "controls/standard/YLabel.h"
#include "core/testsupport/TextConversions.h"
#include "graphics/text/StmlDocument.h"
#include "styles/BuiltInStyleTestHelpers.h"
#include "styles/YTexturedStyles.h"
#include "windows/dialogs/MessageBoxes.h"
#include "windows/dialogs/StandardWindowsTestSupport.h"

namespace {

// Each value picks one of the box functions in Show. The switch there has no default, so a value
// added here needs its own case; without one no box would open, and the inspected check of the
// test would fail for that row.
enum class Box { Error, Information, InformationOk, Question, YesNoCancel, Choice };
// How the program hands the text to the box: a plain text of one line (which the box wraps), or
// mark-up shown as a styled document.
enum class Form { Plain, Markup };

// One row of the table. The rows are filled by position in braces, so the order of these members
// is the order of the values in each row; a member added in the middle shifts all that follow.
struct ProgramMessage {
    // Names the row in failure output and has no part in what is shown. It is a plain pointer, so
    // it should point to text that outlives the row, as the string literals of the table do.
    const char* where;
    // Decides which box function is called, and with it which buttons stand below the label that
    // the test measures.
    Box box;
    // Has to agree with the text: a Plain row whose text holds a tag fails
    // NoPlainMessageHoldsMarkUp. The opposite is not tested, so a Markup row without a tag passes.
    Form form;
    // An owned string and not a pointer, because many rows are joined at run time from the
    // folders, the system error and the product name.
    std::u16string text;
};

// Arguments as a user meets them: folders deep in a home, a system error, the web site.
const std::u16string Folder = u"/home/anna-maria/Music/Corvanta plug-ins/VST3";
// Long enough to need wrapping in an ordinary label, which is what makes the rows using it hard to
// lay out. It has no slash at the end; rows that name a file inside it add their own.
const std::u16string LongFolder =
    u"/media/anna-maria/Studio archive 2026/Corvanta/offline-installation-data/for-the-computer-in-the-recording-"
    u"room-without-internet/complete-set-with-installers-and-all-older-versions";
// Also without a slash at the end, as the rows either append one with a file name or show the
// folder as it stands.
const std::u16string UserData = u"/home/anna-maria/.local/share/Corvanta/Downloader";
// Built from LongFolder when the program starts. Constants of one source file are initialised from
// top to bottom, so this one has to stay below LongFolder; above it, it would read a string not
// yet constructed. A row that holds both LongFolder and SystemError shows the long path twice,
// which makes it one of the taller messages.
const std::u16string SystemError = u"Could not create folder \"" + LongFolder + u"\": Permission denied";
// Rows append the path of a page to it, beginning with a slash, so it must not end with one
// itself.
const std::u16string Web = u"https://www.corvanta.example";
const std::u16string Product = u"CorvantaManager";

// Gives the tall messages their height: ten file lines and a closing line. The result begins with
// a line break, so a row that ends its own text with one before adding the list gets an empty line
// between its heading and the first file.
std::u16string FileList()
{
    // Starts empty, so the first file is preceded by a line break just as the others are.
    std::u16string list;
    // Each name is used twice, for the bundle folder and for the library in it: Aurora becomes
    // Folder followed by /Aurora.vst3/Contents/x86_64-linux/Aurora.so. The names with a space,
    // such as Aurora FX, give the wrapping further places to break a line.
    for (const char16_t* name : {u"Aurora", u"Basalt", u"Cobalt", u"Aurora FX", u"Basalt Keys", u"Cobalt Drums",
                                 u"Aurora Pads", u"Basalt Bass", u"Cobalt Strings", u"Aurora Voices"})
        list += u"\n" + Folder + u"/" + name + u".vst3/Contents/x86_64-linux/" + name + u".so";
    // The 3 is fixed text and is not worked out from the names above. The line break in front ends
    // the tenth file line, and none follows, so the caller decides on the space after the list.
    return list + u"\n... and 3 more, see the log.";
}

// Builds the whole table anew on each call and returns it by value: once for the mark-up test and
// once for each scale of the layout test. The texts are written out here, so rewording a message
// elsewhere in the program does not change what is tested until the row is changed as well. To
// cover a new message, add a row; both tests go through the whole table.
std::vector<ProgramMessage> ProgramMessages()
{
    // Each row is the name, the box, the form and the text. Literals next to each other are joined
    // by the compiler, but a + needs a std::u16string on one of its sides, which is why the joins
    // always go through Folder, Product or another of the constants or through FileList(). A line
    // break is \n in a Plain row and a <p> tag in a Markup row.
    return {
        // app/catalog
        {"installer definition error", Box::Error, Form::Plain,
         u"Required attribute \"id\" is missing in element \"path\" of CVInstallerDefinition.ybx."},
        {"write access report", Box::InformationOk, Form::Plain,
         u"Installer write access check:\n\nVST2: " + Folder + u" OK\nVST3: " + LongFolder +
             u" FAILED\nGlobal: /usr/share FAILED\n\nInstallation may still succeed depending on system "
             u"permissions.\n\nIf issues occur, please run the installer as Administrator."},
        {"empty VST folder", Box::Error, Form::Plain,
         u"Folder for the 64bit VST plugins cannot be empty. Please specify correct folder for the 64bit VST plugins "
         u"or disable VST plugins from installation settings. "},
        {"version list not downloaded", Box::Error, Form::Plain,
         u"Could not download Quarrio version list - QUARRIODATABASE.xml.\nPlease check your internet "
         u"connection.\n\nConnection refused (www.corvanta.example:443)."},
        {"version list corrupt", Box::Error, Form::Plain,
         u"Downloaded list of available Quarrio versions is corrupt, self update will not work. It is recommended to "
         u"reinstall this app and send this message to our support. Error: XML parse error in line 1: unexpected "
         u"end of data."},
        {"self update offered", Box::Question, Form::Plain,
         u"A new version 3.04.1 of " + Product + u" is available. Would you like to update now ? "},
        {"self update not verified", Box::Error, Form::Plain,
         u"Cannot perform Quarrio self update, the downloaded installer failed verification.\n\nThe signature of "
         u"the installer was made by \"Unknown Publisher Ltd.\", not by the publisher of " +
             Product + u".\n\nPlease download and install Quarrio manually from: " + Web + u"/downloads"},
        {"self update failed", Box::Error, Form::Plain,
         u"Cannot perform Quarrio self update, error: the download of the installer ended after 12 of 48 MB."
         u"\nPlease download and install Quarrio manually from:" +
             Web + u"/downloads"},
        {"plug-in folder refused", Box::Error, Form::Plain,
         u"The folder " + LongFolder + u" cannot be used for the VST3 plugins.\n\nThe folder must be on a local disk."},
        {"plug-in folder question", Box::Question, Form::Plain,
         u"Do you want to use " + LongFolder +
             u" for the VST3 plugins?\n\nThe next installation installs the "
             u"installed plugins to the new folder and removes them from " +
             Folder +
             u". Please close your hosts first, and rescan the plugins in them afterwards.\n\nSome hosts only scan "
             u"the standard VST3 folders, please make sure yours lets you add this one.\n\nIn offline mode, this "
             u"needs the offline installation data."},
        {"move installed plug-ins", Box::Question, Form::Plain,
         u"Do you want to move the installed plugins now?\n\nOtherwise the next Install / change moves them."},
        // app/engine
        {"offline data created", Box::InformationOk, Form::Markup,
         u"Offline installation data successfully created at: <p><p singleline=1><b>" + LongFolder +
             u"</b><p><p>Copy this folder i.e. to an external drive, and on the target computer, click the "
             u"<cgreen>Load offline installation data</cgreen> button "},
        {"offline data incomplete", Box::Error, Form::Plain,
         u"Offline installation data created at:\n" + LongFolder +
             u"\n\nSome parts are missing:\n- Aurora 1.0.0 (VST3)\n- the installer for macOS\n\nPlease create the "
             u"offline installation data again to include them."},
        {"offline packages missing", Box::Error, Form::Plain,
         u"3 installation package(s) could not be downloaded and are missing in the offline installation "
         u"data.\nPlease create the offline installation data again."},
        {"offline copy failed", Box::Error, Form::Plain,
         u"Copying the offline installation data to " + LongFolder + u" failed.\n\n" + SystemError},
        {"offline target not deleted", Box::Error, Form::Plain,
         u"Error deleting target folder: " + LongFolder + u"/(CV)PKG " + SystemError},
        {"nothing to uninstall", Box::Error, Form::Plain,
         u"Nothing to uninstall, you have to install some plugin first!"},
        {"uninstall all", Box::Question, Form::Plain, u"Do you want to uninstall all plugins?"},
        {"updating with new data", Box::Information, Form::Plain,
         u"Updating the installed plugins with the new installation data now."},
        {"nothing selected", Box::Error, Form::Plain,
         u"No plugin is selected for install!\nYou have to select some i.e. by clicking its image."},
        {"nothing to do", Box::Information, Form::Plain,
         u"Nothing to install or uninstall.\nAll selected plugins are installed correctly."},
        {"files not installed", Box::Error, Form::Plain,
         u"Some files could not be installed and were skipped:\n" + FileList() +
             u"\n\nPlease close the applications using them and use the repair installation function."},
        {"files not removed", Box::Error, Form::Plain,
         u"Some files could not be removed, most likely because they are in use, i.e. by a DAW with the plugin "
         u"loaded:\n" +
             FileList() + u"\n\nPlease close the applications using them and delete the files manually."},
        {"installation failed", Box::Error, Form::Plain,
         u"The installation could not be completed.\n\nThe MD5 checksum of the package Basalt-1.0.0-VST3.tar.zst "
         u"does not match the list of the catalogue.\n\nPlease try again. If it keeps failing, use Repair "
         u"installation."},
        {"add-on list not loaded", Box::Error, Form::Plain,
         u"Cannot load file AddonsInstall.xml XML parse error in line 3: the element \"Addon\" is not closed."},
        {"add-on list not deleted", Box::Error, Form::Plain, u"Cannot delete file AddonsInstall.xml " + SystemError},
        {"installation finished", Box::InformationOk, Form::Plain,
         u"Install/change of selected plugins finished successfully."},
        {"deselected plug-ins", Box::Question, Form::Plain,
         u"These installed plugins are not selected, so they will be uninstalled:\n\nAurora, Basalt, Cobalt, Aurora "
         u"FX, Basalt Keys, Cobalt Drums\n\nDo you want to continue?"},
        {"no plug-in selected", Box::Question, Form::Plain,
         u"No plugin is selected, so all 3 installed plugins will be uninstalled.\n\nDo you want to continue?"},
        {"VST3 folder unusable", Box::Error, Form::Plain,
         u"The VST3 plugins cannot be installed to " + LongFolder +
             u".\n\nThe drive of the folder is not available.\n\nPlease connect the disk, or choose another VST3 "
             u"plugins directory in the settings."},
        {"sample root", Box::Information, Form::Markup,
         u"<l1><cgreen>Sample root folder hasn't been selected yet, please do that now.</cgreen></l1><p><p>Sample "
         u"root defines the main path for samples and sample banks. By placing all factory content in a single "
         u"folder the plugin always knows where the data is, since these may be referenced from various places. It "
         u"is recommended to use a high-speed SSD drive for this data for optimal performance."},
        {"file could not be rewritten", Box::Choice, Form::Markup,
         u"<b>Could not rewrite file</b><p><p singleline=1>" + LongFolder +
             u"/Aurora.vst3/Contents/x86_64-linux/Aurora.so<p><p>Make sure all applications have been closed. Try "
             u"switching off your DAW or restarting your computer and trying again.<p><p>Click <cred>Try "
             u"again</cred> to retry installing the file.<p>Click <cred>Ignore</cred> to continue without installing "
             u"the file.<p>Click <cred>Cancel</cred> to abort the installation."},
        {"preset file corrupt", Box::Choice, Form::Markup,
         u"<b>Preset file seems to be corrupt</b><p><p singleline=1>" + LongFolder +
             u"/Presets.ypresets<p><p>Click <cred>Rewrite</cred> to replace it with the new one. That will destroy "
             u"any presets that you have created in it.<p>Click <cred>Ignore</cred> to continue without installing "
             u"the file.<p>Click <cred>Cancel</cred> to abort the installation.<p><p><i>Error: the file ends inside "
             u"its third preset."},
        // app/startup
        {"test after build", Box::Information, Form::Plain,
         u"Running test after build.\nApplication is ready for release!"},
        {"list not downloaded", Box::Error, Form::Plain,
         u"Could not download the list of available packages (INSTALLERDATABASE.xml).\n\nReason: The downloaded "
         u"file was blocked or modified (received HTML instead of XML).\nPlease check your Firewall, Proxy, or "
         u"Antivirus settings (e.g., Web Protection)."},
        {"offline definition", Box::Error, Form::Plain,
         u"Could not load the installation definition in offline mode.\n\nThe file " + UserData +
             u"/CVInstallerDefinition.ybx is damaged: its checksum does not match."},
        {"offline mode", Box::InformationOk, Form::Plain,
         u"Could not establish a connection to the Corvanta servers. You might not be connected to the internet, or "
         u"a firewall may be blocking the connection. " +
             Product + u" is now running in OFFLINE mode.\n\nPlease visit " + Web +
             u"/downloads/offline to download the offline installation data."},
        {"offline update", Box::InformationOk, Form::Plain,
         u"A new version 3.04.1 of Quarrio is available. Updating now."},
        {"offline update offered", Box::Question, Form::Plain,
         u"A new version 3.04.1 of Quarrio is available. Would you like to update now?"},
        {"offline update not verified", Box::Error, Form::Plain,
         u"Cannot update Quarrio from the offline installation data, its installer failed verification.\n\nThe "
         u"manifest names version 3.04.0, the folder holds 3.04.1."},
        {"offline database missing", Box::Error, Form::Plain,
         u"The folder with offline installation data is incomplete; the file CVINSTALLERDATABASE.ybx is "
         u"missing.\nPlease double-check that you have selected the correct folder with the offline installation "
         u"data for loading.\nIf you are sure the folder path is correct, it is incomplete and you need to download "
         u"the offline installation data again."},
        {"offline packages not copied", Box::Error, Form::Plain,
         u"Cannot copy folder with packages from offline installation folder to:  " + UserData +
             u" Try to delete the target folder: " + UserData + u" and then try again. " + SystemError},
        {"installer busy", Box::InformationOk, Form::Plain,
         u"Please wait until the current plugin installation or the download of the offline installation data is "
         u"finished."},
        {"offline database not copied", Box::Error, Form::Plain,
         u"Cannot copy file CVINSTALLERDATABASE.ybx to:  " + UserData + u" Try to delete the file in target folder.\n" +
             SystemError},
        {"offline database not loaded", Box::Error, Form::Plain,
         u"Cannot load file CVINSTALLERDATABASE.ybx, please contact our support, or try creating the offline "
         u"installation data again. The file ends inside its header."},
        {"offline packages folder missing", Box::Error, Form::Plain,
         u"Folder with offline installation data is incomplete: missing folder with packages. \nPlease download the "
         u"offline installation data again."},
        {"offline data loaded", Box::Information, Form::Plain,
         u"Offline installation data has been successfully loaded."},
        {"continue offline load", Box::Question, Form::Plain,
         u"Continue loading the offline installation data from this folder?\n\n" + LongFolder},
        {"no offline target", Box::Error, Form::Plain,
         u"No target folder for offline installation data is set. Please set correct folder first!"},
        {"offline target not made", Box::Error, Form::Plain,
         u"Cannot create target folder: " + LongFolder +
             u" Please set folder with offline installation data in different location.\n " + SystemError},
        {"cancel offline download", Box::Question, Form::Plain,
         u"Do you really want to cancel the download of the offline installation data?"},
        {"no offline plug-in", Box::Error, Form::Plain,
         u"No plugin was selected, so the download of installation data will not be performed.\nPlease select at "
         u"least one plugin to include in the offline installation data."},
        {"prepare offline data", Box::Question, Form::Plain,
         u"This process takes some time. Do you really want to prepare the folder with offline installation data "
         u"for another machine? Once it's done, you will be notified."},
        {"second instance", Box::Information, Form::Plain, u"Another instance of " + Product + u" is already running!"},
        {"self update not started", Box::Error, Form::Plain,
         u"Cannot perform Quarrio self update, error: " + SystemError +
             u"\n\nPlease start Quarrio again, it will start in the current version. You can also download and "
             u"install the new version manually from: " +
             Web + u"/downloads"},
        // app/ui
        {"sign out", Box::Question, Form::Plain, u"Do you really want to sign out?"},
        {"signed out", Box::InformationOk, Form::Plain, u"Sign out successful!"},
        {"nothing to repair", Box::Error, Form::Plain,
         u"No plugins are installed; there is nothing to repair in this installation!"},
        {"download again", Box::YesNoCancel, Form::Plain, u"Do you want to re-download all the installation packages?"},
        {"offline packages gone", Box::Error, Form::Plain,
         u"No installation packages were found, please load the offline installation data again!"},
        {"repair downloads", Box::Question, Form::Plain,
         u"No installation packages were found. All packages must be re-downloaded. Do you want to continue with the "
         u"repair?"},
        {"factory path", Box::Error, Form::Plain,
         u"Please specify the YKestrum factory path first. Even if you are not using YKestrum, some of our plugins "
         u"still require its resources."},
        {"sample path", Box::Error, Form::Plain,
         u"Please specify the YVellora sample path first. Even if you are not using YVellora, some of our plugins "
         u"still require its resources."},
        {"same content paths", Box::Error, Form::Markup,
         u"Please make sure the <cgreen>YVellora sample path</cgreen> and <cgreen>YKestrum factory path</cgreen> are "
         u"different. Keeping them identical could make things very messy and chaotic."},
        {"no offline data for plug-in", Box::InformationOk, Form::Plain,
         u"The Basalt Keys plugin has no available offline installation data.\nTo install this plugin in offline "
         u"mode, load offline installation data for this plugin."},
        {"close while installing", Box::Question, Form::Plain,
         u"An (un)installation is in progress. Exiting now may result in an inconsistent data state. Please wait a "
         u"few seconds until the current process is finished, and then you can close the application. Are you sure "
         u"you want to exit now?"},
        {"cancel installation", Box::Question, Form::Plain,
         u"Plugin (un)installation is in progress. Do you really want to cancel the whole (un)installaion process? "},
        {"cancel offline creation", Box::Question, Form::Plain,
         u"Download of offline installation data is in progress. Do you really want to cancel this whole process? "},
        {"no format", Box::InformationOk, Form::Plain,
         u"Invalid plugin interface configuration detected. At least one interface must be selected."},
        {"GPU restart", Box::Question, Form::Plain,
         Product +
             u" has to be restarted for the change of GPU acceleration to take effect. Restart now?\n\nIf you "
             u"choose No, the change is applied the next time you start " +
             Product + u"."},
        {"nothing to clear", Box::Error, Form::Plain,
         u"Nothing to delete, plugin installation packages have already been cleared."},
        {"clear packages", Box::Question, Form::Markup,
         u"Are you sure you want to delete all <b>plugin</b> installation packages?<p><p>Future plugin installations "
         u"or updates will require re-downloading these files."},
        {"clear packages offline", Box::Question, Form::Markup,
         u"Are you sure you want to delete all <b>plugin</b> installation packages?<p><p>Since you are in offline "
         u"mode, this operation will prevent any further plugin installations.<p><p>Note: To install plugins "
         u"again, you will need to load the offline installation data."},
        {"clear failed", Box::Error, Form::Plain,
         u"Unable to delete plugin installation packages, error: " + SystemError},
        {"cleared", Box::InformationOk, Form::Plain, u"All packages have been successfully deleted."},
        {"installation busy", Box::InformationOk, Form::Plain,
         u"Please wait until the current installation is finished."},
        {"no offline version", Box::InformationOk, Form::Plain,
         u"The loaded offline installation data contain no version of the Basalt Keys plugin."},
        {"no package", Box::InformationOk, Form::Plain,
         u"No installation packages are available for the Basalt Keys plugin on this platform."},
        {"add-ons busy", Box::InformationOk, Form::Plain,
         u"Please wait until the current addon installation is finished."},
        {"plug-in not available", Box::Error, Form::Plain,
         u"The Basalt Keys plugin is not available for this platform."},
        {"version not offline", Box::Error, Form::Plain,
         u"Version 2.10.3 of the Basalt Keys plugin is not part of the loaded offline installation data.\nLoad "
         u"offline installation data containing this version first."},
        {"reinstall", Box::Question, Form::Plain,
         u"Do you want to reinstall the Basalt Keys plugin, version 2.10.3?\n\nUse this if some of its files were "
         u"deleted or damaged. No other plugin is touched."},
        {"change version", Box::Question, Form::Plain,
         u"You are about to change the Basalt Keys plugin to version 2.10.3.\n\nThis is a manual version. It will "
         u"remain fixed (manual) until you change it again.\n\nThis will download the missing packages and "
         u"re-install the plugin. Are you sure you want to proceed?"},
        // windows
        {"audio file not loaded", Box::Error, Form::Plain, u"Error loading file \"" + LongFolder + u"/Take 12.wav\"."},
        {"folder error", Box::Error, Form::Plain, SystemError},
        {"favourite not stored", Box::Information, Form::Plain,
         u"Directory '" + LongFolder + u"' cannot be stored in the Favourites."},
        {"favourite known", Box::Information, Form::Plain,
         u"Directory '" + LongFolder + u"' already is in the Favourites."},
        {"favourite unknown", Box::Information, Form::Plain,
         u"Directory '" + LongFolder + u"' is not present in the Favourites."},
        {"delete folder", Box::Question, Form::Markup,
         u"Are you sure you want to delete directory<p><p singleline=1><cred>Corvanta plug-ins</cred><p><p>and all "
         u"subdirectories?"},
        {"favourite gone", Box::Question, Form::Plain,
         u"Directory '" + LongFolder + u"' doesn't exist. Do you want to remove it from the favourites?"},
        {"delete file", Box::Question, Form::Markup,
         u"Are you sure you want to delete the file?<p><p singleline=1><cred>Warm pad with a long release.ypreset"
         u"</cred>"},
        {"select a file", Box::Information, Form::Plain, u"You have to select a file."},
        {"invalid file name", Box::Error, Form::Plain, u"\"Warm pad: long release\" is not a valid file name."},
        {"rewrite files", Box::Question, Form::Markup, u"Are you sure you want to rewrite selected files?"},
        {"rewrite file", Box::Question, Form::Markup,
         u"Are you sure you want to rewrite the file?<p><p singleline=1><cred>" + Folder + u"/Warm pad.ypreset</cred>"},
    };
}

// Whether the text holds a tag of the mark-up: a '<' before a letter or '/', closed by a '>'.
bool HoldsTag(const std::u16string& text)
{
    // Goes from one '<' to the next, since an early one may be an ordinary character: in "1 < 2
    // <b>" the first is passed over and the second is found. Starting again at at + 1 keeps the
    // loop moving; starting at at would find the same character for ever.
    for (size_t at = text.find(u'<'); at != std::u16string::npos; at = text.find(u'<', at + 1)) {
        // A '<' that ends the text has no character after it. The space used in its place is
        // neither a letter nor '/', so such a '<' counts as no tag.
        const char16_t next = at + 1 < text.size() ? text[at + 1] : u' ';
        // Only the letters a to z and A to Z and the slash of a closing tag count, so "<3" or "<-"
        // in a plain message is not taken for mark-up.
        const bool opens = next == u'/' || (next >= u'a' && next <= u'z') || (next >= u'A' && next <= u'Z');
        // The '>' may stand anywhere after the '<', not only directly after a name, so that tags
        // with attributes such as <p singleline=1> are found. It also means that "a <b and c > d"
        // counts as holding a tag, which errs on the side of reporting a plain text.
        if (opens && text.find(u'>', at) != std::u16string::npos)
            return true;
    }
    // Reached when no '<' is left to try, and at once for an empty text or one without any '<'.
    return false;
}

// Turns a row into the painter that the box functions take. Both forms end in the same type, so
// Show does not need to know which one it passes on.
YTextPainterPtr Content(const ProgramMessage& message)
{
    // Converted once for both branches, so a Plain and a Markup row differ only in how the same
    // string is laid out.
    const YString text = YString(message.text);
    // The text goes in as it is, tags included: nothing on this path reads mark-up, which is why
    // the form of a row matters.
    if (message.form == Form::Plain)
        return MakeTextPainter(text, TextLayout::SingleLineVCenter);
    // The document is filled while this function still owns it. The move in the return hands it to
    // the painter and leaves the local pointer null, so SetText has to come first.
    auto document = std::make_unique<YStmlDocument>();
    document->SetText(text);
    return MakeDocumentPainter(std::move(document));
}

// Opens the box that the row asks for, with the owner as the window it is centred on. The test
// counts on the box having been opened, inspected and closed by the time this returns, as it
// checks inspected straight afterwards. What was answered is not passed on, because only the
// layout matters here.
void Show(YControl& owner, const ProgramMessage& message)
{
    // Made before the switch so that each kind of box gets its content in the same way; the cases
    // differ only in the function and its extra arguments.
    const YTextPainterPtr content = Content(message);
    // No default, so that a compiler warning about unhandled enum values can point out a Box value
    // without a case.
    switch (message.box) {
    case Box::Error: ShowErrorBox(owner, content, YString()); return;
    case Box::Information: ShowInformationBox(owner, content, YString()); return;
    case Box::InformationOk: ShowInformationOkBox(owner, content, YString()); return;
    case Box::Question: ShowQuestionBox(owner, content, BoxDefault::No, YString(), CloseWhenInactive::No); return;
    case Box::YesNoCancel: ShowYesNoCancelBox(owner, content, 1, YString()); return;
    case Box::Choice:
        // The faces of the three buttons are painters as well, unlike the other boxes here, which
        // are given no button texts. Every Choice row gets these same three.
        ShowChoiceBox(owner, content, MakeTextPainter(YString("Try again"), TextLayout::SingleLineVCenter),
                      MakeTextPainter(YString("Ignore"), TextLayout::SingleLineVCenter),
                      MakeTextPainter(YString("Cancel"), TextLayout::SingleLineVCenter), 2, YString());
        return;
    }
}

// Gives the rectangle of a control in the coordinates of its window. Two controls of the same box
// can therefore be compared directly, wherever the box is on the screen and however deep the
// controls are nested.
YRect InWindow(YControl& control)
{
    const YPoint origin = control.GetWindowOrigin();
    // The right and bottom edges are the last pixels inside, hence the - 1: a control at x 10 that
    // is 100 wide covers 10 to 109. The comparisons in the test below rely on this, with a plain <
    // for controls that must not overlap.
    return YRect{origin.x, origin.y, origin.x + control.GetSize().x - 1, origin.y + control.GetSize().y - 1};
}

// The program shows each of these texts as the table says: a plain text with a tag in it would
// show the tag.
TEST(ProgramMessageForms, NoPlainMessageHoldsMarkUp)
{
    // A Markup row passes at once, without its text being searched. The table is a temporary, but
    // the loop keeps it alive until its end, so the references to its rows stay valid.
    for (const ProgramMessage& message : ProgramMessages())
        EXPECT_TRUE(message.form == Form::Markup || !HoldsTag(message.text)) << message.where;
    // Checks the helper itself. If HoldsTag never found anything, the loop above would pass for
    // any table. Here the '<' at index 2 is followed by 'b' and a '>' comes later, so the result
    // is true.
    EXPECT_TRUE(HoldsTag(u"a <b>bold</b> word"));
    // The other direction: the '<' is followed by a space, so the '>' further on does not matter
    // and no tag is reported.
    EXPECT_FALSE(HoldsTag(u"1 < 2 and 3 > 2"));
}

// Adds nothing to its base; TEST_F takes the name of the suite from the class, so this gives the
// test a name of its own in the output.
class ProgramMessageBoxes : public StandardWindowsTest {};

// For each scale one owner window is set up, and for each row a box is opened over it, measured
// while it is open and closed through its first button. The expectations are not fatal, so a
// single run reports every row that does not fit, at every scale.
TEST_F(ProgramMessageBoxes, EveryMessageIsWholeInsideItsCentredBox)
{
    // The module is fetched after RestartGui and through a reference to the fixture, so the helper
    // gets the one that is in place at the new dpi and not one read before the restart.
    const auto restart = [&](double dpi) {
        RestartGui(dpi);
        return module.get();
    };
    styletest::AtEachBuiltInScale(restart, [&](YTexturedStyles& builtIn, double dpi) {
        // 96 dpi is scale 1, so 144 dpi gives 1.5 and 192 dpi gives 2.
        const double scale = dpi / 96.0;
        // The main window at its first size, in the middle of the screen.
        std::unique_ptr<YControl> owner =
            MakeTestWindow(Root(), builtIn, YString("main"), YPoint{100, 100}, YPoint{840, 523}, YPoint{50, 40});
        // The window is shown and its messages are handled before its native rectangle is read,
        // since the size found there is what the move is worked out from.
        owner->ShowWindow();
        Pump();
        // Used twice: to place the owner in the middle, and as the bounds for where and how large
        // a box may be.
        const YRect area = system->GetWorkAreaAt(std::nullopt);
        // Only the size of this rectangle is used; its position is replaced by the move that
        // follows.
        const YRect first = NativeRect(*owner);
        // The edges are inclusive, so x1 - x0 is the width less one. In a work area from 0 to
        // 1919, a window 840 wide goes to (0 + 1919 - 839) / 2 = 540 and covers 540 to 1379, with
        // 540 pixels free on either side.
        owner->MoveWindowTo(
            YPoint{(area.x0 + area.x1 - (first.x1 - first.x0)) / 2, (area.y0 + area.y1 - (first.y1 - first.y0)) / 2});
        Pump();
        // Read again after the move and not derived from the position asked for, so that the
        // expected place of a box follows where the window really is.
        const YRect around = NativeRect(*owner);
        // Where a box of the size is centred on the window, kept inside the work area.
        const auto centred = [&](int32_t extent, int32_t from, int32_t to, int32_t low, int32_t high) {
            // Over a window from 540 to 1379 a box 400 wide belongs at (540 + 1379 + 1 - 400) / 2
            // = 760. The clamp keeps it in the work area from low to high. For a box larger than
            // that area, high + 1 - extent lies below low, and std::clamp is undefined with its
            // bounds reversed; the std::max raises the upper bound to low, so the box is expected
            // at low.
            return std::clamp((from + to + 1 - extent) / 2, low, std::max(low, high + 1 - extent));
        };
        // The limit in pixels of the current scale: 800 at scale 1, 1200 at 1.5 and 1600 at 2.
        const int32_t limit = int32_t(800 * scale);
        for (const ProgramMessage& message : ProgramMessages()) {
            // Puts the name of the row on each failure inside this pass, including those raised in
            // the callback while Show is running.
            SCOPED_TRACE(message.where);
            // Declared inside the loop, so it is false again for each row. It shows that the
            // callback ran at all: if no box opened, none of the expectations in it would be
            // evaluated and the row would pass unmeasured.
            bool inspected = false;
            // Set up before Show, because the box has to be measured while it is open. The
            // callback holds references to locals of this pass, which is valid as the box is
            // closed before the pass ends.
            InspectThenAnswer<MessageBoxWindow>(
                [&](MessageBoxWindow& box) {
                    inspected = true;
                    YLabel& info = *box.Info;
                    // The room for the text is the client area and not the whole label. Its edges
                    // are inclusive too, hence the + 1 in the width and height below.
                    const YRect client = info.GetClientArea();
                    const int32_t width = client.x1 - client.x0 + 1;
                    const int32_t height = client.y1 - client.y0 + 1;
                    // With 0 the label works out the height its text needs when wrapped at the
                    // given width. If that is more than the height it has, the text does not fit
                    // downwards.
                    EXPECT_LE(info.ComputePlasticSize(0, width), height) << "the last lines are cut";
                    // With 1 it is the other way round: the width the text needs at the given
                    // height. The height check alone would miss a line that cannot be broken, such
                    // as a singleline paragraph with a long path.
                    EXPECT_LE(info.ComputePlasticSize(1, height), width) << "a line is wider than the label";
                    const YRect label = InWindow(info);
                    // The first button stands for the whole row of buttons; the others are not
                    // measured.
                    const YRect button = InWindow(*box.GetButton(0));
                    EXPECT_GE(label.x0, 0);
                    EXPECT_LE(label.x1, box.GetSize().x - 1);
                    // The comparison is strict because y1 is the last pixel row of the label: if
                    // that is row 99, the button may start at row 100 but not at 99.
                    EXPECT_LT(label.y1, button.y0) << "the label runs into the buttons";
                    EXPECT_LE(button.y1, box.GetSize().y - 1);

                    // The rectangle of the native window on the screen, while InWindow gives
                    // places inside the box. The two size checks that follow tie them together, so
                    // that the centring below can use the size of the box with the position of its
                    // native window.
                    const YRect shown = NativeRect(box);
                    EXPECT_EQ(shown.x1 - shown.x0 + 1, box.GetSize().x);
                    EXPECT_EQ(shown.y1 - shown.y0 + 1, box.GetSize().y);
                    // Wider than the limit only when the message would be too tall for the screen.
                    EXPECT_LE(box.GetSize().x, area.x1 - area.x0 + 1);
                    // A wider box is allowed, but it has to show that the extra width was needed,
                    // which the next two steps work out.
                    if (box.GetSize().x > limit) {
                        // The width the label would have in a box of exactly the limit, taking the
                        // space beside it as unchanged. With a limit of 800, a box 1000 wide and a
                        // label 960 wide, that is 960 - 200 = 760.
                        const int32_t atLimit = width - (box.GetSize().x - limit);
                        // The height the text needs at that narrower width, plus the part of the
                        // box that is not label. With a box 700 high, a label 600 high and a text
                        // needing 1000, this is 1000 + 100 = 1100, more than a work area of 1080,
                        // so the extra width is justified. A text needing 900 would give 1000,
                        // which fits, and the check would fail.
                        EXPECT_GT(info.ComputePlasticSize(0, atLimit) + (box.GetSize().y - height),
                                  area.y1 - area.y0 + 1)
                            << "wider than 800 scaled pixels";
                    }
                    // One pixel of difference is accepted, because halving an odd remainder may
                    // round either way. The expected place is already clamped to the work area, so
                    // a box pushed back from the edge of the screen passes as well.
                    EXPECT_NEAR(shown.x0, centred(box.GetSize().x, around.x0, around.x1, area.x0, area.x1), 1)
                        << "not centred across the window";
                    // The same rule downwards. The tall messages with a file list are the ones for
                    // which the clamp is most likely to matter.
                    EXPECT_NEAR(shown.y0, centred(box.GetSize().y, around.y0, around.y1, area.y0, area.y1), 1)
                        << "not centred down the window";
                },
                DialogAnswer::Press("Button0"));
            // Runs the box from opening to closing; the callback registered above is called in
            // between.
            Show(*owner, message);
            EXPECT_TRUE(inspected);
        }
        // The owner is destroyed here, while the GUI of this scale still exists, before control
        // returns to the helper that restarts it for the next one.
        owner.reset();
    });
}

}  // namespace
