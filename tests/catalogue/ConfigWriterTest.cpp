/*
 * Tests how configs are written back out. Most cases load text through the reader into an outline
 * document, or build a node directly, optionally edit it, and compare the written bytes with an
 * exact expected layout. Written is the shared path: a fresh ConfigTestBed and document per call,
 * LoadText, an optional edit, then ConfigFileText. The other tests save to files in the bed's
 * folder and check round-trip stability, encodings, backups of dropped comment lines, undo
 * clearing and the messages sent on a save. Each write-fault hook is set just before one
 * SaveConfig call and cleared just after it, so the fault touches only that call.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/ConfigReader.h"
#include "catalogue/ConfigWriter.h"
#include "catalogue/OutlineDocument.h"
#include "ConfigTestSupport.h"
#include "shell/Files.h"
#include "shell/Strings.h"

namespace kelvarn {
namespace {

using test::ConfigTestBed;
using test::LoadText;

// Blanks for building expected layouts: values start in column 43, so a name of n characters at
// top level is followed by Pad(42 - n), e.g. "kind" + Pad(38).
std::string Pad(std::size_t n) { return std::string(n, ' '); }

// The written text of a config read from `text`.
std::string Written(std::string_view text, const std::function<void(TOutlineDocument&)>& edit = {}) {
    // A new bed and document for each call, so no edit, flag or undo state of one case reaches the
    // next.
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, text);
    if (edit) edit(doc);
    return doc.ConfigFileText();
}

// Each expected text shows the writer's rules: CRLF line ends, two blanks of indent per level,
// "name {" on one line with its closing brace at the parent's indent, and a value padded to column
// 43 unless the name already passes it, as the 40-character name at level 3 (4 + 40 = 44
// characters) does, which then gets a single blank.
TEST(ConfigWriter, Layout) {
    const std::string name40(40, 'n');
    const struct {
        const char* what;
        std::string text;
        std::function<void(TOutlineDocument&)> edit;
        std::string written;
    } cases[] = {
        {"value in column 43", "kind x\nabcdefghij 12\n", {}, "kind" + Pad(38) + "x\r\nabcdefghij" + Pad(32) + "12\r\n"},
        {"long name at level 3", "kind x\na\n{\nb\n{\n" + name40 + " 1\n}\n}\n", {},
         "kind" + Pad(38) + "x\r\na {\r\n  b {\r\n    " + name40 + " 1\r\n  }\r\n}\r\n"},
        {"empty value", "kind x\nsolo 1\n",
         [](TOutlineDocument& d) {
             // A tag without a value, as no edit now makes one (an edit stores the empty text it reads back as).
             d.DeleteByPath("solo", false);
             // Reinserted at the same place with no value, so the expected line is the bare name
             // with no padding after it.
             d.InsertNode(d.Root(), 1, "solo", false);
         },
         "kind" + Pad(38) + "x\r\nsolo\r\n"},
        {"empty container", "kind x\nbox\n{\n  sub\n  {\n  }\n}\n", {},
         "kind" + Pad(38) + "x\r\nbox {\r\n  sub {\r\n  }\r\n}\r\n"},
        {"two line joins", "kind x\nd \"one\ntwo\nthree\"\n", {},
         "kind" + Pad(38) + "x\r\nd" + Pad(41) + "\"one\r\ntwo\r\nthree\"\r\n"},
        {"closing lines at the end", "kind x\na {\nb {\nc {\nd 1\n}\n}\n}\n", {},
         "kind" + Pad(38) + "x\r\na {\r\n  b {\r\n    c {\r\n      d" + Pad(35) + "1\r\n    }\r\n  }\r\n}\r\n"},
        {"comments left out", "kind x\n;gone 1\nkept 1\n",
         [](TOutlineDocument& d) { d.ToggleMark(d.FindNodeByPath("kept"), tmComment, false); },
         "kind" + Pad(38) + "x\r\n"},
        {"names as written", "Kind x\nMeshTable\n{\n  Mesh \"a\"\n}\n", {},
         "Kind" + Pad(38) + "x\r\nMeshTable {\r\n  Mesh" + Pad(36) + "\"a\"\r\n}\r\n"},
        {"comment-marked container with an unmarked child", "kind x\nbox\n{\n  in 1\n}\nafter 1\n",
         [](TOutlineDocument& d) {
             // Marking the box marks it as a comment; its child's comment flag is then cleared
             // with a mask of nfComment, yet the expected text drops the whole box: a
             // comment-marked container takes its children with it.
             d.ToggleMark(d.FindNodeByPath("box"), tmComment, false);
             d.SetNodeFlags(d.FindNodeByPath("box\\in"), 0, nfComment);
         },
         "kind" + Pad(38) + "x\r\nafter" + Pad(37) + "1\r\n"},
        {"container whose children are all comments", "kind x\nbox\n{\n  ;in 1\n}\nafter 1\n", {},
         "kind" + Pad(38) + "x\r\nbox {\r\n}\r\nafter" + Pad(37) + "1\r\n"},
        {"a pilcrow outside a joined text stays", "kind x\nv a\xC2\xB6" "b\nq \"a\" \xC2\xB6\n", {},
         "kind" + Pad(38) + "x\r\nv" + Pad(41) + "a\xC2\xB6" "b\r\nq" + Pad(41) + "\"a\" \xC2\xB6\r\n"},
    };
    // Every case runs through Written, so each starts from a freshly loaded document.
    for (const auto& c : cases) EXPECT_EQ(Written(c.text, c.edit), c.written) << c.what;
}

// Copies of the fixtures: load, save, load, save. The first save settles the layout; the second
// must give the same bytes and the same tree.
TEST(ConfigWriter, FixturesRoundTripStably) {
    // Every entry of the fixture folder is treated as an asset folder holding a config.txt.
    const std::filesystem::path fixtures = std::filesystem::path(KELVARN_TEST_DATA) / "config";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fixtures)) {
        ConfigTestBed bed;
        // Work on a copy in the bed, so the saves never touch the fixture itself.
        const std::string folder = bed.dir / entry.path().filename().string();
        std::filesystem::copy(entry.path(), folder);
        TOutlineDocument doc(bed.state);
        ASSERT_EQ(doc.LoadConfig(folder), "") << folder;
        const std::string file = doc.ConfigFile();
        // A fixture with comment lines is saved without them, after a backup; the save says so.
        const std::string saved = doc.SaveConfig(folder + "\\config.txt", true);
        // A save with dropped comment lines returns a note rather than an empty string, so only
        // IsSaveFailure decides whether it failed.
        ASSERT_FALSE(IsSaveFailure(saved)) << saved;
        // A fixture counts as having comment lines when a line after the first begins with ";".
        const bool comments = ContainsStr(test::ReadBytes(entry.path().string() + "/config.txt"), "\n;");
        EXPECT_EQ(ContainsStr(saved, "comment line"), comments) << folder;
        const std::string first = test::ReadBytes(file);
        const std::vector<std::string> rows = test::Rows(doc.Root());
        // The second save must be silent: the first already dropped the comments, so there is
        // nothing left to report or back up.
        ASSERT_EQ(doc.SaveConfig(folder + "\\config.txt", true), "") << folder;
        EXPECT_EQ(test::ReadBytes(file), first) << folder;
        EXPECT_EQ(test::Rows(doc.Root()), rows) << folder;
        // Exactly one entry in the folder: no temporary or backup file is left beside the config.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
            << "one file, written in place: " << folder;
        ++checked;
    }
    // At least seven fixtures must be found, so an empty or moved fixture folder fails rather than
    // passing with nothing checked.
    EXPECT_GE(checked, 7);
}

// Each encoding keeps its own bytes for the same characters: é stays the single byte \xE9 in
// Windows-1252 and two bytes in UTF-8, and a leading mark stays in front.
TEST(ConfigWriter, EncodingsSurvive) {
    const struct {
        const char* what;
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"Windows-1252", "kind x\nname \"caf\xE9\"\n", "kind" + Pad(38) + "x\r\nname" + Pad(38) + "\"caf\xE9\"\r\n"},
        {"UTF-8", "kind x\nname \"sch\xC3\xB6n\"\n", "kind" + Pad(38) + "x\r\nname" + Pad(38) + "\"sch\xC3\xB6n\"\r\n"},
        {"UTF-8 with a mark", "\xEF\xBB\xBFkind x\n", "\xEF\xBB\xBFkind" + Pad(38) + "x\r\n"},
    };
    for (const auto& c : cases) {
        ConfigTestBed bed;
        TOutlineDocument doc(bed.state);
        const std::string folder = bed.Asset("a", c.bytes);
        ASSERT_EQ(doc.LoadConfig(folder), "");
        ASSERT_EQ(doc.SaveConfig(folder + "\\config.txt", false), "");
        EXPECT_EQ(test::ReadBytes(folder + "/config.txt"), c.expected) << c.what;
    }
}

// What is written must read back as the same text, whatever the encoding the file came in.
TEST(ConfigWriter, EncodingThatReadsBack) {
    // The node is made directly rather than read, so the target encoding is chosen per case
    // instead of coming from a file.
    const struct {
        const char* what;
        std::string text;  // of the one node
        TextEncoding encoding;
        std::string bytes;
    } cases[] = {
        {"Latin text stays Windows-1252", "v caf\xC3\xA9", TextEncoding::Windows1252, "v" + Pad(41) + "caf\xE9\r\n"},
        {"ASCII", "kind x", TextEncoding::Windows1252, "kind" + Pad(38) + "x\r\n"},
        {"Windows-1252 bytes that look like UTF-8", "v \xC3\x83\xC2\xA9", TextEncoding::Windows1252,
         "v" + Pad(41) + "\xC3\x83\xC2\xA9\r\n"},
        {"Windows-1252 bytes that look like a mark", "\xC3\xAF\xC2\xBB\xC2\xBFx \xC3\xA9", TextEncoding::Windows1252,
         "\xC3\xAF\xC2\xBB\xC2\xBFx" + Pad(38) + "\xC3\xA9\r\n"},
        {"a character Windows-1252 lacks", "v \xE2\x82\xAC \xE2\x84\xA2 \xC5\x81", TextEncoding::Windows1252,
         "v" + Pad(41) + "\xE2\x82\xAC \xE2\x84\xA2 \xC5\x81\r\n"},
        {"UTF-8 text beginning with a mark", "\xEF\xBB\xBFx 1", TextEncoding::Utf8,
         "\xEF\xBB\xBF\xEF\xBB\xBFx" + Pad(40) + "1\r\n"},
        {"UTF-8 with a mark", "x 1", TextEncoding::Utf8Bom, "\xEF\xBB\xBFx" + Pad(41) + "1\r\n"},
        {"UTF-16", "x \xC3\xA9", TextEncoding::Utf16Le,
         "\xFF\xFE" + Utf8ToUtf16("x" + Pad(41) + "\xC3\xA9\r\n", false)},
    };
    for (const auto& c : cases) {
        // The root carries the name the reader gives its frame, and the one node appended is what
        // Child(0) returns after reading back.
        TOutlineNode root("config.txt");
        TOutlineBuilder::Append(root, c.text, 0, false);
        const std::string bytes = WriteConfigBytes(&root, c.encoding, false);
        EXPECT_EQ(bytes, c.bytes) << c.what;
        TConfigReader reader;
        ASSERT_TRUE(reader.LoadConfigBytes(bytes, "a")) << c.what;
        // The round trip is the rule under test: whatever bytes were chosen, reading them gives
        // the node's text back.
        EXPECT_EQ(reader.BuildTree()->Child(0)->Text(), c.text) << c.what;
    }
}

TEST(ConfigWriter, SaveClearsUndoAndTellsTheMainWindow) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    // The file is named CONFIG.TXT, while the save below is asked for config.txt.
    const std::string folder = bed.Asset("a", "kind x\n", "CONFIG.TXT");
    ASSERT_EQ(doc.LoadConfig(folder), "");
    doc.PushUndo();
    // Sets tag n to "1"; the expected file shows it written as a quoted value.
    doc.SetTagByPath("\\n", "1");
    ASSERT_EQ(doc.SaveConfig(folder + "\\config.txt", false), "");
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.CanUndo());
    EXPECT_FALSE(FileExists(doc.UndoStack().FileName(0)));
    // The last message sent after the save is kOutlineCommandStates, and exactly one ccFileSaved
    // is sent.
    EXPECT_EQ(bed.bus.sent.back().first, kOutlineCommandStates);
    EXPECT_EQ(bed.Sent(ccFileSaved), 1);
    for (const auto& [code, text] : bed.bus.sent) {
        if (code == ccFileSaved) {
            // The saved message names the file by the name it has on disc, not the name passed to
            // SaveConfig.
            EXPECT_EQ(text, folder + "\\CONFIG.TXT");
        }
    }
    EXPECT_FALSE(FileExists(folder + "/config.txt"));
    // The content lands in the existing CONFIG.TXT.
    EXPECT_EQ(test::ReadBytes(folder + "/CONFIG.TXT"), "kind" + Pad(38) + "x\r\nn" + Pad(41) + "\"1\"\r\n");
}

// Comment lines are not written. A save that would drop some the file holds keeps the file as it was
// in the backups first and says once how many lines went and where that backup is; a file without
// any is saved as before, with no backup.
TEST(ConfigWriter, CommentLinesTheFileHoldsAreKeptInABackup) {
    ConfigTestBed bed;
    // Five of these lines are comments: the hand note, the author line, and the three lines of the
    // commented box.
    const std::string original = "; made by hand\r\nkind x\r\n;author \"Old\"\r\n;box {\r\n  a 1\r\n}\r\nname \"n\"\r\n";
    const std::string folder = bed.Asset("a", original);
    TOutlineDocument doc(bed.state);
    ASSERT_EQ(doc.LoadConfig(folder), "");
    const std::string file = folder + "/config.txt";
    const std::string said = doc.SaveConfig(file, false);

    std::vector<std::string> backups;
    // Backups are looked for under program/backup in the bed, matched by names ending in
    // config.txt.
    FindFiles(bed.dir / "program/backup/*", "*config.txt", backups, false);
    ASSERT_EQ(backups.size(), 1u);
    // The backup holds the file's bytes as they were before the save, CRLF ends and comments
    // included.
    EXPECT_EQ(test::ReadBytes(backups[0]), original);
    // The commented container goes with what it holds and its closing brace: five lines.
    EXPECT_EQ(said, "." + file + " was saved without its 5 comment lines (lines beginning with \";\" are not written): "
                    "the file as it was is kept in " + backups[0]);
    // Only the uncommented tags are written, in the column layout.
    EXPECT_EQ(test::ReadBytes(file), "kind" + Pad(38) + "x\r\nname" + Pad(38) + "\"n\"\r\n");
    EXPECT_FALSE(doc.Modified());

    // Nothing left to drop: no second backup, nothing to say.
    EXPECT_EQ(doc.SaveConfig(file, false), "");
    backups.clear();
    FindFiles(bed.dir / "program/backup/*", "*config.txt", backups, false);
    EXPECT_EQ(backups.size(), 1u);

    // One line: the count says so.
    test::WriteBytes(file, "kind x\r\n;gone 1\r\n");
    // Reloading after the file was rewritten on disc, so the document sees the new comment line.
    ASSERT_EQ(doc.LoadConfig(folder), "");
    EXPECT_TRUE(ContainsStr(doc.SaveConfig(file, false), " without its 1 comment line ("));

    // A file in UTF-16 is read as the text it holds.
    const std::string wide = "\xFF\xFE" + Utf8ToUtf16("kind x\r\n; a note\r\n", false);
    // The UTF-16 file holds one comment line, which the save must still count.
    test::WriteBytes(file, wide);
    ASSERT_EQ(doc.LoadConfig(folder), "");
    EXPECT_TRUE(ContainsStr(doc.SaveConfig(file, false), " without its 1 comment line ("));
    backups.clear();
    FindFiles(bed.dir / "program/backup/*", "*config.txt", backups, false);
    bool kept = false;
    // The backup is compared with the raw UTF-16 bytes, so it is a byte copy of the file, not its
    // decoded text.
    for (const std::string& b : backups) kept |= test::ReadBytes(b) == wide;
    EXPECT_TRUE(kept);
}

// Without its backup the comment lines are not given up: the save is refused and nothing changes.
TEST(ConfigWriter, NoBackupNoSaveOfCommentLines) {
    ConfigTestBed bed;
    const std::string original = "kind x\n; keep me\n";
    const std::string folder = bed.Asset("a", original);
    TOutlineDocument doc(bed.state);
    ASSERT_EQ(doc.LoadConfig(folder), "");
    doc.PushUndo();
    doc.SetTagByPath("\\username", "After");
    const std::string backups = bed.dir / "program/backup";
    // Paths under the backup folder get 0 and every other path npos, so only the backup write is
    // disturbed.
    SetWriteFaultHook([&](const std::string& path) { return StartsWith(path, backups) ? std::size_t{0} : std::string::npos; });
    const std::string error = doc.SaveConfig(folder + "/config.txt", false);
    SetWriteFaultHook(nullptr);
    // The refused save is reported as a failure that names the comment lines, and leaves the file,
    // the modified state and the undo intact.
    EXPECT_TRUE(IsSaveFailure(error)) << error;
    EXPECT_TRUE(ContainsStr(error, "comment lines")) << error;
    EXPECT_EQ(test::ReadBytes(folder + "/config.txt"), original);
    EXPECT_TRUE(doc.Modified());
    EXPECT_TRUE(doc.CanUndo());
}

TEST(ConfigWriter, FailedSaveLosesNothing) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    const std::string original = "kind x\nusername \"Before\"\n";
    const std::string folder = bed.Asset("a", original);
    ASSERT_EQ(doc.LoadConfig(folder), "");
    doc.PushUndo();
    doc.SetTagByPath("\\username", "After");
    const std::string tree = doc.ConfigFileText();
    const auto sentBefore = bed.bus.sent.size();
    // Any path ending in config.txt gets 20 and everything else npos, so the config file's write
    // is the one faulted.
    SetWriteFaultHook([](const std::string& path) {
        return EndsWith(path, "config.txt") ? std::size_t{20} : std::string::npos;
    });
    const std::string error = doc.SaveConfig(folder + "\\config.txt", true);
    SetWriteFaultHook(nullptr);
    EXPECT_TRUE(ContainsStr(error, "config.txt")) << error;
    EXPECT_EQ(test::ReadBytes(folder + "/config.txt"), original);
    // The document's own text is unchanged by the failed save, so the edit can still be saved
    // later.
    EXPECT_EQ(doc.ConfigFileText(), tree);
    EXPECT_TRUE(doc.Modified());
    EXPECT_TRUE(doc.CanUndo());
    // The undo file is kept, unlike after a successful save.
    EXPECT_TRUE(FileExists(doc.UndoStack().FileName(0)));
    EXPECT_EQ(bed.bus.sent.size(), sentBefore);  // no 235, nothing refreshed
    // The failed write leaves no extra file in the asset folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
}

}  // namespace
}  // namespace kelvarn
