// The outline's tree: its primitives (every change passes the observer), path queries, flags and
// structural operations. Tag edits and undo are in OutlineEdits.cpp, loading and saving in
// OutlineLoad.cpp.
#include "catalogue/OutlineDocument.h"

#include <algorithm>
#include <utility>

#include "catalogue/ConfigPath.h"
#include "shell/CommandBus.h"
#include "shell/MessageSink.h"
#include "shell/ProgramState.h"
#include "shell/Strings.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

constexpr std::string_view kTrackTypeTags[] = {"chunky-track",        "double-track",      "itrack", "obsolete-track",
                                               "mesh-reducing-track", "scenery-trackside", "spline", "tunnel",
                                               "bridge",              "scenery"};

IOutlineHooks& NoHooks() {
    static IOutlineHooks hooks;
    return hooks;
}

IOutlineObserver& NoObserver() {
    static IOutlineObserver observer;
    return observer;
}

// Looks only at the direct children, not deeper rows, so SetParentFlags can stop clearing an
// ancestor that still has a tagged child.
bool HasTaggedChild(const TOutlineNode* node) {
    for (std::size_t i = 0; i < node->ChildCount(); ++i)
        if (node->Child(i)->HasFlag(nfTagged)) return true;
    return false;
}

}  // namespace

// Compares against kTrackTypeTags ignoring case, so "Itrack" and "itrack" both count.
bool IsTrackTypeTag(std::string_view name) {
    return std::any_of(std::begin(kTrackTypeTags), std::end(kTrackTypeTags),
                       [&](std::string_view t) { return SameText(name, t); });
}

// Either list qualifies. The comparison ignores case, as in IsTrackTypeTag, so any spelling of
// these names on an edit or deletion sends the re-classify command.
bool ReclassifiesKind(std::string_view name) {
    static constexpr std::string_view kKindTags[] = {"kind",       "height",       "trackside",  "chunky-info",
                                                     "chunky-mesh", "unit-mesh",   "mesh-table", "track",
                                                     "bogey",      "bogey-0",      "bogey-1",    "bogeys",
                                                     "trainz-build"};
    return IsTrackTypeTag(name) || std::any_of(std::begin(kKindTags), std::end(kKindTags),
                                               [&](std::string_view t) { return SameText(name, t); });
}

// Hooks and observer start at the shared do-nothing objects. Every call through hooks_ and
// observer_ is then valid before SetHooks or SetObserver, and neither pointer is ever null.
TOutlineDocument::TOutlineDocument(TProgramState& state, std::string undoPrefix)
    : state_(state),
      hooks_(&NoHooks()),
      observer_(&NoObserver()),
      reader_(state.Messages),
      undo_(state, std::move(undoPrefix)) {}

TOutlineDocument::~TOutlineDocument() = default;

// A null argument falls back to the do-nothing default rather than storing null.
void TOutlineDocument::SetHooks(IOutlineHooks* hooks) { hooks_ = hooks ? hooks : &NoHooks(); }
void TOutlineDocument::SetObserver(IOutlineObserver* observer) { observer_ = observer ? observer : &NoObserver(); }

void TOutlineDocument::MakeVisible(const TOutlineNode* node) {
    if (node) observer_->MakeVisible(node);
}

void TOutlineDocument::SelectNode(const TOutlineNode* node) {
    if (node) observer_->SelectNode(node);
}

void TOutlineDocument::ExpandNode(const TOutlineNode* node, bool allLevels) {
    if (node) observer_->ExpandNode(node, allLevels);
}

// A refused name is always alerted. Only the Add and Rename doors also select the tag in the way;
// a Set keeps the selection where it is.
TTagVerdict TOutlineDocument::JudgeTagName(const TOutlineNode* container, std::string_view name, TTagDoor door,
                                           const TOutlineNode* self) {
    TTagVerdict verdict = CheckTagName(*this, container, name, door, self);
    if (verdict.Refused()) {
        Alert(verdict.refusal);
        if (door != TTagDoor::Set) SelectNode(verdict.existing);
    }
    return verdict;
}

