// Messages, settings, tools and -write: what reaches the settings file, the processes started and
// the files written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ScriptTestSupport.h"
#include "shell/Files.h"
#include "shell/MemIni.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"
#include "validation/ScriptSettingsCommands.h"

namespace kelvarn::test {
namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

const std::string kBar = "\xC2\xA6";  // the tool line's field separator

// No asset is selected in this bed. asset stays empty unless a derived bed selects one.
struct SettingsBed : ScriptBed {
    SettingsBed() : ScriptBed(false) {}
    std::string asset;
    // Clears the host log so only this script's messages are returned.
    Lines Said(std::string_view script) {
        host.log.clear();
        Run(script);
        return Messages(host);
    }
    // Reads kelvarn.ini fresh from the program folder, so a test sees what was flushed to disk,
    // not what sits in memory.
    TMemIni Reloaded() const { return TMemIni(Program() + "/kelvarn.ini"); }
    // Counts the dated settings copies in the backup folder.
    int IniCopies() const {
        std::vector<std::string> found;
        FindFiles(Backup() + "/*", "Kelvarn(*).ini", found, false);
        return static_cast<int>(found.size());
    }
};

TEST(ScriptSettings, IniAddForms) {
    SettingsBed bed;
    // An empty key and value creates an empty section. An empty key with a value appends to a
    // list. A key with a value is written as is, with %p% left unexpanded. -inisave flushes.
    EXPECT_EQ(bed.Said("-iniadd|Empty||\n"
                       "-iniadd|List||ABC\n"
                       "-iniadd|List||abc\n"
                       "-iniadd|List||\"q v\"\n"
                       "-iniadd|Keys|path|%p%\\x\n"
                       "-inisave"),
              Lines{});
    const TMemIni ini = bed.Reloaded();
    EXPECT_TRUE(ini.SectionExists("Empty"));
    Lines keys;
    ini.ReadSection("Empty", keys);
    EXPECT_TRUE(keys.empty());
    Lines values;
    ini.ReadRawValues("List", values);
    // "abc" is not added after "ABC", so list values are compared without case. Quotes are kept
    // raw.
    EXPECT_EQ(values, (Lines{"ABC", "\"q v\""}));
    ini.ReadSection("List", keys);
    // List keys are numbered from 1 in the order added. The refused "abc" leaves no gap, so "q v"
    // is key 2.
    EXPECT_EQ(keys, (Lines{"1", "2"}));
    EXPECT_EQ(ini.ReadString("Keys", "path", ""), "%p%\\x");
}

TEST(ScriptSettings, IniDeleteForms) {
    SettingsBed bed;
    TMemIni& ini = bed.state.Settings();
    for (const char* s : {"A", "B", "C"}) {
        ini.WriteString(s, "k1", "1");
        ini.WriteString(s, "k2", "2");
    }
    // "*" empties a section but keeps it. A key name deletes that key only. An empty key removes
    // the whole section. An empty section name gives the only message.
    EXPECT_EQ(bed.Said("-inidelete|A|*\n-inidelete|B|k1\n-inidelete|C|\n-inidelete||k1"),
              (Lines{"INIDelete, no section specified"}));
    Lines keys;
    EXPECT_TRUE(ini.SectionExists("A"));
    ini.ReadSection("A", keys);
    EXPECT_TRUE(keys.empty());
    ini.ReadSection("B", keys);
    EXPECT_EQ(keys, Lines{"k2"});
    EXPECT_FALSE(ini.SectionExists("C"));
}

TEST(ScriptSettings, InstallToolOnceAndTellsTheMenus) {
    SettingsBed bed;
    // The tool line's fields, separated by kBar: caption, an empty field, the command with its
    // macros and quotes, then "1", "0", "0", "0" and a trailing separator.
    const std::string tool = "My &Tool" + kBar + kBar + "\"%bin%\\t.exe\" \"%pfe%\"" + kBar + "1" + kBar + "0" + kBar + "0" +
                             kBar + "0" + kBar;
    EXPECT_EQ(bed.Said("-installtool|Tools|" + tool), Lines{"New tool added: Tools/My &Tool"});
    // One ccRebuildMenus goes out on the bus, so the menus learn of the new tool.
    EXPECT_EQ(bed.bus.sent.size(), 1u);
    EXPECT_EQ(bed.bus.sent[0].first, ccRebuildMenus);
    // Flushed: the file on disk has it, macros and quotes as written.
    Lines values;
    bed.Reloaded().ReadRawValues("Tools", values);
    EXPECT_EQ(values, Lines{tool});
    // The same tool again, in other case: refused, nothing sent.
    EXPECT_EQ(bed.Said("-installtool|Tools|" + UpperCase(tool)), Lines{"Unable to add tool or tool already installed"});
    EXPECT_EQ(bed.bus.sent.size(), 1u);
}

TEST(ScriptSettings, OneDatedCopyAMinute) {
    SettingsBed bed;
    // The clock is fixed to one minute. The copy's name carries year, month, day, hour and minute
    // but no seconds, so every change in that minute shares one copy.
    bed.clock.Set(2011, 3, 4, 10, 20, 5);
    // Two edits and a save in the same minute make one copy.
    bed.Run("-iniadd|S|a|1\n-iniadd|S|b|2\n-inisave");
    EXPECT_EQ(bed.IniCopies(), 1);
    EXPECT_TRUE(FileExists(bed.Backup() + "/Kelvarn(201103041020).ini"));
    bed.clock.Set(2011, 3, 4, 10, 21, 0);
    // In the next minute a delete alone, without -inisave, makes a second copy.
    bed.Run("-inidelete|S|a");
    EXPECT_EQ(bed.IniCopies(), 2);
}

TEST(ScriptSettings, SilentWordsAndFlush) {
    SettingsBed bed;
    // "ON" is accepted in upper case, and the setting reaches the file on disk.
    bed.Run("-silent|ON");
    EXPECT_TRUE(bed.Reloaded().ReadBool("Options", "Silent", false));
    // Informational messages are dropped now.
    EXPECT_EQ(bed.Said("-info|.quiet\n-info|loud"), Lines{"loud"});
    // "yes", an empty word and "2" each leave Silent on.
    for (const char* word : {"yes", "", "2"}) {
        bed.Run(std::string("-silent|") + word);
        EXPECT_TRUE(bed.Reloaded().ReadBool("Options", "Silent", false)) << word;
    }
    // "0" turns it off, which the default of true in the read makes visible.
    bed.Run("-silent|0");
    EXPECT_FALSE(bed.Reloaded().ReadBool("Options", "Silent", true));
}

TEST(ScriptSettings, SilentAndMessageBoxDoNothingInABatch) {
    SettingsBed bed;
    const std::string a = bed.Asset("a1", kTestConfig);
    bed.host.tagged = {a};
    bed.unit->FolderList = {a};
    // The commands run as batch "B" over the one tagged asset. Neither command takes effect:
    // Silent stays off, no settings file is written, and nothing is shown or repainted.
    bed.unit->RunOnTaggedAssets("B", SplitLines("-silent|on\n-messagebox|hi"));
    EXPECT_FALSE(bed.state.Settings().ReadBool("Options", "Silent", false));
    EXPECT_FALSE(FileExists(bed.Program() + "/kelvarn.ini"));
    for (const std::string& line : bed.host.log) {
        EXPECT_FALSE(StartsWith(line, "message")) << line;
        EXPECT_FALSE(StartsWith(line, "repaint")) << line;
    }
}

TEST(ScriptSettings, MessageBoxRepaintsFirstAndReportsNothing) {
    SettingsBed bed;
    // %bin% is expanded, and the host gets a repaint before the message, with nothing else logged.
    bed.Run("-messagebox|Hello %bin%");
    EXPECT_EQ(bed.host.log, (Lines{"repaint", "message Hello <tmp>/program/bin"}));
}

TEST(ScriptSettings, SetEnvSeenByMacrosAndRemoved) {
    SettingsBed bed;
    // The variable is set in the process environment and is seen by %NAME% macros.
    EXPECT_EQ(bed.Said("-setenv|KELVARN_SETENV_TEST|a b\n-info|[%KELVARN_SETENV_TEST%]"), Lines{"[a b]"});
    ASSERT_NE(std::getenv("KELVARN_SETENV_TEST"), nullptr);
    // An empty value removes the variable, so the macro then expands to nothing. This also keeps
    // the process-wide environment clean for other tests.
    EXPECT_EQ(bed.Said("-setenv|KELVARN_SETENV_TEST|\n-info|[%KELVARN_SETENV_TEST%]"), Lines{"[]"});
    EXPECT_EQ(std::getenv("KELVARN_SETENV_TEST"), nullptr);
    // No name: nothing set.
    EXPECT_EQ(bed.Said("-setenv||x"), Lines{});
}

// --- -write

struct WriteBed : SettingsBed {
    // Selects an asset so relative -write names have a folder to land in.
    WriteBed() { asset = SelectAsset("asset", kTestConfig); }
    std::string File(std::string_view name) const { return asset + "/" + std::string(name); }
};

TEST(ScriptWrite, OpenLinesClose) {
    WriteBed bed;
    // line writes its text plus CRLF, while char writes its text alone. "c" and "d" therefore run
    // together after "b\r\n".
    EXPECT_EQ(bed.Said("-write|open|out.txt\n-write|line|a\n-write|line|b\n-write|char|c\n-write|char|d\n-write|close"),
              Lines{});
    EXPECT_EQ(ReadBytes(bed.File("out.txt")), "a\r\nb\r\ncd");
}

TEST(ScriptWrite, ChecksInOrder) {
    WriteBed bed;
    // The empty-text check comes before the open check, since -write|char| with no file open
    // reports empty text. A failed append gives no second message.
    EXPECT_EQ(bed.Said("-write|line|a\n-write|open|\n-write|append|\n-write|char|\n-write|close\n"
                       "-write|open|x.txt\n-write|char|\n-write|append|missing.txt"),
              (Lines{"Write: File not opened", "Write: Filename not defined", "Write: Filename not defined",
                     "Write: Empty text parameter, instruction skipped", "Write: File not opened",
                     "Write: Empty text parameter, instruction skipped",
                     "Write: File not found: <tmp>/asset/missing.txt"}));
    // x.txt, opened but never written or closed before the failed append, does not exist.
    EXPECT_FALSE(FileExists(bed.File("x.txt")));
}

// A file closed stays closed, and an open or append that fails leaves none open: the lines after it
// go to no file, least of all the one closed before.
TEST(ScriptWrite, AFailedOpenOrAppendAndACloseLeaveNoFileOpen) {
    WriteBed bed;
    // Bytes holding NULs, which -write|append refuses to read as text.
    WriteBytes(bed.File("binary.txt"), std::string("\x89PNG\0\0\0\x0d\x01\x02\0\0", 12));
    // The failed append leaves no file open, so "second" goes nowhere and log.txt keeps only
    // "first".
    EXPECT_EQ(bed.Said("-write|open|log.txt\n-write|line|first\n-write|close\n"
                       "-write|append|missing.txt\n-write|line|second\n-write|close"),
              (Lines{"Write: File not found: <tmp>/asset/missing.txt", "Write: File not opened",
                     "Write: File not opened"}));
    EXPECT_EQ(ReadBytes(bed.File("log.txt")), "first\r\n");

    // Appending to the closed log works again. The refused binary append then leaves none open, so
    // "fourth" is lost.
    const Lines said = bed.Said("-write|append|log.txt\n-write|line|third\n-write|close\n"
                                "-write|append|binary.txt\n-write|line|fourth\n-write|close");
    ASSERT_EQ(said.size(), 3u);
    EXPECT_TRUE(StartsWith(said[0], "Write: Unable to read <tmp>/asset/binary.txt: it is not a text file")) << said[0];
    EXPECT_EQ(said[1], "Write: File not opened");
    EXPECT_EQ(said[2], "Write: File not opened");
    EXPECT_EQ(ReadBytes(bed.File("log.txt")), "first\r\nthird\r\n");

    // A line after close, or after an open without a name, starts no second copy of the closed file.
    EXPECT_EQ(bed.Said("-write|open|log.txt\n-write|line|new\n-write|close\n-write|line|after\n-write|close\n"
                       "-write|open|log.txt\n-write|open|\n-write|line|lost\n-write|close"),
              (Lines{"Write: File not opened", "Write: File not opened", "Write: Filename not defined",
                     "Write: File not opened", "Write: File not opened"}));
    // open replaces the old lines, so only "new" remains. "after" and "lost" were never written.
    EXPECT_EQ(ReadBytes(bed.File("log.txt")), "new\r\n");
}

// Absolute names stay where they point, whatever their separators; relative ones lie in the asset.
TEST(ScriptWrite, AbsoluteMacroLoopFolderAndRelativeNames) {
    WriteBed bed;
    const std::string elsewhere = bed.dir / "elsewhere";
    ForceDirectories(elsewhere);
    WriteBytes(bed.File("sub/item.txt"), "");
    // %p% expands to the asset folder. Inside -foreach, ^D expands to the current item's folder,
    // so loop.txt lands in sub/. Backslashes and slashes both work as separators.
    EXPECT_EQ(bed.Said("-write|open|" + elsewhere + "/abs.txt\n-write|line|a\n-write|close\n"
                       "-write|open|%p%\\macro.txt\n-write|line|b\n-write|close\n"
                       "-foreach|file|sub\\*.txt\n-write|open|^Dloop.txt\n-write|line|c\n-write|close\n-endfor\n"
                       "-write|open|sub/rel.txt\n-write|line|d\n-write|close\n"
                       "-write|append|%p%\\macro.txt\n-write|line|e\n-write|close"),
              Lines{});
    EXPECT_EQ(ReadBytes(elsewhere + "/abs.txt"), "a\r\n");
    // Appending to macro.txt by the same macro name adds "e" after "b".
    EXPECT_EQ(ReadBytes(bed.File("macro.txt")), "b\r\ne\r\n");
    EXPECT_EQ(ReadBytes(bed.File("sub/loop.txt")), "c\r\n");
    EXPECT_EQ(ReadBytes(bed.File("sub/rel.txt")), "d\r\n");
}

TEST(ScriptWrite, AppendThenLineStartsALine) {
    WriteBed bed;
    WriteBytes(bed.File("Log.TXT"), "one\r\ntwo");
    // log.txt finds Log.TXT without regard to case and writes into it, so no second file is made.
    // The old content lacked a final line end, so CRLF is added before "three".
    bed.Run("-write|append|log.txt\n-write|line|three\n-write|close");
    EXPECT_EQ(ReadBytes(bed.File("Log.TXT")), "one\r\ntwo\r\nthree\r\n");
    EXPECT_FALSE(FileExists(bed.File("log.txt")));
}

TEST(ScriptWrite, EscapeKeepsBarsCaretsAndMacros) {
    WriteBed bed;
    // escape writes its fields joined by "|", with no line end and with ^1 and %p% kept literal.
    // The following line expands ^1 to "mem" and %fe% to nothing, and its extra "|cut" field is
    // dropped.
    bed.Run("-store|1|mem\n-write|open|e.txt\n-write|escape|a|^1|%p%\n-write|line|^1 %fe%|cut\n-write|close");
    EXPECT_EQ(ReadBytes(bed.File("e.txt")), "a|^1|%p%mem \r\n");
}

TEST(ScriptWrite, AppendKeepsTheFilesEncoding) {
    WriteBed bed;
    WriteBytes(bed.File("w.txt"), "caf\xE9\r\n");  // Windows-1252
    WriteBytes(bed.File("u.txt"), "caf\xC3\xA9\r\n");
    // Three files: one in Windows-1252, one in UTF-8, and a new one.
    bed.Run("-write|append|w.txt\n-write|line|na\xC3\xAFve\n-write|close\n"
            "-write|append|u.txt\n-write|line|na\xC3\xAFve\n-write|close\n"
            "-write|open|new.txt\n-write|line|\xC3\xA9t\xC3\xA9\n-write|close");
    // The new line is converted to the file's Windows-1252.
    EXPECT_EQ(ReadBytes(bed.File("w.txt")), "caf\xE9\r\nna\xEFve\r\n");
    // The UTF-8 file gets UTF-8.
    EXPECT_EQ(ReadBytes(bed.File("u.txt")), "caf\xC3\xA9\r\nna\xC3\xAFve\r\n");
    EXPECT_EQ(ReadBytes(bed.File("new.txt")), "\xC3\xA9t\xC3\xA9\r\n");  // UTF-8, no byte-order mark
}

// A file of Windows-1252 and UTF-8 lines, or with LF ends, keeps every byte it had; only the added
// lines are encoded, as new lines of that file are.
TEST(ScriptWrite, AppendKeepsEveryLinesBytes) {
    WriteBed bed;
    const std::string mixed = "caf\xE9\nna\xC3\xAFve\n";  // Windows-1252, then UTF-8
    const std::string latin = "caf\xE9\r\nplain";
    WriteBytes(bed.File("mixed.txt"), mixed);
    WriteBytes(bed.File("latin.txt"), latin);
    bed.Run("-write|append|mixed.txt\n-write|line|\xC3\xA9t\xC3\xA9\n-write|close\n"
            "-write|append|latin.txt\n-write|line|\xC3\xA9t\xC3\xA9\n-write|line|\xE2\x86\x92 next\n-write|close");
    // The mixed file keeps its LF ends, and the added line is written in UTF-8 with an LF.
    EXPECT_EQ(ReadBytes(bed.File("mixed.txt")), mixed + "\xC3\xA9t\xC3\xA9\n");
    // latin.txt lacked a final line end, so CRLF comes first. The added é is converted to
    // Windows-1252, and the third line's bytes pass through unchanged.
    EXPECT_EQ(ReadBytes(bed.File("latin.txt")), latin + "\r\n\xE9t\xE9\r\n\xE2\x86\x92 next\r\n");
}

TEST(ScriptWrite, ReplacedFileIsBackedUpAndAFailedSaveSaysSo) {
    WriteBed bed;
    WriteBytes(bed.File("keep.txt"), "mine");
    // Opening an existing file for writing replaces it, after its old bytes are kept in the
    // backups.
    bed.Run("-write|open|keep.txt\n-write|line|theirs\n-write|close");
    std::vector<std::string> backups;
    FindFiles(bed.Backup() + "/*", "*keep.txt", backups, false);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(ReadBytes(backups[0]), "mine");

    // Faults writes to fail.txt only, returning 2 there. The hook is cleared before any ASSERT can
    // return early.
    SetWriteFaultHook([](const std::string& path) { return EndsWith(path, "fail.txt") ? 2 : std::string::npos; });
    const Lines said = bed.Said("-write|open|fail.txt\n-write|line|abcdef\n-write|close");
    SetWriteFaultHook(nullptr);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "Write: Unable to write <tmp>/asset/fail.txt: the disk refused the data");
    // The failed save leaves no fail.txt at all, not even a partial one.
    EXPECT_FALSE(FileExists(bed.File("fail.txt")));
}

