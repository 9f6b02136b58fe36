/*
 * Builds the program's main Qt window: the asset list and file list sit in a vertical splitter on
 * the left, and the outline sits above a panel of stacked viewers on the right, with a menu bar
 * and status bar built from tables. The constructor lays everything out from stored settings and
 * registers this window's callbacks and menu commands with the dispatcher. The window watches
 * events for the whole application to handle keys and pane resizes. On first show it connects the
 * command bus, initialises every frame and loads any folder named on the command line. On close it
 * asks each frame in turn, then stores the layout and flushes the settings file.
 */
#include "shell/ui/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <clocale>
#include <filesystem>

#include "shell/Backups.h"
#include "shell/Colours.h"
#include "shell/Files.h"
#include "shell/Handover.h"
#include "shell/Macros.h"
#include "shell/MainMenuTable.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/ReportLog.h"
#include "shell/SettingsKeys.h"
#include "shell/ui/Alert.h"
#include "shell/ui/FramePanel.h"
#include "shell/ui/MenuParts.h"
#include "shell/ui/QtServices.h"
#include "shell/ui/Viewer.h"

namespace kelvarn {

namespace {

// Minimum widths of the status-bar panels, read by position for each label in BuildStatusBar, so
// there must be no more than five panels.
constexpr std::array<int, 5> kPanelDesignWidths = {100, 100, 100, 300, 50};

// Name given to a highlightable pane and matched by Highlight, so a ccHighlight text of "FileView"
// marks the file list; any other frame gets "", which Highlight never receives for those three
// panes.
const char* FrameName(TFrameId id) {
    switch (id) {
        case TFrameId::AssetList: return "AssetList";
        case TFrameId::FileList: return "FileView";
        case TFrameId::Outline: return "OutlineView";
        default: return "";
    }
}

// The palette's button colour, used as the border of every pane that is not highlighted.
QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

TBounds ToBounds(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

// The window with its frame (title bar, borders, known once shown) inside the available area of the
// screen it is on.
void FitFrameToScreen(QWidget& window) {
    // A window not yet on a screen is left alone.
    QScreen* screen = window.screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    // Already wholly inside the available area: nothing to move.
    if (area.contains(frame)) return;
    const QRect inner = window.geometry();
    const TBounds fit = FitToScreen(ToBounds(frame), ToBounds(area));
    // The frame's extra size is the title bar and borders. For example, a 1000x800 frame around a
    // 984x761 client area gives 16 and 39: the client is placed at the fitted frame's corner plus
    // its offset inside the frame, and shrunk by those amounts.
    const int extraWidth = frame.width() - inner.width(), extraHeight = frame.height() - inner.height();
    window.setGeometry(fit.left + (inner.left() - frame.left()), fit.top + (inner.top() - frame.top()),
                       std::max(fit.width - extraWidth, 0), std::max(fit.height - extraHeight, 0));
}

}  // namespace

// Order matters here: tooltips_ must exist before BuildMenus reads its state, and BuildLayout must
// have placed the frames before their borders and activation hooks are set.
TMain::TMain(TProgramState& state, const TMainFrames& frames, std::vector<std::string> arguments, QWidget* parent)
    : QMainWindow(parent), state_(state), dispatcher_(state), text_(frames.text), arguments_(std::move(arguments)) {
    setObjectName("Main");
    frames_ = {frames.assetList, frames.fileList, frames.outline, frames.text, frames.mesh, frames.table,
               frames.image, frames.tagCatalogue, frames.textureDescriptor, frames.levelOfDetail};
    // The window assumes every frame pointer is set; the check only runs in debug builds.
    for (IFrame* frame : frames_) Q_ASSERT(frame);

    // FormCreate. Numbers are written with "." whatever the desktop's locale.
    std::setlocale(LC_NUMERIC, "C");
    // Stays false until FormCloseQuery finds that every frame agrees to close.
    dispatcher_.Closing = false;
    // A failed backup of the settings only warns: start-up carries on.
    if (std::string error = IniBackup(state_, "yyyymmdd"); !error.empty())
        state_.Messages->ShowMessage(error, "", MessageKind::Warning);
    TMemIni& ini = state_.Settings();
    const TLayoutSettings settings = ReadLayoutSettings(ini);
    restore_ = settings.restore;

    // Tooltip and access-key filters see every event of the application, not just this window's.
    tooltips_ = new TTooltipFilter(this);
    tooltips_->enabled = ReadSettingBool(ini, keys::Tooltips);
    qApp->installEventFilter(tooltips_);
    accessKeys_ = new TAccessKeys(this);
    qApp->installEventFilter(accessKeys_);

    state_.BorderWidth = static_cast<int>(ReadSettingInt(ini, keys::Border));
    // A highlight setting that does not read as a hex colour falls back to the built-in value.
    state_.HighlightColour = HexToColor(ReadSetting(ini, keys::Highlight)).value_or(0x000080);

    BuildLayout(settings);
    for (IFrame* frame : frames_) {
        ApplyAlertScheme(*frame->Alert(), state_.Settings());
        frame->SetBorder(state_.BorderWidth, ButtonFace());
    }
    // Activating any viewer makes it the active one and brings it to the front of the stack.
    for (TFrameId id : kInitOrder)
        if (IsViewerFrame(id)) {
            auto* viewer = static_cast<IViewerFrame*>(Frame(id));
            viewer->SetActivationHook([this, id] { SetActiveViewer(id); });
        }
    SetActiveViewer(TFrameId::Text);
    BuildMenus();
    BuildStatusBar();
    RegisterRows();
    // Installed last, so the window's own filter only starts once menus and panes exist.
    qApp->installEventFilter(this);
}

// Filters are removed first so no event reaches the window while it is torn down.
TMain::~TMain() {
    qApp->removeEventFilter(this);
    qApp->removeEventFilter(tooltips_);
    qApp->removeEventFilter(accessKeys_);
    // Later sends (from frames closing down) go nowhere rather than into a destroyed window.
    static NullCommandBus nowhere;
    // Only a target that is still this window's bus is replaced; the static null bus outlives the
    // window.
    if (state_.CommandTarget == &bus_) state_.CommandTarget = &nowhere;
    bus_.SetReceiver(nullptr);
}

void TMain::BuildLayout(const TLayoutSettings& settings) {
    setWindowTitle("Kelvarn");
    mainSplitter_ = new QSplitter(Qt::Horizontal, this);
    mainSplitter_->setObjectName("MainSplitter");
    leftSplitter_ = new QSplitter(Qt::Vertical, mainSplitter_);
    leftSplitter_->setObjectName("LeftPanel");
    rightSplitter_ = new QSplitter(Qt::Vertical, mainSplitter_);
    rightSplitter_->setObjectName("RightPanel");
    leftSplitter_->addWidget(Frame(TFrameId::AssetList)->Widget());
    leftSplitter_->addWidget(Frame(TFrameId::FileList)->Widget());
    rightSplitter_->addWidget(Frame(TFrameId::Outline)->Widget());

    // Viewers share one panel: a stacked widget shows one at a time, and SetActiveViewer picks
    // which.
    viewerPanel_ = new TFramePanel("ViewerPanel", "", false, rightSplitter_);
    viewerStack_ = new QStackedWidget(viewerPanel_->Body());
    viewerPanel_->BodyLayout()->addWidget(viewerStack_);
    viewerPanel_->SetPanelBorder(state_.BorderWidth, ButtonFace());
    viewerPanel_->installEventFilter(this);
    for (TFrameId id : kInitOrder)
        if (IsViewerFrame(id)) viewerStack_->addWidget(Frame(id)->Widget());
    rightSplitter_->addWidget(viewerPanel_);
    // The outline may be dragged down to nothing, but the viewer panel may not.
    rightSplitter_->setCollapsible(0, true);
    rightSplitter_->setCollapsible(1, false);
    // Extra width goes to the right-hand side, not to the asset and file lists.
    mainSplitter_->setStretchFactor(1, 1);
    setCentralWidget(mainSplitter_);

    // Only frames whose widget is a TFramePanel get a highlight name.
    for (TFrameId id : {TFrameId::AssetList, TFrameId::FileList, TFrameId::Outline})
        if (auto* panel = dynamic_cast<TFramePanel*>(Frame(id)->Widget())) panel->SetHighlightName(FrameName(id));

    // The outline's and the viewers' maximise buttons.
    if (QAbstractButton* b = Frame(TFrameId::Outline)->MaxButton())
        connect(b, &QAbstractButton::clicked, this, [this] { ViewerMaximise(true); });
    // The outline's button passes true and every viewer's passes false, so layout_ can tell which
    // pane asked.
    for (TFrameId id : kInitOrder)
        if (IsViewerFrame(id))
            if (QAbstractButton* b = Frame(id)->MaxButton())
                connect(b, &QAbstractButton::clicked, this, [this] { ViewerMaximise(false); });

    // Only in split mode (mode 0) does a dragged splitter change the remembered outline height; in
    // the maximised modes the stored split is kept for when the window returns to it.
    connect(rightSplitter_, &QSplitter::splitterMoved, this, [this] {
        if (layout_.mode == 0) layout_.outlineHeight = rightSplitter_->sizes().value(0);
    });
    rightSplitter_->installEventFilter(this);

    // Bounds: a restored window goes on the screen it was on (else the primary screen), no larger than
    // that screen and wholly on it, so the status bar and the lower panes stay in reach.
    QRect bounds(settings.left, settings.top, settings.width, settings.height);
    // A stored size below 200x150, such as the zeros of a first run, is replaced by 1024x768.
    if (bounds.width() < 200 || bounds.height() < 150) bounds.setSize(QSize(1024, 768));
    // The first screen whose available area overlaps the stored bounds is used; if none does, the
    // primary screen.
    QScreen* target = QGuiApplication::primaryScreen();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(bounds)) {
            target = screen;
            break;
        }
    // With no screen at all the bounds are applied unfitted.
    if (target) {
        const QRect area = target->availableGeometry();
        const TBounds fit = FitToScreen(ToBounds(bounds), ToBounds(area));
        bounds = QRect(fit.left, fit.top, fit.width, fit.height);
    }
    setGeometry(bounds);
    // Once shown, the frame around it is known and fitted too, unless the window was sized since.
    setProperty("fittedGeometry", bounds);

