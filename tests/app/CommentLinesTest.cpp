// The comment lines of a config.txt (";") are never written back. Every way into the program that
// saves a config, walked from one table on a real window: the file as it was lands in the backups
// before the save, and the user is told once how many lines went and where that backup is.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <functional>

#include "app/ProgramTestBed.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/ui/AssetFrames.h"
#include "catalogue/ui/Editor.h"
#include "catalogue/ui/OutlineView.h"
#include "media/ui/TextView.h"
#include "shell/CommandBus.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/Strings.h"
#include "shell/Text.h"
#include "shell/ui/Alert.h"
#include "shell/ui/MainWindow.h"
#include "validation/ScriptUnit.h"
#include "validation/ui/QtScriptHost.h"
#include "validation/ui/ScriptEngine.h"

namespace kelvarn {
namespace {

// The notice continues with the backup path after this phrase, up to the first line end.
constexpr std::string_view kKeptIn = "the file as it was is kept in ";

// The sample assets, the red boxcar's config holding two comment lines, the boxcar shown.
class Commented {
public:
    // Adds one comment line before the sample config and one after it, so every save must report 2
    // lines; original is what the backup must hold byte for byte.
    explicit Commented(Answer answer) : bed(answer) {
        bed.CopySamples();
        const std::string file = bed.AssetRoot() + "/red-boxcar/config.txt";
        original = "; kept by hand\r\n" + test::ReadBytes(file) + ";old-tag 1\r\n";
        test::WriteBytes(file, original);
        bed.Start("[UserData]\r\nUserID=77\r\n");
        Select("red-boxcar");
    }

    TAssetCatalogue& List() { return bed.windows->Assets().Catalogue(); }
    TOutlineDocument& Outline() { return bed.windows->Outline().Document(); }
    // The asset is looked up by its native path, so the name matches the catalogue's own
    // separators.
    int Index(const std::string& name) { return List().IndexOf(NativePath(bed.AssetRoot() + "/" + name)); }
    void Select(const std::string& name) {
        List().SelectAsset(Index(name));
        QApplication::processEvents();
    }
    // Marks the asset as tagged without selecting it, so the outline keeps showing the boxcar.
    void Tag(const std::string& name) { List().SetTagged(Index(name), true); }
    // An edit the user has not saved.
    void Edit() {
        // Both asserts stop the door if the undo step or the author tag cannot be made; the doors
        // that save unsaved edits depend on this edit.
        ASSERT_EQ(Outline().PushUndo(), "");
        ASSERT_NE(Outline().SetTagByPath("author", "Door"), nullptr);
    }
    // A batch whose script the user picks.
    void ChooseScript(const std::string& text) {
        // The script is written under the program folder, and the hook answers the host's file
        // question with it, so no file dialog opens.
        const std::string script = bed.dir / "program/door.kvm";
        test::WriteBytes(script, text);
        bed.windows->Scripts().Host().AskFileHook = [script](const std::string&, const std::string&,
                                                             const std::string&) { return script; };
    }
    QAbstractButton* OutlineButton(const char* name) {
        return bed.Main().Frame(TFrameId::Outline)->Widget()->findChild<QAbstractButton*>(name);
    }

    // Everything the program told the user: message boxes, the config pane's strip, a batch's report.
    std::vector<std::string> Told() {
        std::vector<std::string> told = bed.messages.texts;
        told.push_back(bed.Main().Frame(TFrameId::Outline)->Alert()->Text());
        for (const std::string& line : bed.windows->Scripts().Unit().OutputList) told.push_back(line);
        return told;
    }

