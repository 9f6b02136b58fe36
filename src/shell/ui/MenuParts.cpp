/*
 * Builds the frames' shared menu and button parts from row tables and keeps menus in step with the
 * rules and access keys. BuildContextMenu ties each item's trigger to `execute` with the row's tag
 * and runs `validate` before every opening, so states are fresh on screen. TButtonColumns lays a
 * header's buttons out in equal cells, down a column first, and after each geometry pass keeps the
 * column count that the header's width hint reads. TAccessKeys watches menus as they show or
 * change and rekeys their captions through GiveAccessKeys. ApplyMenuStates sends each rule state
 * to a menu action of that name, else to the frame's child widget of that name.
 */
#include "shell/ui/MenuParts.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <algorithm>

#include "shell/AccessKeys.h"

namespace kelvarn {

namespace {

// Passes the length explicitly, so text holding embedded nulls is copied whole.
QString Qs(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace

QMenu* BuildContextMenu(QWidget* owner, const char* name, int group, std::span<const TMenuItemRow> rows,
                        std::function<void(int)> execute, std::function<void()> validate) {
    auto* menu = new QMenu(owner);
    menu->setObjectName(name);
    menu->setProperty("tag", group);
    for (const TMenuItemRow& row : rows) {
        QAction* action = menu->addAction(row.caption);
        action->setObjectName(row.name);
        action->setProperty("tag", row.tag);
        // Hidden rows still become actions, so a rule can show them later by object name.
        action->setVisible(!row.hidden);
        // The tag is copied out of the row so that each lambda holds its own number; `execute` is
        // copied into every lambda too.
        const int tag = row.tag;
        // The connection's context is `owner`, so it ends when the owner is destroyed.
        QObject::connect(action, &QAction::triggered, owner, [execute, tag] { execute(tag); });
    }
    // Runs `validate` just before the menu appears, so the states it sets are the ones the user
    // sees.
    QObject::connect(menu, &QMenu::aboutToShow, owner, [validate] { validate(); });
    return menu;
}

QToolButton* AddToolButton(QWidget* row, QHBoxLayout* layout, const TButtonRow& b) {
    auto* button = new QToolButton(row);
    button->setObjectName(b.name);
    button->setText(QString::fromUtf8(b.glyph));
    button->setToolTip(b.hint);
    button->setProperty("tag", b.tag);
    button->setAutoRaise(true);
    // Every tool button gets the same fixed 26 by 22 size, whatever its glyph.
    button->setFixedSize(26, 22);
    layout->addWidget(button);
    return button;
}

QToolButton* AddHeaderButton(QWidget* header, QLayout* layout, const THeaderButtonRow& b) {
    auto* button = new QToolButton(header);
    button->setObjectName(b.name);
    button->setText(b.caption);
    button->setToolTip(b.hint);
    button->setProperty("tag", b.tag);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A fixed vertical policy keeps header buttons at their own height, so TButtonColumns can
    // stack them in equal cells.
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(button);
    return button;
}

// The column cap is raised to at least 1, so the divisions by `maxColumns_` in minimumSize and
// setGeometry never divide by zero.
TButtonColumns::TButtonColumns(QWidget* header, int maxColumns) : QLayout(header), maxColumns_(std::max(maxColumns, 1)) {
    // The header is as wide as its columns: no more, and never squeezed.
    header->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

TButtonColumns::~TButtonColumns() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void TButtonColumns::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* TButtonColumns::takeAt(int index) {
    // An index out of range gives null rather than failing, as QLayout expects of takeAt.
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int TButtonColumns::Shown() const {
    // Hidden widgets report isEmpty, so they take no cell.
    return static_cast<int>(std::count_if(items_.begin(), items_.end(), [](QLayoutItem* item) { return !item->isEmpty(); }));
}

QSize TButtonColumns::Cell() const {
    QSize cell(0, 0);
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) cell = cell.expandedTo(item->sizeHint());
    return cell;
}

QSize TButtonColumns::Block(int columns, int rows) const {
    const QSize cell = Cell();
    const QMargins m = contentsMargins();
    const int gap = std::max(spacing(), 0);
    // Gaps fall only between cells. For example, cells of 26 by 22, a gap of 6 and no margins give
    // Block(2, 3) as 58 by 78.
    return {m.left() + m.right() + columns * cell.width() + std::max(columns - 1, 0) * gap,
            m.top() + m.bottom() + rows * cell.height() + std::max(rows - 1, 0) * gap};
}

QSize TButtonColumns::sizeHint() const {
    const int shown = Shown();
    const int columns = std::max(columns_, 1);
    // The width is that of the columns the last geometry needed; the height would hold every shown
    // button in one column.
    return {Block(columns, 0).width(), Block(1, shown).height()};
}

QSize TButtonColumns::minimumSize() const {
    const int shown = Shown();
    // Rounds up. For example, 10 shown buttons with 4 columns at most need 3 rows, so the header
    // never shrinks below 3 cells high.
    const int rows = (shown + maxColumns_ - 1) / maxColumns_;
    return {Block(std::max(columns_, 1), 0).width(), Block(1, rows).height()};
}

void TButtonColumns::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect area = contentsRect();
    const QSize cell = Cell();
    const int gap = std::max(spacing(), 0);
    const int shown = Shown();
    // Never wider than `maxColumns` columns: a panel too short for them (the outline maximised over
    // it) leaves the buttons below its foot, rather than widening the panel and the window with it.
    const int fitRows = std::max(1, (area.height() + gap) / std::max(cell.height() + gap, 1));
    // Takes enough rows that no more than `maxColumns_` columns are used: 10 buttons with at most
    // 4 columns need at least 3 rows even where fewer fit.
    const int rows = std::max(fitRows, (shown + maxColumns_ - 1) / maxColumns_);
    // For example, 10 buttons in 3 rows take 4 columns; in 7 rows, 2 columns.
    const int columns = std::max(1, (shown + rows - 1) / rows);
    int at = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        // Fills down a column first: the fourth shown button with 3 rows lands in column 1, row 0.
        const int column = at / rows, row = at % rows;
        item->setGeometry(QRect(area.left() + column * (cell.width() + gap), area.top() + row * (cell.height() + gap),
                                cell.width(), cell.height()));
        ++at;
    }
    // Asks again only on a change, so the relayout this triggers settles instead of repeating.
    if (columns != columns_) {
        // The width depends on the height just given: the header asks its parent again.
        columns_ = columns;
        if (QWidget* header = parentWidget()) header->updateGeometry();
    }
}

QAction* FindAction(const QMenu* menu, const QString& name) {
    // Searches only the menu's own actions, not the items inside its submenus.
    for (QAction* action : menu->actions())
        if (action->objectName() == name) return action;
    return nullptr;
}

void GiveAccessKeys(QWidget* menu) {
    const QList<QAction*> actions = menu->actions();
    std::vector<std::string> captions;
    captions.reserve(static_cast<std::size_t>(actions.size()));
    // Separators are given empty captions so the list stays aligned position by position with the
    // actions.
    for (const QAction* action : actions) captions.push_back(action->isSeparator() ? std::string() : action->text().toStdString());
    const std::vector<std::string> keyed = GiveAccessKeys(captions);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const auto n = static_cast<std::size_t>(i);
        // Only captions that came back different are set, which limits the ActionChanged events
        // this sends.
        if (keyed[n] != captions[n]) actions[i]->setText(Qs(keyed[n]));
    }
}

bool TAccessKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
            break;
        default:
            // Every other event passes through untouched; this filter never consumes an event.
            return false;
    }
    auto* menu = qobject_cast<QWidget*>(watched);
    // While captions are being set here, the ActionChanged events they raise come back into this
    // filter and are ignored.
    if (giving_ || !menu || !(qobject_cast<QMenu*>(menu) || qobject_cast<QMenuBar*>(menu))) return false;
    // A menu is keyed as it opens; one on the screen again whenever its items change.
    if (event->type() != QEvent::Show && !menu->isVisible()) return false;
    giving_ = true;
    GiveAccessKeys(menu);
    giving_ = false;
    return false;
}

void ApplyMenuStates(const QMenu* menu, const QWidget* frame, const std::vector<TMenuItemState>& states) {
    for (const TMenuItemState& s : states) {
        const QString name = Qs(s.name);
        // The menu action wins when a widget has the same name; an action takes the checked state
        // and caption, a widget takes the hint.
        if (QAction* action = FindAction(menu, name)) {
            // Only the fields a state sets are applied; an unset optional leaves that property as
            // it was.
            if (s.visible) action->setVisible(*s.visible);
            if (s.enabled) action->setEnabled(*s.enabled);
            if (s.checked) action->setChecked(*s.checked);
            if (s.caption) action->setText(Qs(*s.caption));
        } else if (QWidget* widget = frame->findChild<QWidget*>(name)) {
            if (s.visible) widget->setVisible(*s.visible);
            if (s.enabled) widget->setEnabled(*s.enabled);
            if (s.hint) widget->setToolTip(Qs(*s.hint));
        }
    }
}

}  // namespace kelvarn
