// The settings dialog on a settings file in a temporary program folder: what each control writes and
// when it reaches the disc, what OK writes, and what Cancel puts back.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include "shell/ProgramState.h"
#include "shell/SettingsKeys.h"
#include "shell/Text.h"
#include "shell/TrainzBuild.h"
#include "shell/ui/Options.h"
#include "support/QtTestSupport.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

using test::ReadBytes;
using test::WriteBytes;

const std::string B(kBrokenBar);

class OptionsDialog : public ::testing::Test {
protected:
    // Order matters: the folder, file paths and sinks are set before the settings file is written
    // and opened, the settings are opened before the dialog is built, and both prompts are
    // replaced before FormShow, so no test ever waits on a real prompt.
    void Open(const std::string& ini) {
        test::TestApp();
        state.ProgramFolder = dir.Path() + "/";
        state.ProgramFile = dir / "kelvarn";
        state.Messages = &messages;
        state.CommandTarget = &bus;
        WriteBytes(File(), ini);
        state.OpenSettings(File());
        options = std::make_unique<TOptions>(state, nullptr);
        // Records the prompt caption in `asked` and returns the next queued folder, or an empty
        // string once the queue is used up.
        options->ChooseFolder = [this](const std::string& caption, const std::string&) {
            asked.push_back(caption);
            return folders.empty() ? std::string() : Next(folders);
        };
        options->AskText = [this](const std::string& caption, const std::string&, const std::string&) {
            asked.push_back(caption);
            return texts.empty() ? std::string() : Next(texts);
        };
        options->FormShow();
    }
    // Pops the front answer. Callers check the vector is non-empty first, because front() on an
    // empty vector is undefined.
    static std::string Next(std::vector<std::string>& answers) {
        std::string a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    std::string File() const { return dir / "kelvarn.ini"; }
    // Sets the edit text first so that a name the list lacks, such as a typed mask, is still the
    // box's text. It selects the row when one matches ignoring case, then emits textActivated as a
    // user's pick would.
    void ChooseMenu(const QString& name) {
        options->MenuList()->setEditText(name);
        const int index = options->MenuList()->findText(name, Qt::MatchFixedString);
        if (index >= 0) options->MenuList()->setCurrentIndex(index);
        emit options->MenuList()->textActivated(name);
    }

    test::TempDir dir;
    test::RecordingMessageSink messages;
    test::RecordingCommandBus bus;
    TProgramState state;
    std::unique_ptr<TOptions> options;
    // Answers handed out in order by the prompts, and each prompt caption in the order it was
    // asked.
    std::vector<std::string> folders, texts, asked;
};

TEST_F(OptionsDialog, EachPageOpensWithItsControls) {
    Open("[Options]\r\nAutoplay=0\r\n");
    EXPECT_EQ(options->windowTitle(), " Kelvarn - Options");
    const char* pages[] = {"AboutTab", "OptionsTab", "PathTab", "UserDataTab", "ToolsTab"};
    // The five pages are checked by object name in tab order, so reordering the tabs fails here.
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(options->Pages()->widget(page)->objectName(), pages[page]);
    for (const char* name : {"cbSavePosition", "cbAutoplay", "cbFileMask", "cbWikiLinks", "cbCMPSort", "cbDailyLog",
                             "cbDisplayLog", "cbPreview", "cbDeletePM", "cbPlaceholder", "cbAutoscan", "cbExtEditor"})
        EXPECT_NE(options->CheckBox(name), nullptr) << name;
    EXPECT_FALSE(options->CheckBox("cbAutoplay")->isChecked());
    // The file has no WikiLinks key, so this checks the default and not a stored value.
    EXPECT_TRUE(options->CheckBox("cbWikiLinks")->isChecked());  // the default
    // Row 0 of the KUID grid is present even though the file has no KUID-Range section.
    EXPECT_EQ(options->KuidRange()->item(0, 0)->text(), "Default");
    EXPECT_EQ(options->KuidRange()->item(0, 1)->text(), "100000");
}

// On an empty settings file the dialog shows what the program then does: each control against the key
// its readers use.
TEST_F(OptionsDialog, FreshSettingsShowWhatTheReadersUse) {
    Open("");
    const TMemIni& ini = state.Settings();
    const std::pair<const char*, SettingKey> boxes[] = {
        {"cbSavePosition", keys::Restore},   {"cbAutoplay", keys::Autoplay},       {"cbFileMask", keys::SaveMask},
        {"cbWikiLinks", keys::Wiki},         {"cbCMPSort", keys::CMPSort},         {"cbDailyLog", keys::DailyLog},
        {"cbDisplayLog", keys::DisplayLog},  {"cbPreview", keys::Preview},         {"cbDeletePM", keys::AutoDeletePM},
        {"cbPlaceholder", keys::Placeholder}, {"cbAutoscan", keys::Autoscan},      {"cbExtEditor", keys::External},
    };
    // Each box must match ReadSettingBool on an empty file, the same default every other reader of
    // that key gets.
    for (const auto& [name, key] : boxes) EXPECT_EQ(options->CheckBox(name)->isChecked(), ReadSettingBool(ini, key)) << name;
    // What a new user needs: the layout kept, sounds played, the report shown after a check.
    for (const char* name : {"cbSavePosition", "cbAutoplay", "cbFileMask", "cbDisplayLog"})
        EXPECT_TRUE(options->CheckBox(name)->isChecked()) << name;
    EXPECT_EQ(options->findChild<QSpinBox*>("NextCloneID")->value(), ReadSettingInt(ini, keys::NextCloneID));
    EXPECT_EQ(options->findChild<QSpinBox*>("seKeepBackups")->value(), ReadSettingInt(ini, keys::KeepBackups));
    // The radio checked is the one indexed by the Shadows value read from the empty file.
    EXPECT_TRUE(options->Shadow(static_cast<int>(ReadSettingInt(ini, keys::Shadows)))->isChecked());
    EXPECT_EQ(options->findChild<QLineEdit*>("eUserID")->text().toStdString(), ReadSetting(ini, keys::UserID));
    // The build shown chosen is the one the Trainz-Build menu and the checks use.
    TTrainzBuildState trainzBuild(state);
    // Building the menu and refreshing it gives the caption the Trainz-Build menu would show, so
    // it can be compared with the build the box selects.
    trainzBuild.BuildMenu();
    trainzBuild.Refresh("Init", false, "");
    const std::string build = FormatBuild(state.DefaultBuild());
    EXPECT_EQ(trainzBuild.MenuCaption(), "Trainz-Build " + build);
    // section(' ', 0, 0) keeps the text before the first space, since entries read like "3.5
    // TS12".
    EXPECT_EQ(options->findChild<QComboBox*>("cbBuild")->currentText().section(' ', 0, 0).toStdString(), build);
    // The languages offered are the ones the username repair handles.
    auto* languages = options->findChild<QComboBox*>("cbLanguage");
    ASSERT_NE(languages, nullptr);
    std::string offered;
    // Item 0 is left out, and each later item gets a leading comma. The expected string is the
    // stored Languages value in exactly that form.
    for (int i = 1; i < languages->count(); ++i) offered += "," + languages->itemText(i).toStdString();
    EXPECT_EQ(offered, ReadSetting(ini, keys::Languages));
    // Opening the dialog must not flush defaults into the file.
    EXPECT_EQ(ReadBytes(File()).find("Autoplay"), std::string::npos);  // showing writes nothing
}

TEST_F(OptionsDialog, CheckBoxesFlushAtOnceAndCancelPutsTheFileBackWithUnflushedChangesKept) {
    const std::string original = "[Options]\r\nAutoplay=1\r\nSaveMask=1\r\n[ColoursMRU]\r\n1=#123456\r\n";
    test::TempDir other;
    Open(original);
    // The first dialog is destroyed so that the in-memory change below comes before the second
    // dialog is shown.
    options.reset();
    // A change the program made in memory before the dialog showed.
    state.Settings().WriteString("ColoursMRU", "2", "#654321");
    options = std::make_unique<TOptions>(state, nullptr);
    options->FormShow();
    // Flushed at once: the file on disk already holds the new value before OK or Cancel.
    options->CheckBox("cbAutoplay")->click();
    EXPECT_NE(ReadBytes(File()).find("Autoplay=0"), std::string::npos);
    options->CheckBox("cbFileMask")->click();  // off also resets the stored mask
    EXPECT_EQ(state.Settings().ReadString("Options", "FileMask", ""), "0");

    // Cancel restores the file and the in-memory settings to what they were when the dialog was
    // shown. The ColoursMRU entry written beforehand is kept.
    options->CancelClick();
    // What the dialog changed is back line for line, and the key it added is gone without a trace; the
    // program's own change went to the file with the dialog's first flush, as with any flush.
    EXPECT_EQ(ReadBytes(File()), original + "2=#654321\r\n");
    // No temporary file may remain next to the settings file.
    EXPECT_FALSE(std::filesystem::exists(dir / "kelvarn.$$$"));
    EXPECT_TRUE(state.Settings().ReadBool("Options", "Autoplay", false));
    EXPECT_EQ(state.Settings().ReadString("ColoursMRU", "2", ""), "#654321");
    EXPECT_TRUE(options->CheckBox("cbAutoplay")->isChecked());
}

TEST_F(OptionsDialog, OkWritesMasksKuidRangesAndHomesInOrder) {
    Open("[Extensions]\r\n1=*.im\r\n[Home]\r\n1=/a\r\n2=/b\r\n[HomeState]\r\n1=0\r\n2=0\r\n");
    // A single queued answer for the one folder prompt AddHome raises.
    folders = {"/c"};
    options->AddHome();
    options->KuidRange()->setItem(1, 0, new QTableWidgetItem("Scenery"));
    options->KuidRange()->setItem(1, 1, new QTableWidgetItem("200"));
    options->OKClick();
    EXPECT_EQ(asked, (std::vector<std::string>{"Folder Location"}));
    // Exactly four commands, in this order: three home-folder notices with the arguments shown,
    // then the status text.
    EXPECT_EQ(bus.sent.size(), 4u);
    EXPECT_EQ(bus.sent[0], (std::pair<int, std::string>{ccHomeFolders, "-1"}));
    EXPECT_EQ(bus.sent[1], (std::pair<int, std::string>{ccHomeFolders, "-2"}));
    EXPECT_EQ(bus.sent[2], (std::pair<int, std::string>{ccHomeFolders, "0"}));
    EXPECT_EQ(bus.sent[3].first, ccStatusText);  // the caption refresh comes last
    const std::string disc = ReadBytes(File());
    EXPECT_NE(disc.find("[Extensions]\r\n1=*.im\r\n"), std::string::npos) << disc;
    // Only the masks actually listed are written, so no catch-all mask appears.
    EXPECT_EQ(disc.find("*.*"), std::string::npos);
    EXPECT_NE(disc.find("3=/c"), std::string::npos);
    // KUID ranges are written in grid order, with Default first.
    EXPECT_NE(disc.find("[KUID-Range]\r\nDefault=100000\r\nScenery=200\r\n"), std::string::npos) << disc;
    EXPECT_FALSE(std::filesystem::exists(dir / "kelvarn.$$$"));
}

TEST_F(OptionsDialog, AnUnknownBuildShowsAsStoredAndStaysUntilOneIsPicked) {
    // The stored Build value is 3.50, which is not a key under [Builds]; only 3.5 is.
    Open("[Paths]\r\nBuild=3.50\r\nAssetBuild=0\r\n[Builds]\r\n1.3=2004\r\nNotes=not a build\r\n3.5=TS12\r\n"
         "[KUID-Range]\r\n%kv%a%3Db=300\r\n");
    auto* box = options->findChild<QComboBox*>("cbBuild");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), "3.50");
    // The Notes key does not read as a build number, so it never becomes an entry.
    EXPECT_EQ(box->findText("Notes", Qt::MatchStartsWith), -1);  // only keys that read as builds
    options->CheckBox("cbCurrent")->click();
    options->ApplyClick();
    // Apply with the unlisted build still shown keeps it stored as written, while the check box's
    // own key is set.
    EXPECT_EQ(state.Settings().ReadString("Paths", "Build", ""), "3.50");
    EXPECT_TRUE(state.Settings().ReadBool("Paths", "AssetBuild", false));
    box->setCurrentIndex(box->findText("3.5 TS12"));
    options->ApplyClick();
    EXPECT_EQ(state.Settings().ReadString("Paths", "Build", ""), "3.5");

    // A range name holding "=" keeps it.
    EXPECT_EQ(options->KuidRange()->item(0, 0)->text(), "a=b");
    EXPECT_EQ(options->KuidRange()->item(0, 1)->text(), "300");
    options->OKClick();
    EXPECT_EQ(state.Settings().ReadString("KUID-Range", "a=b", ""), "300");
}

