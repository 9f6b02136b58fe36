// Several copies of the program on one settings file, some reaching it through links, and the user's
// own hands on it: what one copy wrote is never lost to another's update, a deletion is one only where
// the file shows it, and clone numbers are never handed out twice. The copies are real processes
// where the faults lay between processes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

#include "shell/CloneNumber.h"
#include "shell/MemIni.h"
#include "shell/OptionSettings.h"
#include "shell/SettingsKeys.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Runs a command line through the system's command processor; its output goes to `said`.
int RunCommandLine(const std::string& command, const std::string& said) {
    return std::system((command + " > '" + said + "' 2>&1").c_str());
}

// Puts the file back as another program that replaces the whole file would (an editor's save of a
// copy taken earlier): a new file under the name, dated later than anything written before.
void PutBack(const std::string& file, const std::string& bytes) {
    const auto last = fs::last_write_time(file);
    WriteBytes(file, bytes);
    fs::last_write_time(file, last + std::chrono::seconds(2));
}

// ---- deletions and what a file put back takes away ---------------------------------------------

TEST(SettingsDeletions, ADeletedKeyIsMarkedInPlaceUntilWrittenAgain) {
    TempDir dir;
    const std::string file = dir / "kelvarn.ini";
    WriteBytes(file, "[Home]\r\n1=/a\r\n2=/b\r\n3=/c\r\n[Options]\r\nWiki=1\r\n");
    TMemIni ini(file);
    ini.DeleteKey("Home", "2");
    ini.WriteString("Home", "4", "/d");
    ASSERT_EQ(ini.UpdateFile(), "");
    EXPECT_EQ(ReadBytes(file), "[Home]\r\n1=/a\r\n;deleted:2\r\n3=/c\r\n4=/d\r\n[Options]\r\nWiki=1\r\n");
    EXPECT_TRUE(ini.DeletionMarked("Home", "2"));
    EXPECT_FALSE(ini.ValueExists("Home", "2"));

    // Another copy reads the mark; a key written again loses it, and a key added and deleted before it
    // reached the file leaves nothing.
    TMemIni other(file);
    EXPECT_TRUE(other.DeletionMarked("HOME", "2"));
    other.WriteString("Home", "2", "/again");
    other.WriteString("Home", "5", "/e");
    other.DeleteKey("Home", "5");
    ASSERT_EQ(other.UpdateFile(), "");
    EXPECT_EQ(ReadBytes(file), "[Home]\r\n1=/a\r\n3=/c\r\n4=/d\r\n2=/again\r\n[Options]\r\nWiki=1\r\n");

    // A numbered list rewritten in order puts its keys in order; one rewritten with fewer items marks
    // the ones that went, and one rewritten as it was changes no byte.
    WriteNumberedList(other, "Home", {"/a", "/again", "/c", "/d"});
    ASSERT_EQ(other.UpdateFile(), "");
    EXPECT_EQ(ReadBytes(file), "[Home]\r\n1=/a\r\n2=/again\r\n3=/c\r\n4=/d\r\n[Options]\r\nWiki=1\r\n");
    WriteNumberedList(other, "Home", {"/a", "/again", "/c", "/d"});
    ASSERT_EQ(other.UpdateFile(), "");
    EXPECT_EQ(ReadBytes(file), "[Home]\r\n1=/a\r\n2=/again\r\n3=/c\r\n4=/d\r\n[Options]\r\nWiki=1\r\n");
    WriteNumberedList(other, "Home", {"/a", "/c"});
    ASSERT_EQ(other.UpdateFile(), "");
    EXPECT_EQ(ReadBytes(file), "[Home]\r\n;deleted:3\r\n;deleted:4\r\n1=/a\r\n2=/c\r\n[Options]\r\nWiki=1\r\n");

    // A key no plain line carries is marked encoded, and reads back.
    other.WriteString("Options", "a=b", "1");
    ASSERT_EQ(other.UpdateFile(), "");
    other.DeleteKey("Options", "a=b");
    ASSERT_EQ(other.UpdateFile(), "");
    EXPECT_NE(ReadBytes(file).find("\r\n;deleted:%kv%a%3Db\r\n"), std::string::npos) << ReadBytes(file);
    EXPECT_TRUE(TMemIni(file).DeletionMarked("Options", "a=b"));
}

