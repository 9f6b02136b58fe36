// Thousands of edits drawn at random from every way into a config, on every real config: after each
// step the config as saved differs from the step before only inside the part of the tree the step
// names, and saved and read back it is the same tree; undone back to the start, it gives the bytes it
// was loaded with. A failure prints the seed and the steps, which run again with
//   KELVARN_RANDOM_EDIT_SEED=<seed>   (the seed of the whole run)
//   KELVARN_RANDOM_EDIT_STEPS=<n>     (steps per config; the default keeps the sanitized run short)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "catalogue/ConfigPath.h"
#include "catalogue/ConfigReader.h"
#include "catalogue/FindReplace.h"
#include "catalogue/OutlineCommands.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/OutlineWiring.h"
#include "catalogue/TagCatalogue.h"
#include "catalogue/TagEditing.h"
#include "catalogue/TagEditorPages.h"
#include "catalogue/TagInsertion.h"
#include "catalogue/TagsXml.h"
#include "shell/Files.h"
#include "shell/ProgramState.h"
#include "shell/Strings.h"
#include "support/EditCorpus.h"
#include "support/TestSupport.h"
#include "validation/ScriptHost.h"
#include "validation/ScriptUnit.h"

namespace kelvarn {
namespace {

using Lines = std::vector<std::string>;

const std::string kCorpus = std::string(KELVARN_SOURCE_DIR) + "/../shared/corpus";

// Reads a decimal number from the environment, falling back when the variable is unset or empty.
// Text that is not a number gives strtoul's 0, so KELVARN_RANDOM_EDIT_STEPS=abc runs no steps.
unsigned long EnvNumber(const char* name, unsigned long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoul(text, nullptr, 10) : fallback;
}

// The names and values a user or a script may give: the gate's own table, and plain ones.
const Lines kNames = {"MY_ENTRY", "my entry", "my\tentry", "my=entry", "my{x}", ";x", "a\nb", "a\x01" "b",
                      "a\"b", "\xEF\xBB\xBF", "", "fresh", "Fresh2", "mesh", "kind", "0", "1", "username"};
// Values cover line breaks, tabs, control bytes, bytes above ASCII, quotes, braces, an empty value
// and a 300-character one. Steps that build a one-line script skip the values holding line breaks.
const Lines kValues = {"x", "12", "-0.5", "1,2,3", "<kuid:1:2>", "<kuid2:3:4:5>", "a b", "with \"quotes\"",
                       "a\xC2\xB6" "b", "line\nbreak", "two\r\nlines\r\nhere", "{brace}", "", "00", "tab\there",
                       "ctl\x01", "<nullkuid>", std::string(300, 'w'), "caf\xC3\xA9"};

class TFileHost final : public SilentScriptHost {
public:
    TOutlineDocument* main = nullptr;
    std::string file;
    TOutlineDocument* MainOutline() override { return main; }
    std::string AskScriptFile(const std::string&, const std::string&, const std::string&) override { return file; }
};

// Stands in for the user of Insert Tag: it picks one offered name at random with the run's
// generator and builds the record with ChooserRecord. `rng` and `doc` must be set first, as TRun's
// constructor does, because ChooseTag dereferences both.
class TChooser final : public ITagChooser {
public:
    std::mt19937* rng = nullptr;
    std::string typed;
    bool ChooseTag(const std::string&, const TOutlineNode* container, const Lines& names, TTagSpec& record,
                   Lines& csv) override {
        // It declines when nothing is offered or no document is set.
        if (names.empty() || !doc) return false;
        record = ChooserRecord(*doc, container, names[(*rng)() % names.size()], csv);
        // The rows ChooserRecord was given are emptied afterwards, so no rows go back with the
        // chosen record.
        csv.clear();
        return true;
    }
    std::optional<std::string> AskTagName(const std::string&, const std::string&) override { return typed; }
    TOutlineDocument* doc = nullptr;
};

// The editor answering with a new value, or a new name, as its pages give them back.
class TEditorAnswer final : public ITagEditorHost {
public:
    // Whichever of these is set replaces the record's field, and an unset one leaves the field as
    // it was.
    std::optional<std::string> name, value;
    // Always accepts the edit and reports the grid as unmodified.
    bool EditRecord(TTagSpec& record, Lines&, bool& gridModified) override {
        gridModified = false;
        if (name) record.Name = *name;
        if (value) record.Value = *value;
        return true;
    }
    // Colour editing is never answered: it returns no value.
    std::optional<std::string> EditColour(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void RefreshTrainzBuild(const std::string&) override {}
};

// What the writer uses of the tree, row by row; the part below `region` stands as one mark.
std::string Outside(const TOutlineDocument& doc, const TOutlineNode* region) {
    std::string out;
    const TOutlineNode* n = doc.Root();
    int level = 0;
    while (n) {
        if (n == region)
            out += std::to_string(level) + "<region>\n";
        else
            out += std::to_string(level) + (n->HasFlag(nfComment) ? ";" : "|") + (n->ChildMark() ? "{" : "") + n->Text() + "\n";
        const TOutlineNode* next = n != region ? n->FirstChild() : nullptr;
        if (next) {
            ++level;
        } else {
            // With no child to descend into, it climbs until a node with a next sibling, lowering
            // the level at each step up. It stops at the root, which ends the walk.
            while (n && n != doc.Root() && !n->NextSibling()) {
                n = n->Parent();
                --level;
            }
            next = n && n != doc.Root() ? n->NextSibling() : nullptr;
        }
        n = next;
    }
    return out;
}

// The rows the writer writes (comment-marked ones and what they hold are left out), as texts.
Lines WrittenRows(const TOutlineNode* root) {
    Lines rows;
    // A null tree, as when the reader built nothing, gives no rows.
    if (!root) return rows;
    std::vector<std::pair<const TOutlineNode*, int>> pending;
    // Children are pushed last to first so the stack pops them in document order; the root itself
    // is not listed and levels start at 1.
    for (std::size_t i = root->ChildCount(); i-- > 0;) pending.emplace_back(root->Child(i), 1);
    while (!pending.empty()) {
        const auto [n, level] = pending.back();
        pending.pop_back();
        // A comment row is dropped with everything below it, since its children are never pushed.
        if (TOutlineDocument::IsComment(n)) continue;
        rows.push_back(std::to_string(level) + "|" + n->Text());
        for (std::size_t i = n->ChildCount(); i-- > 0;) pending.emplace_back(n->Child(i), level + 1);
    }
    return rows;
}

// Everything one config's run needs. `doc` is built from `state`, which is declared before it.
// `wiring` and `unit` are made in the constructor because they need `state`, `doc` and `host` in
// place.
struct TRun {
    TProgramState state;
    test::RecordingMessageSink messages;
    TOutlineDocument doc{state};
    std::unique_ptr<TOutlineWiring> wiring;
    TFileHost host;
    std::unique_ptr<TScriptUnit> unit;
    TChooser chooser;
    std::mt19937 rng;