// Picking a listed build and then the stored one the list does not hold stores that one again: the
// box never shows one build while the settings keep another.
TEST_F(OptionsDialog, PickingTheStoredUnlistedBuildAgainStoresIt) {
    Open("[Paths]\r\nBuild=4.75\r\n[Builds]\r\n2.9=2009\r\n3.5=TS12\r\n");
    auto* box = options->findChild<QComboBox*>("cbBuild");
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->currentText(), "4.75");
    // Sets the index and emits activated, the signal a user's pick raises; setCurrentIndex alone
    // does not emit it.
    const auto pick = [box](int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    pick(box->findText("3.5 TS12"));
    // A fresh TMemIni reads the disk, so this shows the pick was flushed at once.
    EXPECT_EQ(TMemIni(File()).ReadString("Paths", "Build", ""), "3.5");
    // The stored unlisted text is still an entry that can be picked, and picking it writes it
    // back.
    pick(box->findText("4.75"));
    EXPECT_EQ(box->currentText(), "4.75");
    EXPECT_EQ(TMemIni(File()).ReadString("Paths", "Build", ""), "4.75");
    EXPECT_EQ(state.Paths.Build, "4.75");
    EXPECT_EQ(state.DefaultBuild(), 48);
}

// A stored build that is no build number shows as the default the checks use in its place.
TEST_F(OptionsDialog, AnUnreadableBuildShowsTheDefaultInUse) {
    Open("[Paths]\r\nBuild=abc\r\n[Builds]\r\n2.5=2006\r\n2.9=2009\r\n");
    auto* box = options->findChild<QComboBox*>("cbBuild");
    ASSERT_NE(box, nullptr);
    // With an unreadable stored build, the box shows "2.5 2006" and never offers the stored text
    // itself.
    EXPECT_EQ(box->currentText(), "2.5 2006");
    EXPECT_EQ(box->findText("abc"), -1);
}