// The observer shows the text in its strip when it can. When ShowAlert returns false (no view), it
// becomes a warning message box instead.
void TOutlineDocument::Alert(std::string_view text) {
    if (!observer_->ShowAlert(text)) state_.Messages->ShowMessage(text, {}, MessageKind::Warning);
}

void TOutlineDocument::Changed() { state_.SendCommand(kOutlineCommandStates, ""); }

// Walks of at most kGaugeRows rows never call Progress. For example, total 250 goes on without
// asking, while 251 asks. Without a Progress callback the walk always goes on.
bool TOutlineDocument::Report(std::size_t done, std::size_t total) const {
    return total <= kGaugeRows || !Progress || Progress(done, total);
}

// nodeCount_ includes the root, so the lines are one fewer; an empty outline has none.
std::size_t TOutlineDocument::LineCount() const { return root_ ? nodeCount_ - 1 : 0; }

std::string TOutlineDocument::ConfigStatusText() const {
    if (!root_) return {};
    return "Config: " + std::to_string(LineCount()) + " lines";
}

// Rows are in pre-order. Each step down uses one row for the node itself, then skips whole child
// subtrees by their SubtreeRows. For example, with root, A (rows A, A1, A2) and B, row 4 goes to
// row 3, skips A's 3 rows to reach 0 and lands on B. A row past the end gives null.
TOutlineNode* TOutlineDocument::NodeAtRow(std::size_t row) const {
    TOutlineNode* node = root_.get();
    // Whole subtrees before the row are skipped rather than walked.
    while (node && row > 0) {
        --row;
        TOutlineNode* next = nullptr;
        for (std::size_t i = 0; i < node->ChildCount(); ++i) {
            TOutlineNode* child = node->Child(i);
            const std::size_t rows = child->SubtreeRows();
            if (row < rows) {
                next = child;
                break;
            }
            row -= rows;
        }
        node = next;
    }
    return node;
}

// Each step up adds 1 for the node's own row plus the subtree rows of every earlier sibling. The
// walk ends at a node without a parent, and that node must be this document's root.
std::size_t TOutlineDocument::RowOf(const TOutlineNode* node) const {
    if (!node || !root_) return std::string::npos;
    std::size_t row = 0;
    const TOutlineNode* n = node;
    for (; n->Parent(); n = n->Parent()) {
        row += 1;
        for (std::size_t i = 0; i < n->IndexInParent(); ++i) row += n->Parent()->Child(i)->SubtreeRows();
    }
    return n == root_.get() ? row : std::string::npos;
}

// --- primitives

void TOutlineDocument::ReplaceTree(std::unique_ptr<TOutlineNode> root, TResetReason reason) {
    // BeginReset and EndReset bracket the whole swap, so a view rebuilds once instead of following
    // each node.
    observer_->BeginReset();
    root_ = std::move(root);
    // Undo snapshots hold texts only: a restored node whose text is one read from the file stood in
    // the file as that node did, and is written back the same way.
    if (reason == TResetReason::Undo) {
        // origins_ survives an undo. Every restored node whose text equals a loaded node's text
        // gets that origin back, matched by text alone.
        if (!origins_.empty())
            WalkRows(root_.get(), [&](TOutlineNode* node, int) {
                if (const auto it = origins_.find(node->Text()); it != origins_.end())
                    TOutlineBuilder::SetOrigin(*node, std::make_unique<TNodeOrigin>(it->second));
            });
    } else {
        // Any other reason (load, copy, clear) rebuilds the map from the origins the new tree
        // carries.
        origins_.clear();
        WalkRows(root_.get(), [&](const TOutlineNode* node, int) {
            if (const TNodeOrigin* origin = node->Origin()) origins_.emplace(origin->text, *origin);
        });
    }
    // The counts of the old tree say nothing about the new one, so they are recounted in full.
    CountMarks();
    observer_->EndReset(reason);
}

