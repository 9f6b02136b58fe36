// The tag edits of scripts, run as script lines on the main outline: values, addresses with
// wildcards, renames and exchanges, replacing, marks, structure, clearing and category lists.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptTestSupport.h"
#include "catalogue/AssetTestSupport.h"
#include "catalogue/OutlineHooks.h"
#include "shell/Files.h"
#include "shell/MemIni.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"

namespace kelvarn::test {
namespace {

using Lines = std::vector<std::string>;

// Logs the view requests, and names the value kinds of a few tags as tags.xml would.
class TViewRequests final : public IOutlineObserver, public IOutlineHooks {
public:
    // Keeps the document only to turn a node into the path text that each logged request carries.
    explicit TViewRequests(TOutlineDocument& doc) : doc_(doc) {}
    Lines requests;
    // Each reveal is logged as "reveal " plus the node's path, so tests can check which edits
    // asked to show their tag, and in what order.
    void MakeVisible(const TOutlineNode* node) override { requests.push_back("reveal " + doc_.NodePath(node)); }
    void ExpandNode(const TOutlineNode* node, bool all) override {
        requests.push_back(std::string(all ? "expand all " : "expand ") + doc_.NodePath(node));
    }
    // Takes the last path part after the final backslash; with no backslash, rfind gives npos and
    // npos + 1 wraps to 0, so the whole path is the name. Only "bare" and "quoted" count as
    // defined, so "a\\bare" gives found with vkBare and "other" gives not found, which -clear
    // treats as having no definition.
    TTagSpec FindSpecNode(std::string_view path, bool& found) override {
        TTagSpec spec = DefaultTagSpec();
        const std::string name = path.substr(path.rfind('\\') + 1).data();
        found = name == "bare" || name == "quoted";
        spec.ValueKind = name == "bare" ? vkBare : vkQuoted;
        return spec;
    }

private:
    TOutlineDocument& doc_;
};

// Selects a fresh asset and installs one TViewRequests as both observer and hooks of the main
// outline, so every test sees the same logging and tag definitions.
struct EditBed {
    explicit EditBed(std::string_view config = kTestConfig) {
        asset = bed.SelectAsset("asset", config);
        bed.main->SetObserver(&view);
        bed.main->SetHooks(&view);
    }
    // Unhooks the view before the members are destroyed, so the outline is left with no pointer to
    // the view.
    ~EditBed() {
        bed.main->SetObserver(nullptr);
        bed.main->SetHooks(nullptr);
    }
    // Clears the host log first, so the returned messages come only from this script and not from
    // selection or earlier runs.
    Lines Run(const std::string& script) {
        bed.host.log.clear();
        bed.Run(script);
        return Messages(bed.host);
    }
    std::string Value(std::string_view path) const { return bed.main->GetValueByPath(path); }
    TOutlineNode* Node(std::string_view path) const { return bed.main->FindNodeByPath(path); }
    std::string Text() const { return bed.main->ConfigFileText(); }

