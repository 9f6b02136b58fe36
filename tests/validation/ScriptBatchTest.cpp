// Batches over the tagged assets: review, backups, saves, cancelling, and Replicate.
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "catalogue/OutlineWiring.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"

namespace kelvarn::test {
namespace {

using Lines = std::vector<std::string>;

// Byte-exact config written into every asset folder, with CRLF line ends; tests that compare a
// file before and after a batch rely on these bytes staying as written when no save happens.
constexpr std::string_view kAssetConfig = "kuid <kuid:1:100>\r\nkind \"scenery\"\r\nusername \"Shed\"\r\n";

// Test bed for batches: three assets a1, a2 and a3, all tagged and all in the unit's folder list,
// with a2 loaded in the main outline as the current asset. The main outline also carries a
// deletion-marked tag that only a batch processing every asset removes.
struct BatchBed : ScriptBed {
    std::vector<std::string> assets;
    BatchBed() {
        // Asset creates the folder and writes its config, returning the folder path; assets[0..2]
        // are a1..a3, and tests index them in that order.
        for (const char* name : {"a1", "a2", "a3"}) assets.push_back(Asset(name, kAssetConfig));
        // Both lists are filled: the host's tagged list and the unit's FolderList, which
        // RunOnTaggedAssets walks and which some tests narrow to a single folder.
        host.tagged = assets;
        unit->FolderList = assets;
        // The second asset is the current one, with a deletion-marked tag of its own.
        state.SetAssetPath(assets[1]);
        // LoadConfig returns an empty string on success.
        EXPECT_EQ(main->LoadConfig(assets[1]), "");
        // The tag is created and then flagged nfDelete, so it exists only in the outline and never
        // on disc until a save drops it.
        main->SetTagByPath("obsolete-tag", "x");
        main->SetNodeFlags(main->FindNodeByPath("obsolete-tag"), nfDelete, 0);
        // The bed starts with no pending edit, so the deletion mark alone raises no save question;
        // tests that want the question make an edit of their own.
        main->SetModified(false);
        // The setup's own notes are cleared so the log holds only what the test's batch produces.
        host.log.clear();
    }
    // Raw bytes of asset i's config, so comparisons catch any rewrite, even one that changes only
    // layout.
    std::string Config(int i) const { return ReadBytes(assets[static_cast<std::size_t>(i)] + "/config.txt"); }
    // The log file under the program folder that receives each batch's "N of M assets processed"
    // summary.
    std::string Report() const { return ReadBytes(Program() + "/log/Kelvarn(20110304).log"); }
    // Counts files in the backup folders whose name contains config.txt; for example, three saved
    // assets give 3, and an asset that was not saved adds nothing.
    int Backups() const {
        std::vector<std::string> found;
        FindFiles(Backup() + "/*", "*config.txt*", found, false);
        return static_cast<int>(found.size());
    }
    // Drops status, gauge and -info lines from the host log, leaving batch on/off, echoed
    // commands, reviews and confirm questions in the order they happened.
    Lines Told() const {
        Lines out;
        for (const std::string& line : host.log)
            if (!StartsWith(line, "status") && !StartsWith(line, "gauge") && !StartsWith(line, "-info")) out.push_back(line);
        return out;
    }
    // Runs the lines under the script name "Fix"; output lines carry that name and the script line
    // number, so "\tFix\\002: done" comes from the second line.
    void RunBatch(std::string_view script) { unit->RunOnTaggedAssets("Fix", SplitLines(script)); }
};

// Three accepts: each asset runs the script, is reviewed, backed up and saved, and the report
// counts all three.
TEST(ScriptBatch, EveryAssetAcceptedIsSavedAfterABackup) {
    BatchBed bed;
    bed.host.answers = {"accept", "accept", "accept"};
    bed.RunBatch("-update|description|batched\n-info|done");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ContainsStr(bed.Config(i), "description")) << i;
    // Each asset is backed up before the batch saves it; the main config, whose marks went with its
    // own asset's result, is not written again.
    EXPECT_EQ(bed.Backups(), 3);
    // Each asset runs its script and is then reviewed before the next one starts. Preview is on by
    // default, so preview=1, and last=1 marks only the third and final folder.
    EXPECT_EQ(bed.Told(), (Lines{"batch on", "-update|description|batched",
                                 "review Preview: <tmp>/a1 alert= last=0 preview=1 -> accept", "-update|description|batched",
                                 "review Preview: <tmp>/a2 alert= last=0 preview=1 -> accept", "-update|description|batched",
                                 "review Preview: <tmp>/a3 alert= last=1 preview=1 -> accept", "batch off"}));
    // The -info output of each asset comes before its Processed line, and the header counts the
    // whole folder list.
    EXPECT_EQ(bed.unit->OutputList,
              (Lines{"* Processing: 3 asset(s)", "\tFix\\002: done", "* Processed: " + bed.assets[0], "\tFix\\002: done",
                     "* Processed: " + bed.assets[1], "\tFix\\002: done", "* Processed: " + bed.assets[2]}));
    EXPECT_TRUE(ContainsStr(bed.Report(), "Fix: 3 of 3 assets processed\r\n"));
    EXPECT_TRUE(ContainsStr(bed.Report(), "\tFix\\002: done\r\n* Processed: " + bed.assets[2]));
    // The current asset's outline follows, and its deletion marks went with the last step.
    EXPECT_EQ(bed.main->GetValueByPath("description"), "batched");
    EXPECT_FALSE(bed.main->Modified());
    EXPECT_EQ(bed.main->FindNodeByPath("obsolete-tag"), nullptr);
    EXPECT_FALSE(ContainsStr(bed.Config(1), "obsolete-tag"));
    // No undo snapshots in a batch, and everything is back to normal.
    std::vector<std::string> snapshots;
    // Undo snapshots are files matching *.kv$ in the backup folders.
    FindFiles(bed.Backup() + "/*", "*.kv$", snapshots, false);
    EXPECT_TRUE(snapshots.empty());
    // The script mode of the unit and the editor, the running flag and the abort request are all
    // cleared once the batch ends.
    EXPECT_FALSE(bed.unit->ScriptMode());
    EXPECT_FALSE(bed.editor->ScriptMode);
    EXPECT_FALSE(bed.unit->Running());
    EXPECT_FALSE(bed.state.AbortRequested);
}

// Rejecting a2 leaves its bytes untouched and drops its -info line from the output; only the two
// saved assets get backups, and the summary says 2 of 3.
TEST(ScriptBatch, ARejectedAssetStaysAsItWas) {
    BatchBed bed;
    bed.host.answers = {"accept", "reject", "accept"};
    const std::string before = bed.Config(1);
    bed.RunBatch("-update|description|batched\n-info|done");
    EXPECT_EQ(bed.Config(1), before);
    EXPECT_TRUE(ContainsStr(bed.Config(2), "description"));
    EXPECT_EQ(bed.unit->OutputList,
              (Lines{"* Processing: 3 asset(s)", "\tFix\\002: done", "* Processed: " + bed.assets[0],
                     "* Cancelled: " + bed.assets[1], "\tFix\\002: done", "* Processed: " + bed.assets[2]}));
    // Not every asset was processed: the main config keeps its marks and is not saved.
    EXPECT_NE(bed.main->FindNodeByPath("obsolete-tag"), nullptr);
    EXPECT_EQ(bed.Backups(), 2);
    EXPECT_TRUE(ContainsStr(bed.Report(), "Fix: 2 of 3 assets processed"));
}

// An abort answer at a2's review ends the batch at once: a3 is never run, no "Cancel Script Run?"
// question is asked, and the abort flag is cleared afterwards.
TEST(ScriptBatch, AbortEndsTheBatchWithoutAsking) {
    BatchBed bed;
    bed.host.answers = {"accept", "abort"};
    const std::string before = bed.Config(2);
    bed.RunBatch("-update|description|batched");
    EXPECT_EQ(bed.Config(2), before);
    EXPECT_EQ(bed.unit->OutputList, (Lines{"* Processing: 3 asset(s)", "* Processed: " + bed.assets[0],
                                           "* Cancelled: " + bed.assets[1], "* Batch Operation Cancelled"}));
    for (const std::string& line : bed.host.log) EXPECT_FALSE(StartsWith(line, "confirm")) << line;
    EXPECT_FALSE(bed.state.AbortRequested);
}

// Both answers are tried. The first host poll raises the abort flag, and the host answers are used
// in order: review, confirm, then the remaining reviews. Yes ends the batch; no carries on through
// a3. Either way the question is asked exactly once.
TEST(ScriptBatch, EscapeAsksWhetherToCancel) {
    for (const char* answer : {"yes", "no"}) {
        BatchBed bed;
        bed.host.onPoll = [&](int poll) {
            if (poll == 1) bed.state.AbortRequested = true;
        };
        bed.host.answers = {"accept", answer, "accept", "accept"};
        bed.RunBatch("-info|x");
        const bool cancelled = std::string(answer) == "yes";
        EXPECT_EQ(ContainsStr(bed.Config(1), "batched"), false);
        EXPECT_EQ(bed.unit->OutputList.back(), cancelled ? "* Batch Operation Cancelled" : "* Processed: " + bed.assets[2]);
        EXPECT_EQ(std::count(bed.host.log.begin(), bed.host.log.end(), std::string("confirm Cancel Script Run? -> ") + answer), 1);
    }
}

// An abort flag already raised before the batch is cleared at its start: no question is asked, and
// all three assets are processed.
TEST(ScriptBatch, AnEarlierEscapeIsForgotten) {
    BatchBed bed;
    bed.state.AbortRequested = true;
    bed.RunBatch("-info|x");
    for (const std::string& line : bed.host.log) EXPECT_FALSE(StartsWith(line, "confirm")) << line;
    EXPECT_EQ(bed.unit->OutputList.back(), "* Processed: " + bed.assets[2]);
}

// bin/replicate.txt supplies the alert text shown at review. Answering "accept nopreview" turns
// off the review for the rest of the batch, so only one review line appears, yet a3 is still
// processed.
TEST(ScriptBatch, ReviewNoteAndPreview) {
    BatchBed bed;
    WriteBytes(bed.Program() + "/bin/replicate.txt", "Check the result.\r\nThen decide.\r\n");
    bed.host.answers = {"accept nopreview"};
    bed.RunBatch("-info|x");
    EXPECT_EQ(bed.Told(), (Lines{"batch on", "review Preview: <tmp>/a1 alert=Check the result.\r\nThen decide.\r\n last=0 preview=1 -> accept nopreview",
                                 "batch off"}));
    EXPECT_EQ(bed.unit->OutputList.back(), "* Processed: " + bed.assets[2]);

    BatchBed quiet;
    // With the Preview setting off there is no review at all: each asset just echoes its command
    // and is saved.
    WriteSettingBool(quiet.state.Settings(), keys::Preview, false);
    quiet.RunBatch("-update|description|batched");
    EXPECT_EQ(quiet.Told(), (Lines{"batch on", "-update|description|batched", "-update|description|batched",
                                   "-update|description|batched", "batch off"}));
    EXPECT_TRUE(ContainsStr(quiet.Config(0), "batched"));
}

// a1 has no config, and a3's config has unclosed blocks. Each becomes a tab-indented reason
// followed by a Cancelled line, a1's file is not recreated, a3's bytes stay as they were, and only
// a2 is backed up.
TEST(ScriptBatch, AFolderWhoseConfigCannotBeLoadedIsLeftAlone) {
    BatchBed bed;
    DeleteFilePath(bed.assets[0] + "/config.txt");
    const std::string broken = "kind \"scenery\"\r\nmesh-table {\r\n  default {\r\n";
    WriteBytes(bed.assets[2] + "/config.txt", broken);
    bed.RunBatch("-update|description|batched");
    EXPECT_FALSE(FileExists(bed.assets[0] + "/config.txt"));
    EXPECT_EQ(bed.Config(2), broken);
    // Six lines: the header, then a1's reason and Cancelled line, a2's Processed line, then a3's
    // reason and Cancelled line.
    ASSERT_EQ(bed.unit->OutputList.size(), 6u);
    EXPECT_EQ(bed.unit->OutputList[1], "\tInvalid asset or config.txt has been deleted");
    EXPECT_EQ(bed.unit->OutputList[2], "* Cancelled: " + bed.assets[0]);
    EXPECT_EQ(bed.unit->OutputList[3], "* Processed: " + bed.assets[1]);
    EXPECT_TRUE(StartsWith(bed.unit->OutputList[4], "\t")) << bed.unit->OutputList[4];
    EXPECT_EQ(bed.unit->OutputList[5], "* Cancelled: " + bed.assets[2]);
    EXPECT_EQ(bed.Backups(), 1);
}

TEST(ScriptBatch, NoSaveWithoutItsBackup) {
    BatchBed bed;
    const std::string before = bed.Config(0);
    const std::string backups = bed.Backup();
    // The hook returns 0 for any path under the backup folder and npos for every other path, so
    // backups fail while other writes go through. It is reset afterwards because it is set
    // globally.
    SetWriteFaultHook([&](const std::string& path) { return StartsWith(path, backups) ? std::size_t{0} : std::string::npos; });
    bed.RunBatch("-update|description|batched");
    SetWriteFaultHook(nullptr);
    // Without its backup, a1 is not saved and is reported cancelled with a reason.
    EXPECT_EQ(bed.Config(0), before);
    EXPECT_EQ(bed.unit->OutputList[2], "* Cancelled: " + bed.assets[0]);
    EXPECT_TRUE(StartsWith(bed.unit->OutputList[1], "\t")) << bed.unit->OutputList[1];
}

// Narrowed to a1 alone. Inside a batch the -ifquery puts no question in the log, and its block
// still runs. -messagebox and -sort add no log line and no output, so the output is the header,
// one -info line and the Processed line.
TEST(ScriptBatch, CommandsSeeTheBatch) {
    BatchBed bed;
    bed.unit->FolderList = {bed.assets[0]};
    bed.RunBatch("-ifquery|config.txt\\kind=scenery|Ask?\n-info|in batch\n-endif\n-messagebox|x\n-sort");
    EXPECT_EQ(bed.Told(), (Lines{"batch on", "review Preview: <tmp>/a1 alert= last=1 preview=1 -> accept", "batch off"}));
    EXPECT_EQ(bed.unit->OutputList[1], "\tFix\\002: in batch");
    EXPECT_EQ(bed.unit->OutputList.size(), 3u);
}

// The handler registered under 17 records which outline and folder a call sees; the script's first
// line reaches it, as Told()[1] shows.
TEST(ScriptBatch, ContextIsTheEditorAndTheBatchFolder) {
    BatchBed bed;
    bed.unit->FolderList = {bed.assets[2]};
    WriteBytes(bed.assets[2] + "/Only.Here", "");
    bed.unit->Commands().Register(17, [&](ScriptCall& c) {
        // c.config is compared against the editor outline, and the folder is the batch's folder,
        // not the current asset's folder.
        bed.host.Note("context " + std::string(c.config == bed.editor.get() ? "editor " : "main ") + c.assetFolder);
        return std::string();
    });
    bed.RunBatch("-expand\n-if|(exists)only.here\n-info|found\n-endif");
    EXPECT_EQ(bed.Told()[1], "context editor <tmp>/a3");
    EXPECT_EQ(bed.unit->OutputList[1], "\tFix\\003: found");
}

// Three tags are flagged nfTagged, but only description yields an Update line, and the untagged
// category-class yields none. The deletion mark yields a Delete line. The value with ^, %, | and ;
// passes through unchanged.
TEST(ScriptBatch, ReplicateSendsTheMarkedTagsLiterally) {
    BatchBed bed;
    TOutlineDocument& main = *bed.main;
    main.SetTagByPath("description", "a ^1 %p% |;x");
    main.SetTagByPath("category-class", "BIN");
    for (const char* path : {"kuid", "username", "description"}) main.SetNodeFlags(main.FindNodeByPath(path), nfTagged, 0);
    EXPECT_EQ(bed.unit->ReplicateLines(),
              (Lines{"-Delete|config.txt\\obsolete-tag", "-Update|config.txt\\description|a ^1 %p% |;x"}));
    bed.host.answers = {"accept", "accept", "accept"};
    bed.unit->ReplicateToTaggedAssets();
    const Lines told = bed.Told();
    // Replicate's sent lines are echoed in lower case with a "*" after the command name, and the
    // report names the batch "Replicate".
    EXPECT_EQ(told[0], "tagged 0");
    EXPECT_EQ(told[2], "-delete*|config.txt\\obsolete-tag");
    EXPECT_EQ(told[3], "-update*|config.txt\\description|a ^1 %p% |;x");
    EXPECT_TRUE(ContainsStr(bed.Config(0), "a ^1 %p% |;x"));
    EXPECT_TRUE(ContainsStr(bed.Report(), "Replicate: 3 of 3 assets processed"));
}

// The script is chosen through the host's ask prompt. After the batch the undo snapshot pushed
// beforehand is gone, and output and report use the file's base name "Tidy Up".
TEST(ScriptBatch, ScriptOnTaggedAssets) {
    BatchBed bed;
    bed.main->PushUndo();
    bed.WriteScript("Tidy Up", "-info|tidy");
    bed.host.answers = {bed.Scripts() + "/Tidy Up.kvm"};
    bed.unit->RunScriptOnTaggedAssets();
    // The script is asked for first; the tagged folders are taken once it is read.
    EXPECT_EQ(bed.host.log[0], "ask Select Script File (Kelvarn scripts (*.kvm)|*.kvm) -> <tmp>/program/scripts/Tidy Up.kvm");
    EXPECT_EQ(bed.host.log[1], "tagged 1");
    EXPECT_FALSE(bed.main->CanUndo());
    EXPECT_TRUE(ContainsStr(bed.Report(), "Tidy Up: 3 of 3 assets processed"));
    EXPECT_EQ(bed.unit->OutputList[1], "\tTidy Up\\001: tidy");
}

// The current asset is tagged and its outline holds an unsaved edit with an undo snapshot: once the
// script is chosen, the batch asks, as selecting another asset would. Cancel starts nothing; Save puts
// the edit on disc before the batch loads the asset; Discard drops it.
TEST(ScriptBatch, PendingEditsOfTheMainConfigAreSettledBeforeABatch) {
    // Preview is off, so the host's only answer is the script path; the Cancel, Yes or No answer
    // feeds the save question that the edit on a2's outline raises.
    for (Answer answer : {Answer::Cancel, Answer::Yes, Answer::No}) {
        BatchBed bed;
        WriteSettingBool(bed.state.Settings(), keys::Preview, false);
        bed.WriteScript("Tidy Up", "-update|description|batched");
        bed.host.answers = {bed.Scripts() + "/Tidy Up.kvm"};
        std::vector<std::string> before;
        for (int i = 0; i < 3; ++i) before.push_back(bed.Config(i));
        // PushUndo returns an empty string on success; SetTagByPath returns the new node.
        ASSERT_EQ(bed.main->PushUndo(), "");
        ASSERT_NE(bed.main->SetTagByPath("author", "Me"), nullptr);
        bed.messages.answers = {answer};
        bed.unit->RunScriptOnTaggedAssets();

        ASSERT_FALSE(bed.messages.messages.empty());
        EXPECT_EQ(bed.messages.messages[0], "Save Configuration: " + bed.main->ConfigFile() + "?");
        const std::string current = bed.Config(1);
        // Cancel starts no batch and leaves the edit, the modified mark, the undo and every file
        // as they were, with no backups.
        if (answer == Answer::Cancel) {
            for (const std::string& line : bed.host.log) EXPECT_NE(line, "batch on");
            EXPECT_TRUE(bed.main->Modified());
            EXPECT_NE(bed.main->FindNodeByPath("author"), nullptr);
            EXPECT_TRUE(bed.main->CanUndo());
            for (int i = 0; i < 3; ++i) EXPECT_EQ(bed.Config(i), before[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(bed.Backups(), 0);
            continue;
        }
        // Once the question is settled, the batch runs on a2 as well, and the outline ends up
        // holding the batched value, unmodified. "author" exists on disc and in the outline only
        // when it was saved.
        EXPECT_TRUE(ContainsStr(current, "batched"));
        EXPECT_EQ(bed.main->GetValueByPath("description"), "batched");
        EXPECT_FALSE(bed.main->Modified());
        const bool saved = answer == Answer::Yes;
        EXPECT_EQ(ContainsStr(current, "author"), saved) << current;
        EXPECT_EQ(bed.main->FindNodeByPath("author") != nullptr, saved);
        // Saved before the batch: the batch's own backup of the asset already holds the edit.
        std::vector<std::string> backups;
        FindFiles(bed.Backup() + "/*", "*config.txt*", backups, false);
        bool backedUpWithEdit = false;
        // A backup holds the edit only when Yes saved it before the batch took its backup of a2.
        for (const std::string& b : backups) backedUpWithEdit |= ContainsStr(ReadBytes(b), "author");
        EXPECT_EQ(backedUpWithEdit, saved);
    }
}

// A batch that never runs costs nothing: when the script prompt is cancelled, or the script chosen
// cannot be read, the main window's edits are not asked about, and they, their modified mark and
// their undo stay as they were, whatever the answer to a question would have been.
TEST(ScriptBatch, NoScriptNoQuestionAndNothingGivenUp) {
    // An empty answer cancels the prompt; "missing" names a script file that does not exist. Each
    // is paired with all three answers, for six runs in all.
    for (const char* prompt : {"", "missing"}) {
        for (Answer answer : {Answer::Yes, Answer::No, Answer::Cancel}) {
            BatchBed bed;
            const std::string chosen = *prompt ? bed.Scripts() + "/Missing.kvm" : std::string();
            bed.host.answers = {chosen};
            ASSERT_EQ(bed.main->PushUndo(), "");
            ASSERT_NE(bed.main->SetTagByPath("author", "Me"), nullptr);
            // The outline text is taken as a snapshot so that any change to the tree, not only the
            // modified mark, would show.
            const std::string tree = bed.main->ConfigFileText();
            std::vector<std::string> before;
            for (int i = 0; i < 3; ++i) before.push_back(bed.Config(i));
            bed.messages.answers = {answer};
            bed.unit->RunScriptOnTaggedAssets();
            // Labels each failure with the prompt kind and the answer's integer value.
            const std::string what = std::string(*prompt ? "unreadable script, " : "cancelled prompt, ") +
                                     std::to_string(static_cast<int>(answer));
            EXPECT_TRUE(bed.messages.messages.empty()) << what << ": " << bed.messages.messages.front();
            EXPECT_TRUE(bed.main->Modified()) << what;
            EXPECT_EQ(bed.main->ConfigFileText(), tree) << what;
            EXPECT_TRUE(bed.main->CanUndo()) << what;
            for (int i = 0; i < 3; ++i) EXPECT_EQ(bed.Config(i), before[static_cast<std::size_t>(i)]) << what;
            for (const std::string& line : bed.host.log) EXPECT_NE(line, "batch on") << what;
            EXPECT_EQ(bed.Backups(), 0) << what;
        }
    }
}

// Tagging kind and adding author make the outline modified, so Replicate asks the same save
// question, and Cancel starts no batch and keeps the edit.
TEST(ScriptBatch, ReplicateSettlesPendingEditsToo) {
    BatchBed bed;
    bed.main->SetNodeFlags(bed.main->FindNodeByPath("kind"), nfTagged, 0);
    bed.main->SetTagByPath("author", "Me");
    bed.messages.answers = {Answer::Cancel};
    const std::string before = bed.Config(0);
    bed.unit->ReplicateToTaggedAssets();
    EXPECT_EQ(bed.messages.messages, (Lines{"Save Configuration: " + bed.main->ConfigFile() + "?"}));
    for (const std::string& line : bed.host.log) EXPECT_NE(line, "batch on");
    EXPECT_EQ(bed.Config(0), before);
    EXPECT_TRUE(bed.main->Modified());
}

// Replicate's lines come from the tree the question leaves: a tagged value the user gives up (and the
// marks that went with the reload) reach no other asset; a saved one reaches every one.
TEST(ScriptBatch, ReplicateSendsWhatTheMainWindowKeeps) {
    for (Answer answer : {Answer::No, Answer::Yes}) {
        BatchBed bed;
        WriteSettingBool(bed.state.Settings(), keys::Preview, false);
        TOutlineDocument& main = *bed.main;
        // SetTagByPath returns the new node, which is flagged for Replicate at once.
        main.SetNodeFlags(main.SetTagByPath("description", "Unsaved"), nfTagged, 0);
        ASSERT_TRUE(main.Modified());
        bed.messages.answers = {answer};
        bed.unit->ReplicateToTaggedAssets();
        ASSERT_EQ(bed.messages.messages, (Lines{"Save Configuration: " + main.ConfigFile() + "?"}));
        const bool kept = answer == Answer::Yes;
        // With No, the discarded value reaches no asset; with Yes, it reaches all three, a2
        // included. Either way the outline ends unmodified.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(ContainsStr(bed.Config(i), "Unsaved"), kept) << i;
        EXPECT_EQ(main.GetValueByPath("description") == "Unsaved", kept);
        EXPECT_FALSE(main.Modified());
        if (!kept) {
            // After a discard, no batch starts at all.
            for (const std::string& line : bed.host.log) EXPECT_NE(line, "batch on");
        }
    }
}

// A batch's -write to its asset's own config would be undone by the batch's save, while the asset
// is reported processed and the lines sit only in the backup: it is refused, and the report says so.
TEST(ScriptBatch, AWriteToTheBatchAssetsConfigIsRefusedAndReported) {
    BatchBed bed;
    WriteSettingBool(bed.state.Settings(), keys::Preview, false);
    // The three -write lines try to append to the asset's own config; the -update after them still
    // runs.
    bed.RunBatch("-write|append|config.txt\n-write|line|author \"Script\"\n-write|close\n-update|description|batched");
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(ContainsStr(bed.Config(i), "batched")) << i;
        EXPECT_FALSE(ContainsStr(bed.Config(i), "Script")) << i;
    }
    std::vector<std::string> backups;
    FindFiles(bed.Backup() + "/*", "*config.txt*", backups, false);
    for (const std::string& b : backups) EXPECT_FALSE(ContainsStr(ReadBytes(b), "Script")) << b;
    ASSERT_EQ(bed.unit->OutputList.size(), 7u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bed.unit->OutputList[static_cast<std::size_t>(1 + 2 * i)],
                  "\tFix\\003: Write: " + bed.assets[static_cast<std::size_t>(i)] +
                      "/config.txt is the config the outline holds, and its next save would write over it: change "
                      "its tags with -update");
}

// An asset whose config holds comment lines is saved without them: its report says how many went and
// names the backup holding the file as it was, and the asset counts as processed.
TEST(ScriptBatch, TheReportTellsOfCommentLinesASaveLeftOut) {
    BatchBed bed;
    WriteSettingBool(bed.state.Settings(), keys::Preview, false);
    // The standard config plus two comment lines that a save drops.
    const std::string commented = std::string(kAssetConfig) + ";kept 1\r\n;kept 2\r\n";
    WriteBytes(bed.assets[0] + "/config.txt", commented);
    bed.RunBatch("-update|description|batched");
    EXPECT_FALSE(ContainsStr(bed.Config(0), "kept"));
    const Lines& report = bed.unit->OutputList;
    // Five lines: the header, a1's note, then three Processed lines.
    ASSERT_EQ(report.size(), 5u);
    const std::string kept = "the file as it was is kept in ";
    EXPECT_TRUE(StartsWith(report[1], "\t" + bed.assets[0] + "/config.txt was saved without its 2 comment lines"))
        << report[1];
    ASSERT_NE(report[1].find(kept), std::string::npos) << report[1];
    // The path after "kept in " names the backup, which holds the pre-save bytes, comments
    // included.
    EXPECT_EQ(ReadBytes(report[1].substr(report[1].find(kept) + kept.size())), commented);
    EXPECT_EQ(report[2], "* Processed: " + bed.assets[0]);
    EXPECT_TRUE(ContainsStr(bed.Report(), "Fix: 3 of 3 assets processed"));
}

// The main window shows an asset the batch leaves out: its config is written only when its deletion
// marks take something out, and then after a backup.
TEST(ScriptBatch, TheMainConfigIsWrittenOnlyForItsDeletionMarks) {
    // The current asset here is "shown", which is not in the batch's folder list. Its config is
    // written only when a deletion mark takes a tag out, and then after one backup whose name
    // contains "shown".
    for (bool marked : {false, true}) {
        BatchBed bed;
        WriteSettingBool(bed.state.Settings(), keys::Preview, false);
        // Laid out as no writer lays it out, so that any save would show.
        const std::string config = "kuid   <kuid:1:200>\nkind \"scenery\"\n  username \"Shown\"\nobsolete-tag 1\n";
        // SelectAsset creates the folder, makes it the current asset and returns its path.
        const std::string shown = bed.SelectAsset("shown", config);
        if (marked) bed.main->SetNodeFlags(bed.main->FindNodeByPath("obsolete-tag"), nfDelete, 0);
        bed.RunBatch("-update|description|batched");
        EXPECT_TRUE(ContainsStr(bed.Config(2), "batched"));
        const std::string after = ReadBytes(shown + "/config.txt");
        std::vector<std::string> found, backups;
        FindFiles(bed.Backup() + "/*", "*config.txt*", found, false);
        for (const std::string& b : found)
            if (ContainsStr(ExtractFileName(b), "shown")) backups.push_back(b);
        if (!marked) {
            EXPECT_EQ(after, config);
            EXPECT_TRUE(backups.empty());
        } else {
            EXPECT_FALSE(ContainsStr(after, "obsolete-tag")) << after;
            EXPECT_TRUE(ContainsStr(after, "Shown")) << after;
            EXPECT_EQ(backups.size(), 1u);
        }
    }
}

// Preview is off, so the only host answer, "no", goes to the confirm question. The handler under
// 17 counts calls and stops the unit on the second call, which is a2's middle script line.
TEST(ScriptBatch, AnAssetStoppedHalfWayIsNeitherSavedNorProcessed) {
    BatchBed bed;
    WriteSettingBool(bed.state.Settings(), keys::Preview, false);
    const std::string before = bed.Config(1);
    int passes = 0;
    bed.unit->Commands().Register(17, [&](ScriptCall&) {
        // a2 stops after its first update and before its second, so it is neither saved nor
        // counted; "no" lets a3 run in full.
        if (++passes == 2) bed.unit->Stop();  // Escape during the second asset
        return std::string();
    });
    bed.host.answers = {"no"};
    bed.RunBatch("-update|description|half\n-expand\n-update|kind|done");
    EXPECT_EQ(bed.Config(1), before);
    EXPECT_TRUE(ContainsStr(bed.Config(2), "done"));
    EXPECT_EQ(bed.unit->OutputList, (Lines{"* Processing: 3 asset(s)", "* Processed: " + bed.assets[0],
                                           "* Cancelled: " + bed.assets[1], "* Processed: " + bed.assets[2]}));
    // The question comes before the next asset is touched.
    EXPECT_EQ(bed.Told(), (Lines{"batch on", "-update|description|half", "-update|kind|done", "-update|description|half",
                                 "confirm Cancel Script Run? -> no", "-update|description|half", "-update|kind|done",
                                 "batch off"}));
    EXPECT_TRUE(ContainsStr(bed.Report(), "Fix: 2 of 3 assets processed"));
    EXPECT_NE(bed.main->FindNodeByPath("obsolete-tag"), nullptr);  // not every asset was processed
}

TEST(ScriptBatch, AnErrorInAnAssetsScriptCancelsItAndAsks) {
    BatchBed bed;
    bed.host.answers = {"yes"};
    std::vector<std::string> before;
    for (int i = 0; i < 3; ++i) before.push_back(bed.Config(i));
    bed.RunBatch("-update|description|half\n-if|no operator here\n-update|kind|done");
    // No asset's bytes change, no backup is made, and the abort flag is cleared.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bed.Config(i), before[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(bed.unit->OutputList,
              (Lines{"* Processing: 3 asset(s)", "* Cancelled: " + bed.assets[0], "* Batch Operation Cancelled"}));
    for (const std::string& line : bed.host.log) EXPECT_FALSE(StartsWith(line, "review")) << line;
    EXPECT_EQ(bed.Backups(), 0);
    EXPECT_FALSE(bed.state.AbortRequested);
}

// The same script on two copies of one asset, once alone in the main window and once in a batch
// while the main window shows an asset of another kind: the saved files are the same.
TEST(ScriptBatch, SavesWhatARunAloneSaves) {
    // A plain ScriptBed with a tag spec and a sort order (kuid, kind, trainz-build, username,
    // description) copied into the program's bin folder.
    ScriptBed bed;
    WriteBytes(bed.Program() + "/bin/tags.xml", ReadBytes(std::string(KELVARN_TEST_DATA) + "/tagspec/tags.xml"));
    WriteBytes(bed.Program() + "/bin/SortOrder.txt", "kuid\r\nkind\r\ntrainz-build\r\nusername\r\ndescription\r\n");
    // The main outline and the editor outline are each wired to the shared state.
    TOutlineWiring mainWiring(bed.state, *bed.main, true);
    TOutlineWiring editorWiring(bed.state, *bed.editor, false);
    // Keys are out of sort order, and trainz-build is unquoted, so sorting and value quoting both
    // show in the saved bytes.
    const std::string config =
        "username \"Shed\"\r\ndescription \"old\"\r\nkind \"scenery\"\r\ntrainz-build 2.9\r\nkuid <kuid:1:100>\r\n";
    const Lines script = {"-update|trainz-build|3.5", "-if|(inherits)mesh-asset", "-update|description|inherits",
                          "-endif"};

    const std::string alone = bed.SelectAsset("alone", config);
    // The first copy runs on the main outline directly and is saved there; SaveConfig returns an
    // empty string on success.
    ASSERT_TRUE(bed.unit->ExecuteScriptLines("fix", script, false));
    ASSERT_EQ(bed.main->SaveConfig(bed.main->ConfigFile(), false), "");

    // An asset of another kind is made current, and its kind chain is recorded.
    bed.SelectAsset("shown", "kind \"outoforder\"\r\nkuid <kuid:1:200>\r\n");
    const std::string chain = bed.state.KindChain;
    // The second copy is only created, not selected; the batch runs on it alone with Preview off.
    const std::string batched = bed.Asset("batched", config);
    WriteSettingBool(bed.state.Settings(), keys::Preview, false);
    bed.unit->FolderList = {batched};
    bed.unit->RunOnTaggedAssets("fix", script);

    const std::string saved = ReadBytes(alone + "/config.txt");
    // Byte-equal results: 3.5 stays unquoted, the (inherits) block ran in both runs, and kuid
    // sorts first.
    EXPECT_EQ(ReadBytes(batched + "/config.txt"), saved);
    EXPECT_TRUE(ContainsStr(saved, "3.5\r\n")) << saved;
    EXPECT_FALSE(ContainsStr(saved, "\"3.5\"")) << saved;
    EXPECT_TRUE(ContainsStr(saved, "\"inherits\"")) << saved;
    EXPECT_TRUE(StartsWith(saved, "kuid")) << saved;
    // The batch's asset did not become the main window's kind.
    EXPECT_EQ(bed.state.KindChain, chain);
}

}  // namespace
}  // namespace kelvarn::test