// What a script writes over the config an outline holds, the outline's next save writes over again
// (while a batch reports the asset processed): every command that writes a file over another refuses
// that one, names -update, and leaves it alone. The other files are written as ever.
TEST(ScriptWrite, TheConfigAnOutlineHoldsIsLeftToItsOutline) {
    WriteBed bed;
    const std::string config = bed.File("config.txt");
    // The source asset whose config.txt carries the author line that no door may bring in.
    const std::string other = bed.Asset("other", "kind \"scenery\"\nauthor \"Script\"\n");
    WriteBytes(other + "/notes.txt", "notes");
    const std::string link = bed.dir / "link.txt";
    // A link that reaches config.txt under another name, to show the refusal follows links.
    fs::create_symlink(config, link);
    const std::string refusal = " is the config the outline holds, and its next save would write over it: "
                                "change its tags with -update";
    const struct {
        const char* what;
        std::string script;
        std::string said;
    } doors[] = {
        {"append", "-write|append|config.txt\n-write|line|author \"Script\"\n-write|close",
         "Write: <tmp>/asset/config.txt" + refusal},
        {"append, then saved", "-write|append|config.txt\n-write|line|author \"Script\"\n-write|close\n-saveconfig",
         "Write: <tmp>/asset/config.txt" + refusal},
        {"open in another case", "-write|open|CONFIG.TXT\n-write|line|author \"Script\"\n-write|close",
         "Write: <tmp>/asset/CONFIG.TXT" + refusal},
        {"open by its full name", "-write|open|" + config + "\n-write|line|author \"Script\"\n-write|close",
         "Write: <tmp>/asset/config.txt" + refusal},
        {"open through a link", "-write|open|" + link + "\n-write|line|author \"Script\"\n-write|close",
         "Write: <tmp>/link.txt" + refusal},
        {"copied from another asset", "-copyfromasset|*.txt",
         "CopyFromAsset: <tmp>/asset/config.txt" + refusal},
    };
    for (const auto& door : doors) {
        // Set for every door, since the last door copies from this asset.
        bed.unit->AssetFoundFolder = other;
        const Lines said = bed.Said(door.script);
        EXPECT_EQ(said, Lines{door.said}) << door.what;
        EXPECT_FALSE(ContainsStr(ReadBytes(config), "Script")) << door.what;
        // The outline's own tag must stay empty as well as the file.
        EXPECT_EQ(bed.main->GetValueByPath("config.txt\\author"), "") << door.what;
        std::vector<std::string> backups;
        FindFiles(bed.Backup() + "/*", "*config.txt", backups, false);
        // No backup made along the way may carry the script's text either.
        for (const std::string& b : backups) EXPECT_FALSE(ContainsStr(ReadBytes(b), "Script")) << door.what;
    }
    // What is no outline's config is written.
    EXPECT_EQ(ReadBytes(bed.File("notes.txt")), "notes");
    EXPECT_EQ(bed.Said("-write|open|readme.txt\n-write|line|a\n-write|close"), Lines{});
    EXPECT_EQ(ReadBytes(bed.File("readme.txt")), "a\r\n");
}