// `mark` becomes the node's has-children mark. A null parent makes the node the root, dropping any
// former tree and resetting the node count to 1.
TOutlineNode* TOutlineDocument::Insert(TOutlineNode* parent, std::size_t index, std::string text, bool mark) {
    auto node = std::make_unique<TOutlineNode>(std::move(text));
    node->mark_ = mark;
    TOutlineNode* raw = node.get();
    if (!parent) {
        observer_->BeginInsert(nullptr, 0);
        root_ = std::move(node);
        nodeCount_ = 1;
        observer_->EndInsert(raw);
        return raw;
    }
    // An index past the end appends the node.
    index = std::min(index, parent->children_.size());
    observer_->BeginInsert(parent, index);
    node->parent_ = parent;
    parent->children_.insert(parent->children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(node));
    // Every child from the insertion point on is renumbered, so that index_ stays equal to each
    // child's position.
    for (std::size_t i = index; i < parent->children_.size(); ++i) parent->children_[i]->index_ = i;
    ++nodeCount_;
    observer_->EndInsert(raw);
    return raw;
}

void TOutlineDocument::Remove(TOutlineNode* node) {
    // The subtree's marks and nodes are taken off the counts while it is still attached and
    // walkable.
    WalkRows(node, [&](TOutlineNode* n, int) {
        if (n->HasFlag(nfTagged)) --taggedCount_;
        if (n->HasFlag(nfDelete)) --deleteCount_;
        --nodeCount_;
    });
    observer_->BeginRemove(node);
    TOutlineNode* parent = node->parent_;
    if (!parent) {
        root_.reset();
        nodeCount_ = 0;
        observer_->EndRemove(nullptr, 0);
        return;
    }
    const std::size_t index = node->index_;
    // Erasing the owning pointer destroys the node and its whole subtree, so no pointer into it
    // may be used afterwards.
    parent->children_.erase(parent->children_.begin() + static_cast<std::ptrdiff_t>(index));
    for (std::size_t i = index; i < parent->children_.size(); ++i) parent->children_[i]->index_ = i;
    observer_->EndRemove(parent, index);
    // A container that loses its last child stays a container: it keeps its braces.
    if (parent != root_.get() && !parent->mark_) SetText(parent, parent->text_, true);
}

// Refuses moving the root, a null target, and a move into the node itself or its own subtree,
// which would make a cycle.
bool TOutlineDocument::MoveTo(TOutlineNode* node, TOutlineNode* newParent, std::size_t index) {
    TOutlineNode* oldParent = node->parent_;
    if (!oldParent || !newParent || node == newParent || node->IsAncestorOf(newParent)) return false;
    const std::size_t oldIndex = node->index_;
    // Within the same parent the node is taken out first, so the highest index is one less. For
    // example, with three children, child 0 sent to index 5 ends at index 2.
    const std::size_t last = newParent->children_.size() - (newParent == oldParent ? 1 : 0);
    index = std::min(index, last);
    if (newParent == oldParent && index == oldIndex) return false;
    // The observer gets the target counted before the node is taken out. Moving child 0 down to
    // index 2 of three is announced as 3.
    observer_->BeginMove(node, newParent, newParent == oldParent && index > oldIndex ? index + 1 : index);
    std::unique_ptr<TOutlineNode> owned = std::move(oldParent->children_[oldIndex]);
    oldParent->children_.erase(oldParent->children_.begin() + static_cast<std::ptrdiff_t>(oldIndex));
    for (std::size_t i = oldIndex; i < oldParent->children_.size(); ++i) oldParent->children_[i]->index_ = i;
    owned->parent_ = newParent;
    newParent->children_.insert(newParent->children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(owned));
    // The whole new parent is renumbered, because the insertion (and, within one parent, the
    // removal) shifts positions on both sides.
    for (std::size_t i = 0; i < newParent->children_.size(); ++i) newParent->children_[i]->index_ = i;
    observer_->EndMove(node);
    // The old parent keeps its container mark even when it is left empty, as in Remove.
    if (oldParent != root_.get() && !oldParent->mark_) SetText(oldParent, oldParent->text_, true);
    return true;
}