TEST_F(OptionsDialog, AFifthHomeDisablesAdding) {
    Open("[Home]\r\n1=/a\r\n2=/b\r\n3=/c\r\n4=/d\r\n");
    EXPECT_TRUE(options->AddHomeButton()->isEnabled());
    folders = {"/e"};
    options->AddHome();
    // Adding a fifth home disables Add, and deleting any row enables it again.
    EXPECT_FALSE(options->AddHomeButton()->isEnabled());
    EXPECT_EQ(options->HomeGrid()->item(4, 0)->text(), "H5");
    options->HomeGrid()->selectRow(0);
    options->DeleteHomes();
    EXPECT_TRUE(options->AddHomeButton()->isEnabled());
    EXPECT_EQ(options->HomeGrid()->item(0, 2)->text(), "/b");
    // After the delete the rows shift up and the H labels are renumbered from H1.
    EXPECT_EQ(options->HomeGrid()->item(0, 0)->text(), "H1");
}

TEST_F(OptionsDialog, ShadowOptionFollowsTheToolsVersion) {
    struct Case {
        const char* version;
        bool accepted;
    };
    // "1.10" is accepted while "1.9" is not, so versions compare part by part as numbers, not as
    // text.
    for (const Case& c : {Case{"1.9", false}, Case{"1.10", true}, Case{"2.0", true}}) {
        SCOPED_TRACE(c.version);
        test::TempDir tools;
        WriteBytes(tools / "DuskCaster/DuskCaster.ini", std::string("[Program]\r\nVersion=") + c.version + "\r\n");
        messages.messages.clear();
        // Each case reopens the dialog with Shadows=1. Messages are cleared first so the count
        // reflects this case only.
        Open("[Options]\r\nShadows=1\r\n");
        state.Paths.Strellworks = tools.Path();
        // Shown again after the tools path is set, so the shadow option is judged against this
        // case's tools folder.
        options->FormShow();
        EXPECT_EQ(options->Shadow(2)->isEnabled(), c.accepted);
        // Clicking option 2 when it is refused leaves the stored value at 1 and posts exactly one
        // message.
        options->ShadowsClick(2);
        EXPECT_EQ(state.Settings().ReadString("Options", "Shadows", ""), c.accepted ? "2" : "1");
        EXPECT_EQ(options->Shadow(0)->isChecked(), !c.accepted);
        EXPECT_EQ(messages.messages.size(), c.accepted ? 0u : 1u);
        if (!c.accepted) {
            EXPECT_EQ(messages.messages[0], kShadowToolMessage);
        }
        options->CancelClick();
    }
}

