// The settings dialog's core: the tool-line codec, the tool editor's menus, OK's writes, the copy Cancel
// restores, the setup check, text files, the Open-With tool and the folder command's desktop entry.
#include <gtest/gtest.h>

#include <filesystem>

#include "shell/FolderCommand.h"
#include "shell/Macros.h"
#include "shell/OptionSettings.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Text.h"
#include "shell/ToolLine.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

using test::ReadBytes;
using test::RecordingCommandBus;
using test::TempDir;
using test::WriteBytes;

// The three marker characters the tool-line codec works with: as the cases below expect, B closes
// each field of a stored tool entry, P separates the rows of a command, and D stands in for a
// blank inside a switch.
const std::string B(kBrokenBar);
const std::string P(kPilcrow);
const std::string D(kMiddleDot);

// ---- tool lines --------------------------------------------------------------------------------

struct CommandCase {
    // Becomes the generated test's name suffix through the lambda at the end of the instantiation,
    // so it must be a valid identifier and unique among the cases.
    const char* name;
    std::vector<TParamRow> rows;
    std::string command;
};

// Each CommandCase runs once through the test below as its own named test.
class ToolCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ToolCommand, BuildsFromRowsAndReadsBack) {
    const CommandCase& c = GetParam();
    EXPECT_EQ(BuildToolCommand(c.rows), c.command);
    // Reading the command gives the rows that give something, trimmed.
    std::vector<TParamRow> expected;
    // Splitting is the inverse of building only after blank rows are dropped and cells trimmed; in
    // EmptyRowsSkipped the five rows leave just {"-x", ""} and {"", "%pfe%"}.
    for (const TParamRow& row : c.rows)
        if (!Trim(row.switches).empty() || !Trim(row.file).empty()) expected.push_back({Trim(row.switches), Trim(row.file)});
    EXPECT_EQ(SplitToolCommand(c.command), expected);
}