// Line joins are recorded only for a tag whose text holds the pilcrow. The origin goes onto the
// node and into origins_, so that an undo restoring this same text writes it back with the same
// breaks. An existing entry of that text is not replaced.
TOutlineNode* TOutlineDocument::InsertNode(TOutlineNode* parent, std::size_t index, std::string text, bool container,
                                           const std::vector<std::uint32_t>* joins) {
    if (!parent) return nullptr;
    if (joins && !container && text.find(kPilcrow) != std::string::npos) {
        auto origin = std::make_unique<TNodeOrigin>();
        origin->text = text;
        origin->joins = *joins;
        origins_.emplace(text, *origin);
        TOutlineNode* node = Insert(parent, index, std::move(text), container);
        node->origin_ = std::move(origin);
        return node;
    }
    return Insert(parent, index, std::move(text), container);
}

// The order must be a permutation: the same size, each entry a child of `parent`, and no child
// twice. Anything else is refused without change.
bool TOutlineDocument::ReorderChildren(TOutlineNode* parent, const std::vector<TOutlineNode*>& order) {
    if (!parent || order.size() != parent->children_.size()) return false;
    std::vector<bool> seen(order.size(), false);
    bool changed = false;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const TOutlineNode* node = order[i];
        if (!node || node->parent_ != parent || seen[node->index_]) return false;
        seen[node->index_] = true;
        changed = changed || node->index_ != i;
    }
    // An unchanged order makes no observer calls and leaves the modified flag alone.
    if (!changed) return false;
    observer_->BeginReorder(parent);
    std::vector<std::unique_ptr<TOutlineNode>> children(order.size());
    // Each child is taken by its old index_, which is still valid because renumbering happens only
    // afterwards.
    for (std::size_t i = 0; i < order.size(); ++i) children[i] = std::move(parent->children_[order[i]->index_]);
    parent->children_ = std::move(children);
    for (std::size_t i = 0; i < order.size(); ++i) parent->children_[i]->index_ = i;
    observer_->EndReorder(parent);
    modified_ = true;
    Changed();
    return true;
}

// Neither the modified flag nor the counts change here; the callers see to those.
void TOutlineDocument::SetText(TOutlineNode* node, std::string text, bool mark) {
    node->text_ = std::move(text);
    node->mark_ = mark;
    observer_->NodeChanged(node);
}

// Only the known flag bits are kept. The counts move by the difference of the tagged and delete
// bits; for example, old tagged and new untagged lowers taggedCount_ by one. An unchanged value
// does not notify.
void TOutlineDocument::SetFlags(TOutlineNode* node, int flags) {
    flags &= kAllNodeFlags;
    const int old = node->flags_;
    if (old == flags) return;
    taggedCount_ += ((flags & nfTagged) != 0) - ((old & nfTagged) != 0);
    deleteCount_ += ((flags & nfDelete) != 0) - ((old & nfDelete) != 0);
    node->flags_ = static_cast<std::uint8_t>(flags);
    observer_->NodeChanged(node);
}

// --- queries

TOutlineNode* TOutlineDocument::FindChildByName(const TOutlineNode* parent, std::string_view name) const {
    // Returns the first child whose name matches. An empty name never matches anything.
    if (!parent || name.empty()) return nullptr;
    for (std::size_t i = 0; i < parent->ChildCount(); ++i)
        if (parent->Child(i)->NameIs(name)) return parent->Child(i);
    return nullptr;
}

TOutlineNode* TOutlineDocument::FindSiblingByName(const TOutlineNode* node, std::string_view name) const {
    return node ? FindChildByName(node->Parent(), name) : nullptr;
}

// Part 0 is the root itself, so the walk starts at part 1. It yields null at the first part with
// no child of that name.
TOutlineNode* TOutlineDocument::FindNodeByPath(std::string_view path) const {
    if (path.empty() || !root_) return nullptr;
    const std::string normal = NormaliseConfigPath(path);
    const TPathParts parts = SplitConfigPath(normal);
    // A path cut short would name another node.
    if (!parts.whole) return nullptr;
    TOutlineNode* node = root_.get();
    for (std::size_t i = 1; node && i < parts.count; ++i) node = FindChildByName(node, parts[i]);
    return node;
}