    // Declared before view on purpose: view's initialiser reads bed.main, so bed must be built
    // first, and it is destroyed after view.
    ScriptBed bed{false};
    TViewRequests view{*bed.main};
    std::string asset;
};

// A plain run ends the value at an empty field: "a|b" is kept whole, but "a||b" stops at "a".
// "Kind" finds the existing "kind" without caring about case. The root and a container are
// refused, and only the three updated tags are revealed.
TEST(ScriptUpdate, ValuesFromTheRestOfTheLine) {
    EditBed e;
    EXPECT_EQ(e.Run("-update|one|a|b\n-update|two|a||b\n-update|Kind|x\n-update|config.txt\\|x\n-update|mesh-table\\|x"),
              (Lines{"Cannot update node: config.txt\\", "Containers cannot have a value: x"}));
    EXPECT_EQ(e.Value("one"), "a|b");
    EXPECT_EQ(e.Value("two"), "a");
    EXPECT_EQ(e.Value("kind"), "x");
    EXPECT_EQ(e.Node("Kind"), nullptr);  // no tag was created with the capital
    EXPECT_EQ(e.view.requests, (Lines{"reveal config.txt\\one", "reveal config.txt\\two", "reveal config.txt\\kind"}));
}

TEST(ScriptUpdate, LiteralLinesTakeEveryField) {
    EditBed e;
    // Passing true as the last argument keeps every field of the line, empty ones included, so the
    // whole "a||b| c" becomes the value.
    e.bed.unit->ExecuteScriptLines("replicate", {"-update|note|a||b| c"}, false, true);
    EXPECT_EQ(e.Value("note"), "a||b| c");
}

// A wildcard container part sets the tag only where it already exists. A tag found in no container
// is created in each one, with its name lowercased ("Fade" becomes "fade"). A wildcard in the tag
// name, or a wildcard that matches no container, is refused and writes nothing.
TEST(ScriptUpdate, WildcardsSetWhereFoundElseCreateInEveryContainer) {
    EditBed e;
    EXPECT_EQ(e.Run("-update|mesh-table\\*\\auto-create|0"), Lines{});
    EXPECT_EQ(e.Value("mesh-table\\default\\auto-create"), "0");
    EXPECT_EQ(e.Node("mesh-table\\lod\\auto-create"), nullptr);  // set where present only

    EXPECT_EQ(e.Run("-update|mesh-table\\*\\Fade|1\n-update|mesh-table\\*\\x*|1\n-update|nothing\\*\\x|1"),
              (Lines{"Unable to create node(s): mesh-table\\*\\x*", "Unable to create node(s): nothing\\*\\x"}));
    EXPECT_EQ(e.Value("mesh-table\\default\\fade"), "1");
    EXPECT_EQ(e.Value("mesh-table\\lod\\fade"), "1");
    EXPECT_EQ(e.Text().find("x*"), std::string::npos);
}

// An address is taken whole or refused: one deeper than a config path goes would be cut, and the
// value would land on the tag the cut names. Every command that takes an address says so instead.
TEST(ScriptUpdate, AnAddressDeeperThanAPathGoesIsRefusedWhole) {
    // Builds containers c1 to c23 nested inside one another, with tag c24 in the innermost;
    // address is the 23 container parts, each ending in a backslash.
    std::string config = "kind \"scenery\"\n", address;
    for (int i = 1; i <= 23; ++i) {
        config += "c" + std::to_string(i) + "\n{\n";
        address += "c" + std::to_string(i) + "\\";
    }
    config += "c24 \"old\"\n";
    for (int i = 1; i <= 23; ++i) config += "}\n";
    EditBed e(config);
    const std::string before = e.Text();
    // c1 to c24 is the address the test later calls 25 parts, so adding c25 takes deep one past
    // the limit.
    const std::string deep = address + "c24\\c25";
    const std::string refusal = "Config path has more than 25 parts: " + deep;
    // Update, tag-for-deletion, delete, rename and comment each refuse the same deep address with
    // the same message, and each leaves the tag's value, its flags and the file text untouched.
    EXPECT_EQ(e.Run("-update|" + deep + "|new\n-tagfordeletion|" + deep + "\n-delete|" + deep + "\n-rename|" + deep +
                    "|x\n-comment|" + deep),
              (Lines{refusal, refusal, refusal, refusal, refusal}));
    EXPECT_EQ(e.Value(address + "c24"), "old");
    EXPECT_FALSE(e.Node(address + "c24")->HasFlag(nfDelete));
    EXPECT_EQ(e.Text(), before);
    // An address of 25 parts is whole.
    EXPECT_EQ(e.Run("-update|" + address + "c24|new"), Lines{});
    EXPECT_EQ(e.Value(address + "c24"), "new");
}

// Only the root delete reports an error; "nothing" is skipped without a message.
// "mesh-table\\*\\mesh" removes the tag from both containers, while "th*" matches tags only, so
// the thumbnails container needs the trailing backslash.
TEST(ScriptDelete, PatternsAndTheRoot) {
    EditBed e;
    EXPECT_EQ(e.Run("-delete|config.txt\\\n-delete|mesh-table\\*\\mesh\n-delete|th*\n-delete|nothing"),
              Lines{"Cannot delete node: config.txt\\"});
    EXPECT_EQ(e.Node("mesh-table\\default\\mesh"), nullptr);
    EXPECT_EQ(e.Node("mesh-table\\lod\\mesh"), nullptr);
    EXPECT_NE(e.Node("thumbnails"), nullptr);  // a tag pattern leaves containers alone
    EXPECT_EQ(e.Run("-delete|th*\\"), Lines{});
    EXPECT_EQ(e.Node("thumbnails"), nullptr);
}

// Rename refuses a name taken by a sibling, one with a backslash, an empty one, either spelling of
// the root, and a missing source. The accepted "far away\\" becomes far_away, keeps its children,
// and gives one expand request.
TEST(ScriptRename, Containers) {
    EditBed e;
    EXPECT_EQ(e.Run("-rename|mesh-table\\lod|default\n-rename|mesh-table\\lod|a\\b\n-rename|mesh-table\\lod|\n"
                    "-rename|\\|x\n-rename|config.txt\\|x\n-rename|nothing|x\n-rename|mesh-table\\lod|far away\\"),
              (Lines{"Target already exists: config.txt\\mesh-table\\default", "Cannot rename target: a\\b",
                     "Cannot rename target: ", "Cannot rename target: x", "Cannot rename target: x",
                     "Source target not found: config.txt\\nothing"}));
    EXPECT_NE(e.Node("mesh-table\\far_away\\mesh"), nullptr);
    EXPECT_EQ(e.view.requests, Lines{"expand config.txt\\mesh-table\\far_away\\"});
    EXPECT_EQ(e.bed.main->Root()->Text(), "config.txt");
}

// A target with a backslash moves the tag into a new container, so "new\\name" keeps "Water
// Tower". "kind\\x" cannot be made because kind is a tag, and the source stays.
TEST(ScriptRename, TagsMove) {
    EditBed e;
    EXPECT_EQ(e.Run("-rename|username|kind\n-rename|username|new\\name\n-rename|description|kind\\x"),
              (Lines{"Rename target already exists: kind", "Unable to rename tag: description"}));
    EXPECT_EQ(e.Value("new\\name"), "Water Tower");
    EXPECT_EQ(e.Node("username"), nullptr);
    EXPECT_EQ(e.Value("description"), "abc");  // a failed creation keeps the source
}

// Each argument is a name and a value, separated by a space. A container source, a value that does
// not match, and a target that already exists are each reported. A source that is not found gives
// no message. Quotes around values are removed, so "a b" is stored as a b.
TEST(ScriptExchange, Cases) {
    EditBed e;
    EXPECT_EQ(e.Run("-exchange|mesh-table x|kind y\n-exchange|kind other|x y\n-exchange|kind scenery|username y\n"
                    "-exchange|nothing a|x y\n-exchange|kind \"scenery\"|type \"a b\""),
              (Lines{"Source cannot be a container", "Node value not found", "Target tag already exists"}));
    EXPECT_EQ(e.Node("kind"), nullptr);
    EXPECT_EQ(e.Value("type"), "a b");
}

// Only the first match is replaced: "banana" with a to b gives "bbnana". -ignorecase applies to
// the next -replace only: "ABab" becomes "Axab" (B matched without case), then "yxab" (A matched
// with case). Bytes are compared with case, so "ä" skips "Ä" and changes the second word.
TEST(ScriptReplace, FirstOccurrenceAndTheCaseSwitch) {
    EditBed e("description \"banana\"\nname \"\xC3\x84pfel \xC3\xA4pfel\"\nt \"ABab\"\n");
    EXPECT_EQ(e.Run("-replace|description|a|b\n-ignorecase\n-replace|t|b|x\n-replace|t|A|y"), Lines{});
    EXPECT_EQ(e.Value("description"), "bbnana");
    EXPECT_EQ(e.Value("t"), "yxab");  // only the first -replace ignored case
    EXPECT_EQ(e.Run("-replace|name|\xC3\xA4|o"), Lines{});
    EXPECT_EQ(e.Value("name"), "\xC3\x84pfel opfel");
}

// An empty address or empty search text is refused with the rest of the line echoed. A missing
// address, a container and the root are each refused. -replaceall with an empty search gives a
// bare "Parameter missing".
TEST(ScriptReplace, Refusals) {
    EditBed e;
    EXPECT_EQ(e.Run("-replace||a|b\n-replace|kind||b\n-replace|nothing|a|b\n-replace|mesh-table\\|a|b\n"
                    "-replace|config.txt\\|a|b\n-replaceall||x"),
              (Lines{"Parameter missing: |a|b", "Parameter missing: kind||b", "Address not found: nothing",
                     "Address must be a tag: mesh-table\\", "Address must be a tag: config.txt\\", "Parameter missing"}));
    // A failing -replace clears the switch too.
    EXPECT_EQ(e.Run("-ignorecase\n-replace|nothing|a|b\n-replace|kind|S|x"), Lines{"Address not found: nothing"});
    // "S" would have matched only if -ignorecase had survived; the failing -replace cleared it, so
    // "scenery" is unchanged.
    EXPECT_EQ(e.Value("kind"), "scenery");
}

// Both mesh tags share a name inside a, and each has its own value replaced, not just the first.
TEST(ScriptReplaceAll, EverySameNamedSibling) {
    EditBed e("a {\n  mesh \"x.im\"\n  mesh \"y.im\"\n}\nkind \"scenery\"\n");
    EXPECT_EQ(e.Run("-replaceall|.im|.pm"), Lines{});
    EXPECT_NE(e.Text().find("\"x.pm\""), std::string::npos);
    EXPECT_NE(e.Text().find("\"y.pm\""), std::string::npos);
}

// The edited tags keep their capitals when written. The padding in the expected strings also fixes
// the column at which the writer starts each value.
TEST(ScriptReplaceAll, ValueEditsKeepNamesAsWritten) {
    EditBed e("kind \"scenery\"\nstring-table {\n  PermitManagerRule \"x.im\"\n}\nMesh \"y.im\"\n");
    EXPECT_EQ(e.Run("-replaceall|.im|.pm\n-replace|string-table\\permitmanagerrule|x|z\n-update|mesh|w.im"), Lines{});
    EXPECT_NE(e.Text().find("PermitManagerRule                       \"z.pm\""), std::string::npos) << e.Text();
    EXPECT_NE(e.Text().find("Mesh                                      \"w.im\""), std::string::npos) << e.Text();
}

// No spelling of the root gets a mark: the root and a top-level tag end with neither flag, and the
// unknown address gives no message.
TEST(ScriptMarks, SubtreesAndNoSpellingOfTheRoot) {
    EditBed e;
    EXPECT_EQ(e.Run("-comment|config.txt\\\n-comment|\\\n-tagfordeletion|config.txt\n-tagfordeletion|nothing"),
              Lines{});
    EXPECT_EQ(e.bed.main->Root()->Flags() & (nfComment | nfDelete), 0);
    EXPECT_EQ(e.Node("kind")->Flags() & (nfComment | nfDelete), 0);
    // Outside a batch the main config keeps the marked tags until a batch removes them: the run says so.
    EXPECT_EQ(e.Run("-tagfordeletion|mesh-table\\\n-comment|mesh-table\\lod\\"),
              Lines{"Tagged for deletion, removed when a batch over the tagged assets completes: mesh-table\\"});
    EXPECT_TRUE(e.Node("mesh-table")->HasFlag(nfDelete));
    EXPECT_TRUE(e.Node("mesh-table\\default\\mesh")->HasFlag(nfDelete));
    EXPECT_TRUE(e.Node("mesh-table\\lod\\mesh")->HasFlag(nfComment));
    EXPECT_FALSE(e.Node("mesh-table\\lod\\mesh")->HasFlag(nfDelete));
}

// Promote refuses the root and a tag already at the top level, reports an unknown address as
// invalid, and moves lod from mesh-table up to the top level.
TEST(ScriptPromote, Levels) {
    EditBed e;
    EXPECT_EQ(e.Run("-promote|config.txt\\\n-promote|kind\n-promote|nothing\n-promote|mesh-table\\lod\\"),
              (Lines{"Cannot promote from this address: config.txt\\", "Cannot promote from this address: kind",
                     "Invalid address: nothing"}));
    EXPECT_NE(e.Node("lod"), nullptr);
    EXPECT_EQ(e.Node("mesh-table\\lod"), nullptr);
}

// -expand asks for the whole subtree to open, and an unknown address asks for nothing. -saveconfig
// writes the new value to disc and clears the modified state.
TEST(ScriptStructure, ExpandSortKuidAndSave) {
    EditBed e;
    EXPECT_EQ(e.Run("-expand|mesh-table\\\n-expand|nothing"), Lines{});
    EXPECT_EQ(e.view.requests, Lines{"expand all config.txt\\mesh-table\\"});
    EXPECT_EQ(e.Run("-update|kind|x\n-saveconfig"), Lines{});
    EXPECT_NE(ReadBytes(e.asset + "/config.txt").find("\"x\""), std::string::npos);
    EXPECT_FALSE(e.bed.main->Modified());
}

// A file now sits where the asset folder was, so the save cannot write; the single expected
// message is the save failure, since the update reports nothing.
TEST(ScriptSaveConfig, FailureIsReported) {
    EditBed e;
    std::filesystem::remove_all(e.asset);
    WriteBytes(e.asset, "a file where the folder was");
    const Lines said = e.Run("-update|kind|x\n-saveconfig");
    ASSERT_EQ(said.size(), 1u);
}

// The comment lines a save leaves out are told of once, with the backup that holds them named as it
// is on disc, even in a silent run.
TEST(ScriptSaveConfig, DroppedCommentLinesAreToldOfWithTheirBackup) {
    // A config with one ";" comment line; with Silent set, the notice about the dropped line must
    // still be the run's only message.
    EditBed e("kind \"scenery\"\n; a note of the author's\n");
    WriteSettingBool(e.bed.state.Settings(), keys::Silent, true);
    const Lines said = e.Run("-saveconfig");
    std::vector<std::string> backups;
    // Exactly one backup must exist, and it must hold the file byte for byte as it was before the
    // save.
    FindFiles(e.bed.Backup() + "/*", "*config.txt", backups, false);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(ReadBytes(backups[0]), "kind \"scenery\"\n; a note of the author's\n");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0], "<tmp>/asset/config.txt was saved without its 1 comment line (lines beginning with \";\" are not "
                       "written): the file as it was is kept in " +
                           ReplaceAll(backups[0], e.bed.dir.Path(), "<tmp>"));
    EXPECT_FALSE(ContainsStr(ReadBytes(e.asset + "/config.txt"), "note"));
}