TEST_F(OptionsDialog, ToolEditorStoresRowsThroughTheCodecOnOk) {
    // Menu rows are fields joined by kBrokenBar; B holds it as a std::string so rows can be built
    // with +.
    Open("[Tools-Menu]\r\n1=Old" + B + B + "x" + B + "1" + B + "0" + B + "0" + B + "0" + B + "\r\n");
    ChooseMenu("Tools-Menu");
    ASSERT_EQ(options->MenuGrid()->rowCount(), 1);
    EXPECT_EQ(options->MenuGrid()->item(0, 0)->text(), "Old");
    options->MenuGrid()->setCurrentCell(0, 0);
    options->CaptionEdit()->setText("Edit");
    // setText does not emit textEdited, so the signal is raised by hand as a typed edit would
    // raise it.
    emit options->CaptionEdit()->textEdited("Edit");
    options->ParamGrid()->setItem(0, 0, new QTableWidgetItem("-a b"));
    options->ParamGrid()->setItem(0, 1, new QTableWidgetItem("%p%"));
    // The divider goes in before the current row. It is therefore stored as key 1 and the edited
    // row moves to key 2.
    options->MenuPopup("Insert Divider");
    options->OKClick();
    EXPECT_EQ(state.Settings().ReadString("Tools-Menu", "1", ""), "-----");
    EXPECT_EQ(state.Settings().ReadString("Tools-Menu", "2", ""),
              "Edit" + B + B + "-a" + std::string(kMiddleDot) + "b\"%p%\"" + B + "1" + B + "0" + B + "0" + B + "0" + B);
}

