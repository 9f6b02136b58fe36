/*
 * Tests how TOutlineDocument checks and applies tag edits. CheckTagEdit turns a TTagSpec into node
 * text and a container flag, or refuses it and leaves one alert in the test bed's message list.
 * SetTagByPath, UpdateTag, CreateTag, EditNodeText and ReplaceNodeText change the loaded tree.
 * Each test builds a fresh ConfigTestBed with a document over its state, often loads config text
 * with LoadText, and then checks node texts, flags, the Modified state and the saved file text.
 */
#include <gtest/gtest.h>

#include "catalogue/ConfigPath.h"
#include "catalogue/OutlineDocument.h"
#include "ConfigTestSupport.h"

namespace kelvarn {
namespace {

using test::ConfigTestBed;
using test::LoadText;
using test::Rows;

// Fills only the path, name, value and value kind, the four fields the edit checks read. The
// strings are taken by value and moved in, so callers can pass temporaries.
TTagSpec Spec(std::string path, std::string name, std::string value, int kind) {
    TTagSpec spec;
    spec.Path = std::move(path);
    spec.Name = std::move(name);
    spec.Value = std::move(value);
    spec.ValueKind = kind;
    return spec;
}

// Each case gets a fresh bed, so the alert of one refusal never counts against the next. An
// expected text of "" marks a refusal; nullptr marks the long-value cases, whose expected text the
// loop builds.
TEST(TagEdits, ValueKindsAndRefusals) {
    const std::string x250(250, 'x'), x251(251, 'x');
    const struct {
        const char* what;
        TTagSpec spec;
        const char* text;   // the node text, or "" when refused
        const char* alert;  // the alert of a refusal
    } cases[] = {
        {"auto integer", Spec("\\n", "n", "12", vkAuto), "n 12", ""},
        {"auto negative fraction", Spec("\\n", "n", "-0.5", vkAuto), "n -0.5", ""},
        {"auto number list", Spec("\\n", "n", "1,2,3", vkAuto), "n 1,2,3", ""},
        {"auto 00 is text", Spec("\\n", "n", "00", vkAuto), "n \"00\"", ""},
        {"auto empty", Spec("\\n", "n", "", vkAuto), "", "Non string values cannot be empty"},
        {"auto kuid", Spec("\\n", "n", "<kuid:1:2>", vkAuto), "n <kuid:1:2>", ""},
        {"auto text", Spec("\\n", "n", "abc", vkAuto), "n \"abc\"", ""},
        {"auto numbers-604117", Spec("\\numbers-604117", "numbers-604117", "12", vkAuto), "numbers-604117 \"12\"", ""},
        {"pasted path is auto", Spec("\\pasted*box\\n", "n", "7", vkQuoted), "n 7", ""},
        {"bare loses every quote", Spec("\\n", "n", "\"a\"b\"", vkBare), "n ab", ""},
        {"quoted exactly once", Spec("\\n", "n", "\"a\"b", vkQuoted), "n \"ab\"", ""},
        {"quoted empty is a value", Spec("\\n", "n", "", vkQuoted), "n \"\"", ""},
        {"250 characters stay bare", Spec("\\n", "n", x250, vkBare), nullptr, ""},
        {"251 characters are quoted", Spec("\\n", "n", x251, vkBare), nullptr, ""},
        {"blanks in a name", Spec("\\n", "my tag", "1", vkBare), "my_tag 1", ""},
        {"empty name", Spec("\\n", "", "1", vkBare), "", "Tags cannot be empty"},
        {"container", Spec("\\box\\", "box", "", vkQuoted), "box", ""},
        {"container with a value", Spec("\\box\\", "box", "1", vkQuoted), "", "Container value must be empty"},
        {"braces in name and value", Spec("\\n", "a{b}", "x { y }", vkQuoted), "a(b) \"x(y )\"", ""},
    };
    for (const auto& c : cases) {
        ConfigTestBed bed;
        TOutlineDocument doc(bed.state);
        std::string text;
        bool container = false;
        // The result comes back through the return value and the two out parameters.
        const bool ok = doc.CheckTagEdit(c.spec, text, container);
        // The long-value cases build their expected text. The 250-character value gives "n " plus
        // the value. The 251-character value gives "n " plus the same value inside quotes.
        if (c.text == nullptr) {
            const bool quoted = c.spec.Value.size() > 250;
            EXPECT_TRUE(ok) << c.what;
            EXPECT_EQ(text, "n " + (quoted ? "\"" + c.spec.Value + "\"" : c.spec.Value)) << c.what;
            continue;
        }
        EXPECT_EQ(ok, *c.text != '\0') << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        // The container flag follows the path alone: a trailing backslash makes it true even in
        // the refused "container with a value" case.
        EXPECT_EQ(container, EndsWith(c.spec.Path, "\\")) << c.what;
        // A refusal must leave exactly one alert and a success none.
        if (*c.alert) EXPECT_EQ(bed.messages.messages, std::vector<std::string>{c.alert}) << c.what;
        else EXPECT_TRUE(bed.messages.messages.empty()) << c.what;
    }
}

// An edit stores a tag as it will be read back, so that a saved config reads back as the same tree:
// a tab in a value is a blank, a value without quotes has no blanks around it, a tag typed without a
// value is an empty text, and a line break in a typed node text is refused.
TEST(TagEdits, EditsAreStoredAsTheyWillBeReadBack) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    // Three top-level tags: solo takes the typed-text edits, and note takes the refused ones.
    LoadText(bed, doc, "kind x\nsolo 1\nnote \"a\"\n");
    std::string text;
    bool container = false;
    // The tab between a and b comes back as a single blank inside the quotes.
    EXPECT_TRUE(doc.CheckTagEdit(Spec("\\n", "n", "a\tb", vkQuoted), text, container));
    EXPECT_EQ(text, "n \"a b\"");
    // Blanks around a bare value are dropped, so " 12 " is stored as 12.
    EXPECT_TRUE(doc.CheckTagEdit(Spec("\\n", "n", " 12 ", vkBare), text, container));
    EXPECT_EQ(text, "n 12");
    // The run of blanks and a tab between name and value shrinks to one blank, and trailing blanks
    // go.
    EXPECT_TRUE(doc.EditNodeText(doc.FindNodeByPath("solo"), "solo  \t 5  "));
    EXPECT_EQ(doc.FindNodeByPath("solo")->Text(), "solo 5");
    // A name followed only by a blank stores an empty quoted value, not a tag without a value.
    EXPECT_TRUE(doc.EditNodeText(doc.FindNodeByPath("solo"), "solo "));
    EXPECT_EQ(doc.FindNodeByPath("solo")->Text(), "solo \"\"");
    const std::string before = doc.ConfigFileText();
    EXPECT_FALSE(doc.EditNodeText(doc.FindNodeByPath("note"), "note \"two\nlines\""));
    // ReplaceNodeText refuses a control byte the same way EditNodeText refuses a line break.
    EXPECT_FALSE(doc.ReplaceNodeText(doc.FindNodeByPath("note"), "note \"x\x01y\""));
    EXPECT_EQ(doc.ConfigFileText(), before);
    // Only the last alert is checked; it names the tag whose value held the refused character.
    EXPECT_EQ(bed.messages.messages.back(), "The value of note cannot hold line breaks or control characters");
}

// A control character is refused wherever it stands in a long name or value; a tab, DEL and the bytes of
// other scripts are no line breaks.
TEST(TagEdits, AControlCharacterIsFoundWhereverItStands) {
    // Both strings are 24 bytes long. The second mixes DEL and multi-byte sequences that must pass
    // as ordinary characters.
    for (const std::string plain : {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopq\x7F" "r\xC3\xA9" "s\xC2\xA0"}) {
        ConfigTestBed bed;
        TOutlineDocument doc(bed.state);
        std::string text;
        bool container = false;
        // A tab joining two copies passes in a quoted value, and each plain string is also
        // accepted as a path part and name.
        EXPECT_TRUE(doc.CheckTagEdit(Spec("\\n", "n", plain + "\t" + plain, vkQuoted), text, container)) << plain;
        EXPECT_TRUE(doc.CheckTagEdit(Spec("\\" + plain, plain, "1", vkBare), text, container)) << plain;
        std::size_t refusals = 0;
        // Inserts each control byte at every position, from before the first byte to after the
        // last: 25 positions for a 24-byte string.
        for (std::size_t at = 0; at <= plain.size(); ++at)
            for (const char control : {'\x01', '\x1F', '\x00', '\n'}) {
                std::string value = plain;
                // insert with a count and a char also places '\x00' mid-string, which building
                // from a C string could not do.
                value.insert(at, 1, control);
                // The bad byte is tried once in a bare value and, on the next line, once in both
                // the last path part and the name.
                EXPECT_FALSE(doc.CheckTagEdit(Spec("\\n", "n", value, vkBare), text, container)) << at;
                EXPECT_FALSE(doc.CheckTagEdit(Spec("\\" + value, value, "1", vkBare), text, container)) << at;
                refusals += 2;
            }
        // Each refusal adds exactly one alert: 25 positions × 4 bytes × 2 checks = 200 per string.
        // ASSERT stops before front and back are read on a wrong count.
        ASSERT_EQ(bed.messages.messages.size(), refusals) << plain;
        // The first alert comes from a value refusal and the last from a name refusal, following
        // the order of the two checks in the loop.
        EXPECT_EQ(bed.messages.messages.front(), "The value of n cannot hold line breaks or control characters");
        EXPECT_EQ(bed.messages.messages.back(), "Tag names cannot hold line breaks or control characters");
    }
}

// The name has 300 characters of two bytes each (600 bytes). Cut to 255 characters it keeps 510
// bytes, so the cut falls between characters and never inside one.
TEST(TagEdits, NameIsCutAtTwoHundredFiftyFiveCharacters) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    std::string text;
    bool container = false;
    std::string name;
    for (int i = 0; i < 300; ++i) name += "\xC3\xA9";  // "é", two bytes each
    ASSERT_TRUE(doc.CheckTagEdit(Spec("\\n", name, "1", vkBare), text, container));
    EXPECT_EQ(text, name.substr(0, 510) + " 1");
}

// Setting a tag to the value it already holds returns nullptr through both entry points, marks
// nothing and raises no alert.
TEST(TagEdits, UnchangedTextChangesNothing) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, "kind \"scenery\"\nwidth 240\n");
    EXPECT_EQ(doc.SetTagByPath("\\kind", "scenery"), nullptr);
    EXPECT_EQ(doc.UpdateTag(doc.FindNodeByPath("kind"), "kind", "scenery"), nullptr);
    EXPECT_FALSE(doc.Modified());
    // No flag, nfModified included, is left on the untouched node.
    EXPECT_EQ(doc.FindNodeByPath("kind")->Flags(), 0);
    EXPECT_TRUE(bed.messages.messages.empty());
}

