/*
 * Drives a command bus wired to a dispatcher and checks where each message ends up: folder loads,
 * command rows, menu-group revalidation, callbacks, status panels and the window caption. Every
 * fixture test sends through `bus`; the bus hands each message to `dispatcher` synchronously, and
 * the dispatcher reports through the recorders the fixture installed. The pure helpers that choose
 * a viewer, plan showing a file, pick a save target and make paths asset-relative are tested on
 * their own, without the fixture.
 */
#include <gtest/gtest.h>

#include "shell/Dispatcher.h"
#include "shell/MessageRouting.h"
#include "shell/ProgramState.h"
#include "shell/ViewerChoice.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

// A receiver wired as the main window wires it, recording what each message did.
class StatusRecorder final : public IStatusDisplay {
public:
    // Every caption or panel write bumps `changes`, so a test can prove that a message changed
    // nothing at all.
    std::string caption;
    std::string panels[kStatusPanelCount];
    int changes = 0;
    void SetCaption(const std::string& c) override { caption = c, ++changes; }
    void SetPanelText(int panel, const std::string& t) override { panels[panel] = t, ++changes; }
};

class Receiver : public ::testing::Test {
protected:
    // The dispatcher reports unknown codes through `state.Messages`, so the sink collects those
    // reports. The lambdas record folder loads and revalidated menu groups instead of acting on
    // them.
    Receiver() : dispatcher(state) {
        state.Messages = &messages;
        state.CommandTarget = &bus;
        bus.SetReceiver(&dispatcher);
        dispatcher.Status = &status;
        dispatcher.OnLoadFolder = [this](const std::string& f) { folders.push_back(f); };
        dispatcher.AddMenuValidator([this](int group) { groups.push_back(group); });
    }
    TProgramState state;
    test::RecordingMessageSink messages;
    TCommandBus bus;
    TDispatcher dispatcher;
    StatusRecorder status;
    std::vector<std::string> folders;
    std::vector<int> groups;
};

// The "-CMP" prefix alone marks a load request, whatever the code. The match is case-sensitive,
// and a folder that is empty or only blanks loads nothing.
TEST_F(Receiver, CmpTextLoadsTheFolderWhateverTheCode) {
    struct Case {
        int code;
        std::string text;
        std::vector<std::string> loaded;
    };
    const Case cases[] = {
        {1, "-CMP /x", {"/x"}},        // the second instance's hand-over
        {2, "-CMP /x", {"/x"}},        // not a status text
        {1500, "-CMP /x", {"/x"}},     // not a command
        {1, "-CMPX/x", {"/x"}},        // the folder starts at the sixth character, whatever the fifth
        {1, "-cmp /x", {}},            // lower case is no load request
        {1, "-CMP", {}},               // bare: nothing to scan
        {1, "-CMP   ", {}},            // blank folder
        {1, "/home/me/assets ", {}},   // a folder only: nothing
    };
    for (const Case& c : cases) {
        // Both recorders are cleared before each case, so every case is judged on its own send.
        folders.clear();
        messages.messages.clear();
        bus.SendCommand(c.code, c.text);
        EXPECT_EQ(folders, c.loaded) << c.code << " " << c.text;
        // A load request never produces an error report, even for codes that would otherwise be
        // reported.
        EXPECT_TRUE(messages.messages.empty()) << c.text;
    }
}

// An empty text revalidates the code's hundred, so 1550 selects group 1500. A non-empty text runs
// the command row for that exact number instead.
TEST_F(Receiver, CommandNumbersRunRowsOrUpdateTheirGroup) {
    std::vector<std::string> ran;
    dispatcher.RegisterCommand(1504, [&](const std::string& t) { ran.push_back(t); });
    int alertsClosed = 0;
    dispatcher.OnBeforeCommand = [&](int) { ++alertsClosed; };

    bus.SendCommand(1500, "");  // empty text: the Help menu's state
    EXPECT_EQ(groups, std::vector<int>{1500});
    bus.SendCommand(1550, "");  // any number of the hundred selects the group
    EXPECT_EQ(groups.back(), 1500);
    bus.SendCommand(1500, "HelpMainMenu");  // with a text: runs 1500, which has no row
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Undefined Command Token: 1500"});
    bus.SendCommand(1504, "mReleaseNotes");
    EXPECT_EQ(ran, std::vector<std::string>{"mReleaseNotes"});
    // Only the two sends with text call `OnBeforeCommand`, including the one for 1500 that has no
    // row.
    EXPECT_EQ(alertsClosed, 2);
}