// A file put back from a copy taken earlier lacks what this store wrote since: that is no deletion.
// One that marks the key deleted, or no longer holds its section, deletes it.
TEST(SettingsDeletions, AKeyThisStoreWroteIsNotTakenAwayByAFilePutBack) {
    TempDir dir;
    const std::string file = dir / "kelvarn.ini";
    const std::string old = "[Options]\r\nWiki=1\r\n[Race]\r\na=1\r\n";
    WriteBytes(file, old);
    TMemIni ini(file);
    ini.WriteString("Options", "NextCloneID", "8003");
    ini.WriteString("Race", "mine", "1");
    ASSERT_EQ(ini.UpdateFile(), "");

    PutBack(file, old + "b=2\r\n");
    ini.WriteString("Options", "Tooltips", "0");
    ASSERT_EQ(ini.UpdateFile(), "");
    const TMemIni kept(file);
    EXPECT_EQ(kept.ReadString("Options", "NextCloneID", ""), "8003");
    EXPECT_EQ(kept.ReadString("Race", "mine", ""), "1");
    EXPECT_EQ(kept.ReadString("Race", "b", ""), "2");  // what the file brought stays too
    EXPECT_EQ(kept.ReadString("Options", "Tooltips", ""), "0");

    PutBack(file, "[Options]\r\nWiki=1\r\n;deleted:NextCloneID\r\nTooltips=0\r\n");
    ini.WriteString("Options", "Wiki", "0");
    ASSERT_EQ(ini.UpdateFile(), "");
    const TMemIni deleted(file);
    EXPECT_FALSE(deleted.ValueExists("Options", "NextCloneID"));
    EXPECT_FALSE(deleted.SectionExists("Race"));
    EXPECT_FALSE(ini.ValueExists("Options", "NextCloneID"));
    EXPECT_FALSE(ini.ValueExists("Race", "mine"));
}

// ---- links -------------------------------------------------------------------------------------

// Every name that leads to the file (a link, a link to a link, a linked folder) leads to one lock.
TEST(SettingsLinks, EveryNameOfTheFileHasOneLock) {
    TempDir dir;
    const std::string real = dir / "real/kelvarn.ini";
    WriteBytes(real, "[Options]\r\nWiki=1\r\n");
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    fs::create_symlink("../real/kelvarn.ini", dir / "a/kelvarn.ini");
    fs::create_symlink(dir / "a/kelvarn.ini", dir / "b/settings.ini");
    fs::create_directory_symlink(dir / "real", dir / "folder");
    const auto lockOf = [](const std::string& name) { return fs::weakly_canonical(TMemIni(name).LockFileName()); };
    const fs::path lock = fs::weakly_canonical(real + ".lock");
    EXPECT_EQ(lockOf(real), lock);
    EXPECT_EQ(lockOf(dir / "a/kelvarn.ini"), lock);
    EXPECT_EQ(lockOf(dir / "b/settings.ini"), lock);
    EXPECT_EQ(lockOf(dir / "folder/kelvarn.ini"), lock);
}

// Two copies, one through a link, each writing keys of its own one update at a time: all reach the file.
TEST(SettingsLinks, TwoProcessesOneThroughALinkKeepEveryKey) {
    TempDir dir;
    const std::string real = dir / "real/kelvarn.ini";
    WriteBytes(real, "[Options]\r\nWiki=1\r\n");
    fs::create_directories(dir / "link");
    fs::create_symlink(real, dir / "link/kelvarn.ini");
    constexpr int kKeys = 300;
    const std::string names[2] = {real, dir / "link/kelvarn.ini"};
    int results[2] = {-1, -1};
    const auto run = [&](int which) {
        const std::string prefix = which == 0 ? "a" : "b";
        results[which] = RunCommandLine("'" + std::string(KELVARN_SETTINGS_WRITER) + "' race '" + names[which] + "' " +
                                            prefix + " " + std::to_string(kKeys),
                                        dir / (prefix + ".txt"));
    };
    std::thread first(run, 0), second(run, 1);
    first.join();
    second.join();
    EXPECT_EQ(results[0], 0) << ReadBytes(dir / "a.txt");
    EXPECT_EQ(results[1], 0) << ReadBytes(dir / "b.txt");
    EXPECT_TRUE(fs::is_symlink(dir / "link/kelvarn.ini"));
    const TMemIni result(real);
    int missing = 0;
    for (int i = 1; i <= kKeys; ++i)
        for (const char* prefix : {"a", "b"})
            if (result.ReadString("Race", prefix + std::to_string(i), "") != std::to_string(i)) ++missing;
    EXPECT_EQ(missing, 0);
}

