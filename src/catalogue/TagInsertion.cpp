/*
 * Puts a new tag into an outline container for the Insert Tag and Add Tag to Container commands.
 * InsertTag asks the definitions which tags the container allows. FilterAvailableTags drops those
 * already there and turns each "#" pattern into its first free number. The chooser picks one and
 * fills the record and the list rows held in the program state's CsvList. Before anything is
 * changed, the name passes the tag gate's Add door, an existing translation companion is selected
 * and refused, and list rows are checked. One undoable edit then creates the tag, its companion
 * and its rows.
 */
#include "catalogue/TagInsertion.h"

#include <algorithm>

#include "catalogue/OutlineCommands.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/TagEditing.h"
#include "catalogue/TagEditorPages.h"
#include "catalogue/TagGate.h"
#include "catalogue/Walnut.h"
#include "shell/CommandBus.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

// The container holds a tag of that name as it would be written (the tag gate's comparison).
bool HasChildNamed(const TOutlineNode* container, std::string_view name) { return ChildNamed(container, name) != nullptr; }

// The path ends in a backslash, so appending a child's name gives the child's path.
std::string ContainerPath(const TOutlineDocument& document, const TOutlineNode* container) {
    return EnsureTrailingChar('\\', document.NodePath(container));
}

// Containers, list containers and user tables hold rows, never a value.
bool IsContainerType(int type) { return type == ttContainer || IsListType(type) || type == ttUserTable; }

// Only one to nine decimal digits count as a number name; "0042" does and "" does not.
bool IsNumberName(std::string_view name) {
    return !name.empty() && name.size() <= 9 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text Insert Tag offers for the container's "*" entry (its display text, else its element's
// name), empty when the definitions allow none.
std::string AnyNamePlaceholder(const TWalnut& walnut, const std::string& containerPath) {
    // The definition of the container's any-name entry is found under the container's path plus
    // "*".
    const TSpecNode* spec = walnut.SpecNodeByPath(containerPath + "*");
    if (!spec || !spec->Element()) return {};
    const TTagSpec parsed = walnut.ParseTagSpec(*spec);
    return !parsed.Display.empty() ? parsed.Display : spec->Element()->Name;
}

}  // namespace

// A container with children counts as numbered when its first and last children both have number
// names. For example, with children "0", "1" and "5" the search tries "0" and "1", both taken, and
// proposes "2". An empty container counts as numbered only when it is named kuid-table or
// thumbnails.
std::string ProposedEntryName(const TOutlineNode* container) {
    if (!container) return {};
    const bool numbered = container->ChildCount() > 0
                              ? IsNumberName(container->Child(0)->Name()) && IsNumberName(container->LastChild()->Name())
                              : container->NameIs("kuid-table") || container->NameIs("thumbnails");
    return numbered ? ProposedNumberedName(container, "#") : std::string();
}

// Only the first "#" is replaced, counting up from 0 with no upper bound until a name is free. A
// pattern without "#" is returned as it is, even when a child already has that name.
std::string ProposedNumberedName(const TOutlineNode* container, std::string_view pattern) {
    std::string name(pattern);
    const std::size_t hash = name.find('#');
    if (hash == std::string::npos) return name;
    for (long long k = 0;; ++k) {
        std::string numbered = name;
        numbered.replace(hash, 1, std::to_string(k));
        if (!container || !HasChildNamed(container, numbered)) return numbered;
    }
}

std::vector<std::string> FilterAvailableTags(TOutlineDocument& document, const TWalnut& walnut,
                                             const TOutlineNode* container, std::vector<std::string> allowed) {
    if (!container) return {};
    const std::string path = ContainerPath(document, container);
    const TOutlineNode* parent = container->Parent();
    // This applies only when the container sits inside a top-level mesh-table. The MESH-TABLE
    // element's children from the tags file are then offered as well.
    if (parent && parent->Parent() == document.Root() && parent->NameIs("mesh-table")) {
        std::vector<std::string> entries;
        TWalnut::ListChildElements(walnut.TagsFileName(), "MESH-TABLE", entries);
        allowed.insert(allowed.end(), entries.begin(), entries.end());
    }

    std::vector<std::string> names;
    // When the config has a bogeys container, no name containing "bogey-" is offered.
    const bool bogeys = document.FindNodeByPath("config.txt\\bogeys") != nullptr;
    for (const std::string& name : allowed) {
        if (HasChildNamed(container, name)) continue;
        std::string offered = name;
        if (const std::size_t hash = name.find('#'); hash != std::string::npos) {
            const TSpecNode* spec = walnut.SpecNodeByPath(path + name);
            // The numbers 0 through the element's Sequence are tried, and only 0 is tried without
            // a definition. For example, with Sequence 2 and "a-0" and "a-1" present, "a-2" is
            // offered; when all three are present, the pattern is dropped.
            const long long sequence = spec && spec->Element() ? spec->Element()->Sequence : 0;
            offered.clear();
            for (long long k = 0; k <= sequence; ++k) {
                std::string numbered = name;
                numbered.replace(hash, 1, std::to_string(k));
                if (!HasChildNamed(container, numbered)) {
                    offered = std::move(numbered);
                    break;
                }
            }
            if (offered.empty()) continue;
        }
        // These two names are never offered, whether or not bogeys exists.
        if (offered == "bogey-0" || offered == "bogey-0-r") continue;
        if (bogeys && ContainsStr(offered, "bogey-")) continue;
        // InsertTag recognises this placeholder afterwards by comparing the chosen name with it.
        if (offered == "*") {
            if (std::string placeholder = AnyNamePlaceholder(walnut, path); !placeholder.empty()) offered = std::move(placeholder);
        }
        // A name reached twice, for example from the mesh-table additions, is listed once, in
        // first-seen order.
        if (std::find(names.begin(), names.end(), offered) == names.end()) names.push_back(std::move(offered));
    }
    return names;
}

