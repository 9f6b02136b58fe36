// Every way a tag's name gets into a config, walked with one table of names against a config that
// already holds each of them as it would be written: a door made to add or rename refuses every name
// of the table, and after each refusal the tree and its text are byte for byte what they were and
// nothing is marked modified; a door made to set sets the tag there and makes no second one.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "ScriptTestSupport.h"
#include "catalogue/FindReplace.h"
#include "catalogue/OutlineCommands.h"
#include "catalogue/OutlineWiring.h"
#include "catalogue/TagCatalogue.h"
#include "catalogue/TagEditing.h"
#include "catalogue/TagInsertion.h"
#include "shell/Files.h"
#include "shell/Strings.h"

namespace kelvarn::test {
namespace {

using Lines = std::vector<std::string>;

constexpr std::string_view kTags = R"(<TAGS>
  <KIND><scenery inherit="SCENERY"/></KIND>
  <BASE-ASSET>
    <kind format="enum" source="$KIND"/>
    <box format="container">
      <entry-id format="string" display="entry name"/>
      <sub format="container"/>
    </box>
  </BASE-ASSET>
  <SCENERY/>
</TAGS>)";

// Each name is one the config holds as it will be written, or one no tag may have.
constexpr std::string_view kConfig =
    "kind \"scenery\"\n"
    "box\n{\n  my_entry \"1\"\n  my(x) \"2\"\n  other \"3\"\n  sub\n  {\n  }\n}\n"
    "extensions\n{\n  kelvarn-604117\n  {\n    scripts\n    {\n      my_entry\n      {\n        001 \"-update|a|b\"\n"
    "      }\n      my(x)\n      {\n        001 \"-update|a|b\"\n      }\n    }\n  }\n}\n";

struct TName {
    const char* what;
    std::string name;
    bool there;  // the config holds it as written: a door made to set sets that tag
};

const TName kNames[] = {
    {"another case", "MY_ENTRY", true},     {"a blank", "my entry", true},
    {"a tab", "my\tentry", true},           {"an =", "my=entry", true},
    {"braces", "my{x}", true},              {"a leading ;", ";x", false},
    {"a line break", "a\nb", false},        {"a control character", "a\x01" "b", false},
    {"a double quote", "a\"b", false},      {"a byte-order mark alone", "\xEF\xBB\xBF", false},
    {"nothing", "", false},
};

bool HasBlank(std::string_view name) { return name.find_first_of(" \t") != std::string_view::npos || name.empty(); }
// A script's parameters lose their double quotes before the command sees them: such a name never
// reaches a script command.
bool ScriptTakes(std::string_view name) { return name.find('"') == std::string_view::npos; }

// The chooser of Insert Tag: picks the entry placeholder and gives the name as typed, or (fixed)
// takes the name for the tag chosen, as a name typed into the chooser's list.
class TChooser final : public ITagChooser {
public:
    std::string name;
    bool fixed = false;
    bool ChooseTag(const std::string&, const TOutlineNode*, const Lines& names, TTagSpec& record, Lines& csv) override {
        if (names.empty()) return false;
        record = DefaultTagSpec();
        record.Name = fixed ? name : names.front();
        record.Value = "v";
        csv.clear();
        return true;
    }
    std::optional<std::string> AskTagName(const std::string&, const std::string&) override { return name; }
};

// The editor answering OK with the record's name changed, as the user tag page renames.
class TRenamingHost final : public ITagEditorHost {
public:
    std::string name;
    bool EditRecord(TTagSpec& record, Lines&, bool&) override {
        record.Name = name;
        return true;
    }
    std::optional<std::string> EditColour(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void RefreshTrainzBuild(const std::string&) override {}
};

struct DoorBed {
    ScriptBed bed{false};
    std::unique_ptr<TOutlineWiring> wiring;
    TOutlineDocument& doc;
    TChooser chooser;
    TRenamingHost host;