    // Every environment variable reads as empty and messages go to the recording sink. The wiring
    // is made only after the asset path is set.
    TRun(const std::string& program, const std::string& folder, unsigned seed) : rng(seed) {
        state.ProgramFolder = program;
        state.Environment = [](const std::string&) { return std::string(); };
        state.Messages = &messages;
        state.SetAssetPath(folder);
        wiring = std::make_unique<TOutlineWiring>(state, doc, false);
        host.main = &doc;
        unit = std::make_unique<TScriptUnit>(state, host);
        chooser.rng = &rng;
        chooser.doc = &doc;
    }
    // Gives 0 for n == 0 instead of dividing by zero. Callers that index with it check for an
    // empty list first.
    std::size_t Pick(std::size_t n) { return n ? rng() % n : 0; }
    template <typename T>
    const T& Any(const std::vector<T>& list) { return list[Pick(list.size())]; }
    // Every row below the root, chosen by kind. A row without children counts as a tag and one
    // with children as a container, so an empty container is drawn as a tag; asking for both gives
    // every row but the root.
    std::vector<TOutlineNode*> Nodes(bool tags, bool containers) {
        std::vector<TOutlineNode*> nodes;
        WalkRows(doc.Root(), [&](TOutlineNode* n, int level) {
            if (level > 0 && ((tags && !n->HasChildren()) || (containers && n->HasChildren()))) nodes.push_back(n);
        });
        return nodes;
    }
    // The root is always added, so a container can be drawn even in a tree with no nested ones.
    TOutlineNode* Container() {
        std::vector<TOutlineNode*> c = Nodes(false, true);
        c.push_back(doc.Root());
        return Any(c);
    }
    // One time in three a fresh name "n0" to "n999", otherwise one of kNames.
    std::string Name() { return Pick(3) == 0 ? "n" + std::to_string(Pick(1000)) : Any(kNames); }
    std::string Value() { return Any(kValues); }
    // The undo point is pushed before the script runs, so a script step can be taken back by the
    // undo step and by the final undo loop.
    void Script(const std::string& line) {
        doc.PushUndo();
        unit->ExecuteScriptLines("random", {line}, false);
    }
    // The node a write to `path` reaches first: the tag itself, else its nearest container there.
    TOutlineNode* Reached(const std::string& path) {
        // Each part found as a write finds it: by its name as it would be written, ignoring case.
        const auto key = [](std::string_view name) {
            // For example "My Entry{1}" gives "my_entry(1)".
            std::string k = LowerCase(name);
            for (char& ch : k) {
                if (ch == ' ' || ch == '\t' || ch == '=') ch = '_';
                if (ch == '{') ch = '(';
                if (ch == '}') ch = ')';
            }
            return k;
        };
        // Normalises the path and removes trailing backslashes, so the last part split off is a
        // real name.
        std::string p = NormaliseConfigPath(path);
        while (!p.empty() && p.back() == '\\') p.pop_back();
        TOutlineNode* node = doc.Root();
        // Drops the root name and the separator after it; std::min keeps substr in range when the
        // path is only the root.
        for (const std::string& part : SplitString(p.substr(std::min(p.size(), kConfigRoot.size() + 1)), "\\")) {
            TOutlineNode* next = nullptr;
            // Takes the first child whose key matches the part. At the first part that does not
            // exist it stops, so "config.txt\\a\\new" with `a` present but `new` absent gives `a`.
            for (std::size_t i = 0; node && i < node->ChildCount() && !next; ++i)
                if (key(node->Child(i)->WrittenName()) == key(part)) next = node->Child(i);
            if (!next) break;
            node = next;
        }
        return node;
    }
};

// One step: what it is (for the report) and the region of the tree it may change.
struct TStep {
    // Shown in the failure report, one line per step done.
    std::string what;
    const TOutlineNode* region = nullptr;  // null: the whole tree
    // Run once, right after it is drawn, in the same loop iteration. The node pointers it captures
    // are therefore still in the tree.
    std::function<void()> act;
};

TStep DrawStep(TRun& r) {
    TOutlineDocument& doc = r.doc;
    const std::vector<TOutlineNode*> tags = r.Nodes(true, false);
    const std::vector<TOutlineNode*> all = r.Nodes(true, true);
    switch (r.Pick(20)) {
        case 0:
        case 1: {
            if (tags.empty()) break;
            TOutlineNode* node = r.Any(tags);
            const std::string value = r.Value();
            return {"Edit Tag " + doc.NodePath(node) + " value [" + value + "]", node, [&doc, node, value] {
                        TEditorAnswer answer;
                        answer.value = value;
                        EditTag(doc, node, answer);
                    }};
        }
        case 2: {
            if (tags.empty()) break;
            TOutlineNode* node = r.Any(tags);
            const std::string name = r.Name();
            return {"Edit Tag " + doc.NodePath(node) + " name [" + name + "]", node, [&doc, node, name] {
                        TEditorAnswer answer;
                        answer.name = name;
                        EditTag(doc, node, answer);
                    }};
        }
        case 3: {
            if (all.empty()) break;
            TOutlineNode* node = r.Any(all);
            // A container's row holds a name only, while a tag's row gets a name, a blank and a
            // value.
            const std::string text = node->HasChildren() ? r.Name() : r.Name() + " " + r.Value();
            return {"rename in place " + doc.NodePath(node) + " [" + text + "]", node,
                    [&doc, node, text] {
                        doc.PushUndo();  // as the view does when the edit begins
                        doc.EditNodeText(node, text);
                    }};
        }
        case 4: {
            TOutlineNode* container = r.Container();
            // It inserts as a child when the coin says so or when the container is empty, since
            // Child(Pick(0)) would index a child that does not exist.
            const bool child = r.Pick(2) == 0 || container->ChildCount() == 0;
            TOutlineNode* at = child ? container : container->Child(r.Pick(container->ChildCount()));
            const std::string typed = r.Name();
            return {"Insert Tag at " + doc.NodePath(at) + " [" + typed + "]", container, [&r, at, child, typed] {
                        r.chooser.typed = typed;
                        InsertTag(r.doc, r.wiring->Walnut(), at, child ? imAddToContainer : imInsert, r.chooser);
                    }};
        }
        case 5: {
            // Add to Config of a path below a container: its names fixed, and one more typed for a pattern.
            TOutlineNode* container = r.Container();
            Lines names;
            // The names run from the container up to just below the root, each put in front, so
            // the outermost comes first.
            for (const TOutlineNode* n = container; n && n->Parent(); n = n->Parent()) names.insert(names.begin(), n->WrittenName());
            // The catalogue's element names are tags.xml's: a name that reads as a pattern there is none here.
            if (std::any_of(names.begin(), names.end(), [](const std::string& n) { return SpecDisplayName(n) != n; })) break;
            const std::string name = r.Name();
            // A name that reads as a pattern in tags.xml is asked for too.
            const bool pattern = r.Pick(2) == 0 || SpecDisplayName(name) != name;
            // When a pattern is asked for, the leaf is "entry-id" and the name actually written is
            // the one typed at the prompt.
            const std::string leaf = pattern ? std::string("entry-id") : name;
            const std::string typed = r.Name();
            std::string path = "config.txt";
            for (const std::string& n : names) path += "\\" + n;
            // The region is the deepest existing node that the resulting path reaches, since the
            // write goes to it or below it.
            return {"Add to Config " + path + "\\" + (pattern ? "[" + typed + "]" : leaf), r.Reached(path + "\\" + (pattern ? typed : leaf)),
                    [&doc, names, leaf, typed] {
                        TCatalogueNode top("Kind x: available tags");
                        TCatalogueNode* node = &top;
                        // It builds a catalogue chain like the tree's path: a container entry for
                        // each name and a string leaf. AddToConfig gets it with an asker that
                        // answers `typed`.
                        for (const std::string& n : names) node = node->Add(n, {"format=container"});
                        node = node->Add(leaf, {"format=string"});
                        AddToConfig(doc, node, [&](const std::string&, const std::string&) { return std::optional<std::string>(typed); });
                    }};
        }
        case 6: {
            // The table page on a container of tags: rows changed, renamed, added, dropped, reordered.
            std::vector<TOutlineNode*> lists;
            // Only containers whose table edit gives no refusal message are used.
            for (TOutlineNode* c : r.Nodes(false, true))
                if (TableEditRefusal(c).empty()) lists.push_back(c);
            if (lists.empty()) break;
            TOutlineNode* container = r.Any(lists);
            TTagSpec record = TagRecordOf(doc, container);
            // A container whose type is not a list is given a list format, chosen at random.
            if (!IsListType(TagTypeOf(record))) record.Format = r.Pick(2) ? "string-list" : "kuid-list";
            Lines rows;
            ContainerToCsv(container, record, rows);
            rows.erase(rows.begin());
            std::string what = "table " + doc.NodePath(container) + " (" + record.Format + ")";
            // Pick(3) is 0 to 2 and the loop runs down to 0, so each table step makes one to three
            // edits.
            for (int k = static_cast<int>(r.Pick(3)); k >= 0; --k) {
                // `at` may equal rows.size(). Only the insert uses that position, appending at the
                // end; the other edits need a row there.
                const std::size_t at = r.Pick(rows.size() + 1);
                switch (r.Pick(5)) {
                    case 0:
                        if (at < rows.size()) {
                            Lines cells = SplitCsvLine(rows[at]);
                            // Resizing to two cells gives a one-cell row a value cell and drops
                            // any cells past the second.
                            cells.resize(2);
                            cells[1] = r.Pick(2) ? r.Value() : "<kuid:" + std::to_string(r.Pick(99)) + ":1>";
                            rows[at] = JoinCsvLine(cells);
                            what += " value of row " + std::to_string(at + 1) + " [" + cells[1] + "]";
                        }
                        break;
                    case 1:
                        if (at < rows.size()) {
                            Lines cells = SplitCsvLine(rows[at]);
                            cells[0] = r.Name();
                            rows[at] = JoinCsvLine(cells);
                            what += " row " + std::to_string(at + 1) + " renamed [" + cells[0] + "]";
                        }
                        break;
                    case 2: {
                        const std::string name = r.Name();
                        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), JoinCsvLine({name, "<kuid:7:" + std::to_string(r.Pick(9)) + ">"}));
                        what += " row added [" + name + "]";
                        break;
                    }
                    case 3:
                        if (at < rows.size()) {
                            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(at));
                            what += " row " + std::to_string(at + 1) + " dropped";
                        }
                        break;
                    default:
                        if (rows.size() > 1) {
                            std::swap(rows.front(), rows.back());
                            what += " first and last swapped";
                        }
                        break;
                }
            }
            return {what, container, [&doc, container, rows, record] {
                        // The rewrite counts as an edit only when CsvToContainer succeeds;
                        // otherwise the lambda gives nullptr.
                        doc.EditWithUndo([&]() -> TOutlineNode* { return CsvToContainer(doc, container, rows, record) ? container : nullptr; });
                    }};
        }
        case 7: {
            if (all.empty()) break;
            TOutlineNode* copied = r.Any(all);
            TOutlineNode* anchor = r.Any(all);
            // Pasting puts the copy beside the anchor, so the anchor's parent is the region.
            return {"copy " + doc.NodePath(copied) + ", paste before " + doc.NodePath(anchor), anchor->Parent(),
                    [&doc, copied, anchor] {
                        TCopyList list;
                        CopyNode(doc, copied, list);
                        PasteNodes(doc, anchor, list);
                    }};
        }
        case 8: {
            if (all.empty()) break;
            TOutlineNode* node = r.Any(all);
            const int mode = static_cast<int>(r.Pick(6));
            // The modes are 0 to 5. Promoting lifts the node out of its parent, so its grandparent
            // is the region when there is one.
            const TOutlineNode* region = mode == mmPromote && node->Parent()->Parent() ? node->Parent()->Parent() : node->Parent();
            return {"move " + doc.NodePath(node) + " mode " + std::to_string(mode), region,
                    [&doc, node, mode] { doc.EditWithUndo([&] { return doc.MoveNode(node, mode); }); }};
        }
        case 9: {
            if (all.empty()) break;
            TOutlineNode* node = r.Any(all);
            return {"delete " + doc.NodePath(node), node->Parent(), [&doc, node] { doc.DeleteNodeNow(node, true); }};
        }
        case 10: {
            TOutlineNode* container = r.Container();
            std::string path = doc.NodePath(container);
            if (path.back() != '\\') path += "\\";
            // Half the time, in a container with children, the name is an existing child's, so
            // -update meets a tag that is there rather than a new one.
            const std::string name = r.Pick(2) && container->ChildCount() ? container->Child(r.Pick(container->ChildCount()))->WrittenName() : r.Name();
            const std::string value = r.Value();
            if (value.find_first_of("\r\n") != std::string::npos) break;  // one script line
            // A script's parameters go through the path macros, which make "¶" and "·" blanks.
            const std::string seen = ReplaceAll(ReplaceAll(name, "\xC2\xB6", " "), "\xC2\xB7", " ");
            // The region is what the name reaches once the macros have turned those characters
            // into blanks.
            return {"-update|" + path + name + "|" + value, r.Reached(path + seen), [&r, path, name, value] { r.Script("-update|" + path + name + "|" + value); }};
        }
        case 11: {
            if (tags.empty()) break;
            TOutlineNode* node = r.Any(tags);
            std::string path = doc.NodePath(node->Parent());
            if (path.back() != '\\') path += "\\";
            const std::string name = r.Name();
            // A name with a line break would split the script line, so the step is skipped.
            if (name.find_first_of("\r\n") != std::string::npos) break;
            return {"-rename|" + doc.NodePath(node) + "|" + path + name, node->Parent(),
                    [&r, &doc, node, path, name] { r.Script("-rename|" + doc.NodePath(node) + "|" + path + name); }};
        }
        case 12: {
            const std::string from = r.Pick(2) ? std::string("e") : std::string(".im");
            const std::string to = r.Pick(2) ? std::string("E") : std::string("\xC2\xB6");
            // It changes values only: every name stays, in its place.
            const auto names = [&doc] {
                std::string out;
                WalkRows(doc.Root(), [&](TOutlineNode* n, int level) { out += std::to_string(level) + n->WrittenName() + "\n"; });
                return out;
            };
            return {"-replaceall|" + from + "|" + to, nullptr, [&r, from, to, names] {
                        const std::string before = names();
                        r.Script("-replaceall|" + from + "|" + to);
                        EXPECT_EQ(names(), before) << "-replaceall changed a name";
                    }};
        }
        case 13: {
            if (all.empty()) break;
            TOutlineNode* node = r.Any(all);
            // Both commands act on the named row itself, so it is the region.
            const std::string command = r.Pick(2) ? "-comment|" : "-tagfordeletion|";
            return {command + doc.NodePath(node), node, [&r, &doc, node, command] { r.Script(command + doc.NodePath(node)); }};
        }
        case 14: {
            if (all.empty()) break;
            TOutlineNode* node = r.Any(all);
            const std::string name = node->WrittenName();
            // The first character of the name, whole: the find form's texts are characters.
            std::size_t end = 1;
            while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
            if (name.empty()) break;
            const std::string find = name.substr(0, end), with = r.Name();
            return {"replace [" + find + "] by [" + with + "] in " + doc.NodePath(node), node, [&doc, node, find, with] {
                        // The row is looked up before the undo point is pushed.
                        std::size_t row = doc.RowOf(node);
                        doc.PushUndo();
                        FindClick(doc, node, row, find, with, true, TFindFlags{});
                    }};
        }
        case 15: {
            const std::string name = r.Name();
            // The name becomes a file name, so names with a slash or a line break, and the empty
            // name, are skipped.
            if (name.find_first_of("/\r\n") != std::string::npos || name.empty()) break;
            // The scripts' container stays, whichever script goes in.
            return {"Embed Script [" + name + "]", r.Reached("config.txt\\extensions\\kelvarn-604117\\scripts"), [&r, name] {
                        // The script is written into the program folder, where the host's prompt
                        // will point EmbedScript.
                        r.host.file = r.state.ProgramFolder + name + ".kvm";
                        test::WriteBytes(r.host.file, "-update|a|b\r\n-delete|c\r\n");
                        r.unit->EmbedScript();
                    }};
        }
        case 16: {
            if (tags.empty()) break;
            TOutlineNode* node = r.Any(tags);
            std::string path = doc.NodePath(node->Parent());
            if (path.back() != '\\') path += "\\";
            const std::string name = r.Name(), value = TagValueUnquoted(node->Text());
            // Skips names holding blanks, quotes or line breaks and values holding line breaks or
            // the "|" that separates the parameters.
            if (name.find_first_of(" \t\r\n\"") != std::string::npos || value.find_first_of("\r\n|") != std::string::npos) break;
            // The first parameter names the tag with its current value. The second gives the new
            // name in the same container, with the value "x".
            const std::string line = "-exchange|" + doc.NodePath(node) + " " + value + "|" + path + name + " x";
            return {line, node->Parent(), [&r, line] { r.Script(line); }};
        }
        case 17: {
            if (all.empty()) break;
            TOutlineNode* node = r.Any(all);
            const std::string line = "-delete|" + doc.NodePath(node);
            return {line, node->Parent(), [&r, line] { r.Script(line); }};
        }
        case 18: {
            if (all.empty()) break;
            TOutlineNode* node = r.Any(all);
            // Promoting moves the node a level up, so its grandparent is the region when there is
            // one.
            const TOutlineNode* region = node->Parent()->Parent() ? node->Parent()->Parent() : node->Parent();
            const std::string line = "-promote|" + doc.NodePath(node);
            return {line, region, [&r, line] { r.Script(line); }};
        }
        // Undo may restore anything, so the region is null.
        default: return {"undo", nullptr, [&doc] { doc.UndoLastChange(); }};
    }
    // The fallback when the drawn kind had no candidates: it changes nothing and is still counted
    // as a step.
    return {"nothing", nullptr, [] {}};
}