    // The panes inside the window: a stored width or height the window has no room for is brought
    // back, so that every pane shows and none pushes the window wider.
    const int assetWidth = FitAssetWidth(settings.assetWidth, bounds.width(), rightSplitter_->minimumSizeHint().width());
    // The right side takes what the asset width leaves, never below zero.
    mainSplitter_->setSizes({assetWidth, std::max(bounds.width() - assetWidth, 0)});
    const int assetHeight = FitPaneHeight(settings.assetHeight, bounds.height());
    leftSplitter_->setSizes({assetHeight, bounds.height() - assetHeight});
    layout_.mode = settings.mode;
    // Only the split mode fits the outline height to the window now; the other modes keep the
    // stored value for when the user splits again.
    layout_.outlineHeight = settings.mode == 0 ? FitPaneHeight(settings.outlineHeight, bounds.height()) : settings.outlineHeight;
    // The splitter handle's thickness, subtracted in ApplyLayout when the right pane's height is
    // shared out.
    layout_.splitterHeight = rightSplitter_->handleWidth();
    layout_.clientHeight = bounds.height();
    layout_.rightPaneHeight = bounds.height();
    // KeepMinimumOnScreen comes after ApplyLayout, so the least size is taken from the panes as
    // they are now laid out.
    ApplyLayout();
    KeepMinimumOnScreen();
}

void TMain::KeepMinimumOnScreen() {
    // The window's least size is what its panes need, but never more than its screen holds: a pane
    // that needs more is cut short rather than pushing the window's edges, and the maximise buttons
    // on them, off the screen. Set here, it is the window's own, which the layout leaves alone.
    QScreen* screen = this->screen();
    if (!screen || !layout()) return;
    // Frame size minus client size gives the room taken by the title bar and borders.
    const QSize frame = frameGeometry().size() - geometry().size();
    // For example, an available area of 1920x1040 with a 16x39 frame leaves 1904x1001; a layout
    // that needs 800x1200 then gets a least size of 800x1001.
    const QSize room = (screen->availableGeometry().size() - frame).expandedTo(QSize(0, 0));
    const QSize least = layout()->totalMinimumSize().boundedTo(room);
    // Set only on a change, so the LayoutRequest that event() answers by calling this again finds
    // nothing to do.
    if (minimumSize() != least) setMinimumSize(least);
}

void TMain::ApplyLayout() {
    // Split or maximised, the viewers keep the least height at which their buttons show whole (the
    // image and mesh views' buttons run on in columns); only with the outline maximised do they give it
    // up, so that the outline has the right pane to itself.
    viewerStack_->setMinimumHeight(layout_.mode == 1 ? 1 : 0);
    // The splitter below reads the panel's least height now, not after the next round of events.
    for (QWidget* w : {viewerPanel_->Body(), static_cast<QWidget*>(viewerPanel_)})
        if (QLayout* l = w->layout()) l->activate();
    // The larger of the splitter's present height and the one recorded, so a splitter not yet laid
    // out does not squeeze the panes to nothing.
    const int total = std::max(rightSplitter_->height(), layout_.rightPaneHeight);
    // For example, a total of 600 with a handle of 5 caps a stored outline height of 900 at 595,
    // leaving the viewer panel 0.
    const int outline = std::clamp(layout_.outlineHeight, 0, std::max(total - layout_.splitterHeight, 0));
    rightSplitter_->setSizes({outline, std::max(total - outline - layout_.splitterHeight, 0)});
    // Handle 1 lies between the outline and the viewer panel; layout_ decides whether it shows in
    // the present mode.
    if (QSplitterHandle* handle = rightSplitter_->handle(1)) handle->setVisible(layout_.SplitterVisible());
    if (QAbstractButton* b = Frame(TFrameId::Outline)->MaxButton()) b->setChecked(layout_.OutlineButtonDown());
    // Every viewer's button shares the text view's state.
    for (TFrameId id : kInitOrder)
        if (IsViewerFrame(id))
            if (QAbstractButton* b = Frame(id)->MaxButton()) b->setChecked(layout_.ViewerButtonsDown());
}

// The current heights are recorded before layout_ switches mode, so it can restore the split from
// them.
void TMain::ViewerMaximise(bool fromOutline) {
    layout_.clientHeight = centralWidget()->height();
    layout_.rightPaneHeight = rightSplitter_->height();
    layout_.ViewerMaximise(fromOutline);
    ApplyLayout();
    // Switching mode may hide or show the viewers, so the listeners are told which viewer is now
    // visible.
    TellViewerShown();
    dispatcher_.ValidateMenu(0);
}

// Only mode 2, the viewers maximised, is left; it goes through ViewerMaximise as the outline's
// button would.
void TMain::LeaveViewerMaximised() {
    if (layout_.mode != 2) return;
    ViewerMaximise(true);
}

// Reached from eventFilter whenever the right-hand splitter is resized.
void TMain::FormResize() {
    layout_.FormResize(rightSplitter_->height());
    layout_.clientHeight = centralWidget()->height();
    ApplyLayout();
}

void TMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    // Menus are kept by name so rows can attach to a top menu or to a submenu made by an earlier
    // row.
    std::map<std::string_view, QMenu*> menus;
    for (const TTopMenu& top : MainMenus()) {
        QMenu* menu = bar->addMenu(QString::fromUtf8(top.caption.data(), qsizetype(top.caption.size())));
        menu->setObjectName(QString::fromUtf8(top.name.data(), qsizetype(top.name.size())));
        menu->setProperty("tag", top.tag);
        if (top.hidden) menu->menuAction()->setVisible(false);
        // The build menu's title shows the stored build from the start, before any refresh.
        if (top.name == "TrainzBuildMenu")
            menu->setTitle(QString::fromStdString(TrainzBuildMenuCaption(ReadSetting(state_.Settings(), keys::Build))));
        // DoMenuValidation: the group's states are brought up to date as the menu opens.
        const int tag = top.tag;
        // Menus with tag 0 are not validated when opened.
        if (tag != 0) connect(menu, &QMenu::aboutToShow, this, [this, tag] { dispatcher_.ValidateMenu(tag); });
        menus[top.name] = menu;
    }
    for (const TMenuRow& row : MainMenuRows()) {
        // A row whose parent or top menu has not been made yet finds a null entry in the map and
        // is skipped, so a submenu row must come before the rows inside it.
        QMenu* menu = menus[row.parent.empty() ? row.topMenu : row.parent];
        if (!menu) continue;
        if (row.flags & mfSeparatorBefore) menu->addSeparator();
        const QString caption = QString::fromUtf8(row.caption.data(), qsizetype(row.caption.size()));
        if (row.flags & mfSubMenu) {
            QMenu* sub = menu->addMenu(caption);
            sub->setObjectName(QString::fromUtf8(row.name.data(), qsizetype(row.name.size())));
            // The submenu's action carries the same name, so MenuItem and ApplyMenuStates can find
            // it.
            sub->menuAction()->setObjectName(sub->objectName());
            menus[row.name] = sub;
            continue;
        }
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromUtf8(row.name.data(), qsizetype(row.name.size())));
        action->setProperty("tag", row.number);
        // Items under mCreateNewImage keep their caption as data, used as the image's file name.
        if (row.parent == "mCreateNewImage") action->setData(caption);  // the image's file name
        if (row.flags & mfHidden) action->setVisible(false);
        if (row.flags & mfCheckable) action->setCheckable(true);
        if (!row.shortcut.empty()) action->setShortcut(QKeySequence(QString::fromUtf8(row.shortcut.data())));
        const int number = row.number;
        // The action's text at the moment it is triggered is passed on, which may differ from the
        // table's caption once ApplyMenuStates has changed it.
        connect(action, &QAction::triggered, this,
                [this, number, action] { dispatcher_.DoMenuCommand(number, action->text().toStdString()); });
    }
    // The tooltip item starts checked to match the stored setting.
    if (QAction* tips = MenuItem("mTooltips")) tips->setChecked(tooltips_->enabled);
}