// The walk stops one part short. For "config.txt\a\b" it gives node a, and for "config.txt\a" it
// gives the root; a path of the root alone gives null.
TOutlineNode* TOutlineDocument::FindParentNodeByPath(std::string_view path) const {
    if (path.empty() || !root_) return nullptr;
    const std::string normal = NormaliseConfigPath(path);
    const TPathParts parts = SplitConfigPath(normal);
    if (parts.count < 2 || !parts.whole) return nullptr;
    TOutlineNode* node = root_.get();
    for (std::size_t i = 1; node && i + 1 < parts.count; ++i) node = FindChildByName(node, parts[i]);
    return node;
}

// Names are gathered upward and appended in reverse after the root text. A node with the
// has-children mark gets a trailing "\". The two checks below never both apply, since only the
// root has no names.
std::string TOutlineDocument::NodePath(const TOutlineNode* node) const {
    if (!node) return {};
    std::vector<std::string> names;
    for (const TOutlineNode* n = node; n->Parent(); n = n->Parent()) names.push_back(n->Name());
    std::string path(kConfigRoot);
    for (auto it = names.rbegin(); it != names.rend(); ++it) path.append("\\").append(*it);
    if (node->HasChildren() && !names.empty()) path.push_back('\\');
    if (!node->Parent() && node->HasChildren()) path.push_back('\\');
    return path;
}

// Strips the root part and its backslash. The root itself, with no trailing "\", stays as it is.
std::string TOutlineDocument::RelativeNodePath(const TOutlineNode* node) const {
    std::string path = NodePath(node);
    if (StartsWith(path, "config.txt\\")) path.erase(0, kConfigRoot.size() + 1);
    return path;
}

// An unknown path and a tag with an empty value both give an empty string.
std::string TOutlineDocument::GetValueByPath(std::string_view path) const {
    const TOutlineNode* node = FindNodeByPath(path);
    return node ? TagValueUnquoted(node->Text()) : std::string();
}

// The list is cleared first, so an unknown path leaves it empty.
void TOutlineDocument::ListChildNames(std::string_view path, std::vector<std::string>& list) const {
    list.clear();
    if (const TOutlineNode* node = FindNodeByPath(path))
        for (std::size_t i = 0; i < node->ChildCount(); ++i) list.push_back(node->Child(i)->Name());
}

// A node counts as a comment by its flag or by text that begins with ";".
bool TOutlineDocument::IsComment(const TOutlineNode* node) {
    return node && (node->HasFlag(nfComment) || (!node->Text().empty() && node->Text().front() == ';'));
}

bool TOutlineDocument::IsDeleteMarked(const TOutlineNode* node) { return node && node->HasFlag(nfDelete); }

// A tag is a line with a blank between name and value, and a container is a name with no blank.
// Empty text, comments and the root are neither.
bool TOutlineDocument::IsTag(const TOutlineNode* node) {
    return node && !node->Text().empty() && !IsComment(node) && node->Text().find(' ') != std::string::npos &&
           node->Text() != kConfigRoot;
}

bool TOutlineDocument::IsContainer(const TOutlineNode* node) {
    return node && !node->Text().empty() && !IsComment(node) && node->Text().find(' ') == std::string::npos &&
           node->Text() != kConfigRoot;
}

// --- flags

void TOutlineDocument::SetNodeFlags(TOutlineNode* node, int set, int clear) {
    // The set bits are applied before the clear bits, so a bit in both ends up cleared.
    if (node) SetFlags(node, (node->flags_ | set) & ~clear);
}

// Only the descendants change, not the node itself, so the total is the subtree without its own
// row. After Escape the remaining rows are skipped, leaving the flags partly set.
void TOutlineDocument::SetChildFlags(TOutlineNode* node, int set, int clear) {
    if (!node || node->ChildCount() == 0) return;
    const std::size_t total = node->SubtreeRows() - 1;
    std::size_t done = 0;
    bool going = true;
    for (std::size_t i = 0; going && i < node->ChildCount(); ++i) {
        WalkRows(node->Child(i), [&](TOutlineNode* n, int) {
            if (!going) return;
            SetFlags(n, (n->flags_ | set) & ~clear);
            going = Report(++done, total);
        });
    }
}

