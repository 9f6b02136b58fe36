/*
 * Adds user-defined items to the Help, Tools and custom top menus and fills the script menu from a
 * scripts folder and the embedded script list. The constructor wires these rebuilds to the
 * window's show hooks, to a dispatcher callback, and to command 1600 and its menu validator. Each
 * added action carries a mark property, userItem or scriptItem. A rebuild first removes everything
 * with that mark and then adds the items again, so designed items without the mark survive. User
 * items run through a settings lookup and RunTool, while script items go back to the dispatcher as
 * commands 1610, 1611 or 1612 with the script name.
 */
#include "shell/ui/UserMenus.h"

#include <QAction>
#include <QMenu>

#include "shell/AccessKeys.h"
#include "shell/Macros.h"
#include "shell/MainMenuTable.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/ScriptMenu.h"
#include "shell/UserMenus.h"
#include "shell/ui/MainWindow.h"

namespace kelvarn {

namespace {

// The marks of added items, by which a rebuild finds them.
constexpr const char* kUserItem = "userItem";
constexpr const char* kScriptItem = "scriptItem";

QString ToQ(const std::string& text) { return QString::fromStdString(text); }

// A name shown as it is: "&" is a character of a file name, not an accelerator mark.
QString Literal(const std::string& text) { return ToQ(text).replace('&', "&&"); }

// Removes the items that carry `mark`. They go later, not now: one of them may be the item whose
// click is still running (a script that opened this menu again).
void RemoveMarked(QMenu* menu, const char* mark) {
    if (!menu) return;
    // actions() hands back a list of its own, so removing actions from the menu inside this loop
    // does not upset the iteration.
    for (QAction* action : menu->actions()) {
        if (!action->property(mark).toBool()) continue;
        menu->removeAction(action);
        // A submenu owned by this menu is deleted along with its menu action. An action owned
        // elsewhere is only taken out of this menu and is not deleted.
        if (QMenu* sub = action->menu(); sub && sub->parent() == menu)
            sub->deleteLater();
        else if (action->parent() == menu)
            action->deleteLater();
    }
}

// As shown: a menu that was open has its items' access keys marked in their captions.
bool HasItemCaptioned(const QMenu* menu, const QString& caption) {
    // Both sides go through ShownCaption, so a caption matches an existing item whether or not
    // access-key marks were written into either of them.
    const std::string shown = ShownCaption(caption.toStdString());
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && ShownCaption(action->text().toStdString()) == shown) return true;
    return false;
}

}  // namespace

// Parented to the main window, which deletes this object when the window goes.
TUserMenus::TUserMenus(TMain& main, TProgramState& state) : QObject(&main), main_(main), state_(state) {
    TDispatcher& d = main.Dispatcher();
    main.ShowHooks.push_back([this] { BuildUserMenus(); });
    d.RegisterCallback(ccRebuildMenus, [this](const std::string&) { BuildUserMenus(); });
    d.RegisterCallback(ccOpenLink, [this](const std::string& caption) { OpenLink(caption); });
    // Running command 1600 and validating menu group 1600 both rebuild the script menu, so it
    // reflects the folder each time the group is checked.
    d.RegisterCommand(1600, [this](const std::string&) { BuildScriptMenu(); });
    d.AddMenuValidator([this](int group) {
        if (group == 1600) BuildScriptMenu();
    });
}

void TUserMenus::AddUserItems(QMenu* menu, const TUserMenu& source) {
    for (const TUserMenuItem& item : source.items) {
        if (item.separator) {
            menu->addSeparator()->setProperty(kUserItem, true);
            continue;
        }
        const QString caption = ToQ(item.caption);
        // The first item with a given shown caption wins. A later user item with the same caption
        // is skipped, whether the earlier one is designed or was added earlier in this pass.
        if (HasItemCaptioned(menu, caption)) continue;
        QAction* action = menu->addAction(caption);
        action->setProperty(kUserItem, true);
        action->setProperty("tag", item.tag);
        // UserMenuExecute looks up the tool line under this object name. For the Documents submenu
        // it is "Documents", set just before this method is called.
        action->setProperty("parentMenu", menu->objectName());
        connect(action, &QAction::triggered, this, [this, action] { UserMenuExecute(action); });
    }
}