// Apart from code 3, a callback code revalidates menu group 0 after it is handled. This also
// happens when the code is unknown or, like `ccInstance`, does nothing.
TEST_F(Receiver, CallbacksRevalidateGroupZeroAndReportUnknownCodes) {
    std::vector<std::string> shown;
    dispatcher.RegisterCallback(ccShowText, [&](const std::string& t) { shown.push_back(t); });
    bus.SendCommand(ccShowText, "hello");
    EXPECT_EQ(shown, std::vector<std::string>{"hello"});
    EXPECT_EQ(groups, std::vector<int>{0});
    bus.SendCommand(225, "");
    bus.SendCommand(ccInstance, "/home/me/folder ");  // does nothing, says nothing
    bus.SendCommand(3, "anything");                    // ignored, not even revalidated
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Callback Command Undefined: 225"});
    // The three entries come from `ccShowText`, 225 and `ccInstance`. Code 3 adds none.
    EXPECT_EQ(groups.size(), 3u);
}

// Sending from inside a callback runs the inner message to completion before the outer callback
// continues.
TEST_F(Receiver, NestedSendsFinishInsideTheSender) {
    std::vector<std::string> order;
    dispatcher.RegisterCallback(ccSelectAsset, [&](const std::string&) {
        order.push_back("201 begins");
        bus.SendCommand(ccShowPreview, "");
        order.push_back("201 ends");
    });
    dispatcher.RegisterCallback(ccShowPreview, [&](const std::string&) { order.push_back("221"); });
    bus.SendCommand(ccSelectAsset, "");
    EXPECT_EQ(order, (std::vector<std::string>{"201 begins", "221", "201 ends"}));
}

// `unattached` never had `SetReceiver` called, so both kinds of send return without effect and
// report nothing.
TEST_F(Receiver, SendBeforeTheTargetIsSetDoesNothing) {
    TCommandBus unattached;
    unattached.SendCommand(225, "");
    unattached.SendCommandToHandle(ccStatusText, "0|x");
    EXPECT_TRUE(messages.messages.empty());
}

// A status text is "target|text". Targets 0 to 4 map to panels 0, 1, 4, 2 and 3. Panel 4 cuts its
// text at '@' and shows "*Error*" as a fixed label, and target 4 is shown in upper case.
TEST_F(Receiver, StatusTextsGoToTheirPanels) {
    struct Case {
        std::string text;
        int panel;
        std::string shown;
    };
    const Case cases[] = {
        {"0|ready", 0, "ready"},
        {"1|12 assets", 1, "12 assets"},
        {"2|texture.tga@12", 4, "texture.tga"},
        {"2|*Error*", 4, "Tag error report"},
        {"2|*Error*@3", 4, "Tag error report"},
        {"3|mesh", 2, "mesh"},
        {"4|scenery", 3, "SCENERY"},
        {"0|a|b", 0, "a|b"},  // everything after the first bar
        {"1|", 1, ""},
    };
    for (const Case& c : cases) {
        // Clearing panel 0 before each case stops a value left by an earlier case from satisfying
        // the check on panel 0.
        state.SendStatusText(0, "");  // reset panel 0 through the same path
        bus.SendCommand(ccStatusText, c.text);
        EXPECT_EQ(status.panels[c.panel], c.shown) << c.text;
    }
}

TEST_F(Receiver, BadTargetsChangeNothing) {
    // A bad target reaches no panel, whether it is not a number, empty, out of range, negative
    // other than -1, prefixed with '$' or too large to fit. An empty text with no bar is ignored
    // too.
    for (const char* text : {"x|text", "|text", "9|text", "-2|text", "$2|text", "99999999999999|text", ""}) {
        status.changes = 0;
        EXPECT_NO_THROW(bus.SendCommand(ccStatusText, text));
        EXPECT_EQ(status.changes, 0) << text;
    }
}

