/*
 * Presents a TOutlineDocument's node tree to Qt views as a one-column item model, and registers as
 * the document's observer so its changes become Qt model signals. Each index carries its
 * TOutlineNode pointer, its row is the node's place in its parent, and the root is the single
 * top-level row. The document calls begin/end pairs around inserts, removals, moves, reorders and
 * resets, which become the matching Qt notifications, while its other observer calls go to
 * optional callbacks. The normal and comment colours are read from the settings at construction
 * and again at each reset.
 */
#include "catalogue/ui/OutlineItemModel.h"

#include <QFont>
#include <QIcon>

#include "catalogue/OutlineDocument.h"
#include "catalogue/ui/StateIcons.h"
#include "shell/Colours.h"
#include "shell/ui/QtServices.h"

namespace kelvarn {

OutlineItemModel::OutlineItemModel(TOutlineDocument& document, const TMemIni* settings, QObject* parent)
    : QAbstractItemModel(parent), document_(document), settings_(settings) {
    ReadColours();
    // The destructor clears the observer again, so the document does not call a destroyed model.
    document_.SetObserver(this);
}

OutlineItemModel::~OutlineItemModel() { document_.SetObserver(nullptr); }

void OutlineItemModel::ReadColours() {
    normal_ = ToQColor(SchemeColour(settings_, skNormal, true));
    comment_ = ToQColor(SchemeColour(settings_, skComment, true));
}

TOutlineNode* OutlineItemModel::NodeAt(const QModelIndex& index) const {
    // Each valid index's internal pointer is its node; an invalid index gives null.
    return index.isValid() ? static_cast<TOutlineNode*>(index.internalPointer()) : nullptr;
}

QModelIndex OutlineItemModel::IndexOf(const TOutlineNode* node) const {
    if (!node) return {};
    // The root has no parent and sits at row 0.
    const int row = node->Parent() ? static_cast<int>(node->IndexInParent()) : 0;
    return createIndex(row, 0, const_cast<TOutlineNode*>(node));
}

QModelIndex OutlineItemModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0) return {};
    // There is only one top-level row, the root, and only when the document has one.
    if (!parent.isValid()) return row == 0 && document_.Root() ? IndexOf(document_.Root()) : QModelIndex();
    const TOutlineNode* node = NodeAt(parent);
    if (parent.column() != 0 || !node) return {};
    // A row past the node's children gives a null child and so an invalid index.
    const TOutlineNode* child = node->Child(static_cast<std::size_t>(row));
    return child ? createIndex(row, 0, const_cast<TOutlineNode*>(child)) : QModelIndex();
}

QModelIndex OutlineItemModel::parent(const QModelIndex& child) const {
    const TOutlineNode* node = NodeAt(child);
    return node ? IndexOf(node->Parent()) : QModelIndex();
}

int OutlineItemModel::rowCount(const QModelIndex& parent) const {
    // The invisible top level holds the root alone, or nothing.
    if (!parent.isValid()) return document_.Root() ? 1 : 0;
    if (parent.column() != 0) return 0;
    return static_cast<int>(NodeAt(parent)->ChildCount());
}

int OutlineItemModel::columnCount(const QModelIndex&) const { return 1; }

bool OutlineItemModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid()) return document_.Root() != nullptr;
    // An empty container keeps its expand button.
    return parent.column() == 0 && NodeAt(parent)->HasChildren();
}

QVariant OutlineItemModel::data(const QModelIndex& index, int role) const {
    const TOutlineNode* node = NodeAt(index);
    if (!node) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromUtf8(node->Text().data(), static_cast<qsizetype>(node->Text().size()));
        case Qt::ForegroundRole:
            // Error red takes precedence; deleted and comment nodes share the comment colour.
            if (node->HasFlag(nfError)) return QColor(Qt::red);
            if (node->HasFlag(nfDelete) || node->HasFlag(nfComment)) return comment_;
            return normal_;
        case Qt::FontRole:
            // Deleted nodes are also struck through; other nodes use the view's font.
            if (node->HasFlag(nfDelete)) {
                QFont font;
                font.setStrikeOut(true);
                return font;
            }
            return {};
        case Qt::DecorationRole:
            // FlagsToImageIndex's result, minus one, selects the icon.
            return StateIcon(FlagsToImageIndex(node->Flags()) - 1);
        default:
            return {};
    }
}

