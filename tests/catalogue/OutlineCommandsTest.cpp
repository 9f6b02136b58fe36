/*
 * Drives the outline commands on configs loaded into TOutlineDocument: reordering top-level tags
 * from a SortOrder.txt list, sorting children alphabetically, working out an asset's kind and
 * applying that kind's tag defaults, raising a KUID's version, copying and pasting nodes between
 * documents, and settling a text view's save against unsaved outline edits. Each test builds a
 * fresh ConfigTestBed, loads text with LoadText and runs one command. It then checks the resulting
 * rows, the document's modified flag, its undo stack depth and what the bed said or wrote. Hooks
 * are attached with SetHooks only where the load itself must sort or analyse.
 */
#include <gtest/gtest.h>

#include "catalogue/OutlineCommands.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/Walnut.h"
#include "ConfigTestSupport.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/Text.h"
#include "shell/SettingsKeys.h"

namespace kelvarn {
namespace {

using test::ConfigTestBed;
using test::LoadText;
using test::Rows;
using test::TopLevel;

// --- SortOrder.txt

struct SortCase {
    const char* name;
    // The raw lines of a SortOrder.txt file, separators included.
    std::vector<std::string> lines;
    const char* config;
    // The top-level tag names afterwards, joined by single spaces.
    const char* expected;
};

// Names before a separator go to the top in list order. After ">", the unlisted tags are sorted
// alphabetically and the names after it go to the bottom. After "@", the unlisted tags keep file
// order. Example from case two: kuid and kind go first, alpha and zeta are sorted, then thumbnails
// and b come last.
TEST(ReorderConfig, SeparatorsAndGroups) {
    const SortCase cases[] = {
        {"no separator: every name to the top in file order", {"kind", "kuid"}, "a 1\nkuid 2\nb 3\nkind 4\n",
         "kind kuid a b"},
        {"'>' later: alphabetic first, then top and bottom groups", {"kuid", "kind", ">", "thumbnails", "b"},
         "zeta 1\nkind 2\nalpha 3\nthumbnails\n{\n}\nkuid 4\nb 5\n", "kuid kind alpha zeta thumbnails b"},
        {"'>' on the first line is no separator: '@' is, and nothing is sorted", {">", "kind", "@", "a"},
         "z 1\na 2\nkind 3\nm 4\n", "kind z m a"},
        {"'@': no sort", {"kind", "@", "z"}, "z 1\nb 2\nkind 3\na 4\n", "kind b a z"},
        {"absent names and empty lines are skipped", {"", "nothing", "kind", "  ", "@", "", "gone"},
         "b 1\nkind 2\n", "kind b"},
        {"names match ignoring case", {"MESH-TABLE", "Kind"}, "a 1\nkind 2\nMesh-Table\n{\n}\n", "Mesh-Table kind a"},
        {"a name twice in the file: its first line wins", {"b", "a", "b"}, "a 1\nb 2\nkind 3\n", "b a kind"},
    };
    for (const SortCase& c : cases) {
        ConfigTestBed bed;
        TOutlineDocument doc(bed.state);
        LoadText(bed, doc, c.config);
        // ParseSortOrder turns the raw lines into the order that ReorderConfig applies to the
        // document's top level.
        ReorderConfig(doc, ParseSortOrder(c.lines));
        EXPECT_EQ(TopLevel(doc), c.expected) << c.name;
    }
}

// Of two "group" nodes, only the first named moves, and it takes its child with it. The expected
// rows show group(a) going to the bottom, while group(b) stays after y in file order.
TEST(ReorderConfig, FirstOfTwoSameNamedNodesMovesAndSubtreesTravel) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, "kind 1\ngroup\n{\n  a 1\n}\ny 2\ngroup\n{\n  b 2\n}\n");
    // The flag is cleared first, so the later assertion proves that ReorderConfig itself marks the
    // document modified.
    doc.SetModified(false);
    EXPECT_TRUE(ReorderConfig(doc, ParseSortOrder({"@", "group"})));
    EXPECT_EQ(Rows(doc.Root()), (std::vector<std::string>{"0|config.txt", "1|kind 1", "1|y 2", "1|group", "2|b 2",
                                                           "1|group", "2|a 1"}));
    EXPECT_TRUE(doc.Modified());
    // An order that changes nothing leaves the document unmodified.
    doc.SetModified(false);
    // kind is already first, so nothing moves: the call returns false and leaves the flag alone.
    EXPECT_FALSE(ReorderConfig(doc, ParseSortOrder({"kind"})));
    EXPECT_FALSE(doc.Modified());
}