TEST(ScriptWrite, NoAssetFolderWritesNothing) {
    SettingsBed bed;
    // With no asset, open reports the missing asset with an empty path, and line and close then
    // find no file open.
    EXPECT_EQ(bed.Said("-write|open|out.txt\n-write|line|a\n-write|close"),
              (Lines{"Asset Folder not found, or not a valid asset: ", "Write: File not opened",
                     "Write: File not opened"}));
}

// --- tools

struct ToolBed : SettingsBed {
    // Selects an asset, makes tower.im the current file, and creates an empty bin/tool.exe so tool
    // commands find their program.
    ToolBed() {
        asset = SelectAsset("asset", kTestConfig);
        state.SetAssetFileName("tower.im");
        WriteBytes(Program() + "/bin/tool.exe", "");
    }
    // Builds a tool line: caption, an empty field, the command, "1", the output field, the before
    // field, "0", then a trailing separator.
    std::string Line(std::string_view command, int output = 0, int before = 0) const {
        return "Cap&tion" + kBar + kBar + std::string(command) + kBar + "1" + kBar + std::to_string(output) + kBar +
               std::to_string(before) + kBar + "0" + kBar;
    }
    std::string File(std::string_view name) const { return asset + "/" + std::string(name); }
    // The program and then the arguments of one recorded run. When there are not that many runs it
    // gives "<no run>", so a comparison fails instead of reading past the end.
    Lines Arguments(std::size_t run = 0) const {
        if (run >= runner.runs.size()) return {"<no run>"};
        Lines out{runner.runs[run].program};
        out.insert(out.end(), runner.runs[run].arguments.begin(), runner.runs[run].arguments.end());
        return out;
    }
};

