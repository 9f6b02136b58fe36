/*
 * Shows the outline document in a tree, with a row of header buttons above it, a context menu, and
 * a progress gauge below it. The tree reads the document through OutlineItemModel. Menu items and
 * header buttons hand their command numbers to the bus. ExecuteCommand turns a command number into
 * a document edit or a hook call, and ValidateMenu sets the actions' states from MenuFacts. Before
 * a reload or an undo, BeforeReset saves the expanded rows and the selection as document paths,
 * and AfterReset restores them. Long walks report through WalkProgress, and the readOnly_ and
 * busy_ flags gate the entry points.
 */
#include "catalogue/ui/OutlineView.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <vector>

#include "catalogue/ConfigPath.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/OutlineVerifications.h"
#include "catalogue/ui/FindForm.h"
#include "catalogue/ui/OutlineItemModel.h"
#include "catalogue/ui/StateIcons.h"
#include "shell/CommandBus.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Strings.h"
#include "shell/ui/EscapeFilter.h"

namespace kelvarn {

// The tree control: a QTreeView that can say where a row's state icon lies.
class TOutlineTree final : public QTreeView {
public:
    using QTreeView::QTreeView;
    // Builds the style option the way the item is painted: the row's rect, an icon and the row's
    // text. The style then reports where the decoration goes. TreeMouse and the context-menu
    // handler test presses against this rect, so a press on the icon toggles a mark instead of
    // selecting.
    QRect StateIconRect(const QModelIndex& index) const {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualRect(index);
        option.features |= QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay;
        // The constructor sets the icon size to kStateIconSize, so the fallback only matters if
        // the view's icon size is later made invalid.
        option.decorationSize = iconSize().isValid() ? iconSize() : QSize(kStateIconSize, kStateIconSize);
        option.icon = StateIcon(0);
        option.text = index.data().toString();
        return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
    }
};

namespace {

// Poll in RunAssetCheck takes events at most once per this many milliseconds, which is about 66
// times a second.
constexpr qint64 kPollEveryMs = 15;  // as often as a script run lets events in

// In-place editing ends in the frame, which stores the text through the document.
class TOutlineDelegate final : public QStyledItemDelegate {
public:
    // The delegate is parented to the tree, which owns it; the view must outlive it.
    TOutlineDelegate(TOutlineView& view, QObject* parent) : QStyledItemDelegate(parent), view_(view) {}
    // Nothing is written through setData. The node and text go to EndInPlaceEdit, so the change
    // passes through the document and its undo. An editor that is not a QLineEdit drops the text.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            view_.EndInPlaceEdit(view_.Model()->NodeAt(index), line->text());
    }

private:
    TOutlineView& view_;
};

// component becomes the QAction's object name, which Action and ValidateMenu search by.
// separatorBefore gives a separator in the menu, or a 6-pixel spacing in the header.
struct TCommandItem {
    const char* component;
    int number;
    const char* caption;
    bool separatorBefore = false;
};

// The context menu, in its order.
const TCommandItem kMenuItems[] = {
    {"mExpand", ocExpand, "Expand"},
    {"mCollapse", ocCollapse, "Collapse"},
    {"mComment", ocComment, "Comment", true},
    {"mDeleteMe", ocDeleteMe, "Tag for Deletion"},
    {"mIncrementKUID", ocIncrementKuid, "Increment KUID", true},
    {"mPromoteAll", ocPromoteAll, "Promote Contents"},
    {"mSortTree", ocSortTree, "Alpha Sort Contents"},
    {"mInsertTag", ocInsertTag, "Insert Tag", true},
    {"mAddChildTag", ocAddChildTag, "Add Tag to Container"},
    {"mEditTag", ocEditTag, "Edit Tag"},
    {"mDelete", ocDelete, "Delete", true},
    {"mDeleteTagged", ocDeleteTagged, "Delete Tagged"},
    {"mRunScript", ocRunScript, "Run Script", true},
    {"mCopyNode", ocCopyNode, "Copy Node", true},
    {"mCopyTaggedNodes", ocCopyTaggedNodes, "Copy Tagged Nodes"},
    {"mPasteNodes", ocPasteNodes, "Paste Nodes"},
    {"mFindReplace", ocFindReplace, "Find && Replace", true},
    {"mHelpLink", ocHelpLink, "Help on Tag", true},
    {"mOpenLink", ocOpenLink, "Open in Browser"},
    {"mOpenKUID", ocOpenKuid, "Open Dependency"},
    {"mAssetStatus", ocAssetStatus, "Asset Details"},
};

// The header's buttons, left to right; the captions are their hints.
const TCommandItem kHeaderButtons[] = {
    {"bMoveToTop", ocMoveToTop, ""},      {"bMoveUp", ocMoveUp, ""},         {"bPromote", ocPromote, ""},
    {"bDemote", ocDemote, ""},            {"bMoveDown", ocMoveDown, ""},     {"bMoveToBottom", ocMoveToBottom, ""},
    {"bSortOrder", ocSortOrder, "Sort Contents", true}, {"bFindText", ocFindText, ""},
    {"bSaveConfig", ocSaveConfig, "", true}, {"bUndo", ocUndo, ""},       {"bUndoMark", ocUndoMark, "Undo Mark"},
};

// The buttons' pictures, drawn like the state icons so that no image file is needed.
QIcon HeaderIcon(int number) {
    // Draws on a transparent 16x16 pixmap in one ink colour. A command number with no case in the
    // switch gives a blank icon.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x30, 0x30, 0x60);
    p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(ink);
    auto triangle = [&](QPointF a, QPointF b, QPointF c) { p.drawPolygon(QPolygonF({a, b, c})); };
    switch (number) {
        case ocMoveToTop: p.drawLine(QPointF(3, 3), QPointF(13, 3)); triangle({8, 5}, {3, 12}, {13, 12}); break;
        case ocMoveUp: triangle({8, 3}, {3, 11}, {13, 11}); break;
        case ocPromote: triangle({3, 8}, {11, 3}, {11, 13}); break;
        case ocDemote: triangle({13, 8}, {5, 3}, {5, 13}); break;
        case ocMoveDown: triangle({8, 13}, {3, 5}, {13, 5}); break;
        case ocMoveToBottom: p.drawLine(QPointF(3, 13), QPointF(13, 13)); triangle({8, 11}, {3, 4}, {13, 4}); break;
        case ocSortOrder:
            // Four lines at y 3.5, 6.5, 9.5 and 12.5, ending at x 6, 8, 10 and 12: a list growing
            // longer downwards.
            for (int i = 0; i < 4; ++i) p.drawLine(QPointF(3, 3.5 + 3 * i), QPointF(6 + 2 * i, 3.5 + 3 * i));
            break;
        case ocFindText:
            // The brush is cleared so that the lens circle stays hollow.
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
            p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
            break;
        case ocSaveConfig:
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(2.5, 2.5, 11, 11));
            p.drawRect(QRectF(5, 2.5, 6, 4));
            break;
        case ocUndo: {
            p.setBrush(Qt::NoBrush);
            QPainterPath arc;
            arc.moveTo(4, 7);
            arc.cubicTo(6, 2, 14, 3, 13, 9);
            arc.cubicTo(12.5, 12, 9, 13.5, 6, 12.5);
            p.drawPath(arc);
            // The brush goes back to ink after the hollow arc, so the arrowhead is filled.
            p.setBrush(ink);
            triangle({2, 4}, {6.5, 4}, {3.5, 9});
            break;
        }
        case ocUndoMark:
            p.drawLine(QPointF(4, 2.5), QPointF(4, 14));
            triangle({4.5, 3}, {13, 5.5}, {4.5, 8});
            break;
        default: break;
    }
    p.end();
    return QIcon(pixmap);
}