TEST(ReorderConfig, FromTheProgramFolderAtEveryLoad) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    TWalnut walnut(bed.state);
    TOutlineCommandHooks hooks(bed.state, walnut);
    doc.SetHooks(&hooks);
    // No SortOrder.txt: the file order stays.
    LoadText(bed, doc, "b 1\nkind scenery\nkuid <kuid:1:2>\n");
    EXPECT_EQ(TopLevel(doc), "b kind kuid");
    // The file is written with CRLF line ends and must still parse into kuid, kind, "@", b.
    test::WriteBytes(bed.dir / "program/bin/SortOrder.txt", "kuid\r\nkind\r\n@\r\nb\r\n");
    // The same text is loaded under a second name after the order file exists, and the hooks
    // reorder it during the load.
    LoadText(bed, doc, "b 1\nkind scenery\nkuid <kuid:1:2>\n", "other");
    EXPECT_EQ(TopLevel(doc), "kuid kind b");
    // A reorder made during loading does not count as an edit.
    EXPECT_FALSE(doc.Modified());
}

// Sorting ignores case and is stable: "b 2" stays ahead of "B 2" as in the file, and the container
// Zed sorts by its text like any tag.
TEST(AlphaSort, ByTextIgnoringCaseStable) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, "kind x\nlist\n{\n  b 2\n  Zed\n  {\n  }\n  B 2\n  a 9\n  c 0\n}\n");
    TOutlineNode* list = doc.FindNodeByPath("list");
    EXPECT_TRUE(AlphaSortChildren(doc, list));
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"1|list", "2|a 9", "2|b 2", "2|B 2", "2|c 0", "2|Zed"}));
    EXPECT_TRUE(doc.Modified());
    // A second sort moves nothing, so it returns false.
    EXPECT_FALSE(AlphaSortChildren(doc, list));  // already sorted
}

// --- kind analysis

struct KindCase {
    const char* config;
    // The caller's kind, which replaces the config's kind when it is not empty.
    const char* kind;
    // The build number, which the bare "kind track" case depends on.
    std::int32_t build;
    const char* expected;
};

// Any bogey, bogey-N or bogeys tag gives traincar whatever the kind, and an empty kind counts as
// scenery. A bridge's height decides its result: above 0 gives tunnel, below 0 gives bridge, and
// zero, missing or non-numeric gives double-track. For track, chunky tags give chunky-track,
// unit-mesh gives mesh-reducing-track, and a mesh-table or track block gives track. A bare track
// gives itrack at build 28 and track at build 29.
TEST(AnalyseKind, Table) {
    const KindCase cases[] = {
        {"kind engine\nbogey <kuid:1:2>\n", "", 29, "traincar"},
        {"bogey-0 <kuid:1:2>\n", "", 29, "traincar"},
        {"bogey-1 <kuid:1:2>\n", "", 29, "traincar"},
        {"bogeys\n{\n}\n", "", 29, "traincar"},
        {"kind \"Engine\"\n", "", 29, "engine"},
        {"kind \"\"\nusername x\n", "", 29, "scenery"},
        {"kind scenery\ntrackside 2\n", "", 29, "scenery-trackside"},
        {"kind scenery\n", "", 29, "scenery"},
        {"kind \"\"\ntrackside 2\n", "", 29, "scenery-trackside"},  // no kind: scenery, then trackside
        {"kind bridge\nheight 5\n", "", 29, "tunnel"},
        {"kind bridge\nheight -3.5\n", "", 29, "bridge"},
        {"kind bridge\nheight 0\n", "", 29, "double-track"},
        {"kind bridge\n", "", 29, "double-track"},
        {"kind bridge\nheight high\n", "", 29, "double-track"},
        {"kind track\nmesh-table\n{\n}\n", "", 28, "track"},
        {"kind track\ntrack\n{\n}\n", "", 28, "track"},
        {"kind track\nchunky-info 1\n", "", 29, "chunky-track"},
        {"kind track\nchunky-mesh \"a.im\"\n", "", 29, "chunky-track"},
        {"kind track\nunit-mesh \"a.im\"\n", "", 29, "mesh-reducing-track"},
        {"kind track\n", "", 28, "itrack"},
        {"kind track\n", "", 29, "track"},
        // The caller's kind is taken over the config's, unquoted and in lower case.
        {"kind scenery\nheight 3\n", "\"Bridge\"", 29, "tunnel"},
    };
    for (const KindCase& c : cases) {
        ConfigTestBed bed;
        TOutlineDocument doc(bed.state);
        LoadText(bed, doc, c.config);
        EXPECT_EQ(AnalyseKind(doc, c.kind, c.build), c.expected) << c.config << " / " << c.kind;
    }
}