// Climbs every ancestor up to the root. When clearing tagged, the first ancestor that still has a
// tagged child stops the climb, and all higher ones stay tagged too. The callers clear the node
// itself first, so it does not hold its own parent.
void TOutlineDocument::SetParentFlags(TOutlineNode* node, int set, int clear) {
    if (!node) return;
    for (TOutlineNode* a = node->parent_; a; a = a->parent_) {
        // An ancestor stays tagged while another of its children is.
        if ((clear & nfTagged) && HasTaggedChild(a)) break;
        SetNodeFlags(a, set, clear);
    }
}

// Marks the node, its whole subtree and its chain of ancestors, so the view shows the edit at
// every level above it.
void TOutlineDocument::MarkModified(TOutlineNode* node) {
    if (!node) return;
    SetNodeFlags(node, nfModified, 0);
    SetChildFlags(node, nfModified, 0);
    SetParentFlags(node, nfModified, 0);
}

// A full recount of the tagged, delete and node counts. It returns the tagged count.
int TOutlineDocument::CountMarks() {
    taggedCount_ = deleteCount_ = 0;
    nodeCount_ = 0;
    WalkRows(root_.get(), [&](TOutlineNode* n, int) {
        if (n->HasFlag(nfTagged)) ++taggedCount_;
        if (n->HasFlag(nfDelete)) ++deleteCount_;
        ++nodeCount_;
    });
    return taggedCount_;
}

// With tmTag the node's own state decides whether to set or clear. nodeOnly changes the node
// alone; otherwise the subtree follows, and the ancestors follow as SetParentFlags allows.
void TOutlineDocument::ToggleMark(TOutlineNode* node, int mode, bool nodeOnly) {
    if (!node) return;
    switch (mode) {
        case tmTag: {
            const bool on = !node->HasFlag(nfTagged);
            const int set = on ? nfTagged : 0, clear = on ? 0 : nfTagged;
            SetNodeFlags(node, set, clear);
            if (!nodeOnly) {
                SetChildFlags(node, set, clear);
                SetParentFlags(node, set, clear);
            }
            break;
        }
        case tmComment:
        case tmDelete: {
            const int flag = mode == tmComment ? nfComment : nfDelete;
            const int other = mode == tmComment ? nfDelete : nfComment;
            const bool marked = mode == tmComment ? IsComment(node) : IsDeleteMarked(node);
            // Comment and delete marks exclude each other: marking one clears the other. For
            // example, a delete-marked node given tmComment gains the comment flag and loses the
            // delete flag. An already-marked node loses only that flag. A ";" line reads as
            // comment-marked, so tmComment only clears a flag it may not have.
            const int set = marked ? 0 : flag, clear = marked ? flag : other;
            SetNodeFlags(node, set, clear);
            SetChildFlags(node, set, clear);
            // A comment mark changes what is saved; tag and deletion marks are working marks.
            if (mode == tmComment) modified_ = true;
            break;
        }
        // tmNone and unknown modes change nothing and send no 2300.
        default: return;
    }
    Changed();
}

// --- structure

void TOutlineDocument::NoteDeleted(std::string_view name) {
    // Of all deleted names, only trainz-build is reported to the observer.
    if (name == "trainz-build") observer_->TrainzBuildDeleted();
}

// The question picks among three cases: a node with children, a container with none, or a tag. A
// declined question changes nothing and returns false.
bool TOutlineDocument::DeleteNode(TOutlineNode* node, bool withUndo) {
    if (!node || node == root_.get()) return false;
    const char* question = node->ChildCount() > 0 ? "Delete Container && Contents?"
                           : node->HasChildren()  ? "Delete Empty Container?"
                                                  : "Delete Tag?";
    if (!state_.Messages->AskYesNo(question)) return false;
    DeleteNow(node, withUndo);
    return true;
}

bool TOutlineDocument::DeleteByPath(std::string_view path, bool withUndo) {
    return DeleteNodeNow(FindNodeByPath(path), withUndo);
}

bool TOutlineDocument::DeleteNodeNow(TOutlineNode* node, bool withUndo) {
    if (!node || node == root_.get()) return false;
    DeleteNow(node, withUndo);
    return true;
}