// Every panel but the last is centred at a fixed width; the last is left-aligned and takes all
// remaining width.
void TMain::BuildStatusBar() {
    auto* row = new QWidget(this);
    row->setObjectName("StatusBar");
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        auto* label = new QLabel(row);
        label->setObjectName(QString("Panel%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(i + 1 < panels_.size() ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
        label->setMinimumWidth(kPanelDesignWidths[i]);
        if (i + 1 < panels_.size()) label->setFixedWidth(kPanelDesignWidths[i]);
        layout->addWidget(label, i + 1 < panels_.size() ? 0 : 1);
        panels_[i] = label;
    }
    statusBar()->addWidget(row, 1);
}

void TMain::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

// A panel number out of range is ignored.
void TMain::SetPanelText(int panel, const std::string& text) {
    if (panel < 0 || panel >= static_cast<int>(panels_.size())) return;
    panels_[static_cast<std::size_t>(panel)]->setText(QString::fromStdString(text));
    // Every panel but the last fits its text.
    for (std::size_t i = 0; i + 1 < panels_.size(); ++i) {
        QLabel* label = panels_[i];
        // Each panel is its text's width plus 10, at least 50: text 73 pixels wide gives a panel
        // of 83.
        const int width = label->fontMetrics().horizontalAdvance(label->text()) + 10;
        label->setFixedWidth(std::max(width, 50));
    }
}

// Finds a menu by object name anywhere under the menu bar, submenus included.
QMenu* TMain::TopMenu(const QString& name) const { return menuBar()->findChild<QMenu*>(name); }

// Linear search over every action under the menu bar; the first one with that object name wins.
QAction* TMain::MenuItem(const QString& name) const {
    for (QAction* action : menuBar()->findChildren<QAction*>())
        if (action->objectName() == name) return action;
    return nullptr;
}

// Each field of a state is optional, and only those set are applied. A name with no action is
// tried as a top menu, whose menu action then takes the state; a name matching neither is skipped.
void TMain::ApplyMenuStates(const std::vector<TMenuItemState>& states) {
    for (const TMenuItemState& s : states) {
        const QString name = QString::fromStdString(s.name);
        QAction* action = MenuItem(name);
        if (!action)
            if (QMenu* menu = TopMenu(name)) action = menu->menuAction();
        if (!action) continue;
        if (s.visible) action->setVisible(*s.visible);
        if (s.enabled) action->setEnabled(*s.enabled);
        if (s.checked) action->setChecked(*s.checked);
        if (s.caption) action->setText(QString::fromStdString(*s.caption));
    }
}

bool TMain::HintsShown() const { return tooltips_->enabled; }

void TMain::SetActiveViewer(TFrameId id) {
    activeViewer_ = id;
    viewerStack_->setCurrentWidget(Frame(id)->Widget());
    TellViewerShown();
}

// With the outline maximised (mode 1) no viewer is visible, so the listeners get no viewer at all.
void TMain::TellViewerShown() {
    const std::optional<TFrameId> shown = layout_.mode == 1 ? std::nullopt : activeViewer_;
    for (const auto& hook : ViewerShownHooks) hook(shown);
}

QWidget* TMain::ViewerInFront() const { return viewerStack_->currentWidget(); }

// Frames whose widget is not a TFramePanel give an invalid colour.
QColor TMain::FrameBorderColour(TFrameId id) const {
    auto* panel = dynamic_cast<TFramePanel*>(Frame(id)->Widget());
    return panel ? panel->BorderColour() : QColor();
}

QColor TMain::ViewerPanelBorderColour() const { return viewerPanel_->BorderColour(); }

// A second registration for the same choice replaces the first.
void TMain::RegisterViewerBranch(TViewerChoice choice, std::function<void(const std::string&)> show) {
    viewerBranches_[choice] = std::move(show);
}

void TMain::UndefinedCallback(int code) {
    state_.Messages->ShowMessage("Callback Command Undefined: " + std::to_string(code));
}

// Stops at the first frame that refuses; frames after it are not asked.
bool TMain::AskToSave(std::initializer_list<TFrameId> ids) {
    for (TFrameId id : ids)
        if (!Frame(id)->QuerySave()) return false;
    return true;
}

void TMain::RegisterRows() {
    TDispatcher& d = dispatcher_;
    d.Status = this;
    d.OnLoadFolder = [this](const std::string& folder) { LoadFolder(folder); };
    // Before every command the outline's alert is closed, and rows flagged mfLeavesMaximised leave
    // the maximised viewers, but only when the dispatcher has a command for that number.
    d.OnBeforeCommand = [this](int number) {
        Frame(TFrameId::Outline)->Alert()->Close();
        const TMenuRow* row = FindMenuRow(number);
        if (row && (row->flags & mfLeavesMaximised) && dispatcher_.HasCommand(number)) LeaveViewerMaximised();
    };

    // Callbacks of this window; the others belong to the parts that perform them.
    d.RegisterCallback(ccNoAsset, [this](const std::string&) {
        // Each frame in kClearAllOrder is cleared after the listed frames are asked to save.
        AskToSave({TFrameId::Text, TFrameId::Image, TFrameId::Outline});
        for (TFrameId id : kClearAllOrder) Frame(id)->Clear();
    });
    d.RegisterCallback(ccSaveFile, [this](const std::string& text) { SaveCurrentFile(text); });
    d.RegisterCallback(ccBackupFile, [this](const std::string& text) {
        if (std::string error = BackupFile(state_, text); !error.empty()) state_.Messages->ShowMessage(error, "", MessageKind::Error);
    });
    d.RegisterCallback(ccBackupAsset, [this](const std::string& text) {
        if (std::string error = BackupFolder(state_, text); !error.empty()) state_.Messages->ShowMessage(error, "", MessageKind::Error);
    });
    d.RegisterCallback(ccAlert, [this](const std::string& text) { Frame(TFrameId::Outline)->Alert()->ShowAlert(text, true, 0); });
    d.RegisterCallback(ccShowFile, [this](const std::string& text) { ShowFile(text); });
    d.RegisterCallback(ccShowText, [this](const std::string& text) {
        // A refused save leaves everything as it was.
        if (!AskToSave({TFrameId::Text, TFrameId::TextureDescriptor, TFrameId::LevelOfDetail, TFrameId::Image})) return;
        text_->Clear();
        viewerStack_->setCurrentWidget(text_->Widget());
        // The text view is brought to the front without becoming the active viewer, so
        // viewer-based keys and focus rules skip it.
        activeViewer_.reset();  // no viewer is marked active
        if (text.empty())
            text_->Alert()->Close();
        else
            text_->Alert()->ShowAlert(text, true, 1);
    });
    d.RegisterCallback(ccHighlight, [this](const std::string& text) { Highlight(text); });
    d.RegisterCallback(ccCloseAlert, [this](const std::string&) { Frame(TFrameId::Outline)->Alert()->Close(); });
    d.RegisterCallback(ccLock, [this](const std::string& text) { LockFrames(text); });

    // Commands of this window.
    d.RegisterCommand(1008, [this](const std::string&) { close(); });
    d.RegisterCommand(1011, [this](const std::string&) { text_->SaveAs(); });
    d.RegisterCommand(1501, [this](const std::string&) {
        // The help file is the program file with its extension changed to .chm.
        const std::string help = ChangeFileExt(state_.ProgramFile, ".chm");
        if (!state_.Runner->OpenWithDefault(help))
            state_.Messages->ShowMessage("Unable to open the help file " + help, "", MessageKind::Warning);
    });
    d.RegisterCommand(1502, [this](const std::string&) {
        // The toggle is written to settings and flushed at once, not only at close.
        tooltips_->enabled = !tooltips_->enabled;
        if (QAction* tips = MenuItem("mTooltips")) tips->setChecked(tooltips_->enabled);
        WriteSettingBool(state_.Settings(), keys::Tooltips, tooltips_->enabled);
        if (std::string error = state_.Settings().UpdateFile(); !error.empty())
            state_.Messages->ShowMessage(error, "", MessageKind::Error);
    });
    // Without a viewer window this command does nothing.
    d.RegisterCommand(1504, [this](const std::string&) {
        if (viewer_)
            viewer_->ShowFile("Kelvarn Release Notes", "Close", NativePath(ExpandMacros(state_, "%bin%\\Release Notes.txt")));
    });
    d.RegisterCommand(1712, [this](const std::string&) {
        const std::string log = NativePath(LogFileName(state_));
        // The viewer shows the log with an extra "Clear" button.
        if (viewer_) viewer_->ShowFile("Kelvarn Log: " + ExtractFileName(log), "Close", log, "", "Clear");
    });
    d.RegisterCommand(1714, [this](const std::string&) {
        if (std::string error = ClearLog(state_); !error.empty()) state_.Messages->ShowMessage(error, "", MessageKind::Error);
    });
}

// The decision of what to play, save, show or stop is taken by PlanShowFile from the facts
// gathered here; this method only carries the plan out, in that order.
void TMain::ShowFile(const std::string& path) {
    Frame(TFrameId::FileList)->Alert()->Close();
    TShowFileInputs in;
    in.path = path;
    in.layoutMode = layout_.mode;
    in.autoplay = ReadSettingBool(state_.Settings(), keys::Autoplay);
    if (activeViewer_) {
        const TFrameId a = *activeViewer_;
        // These four views show a file of their own; only they report one as shown.
        in.activeIsFileViewer = a == TFrameId::Text || a == TFrameId::TextureDescriptor ||
                                a == TFrameId::LevelOfDetail || a == TFrameId::Image;
        if (in.activeIsFileViewer) in.activeShownFile = static_cast<IViewerFrame*>(Frame(a))->ShownFile();
    }
    in.currentAssetFile = state_.AssetPathFile();
    in.fileExists = FileExists(path);
    const TShowFilePlan plan = PlanShowFile(in);
    if (plan.play) {
        // A plan that plays a file with no PlayFile handler set reports the callback as undefined
        // and stops there.
        if (!PlayFile) return UndefinedCallback(ccShowFile);
        PlayFile(path);
    }
    if (plan.askToSave && !AskToSave({TFrameId::Text, TFrameId::TextureDescriptor, TFrameId::LevelOfDetail, TFrameId::Image}))
        return;
    if (!plan.alert.empty()) Frame(TFrameId::Outline)->Alert()->ShowAlert(plan.alert, true, 1);
    // A stop comes after any alert, so the user still sees why nothing opened.
    if (plan.stop) return;

    TAlert* fileAlert = Frame(TFrameId::FileList)->Alert();
    switch (plan.viewer) {
        case TViewerChoice::Text:
            if (std::string message = text_->LoadTextFile(path, 3, true, false); !message.empty())
                text_->Alert()->ShowAlert(message, true, 1);
            return;
        case TViewerChoice::TrainzMesh:
            fileAlert->ShowAlert("trainzmesh viewer not available yet", true, 1);
            return;
        case TViewerChoice::AudioOnly:
            return;
        case TViewerChoice::None:
            fileAlert->ShowAlert("No viewer available", true, 1);
            return;
        default:
            break;
    }
    // Viewers not handled above must be registered with RegisterViewerBranch; a missing one is
    // reported as an undefined callback.
    const auto branch = viewerBranches_.find(plan.viewer);
    if (branch == viewerBranches_.end()) return UndefinedCallback(ccShowFile);
    branch->second(path);
}

void TMain::SaveCurrentFile(const std::string& name) {
    auto save = [this](TFrameId id, const std::string& file) {
        if (std::string error = static_cast<IViewerFrame*>(Frame(id))->SaveFile(file); !error.empty())
            state_.Messages->ShowMessage(error, "", MessageKind::Error);
    };
    // The descriptor, level-of-detail and image views each save the file they show, whatever name
    // is passed.
    switch (SaveTargetFor(name)) {
        case TSaveTarget::TextureDescriptor:
            save(TFrameId::TextureDescriptor, static_cast<IViewerFrame*>(Frame(TFrameId::TextureDescriptor))->ShownFile());
            break;
        case TSaveTarget::LevelOfDetail:
            save(TFrameId::LevelOfDetail, static_cast<IViewerFrame*>(Frame(TFrameId::LevelOfDetail))->ShownFile());
            break;
        case TSaveTarget::Text: {
            // Only the text view's own file, and only with changes: its text never goes into another file.
            auto* text = static_cast<IViewerFrame*>(Frame(TFrameId::Text));
            // Paths are compared in native form, so two spellings of the same file still match.
            if (!text->ShownFile().empty() && NativePath(text->ShownFile()) == NativePath(name) && text->Modified())
                save(TFrameId::Text, text->ShownFile());
            break;
        }
        case TSaveTarget::Image:
            save(TFrameId::Image, static_cast<IViewerFrame*>(Frame(TFrameId::Image))->ShownFile());
            break;
        // Any other file cannot be saved from here, and the user is told so.
        case TSaveTarget::None:
            state_.Messages->ShowMessage("Cannot Save this File: " + name);
            break;
    }
}

// A lock request disables the three left and outline panes; any other text re-enables them.
void TMain::LockFrames(const std::string& text) {
    const bool enabled = !LockRequested(text);
    for (TFrameId id : {TFrameId::AssetList, TFrameId::FileList, TFrameId::Outline}) Frame(id)->Widget()->setEnabled(enabled);
}

// Frames and then the font hooks get the window's font, in init order.
void TMain::ApplyFormFont() {
    for (TFrameId id : kInitOrder) Frame(id)->ApplyFont(font());
    for (const auto& hook : FontHooks) hook(font());
}

// The viewer panel always loses its highlight here; of the three panes only the one named gets the
// highlight colour, and an unmatched name leaves none highlighted.
void TMain::Highlight(const std::string& frameName) {
    viewerPanel_->SetPanelBorder(state_.BorderWidth, ButtonFace());
    for (TFrameId id : {TFrameId::AssetList, TFrameId::FileList, TFrameId::Outline}) {
        IFrame* frame = Frame(id);
        const bool named = frameName == FrameName(id);
        frame->SetBorder(state_.BorderWidth, named ? ToQColor(state_.HighlightColour) : ButtonFace());
        // With mouse tracking on, highlighting a pane also gives its main control the focus.
        if (named && ReadSettingBool(state_.Settings(), keys::MouseTrack)) frame->MainControl()->setFocus();
    }
}

void TMain::HighlightViewerPanel() {
    for (TFrameId id : {TFrameId::AssetList, TFrameId::FileList, TFrameId::Outline})
        Frame(id)->SetBorder(state_.BorderWidth, ButtonFace());
    viewerPanel_->SetPanelBorder(state_.BorderWidth, ToQColor(state_.HighlightColour));
    // The viewer panel is highlighted even with no active viewer, but then nothing takes the
    // focus.
    if (ReadSettingBool(state_.Settings(), keys::MouseTrack) && activeViewer_)
        Frame(*activeViewer_)->MainControl()->setFocus();
}

// Returns true only when the key is handled here and must not reach the focused control.
bool TMain::HandleKey(int key, Qt::KeyboardModifiers modifiers, QWidget* focus) {
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (key == Qt::Key_Escape && !ctrl) {
        // An unset EditorBusy counts as not busy.
        const TEscapeFlags flags = EscapeFlags(EditorBusy && EditorBusy(), Frame(TFrameId::Outline)->Busy());
        if (flags.programCancel) state_.AbortRequested = true;
        if (flags.outlineCancel) Frame(TFrameId::Outline)->Cancel();
        if (flags.scanCancel) Frame(TFrameId::AssetList)->Cancel();
        if (flags.scriptAbort && AbortScripts) AbortScripts();
        return false;  // Esc also reaches the focused control (a dialog closes, an edit cancels)
    }
    // F5 to F8 are passed as 5 to 8, since Qt numbers its function keys in sequence: F6 gives 6.
    if (!ctrl && key >= Qt::Key_F5 && key <= Qt::Key_F8) {
        QWidget* target = nullptr;
        switch (FocusKeyTarget(key - Qt::Key_F1 + 1, layout_.mode)) {
            case TFocusTarget::AssetList: target = Frame(TFrameId::AssetList)->MainControl(); break;
            case TFocusTarget::FileList: target = Frame(TFrameId::FileList)->MainControl(); break;
            case TFocusTarget::Outline: target = Frame(TFrameId::Outline)->MainControl(); break;
            case TFocusTarget::ActiveViewer:
                if (activeViewer_) target = Frame(*activeViewer_)->MainControl();
                break;
            case TFocusTarget::None: break;
        }
        if (target) target->setFocus(Qt::ShortcutFocusReason);
        // The key is consumed only when a pane took the focus.
        return target != nullptr;
    }
    // Ctrl+O is consumed only while the viewer window is in save mode.
    if (ctrl && key == Qt::Key_O) return viewer_ && viewer_->SaveMode();
    if (ctrl && key == Qt::Key_S) {
        TFocusKind kind = TFocusKind::Other;
        auto inside = [this, focus](TFrameId id) {
            QWidget* control = Frame(id)->MainControl();
            return focus && control && (focus == control || control->isAncestorOf(focus));
        };
        // The text view is tested first, then the outline, then the image view; focus in none of
        // them counts as other.
        if (inside(TFrameId::Text)) kind = TFocusKind::TextMemo;
        else if (inside(TFrameId::Outline)) kind = TFocusKind::OutlineTree;
        else if (inside(TFrameId::Image)) kind = TFocusKind::ImageView;
        auto saveShown = [this](TFrameId id) {
            auto* viewer = static_cast<IViewerFrame*>(Frame(id));
            if (std::string error = viewer->SaveFile(viewer->ShownFile()); !error.empty())
                state_.Messages->ShowMessage(error, "", MessageKind::Error);
        };
        // Without an active viewer no viewer rule matches (the asset list stands for "none").
        switch (CtrlSTarget(kind, activeViewer_.value_or(TFrameId::AssetList))) {
            case TCtrlSTarget::TextView: saveShown(TFrameId::Text); return true;
            case TCtrlSTarget::TextureDescriptor: saveShown(TFrameId::TextureDescriptor); return true;
            case TCtrlSTarget::LevelOfDetail: saveShown(TFrameId::LevelOfDetail); return true;
            case TCtrlSTarget::Outline:
                if (SaveOutlineConfig) SaveOutlineConfig();
                return true;
            case TCtrlSTarget::ImageQuickSave: saveShown(TFrameId::Image); return true;
            // No matching rule lets Ctrl+S go on to the focused control.
            case TCtrlSTarget::None: return false;
        }
    }
    return false;
}

// Watches the right-hand splitter, the viewer panel and, through the application-wide install,
// every other object.
bool TMain::eventFilter(QObject* watched, QEvent* event) {
    // A resize is only observed: the splitter still gets the event.
    if (watched == rightSplitter_ && event->type() == QEvent::Resize) {
        FormResize();
        return false;
    }
    if (watched == viewerPanel_) {
        if (event->type() == QEvent::Enter) HighlightViewerPanel();
        // Leaving the viewer panel only resets the cursor; the highlight stays until another pane
        // takes it.
        if (event->type() == QEvent::Leave) unsetCursor();
        return false;
    }
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        QWidget* focus = QApplication::focusWidget();
        auto* widget = qobject_cast<QWidget*>(watched);
        // A key event goes to one control first, then up to its parents while they ignore it.
        const bool first = widget && !(focus && widget != focus && widget->isAncestorOf(focus));
        const bool here = widget && widget->window() == this;
        if (first && event->type() == QEvent::KeyRelease && here) {
            // The release of a key that closed a dialog would make the control beneath act again
            // (and show the same dialog again).
            if (keysDown_.erase(key->key()) == 0) return true;
        } else if (first && event->type() == QEvent::KeyPress) {
            // Presses are remembered only for this window; a press in any other window forgets
            // them all.
            if (here)
                keysDown_.insert(key->key());
            else
                keysDown_.clear();  // another window has the keyboard now
        }
        // The form sees keys before the control (KeyPreview); act once, on the first delivery.
        if (event->type() == QEvent::KeyPress && isActiveWindow() && (watched == focus || (!focus && watched == this)))
            if (HandleKey(key->key(), key->modifiers(), focus)) return true;
    }
    // Each menu shown follows the tooltip setting at that moment.
    if (event->type() == QEvent::Show && tooltips_)
        if (auto* menu = qobject_cast<QMenu*>(watched)) menu->setToolTipsVisible(tooltips_->enabled);
    return QMainWindow::eventFilter(watched, event);
}