TEST(AnalyseKind, BuildFromTheConfigElseTheActiveBuild) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    bed.state.SetActiveBuild(35);
    LoadText(bed, doc, "kind track\ntrainz-build 2.8\n");
    // The value "2.8" in trainz-build is read as build 28.
    EXPECT_EQ(KindAnalysisBuild(doc), 28);
    LoadText(bed, doc, "kind track\n", "b");
    // With no trainz-build tag, or one that is not a number, the active build set on the state
    // (35) is used.
    EXPECT_EQ(KindAnalysisBuild(doc), 35);
    LoadText(bed, doc, "kind track\ntrainz-build \"new\"\n", "c");
    EXPECT_EQ(KindAnalysisBuild(doc), 35);
}

TEST(AnalyseKind, HookShowsTheKindInPanelFourAndLoadsItsTagDefinitions) {
    ConfigTestBed bed;
    // The minimal tags.xml declares tunnel as inheriting BRIDGE and gives BRIDGE a float height,
    // so the analysed kind can be traced through the chain.
    test::WriteBytes(bed.dir / "program/bin/tags.xml",
                     "<TAGS><KIND><unknown/><tunnel inherit=\"BRIDGE\"/></KIND><USER-TAGS/><BASE-ASSET>"
                     "<kind format=\"string\"/></BASE-ASSET><BRIDGE><height format=\"float\"/></BRIDGE></TAGS>");
    TOutlineDocument doc(bed.state);
    TWalnut walnut(bed.state);
    TOutlineCommandHooks hooks(bed.state, walnut);
    doc.SetHooks(&hooks);
    LoadText(bed, doc, "kind bridge\nheight 4\n");
    EXPECT_EQ(hooks.AnalysedKind(), "tunnel");
    EXPECT_EQ(walnut.Kind(), "tunnel");
    // The chain recorded for tunnel runs through USER-TAGS and BASE-ASSET to BRIDGE.
    EXPECT_EQ(bed.state.KindChain, "USER-TAGS,BASE-ASSET,BRIDGE");
    bool shown = false;
    // The kind must reach the status bus as "4|tunnel", which is panel four of the status text.
    for (const auto& s : bed.bus.sent) shown = shown || (s.first == ccStatusText && s.second == "4|tunnel");
    EXPECT_TRUE(shown);
    // The tag definitions now decide how values are written: height is a number of its own.
    bool found = false;
    // Once the definitions are loaded, the height tag under config.txt has a spec node.
    doc.Hooks().FindSpecNode("config.txt\\height", found);
    EXPECT_TRUE(found);
}

// --- kind defaults

struct DefaultsCase {
    // The kind the user picked, which TagDefaults adapts the config to.
    const char* chosen;
    const char* config;
    // The kind TagDefaults returns for storing. The kind row itself is left as loaded, as the
    // "double-track" case shows by keeping "kind track".
    const char* stored;
    std::vector<std::string> rows;  // the top-level rows afterwards
};

// Each kind removes tags that clash with it and adds missing ones with defaults. For example,
// itrack drops unit-mesh, chunky-mesh and chunky-info but keeps x. tunnel replaces a height of -2
// with "8.0" but keeps 3, and bridge does the reverse with "-8.0". scenery drops trackside, and
// traincar changes nothing.
TEST(TagDefaults, Table) {
    const DefaultsCase cases[] = {
        {"chunky-track", "kind track\nunit-mesh \"u.im\"\nchunky-mesh \"c.im\"\n", "track",
         {"kind track", "chunky-mesh \"c.im\"", "chunky-info \"0,2,1.2,0.2,0.85,0.3,0.7\""}},
        {"double-track", "kind track\nheight 4\n", "bridge", {"kind track", "height \"0.0\""}},
        {"itrack", "kind track\nunit-mesh \"u\"\nchunky-mesh \"c\"\nchunky-info 1\nx 1\n", "track", {"kind track", "x 1"}},
        {"obsolete-track", "kind track\nchunky-info 1\n", "track", {"kind track"}},
        {"mesh-reducing-track", "kind track\nchunky-mesh \"c\"\nchunky-info 1\n", "track",
         {"kind track", "unit-mesh \"*VALUE REQUIRED*\""}},
        {"mesh-reducing-track", "kind track\nunit-mesh \"u.im\"\n", "track", {"kind track", "unit-mesh \"u.im\""}},
        {"scenery-trackside", "kind scenery\n", "scenery", {"kind scenery", "trackside \"0.0\""}},
        {"scenery-trackside", "kind scenery\ntrackside 3\n", "scenery", {"kind scenery", "trackside 3"}},
        {"tunnel", "kind bridge\nheight -2\n", "bridge", {"kind bridge", "height \"8.0\""}},
        {"tunnel", "kind bridge\nheight 3\n", "bridge", {"kind bridge", "height 3"}},
        {"bridge", "kind bridge\nheight 3\n", "bridge", {"kind bridge", "height \"-8.0\""}},
        {"bridge", "kind bridge\nheight -1\n", "bridge", {"kind bridge", "height -1"}},
        {"scenery", "kind scenery\ntrackside 3\n", "scenery", {"kind scenery"}},
        {"traincar", "kind scenery\n", "traincar", {"kind scenery"}},
    };
    for (const DefaultsCase& c : cases) {
        ConfigTestBed bed;
        TOutlineDocument doc(bed.state);
        LoadText(bed, doc, c.config);
        EXPECT_EQ(TagDefaults(doc, c.chosen), c.stored) << c.chosen;
        std::vector<std::string> rows;
        // Only the top-level rows are collected, and the root row is not among them.
        for (std::size_t i = 0; i < doc.Root()->ChildCount(); ++i) rows.push_back(doc.Root()->Child(i)->Text());
        EXPECT_EQ(rows, c.rows) << c.chosen << " on " << c.config;
    }
}

