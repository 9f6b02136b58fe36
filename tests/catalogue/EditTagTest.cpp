/*
 * These tests check EditTag on a loaded config through a FakeEditorHost, whose edit callback plays
 * the user's answer on the page. The host records the pages, tables, colour calls and builds it
 * was given. Each test loads config text into a TagEditBed, registering per-path tag specs in
 * bed.hooks.specs first. It then checks node text, document text, undo depth, bus messages and
 * refusal messages. A host with no answer set stands for Cancel. The last test edits a corpus
 * config, which is skipped when absent, and checks where translations are written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "catalogue/OutlineWiring.h"
#include "catalogue/TagEditing.h"
#include "catalogue/TagEditorPages.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"
#include "shell/Text.h"
#include "TagEditTestSupport.h"

namespace kelvarn {
namespace {

using test::FakeEditorHost;
using test::FormatSpec;
using test::Rows;
using test::TagEditBed;

// The page answers OK with the value (and translation) given.
std::function<bool(TTagSpec&, std::vector<std::string>&, bool&)> Answer(std::string value, std::string translation = {}) {
    // Value and translation are captured by copy so the callback outlives the call. It ignores the
    // table rows and the modified flag, and returning true is the OK answer.
    return [value, translation](TTagSpec& record, std::vector<std::string>&, bool&) {
        record.Value = value;
        record.CompanionValue = translation;
        return true;
    };
}

// The page switches from string to memo between 60 and 61 characters, but only for a tag that is
// not translatable. A 61-character translatable value still gets the string page.
TEST(EditTagFakeHost, PageChosenByLengthAndTranslation) {
    const std::string s60(60, 'x'), s61(61, 'x');
    const struct {
        const char* what;
        std::string value;
        bool translate;
        const char* format;
    } cases[] = {
        {"61 characters open the memo page", s61, false, "memo"},
        {"60 characters stay on the string page", s60, false, "string"},
        {"a translatable string stays a string", s61, true, "string"},
    };
    // Each case gets a fresh bed and host, so host.shown holds only the page of this case and
    // index 0 is always it.
    for (const auto& c : cases) {
        TagEditBed bed;
        TTagSpec spec = FormatSpec("string");
        spec.Translate = c.translate;
        bed.hooks.specs["config.txt\\description"] = spec;
        bed.Load("kind \"x\"\ndescription \"" + c.value + "\"\n");
        FakeEditorHost host;
        EditTag(bed.doc, bed.Node("config.txt\\description"), host);
        ASSERT_EQ(host.shown.size(), 1u) << c.what;
        EXPECT_EQ(host.shown[0].Format, c.format) << c.what;
        EXPECT_EQ(host.shown[0].Value, c.value) << c.what;
        EXPECT_EQ(host.shown[0].Path, "config.txt\\description") << c.what;
    }
}

// Cancel writes nothing. An OK that changes the value pushes exactly one undo snapshot. A second
// OK giving the same value pushes none.
TEST(EditTagFakeHost, OneSnapshotPerWriteNoneOnCancel) {
    TagEditBed bed;
    bed.Load("kind \"x\"\nusername \"old\"\n");
    FakeEditorHost host;
    EditTag(bed.doc, bed.Node("config.txt\\username"), host);  // Cancel
    EXPECT_EQ(bed.doc.UndoStack().Depth(), 0);
    EXPECT_EQ(bed.Node("config.txt\\username")->Text(), "username \"old\"");

    host.edit = Answer("new");
    EditTag(bed.doc, bed.Node("config.txt\\username"), host);
    EXPECT_EQ(bed.doc.UndoStack().Depth(), 1);
    EXPECT_EQ(bed.Node("config.txt\\username")->Text(), "username \"new\"");

    // host.edit still answers "new", which now equals the stored value, so the depth stays at 1.
    EditTag(bed.doc, bed.Node("config.txt\\username"), host);  // OK without a change
    EXPECT_EQ(bed.doc.UndoStack().Depth(), 1);
}

// The paths are lower case while the file spells "UserName", so lookup by path ignores case. An OK
// that leaves the record as shown must not rewrite the name, and must not reformat the float
// "0.12345" either.
TEST(EditTagFakeHost, NamesStayAsWrittenAndUntouchedOkChangesNothing) {
    TagEditBed bed;
    bed.hooks.specs["config.txt\\fog-density"] = FormatSpec("float");
    bed.hooks.specs["config.txt\\username"] = FormatSpec("string");
    bed.Load("kind \"x\"\nUserName \"old\"\nfog-density \"0.12345\"\n");
    const std::string before = bed.doc.ConfigFileText();
    FakeEditorHost host;
    // OK without touching the record: the page's values go back exactly as they were shown.
    host.edit = [](TTagSpec&, std::vector<std::string>&, bool&) { return true; };
    for (const char* path : {"config.txt\\username", "config.txt\\fog-density"}) {
        EditTag(bed.doc, bed.Node(path), host);
        EXPECT_FALSE(bed.doc.Modified()) << path;
    }
    // The page shows the name as the file spells it, not as the path spells it.
    EXPECT_EQ(host.shown[0].Name, "UserName");
    EXPECT_EQ(bed.doc.ConfigFileText(), before);
    EXPECT_EQ(bed.doc.UndoStack().Depth(), 0);

    // A changed value keeps the name's spelling; only a rename changes it.
    host.edit = Answer("new");
    EditTag(bed.doc, bed.Node("config.txt\\username"), host);
    EXPECT_EQ(bed.Node("config.txt\\username")->Text(), "UserName \"new\"");
    // Only a rename changes the spelling. The path still finds the node afterwards because lookup
    // ignores case.
    host.edit = [](TTagSpec& record, std::vector<std::string>&, bool&) {
        record.Name = "username";
        return true;
    };
    EditTag(bed.doc, bed.Node("config.txt\\username"), host);
    EXPECT_EQ(bed.Node("config.txt\\username")->Text(), "username \"new\"");
}

// Even a Cancel on the kind tag re-analyses the document, making two analyses counting the load.
// It sends ccShowTagsKeep and ends with kOutlineCommandStates carrying an empty payload.
TEST(EditTagFakeHost, KindCancelReloadsAndOkAppliesTheKindChoice) {
    TagEditBed bed;
    bed.Load("kind \"scenery\"\n");
    FakeEditorHost host;
    EditTag(bed.doc, bed.Node("config.txt\\kind"), host);
    EXPECT_EQ(bed.hooks.analyses, 2);  // the load, then the Cancel
    EXPECT_EQ(bed.Sent(ccShowTagsKeep), 1);
    EXPECT_EQ(bed.bus.sent.back(), (std::pair<int, std::string>{kOutlineCommandStates, ""}));

    // The answer "scenery-trackside" is split on OK: kind stays "scenery" and a trackside tag of
    // "0.0" is added. Both changes go into one undo snapshot.
    host.edit = Answer("scenery-trackside");
    EditTag(bed.doc, bed.Node("config.txt\\kind"), host);
    EXPECT_EQ(bed.Node("config.txt\\kind")->Text(), "kind \"scenery\"");
    EXPECT_EQ(bed.doc.GetValueByPath("config.txt\\trackside"), "0.0");
    EXPECT_EQ(bed.doc.UndoStack().Depth(), 1);
    EXPECT_EQ(bed.Sent(ccShowTagsKeep), 2);
    // Searching from the back finds the latest ccShowTagsKeep, the one sent for this OK; its
    // payload is the kind.
    const auto keep = std::find_if(bed.bus.sent.rbegin(), bed.bus.sent.rend(), [](const auto& s) { return s.first == ccShowTagsKeep; });
    EXPECT_EQ(keep->second, "scenery");
    EXPECT_EQ(bed.bus.sent.back().first, kOutlineCommandStates);
}

// Cancel on itrack still sends ccConfigEdited once and reports no build. Editing trainz-build
// hands the new build to the host without a second ccConfigEdited. Both edits end by sending
// kOutlineCommandStates.
TEST(EditTagFakeHost, RefreshesAfterEveryEdit) {
    TagEditBed bed;
    bed.Load("kind \"track\"\nitrack 1\ntrainz-build 3.5\n");
    FakeEditorHost host;
    EditTag(bed.doc, bed.Node("config.txt\\itrack"), host);
    EXPECT_EQ(bed.Sent(ccConfigEdited), 1);
    EXPECT_TRUE(host.builds.empty());
    EXPECT_EQ(bed.bus.sent.back().first, kOutlineCommandStates);

    host.edit = Answer("4.2");
    EditTag(bed.doc, bed.Node("config.txt\\trainz-build"), host);
    EXPECT_EQ(host.builds, std::vector<std::string>{"4.2"});
    EXPECT_EQ(bed.Sent(ccConfigEdited), 1);
    EXPECT_EQ(bed.bus.sent.back().first, kOutlineCommandStates);
}

// Rows are "depth|text". The cases are: an existing description-de updated in place; a new one
// inserted just before the tag; none written when no language is set; and a same-named tag inside
// another container that is ignored, so a new companion still goes beside the tag.
TEST(EditTagFakeHost, Companions) {
    const struct {
        const char* what;
        const char* language;
        const char* config;
        const char* translation;
        std::vector<std::string> rows;
    } cases[] = {
        {"updated", "de", "kind \"x\"\ndescription \"a\"\ndescription-de \"alt\"\n", "neu",
         {"1|kind \"x\"", "1|description \"b\"", "1|description-de \"neu\""}},
        {"created beside", "de", "kind \"x\"\ndescription \"a\"\n", "neu",
         {"1|kind \"x\"", "1|description-de \"neu\"", "1|description \"b\""}},
        {"absent without a language", "", "kind \"x\"\ndescription \"a\"\n", "neu",
         {"1|kind \"x\"", "1|description \"b\""}},
        {"a companion in another container is not the tag's", "de",
         "kind \"x\"\nbox\n{\n  description-de \"other\"\n}\ndescription \"a\"\n", "neu",
         {"1|kind \"x\"", "1|box", "2|description-de \"other\"", "1|description-de \"neu\"", "1|description \"b\""}},
    };
    for (const auto& c : cases) {
        TagEditBed bed;
        // The language setting gives the companion's suffix: "de" makes description-de.
        WriteSetting(bed.state.Settings(), keys::Language, c.language);
        TTagSpec spec = FormatSpec("string");
        spec.Translate = true;
        bed.hooks.specs["config.txt\\description"] = spec;
        bed.Load(c.config);
        FakeEditorHost host;
        host.edit = Answer("b", c.translation);
        EditTag(bed.doc, bed.Node("config.txt\\description"), host);
        std::vector<std::string> rows = Rows(bed.doc.Root());
        // The first row is the root, which no case lists.
        rows.erase(rows.begin());
        EXPECT_EQ(rows, c.rows) << c.what;
        EXPECT_EQ(bed.doc.UndoStack().Depth(), 1) << c.what;
        // An empty language string means the page is shown no companion name at all.
        if (*c.language == '\0') {
            EXPECT_EQ(host.shown[0].CompanionName, "") << c.what;
        }
    }
}

// Renaming a user tag to "description" inside extensions must not touch description-de at top
// level. Renaming the user table with an empty value keeps its single child row.
TEST(EditTagFakeHost, UserTagRenameLeavesOtherTagsAlone) {
    TagEditBed bed;
    bed.hooks.specs["config.txt\\extensions\\user-tag"] = FormatSpec("user-tag");
    bed.hooks.specs["config.txt\\extensions\\user-table"] = FormatSpec("user-table");
    bed.Load("kind \"x\"\ndescription-de \"keep\"\nextensions\n{\n  mine-604117 \"v\"\n  table-604117\n  {\n    a 1\n  }\n}\n");
    FakeEditorHost host;
    host.edit = [](TTagSpec& record, std::vector<std::string>&, bool&) {
        record.Name = "description";
        return true;
    };
    EditTag(bed.doc, bed.Node("config.txt\\extensions\\mine-604117"), host);
    EXPECT_EQ(host.shown[0].Format, "user-tag");
    EXPECT_NE(bed.Node("config.txt\\extensions\\description"), nullptr);
    EXPECT_EQ(bed.doc.GetValueByPath("config.txt\\description-de"), "keep");

    host.edit = [](TTagSpec& record, std::vector<std::string>&, bool&) {
        record.Name = "table-2";
        record.Value.clear();
        return true;
    };
    EditTag(bed.doc, bed.Node("config.txt\\extensions\\table-604117"), host);
    EXPECT_EQ(host.shown[1].Format, "user-table");
    ASSERT_NE(bed.Node("config.txt\\extensions\\table-2"), nullptr);
    EXPECT_EQ(bed.Node("config.txt\\extensions\\table-2")->ChildCount(), 1u);
}

// An RGB tag goes to the host's colour picker, not to a page, so host.shown stays empty. An empty
// host.colour is a Cancel.
TEST(EditTagFakeHost, ColourIsWrittenBare) {
    TagEditBed bed;
    bed.hooks.specs["config.txt\\colour"] = FormatSpec("RGB");
    bed.Load("kind \"x\"\ncolour \"0,0,0\"\n");
    FakeEditorHost host;
    EditTag(bed.doc, bed.Node("config.txt\\colour"), host);  // Cancel
    EXPECT_EQ(bed.doc.UndoStack().Depth(), 0);
    host.colour = "255,0,0";
    EditTag(bed.doc, bed.Node("config.txt\\colour"), host);
    // Both calls get the stored "0,0,0" as the starting colour, since the Cancel changed nothing.
    EXPECT_EQ(host.colourCalls, (std::vector<std::string>{"rgb|Kelvarn - colour|0,0,0", "rgb|Kelvarn - colour|0,0,0"}));
    EXPECT_TRUE(host.shown.empty());
    // The chosen colour is written without quotes.
    EXPECT_EQ(bed.Node("config.txt\\colour")->Text(), "colour 255,0,0");
    EXPECT_EQ(bed.doc.UndoStack().Depth(), 1);
}

// List tags go through a table whose first row is the header built from the spec's columns. The
// data rows follow as quoted CSV fields. An answer with rows and modified set adds entry 1 in one
// undo snapshot.
TEST(EditTagFakeHost, ListTagsThroughTheTable) {
    TagEditBed bed;
    bed.hooks.specs["config.txt\\kuid-table"] = FormatSpec("kuid-list", "Tag,Kuid");
    bed.hooks.specs["config.txt\\mixed"] = FormatSpec("string-list", "Tag,Text");
    bed.Load("kind \"x\"\nkuid-table\n{\n  0 <kuid:1:2>\n}\nmixed\n{\n  inner\n  {\n  }\n}\n");
    FakeEditorHost host;
    host.edit = [](TTagSpec&, std::vector<std::string>& csv, bool& modified) {
        csv = {"\"0\",\"<kuid:1:2>\"", "\"1\",\"<kuid:3:4>\""};
        modified = true;
        return true;
    };
    EditTag(bed.doc, bed.Node("config.txt\\kuid-table"), host);
    EXPECT_EQ(host.tables[0], (std::vector<std::string>{"\"Tag\",\"Kuid\"", "\"0\",\"<kuid:1:2>\""}));
    EXPECT_EQ(bed.doc.GetValueByPath("config.txt\\kuid-table\\1"), "<kuid:3:4>");
    EXPECT_EQ(bed.doc.UndoStack().Depth(), 1);

    // OK with an unchanged grid writes nothing.
    host.edit = [](TTagSpec&, std::vector<std::string>& csv, bool&) {
        // An empty row list with modified left false means the grid was not changed, so the two
        // entries and the depth stay.
        csv.clear();
        return true;
    };
    EditTag(bed.doc, bed.Node("config.txt\\kuid-table"), host);
    EXPECT_EQ(bed.Node("config.txt\\kuid-table")->ChildCount(), 2u);
    EXPECT_EQ(bed.doc.UndoStack().Depth(), 1);

    // A container inside a list is refused before the table opens.
    EditTag(bed.doc, bed.Node("config.txt\\mixed"), host);
    EXPECT_EQ(host.tables.size(), 2u);
    EXPECT_EQ(bed.messages.messages.back(), "'inner' in 'mixed' is a container: the list cannot be edited as a table");
}

// Insert Tag gives a new kuid-table entry the placeholder "<nullkuid>": the table page and the kuid
// page take it, so the table can be edited and the entry renamed.
TEST(EditTagFakeHost, TheInsertedPlaceholderKuidBlocksNoEdit) {
    // myrule is given a bare kuid spec so the kuid page applies to the placeholder row.
    TagEditBed bed;
    bed.hooks.specs["config.txt\\kuid-table"] = FormatSpec("kuid-list", "Tag,Kuid");
    TTagSpec kuid = FormatSpec("kuid");
    kuid.ValueKind = vkBare;
    bed.hooks.specs["config.txt\\kuid-table\\myrule"] = kuid;
    bed.Load("kind \"x\"\nkuid-table\n{\n  0 <kuid:1:2>\n  1 <kuid:1:3>\n  MyRule <nullkuid>\n}\n");
    FakeEditorHost host;
    host.edit = [](TTagSpec&, std::vector<std::string>& csv, bool& modified) {
        // The answer changes entry 1, keeps MyRule's placeholder and appends entry 2. No refusal
        // may appear, and rows keep their order.
        csv = {"\"0\",\"<kuid:1:2>\"", "\"1\",\"<kuid:1:4>\"", "\"MyRule\",\"<nullkuid>\"", "\"2\",\"<kuid:5:6>\""};
        modified = true;
        return true;
    };
    EditTag(bed.doc, bed.Node("config.txt\\kuid-table"), host);
    EXPECT_EQ(bed.messages.messages, std::vector<std::string>{});
    EXPECT_EQ(Rows(bed.Node("config.txt\\kuid-table")),
              (std::vector<std::string>{"1|kuid-table", "2|0 <kuid:1:2>", "2|1 <kuid:1:4>", "2|MyRule <nullkuid>",
                                        "2|2 <kuid:5:6>"}));
    // Renaming through the kuid page: Child(2) is zero-based, the third child, which is the MyRule
    // row after 0 and 1.
    host.edit = [](TTagSpec& record, std::vector<std::string>&, bool&) {
        record.Name = "Permit";
        return true;
    };
    EditTag(bed.doc, bed.Node("config.txt\\kuid-table\\myrule"), host);
    EXPECT_EQ(bed.messages.messages, std::vector<std::string>{});
    EXPECT_EQ(bed.Node("config.txt\\kuid-table")->Child(2)->Text(), "Permit <nullkuid>");

    // Anything else that is no KUID is still refused, by the table as a whole.
    EXPECT_EQ(TableRowsRefusal({"\"0\",\"<kuid:1:2>\"", "\"b\",\"nullkuid\""}, FormatSpec("kuid-list")),
              "Row 2 (b) is not a KUID: nullkuid");
    EXPECT_EQ(TableRowsRefusal({"\"0\",\"<NULLKUID>\""}, FormatSpec("kuid-list")), "Row 1 (0) is not a KUID: <NULLKUID>");
    EXPECT_EQ(TableRowsRefusal({"\"0\",\"anything\""}, FormatSpec("string-list")), "");
    EXPECT_EQ(TableRowsRefusal({"\"\",\"v\""}, FormatSpec("string-list")), "Row 1 has values but no name: \"\",\"v\"");
}

// A table edit with a row the tag check refuses applies nothing: a row renamed to such a name keeps
// its tag (it is not deleted while the others go in), and a new row so named adds nothing.
TEST(EditTagFakeHost, ARefusedRowAppliesNothingOfTheTable) {
    // Each name is refused by the tag check. It is tried once as a rename of neg and once as a new
    // row. Since my_dep's KUID also changes in the same answer, an unchanged file proves the whole
    // table was dropped, not just the bad row.
    for (const char* name : {";x", "line\nbreak", "con\x01trol", "\xEF\xBB\xBF", "quo\"te", "my entry", "MY\tDEP"}) {
        TagEditBed bed;
        bed.hooks.specs["config.txt\\kuid-table"] = FormatSpec("kuid-list", "Tag,Kuid");
        bed.Load("kind \"x\"\nkuid-table\n{\n  neg <kuid:-3:10010>\n  my_entry <kuid:1:2>\n  my_dep <kuid:1:3>\n}\n");
        const std::string before = bed.doc.ConfigFileText();
        FakeEditorHost host;
        for (const bool renamed : {true, false}) {
            // Captures by reference are live because EditTag runs the callback within this same
            // iteration.
            host.edit = [&](TTagSpec&, std::vector<std::string>& csv, bool& modified) {
                csv = {"\"my_entry\",\"<kuid:1:2>\"", "\"my_dep\",\"<kuid:1:9>\""};
                // JoinCsvLine quotes each field, so the odd names reach the table parser as cell
                // text.
                csv.push_back(JoinCsvLine({renamed ? name : std::string("neg"), "<kuid:-3:10010>"}));
                if (!renamed) csv.push_back(JoinCsvLine({name, "<kuid:4:5>"}));
                modified = true;
                return true;
            };
            EditTag(bed.doc, bed.Node("config.txt\\kuid-table"), host);
            EXPECT_EQ(bed.doc.ConfigFileText(), before) << name << (renamed ? " renamed" : " added");
            EXPECT_FALSE(bed.doc.Modified()) << name;
            EXPECT_EQ(bed.doc.UndoStack().Depth(), 0) << name;
        }
    }
}

// Rows and values not touched are written as they stand when another row of the table is edited:
// a quoted KUID stays quoted.
TEST(EditTagFakeHost, UntouchedRowsAreWrittenAsTheyStand) {
    TagEditBed bed;
    bed.hooks.specs["config.txt\\kuid-table"] = FormatSpec("kuid-list", "Tag,Kuid");
    bed.Load("kind \"x\"\nkuid-table\n{\n  quoted \"<kuid:3:4>\"\n  plain <kuid:1:2>\n}\n");
    FakeEditorHost host;
    host.edit = [](TTagSpec&, std::vector<std::string>& csv, bool& modified) {
        // The page is handed the header plus data rows, and this answer gives back only the data
        // rows. Index 1 is then the plain row.
        csv.erase(csv.begin());  // the page gives the data rows back
        csv[1] = "\"plain\",\"<kuid:1:7>\"";
        modified = true;
        return true;
    };
    EditTag(bed.doc, bed.Node("config.txt\\kuid-table"), host);
    EXPECT_EQ(Rows(bed.Node("config.txt\\kuid-table")),
              (std::vector<std::string>{"1|kuid-table", "2|quoted \"<kuid:3:4>\"", "2|plain <kuid:1:7>"}));
}

// A "¶" typed into a value is a character of the text: saved on the value's one line, and read back
// as the same text. A line break typed on the memo page is a line break of the file.
TEST(EditTagFakeHost, ATypedPilcrowIsACharacterAndALineBreakALineBreak) {
    TagEditBed bed;
    bed.hooks.specs["config.txt\\description"] = FormatSpec("string");
    bed.hooks.specs["config.txt\\notes"] = FormatSpec("memo");
    bed.Load("kind \"x\"\ndescription \"old\"\nnotes \"first\nsecond\"\n");
    FakeEditorHost host;
    host.edit = [](TTagSpec& record, std::vector<std::string>&, bool&) {
        // The literal is split so that 'b' is not read as part of the preceding hex escape.
        record.Value = "a\xC2\xB6" "b";
        return true;
    };
    EditTag(bed.doc, bed.Node("config.txt\\description"), host);
    const std::string text = bed.doc.ConfigFileText();
    // The file is written with CRLF line ends, and the pilcrow stays inside the quoted value on
    // its one line.
    EXPECT_NE(text.find("\"a\xC2\xB6" "b\"\r\n"), std::string::npos) << text;
    // The memo shows the value's line break as one, and OK with a further line keeps both.
    host.edit = [](TTagSpec& record, std::vector<std::string>&, bool&) {
        // The memo page receives the stored line break as a plain "\n" and writes each one back as
        // CRLF inside the quotes.
        EXPECT_EQ(record.Value, "first\nsecond");
        record.Value += "\nthird";
        return true;
    };
    EditTag(bed.doc, bed.Node("config.txt\\notes"), host);
    EXPECT_NE(bed.doc.ConfigFileText().find("\"first\r\nsecond\r\nthird\"\r\n"), std::string::npos) << bed.doc.ConfigFileText();
}

// A container spec shows a message page: even an OK with a renamed record leaves the box and the
// undo stack as they were.
TEST(EditTagFakeHost, MessagePagesWriteNothing) {
    TagEditBed bed;
    bed.hooks.specs["config.txt\\box"] = FormatSpec("container");
    bed.Load("kind \"x\"\nbox\n{\n  a 1\n}\n");
    FakeEditorHost host;
    host.edit = [](TTagSpec& record, std::vector<std::string>&, bool&) {
        record.Name = "renamed";
        return true;
    };
    EditTag(bed.doc, bed.Node("config.txt\\box"), host);
    EXPECT_NE(bed.Node("config.txt\\box"), nullptr);
    EXPECT_EQ(bed.doc.UndoStack().Depth(), 0);
}

// A config line with its blanks run together, so that rows compare whatever the writer's columns.
std::string Collapsed(const std::string& line) {
    // Trim drops blanks at both ends, and each inner run of spaces and tabs becomes one space. For
    // example "a \t b" gives "a b".
    std::string out;
    for (const char c : Trim(line)) {
        const bool blank = c == ' ' || c == '\t';
        // A blank is kept only when out already has text not ending in a space, which collapses
        // runs and drops leading blanks.
        if (!blank || (!out.empty() && out.back() != ' ')) out += blank ? ' ' : c;
    }
    return out;
}

// The entries of a real asset's string-table are translated where the simulator reads translations:
// under the entry's own name, as written, in string-table-<language> beside the string-table. The
// first translation makes that container right after the string-table, later ones join it, and
// nothing else in the config changes.
TEST(EditTagCorpus, StringTableEntriesAreTranslatedInTheirLanguageTable) {
    // The path is built from the source directory given at build time; without the corpus the test
    // is skipped rather than failed.
    const std::filesystem::path config = std::filesystem::path(KELVARN_SOURCE_DIR) / ".." / "shared" / "corpus" /
                                         "schedule-commands" / "ConditionalScheduleRule" / "config.txt";
    if (!std::filesystem::exists(config)) GTEST_SKIP() << "no corpus";
    test::ConfigTestBed bed;
    // The program's own files, in a copy: an edit backs the config up below the program folder, which
    // must not be the source tree.
    test::CopyWritable(std::string(KELVARN_SOURCE_DIR) + "/resources/bin", bed.state.ProgramFolder + "bin");
    bed.state.SetActiveBuild(35);
    WriteSetting(bed.state.Settings(), keys::Language, "de");
    const std::string folder = bed.Asset("asset", test::ReadBytes(config.string()));
    TOutlineDocument doc(bed.state);
    TOutlineWiring wiring(bed.state, doc, false);
    ASSERT_EQ(doc.LoadConfig(folder), "");
    // The loaded text split at CRLF is the baseline that every line after the edits is compared
    // with.
    const std::vector<std::string> before = SplitString(doc.ConfigFileText(), "\r\n");

    FakeEditorHost host;
    // Only CompanionValue is set, so the English value stays and each edit writes just the
    // translation.
    const auto translate = [&](const char* entry, std::string translation) {
        host.edit = [translation](TTagSpec& record, std::vector<std::string>&, bool&) {
            record.CompanionValue = translation;
            return true;
        };
        // Entry paths are given in lower case; lookup ignores case.
        EditTag(doc, doc.FindNodeByPath(std::string("config.txt\\string-table\\") + entry), host);
    };
    translate("kuidparseerrortext", "KUID '$0' ist unlesbar.");
    translate("evaluatorheading", "Bedingungen");
    ASSERT_EQ(host.shown.size(), 2u);
    EXPECT_TRUE(host.shown[0].Translate);
    // The companion is named with the entry's spelling from the file, inside string-table-de. The
    // first page has no translation yet.
    EXPECT_EQ(host.shown[0].CompanionName, "string-table-de\\KuidParseErrorText");
    EXPECT_EQ(host.shown[0].CompanionValue, "");
    // Each translation is its own undo snapshot.
    EXPECT_EQ(doc.UndoStack().Depth(), 2);

    // Reopened, the entry shows its translation; an edit of it changes it in place.
    translate("kuidparseerrortext", "KUID '$0' ist nicht lesbar.");
    // The third page, on the reopened entry, shows the first translation; the answer then replaces
    // it in place.
    EXPECT_EQ(host.shown[2].CompanionValue, "KUID '$0' ist unlesbar.");

    const std::vector<std::string> after = SplitString(doc.ConfigFileText(), "\r\n");
    const auto table = std::find(before.begin(), before.end(), "string-table {");
    ASSERT_NE(table, before.end());
    const auto close = std::find(table, before.end(), "}");
    ASSERT_NE(close, before.end());
    // at is the index just past the string-table's closing brace, where the new block must start.
    const std::size_t at = static_cast<std::size_t>(close - before.begin()) + 1;
    const std::vector<std::string> block = {"string-table-de {", "KuidParseErrorText \"KUID '$0' ist nicht lesbar.\"",
                                            "EvaluatorHeading \"Bedingungen\"", "}"};
    // Exactly four lines are added: the opening line, two entries and the closing brace.
    ASSERT_EQ(after.size(), before.size() + block.size());
    // Lines before the block are compared exactly, the block with collapsed blanks, and the rest
    // shifted by the block's length.
    for (std::size_t i = 0; i < at; ++i) EXPECT_EQ(after[i], before[i]) << i;
    for (std::size_t i = 0; i < block.size(); ++i) EXPECT_EQ(Collapsed(after[at + i]), block[i]) << i;
    for (std::size_t i = at; i < before.size(); ++i) EXPECT_EQ(after[i + block.size()], before[i]) << i;

    // Saved and read again, the translations are where the simulator looks.
    ASSERT_EQ(doc.SaveConfig(folder + "/config.txt", true), "");
    EXPECT_EQ(doc.GetValueByPath("config.txt\\string-table-de\\evaluatorheading"), "Bedingungen");
    EXPECT_EQ(doc.GetValueByPath("config.txt\\string-table\\evaluatorheading"), "Conditional Evaluators");
}

}  // namespace
}  // namespace kelvarn
