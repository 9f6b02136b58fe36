/*
 * Tests for the tool runner. A tool line is split on "¦" into fields, and its numeric fields are
 * checked before anything runs. Its command line is split into arguments before the macros are
 * expanded, so expanded names stay whole. The Tools fixture drives RunTool and records what
 * happens: process launches go to the bed's fake runner, dialogs to FakeDialogs, and alert, cursor
 * and close calls to the ui list. Members such as state, runner, clock and messages are not
 * declared here, so they come from test::AssetBed.
 */
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "catalogue/ToolRunner.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/Strings.h"
#include "shell/PathText.h"
#include "shell/RunCommand.h"
#include "shell/Text.h"

namespace kelvarn {
namespace {

// The field separator, kept as a std::string so that Spec and the last case below can join it with
// +.
const std::string kBar(kBrokenBar);

// A tool line from its fields, each followed by "¦".
std::string Spec(const std::vector<std::string>& fields) {
    std::string spec;
    // Every field gets a trailing bar, the last one too, so {"a", "b"} becomes "a¦b¦".
    for (const std::string& f : fields) spec += f + kBar;
    return spec;
}

// ReadToolNumbers reports the first bad numeric field of the parsed line and names it by its field
// number. A leading space as in " 1" is still accepted, while a word, a fraction or an empty field
// is refused.
TEST(ToolSpec, EveryNumberIsCheckedBeforeAnythingRuns) {
    struct Case {
        std::string spec;
        const char* error;  // the start of the message, "" when valid
    };
    // The last case is joined by hand with only six fields and no trailing bar, so field 7 is
    // missing rather than bad.
    const Case cases[] = {
        {Spec({"c", "", "x", "1", "0", "0", "0"}), ""},
        {Spec({"c", "", "x", " 1", "3", "2", "1"}), ""},
        {Spec({"c", "", "x", "one", "0", "0", "0"}), "Invalid tool specification: field 4 (show-window value)"},
        {Spec({"c", "", "x", "1", "0.5", "0", "0"}), "Invalid tool specification: field 5 (output mode)"},
        {Spec({"c", "", "x", "1", "0", "", "0"}), "Invalid tool specification: field 6 (before-action)"},
        {"c" + kBar + kBar + "x" + kBar + "1" + kBar + "0" + kBar + "0", "Invalid tool specification: field 7 (after-action)"},
    };
    for (const Case& c : cases) {
        TToolNumbers numbers;
        const std::string error = ReadToolNumbers(ParseToolSpec(c.spec), numbers);
        // Only the start of the message is compared, so the runner may add detail after it.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.spec;
        // This line is needed because an empty expected prefix matches any error in the line
        // above; it makes a valid line yield an empty error.
        EXPECT_EQ(error.empty(), std::string(c.error).empty()) << c.spec;
    }
}

// Quotes group spaces and are dropped, even in the middle of a word as in /e,/root,"x y". An empty
// pair "" still gives an empty argument. Runs of spaces and tabs separate arguments, a trailing
// backslash stays, and an empty line gives no arguments.
TEST(CommandLine, SplitsBeforeMacrosExpand) {
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"prog a b", {"prog", "a", "b"}},
        {"\"C:\\Program Files\\x.exe\" \"a b\"", {"C:\\Program Files\\x.exe", "a b"}},
        {"tool /e,/root,\"x y\"", {"tool", "/e,/root,x y"}},
        {"a \"\" b", {"a", "", "b"}},
        {"  spaced\t\ttabs  ", {"spaced", "tabs"}},
        {"C:\\dir\\", {"C:\\dir\\"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
}

class Tools : public ::testing::Test, protected test::AssetBed {
protected:
    test::FakeDialogs dialogs;
    // Each entry is "alert <text>", "close", "wait" or "arrow", in the order the hooks were
    // called.
    std::vector<std::string> ui;  // what the runner did with the alert strip and the cursor
    TToolRunHooks hooks;

    // The file name holds a subfolder, so %fe% and %pfe% are shown to carry "sub\\a.tga". The
    // clock is fixed so that the dated headers and log names below are known.
    void SetUp() override {
        state.SetAssetPath(dir / "asset");
        state.SetAssetFileName("sub\\a.tga");
        hooks.Alert = [this](const std::string& t) { ui.push_back("alert " + t); };
        hooks.CloseAlert = [this] { ui.push_back("close"); };
        hooks.WaitCursor = [this](bool w) { ui.push_back(w ? "wait" : "arrow"); };
        clock.Set(2011, 3, 4, 10, 20, 30, 0);
    }
    // The caption defaults to "&Tool"; its ampersand is dropped when it is shown, as the capture
    // tests check.
    void Run(const std::string& spec, const std::string& caption = "&Tool") { RunTool(state, dialogs, hooks, caption, spec); }
    // The full path of the current asset file: the asset folder joined with the file name.
    std::string Pfe() const { return state.AssetPathFile(); }
};

TEST_F(Tools, AFileNameWithShellCharactersIsOneArgument) {
    state.SetAssetFileName("a;$(touch b) \"c\".tga");
    // The second field %p% becomes the working folder. The quoted %pfe% reaches the program as one
    // argument even though it expands to text with ;, $(), quotes and a space.
    Run(Spec({"x", "%p%", "viewer\xC2\xB7--open \"%pfe%\"", "1", "0", "0", "0"}));
    ASSERT_EQ(runner.runs.size(), 1u);
    EXPECT_EQ(runner.runs[0].program, "viewer");
    EXPECT_EQ(runner.runs[0].arguments,
              (std::vector<std::string>{"--open", NativePath(dir / "asset\\a;$(touch b) \"c\".tga")}));
    // The working folder is the expanded asset folder, taken from the tool line's second field.
    EXPECT_EQ(runner.runs[0].workingFolder, dir / "asset");
    // Output mode 0 in field 5 means no output is captured.
    EXPECT_FALSE(runner.runs[0].captureOutput);
    // The alert is shown before the wait cursor. Afterwards the arrow comes back before the alert
    // is closed.
    EXPECT_EQ(ui, (std::vector<std::string>{"alert Waiting for external process ...", "wait", "arrow", "close"}));
}

// An asset folder named with "%20" escapes reaches the tool whole: the macros put its name in once.
TEST_F(Tools, PercentSignsInTheAssetFolderReachTheToolWhole) {
    // If the macros were expanded a second time, %20 would be read as a macro and the folder name
    // would break.
    const std::string folder = dir / "JOS%20v2%20track";
    state.SetAssetPath(folder);
    state.SetAssetFileName("a.tga");
    Run(Spec({"x", "%p%", "viewer \"%pfe%\" %p%", "1", "0", "0", "0"}));
    ASSERT_EQ(runner.runs.size(), 1u);
    // The trailing %p% is unquoted yet stays one argument, because splitting happens before
    // expansion.
    EXPECT_EQ(runner.runs[0].arguments, (std::vector<std::string>{NativePath(folder + "\\a.tga"), NativePath(folder)}));
    EXPECT_EQ(runner.runs[0].workingFolder, NativePath(folder));
}

TEST_F(Tools, RunkvmSendsTheRestToTheScriptEngine) {
    // The command starts with RunKvm, so nothing is launched. The text after that word, leading
    // space included, goes to the script engine with its macros expanded.
    Run(Spec({"s", "", "RunKvm -msg|%fe%", "1", "0", "0", "0"}));
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_EQ(SentTexts(ccRunScript), (std::vector<std::string>{" -msg|sub\\a.tga"}));
    // A file whose name holds the word is a file, not script commands.
    state.SetAssetFileName("runkvm.tga");
    // Only the command as written is checked for the word; the file name runkvm.tga in the
    // expansion does not trigger it.
    Run(Spec({"s", "", "view \"%pfe%\"", "1", "0", "0", "0"}));
    EXPECT_EQ(runner.runs.size(), 1u);
    // The script count stays at the one sent earlier.
    EXPECT_EQ(SentTexts(ccRunScript).size(), 1u);
}

TEST_F(Tools, BadNumbersRunNothingAndBackNothingUp) {
    // Field 5 is "x", so the line fails its check before any before-action, backup or hook.
    Run(Spec({"c", "", "prog", "1", "x", "3", "0"}));
    EXPECT_TRUE(runner.runs.empty());
    // No command codes are sent, so the before-action 3 in this line is never acted on.
    EXPECT_TRUE(Codes().empty());
    EXPECT_TRUE(ui.empty());
    EXPECT_TRUE(Said("Invalid tool specification: field 5"));
}

TEST_F(Tools, BeforeActionsAndAnInvalidOneThatStillRuns) {
    test::WriteBytes(NativePath(Pfe()), "tga");
    // Before-action 1 sends ccSaveFile with the asset file's full path.
    Run(Spec({"c", "", "prog", "1", "0", "1", "0"}));
    EXPECT_EQ(SentTexts(ccSaveFile), (std::vector<std::string>{Pfe()}));
    // Backups are taken before the tool starts: the file, then the whole asset folder.
    Run(Spec({"c", "", "prog", "1", "0", "2", "0"}));
    Run(Spec({"c", "", "prog", "1", "0", "3", "0"}));
    std::vector<std::string> files, folders;
    // The last argument picks the kind of entry listed: false for files, true for folders.
    ListEntriesOfKind(dir / "program/backup/*", files, false);
    ListEntriesOfKind(dir / "program/backup/*", folders, true);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(EndsWithText(files[0], "a.tga"));
    ASSERT_EQ(folders.size(), 1u);
    // The folder copy keeps the subfolder layout and the file's bytes.
    EXPECT_EQ(test::ReadBytes(folders[0] + "/sub/a.tga"), "tga");
    // All three tools ran once their backups were in place.
    EXPECT_EQ(runner.runs.size(), 3u);

    runner.runs.clear();
    // Unknown before and after actions, 7 and 9, each give a message, but the tool still runs.
    Run(Spec({"c", "", "prog", "1", "0", "7", "9"}));
    EXPECT_EQ(messages.messages, (std::vector<std::string>{"Invalid Before Action specifier", "Invalid After Action specifier"}));
    EXPECT_EQ(runner.runs.size(), 1u);
}

TEST_F(Tools, NoToolRunsAfterItsBackupFailed) {
    test::WriteBytes(NativePath(Pfe()), "tga");
    const std::string backups = dir / "program/backup";
    // The hook returns 0 for paths under the backup folder and npos for every other path; under
    // it, both backups fail.
    SetWriteFaultHook(
        [&](const std::string& path) { return StartsWith(path, backups) ? std::size_t{0} : std::string::npos; });
    Run(Spec({"c", "", "prog", "1", "0", "2", "0"}));
    Run(Spec({"c", "", "prog", "1", "0", "3", "0"}));
    SetWriteFaultHook(nullptr);
    // A failed backup stops the tool, so nothing was launched.
    EXPECT_TRUE(runner.runs.empty());
    ASSERT_EQ(messages.messages.size(), 2u);
    for (const std::string& m : messages.messages) {
        EXPECT_TRUE(StartsWith(m, "Unable to back up ")) << m;
        EXPECT_TRUE(EndsWithText(m, "; the tool was not run")) << m;
    }
    // A file that is not there cannot be backed up either.
    state.SetAssetFileName("missing.tga");
    Run(Spec({"c", "", "prog", "1", "0", "2", "0"}));
    EXPECT_TRUE(runner.runs.empty());
    // Each of the three refused runs closes the alert strip, but none shows it or changes the
    // cursor.
    EXPECT_EQ(ui, (std::vector<std::string>{"close", "close", "close"}));
}

TEST_F(Tools, AfterActionOneShowsTheScreenshotThenTheCurrentFile) {
    // After-action 1 first shows bin\$screenshot$.jpg from the program folder, then the current
    // file.
    Run(Spec({"c", "", "prog", "1", "0", "0", "1"}));
    EXPECT_EQ(SentTexts(ccShowFile), (std::vector<std::string>{state.ProgramFolder + "bin\\$screenshot$.jpg", Pfe()}));
    // Showing the screenshot leaves the current asset path and file name as they were.
    EXPECT_EQ(state.AssetPath(), dir / "asset");
    EXPECT_EQ(state.AssetFileName(), "sub\\a.tga");
}

TEST_F(Tools, CapturedOutputGetsTheHeaderByteForByte) {
    // Leading empty lines are dropped, while inner and trailing ones are kept.
    runner.output = {"", "", "line one", "", "line two", ""};
    clock.now = DateTime{2011, 3, 4, 10, 20, 30, 0};
    // The header takes the caption argument without its ampersand; the tool line's own first field
    // "A&B" does not appear in it.
    Run(Spec({"A&B", "", "prog", "1", "1", "0", "0"}), "&Caption");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, "Command Output");
    EXPECT_EQ(dialogs.shown[0].size, 640480);
    // The header is five lines: a rule of 90 dashes, the caption, the target file, the clock's
    // date with the elapsed time, and the rule again.
    const std::string rule(90, '-');
    EXPECT_EQ(dialogs.shown[0].lines,
              (std::vector<std::string>{rule, "Caption", "Target File: " + Pfe(),
                                        "Friday 4 March 2011, 10:20:30   Elapsed Time: 0:00:00:0", rule, "line one", "",
                                        "line two", ""}));
    EXPECT_TRUE(runner.runs[0].captureOutput);

    // Only empty lines: nothing is shown.
    runner.output = {"", ""};
    // With only empty lines there is nothing left to show, so the count of shown dialogs stays at
    // one.
    Run(Spec({"x", "", "prog", "1", "1", "0", "0"}));
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

TEST_F(Tools, OutputModeTwoReplacesTheProgramLog) {
    // The program log path comes from the %log% macro.
    const std::string log = NativePath(ExpandMacros(state, "%log%\\Kelvarn.log"));
    runner.output = {"first run", "with two lines"};
    Run(Spec({"x", "", "prog", "1", "2", "0", "0"}));
    runner.output = {"second"};
    Run(Spec({"x", "", "prog", "1", "2", "0", "0"}));
    const std::string text = test::ReadBytes(log);
    // Mode 2 writes the log anew, so the first run's text is gone.
    EXPECT_EQ(text.find("first run"), std::string::npos);
    EXPECT_NE(text.find("second\r\n"), std::string::npos);
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].caption, "Kelvarn Log");
    // Six lines are the five-line header seen above plus the single output line.
    EXPECT_EQ(dialogs.shown[1].lines.size(), 6u);
}

TEST_F(Tools, OutputModeThreeGoesToTheReportLog) {
    runner.output = {"", "found", "", ""};
    // Mode 3 appends to the dated report log, whose name is built from the fixed clock.
    Run(Spec({"x", "", "prog", "1", "3", "0", "0"}), "Check &Meshes");
    std::string log;
    DecodedText decoded;
    // ReadTextFile returns an empty string when it succeeds.
    ASSERT_EQ(ReadTextFile(NativePath(ExpandMacros(state, "%log%\\Kelvarn(20110304).log")), decoded), "");
    log = decoded.text;
    // The caption loses its ampersand, and each line ends with CRLF in the file.
    EXPECT_NE(log.find("Check Meshes\r\nTarget File: " + Pfe() + "\r\n"), std::string::npos);
    // The leading empty line is dropped, while the empty line after "found" is kept.
    EXPECT_NE(log.find("found\r\n\r\n"), std::string::npos);
    // Mode 3 writes only to the file and shows no dialog.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Tools, AMissingProgramGoesToTheDefaultProgram) {
    // With start false the fake runner does not launch the process, so RunCommand returns false.
    runner.start = false;
    std::vector<std::string> lines;
    EXPECT_FALSE(RunCommand(state, "", "\"%pfe%\"", &lines, 1, 1));
    // The quoted file is then handed to its default program as a native path.
    EXPECT_EQ(runner.opened, (std::vector<std::string>{NativePath(Pfe())}));
    // Falling back to the default program is not reported as an error.
    EXPECT_TRUE(messages.messages.empty());
}

TEST_F(Tools, TrainzutilPlaysTheCallFirst) {
    class Audio final : public IAudioPlayer {
    public:
        std::vector<std::string> played;
        int stops = 0;
        // Ready true and Playing false let the runner play the clip straight away.
        bool Ready() const override { return true; }
        bool Playing() const override { return false; }
        std::string Play(const std::string& p) override {
            played.push_back(p);
            return {};
        }
        void Stop() override { ++stops; }
        void OpenEditor() override {}
    } audio;
    state.Audio = &audio;
    // The clip must exist in the program's bin folder for it to be played.
    test::WriteBytes(state.ProgramFolder + "bin/yourcall.mp3", "id3");
    Run(Spec({"u", "", "%bin%\\TrainzUtil.exe list", "1", "0", "0", "0"}));
    // A command naming TrainzUtil.exe plays yourcall.mp3 once and then stops playback once.
    EXPECT_EQ(audio.played, (std::vector<std::string>{state.ProgramFolder + "bin/yourcall.mp3"}));
    EXPECT_EQ(audio.stops, 1);
}

}  // namespace
}  // namespace kelvarn