TEST(ScriptTools, MenuExecuteFindsItsLine) {
    ToolBed bed;
    TMemIni& ini = bed.state.Settings();
    ini.WriteString("Own", "1", bed.Line("first"));
    ini.WriteString("Own", "2", bed.Line("last"));
    ini.WriteString("CustomA", "1", "&Other" + kBar + "Nothing");
    ini.WriteString("CustomB", "1", "&Tools" + kBar + "Mine" + kBar);
    ini.WriteString("CustomB", "2", bed.Line("alpha a"));
    ini.WriteString("CustomB", "3", bed.Line("beta b"));
    ini.WriteString("CustomB", "4", bed.Line("beta c"));
    ini.WriteString("Empty", "x", "");

    struct Case {
        std::string line;
        Lines said;
        std::string program;
    };
    // The caption "Cap&tion" is reported without its "&". In the directly named section Own, the
    // key "anything" still runs that section's last line. Mine is found through CustomB, whose
    // first value carries it as its second field.
    const std::vector<Case> cases = {
        {"-menuexecute|Own|anything", {"Menu Execute Caption"}, "last"},
        {"-menuexecute|Mine|beta", {"Menu Execute Caption"}, "beta"},  // the last line holding the key
        {"-menuexecute|Mine|zeta", {"INI List Key not found."}, ""},
        {"-menuexecute|Mine|", {"INI List Key not found."}, ""},
        {"-menuexecute|Tools|alpha", {"INI section Tools NOT found"}, ""},  // within the first five characters
        {"-menuexecute|Gone|x", {"INI section Gone NOT found"}, ""},
        {"-menuexecute||x", {"INI section  NOT found"}, ""},
    };
    for (const Case& c : cases) {
        // Runs are cleared for each case, so the count and the program belong to that case alone.
        bed.runner.runs.clear();
        EXPECT_EQ(bed.Said(c.line), c.said) << c.line;
        EXPECT_EQ(bed.runner.runs.size(), c.program.empty() ? 0u : 1u) << c.line;
        if (!c.program.empty() && !bed.runner.runs.empty()) {
            EXPECT_EQ(bed.runner.runs[0].program, c.program) << c.line;
        }
    }
    // The run had the hourglass.
    bed.Run("-menuexecute|Own|x");
    // The host log shows "busy on" for the run.
    EXPECT_NE(std::find(bed.host.log.begin(), bed.host.log.end(), "busy on"), bed.host.log.end());
}