// These keys are left to QTreeView in both modes, so moving through the tree always works.
bool IsNavigationKey(int key) {
    switch (key) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home:
        case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Tab: case Qt::Key_Backtab:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Builds the tree, the gauge, the header and the menu, then wires the model's and the document's
// callbacks to this view.
TOutlineView::TOutlineView(TProgramState& state, TOutlineDocument& document, QWidget* parent)
    : TFrame(QStringLiteral("OutlineView"), QStringLiteral("config.txt"), true, parent),
      state_(state),
      document_(document) {
    SetHighlightName("OutlineView");
    model_ = new OutlineItemModel(document_, &state_.Settings(), this);
    tree_ = new TOutlineTree(Body());
    tree_->setObjectName("Outline");
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    // Editing starts only through StartInPlaceEdit, so the old text is captured and an undo step
    // is pushed first.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A double click goes to TreeMouse, which opens EditTag instead of toggling expansion.
    tree_->setExpandsOnDoubleClick(false);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setIconSize(QSize(kStateIconSize, kStateIconSize));
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setItemDelegate(new TOutlineDelegate(*this, tree_));
    // Key presses arrive at the tree, while mouse presses arrive at its viewport, so both need the
    // filter.
    tree_->installEventFilter(this);
    tree_->viewport()->installEventFilter(this);
    BodyLayout()->addWidget(tree_, 1);
    gauge_ = new QProgressBar(Body());
    gauge_->setObjectName("Gauge");
    gauge_->setTextVisible(false);
    gauge_->setMaximumHeight(10);
    // The gauge stays hidden until WalkProgress first shows it during a walk.
    gauge_->hide();
    BodyLayout()->addWidget(gauge_);

    BuildHeader();
    BuildContextMenu();

    model_->OnBeforeReset = [this] { BeforeReset(); };
    model_->OnAfterReset = [this](TResetReason reason) { AfterReset(reason); };
    // Alerts raised by the document appear in the frame's alert strip.
    model_->OnAlert = [this](const std::string& text) { Alert()->ShowAlert(text, true, 0); };
    model_->OnMakeVisible = [this](const TOutlineNode* node) { MakeVisible(node); };
    model_->OnSelectNode = [this](const TOutlineNode* node) {
        MakeVisible(node);
        // The ancestors are expanded first; otherwise the selected row could lie inside a closed
        // parent.
        Select(node);
    };
    // A node a script opens is brought into view first: opening it inside a closed parent shows nothing.
    model_->OnExpandNode = [this](const TOutlineNode* node, bool allLevels) {
        MakeVisible(node);
        if (allLevels)
            ExpandNode(node);
        else if (node)
            tree_->expand(model_->IndexOf(node));
    };
    model_->OnTrainzBuildDeleted = [this] {
        if (RefreshTrainzBuild) RefreshTrainzBuild("");
    };
    // The document's walks report here. WalkProgress returns false once cancel_ is set, which
    // tells the walk to stop.
    document_.Progress = [this](std::size_t done, std::size_t total) { return WalkProgress(done, total); };

    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right press on a label selects its node first; one on a state icon only toggles the mark.
        const QModelIndex index = tree_->indexAt(pos);
        // TreeMouse handles the toggle for a press on the icon; here only the menu is kept from
        // opening.
        if (index.isValid() && tree_->StateIconRect(index).contains(pos)) return;
        if (index.isValid()) tree_->setCurrentIndex(index);
        PopupContextMenu(tree_->viewport()->mapToGlobal(pos));
    });
    // Every change of the current row re-validates the menu and buttons, since their states depend
    // on the selected node.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { state_.SendCommand(ocContextMenu, ""); });

    // A single left click waits one double-click interval before ValuePicker runs. A double click
    // stops the timer in TreeMouse, so only EditTag runs. pickedByKey_ false marks the pick as
    // made by mouse, while plain Enter sets it true.
    clickTimer_.setSingleShot(true);
    clickTimer_.setInterval(QApplication::doubleClickInterval());
    connect(&clickTimer_, &QTimer::timeout, this, [this] {
        pickedByKey_ = false;
        RunHook(ValuePicker);
    });
    // After a tag-name edit that reclassifies, ccConfigEdited is sent 200 ms later; further edits
    // within that window restart the timer, so only one is sent.
    tetTimer_.setSingleShot(true);
    tetTimer_.setInterval(200);
    connect(&tetTimer_, &QTimer::timeout, this, [this] { state_.SendCommand(ccConfigEdited, ""); });

    // The dialog opens on folder/config.txt. Cancelling gives an empty name, which SaveConfig
    // treats as no save.
    AskSaveFileName = [this](const std::string& folder) {
        const QString file = QFileDialog::getSaveFileName(
            this, "Select or enter filename", QString::fromStdString(JoinPath(folder, "config.txt", '/')),
            "Config Files (config.txt)", nullptr, QFileDialog::Options());
        std::string name = file.toStdString();
        // For example, a name typed as .../config becomes .../config.txt, while a name with any
        // extension is kept as typed.
        if (!name.empty() && ExtractFileExt(name).empty()) name += ".txt";  // the default suffix
        return name;
    };
    // Cancel and an empty entry both return an empty string, and TreeKey treats either one as no
    // search.
    AskSearchString = [this](const std::string& last) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, "Kelvarn", "Enter search string", QLineEdit::Normal,
                                                   QString::fromStdString(last), &ok);
        return ok ? text.toStdString() : std::string();
    };
}