// Runs its work only on the first show.
void TMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    // The frame is fitted only if nothing has resized the window since BuildLayout set its bounds.
    if (geometry() == property("fittedGeometry").toRect()) FitFrameToScreen(*this);
    FormShow();
}

void TMain::FormShow() {
    if (shown_) return;
    shown_ = true;
    // The bus is pointed at the dispatcher before any frame is initialised with it, so frames may
    // send commands from Init.
    state_.CommandTarget = &bus_;
    bus_.SetReceiver(&dispatcher_);
    for (TFrameId id : kInitOrder) Frame(id)->Init(&bus_);
    ApplyFormFont();
    for (const auto& hook : ShowHooks) hook();

    // The command line: "-CMP" and a folder, or a folder; a relative one is taken in the folder the
    // program was started in.
    auto* assets = static_cast<IAssetListFrame*>(Frame(TFrameId::AssetList));
    const std::string first = arguments_.size() > 0 ? arguments_[0] : std::string();
    const std::string second = arguments_.size() > 1 ? arguments_[1] : std::string();
    const std::string startFolder = CurrentFolderPath();  // its name's bytes: it may be no UTF-8
    // "-CMP" with an empty or blank second argument loads nothing.
    if (first == "-CMP") {
        if (!Trim(second).empty()) LoadFolder(CommandLineFolder(second, startFolder));
    } else if (!first.empty()) {
        LoadFolder(CommandLineFolder(first, startFolder));
    }

    // An unset LoadHomeFolders counts as no home folders.
    const int homes = LoadHomeFolders ? LoadHomeFolders() : 0;
    const std::string introduction = NativePath(ExpandMacros(state_, "%bin%\\introduction.txt"));
    // The introduction shows only when no home folder loaded and the asset list is still empty.
    if (homes == 0 && assets->EntryCount() == 0 && FileExists(introduction))
        text_->LoadTextFile(introduction, 3, false, true);
    // "Init" is passed once, after folders are loaded.
    if (RefreshTrainzBuild) RefreshTrainzBuild("Init");
    CleanOldBackups(state_);
}