TEST(TagDefaults, DeletionsCanBeUndoneAndSplineSaysSo) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, "kind track\nunit-mesh \"u\"\nchunky-info 1\n");
    TagDefaults(doc, "itrack");
    // The two tags removed for itrack give two undo entries, one per deletion.
    EXPECT_EQ(doc.UndoStack().Depth(), 2);
    ASSERT_TRUE(doc.UndoLastChange());
    ASSERT_TRUE(doc.UndoLastChange());
    // Undoing both deletions brings the tags back in their original order.
    EXPECT_EQ(TopLevel(doc), "kind unit-mesh chunky-info");

    EXPECT_EQ(TagDefaults(doc, "spline"), "spline");
    // Choosing spline changes nothing in the config, but the bed must have said something
    // mentioning spline.
    EXPECT_TRUE(bed.Said("spline"));
}

// --- KUID increment

struct KuidCase {
    const char* userId;  // nullptr: no setting
    const char* config;
    // The expected message; an empty one means the increment succeeded.
    const char* message;
    const char* kuid;  // the kuid node's text afterwards
};

// A plain kuid becomes kuid2 with version 1, a kuid2 version goes up by one, and a version that is
// not a number restarts at 1. The first number must equal the UserID setting, and a UserID of 0 or
// none at all is unknown. Missing angle brackets or a version as large as 99999999999 make the
// format invalid.
TEST(IncrementKuid, Table) {
    const KuidCase cases[] = {
        {"604117", "kuid <kuid:604117:1001>\n", "", "kuid <kuid2:604117:1001:1>"},
        {"604117", "kuid <kuid2:604117:1001:2>\n", "", "kuid <kuid2:604117:1001:3>"},
        {"604117", "kuid <KUID2:604117:1001:x>\n", "", "kuid <kuid2:604117:1001:1>"},
        {"604117", "kuid <kuid:999:1001>\n", "UserID does not match: You can only update your own assets",
         "kuid <kuid:999:1001>"},
        {"0", "kuid <kuid:604117:1001>\n",
         "Your UserID is unknown: Select 'Options/Preferences' to update programme configuration",
         "kuid <kuid:604117:1001>"},
        {nullptr, "kuid <kuid:604117:1001>\n",
         "Your UserID is unknown: Select 'Options/Preferences' to update programme configuration",
         "kuid <kuid:604117:1001>"},
        {"604117", "kuid 604117:1001\n", "Tag Format is invalid", "kuid 604117:1001"},
        {"604117", "kuid <kuid2:604117:1001:99999999999>\n", "Tag Format is invalid",
         "kuid <kuid2:604117:1001:99999999999>"},
        {"604117", "username \"x\"\n", "KUID tag not found", nullptr},
    };
    for (const KuidCase& c : cases) {
        ConfigTestBed bed;
        // A null userId leaves the setting unwritten, to test the unknown-user message.
        if (c.userId) WriteSetting(bed.state.Settings(), keys::UserID, c.userId);
        TOutlineDocument doc(bed.state);
        LoadText(bed, doc, std::string("kind scenery\n") + c.config);
        // A null node means the document's own kuid tag. true asks for an undo snapshot, which
        // shows as one entry on the stack.
        EXPECT_EQ(IncrementKuid(doc, nullptr, true), c.message) << c.config;
        if (c.kuid) {
            EXPECT_EQ(doc.FindNodeByPath("kuid")->Text(), c.kuid) << c.config;
        }
        // Only a successful increment marks the document modified and records an undo entry.
        EXPECT_EQ(doc.Modified(), *c.message == 0) << c.config;
        EXPECT_EQ(doc.UndoStack().Depth(), *c.message == 0 ? 1 : 0) << c.config;
    }
}