TOutlineView::~TOutlineView() {
    // Both document callbacks are cleared, so a later walk or edit cannot reach this view's gauge
    // or model.
    document_.Progress = nullptr;
    // The document outlives the view: it must not call a destroyed model.
    document_.SetObserver(nullptr);
}

QWidget* TOutlineView::MainControl() { return tree_; }
QTreeView* TOutlineView::Tree() const { return tree_; }

// A linear search over every action MakeAction made. Header names start with "b" and menu names
// with "m", so each name matches at most one action; a name with no match gives null.
QAction* TOutlineView::Action(const QString& component) const {
    for (QAction* a : actions_)
        if (a->objectName() == component) return a;
    return nullptr;
}

// Header buttons and menu items both end in ContextMenuExecute, so both obey readOnly_ and both go
// through the bus.
QAction* TOutlineView::MakeAction(const char* component, int number, const char* caption) {
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(component);
    action->setData(number);
    connect(action, &QAction::triggered, this, [this, number] { ContextMenuExecute(number); });
    actions_.push_back(action);
    return action;
}

// Buttons and spacings are inserted after the caption, with at counting up. The six move buttons
// take 1 to 6, a spacing 7, Sort Contents 8, Find 9, a spacing 10, Save 11, Undo 12 and Undo Mark
// 13. The hidden button comes last, at 14.
void TOutlineView::BuildHeader() {
    int at = 1;  // after the caption
    for (const TCommandItem& item : kHeaderButtons) {
        if (item.separatorBefore) HeaderLayout()->insertSpacing(at++, 6);
        // Header actions carry only an icon. The caption field serves only as a tooltip, and items
        // with an empty caption get none.
        QAction* action = MakeAction(item.component, item.number, "");
        action->setIcon(HeaderIcon(item.number));
        if (*item.caption) action->setToolTip(item.caption);
        auto* button = new QToolButton(this);
        button->setObjectName(item.component);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        button->setFixedSize(22, 20);
        HeaderLayout()->insertWidget(at++, button);
    }
    // The definition of the selected tag: a button kept out of sight.
    auto* spec = new QToolButton(this);
    spec->setObjectName("SpeedButton2");
    spec->setText("TS");
    spec->setToolTip("Tag Spec (current tag)");
    spec->setVisible(false);
    // Runs through RunHook, so the click does nothing with no selection or no ShowTagSpec hook.
    connect(spec, &QToolButton::clicked, this, [this] { RunHook(ShowTagSpec); });
    HeaderLayout()->insertWidget(at, spec);
}

void TOutlineView::BuildContextMenu() {
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName("ContextMenu");
    for (const TCommandItem& item : kMenuItems) {
        if (item.separatorBefore) contextMenu_->addSeparator();
        QAction* action = MakeAction(item.component, item.number, item.caption);
        // Only these two items show a check mark; ValidateMenu sets the checked state.
        if (item.number == ocComment || item.number == ocDeleteMe) action->setCheckable(true);
        contextMenu_->addAction(action);
    }
}

// The header is looked up by object name among direct children; if none is found, only the flag
// changes. readOnly_ gates the menu, the commands, the keys and the mouse handling below.
void TOutlineView::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    if (QWidget* header = findChild<QWidget*>("Header", Qt::FindDirectChildrenOnly)) header->setVisible(!readOnly);
}

// The command is not run here. Its number goes to the bus with "OutlineView" as its source, and
// nothing happens without a bus.
void TOutlineView::ContextMenuExecute(int number) {
    if (readOnly_) return;
    if (ICommandBus* bus = Bus()) bus->SendCommand(number, "OutlineView");
}