// No asset is selected: neither the update nor the save builds a tree or says anything.
TEST(ScriptSaveConfig, NothingWithoutAnAsset) {
    ScriptBed bed(false);
    bed.Run("-update|kind|x\n-saveconfig");
    EXPECT_TRUE(bed.main->Empty());  // no tree is created either
    EXPECT_EQ(Messages(bed.host), Lines{});
}

// nullcontainer removes b and c, and a, emptied during that pass, stays until a later pass.
// nulldata removes bare, which the hooks call vkBare. nullstring removes quoted, but keeps other,
// which has no definition. A repeated word runs again.
TEST(ScriptClear, PassesInOrderAndTheRootStays) {
    EditBed e("a {\n  b {\n  }\n}\nbare\nquoted \"\"\nother \"\"\nc {\n}\n");
    EXPECT_EQ(e.Run("-clear|nullcontainer,nulldata"), Lines{});
    EXPECT_EQ(e.Node("a\\b"), nullptr);
    EXPECT_NE(e.Node("a"), nullptr);  // emptied by the pass: not visited again
    EXPECT_EQ(e.Node("c"), nullptr);
    EXPECT_EQ(e.Node("bare"), nullptr);
    EXPECT_NE(e.Node("quoted"), nullptr);
    EXPECT_EQ(e.Run("-clear|nullstring,nullcontainer,nullcontainer"), Lines{});
    EXPECT_EQ(e.Node("quoted"), nullptr);
    EXPECT_NE(e.Node("other"), nullptr);  // no definition: kept
    EXPECT_EQ(e.Node("a"), nullptr);

    // Removing the only container still leaves a root node.
    EditBed empty("a {\n}\n");
    EXPECT_EQ(empty.Run("-clear|nullcontainer"), Lines{});
    ASSERT_NE(empty.bed.main->Root(), nullptr);
}