    test::ProgramTestBed bed;
    std::string original;
};

// Answers the editor's next modal page once its loop runs (the clone page).
void WhenShown(TEditor& editor, std::function<void()> act) {
    // A zero-delay timer fires once the modal page's event loop runs; it acts only when the editor
    // is visible, then closes it with done(0) if it is still open, so the test cannot hang there.
    QTimer::singleShot(0, &editor, [&editor, act] {
        if (editor.isVisible()) act();
        if (editor.isVisible()) static_cast<QDialog&>(editor).done(0);
    });
}

// answer is handed to the test bed for every question the program asks; saved names the asset
// folder whose config.txt the checks read.
struct Door {
    const char* what;
    Answer answer;
    std::function<void(Commented&)> act;
    const char* saved = "red-boxcar";  // the asset whose config the door writes
};

// Each door runs on a fresh Commented, so no backup, message or edit carries over from the door
// before.
TEST(CommentLines, EveryDoorThatSavesAConfigKeepsThemInABackupAndSaysSo) {
    const std::vector<Door> doors = {
        {"the outline's Save button, the file chosen", Answer::Yes,
         [](Commented& c) {
             c.Edit();
             const std::string file = c.Outline().ConfigFile();
             // The save-name question is answered with the config's own path, so the save
             // overwrites the commented file.
             c.bed.windows->Outline().AskSaveFileName = [file](const std::string&) { return file; };
             c.OutlineButton("bSaveConfig")->click();
         }},
        {"Save Config of the File menu", Answer::Yes,
         [](Commented& c) {
             c.Edit();
             c.bed.Main().MenuItem("mSaveOutlineAs")->trigger();
         }},
        {"Ctrl+S in the outline", Answer::Yes,
         [](Commented& c) {
             c.Edit();
             c.bed.Main().HandleKey(Qt::Key_S, Qt::ControlModifier, c.bed.Main().Frame(TFrameId::Outline)->MainControl());
         }},
        {"another asset selected, the edits saved", Answer::Yes,
         [](Commented& c) {
             // Leaving the asset with unsaved edits asks whether to save them, and Answer::Yes
             // saves them.
             c.Edit();
             c.Select("signal-box");
         }},
        {"the window closed, the edits saved", Answer::Yes,
         [](Commented& c) {
             c.Edit();
             c.bed.Main().close();
         }},
        {"the text view's save, the outline's edits kept", Answer::No,
         [](Commented& c) {
             auto& text = *static_cast<TTextView*>(c.bed.Main().Frame(TFrameId::Text));
             c.bed.state.SendCommand(ccShowFile, c.Outline().ConfigFile());
             QApplication::processEvents();
             c.Edit();
             QTextCursor cursor = text.Memo()->textCursor();
             cursor.movePosition(QTextCursor::End);
             text.Memo()->setTextCursor(cursor);
             QTest::keyClicks(text.Memo(), "typed 1");
             text.Button("bSaveTextFile")->click();
         }},
        {"a script's -saveconfig", Answer::Yes,
         [](Commented& c) { c.bed.state.SendCommand(ccRunScript, "-saveconfig"); }},
        {"a batch over the tagged assets", Answer::Yes,
         [](Commented& c) {
             c.Tag("red-boxcar");
             c.ChooseScript("-update|description|batched\r\n");
             c.bed.Main().MenuItem("mTaggedScript")->trigger();
         }},
        {"a batch's question, the edits saved", Answer::Yes,
         [](Commented& c) {
             c.Edit();
             c.Tag("signal-box");
             c.ChooseScript("-update|description|batched\r\n");
             c.bed.Main().MenuItem("mTaggedScript")->trigger();
         }},
        {"a batch's last step, the deletion marks taking effect", Answer::Yes,
         [](Commented& c) {
             // The deletion mark is set and the outline is then marked unmodified, so only the
             // batch's last step, which applies the marks, writes the boxcar's config.
             c.Outline().SetNodeFlags(c.Outline().FindNodeByPath("config.txt\\category-era"), nfDelete, 0);
             c.Outline().SetModified(false);
             c.Tag("signal-box");
             c.ChooseScript("-update|description|batched\r\n");
             c.bed.Main().MenuItem("mTaggedScript")->trigger();
         }},
        {"Replicate", Answer::Yes,
         [](Commented& c) {
             c.Select("signal-box");
             // The category-class tag is marked in the signal box's outline and replicated into
             // the tagged boxcar, whose config is the one rewritten.
             c.Outline().ToggleMark(c.Outline().FindNodeByPath("config.txt\\category-class"), tmTag, true);
             c.Tag("red-boxcar");
             c.bed.Main().MenuItem("mReplicate")->trigger();
         }},
        {"Clone", Answer::Yes,
         [](Commented& c) {
             TEditor& editor = c.bed.windows->Editor();
             // The clone page is confirmed with OK as soon as it shows; the clone's config is
             // written under "CLONE OF red-boxcar", as saved says.
             WhenShown(editor, [&editor] { editor.bOK->click(); });
             c.bed.Main().MenuItem("mClone")->trigger();
         },
         "CLONE OF red-boxcar"},
    };
    for (const Door& door : doors) {
        SCOPED_TRACE(door.what);
        Commented c(door.answer);
        // category-class must be in the config text before the door runs, because the Replicate
        // door copies that tag.
        ASSERT_TRUE(ContainsStr(c.Outline().ConfigFileText(), "category-class")) << door.what;
        door.act(c);
        // Lets queued saves and messages finish before the file and the notices are read.
        QApplication::processEvents();

        const std::string file = c.bed.AssetRoot() + "/" + door.saved + "/config.txt";
        const std::string written = test::ReadBytes(file);
        EXPECT_FALSE(written.empty()) << door.what;
        EXPECT_FALSE(ContainsStr(written, "kept by hand")) << door.what << " did not save " << file;
        EXPECT_FALSE(ContainsStr(written, "old-tag")) << door.what;

        // Said once, with the count and the backup, which holds the file as it was.
        std::vector<std::string> notices;
        for (const std::string& text : c.Told()) {
            // Every occurrence of "comment line" in every text counts, so a notice shown in two
            // places or repeated in one text makes the count exceed 1.
            for (std::size_t at = text.find("comment line"); at != std::string::npos; at = text.find("comment line", at + 1))
                notices.push_back(text);
        }
        EXPECT_EQ(notices.size(), 1u) << door.what;
        // Without exactly one notice, the lines below would read a notice that is not there or the
        // wrong one, so the door ends here.
        if (notices.size() != 1) continue;
        const std::string& notice = notices[0];
        EXPECT_TRUE(ContainsStr(notice, "was saved without its 2 comment lines")) << door.what << ": " << notice;
        const std::size_t at = notice.find(kKeptIn);
        EXPECT_NE(at, std::string::npos) << door.what << ": " << notice;
        if (at == std::string::npos) continue;
        // The backup path is the rest of the notice after the phrase, cut at the first CR or LF;
        // it must lie in the backup folder and hold the file as it was before the door ran.
        std::string backup = notice.substr(at + kKeptIn.size());
        backup = backup.substr(0, backup.find_first_of("\r\n"));
        EXPECT_TRUE(StartsWith(backup, BackupFolderPath(c.bed.state))) << door.what << ": " << backup;
        EXPECT_EQ(test::ReadBytes(backup), c.original) << door.what << ": " << backup;
    }
}

}  // namespace
}  // namespace kelvarn