TEST(ScriptTools, MenuExecuteTargetIsOneArgument) {
    ToolBed bed;
    bed.state.Settings().WriteString("T", "1", bed.Line("%bin%\\tool.exe -f %pfe% \"%fe%\""));
    // %pfe% becomes the target's full path as a single argument, spaces and quotes included. %fe%
    // stays the current file, tower.im.
    bed.Run("-menuexecute|T|k|my 'odd' file.tga");
    EXPECT_EQ(bed.Arguments(), (Lines{bed.Program() + "/bin/tool.exe", "-f", bed.asset + "/my 'odd' file.tga", "tower.im"}));
    // Four characters or fewer: the current file.
    bed.runner.runs.clear();
    bed.Run("-menuexecute|T|k|a.im");
    EXPECT_EQ(bed.Arguments(), (Lines{bed.Program() + "/bin/tool.exe", "-f", bed.asset + "/tower.im", "tower.im"}));
    // A fourth parameter: no target at all.
    bed.runner.runs.clear();
    bed.Run("-menuexecute|T|k|longer.tga|x");
    EXPECT_EQ(bed.Arguments(), (Lines{bed.Program() + "/bin/tool.exe", "-f", bed.asset + "/tower.im", "tower.im"}));
}

// A before field of 7 and an output field of 9 are each reported through bed.messages. Both runs
// still happen.
TEST(ScriptTools, MenuExecuteBadNumbersAreShown) {
    ToolBed bed;
    bed.state.Settings().WriteString("B", "1", bed.Line("prog", 0, 7));
    bed.state.Settings().WriteString("O", "1", bed.Line("prog", 9, 0));
    bed.Run("-menuexecute|B|k\n-menuexecute|O|k");
    EXPECT_EQ(bed.messages.messages, (Lines{"Invalid Before Action specifier", "Invalid Capture Action Specifier"}));
    EXPECT_EQ(bed.runner.runs.size(), 2u);
}