TEST(ScriptClear, MessagesJoined) {
    EditBed e;
    // Unknown words are reported in one message joined by "\r\n\t.", with Y lowercased. The valid
    // word between them still runs, but only the two errors are reported.
    EXPECT_EQ(e.Run("-clear|x,nullcontainer,Y"), Lines{"Invalid parameter to -Clear: x\r\n\t.Invalid parameter to -Clear: y"});
}

// Duplicate ".pm" meshes go only where the setting or the user says so, and only from the asset.
TEST(ScriptClear, DuplicatePmMeshes) {
    // A .pm counts as a duplicate only beside a .im of the same stem, with the extension's case
    // ignored (sub/a.IM). lone.pm has no partner.
    EditBed e;
    FakeTrash trash;
    e.bed.state.Trash = &trash;
    for (const char* name : {"tower.im", "tower.pm", "lone.pm", "sub/a.IM", "sub/a.pm"})
        WriteBytes(e.asset + "/" + name, "x");

    // With no setting, the user is asked, and answering No moves nothing.
    e.bed.messages.answers = {Answer::No};
    EXPECT_EQ(e.Run("-clear|pmmeshes"), Lines{});
    EXPECT_TRUE(trash.moved.empty());
    EXPECT_EQ(e.bed.messages.messages, Lines{"Duplicate *.pm meshes found\rDelete these files?"});

    // With AutoDeletePM set to "1" nothing is asked: both duplicates go to the trash, the word is
    // matched without case, and nullcontainer after it still runs.
    e.bed.state.Settings().WriteString("Options", "AutoDeletePM", "1");
    EXPECT_EQ(e.Run("-clear|PMmeshes,nullcontainer"), Lines{"2pm mesh file(s) deleted"});
    EXPECT_FALSE(std::filesystem::exists(e.asset + "/tower.pm"));
    EXPECT_FALSE(std::filesystem::exists(e.asset + "/sub/a.pm"));
    EXPECT_TRUE(std::filesystem::exists(e.asset + "/lone.pm"));
    EXPECT_EQ(e.Node("thumbnails"), nullptr);  // the next word still runs

    // Without an asset folder nothing is walked, whatever the setting.
    ScriptBed none(false);
    none.state.Trash = &trash;
    none.state.Settings().WriteString("Options", "AutoDeletePM", "1");
    trash.moved.clear();
    none.Run("-clear|pmmeshes");
    EXPECT_EQ(Messages(none.host), Lines{});
    EXPECT_TRUE(trash.moved.empty());
}