    DoorBed() : doc(*bed.main) {
        WriteBytes(bed.Program() + "/bin/tags.xml", kTags);
        wiring = std::make_unique<TOutlineWiring>(bed.state, doc, false);
        bed.SelectAsset("asset", kConfig);
    }
    TOutlineNode* Node(std::string_view path) const { return doc.FindNodeByPath(path); }
    void Script(const std::string& line) { bed.unit->ExecuteScriptLines("doors", {line}, false); }
    // The tree with every node's flags and the saved text: what a refused step must leave as it was.
    std::string State() const {
        std::string state;
        WalkRows(doc.Root(), [&](TOutlineNode* n, int level) {
            state += std::to_string(level) + "|" + std::to_string(n->Flags()) + "|" + (n->ChildMark() ? "{" : "") + n->Text() + "\n";
        });
        return state + doc.ConfigFileText();
    }
};

struct TDoor {
    const char* what;
    bool sets;  // made to set a value: a name there is the tag it sets
    std::function<void(DoorBed&, const std::string& name)> step;
    bool (*takes)(std::string_view name) = nullptr;  // names the door can be given; all when null
    std::function<void(DoorBed&, const std::string& name)> prepare = nullptr;
};

// A node of the given name, as a tree could hold one that came from elsewhere, for the doors that
// move or copy nodes.
TOutlineNode* Planted(TOutlineDocument& doc, TOutlineNode* parent, std::size_t index, const std::string& name) {
    return doc.InsertNode(parent, index, name + " \"9\"", false);
}

const TDoor kDoors[] = {
    {"Insert Tag, a name typed for an entry", false,
     [](DoorBed& b, const std::string& name) {
         b.chooser.fixed = false;
         b.chooser.name = name;
         InsertTag(b.doc, b.wiring->Walnut(), b.Node("box"), imAddToContainer, b.chooser);
     }},
    {"Insert Tag, a name chosen", false,
     [](DoorBed& b, const std::string& name) {
         b.chooser.fixed = true;
         b.chooser.name = name;
         InsertTag(b.doc, b.wiring->Walnut(), b.Node("box\\other"), imInsert, b.chooser);
     }},
    {"Add to Config, a name typed for the entry added", false,
     [](DoorBed& b, const std::string& name) {
         TCatalogueNode top("Kind scenery: available tags");
         const TCatalogueNode* entry = top.Add("box", {"format=container"})->Add("entry-id", {"format=string"});
         AddToConfig(b.doc, entry, [&](const std::string&, const std::string&) { return std::optional<std::string>(name); });
     }},
    {"Add to Config, a name fixed", false,
     [](DoorBed& b, const std::string& name) {
         TCatalogueNode top("Kind scenery: available tags");
         AddToConfig(b.doc, top.Add("box", {"format=container"})->Add(name, {"format=string"}), nullptr);
     }},
    {"Add to Config, an entry named on the way", false,
     [](DoorBed& b, const std::string& name) {
         TCatalogueNode top("Kind scenery: available tags");
         const TCatalogueNode* leaf =
             top.Add("box", {"format=container"})->Add("entry-id", {"format=container"})->Add("leaf", {"format=string"});
         AddToConfig(b.doc, leaf, [&](const std::string&, const std::string&) { return std::optional<std::string>(name); });
     }},
    {"the table page, a row renamed", false,
     [](DoorBed& b, const std::string& name) {
         TTagSpec list = DefaultTagSpec();
         list.Format = "string-list";
         CsvToContainer(b.doc, b.Node("box"), {"\"my_entry\",\"1\"", "\"my(x)\",\"2\"", JoinCsvLine({name, "3"})}, list);
     },
     nullptr,
     [](DoorBed& b, const std::string&) { b.doc.DeleteNodeNow(b.Node("box\\sub"), false); }},
    {"the table page, a row added", false,
     [](DoorBed& b, const std::string& name) {
         TTagSpec list = DefaultTagSpec();
         list.Format = "string-list";
         CsvToContainer(b.doc, b.Node("box"), {"\"my_entry\",\"1\"", "\"my(x)\",\"2\"", "\"other\",\"3\"", JoinCsvLine({name, "4"})},
                        list);
     },
     nullptr,
     [](DoorBed& b, const std::string&) { b.doc.DeleteNodeNow(b.Node("box\\sub"), false); }},
    {"Edit Tag renaming a tag", false,
     [](DoorBed& b, const std::string& name) {
         b.host.name = name;
         EditTag(b.doc, b.Node("box\\other"), b.host);
     }},
    {"Paste", false,
     [](DoorBed& b, const std::string& name) {
         TOutlineDocument source(b.bed.state, "source");
         ASSERT_EQ(source.LoadConfig(b.bed.Asset("source", "kind \"x\"\n")), "");
         TCopyList list;
         CopyNode(source, Planted(source, source.Root(), 0, name), list);
         PasteNodes(b.doc, b.Node("box\\other"), list);
     },
     [](std::string_view name) { return !HasBlank(name); }},
    {"Rename in place", false,
     [](DoorBed& b, const std::string& name) { b.doc.EditNodeText(b.Node("box\\other"), name + " \"3\""); },
     [](std::string_view name) { return !HasBlank(name) || name.find('\t') != std::string_view::npos; }},
    {"Find and Replace", false,
     [](DoorBed& b, const std::string& name) {
         std::size_t row = 0;
         FindClick(b.doc, b.Node("box\\other"), row, "other", name, true, TFindFlags{});
     },
     [](std::string_view name) { return name.find(' ') == std::string_view::npos; }},
    {"Promote", false, [](DoorBed& b, const std::string&) { b.doc.MoveNode(b.Node("box\\sub")->FirstChild(), mmPromote); },
     [](std::string_view name) { return !HasBlank(name); },
     [](DoorBed& b, const std::string& name) { Planted(b.doc, b.Node("box\\sub"), 0, name); }},
    {"Demote", false, [](DoorBed& b, const std::string&) { b.doc.MoveNode(b.Node("kind")->NextSibling(), mmDemote); },
     [](std::string_view name) { return !HasBlank(name); },
     [](DoorBed& b, const std::string& name) { Planted(b.doc, b.doc.Root(), 1, name); }},
    {"-rename", false, [](DoorBed& b, const std::string& name) { b.Script("-rename|box\\other|box\\" + name); },
     ScriptTakes},
    {"-exchange", false,
     [](DoorBed& b, const std::string& name) { b.Script("-exchange|box\\other \"3\"|box\\" + name + " v"); },
     [](std::string_view name) { return !HasBlank(name) && ScriptTakes(name); }},
    {"a tag set by path (repairs, table builders, the audio editor's duration)", true,
     [](DoorBed& b, const std::string& name) {
         b.doc.EditWithUndo([&] { return b.doc.SetTagByPath("config.txt\\box\\" + name, "v"); });
     }},
    {"-update", true, [](DoorBed& b, const std::string& name) { b.Script("-update|box\\" + name + "|v"); }, ScriptTakes},
    {"Embed Script", true,
     [](DoorBed& b, const std::string& name) {
         const std::string file = b.bed.Scripts() + "/" + name + ".kvm";
         WriteBytes(file, "-update|c|d\r\n");
         b.bed.host.answers = {file};
         b.bed.unit->EmbedScript();
     }},
};

TEST(TagDoors, EveryDoorJudgesEveryNameAsItWillBeWritten) {
    for (const TDoor& door : kDoors) {
        for (const TName& n : kNames) {
            if (door.takes && !door.takes(n.name)) continue;
            const std::string what = std::string(door.what) + " with " + n.what;
            DoorBed b;
            ASSERT_NE(b.doc.Root(), nullptr) << what;
            if (door.prepare) door.prepare(b, n.name);
            b.doc.SetModified(false);
            const std::string before = b.State();
            const std::size_t lines = b.doc.LineCount();
            const int depth = b.doc.UndoStack().Depth();
            door.step(b, n.name);
            if (door.sets && n.there) {
                // The tag there took the value: no second tag of its name.
                EXPECT_EQ(b.doc.LineCount(), lines) << what;
                continue;
            }
            EXPECT_EQ(b.State(), before) << what;
            EXPECT_FALSE(b.doc.Modified()) << what;
            EXPECT_EQ(b.doc.UndoStack().Depth(), depth) << what;
        }
        // A name no tag there has goes in through the same door: the walk above reached the door.
        DoorBed b;
        if (door.prepare) door.prepare(b, "fresh");
        const std::string before = b.State();
        door.step(b, "fresh");
        EXPECT_NE(b.State(), before) << door.what << " with a new name";
        EXPECT_NE(b.doc.ConfigFileText().find("fresh"), std::string::npos) << door.what << " with a new name";
    }
}

}  // namespace
}  // namespace kelvarn::test