void TOutlineView::PopupContextMenu(const QPoint& globalPos) {
    if (readOnly_) return;
    // The items' states are brought up to date as the menu opens.
    state_.SendCommand(ocContextMenu, "");
    contextMenu_->popup(globalPos);
}

// --- selection and visibility

TOutlineNode* TOutlineView::Selected() const { return model_->NodeAt(tree_->currentIndex()); }

// A node with no model index, such as null, leaves the selection as it is.
void TOutlineView::Select(const TOutlineNode* node) {
    const QModelIndex index = model_->IndexOf(node);
    if (!index.isValid()) return;
    tree_->setCurrentIndex(index);
}

// Every ancestor up to the root is expanded before scrolling, since scrollTo cannot show a row
// inside a collapsed parent.
void TOutlineView::MakeVisible(const TOutlineNode* node) {
    if (!node) return;
    for (const TOutlineNode* p = node->Parent(); p; p = p->Parent()) tree_->expand(model_->IndexOf(p));
    tree_->scrollTo(model_->IndexOf(node));
}

// True only when every ancestor is expanded; a node without a parent is always visible.
// CopyTaggedNodes receives this as its row test.
bool TOutlineView::IsVisibleRow(const TOutlineNode* node) const {
    if (!node) return false;
    for (const TOutlineNode* p = node->Parent(); p; p = p->Parent())
        if (!tree_->isExpanded(model_->IndexOf(p))) return false;
    return true;
}

// Gives an empty rect for a node the model has no index for.
QRect TOutlineView::StateIconRect(const TOutlineNode* node) const {
    const QModelIndex index = model_->IndexOf(node);
    return index.isValid() ? tree_->StateIconRect(index) : QRect();
}

// --- resets: the expansion and selection a reload or an undo keeps

void TOutlineView::BeforeReset() {
    // The state is stored as document paths, which AfterReset looks up again with FindNodeByPath.
    // Only expanded nodes that have children are recorded.
    expanded_.clear();
    selectedPath_ = document_.NodePath(Selected());
    WalkRows(document_.Root(), [&](TOutlineNode* n, int) {
        if (n->ChildCount() > 0 && tree_->isExpanded(model_->IndexOf(n))) expanded_.insert(document_.NodePath(n));
    });
}

// An undo, or a load of the same folder as the last reset, restores the saved state. For example,
// reloading folder A keeps A's open branches, but loading B opens only the root and selects it.
void TOutlineView::AfterReset(TResetReason reason) {
    const bool sameConfig = reason == TResetReason::Undo ||
                            (reason == TResetReason::Load && document_.ShownFolder() == resetFolder_);
    // The folder is recorded on every reset, clears included, so the next Load compares against
    // the folder shown at that moment.
    resetFolder_ = document_.ShownFolder();
    if (reason == TResetReason::Clear) return;
    if (reason == TResetReason::Load) Alert()->Close();
    const TOutlineNode* root = document_.Root();
    if (!root) return;
    // The root is always opened, whether or not the earlier state is restored.
    tree_->expand(model_->IndexOf(root));
    const TOutlineNode* select = root;
    if (sameConfig) {
        for (const std::string& path : expanded_)
            if (const TOutlineNode* node = document_.FindNodeByPath(path)) tree_->expand(model_->IndexOf(node));
        // If the saved selection path no longer resolves, the root stays selected.
        if (const TOutlineNode* node = document_.FindNodeByPath(selectedPath_)) select = node;
    }
    Select(select);
    ShowConfigStatus();
}

// --- loading and saving

std::string TOutlineView::LoadConfig(const std::string& folder) {
    // The status panel is refreshed even when the load reports an error; the error string goes
    // back to the caller.
    const std::string error = document_.LoadConfig(folder);
    ShowConfigStatus();
    return error;
}

void TOutlineView::ClearOutline() {
    Alert()->Close();
    document_.ClearOutline();
    state_.SendStatusText(stCaption, "");
    // The caption and three status panels are blanked along with the outline.
    for (int target : {stPanel3, stPanel4, stPanel2}) state_.SendStatusText(target, "");
}

void TOutlineView::ShowConfigStatus() { state_.SendStatusText(stPanel3, document_.ConfigStatusText()); }

// Starts a zero-interval single-shot timer, restarted on every row insertion or removal. It fires
// once control returns to the event loop, so a thousand rows inserted in one edit give a single
// status update.
void TOutlineView::ShowLineCountAsItChanges() {
    countTimer_.setSingleShot(true);
    countTimer_.setInterval(0);
    connect(&countTimer_, &QTimer::timeout, this, [this] { ShowConfigStatus(); });
    // Rows come and go one by one in a long edit: the count is shown once it is over.
    auto changed = [this] { countTimer_.start(); };
    connect(model_, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, changed);
}

std::string TOutlineView::ShownConfigPath() const {
    // The document's own config file name comes first; otherwise the path is built from the shown
    // folder, and with neither the result is empty.
    if (!document_.ConfigFile().empty()) return document_.ConfigFile();
    return document_.ShownFolder().empty() ? std::string() : JoinPath(document_.ShownFolder(), "config.txt");
}

std::string TOutlineView::AssetConfigFile() const {
    // The program's asset path wins over the shown folder; the result uses native separators.
    const std::string folder = state_.AssetPath().empty() ? document_.ShownFolder() : state_.AssetPath();
    if (folder.empty()) return {};
    return NativePath(JoinPath(folder, "config.txt"));
}