void TMain::LoadFolder(const std::string& folder) {
    // A folder typed wrong on a command line would otherwise load nothing without a word. One the user
    // may not reach, because a folder above it is closed to them, is not called missing.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(FsPath(folder), ec);
    // Only these two errors mean the folder is missing; an error such as access denied falls
    // through to the read test below.
    const bool missing = ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory;
    // A path that exists but is not a folder is reported as not found too.
    if (missing || (!ec && !std::filesystem::is_directory(status))) {
        state_.Messages->ShowMessage("Folder not found: " + ShownPath(folder), "", MessageKind::Warning);
        return;
    }
    // Nor would one the user may not read.
    std::filesystem::directory_iterator listing(FsPath(folder), ec);
    if (ec) {
        state_.Messages->ShowMessage("Unable to read the folder " + ShownPath(folder) + ": " + ec.message(), "", MessageKind::Warning);
        return;
    }
    static_cast<IAssetListFrame*>(Frame(TFrameId::AssetList))->AddDirectory(folder);
}

// The base class handles the event first; these reactions follow it.
bool TMain::event(QEvent* event) {
    const bool result = QMainWindow::event(event);
    if (event->type() == QEvent::LayoutRequest) KeepMinimumOnScreen();
    // Losing activation forgets held keys, as the other window will receive their releases.
    if (event->type() == QEvent::WindowDeactivate) keysDown_.clear();
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return result;
}