// The snapshot comes before any change. The ancestors are marked and the name is read before
// Remove, because Remove destroys the node.
void TOutlineDocument::DeleteNow(TOutlineNode* node, bool withUndo) {
    if (withUndo) PushUndo();
    SetParentFlags(node, nfModified, 0);
    const std::string name = node->Name();
    Remove(node);
    modified_ = true;
    if (ReclassifiesKind(name)) state_.SendCommand(ccConfigEdited, "");
    NoteDeleted(name);
    Changed();
}

// Kind analysis runs once after all the removals, and only then is each deleted name reported.
bool TOutlineDocument::DeleteTagged(bool withUndo) {
    if (!root_ || !state_.Messages->AskYesNo("Delete Tagged Items?")) return false;
    if (withUndo) PushUndo();
    std::vector<TOutlineNode*> rows;
    // All rows are gathered before anything is removed, since removals change the tree the walk
    // would run over.
    WalkRows(root_.get(), [&](TOutlineNode* n, int) { rows.push_back(n); });
    bool deleted = false;
    std::vector<std::string> names;
    // From the last row up, so that a node is met before the container holding it.
    for (std::size_t i = rows.size(); i-- > 1;) {
        TOutlineNode* node = rows[i];
        if (!node->HasFlag(nfTagged) || node->HasFlag(nfComment | nfDelete)) continue;
        const std::string name = node->Name();
        // The dotted lookup matches exact names only. For example, "kind" finds ".kind." and is
        // kept, but "kuid2" finds no ".kuid2." and is deleted.
        if (ContainsStr(".kuid.username.kind.", "." + name + ".")) continue;
        SetParentFlags(node, nfModified, 0);
        Remove(node);
        names.push_back(name);
        deleted = true;
    }
    // The root cannot be deleted, but its tagged mark is cleared so no tag remains shown on it.
    SetNodeFlags(root_.get(), 0, nfTagged);
    if (deleted) modified_ = true;
    hooks_->AnalyseKindAndLoadSpec(*this);
    for (const std::string& name : names) NoteDeleted(name);
    Changed();
    return deleted;
}

// Removes the children from the last one up, each reported by name. This takes no undo snapshot
// and sends no re-classify command.
void TOutlineDocument::EmptyContainer(TOutlineNode* node) {
    if (!node || node->ChildCount() == 0) return;
    MarkModified(node);
    while (node->ChildCount() > 0) {
        TOutlineNode* child = node->LastChild();
        const std::string name = child->Name();
        Remove(child);
        NoteDeleted(name);
    }
    modified_ = true;
    Changed();
}

TOutlineNode* TOutlineDocument::MoveNode(TOutlineNode* node, int mode) {
    if (!node || !node->parent_) return nullptr;
    TOutlineNode* parent = node->parent_;
    const std::size_t index = node->index_;
    TOutlineNode* select = node;
    bool moved = false;
    switch (mode) {
        case mmTop: moved = MoveTo(node, parent, 0); break;
        // Up at index 0 moves nothing; down from the last child is clamped by MoveTo to where the
        // node already is, which also moves nothing.
        case mmUp: moved = index > 0 && MoveTo(node, parent, index - 1); break;
        case mmDown: moved = MoveTo(node, parent, index + 1); break;
        case mmBottom: moved = MoveTo(node, parent, parent->children_.size()); break;
        case mmPromote: {
            // Promotion places the node just before its old container, at the container's index in
            // the grandparent.
            if (!parent->parent_) return nullptr;  // a top-level node has no container to leave
            // It joins the tags of its container's container, where its name may be taken.
            if (JudgeTagName(parent->parent_, node->WrittenName(), TTagDoor::Add).Refused()) return nullptr;
            // The next sibling, which stays in the old container, takes the selection.
            select = node->NextSibling() ? node->NextSibling() : node;
            moved = MoveTo(node, parent->parent_, parent->index_);
            if (moved) {
                SetNodeFlags(node, nfModified, 0);
                SetParentFlags(node, nfModified, 0);
            }
            break;
        }
        case mmDemote: {
            // Demotion takes the node into the next sibling as its first child. The previous
            // sibling takes the selection.
            TOutlineNode* below = node->NextSibling();
            // Only a container can take it in: a tag would lose its value on saving.
            if (!below || !below->HasChildren()) return nullptr;
            if (JudgeTagName(below, node->WrittenName(), TTagDoor::Add).Refused()) return nullptr;
            select = node->PrevSibling() ? node->PrevSibling() : node;
            moved = MoveTo(node, below, 0);
            if (moved) SetNodeFlags(node, nfModified, 0);
            break;
        }
        default: return nullptr;
    }
    if (!moved) return nullptr;
    modified_ = true;
    Changed();
    return select;
}