// Without noPrompt, fileName is ignored and the dialog opens in the folder given by %p%. Every
// failure path re-validates the menu and returns false.
bool TOutlineView::SaveConfig(const std::string& fileName, bool reload, bool noPrompt) {
    std::string target = fileName;
    if (!noPrompt) {
        const std::string folder = NativePath(ExpandMacros(state_, "%p%"));
        target = AskSaveFileName ? AskSaveFileName(folder) : std::string();
        if (target.empty()) {
            state_.SendCommand(ocContextMenu, "");
            return false;
        }
        // A non-empty message from RefuseCaseTwin refuses the name and is shown as a warning.
        if (std::string refused = RefuseCaseTwin(target); !refused.empty()) {
            state_.Messages->ShowMessage(refused, "", MessageKind::Warning);
            state_.SendCommand(ocContextMenu, "");
            return false;
        }
    }
    // Reached with noPrompt and an empty name: no save and no message.
    if (target.empty()) return false;
    // IsSaveFailure sorts the returned text into an error or a note. A note is shown without its
    // first character, after any reload.
    const std::string saved = document_.SaveConfig(target, false);
    if (IsSaveFailure(saved)) {
        state_.Messages->ShowMessage(saved, "", MessageKind::Error);
        state_.SendCommand(ocContextMenu, "");
        return false;
    }
    // Reloading from the target's folder resets the tree through AfterReset.
    if (reload) LoadConfig(ExtractFileDir(target));
    // A box rather than the strip: the strip closes at the reload, or when another asset is shown.
    if (!saved.empty()) state_.Messages->ShowMessage(saved.substr(1), "", MessageKind::Information);
    return true;
}

bool TOutlineView::AskSaveConfig() {
    // An unmodified document needs no question and counts as saved.
    if (!document_.Modified()) return true;
    const std::string path = ShownConfigPath();
    bool saved = true;
    // The save uses ShownConfigPath without a dialog. Answering no leaves saved true, so the
    // modified mark is cleared and the change is not asked about again.
    if (state_.Messages->AskYesNo("'" + ShownPath(path) + "' may have changed.\r\rSave file to disc?"))
        saved = SaveConfig(path, false, true);
    // A failed save keeps the mark, so the work is asked about again rather than lost silently.
    if (saved) document_.SetModified(false);
    return saved;
}

// Yes returns the save's result, so a failed save holds the close back. No closes but leaves the
// document marked as modified.
bool TOutlineView::OutlineCloseQuery() {
    if (!document_.Modified()) return true;
    const std::string path = ShownConfigPath();
    switch (state_.Messages->AskYesNoCancel(SaveConfigurationQuestion(path))) {
        case Answer::Yes: return SaveConfig(path, false, true);
        case Answer::No: return true;
        case Answer::Cancel: return false;
    }
    // Reached only by an answer outside the three cases; the close is refused.
    return false;
}

// --- expansion

void TOutlineView::ExpandNode(const TOutlineNode* node) {
    // Opens the node and all of its descendants; null does nothing.
    if (node) tree_->expandRecursively(model_->IndexOf(node));
}

void TOutlineView::CollapseNode(const TOutlineNode* node) {
    if (!node) return;
    // The root collapses through collapseAll, which needs no walk over every row.
    if (node == document_.Root()) {
        tree_->collapseAll();
        return;
    }
    // Closes each row WalkRows visits from node, as long as that row has children.
    WalkRows(node, [&](TOutlineNode* n, int) {
        if (n->ChildCount() > 0) tree_->collapse(model_->IndexOf(n));
    });
}

// Leaf rows do not count against the result. Once a closed parent is found the answer stays false,
// though the walk still finishes.
bool TOutlineView::IsFullyExpanded(const TOutlineNode* node) const {
    bool all = true;
    WalkRows(node, [&](TOutlineNode* n, int) {
        if (all && n->ChildCount() > 0 && !tree_->isExpanded(model_->IndexOf(n))) all = false;
    });
    return all;
}

bool TOutlineView::IsFullyCollapsed(const TOutlineNode* node) const {
    // Looks only at the node itself: null, a leaf, or a closed node count as collapsed even if
    // deeper rows are open.
    return !node || node->ChildCount() == 0 || !tree_->isExpanded(model_->IndexOf(node));
}

// --- marks, with the gauge over long walks

bool TOutlineView::WalkProgress(std::size_t done, std::size_t total) {
    // The range is set only when the gauge is first shown, clamped to int. Callers hide the gauge
    // after each walk, so the next walk sets it again.
    if (gauge_->isHidden()) {
        gauge_->setRange(0, static_cast<int>(std::min<std::size_t>(total, INT32_MAX)));
        gauge_->show();
    }
    // Repainted every hundredth of the way: the walk pumps no events.
    const std::size_t step = std::max<std::size_t>(total / 100, 1);
    if (done % step == 0 || done == total) {
        gauge_->setValue(static_cast<int>(std::min<std::size_t>(done, INT32_MAX)));
        gauge_->repaint();
    }
    // cancel_ is set by Escape in RunAssetCheck's Poll, and a true return lets the walk go on.
    return !cancel_;
}

