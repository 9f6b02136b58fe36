/*
 * Drives the outline view of an asset's config through a shared test bed. Each test loads the
 * boxcar fixture, or a generated asset, into bed.document and then acts through keys, mouse
 * clicks, menu actions or direct document calls. It checks node flags, the view's selection and
 * expansion, bus counts, the message sink and the bytes written to disc. The view reads the
 * document through OutlineItemModel, so colour, font and icon checks go through the model's data
 * roles, while the bed's Node, Rect and Select helpers resolve backslash-separated paths to nodes
 * and rows. The last group runs QAbstractItemModelTester over the model with a Qt message handler
 * that turns any warning into a failure.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QEnterEvent>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTest>

#include "OutlineTestBed.h"
#include "catalogue/ui/StateIcons.h"
#include "shell/Strings.h"

namespace kelvarn {
namespace {

using test::OutlineBed;

// Mouse events go to the tree's viewport rather than the tree itself, since in a Qt item view that
// is the widget that receives them and hit-tests rows.
QWidget* Viewport(OutlineBed& bed) { return bed.Tree()->viewport(); }

// Centre of the node's state icon as the view lays it out; clicks here toggle the tag instead of
// picking the label.
QPoint IconCentre(OutlineBed& bed, const std::string& path) { return bed.view->StateIconRect(bed.Node(path)).center(); }

// A point 40 pixels in from the row rectangle's left edge, at its vertical centre, used as a press
// on the label rather than on the state icon.
QPoint LabelPoint(OutlineBed& bed, const std::string& path) {
    const QRect r = bed.Rect(path);
    return QPoint(r.left() + 40, r.center().y());
}

// Walks every row from the root and adds HasFlag's bool (0 or 1) per row, so comparing it with
// TaggedCount shows the document's counter agrees with the flags themselves.
int TaggedRows(const TOutlineDocument& doc) {
    int n = 0;
    WalkRows(doc.Root(), [&](TOutlineNode* node, int) { n += node->HasFlag(nfTagged); });
    return n;
}

TEST(OutlineView, KeysAndIconClicksTag) {
    OutlineBed bed;
    bed.Load(bed.Fixture("boxcar"));
    bed.view->ExpandNode(bed.document.Root());
    bed.Select("mesh-table\\default");
    // Space tags the selected node and spreads the tag as the comment below says, while kind, on
    // another branch, stays untagged.
    QTest::keyClick(bed.Tree(), Qt::Key_Space);
    // The node, its children and its parents.
    EXPECT_TRUE(bed.Node("mesh-table\\default\\mesh")->HasFlag(nfTagged));
    EXPECT_TRUE(bed.Node("mesh-table")->HasFlag(nfTagged));
    EXPECT_TRUE(bed.document.Root()->HasFlag(nfTagged));
    EXPECT_FALSE(bed.Node("kind")->HasFlag(nfTagged));
    EXPECT_EQ(bed.document.TaggedCount(), 5);

    // Ctrl+T tags every row and Ctrl+U clears them all; both the walked count and TaggedCount are
    // checked so the counter cannot drift from the flags.
    QTest::keyClick(bed.Tree(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(TaggedRows(bed.document), static_cast<int>(bed.document.RowCount()));
    EXPECT_EQ(bed.document.TaggedCount(), static_cast<int>(bed.document.RowCount()));
    QTest::keyClick(bed.Tree(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(bed.document.TaggedCount(), 0);

    // A left click on the state icon: the node with its parents; a right click: the node alone.
    QTest::mouseClick(Viewport(bed), Qt::LeftButton, {}, IconCentre(bed, "mesh-table\\default\\mesh"));
    EXPECT_TRUE(bed.Node("mesh-table\\default\\mesh")->HasFlag(nfTagged));
    EXPECT_TRUE(bed.Node("mesh-table")->HasFlag(nfTagged));
    // The left click tagged mesh plus default, mesh-table and the root, and this right click adds
    // kind alone: 4 + 1 gives the 5 checked below.
    QTest::mouseClick(Viewport(bed), Qt::RightButton, {}, IconCentre(bed, "kind"));
    EXPECT_TRUE(bed.Node("kind")->HasFlag(nfTagged));
    EXPECT_EQ(bed.document.TaggedCount(), 5);
    // A comment-marked node's icon does nothing.
    bed.document.ToggleMark(bed.Node("username"), tmComment, false);
    QTest::mouseClick(Viewport(bed), Qt::LeftButton, {}, IconCentre(bed, "username"));
    EXPECT_FALSE(bed.Node("username")->HasFlag(nfTagged));
    // Keys the tree would use for itself do nothing; letters jump.
    bed.Select("mesh-table");
    // In a plain QTreeView, Asterisk and Minus would expand or collapse, so both expanded rows
    // staying open shows the view swallows these keys.
    QTest::keyClick(bed.Tree(), Qt::Key_Asterisk);
    QTest::keyClick(bed.Tree(), Qt::Key_Minus);
    EXPECT_TRUE(bed.Tree()->isExpanded(bed.view->Model()->IndexOf(bed.Node("mesh-table"))));
    EXPECT_TRUE(bed.Tree()->isExpanded(bed.view->Model()->IndexOf(bed.Node("mesh-table\\default"))));
    // Typing the letters selects the first row whose text starts with them, here description.
    QTest::keyClicks(bed.Tree(), "des");
    EXPECT_EQ(bed.view->Selected(), bed.Node("description"));
}

TEST(OutlineView, ColoursStrikeOutAndIconsFollowTheFlags) {
    OutlineBed bed;
    bed.Load(bed.Fixture("boxcar"));
    bed.document.ToggleMark(bed.Node("username"), tmComment, false);
    bed.document.ToggleMark(bed.Node("bogey"), tmDelete, false);
    bed.document.SetNodeFlags(bed.Node("description"), nfError, 0);
    OutlineItemModel* model = bed.view->Model();
    // QColor::name gives lowercase #rrggbb, so the model's ForegroundRole colour can be compared
    // with string literals.
    auto fg = [&](const char* path) {
        return model->data(model->IndexOf(bed.Node(path)), Qt::ForegroundRole).value<QColor>().name().toStdString();
    };
    // FontRole may be left unset for plain rows, so an invalid variant counts as not struck out.
    auto struck = [&](const char* path) {
        const QVariant font = model->data(model->IndexOf(bed.Node(path)), Qt::FontRole);
        return font.isValid() && font.value<QFont>().strikeOut();
    };
    // Comment and delete marks share one colour, the error flag has another and a plain row a
    // third; only the delete mark also strikes the text through.
    EXPECT_EQ(fg("username"), "#800000");
    EXPECT_EQ(fg("bogey"), "#800000");
    EXPECT_EQ(fg("description"), "#ff0000");
    EXPECT_EQ(fg("kind"), "#707070");
    EXPECT_TRUE(struck("bogey"));
    EXPECT_FALSE(struck("username"));
    EXPECT_FALSE(struck("kind"));
    // Each flag code has its own picture.
    const QImage none = StateIcon(0).pixmap(16, 16).toImage();
    for (int code = 1; code < kStateIconCount; ++code) EXPECT_NE(StateIcon(code).pixmap(16, 16).toImage(), none) << code;
    // FlagsToImageIndex is one above the StateIcon code, hence the minus one; matching cache keys
    // shows the row carries that very icon object.
    EXPECT_EQ(model->data(model->IndexOf(bed.Node("bogey")), Qt::DecorationRole).value<QIcon>().cacheKey(),
              StateIcon(FlagsToImageIndex(nfDelete) - 1).cacheKey());
    // A colour scheme of the user's own is read at the next load.
    bed.state.Settings().WriteString("Colours", "Normal", "#112233,#FFFFFF");
    bed.Load(bed.Fixture("boxcar"));
    EXPECT_EQ(fg("kind"), "#112233");
}

TEST(OutlineView, F2EditIsStoredSafeAndTrackTypesReclassify) {
    OutlineBed bed;
    bed.Load(bed.Fixture("boxcar"));
    // Opens the in-place editor with F2, types the text and commits with Return; it returns false
    // when no QLineEdit appeared, so callers can assert that the editor opened.
    auto edit = [&](const char* path, const QString& text) {
        bed.Select(path);
        QTest::keyClick(bed.Tree(), Qt::Key_F2);
        QApplication::processEvents();  // F2 is posted
        auto* editor = bed.Tree()->viewport()->findChild<QLineEdit*>();
        if (!editor) return false;
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        return true;
    };
    // The typed value has an opening brace and an unclosed quote; the stored text has the brace
    // turned into a parenthesis and a closing quote added.
    ASSERT_TRUE(edit("description", "description \"a {b"));
    EXPECT_EQ(bed.Node("description")->Text(), "description \"a (b\"");
    EXPECT_TRUE(bed.Node("description")->HasFlag(nfModified));
    EXPECT_TRUE(bed.document.Modified());
    // One edit is one undo step, and the written line pads the tag name with spaces to a fixed
    // column and ends in CR LF.
    EXPECT_EQ(bed.document.UndoStack().Depth(), 1);
    EXPECT_TRUE(ContainsStr(bed.document.ConfigFileText(),
                            "description                               \"a (b\"\r\n"));
    // Waiting past the delay shows a description edit never sends ccConfigEdited.
    QTest::qWait(300);
    EXPECT_EQ(bed.bus.Count(ccConfigEdited), 0);  // not a track-type tag

    // The kind, or a tag the kind analysis reads: 206 once the timer fires.
    ASSERT_TRUE(edit("kind", "kind bridge"));
    // Editing kind starts TETTimer rather than sending at once; ccConfigEdited arrives only after
    // the wait, one per edit.
    EXPECT_TRUE(bed.view->TETTimer().isActive());
    EXPECT_EQ(bed.bus.Count(ccConfigEdited), 0);
    QTest::qWait(400);
    EXPECT_EQ(bed.bus.Count(ccConfigEdited), 1);
    ASSERT_TRUE(edit("username", "bridge 1"));  // a track-type name
    QTest::qWait(400);
    EXPECT_EQ(bed.bus.Count(ccConfigEdited), 2);

    // Never on the root.
    bed.view->Select(bed.document.Root());
    QTest::keyClick(bed.Tree(), Qt::Key_F2);
    QApplication::processEvents();
    EXPECT_EQ(bed.Tree()->viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST(OutlineView, DeleteAsksAndLeavesTheRoot) {
    OutlineBed bed;
    bed.Load(bed.Fixture("boxcar"));
    bed.Select("bogey");
    // No answer is queued for this question, yet it is still asked and bogey goes.
    QTest::keyClick(bed.Tree(), Qt::Key_Delete);
    EXPECT_TRUE(bed.Said("Delete Tag?"));
    EXPECT_EQ(bed.Node("bogey"), nullptr);
    // Queuing No before deleting a container keeps mesh-table and its contents in place.
    bed.messages.answers.push_back(Answer::No);
    bed.Select("mesh-table");
    QTest::keyClick(bed.Tree(), Qt::Key_Delete);
    EXPECT_TRUE(bed.Said("Delete Container && Contents?"));
    EXPECT_NE(bed.Node("mesh-table"), nullptr);
    bed.messages.messages.clear();
    // Delete on the root asks nothing and removes nothing; 14 is the fixture's 15 lines, as the
    // status text shows, less the single bogey tag.
    bed.view->Select(bed.document.Root());
    QTest::keyClick(bed.Tree(), Qt::Key_Delete);
    EXPECT_TRUE(bed.messages.messages.empty());
    EXPECT_EQ(bed.document.LineCount(), 14u);
}

TEST(OutlineView, UndoRestoresNodesMarksExpansionAndSelection) {
    OutlineBed bed;
    bed.Load(bed.Fixture("boxcar"));
    bed.view->ExpandNode(bed.Node("thumbnails"));
    bed.document.ToggleMark(bed.Node("username"), tmComment, false);
    bed.document.ToggleMark(bed.Node("kind"), tmTag, true);
    // The config text is captured after the marks are set, so undo must bring back the marks as
    // well as the deleted container.
    bed.Select("thumbnails\\0\\width");
    const std::string before = bed.document.ConfigFileText();
    bed.Select("mesh-table");
    QTest::keyClick(bed.Tree(), Qt::Key_Delete);
    ASSERT_EQ(bed.Node("mesh-table"), nullptr);
    // The row selected when Ctrl+Z is pressed is the one expected to remain selected after the
    // undo.
    bed.Select("thumbnails\\0\\width");
    QTest::keyClick(bed.Tree(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(bed.document.ConfigFileText(), before);
    EXPECT_NE(bed.Node("mesh-table"), nullptr);
    EXPECT_TRUE(bed.Node("username")->HasFlag(nfComment));
    EXPECT_TRUE(bed.Node("kind")->HasFlag(nfTagged));
    EXPECT_EQ(bed.view->Selected(), bed.Node("thumbnails\\0\\width"));
    EXPECT_TRUE(bed.Tree()->isExpanded(bed.view->Model()->IndexOf(bed.Node("thumbnails\\0"))));
    EXPECT_FALSE(bed.Tree()->isExpanded(bed.view->Model()->IndexOf(bed.Node("mesh-table"))));
    // The delete's snapshot is consumed by the undo, leaving nothing further to undo.
    EXPECT_FALSE(bed.document.CanUndo());
    // Ctrl+K takes a snapshot by hand.
    QTest::keyClick(bed.Tree(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(bed.document.CanUndo());
}

TEST(OutlineView, SaveThroughTheDialogAndAFailedSave) {
    OutlineBed bed;
    const std::string folder = bed.Fixture("boxcar");
    bed.Load(folder);
    const std::string original = test::ReadBytes(folder + "/config.txt");
    bed.document.ToggleMark(bed.Node("bogey"), tmComment, false);
    // Takes a snapshot so the test can show a failed save keeps it and a successful save clears
    // it.
    bed.document.PushUndo();

    // Cancelled: nothing written.
    std::string asked;
    // An empty name from the dialog means cancel; the offered name is recorded in asked.
    bed.view->AskSaveFileName = [&](const std::string& f) {
        asked = f;
        return std::string();
    };
    bed.view->ExecuteCommand(ocSaveConfig);
    EXPECT_EQ(test::ReadBytes(folder + "/config.txt"), original);
    EXPECT_EQ(bed.bus.Count(ccFileSaved), 0);

    // A write that fails keeps the file, the snapshots and the mark, and says which file.
    bed.view->AskSaveFileName = [&](const std::string&) { return folder + "/config.txt"; };
    // Paths ending in config.txt get a count back from the hook, and every other path gets npos.
    SetWriteFaultHook([](const std::string& path) {
        return EndsWith(path, "config.txt") ? std::size_t{12} : std::string::npos;
    });
    bed.view->ExecuteCommand(ocSaveConfig);
    // The hook is cleared straight after the call so that the later save in this test runs
    // unhindered.
    SetWriteFaultHook(nullptr);
    EXPECT_EQ(test::ReadBytes(folder + "/config.txt"), original);
    EXPECT_TRUE(bed.document.Modified());
    EXPECT_TRUE(bed.document.CanUndo());
    EXPECT_EQ(bed.bus.Count(ccFileSaved), 0);
    ASSERT_FALSE(bed.messages.messages.empty());
    EXPECT_TRUE(ContainsStr(bed.messages.messages.back(), "config.txt")) << bed.messages.messages.back();

    // Written: the program's layout, the comment-marked tag left out, 235 names the file, reloaded.
    bed.view->ExecuteCommand(ocSaveConfig);
    EXPECT_EQ(test::ReadBytes(folder + "/config.txt"),
              test::ReadBytes(std::string(KELVARN_TEST_DATA) + "/outline/boxcar-saved.txt"));
    // ccFileSaved carries the full path of the written file.
    EXPECT_EQ(bed.bus.Count(ccFileSaved, folder + "/config.txt"), 1);
    EXPECT_FALSE(bed.document.Modified());
    EXPECT_FALSE(bed.document.CanUndo());
    // bogey was comment-marked, so it is left out of the written file and is gone after the
    // reload.
    EXPECT_EQ(bed.Node("bogey"), nullptr);
}

TEST(OutlineView, CloseQueryAndAskToSave) {
    struct Case {
        Answer answer;
        bool closes;
        bool written;
    };
    // Each answer runs on a fresh bed: Cancel keeps the view open and writes nothing, No closes
    // without writing, and Yes writes and then closes.
    for (const Case& c : {Case{Answer::Cancel, false, false}, Case{Answer::No, true, false}, Case{Answer::Yes, true, true}}) {
        OutlineBed bed;
        const std::string folder = bed.Fixture("boxcar");
        bed.Load(folder);
        const std::string original = test::ReadBytes(folder + "/config.txt");
        EXPECT_TRUE(bed.view->CloseQuery());  // nothing changed: no question
        EXPECT_TRUE(bed.messages.messages.empty());
        bed.document.ToggleMark(bed.Node("bogey"), tmComment, false);
        bed.messages.answers.push_back(c.answer);
        EXPECT_EQ(bed.view->CloseQuery(), c.closes);
        EXPECT_TRUE(bed.Said("Save Configuration: " + folder + "/config.txt?"));
        EXPECT_EQ(test::ReadBytes(folder + "/config.txt") != original, c.written);
    }
    // Answering No to QuerySave still leaves the document unmodified, as checked below.
    OutlineBed bed;
    const std::string folder = bed.Fixture("boxcar");
    bed.Load(folder);
    bed.document.ToggleMark(bed.Node("bogey"), tmComment, false);
    bed.messages.answers.push_back(Answer::No);
    bed.view->QuerySave();
    // The question uses two CR characters as its line break.
    EXPECT_TRUE(bed.Said("'" + folder + "/config.txt' may have changed.\r\rSave file to disc?"));
    EXPECT_FALSE(bed.document.Modified());
}

TEST(OutlineView, TheBusHearsChangesAndEntering) {
    OutlineBed bed;
    bed.Load(bed.Fixture("boxcar"));
    bed.Select("kind");
    // Counting before the key press isolates the sends from tagging and the move; the move may
    // send more than once, hence EXPECT_GE.
    const int before = bed.bus.Count(ocContextMenu, "");
    QTest::keyClick(bed.Tree(), Qt::Key_Space);
    EXPECT_EQ(bed.bus.Count(ocContextMenu, ""), before + 1);
    bed.view->ExecuteCommand(ocMoveToBottom);
    EXPECT_GE(bed.bus.Count(ocContextMenu, ""), before + 2);
    const int entered = bed.bus.Count(ccHighlight, "OutlineView");
    // An enter event sent to the view itself is announced on the bus as ccHighlight named
    // OutlineView.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(bed.view.get(), &enter);
    EXPECT_EQ(bed.bus.Count(ccHighlight, "OutlineView"), entered + 1);
    // The panels: the line count in panel 3, the kind in panel 4.
    EXPECT_GE(bed.bus.Count(ccStatusText, "3|Config: 15 lines"), 1);
    EXPECT_GE(bed.bus.Count(ccStatusText, "4|traincar"), 1);
}

TEST(OutlineView, SingleClickPicksDoubleClickEdits) {
    OutlineBed bed;
    bed.Load(bed.Fixture("boxcar"));
    std::vector<std::string> picked, edited;
    bed.view->ValuePicker = [&](TOutlineNode* n) { picked.push_back(n->Text()); };
    bed.view->EditTag = [&](TOutlineNode* n) { edited.push_back(n->Text()); };
    // A single click reaches ValuePicker only after the double-click interval has passed, so
    // nothing has been picked straight after the click.
    QTest::mouseClick(Viewport(bed), Qt::LeftButton, {}, LabelPoint(bed, "kind"));
    EXPECT_TRUE(picked.empty());
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(picked, std::vector<std::string>{"kind traincar"});

    picked.clear();
    // A double click goes to EditTag and drops the pending pick.
    QTest::mouseDClick(Viewport(bed), Qt::LeftButton, {}, LabelPoint(bed, "username"));
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_TRUE(picked.empty());
    EXPECT_EQ(edited, std::vector<std::string>{"username \"Red boxcar\""});
    // Never the root, nor a node marked for deletion.
    bed.document.ToggleMark(bed.Node("bogey"), tmDelete, false);
    QTest::mouseDClick(Viewport(bed), Qt::LeftButton, {}, LabelPoint(bed, "bogey"));
    // config.txt is the root row's label.
    QTest::mouseDClick(Viewport(bed), Qt::LeftButton, {}, LabelPoint(bed, "config.txt"));
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    // Only the username entry from the earlier double click is present.
    EXPECT_EQ(edited.size(), 1u);
    EXPECT_TRUE(picked.empty());
}

// The move buttons and the sorts are edits like any other: Undo takes each back in turn, the edit
// made before them stays, and a move that moves nothing leaves no undo step and nothing modified.
TEST(OutlineView, MovesAndSortsCanBeUndone) {
    OutlineBed bed;
    bed.Load(bed.Fixture("boxcar"));
    // Names of the root's direct children in order, space-separated, so arrangements can be
    // compared as strings.
    const auto order = [&bed] {
        std::string names;
        for (std::size_t i = 0; i < bed.document.Root()->ChildCount(); ++i) names += bed.document.Root()->Child(i)->Name() + " ";
        return names;
    };
    const std::string loaded = order();
    bed.Select("kuid");
    bed.view->Action("bMoveUp")->trigger();  // the first moves nowhere
    EXPECT_EQ(bed.document.UndoStack().Depth(), 0);
    EXPECT_FALSE(bed.document.Modified());
    // EditWithUndo makes the UpdateTag its own undo step, the seventh Undo below.
    bed.document.EditWithUndo([&] { return bed.document.UpdateTag(bed.Node("username"), "username", "Blue"); });
    const std::string edited = bed.document.ConfigFileText();
    bed.Select("kind");
    bed.view->Action("bMoveUp")->trigger();
    bed.view->Action("bMoveDown")->trigger();
    bed.view->Action("bMoveDown")->trigger();
    // Five moves of kind, each one step, plus the sort make six, which is why six Undos return to
    // the loaded order and leave the username edit.
    bed.view->Action("bMoveToBottom")->trigger();
    bed.view->Action("bMoveToTop")->trigger();
    const std::string moved = order();
    EXPECT_NE(moved, loaded);
    // With the root selected, mSortTree reorders the root's children.
    bed.view->Select(bed.document.Root());
    bed.view->Action("mSortTree")->trigger();
    EXPECT_NE(order(), moved);
    for (int i = 0; i < 6; ++i) bed.view->Action("bUndo")->trigger();
    EXPECT_EQ(order(), loaded);
    EXPECT_EQ(bed.document.ConfigFileText(), edited) << "the edit before the moves stays";
    EXPECT_EQ(bed.Node("username")->Text(), "username \"Blue\"");
    bed.view->Action("bUndo")->trigger();
    EXPECT_EQ(bed.Node("username")->Text(), "username \"Red boxcar\"");
    // Taking back the first edit returns the document to unmodified.
    EXPECT_FALSE(bed.document.Modified());
}

TEST(OutlineView, CommandsFromTheMenuAndTheButtons) {
    OutlineBed bed;
    bed.Load(bed.Fixture("boxcar"));
    bed.Select("mesh-table\\default");
    // Copying sends ocCopyNode naming the view; ValidateMenu must run before mPasteNodes' enabled
    // state is read.
    bed.view->Action("mCopyNode")->trigger();
    EXPECT_EQ(bed.bus.Count(ocCopyNode, "OutlineView"), 1);
    bed.view->ValidateMenu();
    EXPECT_TRUE(bed.view->Action("mPasteNodes")->isEnabled());
    // Beside itself the copy would be a second tag of its name: refused, and the one there selected.
    bed.view->Action("mPasteNodes")->trigger();
    EXPECT_EQ(bed.Node("mesh-table")->ChildCount(), 1u);
    EXPECT_EQ(bed.view->Selected(), bed.Node("mesh-table\\default"));
    // With kind selected, the paste lands at top level as default, with as many children as the
    // original.
    bed.Select("kind");
    bed.view->Action("mPasteNodes")->trigger();
    ASSERT_NE(bed.Node("default"), nullptr);
    EXPECT_EQ(bed.Node("default")->ChildCount(), bed.Node("mesh-table\\default")->ChildCount());
    // Moves keep the node selected.
    bed.Select("kind");
    bed.view->Action("bMoveToTop")->trigger();
    EXPECT_EQ(bed.document.Root()->FirstChild(), bed.Node("kind"));
    EXPECT_EQ(bed.view->Selected(), bed.Node("kind"));
    bed.view->ValidateMenu();
    // At the top, Move Up is off and Move Down on, and Delete is off for kind.
    EXPECT_FALSE(bed.view->Action("bMoveUp")->isEnabled());
    EXPECT_TRUE(bed.view->Action("bMoveDown")->isEnabled());
    EXPECT_FALSE(bed.view->Action("mDelete")->isEnabled());  // kind
    // A right press on a label selects its node and opens the menu, whose states are brought up to
    // date first; one on a state icon opens nothing.
    const int before = bed.bus.Count(ocContextMenu, "");
    // The signal is emitted directly with a point in viewport coordinates, as a scroll area's
    // context-menu request gives it.
    emit bed.Tree()->customContextMenuRequested(LabelPoint(bed, "username"));
    EXPECT_EQ(bed.view->Selected(), bed.Node("username"));
    EXPECT_TRUE(bed.view->ContextMenu()->isVisible());
    EXPECT_GE(bed.bus.Count(ocContextMenu, ""), before + 1);
    EXPECT_TRUE(bed.view->Action("mDelete")->isEnabled());
    bed.view->ContextMenu()->close();
    // The press on kuid's icon neither opens the menu nor moves the selection away from username.
    emit bed.Tree()->customContextMenuRequested(IconCentre(bed, "kuid"));
    EXPECT_FALSE(bed.view->ContextMenu()->isVisible());
    EXPECT_EQ(bed.view->Selected(), bed.Node("username"));
    bed.Select("kind");
    // The captions, as the menu shows them.
    EXPECT_EQ(bed.view->Action("mFindReplace")->text(), "Find && Replace");
    EXPECT_EQ(bed.view->Action("bUndoMark")->toolTip(), "Undo Mark");
    // The action's data holds its command code.
    EXPECT_EQ(bed.view->Action("mDeleteMe")->data().toInt(), ocDeleteMe);
    // Increment KUID: offered for the user's own asset; otherwise the alert says why it cannot.
    bed.Select("kuid");
    bed.view->ValidateMenu();
    EXPECT_TRUE(bed.view->Action("mIncrementKUID")->isVisible());
    // Visible but disabled while no UserID is stored; running the command anyway opens the alert
    // that says why.
    EXPECT_FALSE(bed.view->Action("mIncrementKUID")->isEnabled());
    bed.view->ExecuteCommand(ocIncrementKuid);
    EXPECT_TRUE(bed.view->Alert()->IsOpen());
    EXPECT_TRUE(StartsWith(bed.view->Alert()->Text(), "Your UserID is unknown")) << bed.view->Alert()->Text();
    // With a UserID stored, the tag becomes the kuid2 form with that ID in the user field.
    bed.state.Settings().WriteString("UserData", "UserID", "604117");
    bed.view->ValidateMenu();
    bed.view->Action("mIncrementKUID")->trigger();
    EXPECT_EQ(bed.Node("kuid")->Text(), "kuid <kuid2:604117:1001:1>");
}

TEST(OutlineView, GaugeShowsOverLongWalksOnly) {
    OutlineBed bed;
    // 600 children under big make a walk long enough for the gauge to appear.
    std::string config = "kind scenery\nbig\n{\n";
    for (int i = 0; i < 600; ++i) config += "  t" + std::to_string(i) + " " + std::to_string(i) + "\n";
    config += "}\n";
    bed.Load(bed.Asset("big", config));
    int shown = 0;
    // Wraps the document's Progress callback, keeping and calling the original, to sample the
    // gauge's visibility at each report.
    bed.document.Progress = [&, original = bed.document.Progress](std::size_t done, std::size_t total) {
        shown += bed.view->Gauge()->isVisible();
        return original(done, total);
    };
    // Tagging big spreads to its 600 children and up to the root: 600 + 1 + 1 = 602, and the gauge
    // is hidden again once the walk ends.
    bed.view->ToggleMark(bed.Node("big"), tmTag, false);
    EXPECT_GT(shown, 0);
    EXPECT_FALSE(bed.view->Gauge()->isVisible());
    EXPECT_EQ(bed.document.TaggedCount(), 602);
}

// --- the adapter under Qt's own model checks

class WarningTrap {
public:
    // Installs Handler for the trap's lifetime and puts the previous handler back when it is
    // destroyed.
    WarningTrap() { previous_ = qInstallMessageHandler(&WarningTrap::Handler); }
    ~WarningTrap() { qInstallMessageHandler(previous_); }
    // Function-local static so the plain function pointer Handler can reach it; it outlives each
    // trap, so callers clear it before use.
    static std::vector<std::string>& Warnings() {
        static std::vector<std::string> warnings;
        return warnings;
    }

private:
    // Debug and info messages are dropped; warnings and worse are kept, which is how the tester
    // reports failures in Warning mode.
    static void Handler(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) Warnings().push_back(text.toStdString());
    }
    QtMessageHandler previous_;
};

TEST(OutlineItemModel, PassesTheModelTesterThroughEveryChange) {
    OutlineBed bed;
    WarningTrap trap;
    WarningTrap::Warnings().clear();
    // The tester is attached before Load, so the model changes made by loading are checked too.
    QAbstractItemModelTester tester(bed.view->Model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    bed.Load(bed.Fixture("boxcar"));
    bed.view->ExpandNode(bed.Node("mesh-table"));
    bed.Select("mesh-table\\default\\mesh");
    TOutlineNode* kind = bed.Node("kind");
    // Moves kind to the bottom, top, down and up in turn, each one passing through the model under
    // the tester.
    for (int mode : {mmBottom, mmTop, mmDown, mmUp}) bed.document.MoveNode(kind, mode);
    bed.document.MoveNode(bed.Node("username"), mmDemote);  // into mesh-table
    bed.document.MoveNode(bed.Node("mesh-table\\username"), mmPromote);
    // The selection and the expansion stayed through the moves.
    EXPECT_EQ(bed.view->Selected(), bed.Node("mesh-table\\default\\mesh"));
    EXPECT_TRUE(bed.Tree()->isExpanded(bed.view->Model()->IndexOf(bed.Node("mesh-table\\default"))));
    bed.document.PushUndo();
    bed.document.DeleteByPath("bogey", false);
    TCopyList list;
    CopyNode(bed.document, bed.Node("thumbnails"), list);
    ASSERT_TRUE(PasteNodes(bed.document, bed.Node("mesh-table\\default\\mesh"), list));
    bed.document.EditNodeText(bed.Node("description"), "description \"x\"");
    AlphaSortChildren(bed.document, bed.document.Root());
    bed.document.ToggleMark(bed.document.Root(), tmTag, false);
    // Selection and expansion must survive the undo just as they survived the moves.
    bed.view->UndoLastChange();
    EXPECT_EQ(bed.view->Selected(), bed.Node("mesh-table\\default\\mesh"));
    EXPECT_TRUE(bed.Tree()->isExpanded(bed.view->Model()->IndexOf(bed.Node("mesh-table\\default"))));
    bed.view->ClearOutline();
    bed.Load(bed.Fixture("boxcar"));
    // gtest evaluates the streamed message only on failure, and then the vector is not empty, so
    // front is valid.
    EXPECT_TRUE(WarningTrap::Warnings().empty()) << WarningTrap::Warnings().front();
}

}  // namespace
}  // namespace kelvarn

namespace kelvarn {
namespace {

TEST(OutlineView, EditsFromScriptsComeIntoViewAndOpen) {
    test::OutlineBed bed;
    bed.Load(bed.Fixture("boxcar"));
    // With everything collapsed, only the document-side calls can bring the mesh row into view.
    bed.Tree()->collapseAll();
    TOutlineNode* mesh = bed.document.SetTagByPath("mesh-table\\default\\mesh", "changed.im");
    ASSERT_NE(mesh, nullptr);
    // MakeVisible on the document opens the path down to the node in the view.
    bed.document.MakeVisible(mesh);
    EXPECT_TRUE(bed.view->IsVisibleRow(mesh));

    bed.Tree()->collapseAll();
    TOutlineNode* table = bed.Node("mesh-table");
    // false opens a single level, and true opens the whole branch beneath it.
    bed.document.ExpandNode(table, false);
    EXPECT_TRUE(bed.Tree()->isExpanded(bed.view->Model()->IndexOf(table)));
    EXPECT_FALSE(bed.view->IsVisibleRow(mesh));  // one level only
    bed.document.ExpandNode(table, true);
    EXPECT_TRUE(bed.view->IsVisibleRow(mesh));
}

}  // namespace
}  // namespace kelvarn