void TMain::FormActivate() {
    // A dialog opened from here re-activates the window when it closes: no second round meanwhile.
    if (activating_ || !shown_) return;
    activating_ = true;
    for (const auto& hook : ActivateHooks) hook();
    // An unset CheckSetup counts as set up, and the dialog opens only when the check fails.
    if (!setupShown_ && CheckSetup && !CheckSetup()) {
        setupShown_ = true;  // at most once a run; the Options menu still opens the dialog
        if (ShowSetupDialog) ShowSetupDialog();
    }
    activating_ = false;
}

// Frames are asked in kCloseQueryOrder; the first refusal stops the rest from being asked.
bool TMain::FormCloseQuery() {
    bool canClose = true;
    for (TFrameId id : kCloseQueryOrder) {
        if (!canClose) break;
        canClose = Frame(id)->CloseQuery();
    }
    dispatcher_.Closing = canClose;
    return canClose;
}

TLayoutSettings TMain::CurrentLayout() const {
    TLayoutSettings layout;
    // normalGeometry gives the un-maximised bounds, so a window closed maximised is stored at its
    // restored size.
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    layout.top = g.top();
    layout.left = g.left();
    layout.width = g.width();
    layout.height = g.height();
    layout.assetWidth = mainSplitter_->sizes().value(0);
    layout.assetHeight = leftSplitter_->sizes().value(0);
    // Outside split mode the splitter shows a maximised pane, so the remembered split is stored
    // instead.
    layout.outlineHeight = layout_.mode == 0 ? rightSplitter_->sizes().value(0) : layout_.outlineHeight;
    layout.mode = layout_.mode;
    return layout;
}

void TMain::FormClose() {
    for (TFrameId id : kCloseOrder) Frame(id)->Close();
    for (const auto& hook : CloseHooks) hook();
    TMemIni& ini = state_.Settings();
    // The layout is stored only when the Restore setting is on.
    if (ReadSettingBool(ini, keys::Restore)) WriteLayoutSettings(ini, CurrentLayout());
    // Always flushed: settings written since the last flush (colour history, view options) are kept
    // even when the layout is not.
    if (std::string error = ini.UpdateFile(); !error.empty() && !ini.FileName().empty())
        state_.Messages->ShowMessage(error, "", MessageKind::Error);
}

// A refusal from any frame keeps the window open, and nothing is saved.
void TMain::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    // The viewer window closes with the main window.
    if (viewer_) viewer_->close();
    event->accept();
}

}  // namespace kelvarn