void TOutlineView::RunAssetCheck(const std::function<void(const TAssetCheck& check)>& run) {
    const std::string folder = state_.AssetPath().empty() ? document_.ShownFolder() : state_.AssetPath();
    // busy_ keeps a check from starting while another runs, because events taken in Poll could ask
    // for one.
    if (folder.empty() || busy_) return;
    busy_ = true;
    cancel_ = false;
    TAssetCheck check{state_, document_, folder, false};
    check.Progress = [this](std::size_t done, std::size_t total) {
        // A total of zero hides the gauge instead of scaling it.
        if (total == 0)
            gauge_->hide();
        else
            WalkProgress(done, total);
    };
    // Not yet started, so the first Poll takes events at once. It is captured by reference, which
    // is sound only because check is used within this call.
    QElapsedTimer sinceEvents;
    check.Poll = [this, &sinceEvents] {
        // Pending events are taken a few dozen times a second, as a script run takes them; of the
        // user's input only Escape gets through, since a click could load another config under
        // the check.
        if (!sinceEvents.isValid() || sinceEvents.elapsed() >= kPollEveryMs) {
            // The filter lets only Escape through, and records it in escaped.
            TEscapeFilter escape;
            qApp->installEventFilter(&escape);
            QApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
            qApp->removeEventFilter(&escape);
            if (escape.escaped) cancel_ = true;
            sinceEvents.restart();
        }
        if (!cancel_) return true;
        // The Escape stops this check only: cancel_ is cleared so the next walk starts fresh.
        cancel_ = false;
        return false;
    };
    run(check);
    gauge_->hide();
    busy_ = false;
}

// Each verification runs through RunAssetCheck and so shares its folder choice, gauge and Escape
// handling.
void TOutlineView::VerifyMeshes() {
    RunAssetCheck([](const TAssetCheck& check) { kelvarn::VerifyMeshes(check); });
}

void TOutlineView::VerifyTextures() {
    RunAssetCheck([](const TAssetCheck& check) { kelvarn::VerifyTextures(check); });
}

void TOutlineView::VerifyImages() {
    RunAssetCheck([](const TAssetCheck& check) { kelvarn::VerifyImages(check); });
}

// The document's walk reports through document_.Progress to WalkProgress; the gauge is hidden once
// it returns, even if it was never shown.
void TOutlineView::ToggleMark(TOutlineNode* node, int mode, bool nodeOnly) {
    if (!node) return;
    busy_ = true;
    cancel_ = false;
    document_.ToggleMark(node, mode, nodeOnly);
    gauge_->hide();
    busy_ = false;
}

void TOutlineView::TagAll(bool tagged) {
    TOutlineNode* root = document_.Root();
    if (!root) return;
    busy_ = true;
    cancel_ = false;
    // Tagging sets nfTagged and clears nothing, while untagging sets nothing and clears nfTagged.
    // The root's own flags change first, then its children's.
    const int set = tagged ? nfTagged : 0, clear = tagged ? 0 : nfTagged;
    document_.SetNodeFlags(root, set, clear);
    document_.SetChildFlags(root, set, clear);
    gauge_->hide();
    busy_ = false;
    state_.SendCommand(ocContextMenu, "");
}

// Any message is returned even when silent keeps it out of the alert strip.
std::string TOutlineView::IncrementKuid(TOutlineNode* node, bool silent, bool withUndo) {
    std::string message = kelvarn::IncrementKuid(document_, node, withUndo);
    if (!message.empty() && !silent) Alert()->ShowAlert(message, true, 1);
    return message;
}

void TOutlineView::OpenFindReplace(bool keepSelection) {
    if (!findForm_) return;
    // An undo step is pushed as the form opens; without a form, nothing at all happens.
    document_.PushUndo();
    if (!keepSelection) Select(document_.Root());
    findForm_->show();
    findForm_->raise();
    findForm_->activateWindow();
    findForm_->FormShow();
}

void TOutlineView::UndoLastChange() {
    // The status and the build refresh follow only when an undo step was actually taken.
    if (!document_.UndoLastChange()) return;
    ShowConfigStatus();
    if (RefreshTrainzBuild) RefreshTrainzBuild("");
}

void TOutlineView::StartInPlaceEdit() {
    if (readOnly_) return;
    TOutlineNode* node = Selected();
    // The root cannot be edited, and no edit starts while the find form is visible.
    if (!node || node == document_.Root() || (findForm_ && findForm_->isVisible())) return;
    document_.PushUndo();
    editOldText_ = node->Text();
    // edit is called directly, so the view's NoEditTriggers setting does not block it.
    tree_->edit(model_->IndexOf(node));
}

void TOutlineView::EndInPlaceEdit(TOutlineNode* node, const QString& text) {
    if (!node) return;
    const std::string typed = text.toStdString();
    // Unchanged text writes nothing, though the undo step pushed at the start remains.
    if (typed == editOldText_) return;
    if (!document_.EditNodeText(node, typed)) return;
    // A change of tag name on either side may alter what the config is, so ccConfigEdited is
    // scheduled through tetTimer_.
    if (ReclassifiesKind(TagName(editOldText_)) || ReclassifiesKind(TagName(typed))) tetTimer_.start();
}

void TOutlineView::RunHook(const std::function<void(TOutlineNode*)>& hook) {
    // Does nothing without a hook or without a selection.
    if (hook && Selected()) hook(Selected());
}

void TOutlineView::MoveSelected(int mode) {
    // A move is an edit like any other: it can be undone.
    TOutlineNode* node = Selected();
    // EditWithUndo yields the node to select after the move; null leaves the selection and scroll
    // as they are.
    if (const TOutlineNode* select = document_.EditWithUndo([&] { return document_.MoveNode(node, mode); })) {
        Select(select);
        MakeVisible(select);
    }
}

// --- commands