// A name without a definition starts from the default record. Container types get a trailing
// backslash and no value, other types start at the definition's default, and list types start
// their rows from ContainerToCsv with no node.
TTagSpec ChooserRecord(TOutlineDocument& document, const TOutlineNode* container, std::string_view name,
                       std::vector<std::string>& csvList) {
    const std::string path = ContainerPath(document, container) + std::string(name);
    bool found = false;
    TTagSpec record = document.Hooks().FindSpecNode(path, found);
    if (!found) record = DefaultTagSpec();
    const int type = TagTypeOf(record);
    record.Name = name;
    record.Path = IsContainerType(type) ? path + "\\" : path;
    record.Value = IsContainerType(type) ? std::string() : record.Default;
    csvList.clear();
    if (IsListType(type)) ContainerToCsv(nullptr, record, csvList);
    return record;
}

TOutlineNode* InsertTag(TOutlineDocument& document, const TWalnut& walnut, TOutlineNode* node, int mode,
                        ITagChooser& chooser) {
    if (!node) return nullptr;
    TProgramState& state = document.State();
    // In insert mode the tag goes before `node` in its parent; otherwise `node` is the container
    // and the tag goes in as its last child.
    TOutlineNode* container = mode == imInsert ? node->Parent() : node;
    if (!container) return nullptr;
    const std::string containerPath = ContainerPath(document, container);
    std::vector<std::string> allowed;
    walnut.ListAllowedTags(containerPath, allowed);
    const bool anyName = std::find(allowed.begin(), allowed.end(), "*") != allowed.end();
    // This is taken before `allowed` is moved into the filter below.
    const std::string placeholder = anyName ? AnyNamePlaceholder(walnut, containerPath) : std::string();
    const std::vector<std::string> names = FilterAvailableTags(document, walnut, container, std::move(allowed));
    if (names.empty()) {
        state.Messages->ShowMessage(kNoAvailableTags);
        return nullptr;
    }

    TTagSpec record;
    // The chooser fills the program state's shared CsvList, which is cleared first so no earlier
    // rows leak in.
    std::vector<std::string>& csv = state.CsvList;
    csv.clear();
    const char* caption = mode == imInsert ? "Insert Tag" : "Add Tag to Container";
    if (!chooser.ChooseTag(caption, container, names, record, csv)) return nullptr;
    // An entry that takes any name is offered by its placeholder, which is no name of its own: the
    // user names it.
    if (!placeholder.empty() && record.Name == placeholder) {
        const std::optional<std::string> name = chooser.AskTagName(caption, ProposedEntryName(container));
        if (!name) return nullptr;
        record.Name = Trim(*name);
    }

    const int type = TagTypeOf(record);
    const int createMode = mode == imInsert ? cmBefore : cmLastChild;
    const std::string language = ReadSetting(state.Settings(), keys::Language);
    const std::vector<std::string> rows = csv;
    // Everything that goes in is judged before anything does: the tag's name (a tag there by that
    // name is shown, never replaced), its translation's, and the rows of a list.
    const TTagVerdict verdict = document.JudgeTagName(container, record.Name, TTagDoor::Add);
    if (verdict.Refused()) return nullptr;
    record.Name = verdict.name;
    // A companion is written only for a translatable tag with a Language setting and a non-empty
    // companion value.
    const bool companion = record.Translate && !language.empty() && !record.CompanionValue.empty();
    if (companion) {
        const TCompanion place = FindCompanion(document, container, record.Name, language);
        if (place.node) {
            document.Alert(TagExistsRefusal(document, place.node));
            document.SelectNode(place.node);
            return nullptr;
        }
    }
    // The rows are judged against the list container's path, with its trailing backslash, before
    // any edit begins.
    if (IsListType(type) && !rows.empty()) {
        TTagSpec list = record;
        list.Path = containerPath + record.Name + "\\";
        if (std::string refusal = TableRowsRefusal(rows, list); !refusal.empty()) {
            document.Alert(refusal);
            return nullptr;
        }
    }
    // The tag, its companion and its rows form one undo step; a failed CreateTag makes the whole
    // edit return null.
    TOutlineNode* created = document.EditWithUndo([&]() -> TOutlineNode* {
        // Only a top-level "kind" tag has its value passed through TagDefaults.
        if (SameText(record.Name, "kind") && container == document.Root())
            record.Value = TagDefaults(document, record.Value);
        TTagSpec spec = record;
        spec.Path = containerPath + record.Name;
        if (IsContainerType(type)) {
            spec.Path += "\\";
            spec.Value.clear();
        }
        TOutlineNode* added = document.CreateTag(spec, node, createMode);
        if (!added) return nullptr;
        // The companion's place is looked up again here, now that the new tag exists in the
        // container.
        if (companion)
            WriteCompanion(document, record, FindCompanion(document, container, record.Name, language), node,
                           createMode);
        if (IsListType(type) && !rows.empty()) CsvToContainer(document, added, rows, record);
        return added;
    });
    if (!created) return nullptr;
    // These steps run only after a successful edit: the status panel is refreshed, the kind and
    // definitions are analysed again, and the new tag is scrolled into view.
    state.SendStatusText(stPanel3, document.ConfigStatusText());
    document.Hooks().AnalyseKindAndLoadSpec(document);
    document.MakeVisible(created);
    return created;
}

}  // namespace kelvarn