// Target -1 builds the caption as " Kelvarn  [Version: name]  " followed by the text, or by
// `kTagline` when the text is empty. The name is read from the Builds settings section.
TEST_F(Receiver, CaptionNamesTheActiveBuildAndFallsBackToTheTagline) {
    state.Settings().WriteString("Builds", "3.5", "2012");
    // Build 35 is looked up under the key "3.5", which gives "2012".
    state.SetActiveBuild(35);
    bus.SendCommand(ccStatusText, "-1|");
    EXPECT_EQ(status.caption, " Kelvarn  [Version: 2012]  " + std::string(kTagline));
    // The tagline's length is fixed here, so any change to its wording shows up in this test.
    EXPECT_EQ(kTagline.size(), 54u);
    state.SetAssetPath("C:\\Assets\\car");
    bus.SendCommand(ccStatusText, "-1|C:\\Assets\\car");
    EXPECT_EQ(status.caption, " Kelvarn  [Version: 2012]  C:\\Assets\\car");
    state.SetActiveBuild(99);  // no name for it
    bus.SendCommand(ccStatusText, "-1|x");
    EXPECT_EQ(status.caption, " Kelvarn  [Version: ]  x");
    // The folder is shown as it is named on disk, percent signs and all.
    state.Environment = [](const std::string& name) { return name == "20v2" ? std::string("?") : std::string(); };
    bus.SendCommand(ccStatusText, "-1|/assets/JOS%20v2%20track");
    EXPECT_EQ(status.caption, " Kelvarn  [Version: ]  /assets/JOS%20v2%20track");
}

TEST_F(Receiver, ClosingIgnoresStatusTexts) {
    // Once `Closing` is set, both panel texts and caption texts are dropped.
    dispatcher.Closing = true;
    bus.SendCommand(ccStatusText, "0|late");
    bus.SendCommand(ccStatusText, "-1|late");
    EXPECT_EQ(status.changes, 0);
}

// Suffixes are matched case-insensitively and must include their dot. For this reason "film.txt"
// and "helm.txt" are not ".lm.txt" files.
TEST(ViewerChoice, ByNameAndExtension) {
    struct Case {
        const char* path;
        TViewerChoice viewer;
    };
    const Case cases[] = {
        {"/a/film.txt", TViewerChoice::Text},  // not a level-of-detail file
        {"/a/helm.txt", TViewerChoice::Text},
        {"/a/a.texture.txt", TViewerChoice::TextureDescriptor},
        {"/a/A.LM.TXT", TViewerChoice::LevelOfDetail},
        {"/a/A.TGA", TViewerChoice::Image},
        {"/a/body.texture", TViewerChoice::Image},
        {"/a/b.im", TViewerChoice::Mesh},
        {"/a/b.PM", TViewerChoice::Mesh},
        {"/a/anim.kin", TViewerChoice::BinaryText},
        {"/a/m.trainzmesh", TViewerChoice::TrainzMesh},
        {"/a/config.txt", TViewerChoice::Text},
        {"/a/page.htm", TViewerChoice::Text},  // the list is tested as text: ".htm" is in ".html"
        {"/a/s.gs", TViewerChoice::Text},
        {"/a/horn.wav", TViewerChoice::AudioOnly},
        {"/a/README", TViewerChoice::None},
        {"/a/odd.", TViewerChoice::None},
        {"/a/x.doc", TViewerChoice::None},
    };
    // A name with no extension, a trailing dot or an unknown suffix gets no viewer.
    for (const Case& c : cases) EXPECT_EQ(ChooseViewer(c.path), c.viewer) << c.path;
}

