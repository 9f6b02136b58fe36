/*
 * Tests the shell's backup and restore of files and folders, using a temporary program folder, a
 * fake clock, a recording message sink and a recording command bus held by the Backups fixture.
 * Each test writes files, calls BackupFile or BackupFolder to copy them into the backup folder
 * under stamped names, changes them, then calls RestoreFile or RestoreFolder. It then checks the
 * contents, the backup names left and the commands sent. SetWriteFaultHook and SetFileGuard make
 * chosen writes or deletions fail, and they are reset to nullptr before the results are checked.
 * Other tests cover the encoding of folder pieces, the reading of stamps, repeated local hours and
 * the purging done by CleanOldBackups.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#ifndef _WIN32
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "shell/Backups.h"
#include "shell/FileGuard.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/Strings.h"
#include "shell/Text.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

using test::ReadBytes;
using test::WriteBytes;

// Fixture whose temporary folder is the program folder, so backups land in dir/backup. Its fakes
// are wired into `state` before each test body runs.
class Backups : public ::testing::Test {
protected:
    // The clock starts at 2011-03-04 05:06:07. Any backup taken without moving the clock therefore
    // starts with the stamp 20110304050607.
    Backups() {
        state.ProgramFolder = dir.Path() + "/";
        state.Clock = &clock;
        state.Messages = &messages;
        state.CommandTarget = &bus;
        clock.Set(2011, 3, 4, 5, 6, 7);
    }
    // Lists the entries in dir/backup that match "*.*" and cuts each to its bare name, so tests
    // compare stamped names alone.
    std::vector<std::string> BackupNames() {
        std::vector<std::string> entries;
        ListEntries(dir / "backup/*.*", entries);
        for (auto& e : entries) e = ExtractFileName(e);
        return entries;
    }

    // Root of every path the tests use; `dir / "x"` joins a relative path onto it and gives a
    // string.
    test::TempDir dir;
    // Tests set it to fix the stamp of the next backup or restore; repeatedFrom marks where a
    // repeated local hour begins.
    test::FakeClock clock;
    // Records each question asked in `messages` and each caption shown in `captions`, and hands
    // out queued `answers`; with none queued, the restores below go ahead.
    test::RecordingMessageSink messages;
    // Records each command sent as a number and a text in `sent`. A finished restore sends 233
    // then 201; a refused or failed one sends none.
    test::RecordingCommandBus bus;
    TProgramState state;
};

// The stamp is the clock time as yyyymmddhhmmss: Set(2011, 3, 4, 5, 6, 7) gives 20110304050607.
// The stamp, the folder piece and the file name are joined by the pilcrow sequence.
TEST_F(Backups, NameHoldsStampEncodedFolderAndFileName) {
    const std::string file = dir / "Assets/Cars/config.txt";
    WriteBytes(file, "kind \"traincar\"");
    ASSERT_EQ(BackupFile(state, file), "");  // the backup folder is made on demand
    const auto names = BackupNames();
    ASSERT_EQ(names.size(), 1u);
    // For a folder with no '%', bar or pilcrow sequence in it, the encoded piece is just the path
    // with each '/' turned into the bar sequence.
    std::string folder = ReplaceAll(dir / "Assets/Cars", "/", "\xC2\xA6");
    EXPECT_EQ(names[0], "20110304050607\xC2\xB6" + folder + "\xC2\xB6" "config.txt");
}

// Two backups are taken a second apart, then the file is restored. The newer backup (…08) comes
// back and is used up. The ruined state is backed up under the restore's own time (…09).
TEST_F(Backups, RestorePutsBackTheNewestAndKeepsTheOlder) {
    const std::string file = dir / "a/x.txt";
    WriteBytes(file, "first");
    ASSERT_EQ(BackupFile(state, file), "");
    WriteBytes(file, "second");
    clock.Set(2011, 3, 4, 5, 6, 8);
    ASSERT_EQ(BackupFile(state, file), "");
    WriteBytes(file, "ruined");

    clock.Set(2011, 3, 4, 5, 6, 9);
    ASSERT_EQ(RestoreFile(state, file), "");
    EXPECT_EQ(ReadBytes(file), "second");
    // The question names the chosen backup's time, read from its stamp: 20110304050608 is shown as
    // Friday 4 March 2011, 05:06:08.
    EXPECT_NE(messages.messages.at(0).find("from the backup of Friday 4 March 2011, 05:06:08?"), std::string::npos)
        << messages.messages.at(0);
    // The backup used is gone; the older one and the state the restore replaced are kept.
    auto names = BackupNames();
    // The stamps are fixed-width digits, so sorting the names as text puts them in time order and
    // names[0] is the oldest.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].substr(0, 14), "20110304050607");
    EXPECT_EQ(names[1].substr(0, 14), "20110304050609");
    // One successful restore sends exactly these two commands, in this order.
    EXPECT_EQ(bus.sent, (std::vector<std::pair<int, std::string>>{{233, ""}, {201, ""}}));

    // A wrong restore is undone by the next one.
    clock.Set(2011, 3, 4, 5, 6, 10);
    // At …10 the newest backup is the …09 one, which holds "ruined"; "second" is backed up under
    // …10. The next restore brings that copy back, so each restore undoes the one before.
    ASSERT_EQ(RestoreFile(state, file), "");
    EXPECT_EQ(ReadBytes(file), "ruined");
    ASSERT_EQ(RestoreFile(state, file), "");
    EXPECT_EQ(ReadBytes(file), "second");
}

// A "No" answer, or a settle callback returning false, ends the restore with a message starting
// with '.'. The file, the backups and the bus stay as they were.
TEST_F(Backups, RestoreAsksAndStopsWithoutChangingAnything) {
    const std::string file = dir / "a/x.txt";
    WriteBytes(file, "saved");
    ASSERT_EQ(BackupFile(state, file), "");
    WriteBytes(file, "current");
    messages.answers = {Answer::No};
    // The single queued No is used by this first call.
    EXPECT_EQ(RestoreFile(state, file).front(), '.');
    int settled = 0;
    // The callback is called once before anything is backed up; returning false stops the restore
    // there.
    EXPECT_EQ(RestoreFile(state, file, [&settled] { return ++settled, false; }).front(), '.');  // edits not settled
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(ReadBytes(file), "current");
    EXPECT_EQ(BackupNames().size(), 1u);
    EXPECT_TRUE(bus.sent.empty());

    // The frames save their edits before the present state is backed up, and that backup holds them.
    ASSERT_EQ(RestoreFile(state, file, [&] { return WriteBytes(file, "edited"), true; }), "");
    EXPECT_EQ(ReadBytes(file), "saved");
    // The newest backup is now the copy of the present state made by the previous restore, so it
    // holds the callback's "edited".
    ASSERT_EQ(RestoreFile(state, file), "");
    EXPECT_EQ(ReadBytes(file), "edited");
}

// Writes under dir/backup fail, so neither restore can back up the present state first. Both stop
// before touching the file or the folder.
TEST_F(Backups, RestoreWhoseSafetyBackupFailsRestoresNothing) {
    const std::string file = dir / "a/x.txt";
    WriteBytes(file, "saved");
    ASSERT_EQ(BackupFile(state, file), "");
    WriteBytes(dir / "asset/config.txt", "v1");
    ASSERT_EQ(BackupFolder(state, dir / "asset"), "");
    WriteBytes(file, "current");
    WriteBytes(dir / "asset/config.txt", "v2");
    // Writes into the backup folder fail; the restores' own copies would not.
    SetWriteFaultHook([this](const std::string& path) {
        // The hook gets each path written. npos lets the write through, and a count makes it fail;
        // here only paths under dir/backup fail.
        return path.find(dir / "backup") == 0 ? std::size_t{0} : std::string::npos;
    });
    const std::string fileError = RestoreFile(state, file);
    const std::string folderError = RestoreFolder(state, dir / "asset");
    // Reset before any check, so the hook reaches no later write or test.
    SetWriteFaultHook(nullptr);
    EXPECT_NE(fileError.find("nothing was restored"), std::string::npos) << fileError;
    EXPECT_NE(folderError.find("nothing was restored"), std::string::npos) << folderError;
    EXPECT_EQ(ReadBytes(file), "current");
    EXPECT_EQ(ReadBytes(dir / "asset/config.txt"), "v2");
    // Still the two backups made above: no backup of the present state was left, and the wanted
    // ones were not used up.
    EXPECT_EQ(BackupNames().size(), 2u);
    EXPECT_TRUE(bus.sent.empty());
}

// Backups match on the whole path. A file of the same name in another folder, or a path differing
// only in case, finds none.
TEST_F(Backups, RestoreMatchesTheExactPathOnly) {
    WriteBytes(dir / "a/x.txt", "a");
    ASSERT_EQ(BackupFile(state, dir / "a/x.txt"), "");
    WriteBytes(dir / "b/x.txt", "b");
    EXPECT_EQ(RestoreFile(state, dir / "b/x.txt"), "No backups found: " + (dir / "b/x.txt"));
    EXPECT_EQ(RestoreFile(state, dir / "A/x.txt"), "No backups found: " + (dir / "A/x.txt"));
    // Each failed lookup also tells the user once through the message sink.
    EXPECT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(ReadBytes(dir / "b/x.txt"), "b");
    EXPECT_EQ(BackupNames().size(), 1u);
}

// Paths written the settings' way ("\\") are shown as the system writes them, not half and half.
TEST_F(Backups, MessagesShowNativePaths) {
    const std::string missing = dir.Path() + "\\gone\\x.txt";
    // The missing source is reported under its native path, with the reason "the file does not
    // exist".
    EXPECT_EQ(BackupFile(state, missing), "Unable to back up " + (dir / "gone/x.txt") + ": the file does not exist");
    EXPECT_EQ(RestoreFile(state, missing), "No backups found: " + (dir / "gone/x.txt"));
}

TEST_F(Backups, FailedRestoreKeepsTheBackupAndTheFile) {
    const std::string file = dir / "a/x.txt";
    WriteBytes(file, "saved");
    ASSERT_EQ(BackupFile(state, file), "");
    WriteBytes(file, "current");
    // Every write fails, the restore's copy included. The file keeps its present content, and the
    // backup it would have used remains.
    SetWriteFaultHook([](const std::string&) { return std::size_t{2}; });
    EXPECT_NE(RestoreFile(state, file), "");
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(ReadBytes(file), "current");
    EXPECT_EQ(BackupNames().size(), 1u);
    EXPECT_TRUE(bus.sent.empty());
}

// A missing file or folder gives an error text, never the empty text that means success.
TEST_F(Backups, MissingSourceIsAFailureNotASilentSuccess) {
    EXPECT_NE(BackupFile(state, dir / "none.txt"), "");
    EXPECT_NE(BackupFolder(state, dir / "none"), "");
}

// Two paths of six 40-character folders each, differing only by an 'x' on the last folder. Their
// backup names must fit 255 bytes, so the folder piece is shortened with a hash, and the two must
// still be told apart.
TEST_F(Backups, LongPathsShortenWithAHashAndStillRestore) {
    std::string deep = dir.Path();
    for (int i = 0; i < 6; ++i) deep += "/" + std::string(40, static_cast<char>('a' + i));
    const std::string file = deep + "/config.txt";
    WriteBytes(file, "long one");
    std::string other = dir.Path();
    for (int i = 0; i < 6; ++i) other += "/" + std::string(40, static_cast<char>('a' + i)) + (i == 5 ? "x" : "");
    WriteBytes(other + "/config.txt", "other");
    ASSERT_EQ(BackupFile(state, file), "");
    ASSERT_EQ(BackupFile(state, other + "/config.txt"), "");
    for (const auto& name : BackupNames()) {
        EXPECT_LE(name.size(), 255u);
        EXPECT_EQ(name.substr(0, 14), "20110304050607");
        // Turning the pilcrows into '/' and taking the last part shows that the file name always
        // ends the backup name, shortened or not.
        EXPECT_EQ(ExtractFileName(ReplaceAll(name, "\xC2\xB6", "/")), "config.txt");
    }
    WriteBytes(file, "changed");
    // The restore picks the backup of `file`, not that of `other`, though both names were
    // shortened.
    ASSERT_EQ(RestoreFile(state, file), "");
    EXPECT_EQ(ReadBytes(file), "long one");
    EXPECT_EQ(ReadBytes(other + "/config.txt"), "other");
}

// A folder restore replaces the whole folder: changed files go back, and files made since the
// backup are removed.
TEST_F(Backups, FoldersBackUpAndRestoreWhole) {
    WriteBytes(dir / "asset/config.txt", "v1");
    WriteBytes(dir / "asset/tex/a.tga", "t1");
    ASSERT_EQ(BackupFolder(state, dir / "asset"), "");
    WriteBytes(dir / "asset/config.txt", "v2");
    WriteBytes(dir / "asset/new.txt", "n");
    clock.Set(2011, 3, 4, 5, 6, 8);
    ASSERT_EQ(RestoreFolder(state, dir / "asset"), "");
    EXPECT_EQ(ReadBytes(dir / "asset/config.txt"), "v1");
    EXPECT_EQ(ReadBytes(dir / "asset/tex/a.tga"), "t1");
    EXPECT_FALSE(FileExists(dir / "asset/new.txt"));
    // The files made since the backup are in the backup of the state the restore replaced.
    ASSERT_EQ(BackupNames().size(), 1u);
    // The only backup left is the copy of the present state made by the first restore, holding v2
    // and new.txt; restoring again brings both back.
    ASSERT_EQ(RestoreFolder(state, dir / "asset"), "");
    EXPECT_EQ(ReadBytes(dir / "asset/config.txt"), "v2");
    EXPECT_EQ(ReadBytes(dir / "asset/new.txt"), "n");
}

TEST_F(Backups, BackupsWithinOneSecondKeepTheirOwnNamesAndRestoreInOrder) {
    // The clock stands still: every backup below is taken within one second.
    const std::string file = dir / "a/x.txt";
    // Three backups of one file, all stamped 20110304050607. Their names must still differ and
    // keep the order in which they were taken.
    for (const char* content : {"one", "two", "three"}) {
        WriteBytes(file, content);
        ASSERT_EQ(BackupFile(state, file), "");
    }
    WriteBytes(dir / "asset/config.txt", "v1");
    ASSERT_EQ(BackupFolder(state, dir / "asset"), "");
    WriteBytes(dir / "asset/config.txt", "v2");
    ASSERT_EQ(BackupFolder(state, dir / "asset"), "");
    WriteBytes(dir / "asset/config.txt", "v3");

    auto names = BackupNames();
    // Three file backups and two folder backups make five distinct names under one stamp.
    ASSERT_EQ(names.size(), 5u);
    for (const std::string& name : names) EXPECT_EQ(name.substr(0, 14), "20110304050607") << name;

    // The newest comes back, and the state it replaced is the newest after it.
    WriteBytes(file, "ruined");
    // The first restore brings "three" and saves "ruined". The second brings that copy, "ruined",
    // and saves "three". The third brings "three" again.
    for (const char* expected : {"three", "ruined", "three"}) {
        ASSERT_EQ(RestoreFile(state, file), "");
        EXPECT_EQ(ReadBytes(file), expected);
    }
    // The newest folder backup holds v2 while v3 is live. The restore brings back v2 and saves v3,
    // which the next restore brings back.
    for (const char* expected : {"v2", "v3"}) {
        ASSERT_EQ(RestoreFolder(state, dir / "asset"), "");
        EXPECT_EQ(ReadBytes(dir / "asset/config.txt"), expected);
    }
}

// The backup of "three", taken after a restore, must count as newer than the copy of "two" that
// the restore made, though all share one stamp.
TEST_F(Backups, ANewBackupAfterARestoreIsStillTheNewest) {
    const std::string file = dir / "a/x.txt";
    WriteBytes(file, "one");
    ASSERT_EQ(BackupFile(state, file), "");
    WriteBytes(file, "two");
    ASSERT_EQ(RestoreFile(state, file), "");  // "one" comes back; "two" is kept
    WriteBytes(file, "three");
    ASSERT_EQ(BackupFile(state, file), "");
    WriteBytes(file, "lost");
    ASSERT_EQ(RestoreFile(state, file), "");
    EXPECT_EQ(ReadBytes(file), "three");
}

TEST_F(Backups, ABackwardClockStepRestoresTheLaterBackup) {
    // Summer time ends: the clock goes from 02:59 back to 02:00, and the later backup has the lower stamp.
    const std::string file = dir / "a/x.txt";
    // Both stamps below fall in the hour the fake clock treats as repeated, starting at 02:00 on
    // 30 October.
    clock.repeatedFrom = DateTime{2011, 10, 30, 2, 0, 0};
    clock.Set(2011, 10, 30, 2, 30, 0);
    WriteBytes(file, "earlier");
    ASSERT_EQ(BackupFile(state, file), "");
    auto names = BackupNames();
    ASSERT_EQ(names.size(), 1u);
    // Inside a repeated hour the stamps cannot give the order. Setting the first backup's file
    // time an hour back lets its write time show that it came first.
    std::filesystem::last_write_time(NativePath(dir / ("backup/" + names[0])),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    clock.Set(2011, 10, 30, 2, 10, 0);
    WriteBytes(file, "later");
    ASSERT_EQ(BackupFile(state, file), "");
    WriteBytes(file, "current");
    ASSERT_EQ(RestoreFile(state, file), "");
    // The backup stamped 02:10 wins over the one stamped 02:30, because it was taken later.
    EXPECT_EQ(ReadBytes(file), "later");
}

// A backup folder copied, unpacked or synced has file times that say nothing of the order: the stamps
// decide, and each backup is reached in turn.
TEST_F(Backups, FileTimesDoNotOverrideStamps) {
    namespace fs = std::filesystem;
    const std::string file = dir / "a/x.txt";
    const std::string asset = dir / "asset";
    // Backs up the file and the folder with the same content, both under the clock's present
    // stamp.
    auto backUp = [&](const char* content) {
        WriteBytes(file, content);
        WriteBytes(asset + "/config.txt", content);
        ASSERT_EQ(BackupFile(state, file), "");
        ASSERT_EQ(BackupFolder(state, asset), "");
    };
    backUp("older");
    clock.Set(2011, 3, 5, 5, 6, 7);
    backUp("newer");
    // The copy gave the older backups the later times, hours apart.
    const auto now = fs::file_time_type::clock::now();
    // Backups stamped 4 March get the present file time, and those of 5 March a time five hours
    // earlier: the reverse of their stamps.
    for (const std::string& name : BackupNames())
        fs::last_write_time(NativePath(dir / ("backup/" + name)),
                            name.substr(0, 8) == "20110304" ? now : now - std::chrono::hours(5));
    WriteBytes(file, "current");
    WriteBytes(asset + "/config.txt", "current");
    // Date only. Each restore's copy of the present state is stamped 20110306…, which the loop
    // removes to reach the next older backup.
    clock.Set(2011, 3, 6);
    // The first round brings "newer" (stamp 5 March); the second brings "older" (stamp 4 March)
    // once the copies made by the first round are gone.
    for (const char* expected : {"newer", "older"}) {
        ASSERT_EQ(RestoreFile(state, file), "");
        ASSERT_EQ(RestoreFolder(state, asset), "");
        EXPECT_EQ(ReadBytes(file), expected);
        EXPECT_EQ(ReadBytes(asset + "/config.txt"), expected);
        // The state each restore replaced is the newest now; set it aside to reach the one before.
        for (const std::string& name : BackupNames())
            if (name.substr(0, 8) == "20110306") std::filesystem::remove_all(NativePath(dir / ("backup/" + name)));
    }
}

#ifndef _WIN32
// Checks IsRepeatedLocalTime under TZ rules set through the environment, and puts back the
// previous TZ at the end so later tests see the usual zone.
TEST(LocalTime, OnlyTheHourSummerTimeEndsIsRepeated) {
    // setenv may change the text getenv points at, so the old value is copied into `kept` first.
    const char* previous = std::getenv("TZ");
    const std::string kept = previous ? previous : "";
    // Central Europe, written out so that no time zone files are needed: 03:00 summer time goes back to
    // 02:00 on the last Sunday of October, and 02:00 goes on to 03:00 on the last Sunday of March.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    // tzset makes the C library read the new TZ; without it the previous zone could stay in
    // effect.
    tzset();
    // Every time from 02:00:00 to 02:59:59 on 30 October occurs twice: once in summer time, once
    // after the step back.
    EXPECT_TRUE(IsRepeatedLocalTime(DateTime{2011, 10, 30, 2, 0, 0}));
    EXPECT_TRUE(IsRepeatedLocalTime(DateTime{2011, 10, 30, 2, 59, 59}));
    EXPECT_FALSE(IsRepeatedLocalTime(DateTime{2011, 10, 30, 1, 59, 59}));
    EXPECT_FALSE(IsRepeatedLocalTime(DateTime{2011, 10, 30, 3, 0, 0}));
    EXPECT_FALSE(IsRepeatedLocalTime(DateTime{2011, 3, 27, 2, 30, 0}));  // skipped, not repeated
    EXPECT_FALSE(IsRepeatedLocalTime(DateTime{2011, 7, 1, 2, 30, 0}));
    setenv("TZ", "UTC0", 1);
    tzset();
    // UTC has no summer time, so no hour is repeated.
    EXPECT_FALSE(IsRepeatedLocalTime(DateTime{2011, 10, 30, 2, 30, 0}));
    if (previous) setenv("TZ", kept.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}
#endif

// Each pair is a path with a bar, pilcrow or '%' in it and a path whose backup name an encoding
// without escapes would have confused with it. The first is backed up; the second must find no
// backup.
TEST_F(Backups, PathsThatOnceSharedANameKeepTheirOwnBackups) {
    const std::string bar = "\xC2\xA6", pilcrow = "\xC2\xB6";
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {dir / ("p/a" + bar + "b/f.txt"), dir / "p/a/b/f.txt"},
        {dir / ("q/a" + pilcrow + ".txt"), dir / "q/a%B6.txt"},
        {dir / "r/a%25.txt", dir / "r/a%.txt"},
    };
    for (const auto& [backedUp, other] : pairs) {
        WriteBytes(backedUp, "backed up");
        WriteBytes(other, "never backed up");
        ASSERT_EQ(BackupFile(state, backedUp), "");
        EXPECT_EQ(RestoreFile(state, other), "No backups found: " + other);
        EXPECT_EQ(ReadBytes(other), "never backed up");
        WriteBytes(backedUp, "changed");
        ASSERT_EQ(RestoreFile(state, backedUp), "");
        EXPECT_EQ(ReadBytes(backedUp), "backed up");
    }
}

// Backups named without today's escapes, stamped 20100101000000, are still restored when their
// name reads back to just one path.
TEST_F(Backups, BackupsNamedTheEarlierWayAreRestoredWhereUnambiguous) {
    const std::string P = "\xC2\xB6", bar = "\xC2\xA6";
    // Builds a name the earlier way: the folder with each '/' turned into the bar sequence and no
    // escapes.
    auto earlierName = [&](const std::string& folder, const std::string& name) {
        return dir / ("backup/20100101000000" + P + ReplaceAll(folder, "/", bar) + P + name);
    };
    WriteBytes(earlierName(dir / "plain", "x.txt"), "old plain");
    WriteBytes(earlierName(dir / "50%", "x.txt"), "old percent");
    WriteBytes(dir / "plain/x.txt", "now");
    WriteBytes(dir / "50%/x.txt", "now");
    ASSERT_EQ(RestoreFile(state, dir / "plain/x.txt"), "");
    EXPECT_EQ(ReadBytes(dir / "plain/x.txt"), "old plain");
    ASSERT_EQ(RestoreFile(state, dir / "50%/x.txt"), "");
    EXPECT_EQ(ReadBytes(dir / "50%/x.txt"), "old percent");

    // Written the earlier way, "a%B6" was also the name of "a¶": neither restores it.
    WriteBytes(earlierName(dir / "s", "a%B6.txt"), "which one?");
    WriteBytes(dir / "s/a%B6.txt", "now");
    WriteBytes(dir / ("s/a" + P + ".txt"), "now");
    // The earlier name fits both a%B6.txt and the path with a pilcrow, so each restore refuses it
    // and returns an error.
    EXPECT_NE(RestoreFile(state, dir / "s/a%B6.txt"), "");
    EXPECT_NE(RestoreFile(state, dir / ("s/a" + P + ".txt")), "");
    EXPECT_EQ(ReadBytes(dir / "s/a%B6.txt"), "now");
}

// A path that holds today's escapes literally ("%25") has the earlier name that today's encoding gives
// the path with "%" in their place; shortened with a hash, that name no longer decodes to tell them
// apart. The backup of the other path is never restored over it.
TEST_F(Backups, AnEarlierNameThatIsTodaysNameOfAnotherPathIsNotUsed) {
    const std::string prefix = dir.Path() + "/";
    // Builds a folder of `before` x's, then the mark, then forty y's. The count of x's moves the
    // point where shortening cuts the encoded piece.
    auto folderWith = [&](std::size_t before, const std::string& mark) {
        return prefix + std::string(before, 'x') + mark + std::string(40, 'y');
    };
    // The length at which the cut of the shortened folder piece falls inside the escape of "%".
    std::size_t before = 1;
    while (before < 250 && DecodeBackupFolder(EncodeBackupFolder(folderWith(before, "%"), "f.txt"))) ++before;
    ASSERT_LT(before, 250u);
    // `other` holds a plain '%' and `file` a literal "%25" at the same place; only `other` gets a
    // backup.
    const std::string other = folderWith(before, "%") + "/f.txt";
    const std::string file = folderWith(before, "%25") + "/f.txt";
    WriteBytes(other, "the other path's");
    ASSERT_EQ(BackupFile(state, other), "");
    WriteBytes(file, "never backed up");
    // `file` has no backup of its own. The backup of `other`, whose name could be read as file's
    // earlier name, must not be offered.
    EXPECT_EQ(RestoreFile(state, file), "No backups found: " + file);
    EXPECT_EQ(ReadBytes(file), "never backed up");
    WriteBytes(other, "changed");
    ASSERT_EQ(RestoreFile(state, other), "");
    EXPECT_EQ(ReadBytes(other), "the other path's");
}

// Encoding then decoding gives back the folder, with its bars, pilcrows and '%' intact.
TEST_F(Backups, FolderPiecesDecodeToTheirPaths) {
    for (const std::string& folder : {dir / "a/b", dir / "50%/x\xC2\xA6y/z\xC2\xB6"}) {
        const std::string piece = EncodeBackupFolder(folder, "f.txt");
        EXPECT_EQ(DecodeBackupFolder(piece), folder) << piece;
    }
    // The decode returns nothing for an escape it does not produce, and for a piece holding the
    // pilcrow separator.
    EXPECT_FALSE(DecodeBackupFolder("a%41"));
    EXPECT_FALSE(DecodeBackupFolder("a\xC2\xB6" "b"));
}

TEST_F(Backups, NamesUpToTheFileNameLimitBackUpAndRestore) {
    // 255 bytes: the longest name a file may have; and one of two-byte characters.
    std::string twoByte;
    while (twoByte.size() + 2 <= 250) twoByte += "\xC3\xA9";
    // 251 bytes plus ".txt" is 255, the longest name a file may have.
    for (const std::string& name : {std::string(251, 'n') + ".txt", twoByte + ".txt"}) {
        const std::string file = dir / ("long/" + name);
        // The sibling is the name with its last five bytes replaced by "X.txt". It has the same
        // length, and its backup must not be confused with that of `file`.
        const std::string other = dir / ("long/" + name.substr(0, name.size() - 5) + "X.txt");
        WriteBytes(file, "kept");
        WriteBytes(other, "other");
        ASSERT_EQ(BackupFile(state, file), "") << name.size();
        ASSERT_EQ(BackupFile(state, other), "");
        WriteBytes(file, "changed");
        ASSERT_EQ(RestoreFile(state, file), "");
        EXPECT_EQ(ReadBytes(file), "kept");
        EXPECT_EQ(ReadBytes(other), "other");
    }
    // Every backup name stays within 255 bytes, however long the source name.
    for (const auto& name : BackupNames()) EXPECT_LE(name.size(), 255u);
}

// Two backups in the same second get distinct names. Both still carry the stamp, and both go once
// they are older than the days kept.
TEST_F(Backups, NumberedBackupsAreDatedAndPurgedLikeAnyOther) {
    const std::string file = dir / "a/x.txt";
    WriteBytes(file, "one");
    ASSERT_EQ(BackupFile(state, file), "");
    ASSERT_EQ(BackupFile(state, file), "");
    clock.Set(2011, 3, 10);  // six days on: older than the five kept
    CleanOldBackups(state);
    EXPECT_TRUE(BackupNames().empty());
}

// A pilcrow in a folder name and in a file name must not add pieces: each backup name still splits
// into exactly three at the pilcrow.
TEST_F(Backups, PilcrowsInAPathBackUpAndRestore) {
    const std::string file = dir / "odd\xC2\xB6" "folder/na\xC2\xB6me.txt";
    WriteBytes(file, "kept");
    ASSERT_EQ(BackupFile(state, file), "");
    WriteBytes(dir / "odd\xC2\xB6" "folder/asset/config.txt", "folder kept");
    ASSERT_EQ(BackupFolder(state, dir / "odd\xC2\xB6" "folder/asset"), "");
    for (const std::string& name : BackupNames()) EXPECT_EQ(SplitString(name, kPilcrow).size(), 3u) << name;
    WriteBytes(file, "changed");
    WriteBytes(dir / "odd\xC2\xB6" "folder/asset/config.txt", "changed");
    ASSERT_EQ(RestoreFile(state, file), "");
    EXPECT_EQ(ReadBytes(file), "kept");
    ASSERT_EQ(RestoreFolder(state, dir / "odd\xC2\xB6" "folder/asset"), "");
    EXPECT_EQ(ReadBytes(dir / "odd\xC2\xB6" "folder/asset/config.txt"), "folder kept");
    EXPECT_TRUE(messages.captions.empty());  // asked, never told of a fault
}

// Folders named like the restore's working names, beside the asset, belong to the user. The
// restore must neither use nor remove them.
TEST_F(Backups, RestoreFolderLeavesFoldersOfItsWorkingNamesAlone) {
    WriteBytes(dir / "asset/config.txt", "v1");
    ASSERT_EQ(BackupFolder(state, dir / "asset"), "");
    WriteBytes(dir / "asset/config.txt", "v2");
    WriteBytes(dir / "asset.kvold/mine.txt", "the user's");
    WriteBytes(dir / "asset.kvrestore/mine.txt", "also the user's");
    ASSERT_EQ(RestoreFolder(state, dir / "asset"), "");
    EXPECT_EQ(ReadBytes(dir / "asset/config.txt"), "v1");
    EXPECT_EQ(ReadBytes(dir / "asset.kvold/mine.txt"), "the user's");
    EXPECT_EQ(ReadBytes(dir / "asset.kvrestore/mine.txt"), "also the user's");
    std::vector<std::string> left;
    ListEntries(dir / "*", left);
    for (auto& l : left) l = ExtractFileName(l);
    // Only these four entries remain in dir: the restore leaves none of its own working folders
    // behind.
    EXPECT_EQ(left, (std::vector<std::string>{"asset", "asset.kvold", "asset.kvrestore", "backup"}));
}

// Links to a file, a folder, nothing, each other, the parent and outside the asset are backed up
// as links. They come back with their targets unchanged, and the outside file is neither copied in
// nor changed.
TEST_F(Backups, FolderBackupsHoldLinksAsLinks) {
    namespace fs = std::filesystem;
    const std::string asset = dir / "asset";
    WriteBytes(asset + "/config.txt", "v1");
    WriteBytes(asset + "/tex/a.tga", "t");
    WriteBytes(dir / "outside/secret.txt", "not part of the asset");
    fs::create_symlink("config.txt", NativePath(asset + "/to-file"));
    fs::create_symlink("tex", NativePath(asset + "/to-folder"));
    fs::create_symlink("nothing-here", NativePath(asset + "/dangling"));
    fs::create_symlink("loop-b", NativePath(asset + "/loop-a"));
    fs::create_symlink("loop-a", NativePath(asset + "/loop-b"));
    // tex/up points back at the asset itself. Following it would loop, so the backup has to keep
    // it as a link rather than descend into it.
    fs::create_symlink("..", NativePath(asset + "/tex/up"));
    fs::create_symlink(NativePath(dir / "outside"), NativePath(asset + "/out"));
    ASSERT_EQ(BackupFolder(state, asset), "");

    // The asset is removed, links and all, so the restore must recreate every link.
    fs::remove_all(NativePath(asset));
    WriteBytes(asset + "/config.txt", "v2");
    ASSERT_EQ(RestoreFolder(state, asset), "");
    const std::map<std::string, std::string> links = {{"to-file", "config.txt"}, {"to-folder", "tex"},
                                                      {"dangling", "nothing-here"}, {"loop-a", "loop-b"},
                                                      {"loop-b", "loop-a"}, {"tex/up", ".."},
                                                      {"out", NativePath(dir / "outside")}};
    for (const auto& [name, target] : links) {
        const fs::path link = NativePath(asset + "/" + name);
        ASSERT_TRUE(fs::is_symlink(link)) << name;
        EXPECT_EQ(fs::read_symlink(link).string(), target) << name;
    }
    EXPECT_EQ(ReadBytes(asset + "/config.txt"), "v1");
    // Reading through the restored link gives the restored file's content.
    EXPECT_EQ(ReadBytes(asset + "/to-file"), "v1");
    EXPECT_EQ(ReadBytes(dir / "outside/secret.txt"), "not part of the asset");
}

// Asset makers link their work folders into a folder the program lists: the restore lands in the
// folder the link names, and the link stays.
TEST_F(Backups, RestoreThroughALinkedAssetFolderKeepsTheLink) {
    namespace fs = std::filesystem;
    // The asset path is a relative link in dir/assets to dir/work/bridge. The restore replaces the
    // real folder's content and leaves the link in place.
    const std::string real = dir / "work/bridge";
    const std::string linked = dir / "assets/bridge";
    WriteBytes(real + "/config.txt", "v1");
    WriteBytes(real + "/tex/a.tga", "t1");
    fs::create_directories(NativePath(dir / "assets"));
    fs::create_symlink("../work/bridge", NativePath(linked));
    ASSERT_EQ(BackupFolder(state, linked), "");
    WriteBytes(linked + "/config.txt", "v2");
    WriteBytes(linked + "/new.txt", "n");
    clock.Set(2011, 3, 4, 5, 6, 8);

    ASSERT_EQ(RestoreFolder(state, linked), "");
    ASSERT_TRUE(fs::is_symlink(NativePath(linked)));
    EXPECT_EQ(fs::read_symlink(NativePath(linked)).string(), "../work/bridge");
    EXPECT_EQ(ReadBytes(real + "/config.txt"), "v1");
    EXPECT_EQ(ReadBytes(real + "/tex/a.tga"), "t1");
    EXPECT_FALSE(fs::exists(NativePath(real + "/new.txt")));
    std::vector<std::string> left;
    for (const std::string& folder : {dir / "work/*", dir / "assets/*"}) ListEntries(folder, left);
    for (auto& l : left) l = ExtractFileName(l);
    // Each parent folder holds just "bridge": no working folder was left beside the link or beside
    // the real folder.
    EXPECT_EQ(left, (std::vector<std::string>{"bridge", "bridge"}));
    // Later edits reach the real folder, and a second restore brings back what the first replaced.
    WriteBytes(linked + "/config.txt", "edited");
    EXPECT_EQ(ReadBytes(real + "/config.txt"), "edited");
    ASSERT_EQ(RestoreFolder(state, linked), "");
    EXPECT_TRUE(fs::is_symlink(NativePath(linked)));
    // The copy of the present state made by the first restore held v2 and new.txt, and both return
    // to the real folder.
    EXPECT_EQ(ReadBytes(real + "/config.txt"), "v2");
    EXPECT_EQ(ReadBytes(real + "/new.txt"), "n");
}

// A restore that fails before it replaces anything (no room for its copy, a folder it may not write)
// takes back the backup it made of the present state, so a retry restores the backup the user wanted.
TEST_F(Backups, AFailedRestoreLeavesTheWantedBackupTheNewest) {
    const std::string file = dir / "a/x.txt";
    const std::string asset = dir / "asset";
    WriteBytes(file, "wanted");
    WriteBytes(asset + "/config.txt", "wanted");
    ASSERT_EQ(BackupFile(state, file), "");
    ASSERT_EQ(BackupFolder(state, asset), "");
    WriteBytes(file, "current");
    WriteBytes(asset + "/config.txt", "current");
    clock.Set(2011, 3, 4, 5, 6, 8);
    // No room left on the disk of the asset; the backup folder lies on another.
    SetWriteFaultHook([this](const std::string& path) {
        // Writes under dir/backup go through, and every other write fails at once, as on a full
        // disk. The backups of the present state succeed; the restores' copies do not.
        return path.find(dir / "backup") == 0 ? std::string::npos : std::size_t{0};
    });
    const std::string fileError = RestoreFile(state, file);
    const std::string folderError = RestoreFolder(state, asset);
    SetWriteFaultHook(nullptr);
    // rfind at position 0 tests that the message starts with this prefix.
    EXPECT_EQ(fileError.rfind("Unable to restore " + file + ": ", 0), 0u) << fileError;
    EXPECT_EQ(folderError.rfind("Unable to restore " + asset + ": ", 0), 0u) << folderError;
    // Only the two wanted backups remain: each restore took back the backup of the present state
    // it had made.
    EXPECT_EQ(BackupNames().size(), 2u);
    EXPECT_EQ(ReadBytes(file), "current");
    EXPECT_EQ(ReadBytes(asset + "/config.txt"), "current");
    EXPECT_TRUE(bus.sent.empty());

    // With room again.
    clock.Set(2011, 3, 4, 5, 6, 9);
    ASSERT_EQ(RestoreFile(state, file), "");
    ASSERT_EQ(RestoreFolder(state, asset), "");
    EXPECT_EQ(ReadBytes(file), "wanted");
    EXPECT_EQ(ReadBytes(asset + "/config.txt"), "wanted");
}

#ifndef _WIN32
// Runs `scenario` as a user whom permission bits bind (they do not stop root): directly for an
// ordinary user; for root in a child process that has become "nobody" and owns `tree`. Returns what
// the scenario found wrong (empty: nothing), or nothing when the machine gives no such user.
std::optional<std::string> AsOrdinaryUser(const std::string& tree, const std::function<std::string()>& scenario) {
    // Any user but root is already bound by the bits, so the scenario runs in this process.
    if (geteuid() != 0) return scenario();
    const passwd* nobody = getpwnam("nobody");
    // No "nobody", or one mapped to uid 0, means no bound user: the result is nullopt and the
    // callers skip.
    if (!nobody || nobody->pw_uid == 0) return std::nullopt;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    namespace fs = std::filesystem;
    // lchown changes the owner of links themselves rather than their targets, so no change reaches
    // outside the tree.
    if (lchown(tree.c_str(), uid, gid) != 0) return std::nullopt;
    for (const auto& e : fs::recursive_directory_iterator(tree))
        if (lchown(e.path().c_str(), uid, gid) != 0) return std::nullopt;
    // The child's result cannot reach the parent's memory, so it travels back as text through this
    // pipe.
    int channel[2];
    if (pipe(channel) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        close(channel[0]);
        std::string found = "\x01";  // no such user here
        // Drops extra groups, then the gid before the uid, because after setuid the process can no
        // longer change its gid. access confirms the new user may enter and write the tree.
        if (setgroups(0, nullptr) == 0 && setgid(gid) == 0 && setuid(uid) == 0 && access(tree.c_str(), W_OK | X_OK) == 0)
            found = scenario();
        // _exit skips the exit handlers and stream flushes copied from the parent, which would
        // otherwise run a second time in the child.
        if (write(channel[1], found.data(), found.size()) < 0) _exit(2);
        _exit(0);
    }
    // Closing the write end here lets read return 0 once the child exits; otherwise the loop would
    // wait forever.
    close(channel[1]);
    std::string found;
    char buffer[512];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) found.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A crash, or exit code 2 from a failed write to the pipe, leaves no result to read.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the scenario's process failed";
    // The child's marker: it could not become the bound user, so the scenario never ran.
    if (found == "\x01") return std::nullopt;
    return found;
}

// Copies of read-only media hold read-only folders: the state a restore replaces still goes, and no
// second asset with the same KUID is left beside the restored one.
TEST_F(Backups, ARestoreRemovesReplacedReadOnlyFolders) {
    namespace fs = std::filesystem;
    const std::string asset = dir / "asset";
    WriteBytes(asset + "/config.txt", "v1");
    WriteBytes(asset + "/cd/tex.tga", "t");
    ASSERT_EQ(BackupFolder(state, asset), "");
    WriteBytes(asset + "/config.txt", "v2");
    clock.Set(2011, 3, 4, 5, 6, 8);
    const auto found = AsOrdinaryUser(dir.Path(), [&]() -> std::string {
        // Makes asset/cd read-only for everyone, so its entries cannot be removed unless the
        // restore first opens it.
        fs::permissions(NativePath(asset + "/cd"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                       fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        if (std::string error = RestoreFolder(state, asset); !error.empty()) return error;
        if (ReadBytes(asset + "/config.txt") != "v1") return "not restored";
        std::vector<std::string> left;
        ListEntries(dir / "*", left);
        std::string names;
        for (const auto& l : left) names += ExtractFileName(l) + " ";
        // Only the asset and the backup folder may remain; the replaced state, read-only folder
        // and all, must be gone.
        return names == "asset backup " ? std::string() : "left beside it: " + names;
    });
    if (!found) GTEST_SKIP() << "no user here whom permission bits bind (running as root without \"nobody\")";
    EXPECT_EQ(*found, "");
}

// A backup and its restore give back every file and folder as it stood: a read-only file stays
// read-only, a script keeps its execute bit, a private file is private in the backup folder too, a
// read-only folder comes back whole, and each keeps its modification time. Returns what differed.
std::string ModesAndTimesRoundTrip(TProgramState& state, test::FakeClock& clock, const std::string& asset,
                                   const std::string& backupFolder) {
    namespace fs = std::filesystem;
    using fs::perms;
    // A path below the asset (empty for the asset folder itself), the exact mode it gets, and how
    // many hours before `base` its modification time is set.
    struct Entry {
        std::string name;
        perms mode;
        int hoursOld;
    };
    const std::vector<Entry> entries = {
        {"config.txt", perms::owner_read | perms::group_read | perms::others_read, 50},
        {"run.sh", perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec, 40},
        {"private.txt", perms::owner_read | perms::owner_write, 30},
        {"locked/inside.tga", perms::owner_read | perms::owner_write | perms::group_read | perms::others_read, 20},
        // Folders last: what is written into a folder moves its time.
        {"locked", perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec | perms::others_read |
                       perms::others_exec, 10},
        {"", perms::owner_all | perms::group_read | perms::group_exec, 5},
    };
    clock.Set(2011, 3, 4, 5, 6, 7);
    // The base is 123456789 ns off a whole second, so rounding times to seconds anywhere shows up
    // as a difference.
    const auto base = fs::file_time_type::clock::now() - std::chrono::nanoseconds(123456789);
    auto pathOf = [](const std::string& root, const std::string& name) { return fs::path(name.empty() ? root : root + "/" + name); };
    // Only names with a '.' are files; writing them creates locked/ as well.
    for (const Entry& e : entries)
        if (e.name.find('.') != std::string::npos) WriteBytes(asset + "/" + e.name, "bytes of " + e.name);
    // Times and modes are set in list order. Folders come last so later writes do not move their
    // times, and changing a mode leaves the modification time alone.
    for (const Entry& e : entries) {
        fs::last_write_time(pathOf(asset, e.name), base - std::chrono::hours(e.hoursOld));
        fs::permissions(pathOf(asset, e.name), e.mode, fs::perm_options::replace);
    }
    // For each entry under `root`, reports a mode or a time that differs from the wanted one,
    // labelled with `where`.
    auto differences = [&](const std::string& root, const std::string& where) {
        std::string found;
        for (const Entry& e : entries) {
            std::error_code ec;
            const fs::path p = pathOf(root, e.name);
            // Only the bits within perms::mask are compared; an error reading the status also
            // counts as a difference.
            const perms mode = fs::status(p, ec).permissions() & perms::mask;
            if (ec || mode != e.mode) found += where + " " + e.name + ": mode " + std::to_string(static_cast<int>(mode)) + "\n";
            if (fs::last_write_time(p, ec) != base - std::chrono::hours(e.hoursOld))
                found += where + " " + e.name + ": time differs\n";
        }
        return found;
    };
    if (std::string error = BackupFolder(state, asset); !error.empty()) return error;
    std::vector<std::string> backups;
    // The true argument lists folders only. This finds the one folder backup, because the file
    // backup is made after this check.
    ListEntriesOfKind(JoinPath(backupFolder, "*"), backups, true);
    if (backups.size() != 1) return "expected one folder backup, found " + std::to_string(backups.size());
    std::string found = differences(backups[0], "backup");
    // Backs up private.txt on its own as well, so the file restore below has a backup to use.
    if (std::string error = BackupFile(state, asset + "/private.txt"); !error.empty()) return error;

    // Everything opened up and rewritten since.
    for (const Entry& e : entries) fs::permissions(pathOf(asset, e.name), perms::owner_all, fs::perm_options::replace);
    for (const Entry& e : entries)
        if (e.name.find('.') != std::string::npos) WriteBytes(asset + "/" + e.name, "changed");
    clock.Set(2011, 3, 4, 5, 6, 20);
    if (std::string error = RestoreFile(state, asset + "/private.txt"); !error.empty()) return found + error;
    std::error_code ec;
    if ((fs::status(asset + "/private.txt", ec).permissions() & perms::mask) != (perms::owner_read | perms::owner_write) ||
        ReadBytes(asset + "/private.txt") != "bytes of private.txt")
        found += "restored file: mode or content differs\n";
    clock.Set(2011, 3, 4, 5, 6, 30);
    if (std::string error = RestoreFolder(state, asset); !error.empty()) return found + error;
    found += differences(asset, "restored");
    if (ReadBytes(asset + "/locked/inside.tga") != "bytes of locked/inside.tga") found += "restored content differs\n";
    // Open again for the clean-up: permission bits bind the ordinary user that may run this.
    for (const auto& e : fs::recursive_directory_iterator(fs::path(backupFolder).parent_path()))
        if (e.is_directory()) fs::permissions(e.path(), perms::owner_all, fs::perm_options::add, ec);
    return found;
}

// Runs the round trip as the present user, then as a bound user, with the asset "bound" and its
// own backup folder.
TEST_F(Backups, BackupAndRestoreKeepModesAndTimes) {
    EXPECT_EQ(ModesAndTimesRoundTrip(state, clock, dir / "asset", dir / "backup"), "");
    // Where permission bits bind (an ordinary user), the read-only folder is still copied whole, and the
    // restore still replaces a state that holds one.
    const auto found = AsOrdinaryUser(dir.Path(), [&] {
        // Points the backup path setting at backup2, so the first run's backups do not break the
        // check for exactly one folder backup.
        state.Settings().WriteString("Paths", "Backup", dir / "backup2");
        return ModesAndTimesRoundTrip(state, clock, dir / "bound", dir / "backup2");
    });
    if (!found) GTEST_SKIP() << "no user here whom permission bits bind (running as root without \"nobody\")";
    EXPECT_EQ(*found, "");
}
#endif

// What still cannot go is named: the user must delete it, or the list shows a second asset.
TEST_F(Backups, AReplacedStateThatCannotGoIsNamed) {
    const std::string asset = dir / "asset";
    WriteBytes(asset + "/config.txt", "v1");
    ASSERT_EQ(BackupFolder(state, asset), "");
    WriteBytes(asset + "/config.txt", "v2");
    WriteBytes(asset + "/locked/tex.tga", "t");
    clock.Set(2011, 3, 4, 5, 6, 8);
    const std::string aside = dir / "asset.kvold";
    // The guard refuses every path under asset.kvold/locked, so removing the replaced state moved
    // aside to asset.kvold fails there.
    SetFileGuard([&aside](const std::string& path) { return path.rfind(aside + "/locked", 0) != 0; });
    const std::string message = RestoreFolder(state, asset);
    SetFileGuard(nullptr);
    // The message starts "Unable to delete <aside>," and names what is left. The restore itself
    // took place and sent both commands.
    EXPECT_EQ(message.rfind("Unable to delete " + aside + ", ", 0), 0u) << message;
    EXPECT_EQ(ReadBytes(asset + "/config.txt"), "v1");
    EXPECT_EQ(ReadBytes(aside + "/locked/tex.tga"), "t");
    EXPECT_EQ(bus.sent, (std::vector<std::pair<int, std::string>>{{233, ""}, {201, ""}}));
}

// Backing up dir itself would put dir/backup inside the source, so the call is refused and nothing
// is copied into it.
TEST_F(Backups, BackupFolderInsideTheSourceIsRefused) {
    WriteBytes(dir / "x.txt", "x");
    EXPECT_NE(BackupFolder(state, dir.Path()), "");
    EXPECT_FALSE(DirectoryExists(dir / "backup/x"));
}

TEST_F(Backups, StampsAreReadWithSixtyFourBits) {
    const DateTime today = DateTime::FromDate(2026, 12, 9);
    // 20110304050607 is about 2×10^13, far beyond 32 bits, which is why the stamp must be read
    // with 64.
    const auto d = StampToDate("20110304050607", today);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->year, 2011);
    EXPECT_EQ(d->month, 3);
    EXPECT_EQ(d->day, 4);
    EXPECT_EQ(StampToDate("Kelvarn", today)->year, 2026);  // no number: today
    EXPECT_FALSE(StampToDate("20111340", today));          // month 13: skipped, not fatal
}

// The clock stands at 20 March; items older than the days kept go, the rest stay.
TEST_F(Backups, PurgeRules) {
    clock.Set(2011, 3, 20, 12, 0, 0);
    const std::string b = dir / "backup/";
    const std::string P = "\xC2\xB6";
    WriteBytes(b + "undo0.kv$", "");
    WriteBytes(b + "20110301000000" + P + "x" + P + "old.txt", "");    // 19 days
    WriteBytes(b + "20110318000000" + P + "x" + P + "young.txt", "");  // 2 days
    // The '/' after the folder piece makes a folder holding `placeholder`; it goes whole, with its
    // stamp of 1 March.
    WriteBytes(b + "20110301000000" + P + "x" + P + "/placeholder", "");
    ForceDirectories(b + "20110302000000" + P + "y" + P);  // an old folder backup
    WriteBytes(b + "Kelvarn(20110301).ini", "");
    WriteBytes(b + "Kelvarn(20110319).ini", "");
    WriteBytes(b + "notes.txt", "");  // no stamp: dated today, kept
    WriteBytes(dir / "log/Kelvarn.log", "");
    WriteBytes(dir / "log/other.log", "");
    WriteBytes(dir / "log/Kelvarn(20110301).log", "");
    WriteBytes(dir / "log/Kelvarn(20110320).log", "");
    WriteBytes(dir / "log/keep.txt", "");

    // young.txt (2 days) and the settings copy of 19 March stay. undo0.kv$ and everything stamped
    // 1 or 2 March go.
    CleanOldBackups(state);

    std::vector<std::string> left = BackupNames();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"20110318000000" + P + "x" + P + "young.txt", "Kelvarn(20110319).ini",
                                              "notes.txt"}));
    std::vector<std::string> logs;
    ListEntries(dir / "log/*.*", logs);
    for (auto& l : logs) l = ExtractFileName(l);
    // In the log folder only keep.txt and today's dated log remain; the undated Kelvarn.log and
    // other.log go as well.
    EXPECT_EQ(logs, (std::vector<std::string>{"keep.txt", "Kelvarn(20110320).log"}));
}

// With KeepBackups at 0, dated backups stay however old they are; only the undo snapshot and logs
// dated before today go.
TEST_F(Backups, KeepZeroPurgesOnlySnapshotsAndDayOldLogs) {
    state.Settings().WriteString("Paths", "KeepBackups", "0");
    clock.Set(2011, 3, 20, 12, 0, 0);
    const std::string P = "\xC2\xB6";
    WriteBytes(dir / "backup/undo3.kv$", "");
    WriteBytes(dir / "backup/20100101000000" + P + "x" + P + "a.txt", "");
    WriteBytes(dir / "backup/Kelvarn(20100101).ini", "");
    WriteBytes(dir / "log/Kelvarn(20110319).log", "");
    WriteBytes(dir / "log/Kelvarn(20110320).log", "");
    CleanOldBackups(state);
    // The stamped file backup and the 2010 settings copy both stay, despite their age.
    EXPECT_EQ(BackupNames().size(), 2u);
    EXPECT_FALSE(FileExists(dir / "backup/undo3.kv$"));
    EXPECT_FALSE(FileExists(dir / "log/Kelvarn(20110319).log"));
    EXPECT_TRUE(FileExists(dir / "log/Kelvarn(20110320).log"));
}

}  // namespace
}  // namespace kelvarn