// In a batch nobody is asked: the duplicates are named and stay.
TEST(ScriptClear, DuplicatePmMeshesInABatchAreOnlyNamed) {
    // A batch over one tagged asset holding two duplicate pairs; the "accept" answer is for the
    // batch's own prompt.
    ScriptBed bed(false);
    FakeTrash trash;
    bed.state.Trash = &trash;
    const std::string asset = bed.Asset("a1", kTestConfig);
    for (const char* name : {"x.im", "x.pm", "y.im", "y.pm"}) WriteBytes(asset + "/" + name, "x");
    bed.host.tagged = {asset};
    bed.unit->FolderList = {asset};
    bed.host.answers = {"accept"};
    bed.unit->RunOnTaggedAssets("Fix", {"-clear|pmmeshes"});
    EXPECT_TRUE(trash.moved.empty());
    EXPECT_TRUE(bed.messages.messages.empty());
    std::string output;
    for (const std::string& line : bed.unit->OutputList) output += line + "\n";
    // The duplicates appear in the batch output joined by "\r\n\t\t", and no file is moved and no
    // message box is shown.
    EXPECT_NE(output.find("x.pm\r\n\t\ty.pm"), std::string::npos) << output;
}

class ScriptCategory : public ::testing::Test {
protected:
    // Points the data folder at trainz/data under the temp dir. The region file has CR LF endings,
    // a padded " GB " and a blank line, so lookups must trim and skip empties.
    ScriptCategory() {
        TMemIni& ini = e.bed.state.Settings();
        ini.WriteString("Paths", "TETData", "data");
        e.bed.state.Paths.Trainz = e.bed.dir / "trainz";
        WriteBytes(e.bed.dir / "trainz/data/Category-Region.txt", "00\r\nAU\r\n GB \r\n\r\nUS\r\n");
    }
    EditBed e;
};