// ---- clone numbers -----------------------------------------------------------------------------

// Two stores on one file, as two running copies: each number is taken from the file as it is then.
TEST(CloneNumbers, EachIsTakenFromTheFileAtTheMomentOfUse) {
    TempDir dir;
    const std::string file = dir / "kelvarn.ini";
    WriteBytes(file, "[Options]\r\nNextCloneID=8000\r\n");
    TMemIni first(file), second(file);
    EXPECT_EQ(TakeCloneNumber(first, 8000).number, 8000);
    EXPECT_EQ(TakeCloneNumber(second, 8000).number, 8001);
    EXPECT_EQ(TakeCloneNumber(first, 8000).number, 8002);
    EXPECT_EQ(TMemIni(file).ReadString("Options", "NextCloneID", ""), "8003");

    // A number the user chose moves the counter on only when it is the next one now.
    const TCloneNumber typed = TakeCloneNumber(second, 8000, 9000);
    EXPECT_EQ(typed.number, 9000);
    EXPECT_FALSE(typed.taken);
    const TCloneNumber next = TakeCloneNumber(second, 8000, 8003);
    EXPECT_TRUE(next.taken);
    EXPECT_EQ(TMemIni(file).ReadString("Options", "NextCloneID", ""), "8004");

    // No number in the file: the fallback, and the one after it written.
    WriteBytes(file, "[Options]\r\nNextCloneID=abc\r\n");
    EXPECT_EQ(TakeCloneNumber(first, 8000).number, 8000);
    EXPECT_EQ(TMemIni(file).ReadString("Options", "NextCloneID", ""), "8001");
    EXPECT_EQ(CloneNumberValue(" -12 "), -12);
    EXPECT_EQ(CloneNumberValue("12x"), std::nullopt);
    EXPECT_EQ(CloneNumberValue("1234567890123456789"), std::nullopt);
}

struct CloneRun {
    std::string file;
    std::string name;
    bool dialog = false;
};

// Runs the copies at once, each cloning `count` times, and checks what they leave.
void CloneAtOnce(const TempDir& dir, const std::vector<CloneRun>& runs, int count, const std::string& real) {
    std::vector<int> results(runs.size(), -1);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < runs.size(); ++i)
        threads.emplace_back([&, i] {
            results[i] = RunCommandLine("'" + std::string(KELVARN_SETTINGS_WRITER) + "' clone '" + runs[i].file + "' " +
                                            runs[i].name + " " + std::to_string(count) + (runs[i].dialog ? " dialog" : ""),
                                        dir / (runs[i].name + ".txt"));
        });
    for (std::thread& t : threads) t.join();
    std::vector<std::string> kuids;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::string said = ReadBytes(dir / (runs[i].name + ".txt"));
        EXPECT_EQ(results[i], 0) << said;
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("<kuid:", 0) == 0) kuids.push_back(line);
    }
    EXPECT_EQ(kuids.size(), runs.size() * static_cast<std::size_t>(count));
    std::set<std::string> distinct(kuids.begin(), kuids.end());
    EXPECT_EQ(distinct.size(), kuids.size()) << "a clone KUID was handed out twice";

    const TMemIni result(real);
    int missing = 0;
    for (const CloneRun& run : runs)
        for (int i = 1; i <= count; ++i)
            if (!result.ValueExists("Clones", run.name + std::to_string(i))) ++missing;
    EXPECT_EQ(missing, 0) << "keys a copy wrote are gone";
    EXPECT_EQ(result.ReadString("Mine", "note", ""), "kept");
    // The dialog's box went back each time.
    EXPECT_FALSE(result.ValueExists("Options", "Autoplay"));
    EXPECT_EQ(result.ReadRaw("Options", "Autoplay"), std::nullopt);
    EXPECT_EQ(ReadBytes(real).find("Autoplay"), std::string::npos);
}

TEST(CloneNumbers, ThreeCopiesOneCancellingTheDialogBetweenClonesGiveDistinctKuidsAndKeepEveryKey) {
    TempDir dir;
    const std::string file = dir / "kelvarn.ini";
    WriteBytes(file, "[Options]\r\nNextCloneID=8000\r\n[Mine]\r\nnote=kept\r\n");
    CloneAtOnce(dir, {{file, "a", false}, {file, "b", true}, {file, "c", false}}, 50, file);
}