TEST(ScriptTools, MakerToolCommandLines) {
    ToolBed bed;
    TMemIni& ini = bed.state.Settings();
    ini.WriteString("System", "Meshwright", "%bin%\\tool.exe /x:%p%");
    // The "batch,Meshwright" value replaces the command's options when the first parameter is
    // "batch". The trailing "tail" after the closing quote is not passed.
    ini.WriteString("System", "batch,Meshwright", "/q -s \"%p%\\in dir\\a.im\" tail");
    ini.WriteString("System", "Texwright", "%bin%/missing.exe /a");
    ini.WriteString("System", "DuskCaster", "\"%bin%\\tool.exe\" \"%p%\"");

    struct Case {
        std::string line;
        Lines said;
        Lines arguments;
    };
    const std::string tool = bed.Program() + "/bin/tool.exe";
    const std::vector<Case> cases = {
        // Options up to the first quote, switches kept; the target between the quotes, one argument.
        {"-meshwright|batch", {}, {tool, "/q", "-s", bed.asset + "/in dir/a.im"}},
        {"-meshwright|batch|my file.pm", {}, {tool, "/q", "-s", "my file.pm"}},
        {"-meshwright||x.im", {}, {tool, "x.im"}},
        {"-texwright|batch", {"Tool not found: <tmp>/program/bin/missing.exe"}, {"<no run>"}},
        // Without p1 and p2: the setting itself.
        {"-duskcaster", {}, {tool, bed.asset}},
    };
    for (const Case& c : cases) {
        bed.runner.runs.clear();
        EXPECT_EQ(bed.Said(c.line), c.said) << c.line;
        // A run that did not happen shows as "<no run>".
        EXPECT_EQ(bed.Arguments(), c.arguments) << c.line;
        if (!bed.runner.runs.empty()) {
            EXPECT_TRUE(bed.runner.runs[0].captureOutput) << "the run waits for the tool";
            EXPECT_EQ(bed.runner.runs[0].showWindow, 1);
        }
    }
}

