// Tag edits and undo of the outline: every change of a tag's name or value passes CheckTagEdit,
// which normalises the name, decides how the value is written and refuses empty tags.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "catalogue/ConfigPath.h"
#include "catalogue/ConfigWriter.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/TagGate.h"
#include "shell/CommandBus.h"
#include "shell/ProgramState.h"
#include "shell/Strings.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

constexpr std::size_t kLongestBareValue = 250;  // a longer value is always quoted

// The automatic value kind writes numbers, number lists and KUIDs bare and quotes everything else.
std::string AutoValue(const std::string& name, const std::string& value) {
    if (ContainsStr(name, "numbers-604117")) return QuoteValue(value);
    if (StartsWith(value, "<")) return Unquote(value);
    if (RemoveChars(value, "1234567890-+,.").empty() && value != "00") return value;
    return QuoteValue(value);
}

// A byte the one line of a node cannot carry: a line break, a NUL or another control character
// (a tab reads back as a blank).
bool IsLineBreaking(char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; }

// Eight bytes at a time first, as tables write thousands of rows back: a byte below 0x20 sets its top
// bit in (x - 0x2020…) & ~x. A hit, mostly a tab, is then looked at byte by byte.
bool HasLineBreaking(std::string_view text) {
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t x;
        std::memcpy(&x, text.data() + i, 8);
        if ((x - 0x2020202020202020u) & ~x & 0x8080808080808080u) break;
    }
    return std::any_of(text.begin() + i, text.end(), IsLineBreaking);
}

// A quoted text carries its line breaks as the reader joins its lines: "¶", one per break. `joins`
// gets where they stand in the value; a "¶" that was in the text is a character of it.
std::string JoinLineBreaks(std::string_view text, std::vector<std::uint32_t>* joins) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (joins) joins->push_back(static_cast<std::uint32_t>(out.size()));
            out.append(kPilcrow);
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::string WithoutTrailingSeparator(std::string_view path) {
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return std::string(path);
}

}  // namespace

namespace {

// TagEditValue added to `out`, which may already hold the name and its blank.
void AppendTagEditValue(std::string& out, std::string_view name, std::string_view value, int valueKind) {
    // Library searches, many bytes at a time: tables write thousands of rows back.
    const bool braces = value.find('{') != std::string_view::npos || value.find('}') != std::string_view::npos;
    const bool quotes = value.find('"') != std::string_view::npos;
    std::string safe;
    if (braces) {
        safe = ProtectBraces(value);
        value = safe;
    }
    const auto withoutQuotes = [&out, quotes](std::string_view v) {
        if (quotes)
            for (std::size_t quote; (quote = v.find('"')) != std::string_view::npos; v.remove_prefix(quote + 1))
                out.append(v.substr(0, quote));
        out.append(v);
    };
    const std::size_t at = out.size();
    switch (valueKind) {
        case vkBare: withoutQuotes(value); break;
        case vkQuoted:
            out += '"';
            withoutQuotes(value);
            out += '"';
            break;
        case vkAuto: out += AutoValue(std::string(name), std::string(value)); break;
        default: out += value; break;
    }
    if (out.size() - at > kLongestBareValue && CharCount(std::string_view(out).substr(at)) > kLongestBareValue)
        out.replace(at, std::string::npos, QuoteValue(std::string_view(out).substr(at)));
}

}  // namespace

std::string TagEditValue(std::string_view name, std::string_view value, int valueKind) {
    std::string text;
    text.reserve(value.size() + 2);
    AppendTagEditValue(text, name, value, valueKind);
    return text;
}

TTagSpec TOutlineDocument::SpecFor(std::string_view path) {
    bool found = false;
    TTagSpec spec = hooks_->FindSpecNode(WithoutTrailingSeparator(path), found);
    return found ? spec : DefaultTagSpec();
}