TEST(CloneNumbers, ThreeCopiesTwoOfThemThroughLinksGiveDistinctKuidsAndKeepEveryKey) {
    TempDir dir;
    const std::string real = dir / "shared/kelvarn.ini";
    WriteBytes(real, "[Options]\r\nNextCloneID=8000\r\n[Mine]\r\nnote=kept\r\n");
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    fs::create_symlink("../shared/kelvarn.ini", dir / "one/kelvarn.ini");
    fs::create_symlink(real, dir / "two/kelvarn.ini");
    CloneAtOnce(dir, {{real, "a", false}, {dir / "one/kelvarn.ini", "b", true}, {dir / "two/kelvarn.ini", "c", false}}, 50,
                real);
    EXPECT_TRUE(fs::is_symlink(dir / "one/kelvarn.ini"));
    EXPECT_TRUE(fs::is_symlink(dir / "two/kelvarn.ini"));
}

// ---- Cancel in the settings dialog --------------------------------------------------------------

// While the dialog is open another copy takes clone numbers and writes a key, and the user edits the
// file by hand: Cancel puts back only what the dialog changed, and the other copy keeps its keys.
TEST(SettingsCancel, WhatOthersSavedWhileTheDialogWasOpenStays) {
    TempDir dir;
    const std::string file = dir / "kelvarn.ini";
    WriteBytes(file, "[Options]\r\nNextCloneID=8000\r\nAutoplay=1\r\n[Paths]\r\nTrainz=C:\\Trainz\r\n");
    TMemIni ini(file), other(file);
    TSettingsSnapshot dialog(ini);
    dialog.Take();
    EXPECT_EQ(TakeCloneNumber(other, 8000).number, 8000);
    other.WriteString("Home", "1", "/theirs");
    ASSERT_EQ(other.UpdateFile(), "");
    std::string text = ReadBytes(file);
    text.replace(text.find("C:\\Trainz"), 9, "D:\\Trainz");
    WriteBytes(file, text);
    WriteSettingBool(ini, keys::Autoplay, false);
    ASSERT_EQ(ini.UpdateFile(), "");
    WriteSettingBool(ini, keys::Wiki, false);
    ASSERT_EQ(ini.UpdateFile(), "");

    std::string error = "not set";
    EXPECT_TRUE(dialog.Restore(&error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(ReadBytes(file), "[Options]\r\nNextCloneID=8001\r\nAutoplay=1\r\n[Paths]\r\nTrainz=D:\\Trainz\r\n\r\n"
                               "[Home]\r\n1=/theirs\r\n");
    EXPECT_EQ(ini.ReadString("Options", "NextCloneID", ""), "8001");
    EXPECT_EQ(TakeCloneNumber(other, 8000).number, 8001);
    other.WriteString("Options", "Tooltips", "0");
    ASSERT_EQ(other.UpdateFile(), "");
    const TMemIni result(file);
    EXPECT_EQ(result.ReadString("Home", "1", ""), "/theirs");
    EXPECT_EQ(result.ReadString("Options", "NextCloneID", ""), "8002");
    EXPECT_EQ(result.ReadString("Paths", "Trainz", ""), "D:\\Trainz");
}

// The dialog's change replaced what the file held then, which another copy had written after the
// dialog showed: Cancel puts that back, not the value the dialog found, and a key someone changed
// after the dialog wrote it keeps that change.
TEST(SettingsCancel, PutsBackWhatTheDialogsChangeReplacedUnlessItChangedSince) {
    TempDir dir;
    const std::string file = dir / "kelvarn.ini";
    WriteBytes(file, "[Options]\r\nNextCloneID=8000\r\n");
    TMemIni ini(file), other(file);
    TSettingsSnapshot dialog(ini);
    dialog.Take();
    TakeCloneNumber(other, 8000);
    TakeCloneNumber(other, 8000);
    WriteSettingInt(ini, keys::NextCloneID, 9000);  // the spin box, from the number it showed
    ASSERT_EQ(ini.UpdateFile(), "");
    dialog.Restore();
    EXPECT_EQ(TMemIni(file).ReadString("Options", "NextCloneID", ""), "8002");
    EXPECT_EQ(TakeCloneNumber(ini, 8000).number, 8002);

    dialog.Take();
    WriteSettingInt(ini, keys::NextCloneID, 9000);
    ASSERT_EQ(ini.UpdateFile(), "");
    EXPECT_EQ(TakeCloneNumber(other, 8000).number, 9000);
    dialog.Restore();
    EXPECT_EQ(TMemIni(file).ReadString("Options", "NextCloneID", ""), "9001");
}

}  // namespace
}  // namespace kelvarn