// Given a kuid-table entry and false for the snapshot, the entry itself is raised and renamed
// "kuid". The node is flagged nfModified, but no undo entry is made.
TEST(IncrementKuid, AGivenNodeAndNoSnapshot) {
    ConfigTestBed bed;
    WriteSetting(bed.state.Settings(), keys::UserID, "12");
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, "kuid <kuid:12:1>\nkuid-table\n{\n  0 <kuid:12:5>\n}\n");
    TOutlineNode* entry = doc.FindNodeByPath("kuid-table\\0");
    EXPECT_EQ(IncrementKuid(doc, entry, false), "");
    EXPECT_EQ(entry->Text(), "kuid <kuid2:12:5:1>");
    EXPECT_TRUE(entry->HasFlag(nfModified));
    EXPECT_EQ(doc.UndoStack().Depth(), 0);
}

// --- copy and paste

const char* const kCopyConfig =
    "kind traincar\n"
    "mesh-table\n{\n"
    "  default\n  {\n    mesh \"a.im\"\n    auto-create 1\n    effects\n    {\n    }\n    anim\n  }\n"
    "}\n"
    "thumbnails\n{\n  0\n  {\n    image \"t.jpg\"\n  }\n}\n"
    "username \"Box\"\n";

// A copied container yields a header line and then one line per node in its subtree, each named by
// its backslash path from config.txt. Container rows end in "\=", and the empty tag anim is copied
// with an explicit "".
TEST(CopyPaste, ACopiedContainerHoldsItsOwnSubtreeOnly) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, kCopyConfig);
    TCopyList list;
    CopyNode(doc, doc.FindNodeByPath("mesh-table\\default"), list);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{
                                "*Con:2", "config.txt\\mesh-table\\default\\=", "config.txt\\mesh-table\\default\\mesh=\"a.im\"",
                                "config.txt\\mesh-table\\default\\auto-create=1",
                                "config.txt\\mesh-table\\default\\effects\\=", "config.txt\\mesh-table\\default\\anim=\"\""}));
    // Each CopyNode replaces the list's contents rather than adding to them.
    CopyNode(doc, doc.FindNodeByPath("username"), list);
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"*Tag:1", "config.txt\\username=\"Box\""}));
    // The root row cannot be copied: the list ends up empty.
    CopyNode(doc, doc.Root(), list);
    EXPECT_TRUE(list.Empty());
}

// Paste is a door made to add: beside a tag of its name a copy would be a second tag of that name, so
// the paste is refused whole, nothing changes, and the tag there is selected. In another config the copy
// goes in once; a second paste there is refused.
TEST(CopyPaste, ContainerBesideASameNamedSiblingIsRefused) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, kCopyConfig);
    TCopyList list;
    CopyNode(doc, doc.FindNodeByPath("mesh-table\\default"), list);
    TOutlineNode* anchor = doc.FindNodeByPath("mesh-table\\default");
    const std::string before = doc.ConfigFileText();
    // The anchor's sibling list already holds "default", so the whole paste is refused.
    EXPECT_FALSE(PasteNodes(doc, anchor, list));
    EXPECT_EQ(doc.ConfigFileText(), before);
    EXPECT_FALSE(doc.Modified());
    EXPECT_EQ(doc.UndoStack().Depth(), 0);
    // The refusal message names the path of the existing tag.
    EXPECT_TRUE(bed.Said("Tag already exists: config.txt\\mesh-table\\default\\"));

    // A second document over another asset, so pasting there has no clash.
    TOutlineDocument other(bed.state, "other");
    LoadText(bed, other, "kind traincar\nmesh-table\n{\n  body\n  {\n  }\n}\n", "other");
    TOutlineNode* body = other.FindNodeByPath("mesh-table\\body");
    // The pasted "default" lands ahead of the anchor body, as the written text shows.
    ASSERT_TRUE(PasteNodes(other, body, list));
    // The first paste created "default" next to body, so a repeat paste is refused.
    EXPECT_FALSE(PasteNodes(other, body, list));
    EXPECT_TRUE(other.Modified());
    EXPECT_EQ(other.UndoStack().Depth(), 1);
    // The written form pads names to a fixed column, opens containers as "name {" and ends lines
    // with CRLF.
    EXPECT_EQ(other.ConfigFileText(), "kind                                      traincar\r\n"
                                      "mesh-table {\r\n"
                                      "  default {\r\n"
                                      "    mesh                                  \"a.im\"\r\n"
                                      "    auto-create                           1\r\n"
                                      "    effects {\r\n"
                                      "    }\r\n"
                                      "    anim                                  \"\"\r\n"
                                      "  }\r\n"
                                      "  body {\r\n"
                                      "  }\r\n"
                                      "}\r\n");
    // Every pasted node is marked modified; the anchor is not.
    EXPECT_TRUE(other.Root()->Child(1)->Child(0)->HasFlag(nfModified));
    // Child(3) is the pasted anim tag, deep inside the copy, and it carries the modified flag too.
    EXPECT_TRUE(other.Root()->Child(1)->Child(0)->Child(3)->HasFlag(nfModified));
    EXPECT_FALSE(body->HasFlag(nfModified));
    // Undo takes the paste back.
    ASSERT_TRUE(other.UndoLastChange());
    // One undo removes the whole paste, leaving only body.
    EXPECT_EQ(other.FindNodeByPath("mesh-table")->ChildCount(), 1u);
}