// Moves to a folder of its own, so a test can see what went.
class FolderTrash final : public ITrash {
public:
    std::string folder;
    // Makes the trash folder and renames the file into it under its own name. Errors go through
    // error_code, so nothing throws. An empty string means the file was moved; otherwise a message
    // is returned.
    std::string MoveToTrash(const std::string& path) override {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        std::filesystem::rename(path, std::filesystem::path(folder) / std::filesystem::path(path).filename(), ec);
        return ec ? "Unable to move " + path + " to the trash" : std::string();
    }
};

TEST(ScriptTools, MeshwrightChecksThenAdoptsItsMeshes) {
    ToolBed bed;
    FolderTrash trash;
    trash.folder = bed.dir / "trash";
    bed.state.Trash = &trash;
    bed.state.Settings().WriteString("System", "Meshwright", "%bin%\\tool.exe");
    // good and the corrupt bad.pm differ only in the four bytes after the marker.
    const std::string good = std::string("JIRF") + std::string("\x04\0\0\0", 4) + "abcd";
    WriteBytes(bed.File("sub/bad.pm"), "JIRF\x09\0\0\0abcd");
    WriteBytes(bed.File("body.pm"), good);
    WriteBytes(bed.File("lone.pm"), good);
    // Every .pm, including those in sub/, is checked before the tool runs. One corrupt file is
    // reported and stops the run.
    EXPECT_EQ(bed.Said("-meshwright"), Lines{"<tmp>/asset/sub/bad.pm: Mesh file is corrupt"});
    EXPECT_TRUE(bed.runner.runs.empty());

    std::filesystem::remove(bed.File("sub/bad.pm"));
    bed.main->SetTagByPath("mesh", "body.pm");
    bed.main->SetTagByPath("mesh-table\\default\\mesh", "lone.pm");
    // The tool makes body.im beside body.pm.
    bed.runner.onRun = [&bed, good](const ProcessRequest&) { WriteBytes(bed.File("Body.im"), good); };
    bed.Said("-meshwright");
    ASSERT_EQ(bed.runner.runs.size(), 1u);
    EXPECT_TRUE(bed.runner.runs[0].captureOutput);
    // The top-level mesh tag is moved to the .im, spelled in lower case, and body.pm goes to the
    // trash.
    EXPECT_EQ(bed.main->GetValueByPath("mesh"), "body.im");
    EXPECT_EQ(bed.main->GetValueByPath("mesh-table\\default\\mesh"), "lone.pm") << "only top-level mesh tags";
    EXPECT_FALSE(FileExists(bed.File("body.pm")));
    EXPECT_TRUE(FileExists(trash.folder + "/body.pm"));
    EXPECT_TRUE(FileExists(bed.File("lone.pm")));
}