// Missing parts along the path are created as containers, and both the new leaf and its changed
// ancestor carry nfModified.
TEST(TagEdits, SetTagByPathCreatesContainersOnTheWay) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, "kind x\nmesh-table\n{\n}\n");
    // The path has no leading backslash, yet it is still read from the config root, since it finds
    // the existing mesh-table there.
    TOutlineNode* node = doc.SetTagByPath("mesh-table\\default\\mesh", "body.im");
    ASSERT_NE(node, nullptr);
    // Rows gives "depth|text" for each node. The new value is quoted because no tag definition is
    // loaded here.
    EXPECT_EQ(Rows(doc.Root()), (std::vector<std::string>{"0|config.txt", "1|kind x", "1|mesh-table", "2|default",
                                                          "3|mesh \"body.im\""}));
    EXPECT_TRUE(doc.FindNodeByPath("mesh-table\\default")->ChildMark());
    EXPECT_TRUE(node->HasFlag(nfModified) && doc.FindNodeByPath("mesh-table")->HasFlag(nfModified));
    EXPECT_TRUE(doc.Modified());
    // A value starts after the name is padded to 42 columns: "kind" plus 38 blanks, and at depth
    // 2, four indent blanks plus "mesh" plus 34 blanks. Containers open with " {" on the name's
    // line, and lines end in CR LF.
    EXPECT_EQ(doc.ConfigFileText(), "kind" + std::string(38, ' ') + "x\r\nmesh-table {\r\n  default {\r\n    mesh" +
                                         std::string(34, ' ') + "\"body.im\"\r\n  }\r\n}\r\n");

    // A trailing "\" makes an empty container; a second set of the same tag replaces its value.
    ASSERT_NE(doc.SetTagByPath("\\obsolete-table\\", ""), nullptr);
    EXPECT_TRUE(doc.FindNodeByPath("obsolete-table")->ChildMark());
    // Setting the same path again replaces the value rather than adding a sibling. That leaves 5
    // lines: kind, mesh-table, default, mesh and obsolete-table.
    ASSERT_NE(doc.SetTagByPath("mesh-table\\default\\mesh", "other.im"), nullptr);
    EXPECT_EQ(doc.GetValueByPath("mesh-table\\default\\mesh"), "other.im");
    EXPECT_EQ(doc.LineCount(), 5u);
}