void TagEditText(std::string& text, std::string_view name, std::string_view value, int valueKind, bool isContainer,
                 std::string& refusal, bool keptName, std::vector<std::uint32_t>* joins) {
    text.clear();
    refusal.clear();
    if (joins) joins->clear();
    if (isContainer && !value.empty()) {
        refusal = "Container value must be empty";
        return;
    }
    // The name as it will be written, judged by the one rule for names; a node's own name stays as it
    // stands.
    if (keptName) {
        text.assign(name);
        if (text.empty()) refusal = "Tags cannot be empty";
    } else {
        text = WrittenTagName(name);
        refusal = TagNameRefusal(text);
    }
    if (!refusal.empty()) {
        text.clear();
        return;
    }
    if (isContainer) return;
    // The value is made behind the name and its blank, in one piece of memory: tables write thousands
    // of rows back.
    const std::size_t nameSize = text.size();
    const std::string autoName = valueKind == vkAuto ? text : std::string();  // only the automatic kind reads it
    text.reserve(nameSize + 1 + value.size() + 2);
    text += ' ';
    // The reader reads a tab as a blank: the value is written as it will be read back.
    std::string untabbed;
    if (value.find('\t') != std::string_view::npos) {
        untabbed = ReplaceChar(value, '\t', ' ');
        value = untabbed;
    }
    AppendTagEditValue(text, autoName, value, valueKind);
    // A value without quotes loses the blanks around it when it is read back: it is written without.
    if (text.size() > nameSize + 1 && text[nameSize + 1] != '"' && (text.back() == ' ' || text[nameSize + 1] == ' ')) {
        const std::string trimmed = Trim(std::string_view(text).substr(nameSize + 1));
        text.replace(nameSize + 1, std::string::npos, trimmed);
    }
    const std::string_view written = std::string_view(text).substr(nameSize + 1);
    if (written.empty()) {
        refusal = "Non string values cannot be empty";
        text.clear();
        return;
    }
    if (HasLineBreaking(written)) {
        if (written.front() == '"') text.replace(nameSize + 1, std::string::npos, JoinLineBreaks(written, joins));
        if (HasLineBreaking(std::string_view(text).substr(nameSize + 1))) {
            refusal = "The value of " + text.substr(0, nameSize) + " cannot hold line breaks or control characters";
            text.clear();
            if (joins) joins->clear();
            return;
        }
    }
}

std::string TagEditText(std::string_view name, std::string_view value, int valueKind, bool isContainer,
                        std::string& refusal, bool keptName) {
    std::string text;
    TagEditText(text, name, value, valueKind, isContainer, refusal, keptName);
    return text;
}

bool TOutlineDocument::TagEditTextOf(TTagSpec spec, std::string& text, bool& isContainer, bool keptName,
                                     std::vector<std::uint32_t>* joins) {
    isContainer = !spec.Path.empty() && spec.Path.back() == '\\';
    if (ContainsStr(spec.Path, "pasted*")) spec.ValueKind = vkAuto;
    std::string refusal;
    TagEditText(text, spec.Name, spec.Value, spec.ValueKind, isContainer, refusal, keptName, joins);
    if (refusal.empty()) return true;
    Alert(refusal);
    return false;
}

bool TOutlineDocument::CheckTagEdit(TTagSpec spec, std::string& text, bool& isContainer) {
    const TOutlineNode* node = FindNodeByPath(spec.Path);
    if (!TagEditTextOf(spec, text, isContainer, node && node != root_.get() && node->WrittenName() == spec.Name))
        return false;
    return !node || node->Text() != text;
}

// A node holding children (or an empty container's mark) takes no value: the writer would drop it.
bool TOutlineDocument::StoreTagText(TOutlineNode* node, std::string text, bool isContainer,
                                    const std::vector<std::uint32_t>* joins) {
    if (!node || node == root_.get()) return false;
    if (!isContainer && node->HasChildren()) {
        Alert("Container value must be empty");
        return false;
    }
    // The edited tag is written with its lines broken where the edit broke them, and nowhere else: a
    // "¶" of its text stays a character. Undo, which keeps texts only, finds it again by its text. A
    // text without a "¶" is written as it stands anyway and needs no record.
    if (joins && !isContainer && text.find(kPilcrow) != std::string::npos) {
        auto origin = std::make_unique<TNodeOrigin>();
        origin->text = text;
        origin->joins = *joins;
        origins_.emplace(text, *origin);
        node->origin_ = std::move(origin);
    }
    SetText(node, std::move(text), isContainer);
    MarkModified(node);
    modified_ = true;
    Changed();
    return true;
}

TOutlineNode* TOutlineDocument::PathChild(const TOutlineNode* parent, std::string_view part) const {
    TOutlineNode* child = FindChildByName(parent, part);
    return child ? child : ChildNamed(parent, part);
}

TOutlineNode* TOutlineDocument::NodeWrittenAt(std::string_view path) const {
    if (path.empty() || !root_ || !ConfigPathRefusal(path).empty()) return nullptr;
    const std::string normal = NormaliseConfigPath(path);
    const TPathParts parts = SplitConfigPath(normal);
    TOutlineNode* node = root_.get();
    for (std::size_t i = 1; node && i < parts.count; ++i) node = PathChild(node, parts[i]);
    return node;
}