void TOutlineView::ExecuteCommand(int number) {
    TOutlineNode* node = Selected();
    // In read-only mode only menu validation, expand and collapse run, so the tree can still be
    // browsed.
    if (readOnly_ && number != ocContextMenu && number != ocExpand && number != ocCollapse) return;
    switch (number) {
        case ocContextMenu: ValidateMenu(); break;
        case ocExpand: ExpandNode(node); break;
        case ocCollapse: CollapseNode(node); break;
        case ocComment: ToggleMark(node, tmComment, false); break;
        case ocDeleteMe: ToggleMark(node, tmDelete, false); break;
        case ocIncrementKuid: IncrementKuid(node, false, true); break;
        case ocPromoteAll:
            // The lambda yields the node on success and null otherwise, which is the same contract
            // MoveSelected uses.
            document_.EditWithUndo([&] { return document_.PromoteContents(node) ? node : nullptr; });
            break;
        case ocSortTree:
            document_.EditWithUndo([&] { return AlphaSortChildren(document_, node) ? node : nullptr; });
            break;
        case ocInsertTag:
        case ocAddChildTag:
            if (InsertTag && node) InsertTag(node, number == ocAddChildTag);
            break;
        case ocEditTag: RunHook(EditTag); break;
        case ocDelete: document_.DeleteNode(node, true); break;
        case ocDeleteTagged: document_.DeleteTagged(true); break;
        case ocRunScript: RunHook(RunScript); break;
        case ocCopyNode:
            CopyNode(document_, node, copyList_);
            // The copy list has changed, so Paste may become enabled; the menu is re-validated.
            state_.SendCommand(ocContextMenu, "");
            break;
        case ocCopyTaggedNodes:
            CopyTaggedNodes(document_, node, copyList_, [this](const TOutlineNode* n) { return IsVisibleRow(n); });
            state_.SendCommand(ocContextMenu, "");
            break;
        case ocPasteNodes: PasteNodes(document_, node, copyList_); break;
        case ocFindReplace: OpenFindReplace(true); break;
        case ocFindText: OpenFindReplace(false); break;
        case ocHelpLink: RunHook(HelpLink); break;
        case ocOpenLink: RunHook(OpenLink); break;
        case ocOpenKuid: RunHook(OpenKuid); break;
        case ocAssetStatus: RunHook(AssetStatus); break;
        case ocMoveToTop: MoveSelected(mmTop); break;
        case ocMoveUp: MoveSelected(mmUp); break;
        case ocPromote: MoveSelected(mmPromote); break;
        case ocDemote: MoveSelected(mmDemote); break;
        case ocMoveDown: MoveSelected(mmDown); break;
        case ocMoveToBottom: MoveSelected(mmBottom); break;
        case ocSortOrder: {
            std::string error;
            // The top level's order, before and after: an undo step only for a change.
            const auto order = [this] {
                std::vector<const TOutlineNode*> nodes;
                for (std::size_t i = 0; document_.Root() && i < document_.Root()->ChildCount(); ++i)
                    nodes.push_back(document_.Root()->Child(i));
                return nodes;
            };
            // The top level's child pointers are compared before and after. For example, A, B, C
            // becoming B, A, C returns the root, while an unchanged order returns null.
            document_.EditWithUndo([&]() -> TOutlineNode* {
                const std::vector<const TOutlineNode*> before = order();
                error = kelvarn::ReorderConfig(document_, state_);
                return order() != before ? document_.Root() : nullptr;
            });
            if (!error.empty()) Alert()->ShowAlert(error, true, 1);
            break;
        }
        // noPrompt is false, so the dialog chooses the file, and a successful save reloads from
        // its folder.
        case ocSaveConfig: SaveConfig(AssetConfigFile(), true, false); break;
        case ocUndo: UndoLastChange(); break;
        case ocUndoMark: document_.PushUndo(); break;
        default: break;
    }
}

TOutlineMenuFacts TOutlineView::MenuFacts() const {
    const TOutlineNode* node = Selected();
    TOutlineMenuFacts facts = OutlineNodeFacts(document_, node);
    // With no selection, both fully expanded and fully collapsed count as true.
    facts.fullyExpanded = !node || IsFullyExpanded(node);
    facts.fullyCollapsed = IsFullyCollapsed(node);
    facts.copyListEmpty = copyList_.Empty();
    facts.sortOrderExists = FileExists(SortOrderFileName(state_));
    // The asset counts as the user's when the two macro expansions match exactly.
    facts.userOwnsAsset = ExpandMacros(state_, "%userID%") == ExpandMacros(state_, "%assetID%");
    facts.wiki = ReadSettingBool(state_.Settings(), keys::Wiki);
    facts.hasHelpLink = node && HasHelpLink && HasHelpLink(node);
    facts.consoleOpen = IsConsoleOpen && IsConsoleOpen();
    return facts;
}

void TOutlineView::ValidateMenu() {
    // Only the fields a state sets are applied, and names with no action are skipped.
    for (const TMenuItemState& s : OutlineMenuStates(MenuFacts())) {
        QAction* action = Action(QString::fromStdString(s.name));
        if (!action) continue;
        if (s.visible) action->setVisible(*s.visible);
        if (s.enabled) action->setEnabled(*s.enabled);
        if (s.checked) action->setChecked(*s.checked);
    }
}

// --- keys and mouse

bool TOutlineView::eventFilter(QObject* watched, QEvent* event) {
    // A true return swallows the event; false passes it on to the tree.
    if (watched == tree_ && event->type() == QEvent::KeyPress) return TreeKey(static_cast<QKeyEvent*>(event));
    if (watched == tree_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) return TreeMouse(static_cast<QMouseEvent*>(event), false);
        if (event->type() == QEvent::MouseButtonDblClick) return TreeMouse(static_cast<QMouseEvent*>(event), true);
    }
    return TFrame::eventFilter(watched, event);
}

