// The new-asset and clone pages as the user works them: typing, leaving the KUID field, choosing a
// folder, and what OK and HelpLabel follow.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "catalogue/ui/AssetPagesUi.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/ui/XEdit.h"
#include "support/QtTestSupport.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

namespace fs = std::filesystem;

// Each test gets a temporary folder tree and a state with ProgramFolder and UserKuidId "77". It
// also gets a new-asset page whose every CheckChanged report is kept in checks, in order.
class PagesUi : public ::testing::Test {
protected:
    // The test application is made once for the whole suite, before any fixture builds a widget.
    static void SetUpTestSuite() { test::TestApp(); }
    PagesUi() {
        // The folder ends in a separator. A location under program/backup is expected to be
        // refused as a location.
        state.ProgramFolder = dir.Path() + "/program/";
        state.UserKuidId = "77";
        // Editing, program/backup and done exist only so that the refusal cases below name real
        // folders.
        for (const char* folder : {"assets/bridge", "assets/Editing", "program/backup", "assets/done"})
            fs::create_directories(dir / folder);
        // The Config.txt is what the cases below look for when an asset folder itself is refused
        // as a location.
        test::WriteBytes(dir / "assets/bridge/Config.txt", "kind \"scenery\"\r\n");
        // Every report is recorded, so a test can count the checks one action raised and read the
        // latest reason.
        page.CheckChanged = [this](const TPageCheck& check) { checks.push_back(check); };
    }
    // "none" tells an empty reason "" (all valid) apart from no check having been reported at all.
    std::string Reason() const { return checks.empty() ? "none" : checks.back().reason; }

    test::TempDir dir;
    TProgramState state;
    // page is declared after state, so state is already built when the page is constructed from
    // it.
    TNewAssetEditor page{state};
    std::vector<TPageCheck> checks;
};

TEST_F(PagesUi, KuidFieldCompletesOnLeaving) {
    struct Case {
        const char* typed;
        const char* user;
        const char* result;
    } cases[] = {{"42", "77", "<kuid:77:42>"}, {"0", "77", "0"}, {"42", "", "42"}, {"<KUID:1:2>", "77", "<kuid:1:2>"}};
    for (const Case& c : cases) {
        // The user id is changed before the field is left, so completion reads the id current at
        // that moment.
        state.UserKuidId = c.user;
        page.newKUID->clear();
        page.newKUID->setFocus();
        QTest::keyClicks(page.newKUID, c.typed);
        // The signal is emitted directly, standing in for the user leaving the field.
        emit page.newKUID->editingFinished();
        EXPECT_EQ(page.newKUID->text().toStdString(), c.result) << c.typed;
    }
    // Characters no KUID holds are not taken.
    page.newKUID->clear();
    // Typed through key events, so the field's character filter drops the space and the semicolon.
    QTest::keyClicks(page.newKUID, "1 ;2");
    EXPECT_EQ(page.newKUID->text().toStdString(), "12");
}

TEST_F(PagesUi, ValidFieldsEnableOkAtOnceAndEachFaultHasItsReason) {
    page.newKUID->setText("<kuid:77:1>");
    checks.clear();
    // The kind list is {"bridge","scenery"} and nothing is chosen yet, so the one check reports
    // the kind as required.
    page.SetFields({{"bridge", "scenery"}, "", "", dir / "assets/", "new"});
    EXPECT_EQ(checks.size(), 1u);  // one check for the whole fill
    EXPECT_EQ(Reason(), "KUID and Kind are required");
    // Index 1 is "scenery". This valid choice alone turns OK on.
    page.newKind->setCurrentIndex(1);
    EXPECT_TRUE(page.LastCheck().enabled);
    EXPECT_EQ(Reason(), "");

    // The kind chosen stays for the next use; the dialog opened with valid fields is ready at once.
    checks.clear();
    // The same kind list again: the kind chosen before is kept, so the only check raised is
    // already enabled.
    page.SetFields({{"bridge", "scenery"}, "", "", dir / "assets/", "another"});
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].enabled);
    EXPECT_EQ(page.Fields().kind, "scenery");

    struct Case {
        std::string location, name, reason;
    } cases[] = {
        {dir / "assets/Editing/", "x", "Location does not exist or is invalid"},
        {dir / "program/backup/", "x", "Location does not exist or is invalid"},
        {dir / "assets/bridge/", "x", "Location does not exist or is invalid"},
        {dir / "assets/", "..", "Folder name already exists or is invalid"},
        {dir / "assets/", "/tmp/abs", "Folder name already exists or is invalid"},
        {dir / "assets/", "   ", "Folder name already exists or is invalid"},
        {dir / "assets/", "done", "Folder name already exists or is invalid"},
        {dir / "assets/", "a/b", ""},
    };
    for (const Case& c : cases) {
        // Each setText raises its own check, so Reason reads the one raised after the name was
        // set.
        page.newLocation->setText(QString::fromStdString(c.location));
        page.newFoldername->setText(QString::fromStdString(c.name));
        // Both the Editing folder and the folder under ProgramFolder are refused as locations. So
        // is the asset folder holding Config.txt. Names that climb out, are absolute, are blank or
        // already exist are refused, while "a/b" passes.
        EXPECT_EQ(Reason(), c.reason) << c.location << " " << c.name;
        EXPECT_EQ(page.LastCheck().enabled, c.reason.empty());
    }
}