TEST(RandomEdits, EveryStepChangesOnlyWhatItNamesOnEveryRealConfig) {
    if (!std::filesystem::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
    test::TempDir dir;
    const std::string program =
        editcorpus::MakeProgramFolder(dir.Path(), std::string(KELVARN_SOURCE_DIR) + "/resources/bin/tags.xml");
    ASSERT_NE(program, "");
    const std::vector<std::string> copies = editcorpus::CopyEachConfig(kCorpus, dir / "copies");
    ASSERT_FALSE(copies.empty());
    // The default seed is used unless the environment gives one; the run prints the seed it used.
    const unsigned long seed = EnvNumber("KELVARN_RANDOM_EDIT_SEED", 20261213);
    const unsigned long steps = EnvNumber("KELVARN_RANDOM_EDIT_STEPS", 300);
    std::size_t total = 0;
    for (std::size_t c = 0; c < copies.size(); ++c) {
        // Each config gets seed + c, so its steps differ from the other configs' yet repeat
        // exactly for the same seed.
        TRun r(program, copies[c], static_cast<unsigned>(seed + c));
        ASSERT_EQ(r.doc.LoadConfig(copies[c]), "") << copies[c];
        const std::string loaded = r.doc.ConfigFileBytes();
        Lines done;
        const auto report = [&] {
            std::string text = "seed " + std::to_string(seed) + ", config " + std::to_string(c) + " (" + copies[c] + "), steps:\n";
            for (const std::string& s : done) text += "  " + s + "\n";
            return text;
        };
        for (unsigned long i = 0; i < steps; ++i) {
            TStep step = DrawStep(r);
            done.push_back(step.what);
            // All snapshots are taken before the step runs: the whole text, to see whether
            // anything changed; the rows outside the region; and the root, to see whether the tree
            // was replaced.
            const std::string whole = r.doc.ConfigFileText();
            const std::string outside = step.region ? Outside(r.doc, step.region) : std::string();
            const TOutlineNode* region = step.region;
            const TOutlineNode* root = r.doc.Root();
            step.act();
            ++total;
            // A step that gives the tree up for another (an undo, an embedding taken back) is judged
            // by what the tree then holds.
            if (region && r.doc.Root() == root) {
                ASSERT_EQ(Outside(r.doc, region), outside) << "changed outside what the step names\n" << report();
            }
            // An unchanged text needs no read-back check.
            if (r.doc.ConfigFileText() == whole) continue;
            // Saved and read back, the same tree.
            TConfigReader reader;
            // The saved bytes are read again from scratch, and the written rows of the rebuilt
            // tree must equal those of the live one.
            ASSERT_TRUE(reader.LoadConfigBytes(r.doc.ConfigFileBytes(), copies[c])) << reader.LastError() << "\n" << report();
            const std::unique_ptr<TOutlineNode> back = reader.BuildTree();
            ASSERT_EQ(WrittenRows(back.get()), WrittenRows(r.doc.Root())) << "read back differently\n" << report();
            // Clears what the step reported, so the sink does not grow over thousands of steps.
            r.messages.messages.clear();
        }
        // Undoes until nothing is left to undo, whatever mix of steps came before.
        while (r.doc.UndoLastChange()) {
        }
        ASSERT_EQ(r.doc.ConfigFileBytes(), loaded) << "undone to the start, not the bytes loaded\n" << report();
    }
    // Every step, "nothing" and "undo" included, counts once, so the total can fall short only if
    // a config stopped early.
    EXPECT_GE(total, copies.size() * steps);
}

}  // namespace
}  // namespace kelvarn
