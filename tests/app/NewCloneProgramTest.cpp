// Clone and New Asset from the main window's menus, through the editor's pages, as src/app/ wires
// them: the asset list takes the new folder and the outline shows it with its identity.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <filesystem>

#include "ProgramTestBed.h"
#include "catalogue/KuidMap.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/ui/AssetFrames.h"
#include "catalogue/ui/AssetPagesUi.h"
#include "catalogue/ui/Editor.h"
#include "catalogue/ui/OutlineView.h"
#include "shell/CloneNumber.h"
#include "shell/PathText.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/XEdit.h"
#include "validation/ScriptUnit.h"
#include "validation/ScriptVars.h"
#include "validation/ui/ScriptEngine.h"

namespace kelvarn {
namespace {

namespace fs = std::filesystem;

// Answers the editor's next modal task once its loop runs; whatever `act` did, the loop ends, so a
// test never hangs.
void WhenShown(TEditor& editor, std::function<void()> act) {
    QTimer::singleShot(0, &editor, [&editor, act] {
        if (!editor.isVisible()) {
            ADD_FAILURE() << "the editor is not shown";
            return;
        }
        act();
        if (editor.isVisible()) static_cast<QDialog&>(editor).done(0);
    });
}

TEST(NewCloneProgram, CloneFromTheMenuSelectsTheCopyWithItsNewIdentity) {
    test::ProgramTestBed bed;
    bed.CopySamples();
    bed.Start("[UserData]\r\nUserID=77\r\n[Options]\r\nNextCloneID=8000\r\n");
    TAssetCatalogue& list = bed.windows->Assets().Catalogue();
    const int boxcar = list.IndexOf(NativePath(bed.AssetRoot() + "/red-boxcar"));
    ASSERT_GE(boxcar, 0);
    list.SelectAsset(boxcar);
    const test::TFolderSnapshot before = test::SnapshotFolder(bed.AssetRoot() + "/red-boxcar");

    TEditor& editor = bed.windows->Editor();
    std::string caption, proposed;
    bool okAtOnce = false;
    WhenShown(editor, [&] {
        caption = editor.windowTitle().toStdString();
        proposed = editor.CloneEditor->cloneName->text().toStdString();
        okAtOnce = editor.bOK->isEnabled();
        editor.bOK->click();
    });
    bed.Main().MenuItem("mClone")->trigger();
    QApplication::processEvents();

    EXPECT_EQ(caption, "Clone: " + NativePath(bed.AssetRoot() + "/red-boxcar"));
    EXPECT_EQ(proposed, "CLONE OF red-boxcar");
    EXPECT_TRUE(okAtOnce);
    const std::string clone = NativePath(bed.AssetRoot() + "/CLONE OF red-boxcar");
    ASSERT_GE(list.Selected(), 0);
    EXPECT_EQ(list.Entry(list.Selected()).folder, clone);
    const TOutlineDocument& outline = bed.windows->Outline().Document();
    EXPECT_EQ(outline.ShownFolder(), clone);
    EXPECT_EQ(outline.GetValueByPath("config.txt\\kuid"), "<kuid:77:8000>");
    EXPECT_FALSE(outline.Modified());
    EXPECT_EQ(bed.state.AssetKuid(), "<kuid:77:8000>");
    // The tag specification makes the KUID a bare value.
    EXPECT_TRUE(ContainsStr(test::ReadBytes(clone + "/config.txt"), " <kuid:77:8000>\r\n"));
    EXPECT_EQ(bed.state.Settings().ReadString("Options", "NextCloneID", ""), "8001");
    std::string found;
    EXPECT_TRUE(FindAssetByKuid(ProgramKuidMap(), "<kuid:77:8000>", found));
    EXPECT_TRUE(test::Differences(before, test::SnapshotFolder(bed.AssetRoot() + "/red-boxcar")).empty());
    EXPECT_TRUE(bed.messages.texts.empty()) << bed.messages.texts.front();
}

TEST(NewCloneProgram, NewAssetFromTheMenuIsListed) {
    test::ProgramTestBed bed;
    bed.CopySamples();
    bed.Start("[UserData]\r\nUserID=77\r\n");
    TAssetCatalogue& list = bed.windows->Assets().Catalogue();
    list.SelectAsset(0);
    TEditor& editor = bed.windows->Editor();
    std::string reason;
    bool okWithoutName = true;
    WhenShown(editor, [&] {
        TNewAssetEditor& page = *editor.NewAssetEditor;
        page.newKUID->setText("42");
        page.newKind->setCurrentIndex(page.newKind->findText("scenery"));
        okWithoutName = editor.bOK->isEnabled();
        reason = editor.HelpLabel->text().toStdString();
        page.newFoldername->setText("fresh");
        editor.bOK->click();
    });
    bed.Main().MenuItem("mNewAsset")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(okWithoutName);
    EXPECT_EQ(reason, "Folder name already exists or is invalid");
    const std::string folder = NativePath(bed.AssetRoot() + "/fresh");
    ASSERT_GE(list.Selected(), 0);
    EXPECT_EQ(list.Entry(list.Selected()).folder, folder);
    EXPECT_EQ(bed.windows->Outline().Document().GetValueByPath("config.txt\\kuid"), "<kuid:77:42>");
    EXPECT_EQ(bed.windows->Outline().Document().GetValueByPath("config.txt\\kind"), "scenery");
}

// Every way the program hands out a clone number takes it from the settings file when it uses it:
// another copy of the program took the next one after this copy read the file, and the door still
// gives a number no one has, and moves the file's counter past it.
TEST(NewCloneProgram, EveryDoorTakesItsCloneNumberFromTheFile) {
    struct Door {
        const char* name;
        // Runs the door; `meanwhile` is what the other copy does once the door has begun.
        std::function<std::string(test::ProgramTestBed&, const std::function<void()>& meanwhile)> use;
    };
    const Door doors[] = {
        {"Clone from the menu",
         [](test::ProgramTestBed& bed, const std::function<void()>& meanwhile) {
             TAssetCatalogue& list = bed.windows->Assets().Catalogue();
             list.SelectAsset(list.IndexOf(NativePath(bed.AssetRoot() + "/red-boxcar")));
             TEditor& editor = bed.windows->Editor();
             WhenShown(editor, [&] {
                 meanwhile();
                 editor.bOK->click();
             });
             bed.Main().MenuItem("mClone")->trigger();
             QApplication::processEvents();
             return bed.windows->Outline().Document().GetValueByPath("config.txt\\kuid");
         }},
        {"a script's new KUID (^K)",
         [](test::ProgramTestBed& bed, const std::function<void()>& meanwhile) {
             meanwhile();
             std::string parameter = "^K";
             TScriptVars vars;
             bed.windows->Scripts().Unit().ExpandVariables(parameter, vars);
             return parameter;
         }},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.name);
        test::ProgramTestBed bed;
        bed.CopySamples();
        bed.Start("[UserData]\r\nUserID=77\r\n[Options]\r\nNextCloneID=8000\r\n");
        const std::string file = bed.state.Settings().FileName();
        const std::string kuid = door.use(bed, [&] {
            TMemIni otherCopy(file);
            EXPECT_EQ(TakeCloneNumber(otherCopy, 8000).number, 8000);
        });
        EXPECT_EQ(kuid, "<kuid:77:8001>");
        EXPECT_EQ(TMemIni(file).ReadString("Options", "NextCloneID", ""), "8002");
        EXPECT_TRUE(bed.messages.texts.empty()) << bed.messages.texts.front();
    }
}

}  // namespace
}  // namespace kelvarn