TEST_F(OptionsDialog, MenuItemsTravelOnTheClipboardAndMasksAddMenus) {
    Open("[Help]\r\n1=Manual" + B + B + "\"%bin%\\m.pdf\"" + B + "1" + B + "0" + B + "0" + B + "0" + B + "\r\n");
    ChooseMenu("Help");
    options->MenuGrid()->setCurrentCell(0, 0);
    options->MenuPopup("Copy");
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat(kMenuItemMimeType));
    // The copy carries its own MIME format, and its text begins with the item caption.
    EXPECT_TRUE(mime->text().startsWith("Manual"));

    // A typed mask is a new menu; the copied item pastes into it; its label row is not stored.
    ChooseMenu("*.pdf");
    EXPECT_GE(options->MenuList()->findText("*.pdf"), 0);
    // Row 0 of a new mask menu is a label. It is not stored, which is why the pasted item is saved
    // as key 1.
    EXPECT_EQ(options->MenuGrid()->item(0, 0)->text(), "Filemask: *.pdf");
    options->MenuPopup("Paste");
    options->MenuPopup("Frobnicate");
    // An unknown popup command posts a message and changes nothing.
    EXPECT_EQ(messages.messages.back(), "Frobnicate not implemented");
    options->OKClick();
    EXPECT_EQ(state.Settings().ReadString("*.pdf", "1", "").substr(0, 6), "Manual");
    // OK also lists the new mask under Extensions.
    EXPECT_EQ(state.Settings().ReadString("Extensions", "1", ""), "*.pdf");
}

TEST_F(OptionsDialog, CustomMenuTitleIsEditedAndStoredAlone) {
    Open("");
    ChooseMenu("CustomC");
    // A custom menu opens with a "Title=" row ahead of its items.
    EXPECT_EQ(options->MenuGrid()->item(0, 0)->text(), "Title=");
    texts = {"Mine"};
    options->MenuPopup("Edit Menu Title");
    EXPECT_EQ(asked, (std::vector<std::string>{"Rename Menu"}));
    options->MenuPopup("Insert Item");
    options->OKClick();
    // The title is stored alone as key 1, and the inserted item follows it as key 2.
    EXPECT_EQ(state.Settings().ReadString("CustomC", "1", ""), "Mine");
    EXPECT_TRUE(state.Settings().ValueExists("CustomC", "2"));
}

TEST_F(OptionsDialog, OpenWithButtonsFollowTheBuildFolder) {
    test::TempDir trainz;
    Open("[Paths]\r\nTS2009=" + trainz.Path() + "\r\n");
    // The folder is set in the program state as well as the file, then the controls are reloaded
    // so the buttons see it.
    state.Paths.TS2009 = trainz.Path();
    options->LoadControls();
    QPushButton* button = options->OpenWithButton(0);
    EXPECT_FALSE(button->isHidden());
    // Each button follows its own build folder; no TS2010 folder is configured, so that button
    // stays hidden.
    EXPECT_TRUE(options->OpenWithButton(1)->isHidden());  // no TS2010 folder
    // The "&" marks a Qt keyboard shortcut, so it is part of the caption text.
    EXPECT_EQ(button->text(), "Install Open-With for TS200&9");
    options->ToggleOpenWith(0);
    // Without bin/Launch.Exe the install is refused with a message and the caption stays
    // "Install".
    EXPECT_EQ(messages.messages.back().rfind("Source File Missing: ", 0), 0u);
    WriteBytes(dir / "bin/Launch.Exe", "MZ");
    // Once the file exists, each toggle installs or removes the Open-With entry, and the caption
    // flips to match.
    options->ToggleOpenWith(0);
    EXPECT_EQ(button->text(), "Remove Open-With for TS200&9");
    options->ToggleOpenWith(0);
    EXPECT_EQ(button->text(), "Install Open-With for TS200&9");
}

}  // namespace
}  // namespace kelvarn