void TUserMenus::BuildUserMenus() {
    std::string flushError;
    const TUserMenuModel model = ReadUserMenus(state_.Settings(), &flushError);
    // The error is reported, but the menus are still built from whatever model was read.
    if (!flushError.empty()) state_.Messages->ShowMessage(flushError, "", MessageKind::Error);

    QMenu* help = main_.TopMenu("HelpMainMenu");
    QMenu* tools = main_.TopMenu("ToolsMainMenu");
    // Old user items go first. The Documents submenu goes with them, because its menu action
    // carries the mark.
    RemoveMarked(help, kUserItem);
    RemoveMarked(tools, kUserItem);
    // A line sets the user's items apart from the designed ones.
    auto separate = [](QMenu* menu) { menu->addSeparator()->setProperty(kUserItem, true); };
    // The dividing separator is added only when items will follow it. For Help that means
    // Documents or help items.
    if (tools && !model.tools.items.empty()) separate(tools);
    if (help && (!model.documents.items.empty() || !model.help.items.empty())) separate(help);
    if (help && !model.documents.items.empty()) {
        QMenu* documents = help->addMenu("Documents");
        documents->setObjectName("Documents");
        documents->menuAction()->setProperty(kUserItem, true);
        AddUserItems(documents, model.documents);
    }
    if (tools) AddUserItems(tools, model.tools);
    if (help) AddUserItems(help, model.help);
    for (const TUserMenu& custom : model.custom) {
        QMenu* menu = main_.TopMenu(ToQ(custom.section));
        if (!menu) continue;
        // Every action of a custom menu, designed or not, is marked and removed, so the whole menu
        // comes from the model. A menu whose model entry is not visible stays hidden and empty.
        menu->menuAction()->setVisible(false);
        for (QAction* action : menu->actions()) action->setProperty(kUserItem, true);
        RemoveMarked(menu, kUserItem);
        if (!custom.visible) continue;
        menu->setTitle(ToQ(custom.caption));
        menu->menuAction()->setVisible(true);
        AddUserItems(menu, custom);
    }
}

void TUserMenus::UserMenuExecute(QAction* item) {
    const int tag = item->property("tag").toInt();
    const std::string parent = item->property("parentMenu").toString().toStdString();
    const std::optional<std::string> toolLine = UserMenuToolLine(state_.Settings(), parent, tag);
    // Nothing runs when the settings hold no tool line for this section and tag, or when RunTool
    // is unset.
    if (toolLine && RunTool) RunTool(item->text().toStdString(), *toolLine);
}

void TUserMenus::OpenLink(const std::string& caption) {
    // Same path as a menu click, but the tool line is found by caption alone.
    if (const std::optional<std::string> toolLine = FindLink(state_.Settings(), caption); toolLine && RunTool)
        RunTool(caption, *toolLine);
}

void TUserMenus::BuildScriptMenu() {
    QMenu* menu = main_.TopMenu("ScriptMainMenu");
    if (!menu) return;
    // Removing the old script items first means the captions gathered below are only the designed
    // items.
    RemoveMarked(menu, kScriptItem);
    std::vector<std::string> designed;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator()) designed.push_back(StripAccelerators(action->text().toStdString()));
    const std::string folder = NativePath(ExpandMacros(state_, "%scripts%"));
    const TScriptMenuModel model =
        ReadScriptMenu(folder, EmbeddedScripts ? EmbeddedScripts() : std::vector<std::string>{}, designed);

    // The name travels in data(): the caption shows "&" doubled and is never read back.
    auto addItem = [this](QMenu* into, const TScriptMenuItem& item, int tag) {
        QAction* action = into->addAction(Literal(item.caption));
        action->setProperty(kScriptItem, true);
        action->setProperty("tag", tag);
        action->setData(ToQ(item.name));
        connect(action, &QAction::triggered, this, [this, action, tag] {
            main_.Dispatcher().ExecuteMenuCommand(tag, action->data().toString().toStdString());
        });
    };
    auto addSeparator = [menu] { menu->addSeparator()->setProperty(kScriptItem, true); };
    // There is a separator before the scripts only when there is something to add, and one between
    // loose scripts and folders only when both exist.
    if (!model.scripts.empty() || !model.folders.empty()) addSeparator();
    // Loose scripts use tag 1610, folder scripts 1612 and embedded scripts 1611. The tag goes to
    // ExecuteMenuCommand with the item's name.
    for (const TScriptMenuItem& item : model.scripts) addItem(menu, item, 1610);
    if (!model.scripts.empty() && !model.folders.empty()) addSeparator();
    for (const TScriptSubMenu& folder : model.folders) {
        QMenu* sub = menu->addMenu(Literal(folder.caption));
        sub->menuAction()->setProperty(kScriptItem, true);
        for (const TScriptMenuItem& item : folder.items) addItem(sub, item, 1612);
    }

    // Every action of the embedded submenu is marked and cleared, then the submenu is refilled. It
    // is hidden when no embedded scripts exist.
    if (QMenu* embedded = menu->findChild<QMenu*>("mRunEmbedded", Qt::FindDirectChildrenOnly)) {
        for (QAction* action : embedded->actions()) action->setProperty(kScriptItem, true);
        RemoveMarked(embedded, kScriptItem);
        for (const TScriptMenuItem& item : model.embedded) addItem(embedded, item, 1611);
        embedded->menuAction()->setVisible(!model.embedded.empty());
    }
}

// The object is owned by the main window through its QObject parent, so the caller gets a
// reference and never deletes it.
TUserMenus& ConnectUserMenus(TMain& main, TProgramState& state) { return *new TUserMenus(main, state); }

}  // namespace kelvarn