// A pasted tag breaks its lines where the original did: a line break stays one, and a "¶" typed into
// a value stays a character.
TEST(CopyPaste, TheCopyBreaksItsLinesWhereTheOriginalDid) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, "kind x\nbox\n{\n  joined \"one\ntwo\"\n  typed \"t\"\n}\n");
    // The typed value gets a "¶" character inside its text, which must not turn into a line break.
    ASSERT_NE(doc.UpdateTag(doc.FindNodeByPath("box\\typed"), "typed", "a\xC2\xB6" "b"), nullptr);
    TCopyList list;
    CopyNode(doc, doc.FindNodeByPath("box"), list);
    TOutlineDocument other(bed.state, "other");
    LoadText(bed, other, "kind x\n", "other");
    ASSERT_TRUE(PasteNodes(other, other.FindNodeByPath("kind"), list));
    const std::string text = other.ConfigFileText();
    // The break inside "one two" is written back as CRLF inside the quotes.
    EXPECT_NE(text.find("\"one\r\ntwo\"\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"a\xC2\xB6" "b\"\r\n"), std::string::npos) << text;
}

TEST(CopyPaste, TaggedBlocksAndValueKinds) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc,
             "kind scenery\nsmoke0\n{\n  rate 12\n  colour 255,0,0\n  texture \"s.tga\"\n  note hello\n  kuid <kuid:1:2>\n  "
             "empty\n}\nsmoke1\n{\n  rate 3\n}\nusername \"x\"\n");
    TOutlineNode* smoke0 = doc.FindNodeByPath("smoke0");
    TOutlineNode* smoke1 = doc.FindNodeByPath("smoke1");
    // smoke0 and username are tagged at top level, and those two are what gets copied.
    doc.ToggleMark(smoke0, tmTag, true);
    doc.ToggleMark(doc.FindNodeByPath("username"), tmTag, true);
    doc.ToggleMark(smoke0->Child(0), tmTag, true);  // a deeper level is not copied
    TCopyList list;
    CopyTaggedNodes(doc, smoke1, list, [](const TOutlineNode*) { return true; });
    // Two entries: the tagged child of smoke0 travels inside its block and is not counted on its
    // own.
    ASSERT_EQ(list.Count(), 2u);
    // Beside the originals both names are taken: nothing is pasted.
    const std::string before = doc.ConfigFileText();
    // The document already has smoke0 and username at top level, so nothing is pasted there.
    EXPECT_FALSE(PasteNodes(doc, doc.FindNodeByPath("kind"), list));
    EXPECT_EQ(doc.ConfigFileText(), before);
    TOutlineDocument other(bed.state, "other");
    LoadText(bed, other, "kind scenery\n", "other");
    ASSERT_TRUE(PasteNodes(other, other.FindNodeByPath("kind"), list));
    // Inside a pasted container values take the automatic kind (numbers and KUIDs bare, texts quoted);
    // a copied tag keeps its text.
    EXPECT_EQ(Rows(other.Root()), (std::vector<std::string>{
                                      "0|config.txt", "1|smoke0", "2|rate 12", "2|colour 255,0,0", "2|texture \"s.tga\"",
                                      "2|note \"hello\"", "2|kuid <kuid:1:2>", "2|empty \"\"", "1|username \"x\"",
                                      "1|kind scenery"}));
    // Only visible rows are copied.
    CopyTaggedNodes(doc, smoke1, list, [&](const TOutlineNode* n) { return n->Text() != "username \"x\""; });
    // The predicate hides the username row, so only smoke0 is copied.
    EXPECT_EQ(list.Count(), 1u);
}