TEST(TagEdits, SetTagByPathRefusesWhatTheWriterWouldLose) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, "kind x\nmesh-table\n{\n  default\n  {\n  }\n}\nusername \"Me\"\n");
    // kind already holds a value, so it cannot take a child. The alert gives the full path from
    // config.txt.
    EXPECT_EQ(doc.SetTagByPath("kind\\x", "1"), nullptr);
    EXPECT_EQ(bed.messages.messages.back(), "A tag that holds a value cannot hold other tags: config.txt\\kind\\x");
    // mesh-table is a container, so it refuses any value.
    EXPECT_EQ(doc.SetTagByPath("\\mesh-table", "1"), nullptr);
    EXPECT_EQ(bed.messages.messages.back(), "Container value must be empty");
    EXPECT_EQ(doc.SetTagByPath("mesh-table\\default", "1"), nullptr);
    // An empty part between two backslashes is refused, and so is a path made of a lone backslash.
    EXPECT_EQ(doc.SetTagByPath("a\\\\b", "1"), nullptr);
    EXPECT_EQ(doc.SetTagByPath("\\", "1"), nullptr);
    EXPECT_FALSE(doc.Modified());

    // A capital in the last part finds the existing tag instead of adding a second one.
    ASSERT_NE(doc.SetTagByPath("\\Username", "You"), nullptr);
    std::vector<std::string> names;
    doc.ListChildNames("\\", names);
    EXPECT_EQ(names, (std::vector<std::string>{"kind", "mesh-table", "username"}));
    EXPECT_EQ(doc.GetValueByPath("username"), "You");
}