TOutlineNode* TOutlineDocument::SetTagByPath(std::string_view path, std::string_view value, TTagDoor door) {
    if (path.empty()) return nullptr;
    if (std::string refusal = ConfigPathRefusal(path); !refusal.empty()) {
        Alert(refusal);
        return nullptr;
    }
    const std::string normal = NormaliseConfigPath(path);
    const bool container = normal.back() == '\\';
    const TPathParts parts = SplitConfigPath(normal);
    if (parts.count < 2) return nullptr;  // the root is no tag

    // Existing nodes along the path, each found by its name as written whatever the case the path
    // gives it: a tag that holds a value cannot take children, and an existing container takes no
    // value.
    TOutlineNode* parent = root_.get();
    std::size_t depth = 1;
    for (; parent && depth + 1 < parts.count; ++depth) {
        TOutlineNode* child = PathChild(parent, parts[depth]);
        if (!child) break;
        if (!TagValue(child->Text()).empty()) {
            Alert("A tag that holds a value cannot hold other tags: " + normal);
            return nullptr;
        }
        parent = child;
    }
    // The containers made on the way are new names: each is judged as it will be written.
    std::vector<std::string> made;
    for (std::size_t i = depth; i + 1 < parts.count; ++i) {
        made.push_back(WrittenTagName(parts[i]));
        if (std::string refusal = TagNameRefusal(made.back()); !refusal.empty()) {
            Alert(refusal);
            return nullptr;
        }
    }
    const std::string last(parts.back());
    TOutlineNode* existing = nullptr;
    if (parent && depth + 1 == parts.count) {
        existing = PathChild(parent, last);
        // A door made to add never replaces what is there: the tag is shown instead.
        if (existing && door == TTagDoor::Add) {
            Alert(TagExistsRefusal(*this, existing));
            SelectNode(existing);
            return nullptr;
        }
        if (existing && existing->HasChildren() && !container) {
            Alert("Container value must be empty");
            return nullptr;
        }
    }

    TTagSpec spec = SpecFor(normal);
    // The path finds a tag ignoring case; setting it keeps the name as written.
    spec.Name = existing ? existing->WrittenName() : last;
    spec.Value = value;
    spec.Path = normal;
    std::string text;
    bool isContainer = false;
    std::vector<std::uint32_t> joins;
    if (!TagEditTextOf(spec, text, isContainer, existing != nullptr, &joins) || (existing && existing->Text() == text))
        return nullptr;

    if (!root_) Insert(nullptr, 0, std::string(kConfigRoot), false);
    TOutlineNode* node = root_.get();
    for (std::size_t i = 1; i < depth && node; ++i) node = PathChild(node, parts[i]);
    for (std::string& name : made) node = Insert(node, node->ChildCount(), std::move(name), true);
    TOutlineNode* target = existing ? existing : Insert(node, node->ChildCount(), {}, false);
    return StoreTagText(target, std::move(text), isContainer, &joins) ? target : nullptr;
}

TOutlineNode* TOutlineDocument::UpdateTag(TOutlineNode* node, std::string_view name, std::string_view value) {
    if (!node) return nullptr;
    const std::string path = NodePath(node);
    TTagSpec spec = SpecFor(path);
    spec.Name = name;
    spec.Value = value;
    spec.Path = path;
    return ApplyTagEdit(spec, node);
}

TOutlineNode* TOutlineDocument::ApplyTagEdit(const TTagSpec& spec, TOutlineNode* node) {
    if (!node || node == root_.get()) return nullptr;
    const bool keptName = node->WrittenName() == spec.Name;
    // A new name is a rename: the gate judges it beside the node's siblings.
    if (!keptName && JudgeTagName(node->Parent(), spec.Name, TTagDoor::Rename, node).Refused()) return nullptr;
    std::string text;
    bool isContainer = false;
    std::vector<std::uint32_t> joins;
    // Unchanged is judged by the node edited: the path finds the first of several of one name.
    if (!TagEditTextOf(spec, text, isContainer, keptName, &joins) || node->Text() == text) return nullptr;
    return StoreTagText(node, std::move(text), isContainer, &joins) ? node : nullptr;
}