TEST(CopyPaste, NamesAsWrittenAndCommentMarksSurvive) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    // The names in the config are mixed-case, and the ";" lines make comment nodes, which a paste
    // must keep as they are.
    LoadText(bed, doc, "kind scenery\nkuid-table\n{\n  PermitManagerRule <kuid:1:2>\n;Old <kuid:3:4>\n}\n;Hidden \"x\"\n");
    TOutlineDocument other(bed.state, "other");
    LoadText(bed, other, "kind scenery\n", "other");
    TCopyList list;
    CopyNode(doc, doc.FindNodeByPath("kuid-table"), list);
    ASSERT_TRUE(PasteNodes(other, other.FindNodeByPath("kind"), list));
    // LastChild is the top-level ";Hidden" comment row.
    CopyNode(doc, doc.Root()->LastChild(), list);
    ASSERT_TRUE(PasteNodes(other, other.FindNodeByPath("kind"), list));
    std::vector<std::string> rows;
    // Each row is written as its level, then ";" for a comment node or "|" otherwise, then its
    // text.
    WalkRows(other.Root(), [&](TOutlineNode* n, int level) {
        rows.push_back(std::to_string(level) + (n->HasFlag(nfComment) ? ";" : "|") + n->Text());
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"0|config.txt", "1|kuid-table", "2|PermitManagerRule <kuid:1:2>",
                                              "2;Old <kuid:3:4>", "1;Hidden \"x\"", "1|kind scenery"}));
}

TEST(CopyPaste, EmptyContainersAndEmptyTagsSurvive) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, "kind scenery\n");
    TOutlineNode* root = doc.Root();
    // The last argument makes group a container, even before it has children.
    TOutlineNode* group = doc.InsertNode(root, 1, "group", true);
    doc.InsertNode(group, 0, "bare", false);
    TOutlineNode* inner = doc.InsertNode(group, 1, "inner", true);
    doc.InsertNode(inner, 0, "deep 1", false);
    // hollow is a container that never gets a child.
    doc.InsertNode(group, 2, "hollow", true);
    TCopyList list;
    CopyNode(doc, group, list);
    TOutlineDocument other(bed.state, "other");
    LoadText(bed, other, "kind scenery\n", "other");
    ASSERT_TRUE(PasteNodes(other, other.FindNodeByPath("kind"), list));
    EXPECT_EQ(Rows(other.Root()->Child(0)),
              (std::vector<std::string>{"1|group", "2|bare", "2|inner", "3|deep 1", "2|hollow"}));
    // An empty container is still a container after pasting, while the bare tag is not.
    EXPECT_TRUE(other.Root()->Child(0)->Child(2)->ChildMark());
    EXPECT_FALSE(other.Root()->Child(0)->Child(0)->ChildMark());
    // Nothing to paste, or nowhere to put it.
    TCopyList none;
    // An empty list and the root as anchor are both refused.
    EXPECT_FALSE(PasteNodes(doc, doc.FindNodeByPath("kind"), none));
    EXPECT_FALSE(PasteNodes(doc, doc.Root(), list));
}

// --- a text view saving the config while the outline holds unsaved edits of it

struct TextSaveBed {
    ConfigTestBed bed;
    TOutlineDocument doc{bed.state};
    // The bytes on disk, with CRLF ends.
    const std::string disc = "kuid <kuid:1:2>\r\nkind \"scenery\"\r\n";
    // The text view's version adds an author line to the bytes on disk.
    const std::string text = disc + "author \"Text\"\r\n";
    std::string file;
    TextSaveBed() {
        LoadText(bed, doc, disc);
        file = doc.ConfigFile();
    }
    std::vector<std::string> Backups() const {
        std::vector<std::string> found;
        // Lists backup files whose names hold config.txt, in the folders under program/backup.
        FindFiles(bed.dir / "program/backup/*", "*config.txt*", found, false);
        return found;
    }
};

TEST(SettleTextSave, AsksOnlyAboutThisConfigsPendingEdits) {
    TextSaveBed t;
    // With no pending edits the text view writes at once.
    EXPECT_TRUE(t.doc.SettleTextSave(t.file, t.text).write);
    t.doc.SetTagByPath("author", "Outline");
    // The outline's edit belongs to another config, so saving this other asset's file asks
    // nothing, makes no backup and leaves the outline still modified.
    EXPECT_TRUE(t.doc.SettleTextSave(t.bed.Asset("other", t.disc) + "/config.txt", t.text).write);
    EXPECT_TRUE(t.bed.messages.messages.empty());
    EXPECT_TRUE(t.Backups().empty());
    EXPECT_TRUE(t.doc.Modified());
}