// UpdateTag renames and revalues a node in place. CreateTag places a new node relative to the box
// node, according to a mode.
TEST(TagEdits, UpdateApplyAndCreate) {
    ConfigTestBed bed;
    TOutlineDocument doc(bed.state);
    LoadText(bed, doc, "kind x\nbox\n{\n  b 2\n}\nlast 9\n");
    TOutlineNode* b = doc.FindNodeByPath("box\\b");
    // On success UpdateTag returns the node it was given.
    EXPECT_EQ(doc.UpdateTag(b, "renamed", "3"), b);
    EXPECT_EQ(b->Text(), "renamed \"3\"");  // no definition: quoted
    // box is a container, so a value is refused and nullptr comes back.
    EXPECT_EQ(doc.UpdateTag(doc.FindNodeByPath("box"), "box", "1"), nullptr);

    TOutlineNode* box = doc.FindNodeByPath("box");
    // Placement follows the mode and box, not the path. The cases run in order, so indexes count
    // earlier inserts. s0 goes after kind, box and last (config.txt|3), and s2 follows renamed
    // inside box (box|1). s3 goes first in box, and s4 goes just before box at root index 1.
    const struct {
        int mode;
        const char* path;
        const char* row;  // "parent|index" of the new node, "" for none
    } cases[] = {
        {cmLastSibling, "\\box\\s0", "config.txt|3"},
        {cmLastChild, "\\box\\s2", "box|1"},
        {cmFirstChild, "\\box\\s3", "box|0"},
        {cmBefore, "\\box\\s4", "config.txt|1"},
        {cmNone, "\\box\\s1", ""},
    };
    for (const auto& c : cases) {
        // The name is the path's last part, so "\\box\\s0" creates a tag named s0.
        TOutlineNode* made = doc.CreateTag(Spec(c.path, LastPathElement(c.path), "v", vkBare), box, c.mode);
        if (!*c.row) {
            EXPECT_EQ(made, nullptr);
            continue;
        }
        ASSERT_NE(made, nullptr) << c.path;
        EXPECT_EQ(made->Parent()->Text() + "|" + std::to_string(made->IndexInParent()), c.row) << c.path;
        EXPECT_TRUE(made->HasFlag(nfModified));
    }
    // An existing node at the path just takes the new text.
    TOutlineNode* again = doc.CreateTag(Spec("\\last", "last", "10", vkBare), box, cmLastChild);
    EXPECT_EQ(again, doc.FindNodeByPath("last"));
    EXPECT_EQ(again->Text(), "last 10");
    // A tag takes no children.
    EXPECT_EQ(doc.CreateTag(Spec("\\kind\\y", "y", "1", vkBare), doc.FindNodeByPath("kind"), cmLastChild), nullptr);
}

}  // namespace
}  // namespace kelvarn