// Traced on the first case: the blank in "a b" becomes D, the file is wrapped in quotes and
// written straight after the switch, and rows are joined by P with none after the last, so no rows
// or only blank rows give "".
INSTANTIATE_TEST_SUITE_P(
    Rows, ToolCommand,
    ::testing::Values(
        CommandCase{"BlankInSwitchAndQuotedFile", {{"a b", "%p%"}}, "a" + D + "b\"%p%\""},
        CommandCase{"EmptyRowsSkipped", {{"", ""}, {"-x", ""}, {"  ", " "}, {"", "%pfe%"}, {"", ""}},
                    "-x" + P + "\"%pfe%\""},
        CommandCase{"TrimmedCells", {{"  -v  ", "  C:\\Program Files\\x.exe "}}, "-v\"C:\\Program Files\\x.exe\""},
        CommandCase{"NoRows", {}, ""},
        CommandCase{"OnlyEmptyRows", {{"", ""}, {" ", ""}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Three trailing P separators give one row, not three empty ones.
TEST(ToolLine, TrailingPilcrowsAndStrayQuotesReadSafely) {
    EXPECT_EQ(SplitToolCommand("-a" + P + P + P), (std::vector<TParamRow>{{"-a", ""}}));
    // A part with two quoted pieces cannot be split into a switch and a file: it stays a switch whole.
    const auto rows = SplitToolCommand("x\"f\"y\"z");
    ASSERT_EQ(rows.size(), 1u);
    // Only the round trip is pinned here: whatever the single row holds, building it and splitting
    // again gives it back unchanged.
    EXPECT_EQ(SplitToolCommand(BuildToolCommand(rows)), rows);
    // An unclosed quote is part of the switch.
    EXPECT_EQ(SplitToolCommand("-o\"open"), (std::vector<TParamRow>{{"-o\"open", ""}}));
}

TEST(ToolLine, EntryRoundTripsThroughTheStoredLine) {
    TToolEntry entry;
    entry.caption = "Edit with &Notes";
    entry.startIn = "%p%";
    entry.params = {{"-n 1", "%pfe%"}, {"--quiet", ""}};
    entry.window = 3;
    entry.output = 2;
    entry.before = 0;
    entry.after = 1;
    // The stored line is caption, start folder, command, then window, output, before and after,
    // each field closed by B so the line ends in B; the command part is built as in the cases
    // above, with D for the blank in "-n 1" and P between rows.
    const std::string line = StoreToolEntry(entry);
    EXPECT_EQ(line, "Edit with &Notes" + B + "%p%" + B + "-n" + D + "1\"%pfe%\"" + P + "--quiet" + B + "3" + B + "2" + B +
                        "0" + B + "1" + B);
    EXPECT_EQ(LoadToolEntry(line), entry);
}

TEST(ToolLine, DefaultToolAndSeparatorsLoad) {
    const TToolEntry open = LoadToolEntry(keys::DefaultTool.def);
    EXPECT_EQ(open.caption, "Open");
    EXPECT_EQ(open.params, (std::vector<TParamRow>{{"", "%pfe%"}}));
    EXPECT_EQ(open.window, 1);
    // Storing the loaded default gives back the very same text, so the default line is already in
    // the form StoreToolEntry writes.
    EXPECT_EQ(StoreToolEntry(open), keys::DefaultTool.def);

    // A separator keeps nothing but its caption, whatever else the line held.
    EXPECT_TRUE(LoadToolEntry("-----" + B + "x" + B + "y").IsSeparator());
    EXPECT_EQ(StoreToolEntry(LoadToolEntry("-----" + B + "x" + B + "y")), "-----");
}

TEST(ToolLine, BadNumbersTakeTheClearedEditorsValues) {
    // Fields are caption "T", an empty start folder, command "cmd", window "9", output "x", before
    // "-1" and no after at all; out of range, non-numeric, negative and missing numbers must each
    // fall back to a default-constructed entry's value.
    const TToolEntry entry = LoadToolEntry("T" + B + B + "cmd" + B + "9" + B + "x" + B + "-1" + B);
    const TToolEntry cleared;
    EXPECT_EQ(entry.window, cleared.window);
    EXPECT_EQ(entry.output, cleared.output);
    EXPECT_EQ(entry.before, cleared.before);
    EXPECT_EQ(entry.after, cleared.after);
}

// ---- menus -------------------------------------------------------------------------------------

TEST(OptionMenus, MenuListHoldsTheFixedMenusAndEachMaskOnce) {
    TMemIni ini;
    ini.SetText("[Extensions]\r\n1=*.im\r\n2=*.IM\r\n3=*.tga\r\n4=*.*\r\n");
    const std::vector<std::string> list = FillMenuList(ini);
    // "*.IM" differs from "*.im" only in case and is dropped as a repeat, the first spelling
    // staying; masks and the fixed menus come out in one ascending list, "*" sorting before the
    // capital letters.
    EXPECT_EQ(list, (std::vector<std::string>{"*.*", "*.im", "*.tga", "CustomA", "CustomB", "CustomC", "CustomD",
                                              "CustomE", "Documents", "Help", "Tools-Menu"}));
    // OK keeps the masks but "*.*".
    EXPECT_EQ(MenuListMasks({"*.im", "*.*", "Help", "CustomA"}), (std::vector<std::string>{"*.im"}));
}

TEST(OptionMenus, CustomTitleAndMaskLabelRowsRoundTrip) {
    TempDir dir;
    TMemIni ini(dir / "kelvarn.ini");
    // CustomB holds a title at key 1 and one item at key 2; the [*.im] section holds one item
    // only, stored at key 3, so renumbering on save can be seen.
    ini.SetText("[CustomB]\r\n1=My Tools\r\n2=A" + B + B + "a" + B + "0" + B + "0" + B + "1" + B + "0" + B +
                "\r\n[*.im]\r\n3=View" + B + B + "\"%pfe%\"" + B + "1" + B + "0" + B + "0" + B + "0" + B + "\r\n");
    // Each selection starts with a header row, "Title=" plus the title for a custom menu and
    // "Filemask: " plus the mask for a mask menu, followed by the items.
    const auto custom = SelectMenuRows(ini, "CustomB");
    ASSERT_EQ(custom.size(), 2u);
    EXPECT_EQ(custom[0], "Title=My Tools");
    const auto mask = SelectMenuRows(ini, "*.im");
    ASSERT_EQ(mask.size(), 2u);
    EXPECT_EQ(mask[0], "Filemask: *.im");

    // Saved back: the title alone as value 1, the mask's label not at all, keys renumbered from 1.
    EXPECT_EQ(SaveMenu(ini, "CustomB", {"Title=Renamed", custom[1], "-----"}), "");
    // The title takes key 1, so the kept item lands on key 2 and the separator on key 3.
    EXPECT_EQ(ini.ReadString("CustomB", "1", ""), "Renamed");
    EXPECT_EQ(ini.ReadString("CustomB", "3", ""), "-----");
    EXPECT_EQ(SaveMenu(ini, "*.im", mask), "");
    // The item that sat at key 3 is now key 1, and the old key 3 is no longer written.
    EXPECT_EQ(ini.ReadString("*.im", "1", ""), mask[1]);
    EXPECT_FALSE(ini.ValueExists("*.im", "3"));
    // Flushed.
    EXPECT_NE(ReadBytes(dir / "kelvarn.ini").find("Renamed"), std::string::npos);

    // A custom menu left with neither title nor items is gone.
    SaveMenu(ini, "CustomB", {"Title="});
    // Either the section is removed or it is left with no keys; both count as gone.
    EXPECT_FALSE(ini.SectionExists("CustomB") && SectionKeyCount(ini, "CustomB") > 0);
}

// ---- OK ----------------------------------------------------------------------------------------

TEST(OptionOk, HomeGridUnloadsRewritesAtMostFiveThenReloads) {
    TProgramState state;
    RecordingCommandBus bus;
    // Commands go to the recording bus so their order and arguments can be checked.
    state.CommandTarget = &bus;
    state.Settings().SetText("[Home]\r\n1=C:\\a\r\n2=C:\\b\r\n[HomeState]\r\n1=0\r\n2=1\r\n");
    std::vector<THomeRow> rows = {{"1", "D:\\one"}, {"0", ""}, {"0", "D:\\two"}, {"0", "D:\\3"},
                                  {"0", "D:\\4"},   {"0", "D:\\5"}, {"0", "D:\\6"}};
    // Of the seven rows the empty one is dropped and of the six left only the first five are kept,
    // so "D:\6" is lost; the file held two folders before, and the expected commands are "-1" and
    // "-2", then "0" after the rewrite.
    SaveHomeGrid(state, rows);
    EXPECT_EQ(bus.sent, (std::vector<std::pair<int, std::string>>{{ccHomeFolders, "-1"}, {ccHomeFolders, "-2"}, {ccHomeFolders, "0"}}));
    const std::vector<THomeRow> saved = ReadHomeRows(state.Settings());
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_EQ(saved[0], (THomeRow{"1", "D:\\one"}));
    EXPECT_EQ(saved[1].folder, "D:\\two");  // the empty row leaves no gap
    EXPECT_EQ(saved[4].folder, "D:\\5");
}

TEST(OptionOk, KuidRangesKeepRowsWithNameAndValue) {
    TMemIni ini;
    ini.SetText("[KUID-Range]\r\nOld=1\r\n");
    // The old section is replaced outright, so "Old" disappears; rows missing a name or a value
    // are dropped and the rest are trimmed.
    WriteKuidRanges(ini, {{"Default", "100000"}, {"", "5"}, {"Rolling", ""}, {" Track ", " 2000 "}});
    std::vector<std::string> lines;
    ini.ReadSectionValues("KUID-Range", lines);
    EXPECT_EQ(lines, (std::vector<std::string>{"Default=100000", "Track=2000"}));
}

// ---- Cancel ------------------------------------------------------------------------------------

// What the dialog changed goes back line for line; a change the program made before the dialog showed,
// which the dialog's flush took to the file as any flush does, stays, and no copy of the file is made.
TEST(OptionCancel, RestoresWhatTheDialogChangedAndKeepsUnflushedChanges) {
    TempDir dir;
    const std::string file = dir / "kelvarn.ini";
    const std::string original = "; mine\r\n[Options]\r\nAutoplay=1\r\n[ColoursMRU]\r\n1=#101010\r\n";
    WriteBytes(file, original);
    TMemIni ini(file);
    // Changed in memory before the dialog shows, never flushed: Cancel must keep it.
    ini.WriteString("HomeState", "1", "1");
    // The snapshot is taken after the unflushed HomeState write, so the flush two lines on carries
    // that write to the file as well as the Autoplay change.
    TSettingsSnapshot snapshot(ini);
    snapshot.Take();
    ini.WriteBool("Options", "Autoplay", false);
    ini.UpdateFile();
    // Preset to a non-empty text so the check shows Restore clears it on success.
    std::string error = "not set";
    EXPECT_TRUE(snapshot.Restore(&error));
    EXPECT_EQ(error, "");
    // Autoplay is back to its first value while the HomeState section, flushed during the dialog,
    // stays appended after the original text, and no "kelvarn.$$$" copy is left beside it.
    EXPECT_EQ(ReadBytes(file), original + "\r\n[HomeState]\r\n1=1\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "kelvarn.$$$"));
    // The in-memory settings are restored too, not just the file.
    EXPECT_TRUE(ini.ReadBool("Options", "Autoplay", false));
    EXPECT_EQ(ini.ReadString("HomeState", "1", ""), "1");
}

TEST(OptionCancel, RestoresThroughALinkAndKeepsTheMode) {
    namespace fs = std::filesystem;
    TempDir dir;
    // The real file sits in a subfolder and is reached only through the link created below, with
    // its mode narrowed to owner read and write.
    const std::string real = dir / "shared/kelvarn.ini";
    WriteBytes(real, "[Options]\r\nAutoplay=1\r\n");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(real, dir / "kelvarn.ini");
    TMemIni ini(dir / "kelvarn.ini");
    TSettingsSnapshot snapshot(ini);
    snapshot.Take();
    ini.WriteBool("Options", "Autoplay", false);
    ASSERT_EQ(ini.UpdateFile(), "");
    snapshot.Restore();
    // Restoring writes through the link: the link stays a link, and the target gets its first text
    // back with its mode unchanged.
    EXPECT_TRUE(fs::is_symlink(dir / "kelvarn.ini"));
    EXPECT_EQ(ReadBytes(real), "[Options]\r\nAutoplay=1\r\n");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Later writes still reach the file the link names.
    ini.WriteString("Options", "Wiki", "0");
    ASSERT_EQ(ini.UpdateFile(), "");
    EXPECT_NE(ReadBytes(real).find("Wiki=0"), std::string::npos);
}

TEST(OptionCancel, NoFileBeforeMeansNoKeysAfterAndDiscardKeepsChanges) {
    TempDir dir;
    TMemIni ini(dir / "kelvarn.ini");
    TSettingsSnapshot snapshot(ini);
    snapshot.Take();
    ini.WriteString("Options", "Wiki", "0");
    ini.UpdateFile();
    // With no file when the snapshot was taken, restoring leaves no "Wiki" key either on disc or
    // in a fresh read of the file.
    EXPECT_TRUE(snapshot.Restore());
    EXPECT_EQ(ReadBytes(dir / "kelvarn.ini").find("Wiki"), std::string::npos);
    EXPECT_FALSE(TMemIni(dir / "kelvarn.ini").ValueExists("Options", "Wiki"));

    // A snapshot can be taken again after a Restore; Discard then keeps the flushed change and
    // leaves no "kelvarn.$$$" file behind.
    snapshot.Take();
    ini.WriteString("Options", "Wiki", "0");
    ini.UpdateFile();
    snapshot.Discard();
    EXPECT_FALSE(std::filesystem::exists(dir / "kelvarn.$$$"));
    EXPECT_NE(ReadBytes(dir / "kelvarn.ini").find("Wiki=0"), std::string::npos);
}

// ---- start-up and setup ------------------------------------------------------------------------

TEST(OptionStartup, FillsPathsBuildsDefaultToolAndUserNumber) {
    TempDir dir;
    TProgramState state;
    WriteBytes(dir / "kelvarn.ini", "[Paths]\r\nTrainz=C:\\Trainz\r\nBuild=3.5\r\nTS2009=D:\\TS9\r\nStrellworks=E:\\S\r\n"
                                    "[UserData]\r\nUserID= 123456 \r\n");
    state.OpenSettings(dir / "kelvarn.ini");
    LoadOptionSettings(state);
    // Each macro reads one [Paths] value: %trainz% Trainz, %2009% TS2009, %strell% Strellworks and
    // %build% Build; Build "3.5" also gives the default build 35, and the blanks around the user
    // number are trimmed.
    EXPECT_EQ(ExpandMacros(state, "%trainz%|%2009%|%strell%|%build%"), "C:\\Trainz|D:\\TS9|E:\\S|3.5");
    EXPECT_EQ(state.DefaultBuild(), 35);
    EXPECT_EQ(state.UserKuidId, "123456");
    // An absent [Builds] section is filled with every default build, and the default tool is
    // written under [default] and flushed to disc.
    EXPECT_EQ(SectionKeyCount(state.Settings(), "Builds"), static_cast<int>(kDefaultBuilds.size()));
    const std::string disc = ReadBytes(dir / "kelvarn.ini");
    EXPECT_NE(disc.find("[default]"), std::string::npos);
    EXPECT_EQ(state.Settings().ReadString("default", "1", ""), keys::DefaultTool.def);
    EXPECT_TRUE(SetupComplete(state));

    // A user's own default tool and builds stay.
    state.Settings().SetText("[default]\r\n1=Mine\r\n[Builds]\r\n9.9=x\r\n[UserData]\r\nUserID=$1F\r\n");
    // Existing [default] and [Builds] values are not overwritten; the user number "$1F" is refused
    // and left empty, and with no [Paths] in this text the setup check fails.
    LoadOptionSettings(state);
    EXPECT_EQ(state.Settings().ReadString("default", "1", ""), "Mine");
    EXPECT_EQ(SectionKeyCount(state.Settings(), "Builds"), 1);
    EXPECT_EQ(state.UserKuidId, "");
    EXPECT_FALSE(SetupComplete(state));
}

TEST(OptionStartup, SetupMessageText) {
    // The exact wording is pinned, line breaks included.
    EXPECT_EQ(kSetupMessage,
              "Kelvarn\n\nPlease make sure that the correct trainz-build and path data\n"
              "are entered into the next dialogue and then press [OK]\n\n"
              "You should not see this message again unless Kelvarn finds\nerrors in your setup.");
}

// ---- files -------------------------------------------------------------------------------------

TEST(OptionFiles, TextFilesByWholeExtension) {
    TempDir dir;
    struct Case {
        const char* name;
        bool text;
    };
    // Only the whole extensions txt, bat and cmd count, in any case; "t", "tx" and "txtx" do not.
    for (const Case& c : {Case{"run.TXT", true}, Case{"a.bat", true}, Case{"tool.cmd", true}, Case{"noext", false},
                          Case{"x.t", false}, Case{"x.tx", false}, Case{"x.txtx", false}, Case{"a.exe", false}}) {
        WriteBytes(dir / c.name, "x");
        EXPECT_EQ(IsTextFile(dir / c.name), c.text) << c.name;
    }
    EXPECT_FALSE(IsTextFile(""));
    // An empty path and a file that does not exist both read as not text.
    EXPECT_FALSE(IsTextFile(dir / "missing.txt"));
}

TEST(OptionFiles, OpenWithInstallsRemovesAndNeedsTheLauncher) {
    TempDir dir;
    const std::string build = dir / "TS2009";
    // The folder exists with other case: it is found, not made twice.
    std::filesystem::create_directories(dir / "TS2009/bin/cmpdata/Tools/OpenWith");
    // A missing launcher gives this message, names the path it looked for, and installs nothing.
    EXPECT_EQ(ToggleOpenWithTool(build, dir / "bin/Launch.Exe", "/opt/kelvarn"),
              "Source File Missing: " + (dir / "bin/Launch.Exe"));
    EXPECT_FALSE(OpenWithInstalled(build));

    WriteBytes(dir / "bin/Launch.Exe", "MZ");
    // A trailing slash on the build folder is accepted.
    EXPECT_EQ(ToggleOpenWithTool(build + "/", dir / "bin/Launch.Exe", "/opt/kelvarn"), "");
    const std::string folder = dir / "TS2009/bin/cmpdata/Tools/OpenWith";
    EXPECT_EQ(ReadBytes(folder + "/Kelvarn.exe"), "MZ");
    TMemIni ini(folder + "/Kelvarn.ini");
    EXPECT_EQ(ini.ReadString("Paths", "exec", ""), "/opt/kelvarn");
    // The edit path ends with backslashes, the build folder followed by UserData and editing.
    EXPECT_TRUE(EndsWith(ini.ReadString("Paths", "edit", ""), "TS2009\\UserData\\editing"));
    EXPECT_EQ(ini.ReadString("Parameters", "1", ""), "-CMP");
    EXPECT_EQ(ini.ReadString("Parameters", "2", ""), "%1");
    EXPECT_TRUE(OpenWithInstalled(build));
    // Exactly one entry under "TS2009/bin" shows no second cmpdata folder was made beside the
    // existing one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "TS2009/bin"), {}), 1);

    // The second click removes both files.
    EXPECT_EQ(ToggleOpenWithTool(build, dir / "bin/Launch.Exe", "/opt/kelvarn"), "");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Kelvarn.exe"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/Kelvarn.ini"));
    // An empty build folder never counts as installed.
    EXPECT_FALSE(OpenWithInstalled(""));
}

TEST(OptionFiles, ShadowToolVersionsUnderStrellworks) {
    struct Case {
        const char* version;
        bool accepted;
    };
    // "1.10" passes while "1.9" fails, so versions are compared part by part as numbers; compared
    // as text, "1.10" would sort below "1.9".
    for (const Case& c : {Case{"1.9", false}, Case{"1.10", true}, Case{"2.0", true}}) {
        TempDir dir;
        TProgramState state;
        state.Paths.Strellworks = dir.Path();
        WriteBytes(dir / "DuskCaster/DuskCaster.ini", std::string("[Program]\r\nVersion=") + c.version + "\r\n");
        EXPECT_EQ(ShadowToolAccepted(state), c.accepted) << c.version;
    }
}

TEST(FolderCommand, DesktopEntryInTheUsersApplicationsFolder) {
    TempDir dir;
    const std::string data = dir / "data home";
    // The environment is passed in as a lookup, so the test controls XDG_DATA_HOME, here a folder
    // whose name holds a blank.
    auto environment = [&](const std::string& name) { return name == "XDG_DATA_HOME" ? data : std::string(); };
    EXPECT_FALSE(FolderShellInstalled(environment));
    EXPECT_EQ(InstallFolderShell("/opt/my apps/kel\"varn", environment), "");
    const std::string file = data + "/applications/kelvarn-open-folder.desktop";
    EXPECT_EQ(FolderCommandFile(environment), file);
    EXPECT_TRUE(FolderShellInstalled(environment));
    const std::string entry = ReadBytes(file);
    EXPECT_NE(entry.find("Name=Open with Kelvarn\n"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=inode/directory;\n"), std::string::npos);
    // The path is one quoted argument (its quote escaped twice over, as entries want), then the folder.
    EXPECT_NE(entry.find("Exec=\"/opt/my apps/kel\\\\\"varn\" %f\n"), std::string::npos) << entry;
    // Removing the entry makes the installed check false again.
    EXPECT_EQ(RemoveFolderShell(environment), "");
    EXPECT_FALSE(FolderShellInstalled(environment));

    // Without XDG_DATA_HOME the entry goes below HOME.
    auto home = [&](const std::string& name) { return name == "HOME" ? dir.Path() : std::string(); };
    // With XDG_DATA_HOME empty, the entry falls back to .local/share/applications under HOME.
    EXPECT_EQ(FolderCommandFile(home), dir.Path() + "/.local/share/applications/kelvarn-open-folder.desktop");
}

}  // namespace
}  // namespace kelvarn
