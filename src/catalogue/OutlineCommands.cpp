/*
 * Commands on a config's outline: reordering the top-level tags from a sort-order file or
 * alphabetically, deriving an asset's finer kind from its tags and mapping a chosen kind back to
 * tag edits, raising a KUID's version, and copying and pasting nodes. Copying fills a TCopyList
 * with one block per node, holding each row under it. Pasting judges the whole list against the
 * tag gate before it pushes one undo step and inserts anything. The hooks class runs reorder and
 * kind analysis for the shell, showing a reorder error as an alert and the analysed kind in the
 * status bar.
 */
#include "catalogue/OutlineCommands.h"

#include <algorithm>
#include <limits>
#include <set>
#include <unordered_map>

#include "catalogue/ConfigPath.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/TagGate.h"
#include "shell/CommandBus.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/MessageSink.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"

namespace kelvarn {

namespace {

// The value of a top-level tag with its quotes and blanks removed; empty when there is no such
// tag.
std::string TopValue(const TOutlineDocument& document, std::string_view name) {
    const TOutlineNode* node = document.FindChildByName(document.Root(), name);
    return node ? Trim(TagValueUnquoted(node->Text())) : std::string();
}

bool HasTop(const TOutlineDocument& document, std::string_view name) {
    return document.FindChildByName(document.Root(), name) != nullptr;
}

// Only a top-level tag that has children counts, not a plain tag of that name.
bool HasTopContainer(const TOutlineDocument& document, std::string_view name) {
    const TOutlineNode* node = document.FindChildByName(document.Root(), name);
    return node && node->HasChildren();
}

// The texts the alphabetic sorts compare: the whole node text, ignoring case.
std::vector<TOutlineNode*> SortedByText(const TOutlineNode* parent) {
    // Each key is lowercased once, and the stable sort keeps texts that compare equal in their
    // file order.
    std::vector<std::pair<std::string, TOutlineNode*>> keyed;
    keyed.reserve(parent->ChildCount());
    for (std::size_t i = 0; i < parent->ChildCount(); ++i)
        keyed.emplace_back(LowerCase(parent->Child(i)->Text()), parent->Child(i));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TOutlineNode*> order;
    order.reserve(keyed.size());
    for (auto& k : keyed) order.push_back(k.second);
    return order;
}

}  // namespace

// --- top-level order

TSortOrder ParseSortOrder(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    names.reserve(lines.size());
    for (const std::string& line : lines) names.push_back(Trim(line));
    TSortOrder order;
    // With no separator, every line falls above it, so every name goes to the top.
    std::size_t separator = names.size();
    const auto gt = std::find(names.begin(), names.end(), ">");
    // A ">" on the first line would leave nothing above it: it is no separator there.
    if (gt != names.end() && gt != names.begin()) {
        separator = static_cast<std::size_t>(gt - names.begin());
        order.alphabetic = true;
    } else if (const auto at = std::find(names.begin(), names.end(), "@"); at != names.end()) {
        separator = static_cast<std::size_t>(at - names.begin());
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Blank lines and the separator line itself name nothing.
        if (i == separator || names[i].empty()) continue;
        (i < separator ? order.top : order.bottom).push_back(names[i]);
    }
    return order;
}

std::string SortOrderFileName(const TProgramState& state) {
    return NativePath(ExpandMacros(state, "%bin%\\SortOrder.txt"));
}

bool ReorderConfig(TOutlineDocument& document, const TSortOrder& order) {
    TOutlineNode* root = document.Root();
    // An empty config has nothing to reorder and reports false.
    if (!root || root->ChildCount() == 0) return false;
    std::vector<TOutlineNode*> nodes;
    if (order.alphabetic) {
        nodes = SortedByText(root);
    } else {
        for (std::size_t i = 0; i < root->ChildCount(); ++i) nodes.push_back(root->Child(i));
    }

    // Each move to the top takes a key below every other, each move to the bottom one above: the
    // final order is the order of the keys. The first node of a name is the one with the lowest key.
    const long long count = static_cast<long long>(nodes.size());
    // Start keys are the positions 0 to count-1. Top keys run down from -1 and bottom keys up from
    // count, so every key stays distinct.
    std::vector<long long> key(nodes.size());
    std::unordered_map<std::string, std::set<std::pair<long long, std::size_t>>> byName;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        key[i] = static_cast<long long>(i);
        byName[LowerCase(nodes[i]->Name())].emplace(key[i], i);
    }
    long long topKey = 0, bottomKey = count - 1;
    auto move = [&](const std::string& name, long long newKey) {
        const auto it = byName.find(LowerCase(name));
        // A listed name that no tag has is skipped.
        if (it == byName.end()) return;
        const std::size_t i = it->second.begin()->second;
        it->second.erase(it->second.begin());
        key[i] = newKey;
        it->second.emplace(newKey, i);
    };
    // Walking the top list backwards gives its first name the lowest key. For top {a, b}, b gets
    // -1 and a gets -2, so a comes first, then b, then the rest.
    for (auto it = order.top.rbegin(); it != order.top.rend(); ++it) move(*it, --topKey);
    // Bottom names get count, count+1 and so on, so the last listed ends last. A name listed twice
    // here moves its first two nodes in turn.
    for (const std::string& name : order.bottom) move(name, ++bottomKey);