TOutlineNode* TOutlineDocument::CreateTag(TTagSpec spec, TOutlineNode* anchor, int mode) {
    TOutlineNode* parent = nullptr;
    std::size_t index = 0;
    if (anchor) {
        switch (mode) {
            case cmLastSibling:
                parent = anchor->Parent();
                index = parent ? parent->ChildCount() : 0;
                break;
            case cmLastChild:
            case cmFirstChild:
                parent = anchor;
                index = mode == cmLastChild ? anchor->ChildCount() : 0;
                break;
            case cmBefore:
                parent = anchor->Parent();
                index = anchor->IndexInParent();
                break;
            default: break;
        }
    }
    TOutlineNode* existing = FindNodeByPath(spec.Path);
    if (existing == root_.get()) existing = nullptr;
    // The tag of that name as written beside the anchor is the one set, never a twin of it.
    if (!existing && parent) existing = ChildNamed(parent, spec.Name);
    if (existing && SameTagName(spec.Name, existing->WrittenName())) spec.Name = existing->WrittenName();
    std::string text;
    bool isContainer = false;
    std::vector<std::uint32_t> joins;
    const bool keptName = existing && existing->WrittenName() == spec.Name;
    if (existing && !keptName && JudgeTagName(existing->Parent(), spec.Name, TTagDoor::Rename, existing).Refused())
        return nullptr;
    if (!TagEditTextOf(spec, text, isContainer, keptName, &joins) || (existing && existing->Text() == text)) return nullptr;
    if (existing) return StoreTagText(existing, std::move(text), isContainer, &joins) ? existing : nullptr;
    if (!parent) return nullptr;
    if ((mode == cmLastChild || mode == cmFirstChild) && !TagValue(anchor->Text()).empty()) {
        Alert("A tag that holds a value cannot hold other tags: " + NodePath(anchor));
        return nullptr;
    }
    TOutlineNode* node = Insert(parent, index, {}, false);
    return StoreTagText(node, std::move(text), isContainer, &joins) ? node : nullptr;
}

std::string ValueWithLineBreaks(const TOutlineNode* node) {
    if (!node) return {};
    const std::string value = TagValue(node->Text());
    const TNodeOrigin* origin = node->Origin();
    const bool everyPilcrow = !origin && IsMultiLineText(value);
    std::size_t next = 0;  // the next join of the origin
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size();) {
        if (origin) {
            while (next < origin->joins.size() && origin->joins[next] < i) ++next;
        }
        const bool pilcrow = value.compare(i, kPilcrow.size(), kPilcrow) == 0;
        if (pilcrow && (everyPilcrow || (origin && next < origin->joins.size() && origin->joins[next] == i))) {
            out += '\n';
            i += kPilcrow.size();
            continue;
        }
        if (value[i] != '"') out += value[i];
        ++i;
    }
    return out;
}

// --- undo

std::string TOutlineDocument::PushUndo() {
    if (ScriptMode) return {};
    const int depth = undo_.Depth();
    std::string error = undo_.Push(root_.get());
    if (!error.empty()) Alert(error);
    else if (!modified_) cleanUndoDepth_ = depth;
    Changed();
    return error;
}

TOutlineNode* TOutlineDocument::EditWithUndo(const std::function<TOutlineNode*()>& edit) {
    if (ScriptMode) return edit();
    // Taken out of the member while the edit runs, so an edit that nests another keeps its own.
    std::string before = std::move(snapshot_);
    WriteUndoSnapshot(root_.get(), before);
    const bool clean = !modified_;
    const int depth = undo_.Depth();
    TOutlineNode* changed = edit();
    if (changed) {
        if (std::string error = undo_.PushSnapshot(before); !error.empty()) Alert(error);
        else if (clean) cleanUndoDepth_ = depth;
    }
    snapshot_ = std::move(before);
    if (!changed) return nullptr;
    Changed();
    return changed;
}

bool TOutlineDocument::UndoLastChange() {
    std::unique_ptr<TOutlineNode> tree;
    bool restored = false;
    const std::string error = undo_.Pop(tree, restored);
    if (!error.empty()) Alert(error);
    if (!restored) {
        Changed();
        return false;
    }
    ReplaceTree(std::move(tree), TResetReason::Undo);
    // Back at the tree as loaded or saved there is nothing to save; anywhere else there is.
    modified_ = undo_.Depth() != cleanUndoDepth_;
    // The main window re-classifies the asset and refreshes its trainz-build state on 206.
    state_.SendCommand(ccConfigEdited, "");
    Changed();
    return true;
}

void TOutlineDocument::ClearUndo() {
    undo_.Clear();
    cleanUndoDepth_ = -1;
}

}  // namespace kelvarn