bool TOutlineView::TreeKey(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool findShown = findForm_ && findForm_->isVisible();
    TOutlineNode* node = Selected();
    // Read only: the tree's own keys move and expand; every other key does nothing.
    if (readOnly_) return !IsNavigationKey(key->key()) && key->key() != Qt::Key_Plus && key->key() != Qt::Key_Minus &&
                          key->key() != Qt::Key_Asterisk;
    switch (key->key()) {
        case Qt::Key_Space:
            // Plain Space toggles the tag, and Ctrl+Space is swallowed.
            if (!ctrl) ToggleMark(node, tmTag, false);
            return true;
        case Qt::Key_T:
            // Without Ctrl, T reaches the letter handling below: the tree's own search by typed
            // letters jumps to a row.
            if (!ctrl) break;
            TagAll(true);
            return true;
        case Qt::Key_U:
            if (!ctrl) break;
            TagAll(false);
            return true;
        case Qt::Key_Delete:
            // The root is never deleted with a plain Delete.
            if (ctrl) document_.DeleteTagged(true);
            else if (node != document_.Root()) document_.DeleteNode(node, true);
            return true;
        case Qt::Key_Insert:
            if (InsertTag && node) {
                // Plain Insert adds a tag beside the node; Ctrl+Insert adds one inside it, but
                // only when the node is a container.
                if (!ctrl) InsertTag(node, false);
                else if (TOutlineDocument::IsContainer(node)) InsertTag(node, true);
            }
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Only plain Enter counts as a key pick; Ctrl+Enter runs EditTag instead.
            pickedByKey_ = !ctrl;
            RunHook(ctrl ? EditTag : ValuePicker);
            return true;
        case Qt::Key_F2:
            // Queued, so the editor opens after this key press has been fully handled.
            QMetaObject::invokeMethod(this, [this] { StartInPlaceEdit(); }, Qt::QueuedConnection);
            return true;
        case Qt::Key_F3:
            if (findShown) findForm_->FindClick(false);
            return true;
        case Qt::Key_Escape:
            if (findShown) findForm_->close();
            return true;
        case Qt::Key_F:
            // With Ctrl or Alt, F goes to the letter handling below instead of opening the form.
            if (ctrl || (mods & Qt::AltModifier)) break;
            if (!findShown) OpenFindReplace(false);
            return true;
        case Qt::Key_K:
            if (!ctrl) break;
            document_.PushUndo();
            return true;
        case Qt::Key_Z:
            if (!ctrl) break;
            UndoLastChange();
            return true;
        case Qt::Key_F12:
            if (IsConsoleOpen && IsConsoleOpen()) {
                // The KeptSearch hook takes precedence over the last search typed here.
                const std::string offered = KeptSearch ? KeptSearch() : lastSearch_;
                const std::string search = AskSearchString ? AskSearchString(offered) : std::string();
                if (!search.empty()) {
                    lastSearch_ = search;
                    if (ConsoleSearch) ConsoleSearch(search);
                }
            } else {
                state_.Messages->ShowMessage("Database not available");
            }
            return true;
        case Qt::Key_Question:
        case Qt::Key_Slash:
            // The question-mark key always opens help; slash opens help only with Shift.
            if (shift || key->key() == Qt::Key_Question) RunHook(HelpLink);
            return true;
        default:
            break;
    }
    if (IsNavigationKey(key->key())) return false;
    // Letters and digits jump to a node; other characters (the tree's own "+", "-" and "*" among
    // them) do nothing.
    const QString text = key->text();
    // Keys with no text, such as function keys not handled above, go to the tree.
    if (text.isEmpty()) return false;
    // Letters and digits without Ctrl go to the tree's search by typed letters; anything else is
    // swallowed.
    return !text.front().isLetterOrNumber() || ctrl;
}

bool TOutlineView::TreeMouse(QMouseEvent* mouse, bool doubleClick) {
    const QPoint pos = mouse->position().toPoint();
    const QModelIndex index = tree_->indexAt(pos);
    TOutlineNode* node = model_->NodeAt(index);
    // A press off every row goes to the tree unchanged.
    if (!node) return false;
    if (readOnly_) return false;  // the tree selects and expands by itself
    if (doubleClick) {
        // Stops a pending single click, so ValuePicker does not also run. A double click is
        // swallowed even when EditTag is not called.
        clickTimer_.stop();
        if (mouse->button() == Qt::LeftButton && !node->HasFlag(nfDelete) && node != document_.Root() && EditTag)
            EditTag(node);
        return true;
    }
    const QRect item = tree_->visualRect(index);
    // A press left of the item rect lies on the expand button, so the tree handles it.
    if (pos.x() < item.left()) return false;  // the expand button
    // Comment nodes and nodes tagged for deletion neither toggle their tag nor start a pick.
    const bool marked = TOutlineDocument::IsComment(node) || node->HasFlag(nfDelete);
    if (tree_->StateIconRect(index).contains(pos)) {
        // A left press on the icon toggles the node and its contents; a right press toggles the
        // node alone.
        if (!marked && mouse->button() == Qt::LeftButton) ToggleMark(node, tmTag, false);
        if (!marked && mouse->button() == Qt::RightButton) ToggleMark(node, tmTag, true);
        return true;
    }
    // Only a plain left press on an ordinary non-root row starts the pick timer. The false return
    // still lets the tree select the row.
    if (mouse->button() == Qt::LeftButton && !(mouse->modifiers() & Qt::ControlModifier) &&
        node != document_.Root() && !marked)
        clickTimer_.start();
    return false;
}

}  // namespace kelvarn