    std::vector<std::size_t> positions(nodes.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    // All keys are distinct, so an unstable sort gives the same order as a stable one.
    std::sort(positions.begin(), positions.end(), [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
    std::vector<TOutlineNode*> result;
    result.reserve(nodes.size());
    for (std::size_t i : positions) result.push_back(nodes[i]);
    return document.ReorderChildren(root, result);
}

std::string ReorderConfig(TOutlineDocument& document, const TProgramState& state) {
    const std::string file = SortOrderFileName(state);
    // No sort-order file means no reorder and no error.
    if (!FileExists(file)) return {};
    DecodedText text;
    if (std::string error = ReadTextFile(file, text, kMaxSortOrderBytes); !error.empty()) return error;
    // Whether the order changed is not reported; only a read failure is.
    ReorderConfig(document, ParseSortOrder(SplitLines(text.text)));
    return {};
}

bool AlphaSortChildren(TOutlineDocument& document, TOutlineNode* node) {
    // A null node or one with fewer than two children has nothing to sort and reports false.
    if (!node || node->ChildCount() < 2) return false;
    return document.ReorderChildren(node, SortedByText(node));
}

// --- kind analysis

std::int32_t KindAnalysisBuild(const TOutlineDocument& document) {
    // The config's own trainz-build wins when it parses above 0; otherwise the program's active
    // build is used.
    const std::int32_t own = ParseBuild(TopValue(document, "trainz-build"));
    return own > 0 ? own : document.State().ActiveBuild();
}

std::string AnalyseKind(const TOutlineDocument& document, std::string_view kind, std::int32_t build) {
    // A kind passed in is judged as given. Only an empty one sends the analysis to the config's
    // tags.
    std::string result = LowerCase(Trim(Unquote(kind)));
    if (result.empty()) {
        // Any bogey tag makes the asset a traincar, whatever its kind tag says, and no further
        // refinement applies.
        if (HasTop(document, "bogey") || HasTop(document, "bogey-0") || HasTop(document, "bogey-1") ||
            HasTop(document, "bogeys"))
            return "traincar";
        result = LowerCase(TopValue(document, "kind"));
        if (result.empty()) result = "scenery";
    }
    if (result == "scenery") return HasTop(document, "trackside") ? "scenery-trackside" : result;
    if (result == "bridge") {
        double height = 0;
        // An absent or unreadable height counts as 0. For example, height 8 gives "tunnel", -8
        // "bridge", and none "double-track".
        if (!TryParseDouble(TopValue(document, "height"), height)) height = 0;
        if (height > 0) return "tunnel";
        if (height < 0) return "bridge";
        return "double-track";
    }
    if (result == "track") {
        if (HasTopContainer(document, "mesh-table") || HasTopContainer(document, "track")) return result;
        if (HasTop(document, "chunky-info") || HasTop(document, "chunky-mesh")) return "chunky-track";
        if (HasTop(document, "unit-mesh")) return "mesh-reducing-track";
        // A plain track with no mesh tags is "itrack" below build 29 and stays "track" from then
        // on.
        return build < 29 ? "itrack" : result;
    }
    return result;
}

// Maps a refined kind back to the kind tag's value and edits the tags that kind implies, returning
// the value to write. Tags are only added where their value is empty, except height, which is
// forced to the kind's sign: a "tunnel" with height -8 is set to 8.0.
std::string TagDefaults(TOutlineDocument& document, std::string_view chosen) {
    const std::string kind = LowerCase(Trim(chosen));
    auto remove = [&](std::initializer_list<std::string_view> names) {
        for (std::string_view name : names) document.DeleteByPath("config.txt\\" + std::string(name), true);
    };
    auto fill = [&](std::string_view name, std::string_view value) {
        const std::string path = "config.txt\\" + std::string(name);
        if (document.GetValueByPath(path).empty()) document.SetTagByPath(path, value);
    };
    auto height = [&]() {
        double h = 0;
        return TryParseDouble(Trim(document.GetValueByPath("config.txt\\height")), h) ? h : 0.0;
    };
    if (kind == "chunky-track") {
        remove({"unit-mesh"});
        fill("chunky-info", "0,2,1.2,0.2,0.85,0.3,0.7");
        fill("chunky-mesh", "*VALUE REQUIRED*");
        return "track";
    }
    if (kind == "double-track") {
        document.SetTagByPath("config.txt\\height", "0.0");
        return "bridge";
    }
    if (kind == "itrack" || kind == "obsolete-track") {
        remove({"unit-mesh", "chunky-mesh", "chunky-info"});
        return "track";
    }
    if (kind == "mesh-reducing-track") {
        remove({"chunky-mesh", "chunky-info"});
        fill("unit-mesh", "*VALUE REQUIRED*");
        return "track";
    }
    if (kind == "scenery-trackside") {
        fill("trackside", "0.0");
        return "scenery";
    }
    // A spline only shows a message and keeps the text as chosen.
    if (kind == "spline") {
        document.State().Messages->ShowMessage("spline");
        return std::string(chosen);
    }
    if (kind == "tunnel") {
        if (!(height() > 0)) document.SetTagByPath("config.txt\\height", "8.0");
        return "bridge";
    }
    if (kind == "bridge") {
        if (!(height() < 0)) document.SetTagByPath("config.txt\\height", "-8.0");
        return "bridge";
    }
    if (kind == "scenery") {
        remove({"trackside"});
        return "scenery";
    }
    // Kinds not listed come back as passed, with their case and blanks.
    return std::string(chosen);
}

// --- KUID

std::string IncrementKuid(TOutlineDocument& document, TOutlineNode* node, bool withUndo) {
    // Returns a message on refusal and empty text on success.
    long long userId = 0;
    if (!TryParseInt(Trim(ReadSetting(document.State().Settings(), keys::UserID)), userId) || userId == 0)
        return "Your UserID is unknown: Select 'Options/Preferences' to update programme configuration";
    if (!node) node = document.FindChildByName(document.Root(), "kuid");
    if (!node) return "KUID tag not found";
    TTokens parts;
    // "kuid <kuid:123:456>" splits into "kuid ", "kuid", "123", "456", "" (5 parts). A kuid2 text
    // adds its version as parts[4].
    if (SplitByCharSet(node->Text(), parts, ":<>") < 5) return "Tag Format is invalid";
    long long user = 0;
    // Only a KUID whose user number equals the set UserID is raised.
    if (!TryParseInt(Trim(parts[2]), user) || user != userId)
        return "UserID does not match: You can only update your own assets";
    long long version = 0;
    // A plain KUID has an empty parts[4], which counts as version 0, so "<kuid:123:456>" becomes
    // "<kuid2:123:456:1>" and version 3 becomes 4.
    if (!TryParseInt(Trim(parts[4]), version)) version = 0;
    // The simulator keeps versions far below this; a larger one is no version it wrote.
    if (version < 0 || version >= std::numeric_limits<std::int32_t>::max()) return "Tag Format is invalid";
    // Undo is pushed only after every check passes, so a refusal leaves no undo step.
    if (withUndo) document.PushUndo();
    document.EditNodeText(node, "kuid <kuid2:" + parts[2] + ":" + parts[3] + ":" + std::to_string(version + 1) + ">");
    return {};
}

// --- copy and paste

void TCopyList::Append(const TOutlineDocument& document, const TOutlineNode* node) {
    // The root has no parent and is never copied.
    if (!node || !node->Parent()) return;
    TCopyBlock block;
    block.container = node->HasChildren();
    block.level = node->Level();
    WalkRows(node, [&](TOutlineNode* n, int level) {
        // Each row keeps its path, name as written, value, level, container flag, full text and
        // comment mark, plus its line joins when the node has an origin.
        block.entries.push_back({document.NodePath(n), n->WrittenName(), TagValue(n->Text()), level, n->HasChildren(),
                                 n->Text(), n->HasFlag(nfComment), std::nullopt});
        if (const TNodeOrigin* origin = n->Origin()) block.entries.back().joins = origin->joins;
    });
    blocks_.push_back(std::move(block));
}

std::vector<std::string> TCopyList::Lines() const {
    std::vector<std::string> lines;
    for (const TCopyBlock& block : blocks_) {
        // Each block is written as a "*Con:" or "*Tag:" line with the block's level, then one
        // path=value line per row.
        lines.push_back((block.container ? "*Con:" : "*Tag:") + std::to_string(block.level));
        for (const TCopyEntry& e : block.entries) lines.push_back(e.path + "=" + e.value);
    }
    return lines;
}

void CopyNode(const TOutlineDocument& document, const TOutlineNode* node, TCopyList& list) {
    list.Clear();
    list.Append(document, node);
}

// Replaces the list with every tagged node on the same level as `node`. When a visibility test is
// given, only the nodes it accepts are copied.
void CopyTaggedNodes(const TOutlineDocument& document, const TOutlineNode* node, TCopyList& list,
                     const std::function<bool(const TOutlineNode*)>& visible) {
    list.Clear();
    if (!node) return;
    const int wanted = node->Level();
    WalkRows(document.Root(), [&](TOutlineNode* n, int level) {
        if (level == wanted && n->HasFlag(nfTagged) && (!visible || visible(n))) list.Append(document, n);
    });
}

namespace {

// Why the copied nodes cannot go in beside the anchor, judged before anything is pasted: a copied
// node whose name a tag there has, or another copied node has, is in the way (the tag there is
// selected), and every name that comes in must be one the gate lets in.
std::string PasteRefusal(TOutlineDocument& document, const TOutlineNode* parent, const TCopyList& list) {
    std::vector<std::string> pasted;
    for (const TCopyBlock& block : list.Blocks()) {
        for (std::size_t i = 0; i < block.entries.size(); ++i) {
            const TCopyEntry& e = block.entries[i];
            // A block's top row is each row of a tag block, or only the first row of a container
            // block; rows inside a container only need a name the gate allows.
            const bool top = !block.container || i == 0;
            if (!top) {
                if (std::string refusal = TagNameRefusal(e.name); !refusal.empty()) return refusal;
                continue;
            }
            const TTagVerdict verdict = CheckTagName(document, parent, e.name, TTagDoor::Add);
            if (verdict.Refused()) {
                if (verdict.existing) document.SelectNode(verdict.existing);
                return verdict.refusal;
            }
            // Two pasted top rows with the same tag name would clash with each other beside the
            // anchor.
            for (const std::string& other : pasted)
                if (SameTagName(other, e.name))
                    return "Tag already exists: " + EnsureTrailingChar('\\', document.NodePath(parent)) + e.name;
            pasted.push_back(e.name);
        }
    }
    return {};
}

}  // namespace

bool PasteNodes(TOutlineDocument& document, TOutlineNode* anchor, const TCopyList& list) {
    // Pasted nodes go in beside the anchor, so the anchor needs a parent.
    if (list.Empty() || !anchor || !anchor->Parent()) return false;
    TOutlineNode* parent = anchor->Parent();
    if (std::string refusal = PasteRefusal(document, parent, list); !refusal.empty()) {
        document.Alert(refusal);
        return false;
    }
    document.PushUndo();
    // A copy keeps the name as written and the comment mark; inside a container the values take
    // the automatic value kind.
    const auto insert = [&](TOutlineNode* holder, std::size_t index, const TCopyEntry& e, bool autoValue) {
        std::string text = e.text;
        // Inside a container, a plain tag's value is rewritten in the automatic value kind;
        // containers and empty values keep their text.
        if (autoValue && !e.container && !e.value.empty()) text = e.name + " " + TagEditValue(e.name, e.value, vkAuto);
        // The copy breaks its lines where the original did, while its value is the original's.
        const bool sameValue = e.joins && TagValue(text) == e.value;
        TOutlineNode* node = document.InsertNode(holder, index, std::move(text), e.container, sameValue ? &*e.joins : nullptr);
        if (e.comment) document.SetNodeFlags(node, nfComment, 0);
        return node;
    };
    for (const TCopyBlock& block : list.Blocks()) {
        if (block.entries.empty()) continue;
        if (!block.container) {
            // Each insert lands at the anchor's current index, which pushes the anchor down, so
            // the rows keep their copied order just before it.
            for (const TCopyEntry& e : block.entries) document.MarkModified(insert(parent, anchor->IndexInParent(), e, false));
            continue;
        }
        // The rows come in row order, so each one's container is the last open one a level up.
        TOutlineNode* container = insert(parent, anchor->IndexInParent(), block.entries[0], false);
        std::vector<TOutlineNode*> open{container};
        for (std::size_t i = 1; i < block.entries.size(); ++i) {
            const TCopyEntry& e = block.entries[i];
            // The row's depth below the block's top, clamped to at least 1 and to the containers
            // open. For a block at level 1, a level-2 row goes into the first container and a
            // level-3 row into the last container opened at level 2.
            const std::size_t depth = std::clamp<std::size_t>(
                static_cast<std::size_t>(std::max(e.level - block.level, 1)), 1, open.size());
            open.resize(depth);
            TOutlineNode* holder = open.back();
            TOutlineNode* node = insert(holder, holder->ChildCount(), e, true);
            if (e.container) open.push_back(node);
        }
        // The container is marked modified once for everything placed under it.
        document.MarkModified(container);
    }
    document.SetModified(true);
    // The shell rechecks which outline commands apply now that the document has changed.
    document.State().SendCommand(kOutlineCommandStates, "");
    return true;
}

// --- hooks

void TOutlineCommandHooks::ReorderConfig(TOutlineDocument& document) {
    if (std::string error = kelvarn::ReorderConfig(document, state_); !error.empty()) document.Alert(error);
}

std::string TOutlineCommandHooks::AnalyseKind(TOutlineDocument& document) {
    // An empty kind makes the analysis go by the config's tags. The result is kept in kind_.
    kind_ = kelvarn::AnalyseKind(document, "", KindAnalysisBuild(document));
    if (ShowsKind) state_.SendStatusText(stPanel4, kind_);  // the receiver shows target 4 in capitals
    return kind_;
}

}  // namespace kelvarn