// A KUID typed that validation would refuse keeps OK off, and HelpLabel says what is wrong with it;
// a number is completed into the user's KUID when the field is left.
TEST_F(PagesUi, AnInvalidKuidKeepsOkOffAndSaysWhy) {
    // One kind only, chosen at index 0, so the KUID is the only field still able to fail.
    page.SetFields({{"scenery"}, "", "", dir / "assets/", "new"});
    page.newKind->setCurrentIndex(0);
    const std::string zero = "Invalid KUID: the user number must be a whole number other than 0 (from -2147483648 to 2147483647)";
    const struct {
        const char* typed;
        std::string reason;
    } cases[] = {
        {"<kuid:0:0>", zero},
        {"<kuid:5:6", "Invalid KUID: a KUID is written <kuid:user:number> or <kuid2:user:number:version>"},
        {"<nullkuid>", "Invalid KUID: <nullkuid> names no asset"},
        {"<kuid:-1:2>", ""},
        {"42", ""},
    };
    // setText alone runs a check. Leaving the field runs completion, and a check follows.
    for (const auto& c : cases) {
        page.newKUID->setText(c.typed);
        emit page.newKUID->editingFinished();
        EXPECT_EQ(Reason(), c.reason) << c.typed;
        EXPECT_EQ(page.LastCheck().enabled, c.reason.empty()) << c.typed;
    }
    // The last case, "42" with user "77", was completed when the field was left.
    EXPECT_EQ(page.newKUID->text().toStdString(), "<kuid:77:42>");
    // With user id "0", completion still writes "<kuid:0:42>". The check that follows, rerun here
    // by NewDataChange, refuses it with the zero-user reason.
    state.UserKuidId = "0";
    page.newKUID->setText("42");
    emit page.newKUID->editingFinished();
    page.NewDataChange();
    EXPECT_EQ(page.newKUID->text().toStdString(), "<kuid:0:42>");
    EXPECT_EQ(Reason(), zero);
}

TEST_F(PagesUi, PathSelectWritesTheChosenFolderWithASeparator) {
    std::vector<std::string> asked;
    // The folder chooser is a stub. It records the title and start folder it was asked with, and
    // it returns an empty path for "keep", as a cancelled dialog would.
    page.ChooseFolder = [&asked](const std::string& title, const std::string& start) {
        asked.push_back(title + "|" + start);
        return start == "keep" ? std::string() : std::string("/some/where");
    };
    page.newLocation->setText("start");
    page.newSelect->click();
    // The chosen folder is written with a trailing separator added.
    EXPECT_EQ(page.newLocation->text().toStdString(), "/some/where/");
    page.newLocation->setText("keep");
    page.NewPathSelect();
    // An empty answer leaves the location as it was.
    EXPECT_EQ(page.newLocation->text().toStdString(), "keep");
    // The button and the direct call both ask with the same title and with the field's current
    // text as the start folder.
    EXPECT_EQ(asked, (std::vector<std::string>{"Select Clone Location|start", "Select Clone Location|keep"}));
}

TEST_F(PagesUi, ClonePageGivesBackWhatTheUserLeft) {
    TCloneEditor clone(state);
    std::vector<TPageCheck> cloneChecks;
    clone.CheckChanged = [&cloneChecks](const TPageCheck& check) { cloneChecks.push_back(check); };
    clone.Source = dir / "assets/bridge";
    // Filling all fields raises one check. The pilcrow sign in the description is shown as a line
    // break in the text box.
    clone.SetFields({"<kuid:77:8000>", "CLONE OF: Iron", dir / "assets/", "CLONE OF bridge", "CLONE OF KUID:1:2: one\xC2\xB6two", ""});
    ASSERT_EQ(cloneChecks.size(), 1u);
    EXPECT_TRUE(cloneChecks[0].enabled);
    EXPECT_EQ(clone.cloneDescription->toPlainText().toStdString(), "CLONE OF KUID:1:2: one\ntwo");
    clone.cloneUsername->clear();
    EXPECT_EQ(cloneChecks.back().reason, "KUID and Username are required");
    clone.cloneUsername->setText("me");
    // The folder is inside the source asset and does not yet exist, so the location is refused
    // first.
    clone.cloneLocation->setText(QString::fromStdString(dir / "assets/bridge/mesh"));
    EXPECT_EQ(cloneChecks.back().reason, "Location does not exist or is invalid");
    fs::create_directories(dir / "assets/bridge/mesh");
    clone.cloneName->setText("copy");  // inside the asset being cloned
    // Once the folder exists, the location check passes and the folder name check refuses it
    // instead.
    EXPECT_EQ(cloneChecks.back().reason, "Folder name already exists or is invalid");
    clone.cloneLocation->setText(QString::fromStdString(dir / "assets/"));
    clone.cloneKUID->setText("12");
    // Leaving the KUID field is called directly. It completes "12" with user "77".
    clone.CloneKUIDExit();
    const TCloneFields f = clone.Fields();
    EXPECT_EQ(f.kuid, "<kuid:77:12>");
    EXPECT_EQ(f.username, "me");
    EXPECT_EQ(f.name, "copy");
    EXPECT_TRUE(cloneChecks.back().enabled);
}

}  // namespace
}  // namespace kelvarn