// Each promoted child lands just before the container, which pushes the container one place down.
// The next child then lands after it, so the children's order is kept. The loop ends when a
// promotion is refused.
bool TOutlineDocument::PromoteContents(TOutlineNode* node) {
    if (!node || !node->parent_) return false;
    bool moved = false;
    // A child whose name is taken where it would go stays, and so do the ones after it: their order
    // is kept.
    while (node->ChildCount() > 0 && MoveNode(node->FirstChild(), mmPromote)) moved = true;
    return moved;
}

// The name is the text up to the first blank. An unchanged written name passes without the gate;
// any other goes through the Rename door with the node itself excused.
bool TOutlineDocument::JudgeTypedName(const TOutlineNode* node, const std::string& text) {
    // The name is the text before its first blank, as the node reads it.
    const std::string_view trimmed = TrimView(text);
    std::size_t end = 0;
    while (end < trimmed.size() && trimmed[end] != ' ') ++end;
    const std::string_view name = trimmed.substr(0, end);
    if (name == node->WrittenName()) return true;
    return !JudgeTagName(node->Parent(), name, TTagDoor::Rename, node).Refused();
}

bool TOutlineDocument::CheckNodeText(const TOutlineNode* node, std::string_view text, std::string& safe) {
    if (!node || node == root_.get() || Trim(text).empty()) return false;
    safe = SafeNodeText(text);
    // A container is written as its name alone: a value after it would be lost on saving.
    if (node->HasChildren() && !TagValue(safe).empty()) {
        Alert("Container value must be empty");
        return false;
    }
    if (!JudgeTypedName(node, safe)) return false;
    // A line break would end the line there and make the rest a tag of its own at the next load.
    if (std::any_of(safe.begin(), safe.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\t'; })) {
        Alert("The value of " + TagName(safe) + " cannot hold line breaks or control characters");
        return false;
    }
    // The name as it will be written: a tab or an "=" in it would split the line at the next load.
    const std::string_view trimmed = TrimView(safe);
    std::size_t end = 0;
    while (end < trimmed.size() && trimmed[end] != ' ') ++end;
    const std::string name(trimmed.substr(0, end));
    // The value as the reader reads it back: a tab as a blank, without the blanks around it.
    std::string rest(trimmed.substr(end));
    std::replace(rest.begin(), rest.end(), '\t', ' ');
    rest = Trim(rest);
    // A changed name is rewritten as it will be written. An unchanged name stays exactly as the
    // node holds it, so it is not judged or changed again.
    safe = (name != node->WrittenName() ? WrittenTagName(name) : name) + (rest.empty() ? "" : " " + rest);
    // A tag typed without a value is written as its name alone, which reads back as a tag with an
    // empty text: it is stored so.
    if (!node->HasChildren() && TagValue(safe).empty()) safe = TrimRight(safe) + " \"\"";
    return true;
}

// No undo snapshot is taken here. The node keeps its has-children mark, and its subtree and
// ancestors are marked modified along with it.
bool TOutlineDocument::EditNodeText(TOutlineNode* node, std::string_view text) {
    std::string safe;
    if (!CheckNodeText(node, text, safe)) return false;
    SetText(node, std::move(safe), node->mark_);
    MarkModified(node);
    modified_ = true;
    Changed();
    return true;
}

// Text identical to the present text is refused as no change. Unlike EditNodeText, no node flags
// are marked here.
bool TOutlineDocument::ReplaceNodeText(TOutlineNode* node, std::string_view text) {
    std::string safe;
    if (!CheckNodeText(node, text, safe) || safe == node->text_) return false;
    SetText(node, std::move(safe), node->mark_);
    modified_ = true;
    Changed();
    return true;
}

}  // namespace kelvarn