TEST(ViewerChoice, ShowFileSteps) {
    // The default inputs describe a file that exists. "config.txt" is treated as the config file
    // and asks to save first.
    TShowFileInputs in;
    in.path = "/a/config.txt";
    TShowFilePlan plan = PlanShowFile(in);
    EXPECT_FALSE(plan.stop);
    EXPECT_TRUE(plan.askToSave);
    EXPECT_EQ(plan.viewer, TViewerChoice::Text);
    EXPECT_TRUE(plan.configFile);

    in.fileExists = false;
    plan = PlanShowFile(in);
    EXPECT_TRUE(plan.stop);
    EXPECT_EQ(plan.alert, "File not found: /a/config.txt");

    in.fileExists = true;
    // With autoplay on, the audio still plays, but nothing is shown and nothing asks to save.
    in.layoutMode = 1;  // outline maximised: nothing shows
    in.path = "/a/horn.mp3";
    in.autoplay = true;
    plan = PlanShowFile(in);
    EXPECT_TRUE(plan.play);
    EXPECT_TRUE(plan.stop);
    EXPECT_FALSE(plan.askToSave);

    in.layoutMode = 0;
    in.path = "/a/b.txt";
    in.activeIsFileViewer = true;
    in.activeShownFile = "/a\\b.txt";
    in.currentAssetFile = "/a\\b.txt";  // already shown
    // The plan stops when the active file viewer already shows the current asset file, with '/'
    // and '\' in the names as given.
    EXPECT_TRUE(PlanShowFile(in).stop);
    in.currentAssetFile = "/a\\c.txt";
    EXPECT_FALSE(PlanShowFile(in).stop);
    EXPECT_FALSE(PlanShowFile(in).configFile);
}

TEST(ViewerChoice, SaveTargets) {
    EXPECT_EQ(SaveTargetFor("/a/b.texture.txt"), TSaveTarget::TextureDescriptor);
    EXPECT_EQ(SaveTargetFor("/a/b.LM.txt"), TSaveTarget::LevelOfDetail);
    EXPECT_EQ(SaveTargetFor("/a/film.txt"), TSaveTarget::Text);
    EXPECT_EQ(SaveTargetFor("/a/s.GS"), TSaveTarget::Text);
    EXPECT_EQ(SaveTargetFor("/a/b.jpg"), TSaveTarget::Image);
    // ".htm" opens as text but has no save target.
    EXPECT_EQ(SaveTargetFor("/a/page.htm"), TSaveTarget::None);
    EXPECT_EQ(SaveTargetFor("/a/noext"), TSaveTarget::None);
}

TEST(ViewerChoice, SavedFilesRelativeToTheAssetFolder) {
    test::TempDir dir;
    test::WriteBytes(dir / "car/sub/x.txt", "x");
    test::WriteBytes(dir / "other/y.txt", "y");
    const std::string asset = dir / "car";
    // `.` and `..` are resolved and a trailing slash on the asset folder is accepted. A sibling
    // whose name only starts with the asset's name, the asset folder itself, or an empty asset
    // folder gives no relative path.
    EXPECT_EQ(AssetRelativePath(dir / "car/sub/x.txt", asset), "sub/x.txt");
    EXPECT_EQ(AssetRelativePath(dir / "car/./sub/../sub/x.txt", asset + "/"), "sub/x.txt");
    EXPECT_EQ(AssetRelativePath(dir / "other/y.txt", asset), std::nullopt);
    EXPECT_EQ(AssetRelativePath(dir / "car2/z.txt", asset), std::nullopt);  // a longer name is no child
    EXPECT_EQ(AssetRelativePath(asset, asset), std::nullopt);
    EXPECT_EQ(AssetRelativePath(dir / "car/x.txt", ""), std::nullopt);

    // A viewer frame names the file relative to the asset; the outline names its config in full.
    TSavedFile saved = FileSavedTarget("sub/x.txt", asset);
    // A relative name is taken as coming from a viewer. An absolute name is split into its own
    // folder and file name, unless it lies inside the asset folder; then it is made relative to
    // the asset, with `byViewer` false.
    EXPECT_EQ(saved.assetFolder, asset);
    EXPECT_EQ(saved.file, "sub/x.txt");
    EXPECT_TRUE(saved.byViewer);
    saved = FileSavedTarget(dir / "other/y.txt", asset);
    EXPECT_EQ(saved.assetFolder, dir / "other");
    EXPECT_EQ(saved.file, "y.txt");
    saved = FileSavedTarget(dir / "car/sub/x.txt", asset);
    EXPECT_EQ(saved.assetFolder, asset);
    EXPECT_EQ(saved.file, "sub/x.txt");
    EXPECT_FALSE(saved.byViewer);
}

}  // namespace
}  // namespace kelvarn