Qt::ItemFlags OutlineItemModel::flags(const QModelIndex& index) const {
    const TOutlineNode* node = NodeAt(index);
    if (!node) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Every node except the root can be renamed in the view.
    if (node->Parent()) f |= Qt::ItemIsEditable;
    return f;
}

// --- the document's changes

void OutlineItemModel::BeginInsert(const TOutlineNode* parent, std::size_t index) {
    // A null parent means the root is inserted as the single top-level row.
    if (!parent)
        beginInsertRows(QModelIndex(), 0, 0);
    else
        beginInsertRows(IndexOf(parent), static_cast<int>(index), static_cast<int>(index));
}

void OutlineItemModel::EndInsert(const TOutlineNode*) { endInsertRows(); }

void OutlineItemModel::BeginRemove(const TOutlineNode* node) {
    // The row is taken while the node is still in its parent.
    const int row = node->Parent() ? static_cast<int>(node->IndexInParent()) : 0;
    beginRemoveRows(IndexOf(node->Parent()), row, row);
}

void OutlineItemModel::EndRemove(const TOutlineNode*, std::size_t) { endRemoveRows(); }

void OutlineItemModel::BeginMove(const TOutlineNode* node, const TOutlineNode* newParent, std::size_t destination) {
    const int row = static_cast<int>(node->IndexInParent());
    // beginMoveRows returns false for moves Qt rejects, such as a move into the node's own
    // subtree. A layout change then stands in for the move, and moving_ tells EndMove which one to
    // finish.
    moving_ = beginMoveRows(IndexOf(node->Parent()), row, row, IndexOf(newParent), static_cast<int>(destination));
    if (!moving_) emit layoutAboutToBeChanged();
}

void OutlineItemModel::EndMove(const TOutlineNode*) {
    if (moving_) {
        endMoveRows();
        return;
    }
    // After a layout change, each persistent index is rebuilt from its node's new parent and row.
    for (const QModelIndex& old : persistentIndexList()) changePersistentIndex(old, IndexOf(NodeAt(old)));
    emit layoutChanged();
}

void OutlineItemModel::NodeChanged(const TOutlineNode* node) {
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index);
}

void OutlineItemModel::BeginReorder(const TOutlineNode* parent) {
    // Only the parent's children are announced as changing, as a vertical sort.
    emit layoutAboutToBeChanged({QPersistentModelIndex(IndexOf(parent))}, QAbstractItemModel::VerticalSortHint);
}

void OutlineItemModel::EndReorder(const TOutlineNode* parent) {
    // Indexes carry their node, which kept its place in the tree: only its row changed.
    for (const QModelIndex& old : persistentIndexList()) changePersistentIndex(old, IndexOf(NodeAt(old)));
    emit layoutChanged({QPersistentModelIndex(IndexOf(parent))}, QAbstractItemModel::VerticalSortHint);
}

void OutlineItemModel::BeginReset() {
    // OnBeforeReset runs before the reset begins and OnAfterReset after it ends, with the
    // document's reason.
    if (OnBeforeReset) OnBeforeReset();
    beginResetModel();
}

void OutlineItemModel::EndReset(TResetReason reason) {
    // The colours are read again inside the reset, so views draw with the current scheme.
    ReadColours();
    endResetModel();
    if (OnAfterReset) OnAfterReset(reason);
}

void OutlineItemModel::TrainzBuildDeleted() {
    if (OnTrainzBuildDeleted) OnTrainzBuildDeleted();
}

bool OutlineItemModel::ShowAlert(std::string_view text) {
    // Returns false when no alert callback is set, so the caller knows the alert was not shown.
    if (!OnAlert) return false;
    OnAlert(std::string(text));
    return true;
}

void OutlineItemModel::MakeVisible(const TOutlineNode* node) {
    if (OnMakeVisible) OnMakeVisible(node);
}

void OutlineItemModel::SelectNode(const TOutlineNode* node) {
    if (OnSelectNode) OnSelectNode(node);
}

void OutlineItemModel::ExpandNode(const TOutlineNode* node, bool allLevels) {
    if (OnExpandNode) OnExpandNode(node, allLevels);
}

}  // namespace kelvarn