TEST_F(ScriptCategory, RegionListsFromTheFile) {
    // Commas and semicolons both separate words. Known regions are matched without case and take
    // the file's spelling; unknown XX is dropped. Given 00 with GB, the value is "00" alone. An
    // empty second field with 00 in the third leaves an empty list, which deletes the tag.
    EXPECT_EQ(e.Run("-category|category-region|gb,au;XX"), Lines{});
    EXPECT_EQ(e.Value("category-region"), "AU;GB");
    EXPECT_EQ(e.Run("-category|category-region|00;GB"), Lines{});
    EXPECT_EQ(e.Value("category-region"), "00");
    EXPECT_EQ(e.Run("-category|category-region||00"), Lines{});
    EXPECT_EQ(e.Node("category-region"), nullptr);  // an empty list deletes the tag
}

TEST_F(ScriptCategory, KeywordsSortedWithoutDuplicates) {
    // Entries are trimmed, empty ones skipped and duplicates dropped without case, so the first
    // spelling "Alpha" stays. The result is sorted without case, and gamma, named in the third
    // field, is left out.
    EXPECT_EQ(e.Run("-category|category-keyword|beta, Alpha;alpha;;gamma|gamma"), Lines{});
    EXPECT_EQ(e.Value("category-keyword"), "Alpha;beta");
}