// A config the reader repaired on loading (a closing brace missing) is modified, but holds nothing of
// the user's: a text saved over it asks nothing, and the file, as the user then writes it, is kept
// unsaved by the outline. An edit after the repair is the user's again.
TEST(SettleTextSave, ARepairOnLoadingIsNoEditToAskAbout) {
    TextSaveBed t;
    const std::string broken = "kuid <kuid:1:2>\r\nkind \"scenery\"\r\nmesh-table\r\n{\r\n";
    // The mesh-table block has no closing brace, so the reader repairs it on load.
    test::WriteBytes(t.file, broken);
    ASSERT_EQ(t.doc.LoadConfig(ExtractFileDir(t.file)), "");
    ASSERT_TRUE(t.doc.Modified());
    EXPECT_TRUE(t.doc.ModifiedByRepairOnly());
    t.bed.messages.messages.clear();
    // A document modified only by repair asks nothing and makes no backup before the text view
    // writes.
    EXPECT_TRUE(t.doc.SettleTextSave(t.file, t.text).write);
    EXPECT_TRUE(t.bed.messages.messages.empty());
    EXPECT_TRUE(t.Backups().empty());
    t.doc.KeepRepairUnsaved();
    EXPECT_FALSE(t.doc.Modified());
    // KeepRepairUnsaved clears the modified flag without writing: the file keeps its missing
    // brace.
    EXPECT_EQ(test::ReadBytes(t.file), broken);

    ASSERT_EQ(t.doc.LoadConfig(ExtractFileDir(t.file)), "");
    t.doc.SetTagByPath("author", "Outline");
    EXPECT_FALSE(t.doc.ModifiedByRepairOnly());
    // After a real edit, KeepRepairUnsaved leaves the document modified, and the next text save
    // asks one question.
    t.doc.KeepRepairUnsaved();
    EXPECT_TRUE(t.doc.Modified()) << "the user's edit stays to be saved";
    t.bed.messages.messages.clear();
    t.doc.SettleTextSave(t.file, t.text);
    EXPECT_EQ(t.bed.messages.messages.size(), 1u);
}

// Whichever version takes the file, the other is the file's newest backup.
TEST(SettleTextSave, EitherAnswerKeepsBothVersions) {
    for (Answer answer : {Answer::Yes, Answer::No}) {
        TextSaveBed t;
        t.doc.SetTagByPath("author", "Outline");
        const std::string outline = t.doc.ConfigFileBytes();
        // The answer queue replies to the single question that SettleTextSave asks.
        t.bed.messages.answers = {answer};
        const TTextSaveVerdict verdict = t.doc.SettleTextSave(t.file, t.text);
        ASSERT_EQ(t.bed.messages.messages.size(), 1u);
        EXPECT_TRUE(StartsWith(t.bed.messages.messages[0], "The outline holds unsaved edits of " + t.file))
            << t.bed.messages.messages[0];
        EXPECT_EQ(verdict.error, "");
        const std::vector<std::string> backups = t.Backups();
        ASSERT_EQ(backups.size(), 1u);
        // Either answer leaves the outline unmodified, because its edits are now either on disk or
        // in the backup.
        EXPECT_FALSE(t.doc.Modified());
        if (answer == Answer::Yes) {
            EXPECT_TRUE(verdict.write);
            // With Yes, the outline's bytes go to the backup and the file waits for the text view
            // to write it.
            EXPECT_EQ(test::ReadBytes(backups[0]), outline);
            EXPECT_EQ(test::ReadBytes(t.file), t.disc);  // the text view writes it next
            // Should that write fail, the outline's edits are pending again.
            ASSERT_TRUE(verdict.writeFailed);
            // writeFailed restores the outline's pending state, so its edits are not lost if the
            // text view's write fails.
            verdict.writeFailed();
            EXPECT_TRUE(t.doc.Modified());
        } else {
            EXPECT_FALSE(verdict.write);
            // With No, the outline's bytes take the file and the text view's version becomes the
            // backup.
            EXPECT_EQ(test::ReadBytes(backups[0]), t.text);
            EXPECT_EQ(test::ReadBytes(t.file), outline);
        }
    }
}

TEST(SettleTextSave, NoVersionIsWrittenWithoutTheOthersBackup) {
    for (Answer answer : {Answer::Yes, Answer::No}) {
        TextSaveBed t;
        t.doc.SetTagByPath("author", "Outline");
        t.bed.messages.answers = {answer};
        const std::string backups = t.bed.dir / "program/backup";
        // The hook gives 0 for paths under the backup folder and npos for all others, and the
        // expected "Unable to back up" error shows that the backups then fail.
        SetWriteFaultHook([&](const std::string& path) { return StartsWith(path, backups) ? std::size_t{0} : std::string::npos; });
        const TTextSaveVerdict verdict = t.doc.SettleTextSave(t.file, t.text);
        // The hook is reset before the assertions, so a failing check cannot leave it active for
        // later tests.
        SetWriteFaultHook(nullptr);
        EXPECT_FALSE(verdict.write);
        EXPECT_TRUE(StartsWith(verdict.error, "Unable to back up")) << verdict.error;
        // For either answer the file keeps its disk bytes and the outline stays modified: no
        // version is written without the other's backup.
        EXPECT_EQ(test::ReadBytes(t.file), t.disc);
        EXPECT_TRUE(t.doc.Modified());
    }
}

}  // namespace
}  // namespace kelvarn