// Nothing shows a maker tool's output, so the script says when the user stopped the tool (then what
// it was to make is not taken up) or its output was cut.
TEST(ScriptTools, AToolStoppedOrCutShortIsReported) {
    ToolBed bed;
    bed.state.Settings().WriteString("System", "Meshwright", "%bin%\\tool.exe");
    bed.state.Settings().WriteString("System", "Texwright", "%bin%\\tool.exe");
    const std::string good = std::string("JIRF") + std::string("\x04\0\0\0", 4) + "abcd";
    WriteBytes(bed.File("body.pm"), good);
    bed.main->SetTagByPath("mesh", "body.pm");
    bed.runner.onRun = [&bed, good](const ProcessRequest&) { WriteBytes(bed.File("body.im"), good); };
    // A cancelled run reports the stop and leaves both the tag and the .pm as they were, although
    // the .im was made.
    bed.runner.cancelled = true;
    EXPECT_EQ(bed.Said("-meshwright"), Lines{"Meshwright: stopped by the user"});
    EXPECT_EQ(bed.main->GetValueByPath("mesh"), "body.pm");
    EXPECT_TRUE(FileExists(bed.File("body.pm")));

    bed.runner.cancelled = false;
    bed.runner.truncated = true;
    // The run count is 2 because runs are not cleared between the two commands.
    EXPECT_EQ(bed.Said("-texwright"), Lines{"Texwright: output cut at 64 MB"});
    EXPECT_EQ(bed.runner.runs.size(), 2u);
}

TEST(ScriptTools, NoAssetFolderRunsNoTool) {
    SettingsBed bed;
    bed.state.Settings().WriteString("System", "Texwright", "tool");
    // With no asset, the message gives an empty path and no tool runs.
    EXPECT_EQ(bed.Said("-texwright"), Lines{"Asset Folder not found, or not a valid asset: "});
    EXPECT_TRUE(bed.runner.runs.empty());
    bed.SelectAsset("asset", kTestConfig);
    // With an asset but no DuskCaster setting, the tool is reported by name and nothing runs.
    EXPECT_EQ(bed.Said("-duskcaster"), Lines{"Tool not found: DuskCaster"});
    EXPECT_TRUE(bed.runner.runs.empty());
}

}  // namespace
}  // namespace kelvarn::test