TEST_F(ScriptCategory, Refusals) {
    // Only category-* tags other than "category" itself are accepted. The source file name is
    // lowercased, and when it is missing the tag is not created.
    EXPECT_EQ(e.Run("-category|era|x\n-category|category|x\n-category|category-era|1950s"),
              (Lines{"Cannot use -Category on this tag: era", "Cannot use -Category on this tag: category",
                     "Unable to find source file: <tmp>/trainz/data/category-era.txt"}));
    EXPECT_EQ(e.Node("era"), nullptr);
    EXPECT_EQ(e.Node("category-era"), nullptr);
}

}  // namespace
}  // namespace kelvarn::test

namespace kelvarn::test {
namespace {

TEST(ScriptStructure, IncrementKuidAndSortReport) {
    EditBed e;
    // -sort gives no message here; the single message is the KUID refusal.
    const Lines said = e.Run("-sort\n-incrementkuid");
    // The KUID is not the user's own (no user id is set): the refusal is reported, nothing changes.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(e.Value("kuid"), "<kuid:1234:5678>");
}

// A real asset (CR LF, byte-order mark), copied before anything is saved.
TEST(ScriptRealFiles, EditsSaveInTheFilesOwnEncoding) {
    // The corpus is optional; without it the test is skipped rather than failed.
    const std::filesystem::path corpus = std::filesystem::path(KELVARN_SOURCE_DIR) / ".." / "shared" / "corpus" / "jos-scanner";
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    ScriptBed bed(false);
    const std::string asset = bed.dir / "jos";
    test::CopyWritable(corpus.string(), asset);
    bed.state.SetAssetPath(asset);
    ASSERT_EQ(bed.main->LoadConfig(asset), "");
    ASSERT_NE(bed.main->FindNodeByPath("kuid-table"), nullptr);
    // Wildcard update, container clearing and keyword edits on a real file, then one save; the run
    // must give no message.
    bed.Run("-update|mesh-table\\*\\auto-create|0\n-clear|nullcontainer\n-category|category-keyword|Scanner,jos|PJL\n"
            "-saveconfig");
    EXPECT_EQ(Messages(bed.host), Lines{});
    const std::string bytes = ReadBytes(asset + "/config.txt");
    EXPECT_TRUE(StartsWith(bytes, "\xEF\xBB\xBF"));
    // With every CR LF removed, any LF left would be a line ended without CR.
    EXPECT_EQ(ReplaceAll(bytes, "\r\n", "").find('\n'), std::string::npos);  // every line ends in CR LF
    TOutlineDocument reread(bed.state);
    ASSERT_EQ(reread.LoadConfig(asset), "");
    // Read back through a new document: auto-create was created in every mesh-table container,
    // kuid-table was removed by nullcontainer, and PJL is gone from the keywords.
    EXPECT_EQ(reread.GetValueByPath("mesh-table\\default\\auto-create"), "0");
    EXPECT_EQ(reread.GetValueByPath("mesh-table\\arrow\\auto-create"), "0");
    EXPECT_EQ(reread.FindNodeByPath("kuid-table"), nullptr);
    EXPECT_EQ(reread.GetValueByPath("category-keyword"), "ATLS;JOS;Perlintasan;Scanner");
}

}  // namespace
}  // namespace kelvarn::test
