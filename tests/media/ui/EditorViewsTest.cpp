// The descriptor and level-of-detail frames: fields and text kept in step both ways, saves and their
// refusals, the questions before closing, and their branches of showing a file in the main window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "../CorpusSupport.h"
#include "media/TextureDescriptor.h"
#include "media/ui/EditedFrame.h"
#include "media/ui/EditorViewRows.h"
#include "media/ui/LODView.h"
#include "media/ui/TextureView.h"
#include "shell/ProgramState.h"
#include "shell/ui/Alert.h"
#include "support/QtTestSupport.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

using test::TempDir;

// Shared fixture for both editor frames. It provides a temporary folder that is also the asset
// path, a message sink that records each question and answers from a queue, and a bus that records
// each command a view sends. Memo and Type read and replace the frame's text the way a user would
// see and edit it.
class EditorFrames : public ::testing::Test {
protected:
    // The base constructor body runs before a derived fixture builds its view member, so the test
    // application exists before any widget is made.
    EditorFrames() {
        test::TestApp();
        state.Messages = &messages;
        // The asset folder is the temporary folder. Files written into dir are what the frames
        // list in their combos, for example Wood.TGA.
        state.SetAssetPath(dir.Path());
    }
    // Returns the memo as shown. Line ends there are LF even when the file uses CR LF.
    std::string Memo(const QPlainTextEdit* memo) const { return memo->toPlainText().toStdString(); }
    // Selecting all and inserting replaces the whole text in one edit. That fires the same change
    // signals as typing, so the fields are read back from it.
    void Type(QPlainTextEdit* memo, const QString& text) {
        memo->selectAll();
        memo->insertPlainText(text);
    }

    TempDir dir;
    // Questions are answered from messages.answers in order. When the queue is empty the test asks
    // for no answer.
    test::RecordingMessageSink messages;
    TProgramState state;
    // Each sent command is kept as a (command, text) pair, so a save can be checked for exactly
    // one ccFileSaved.
    test::RecordingCommandBus bus;
};

class TextureViewTest : public EditorFrames {
protected:
    // Init hands the view the recording bus. Saves report ccFileSaved there.
    TextureViewTest() { view.Init(&bus); }
    TTextureView view{state};
};

TEST_F(TextureViewTest, OpeningFillsTheFieldsAndWritesNothing) {
    test::WriteBytes(dir / "Wood.TGA", "x");
    test::WriteBytes(dir / "b.bmp", "x");
    // Keys in mixed case ("alpha", "TILE") and the value "ST" are read regardless of case. "dxt9"
    // is no known compression value.
    const std::string bytes = "Primary=a.tga\nalpha=b.bmp\nTILE=ST\nCompression=dxt9\n";
    test::WriteBytes(dir / "wood.texture.txt", bytes);
    // LoadFile returns an empty string on success and the error text otherwise.
    ASSERT_EQ(view.LoadFile(dir / "wood.texture.txt", 0), "");
    EXPECT_EQ(view.Combo(0)->currentText(), "a.tga");  // not in the folder: kept as named
    EXPECT_EQ(view.Combo(1)->currentText(), "b.bmp");
    // Only the two images in the folder are listed. The named a.tga shows as the combo's text
    // without being added.
    EXPECT_EQ(view.Combo(0)->count(), 2);
    EXPECT_TRUE(view.CheckBox(1)->isChecked());
    // The value is shown in the frame's lower-case form, "st", not as the file wrote it.
    EXPECT_EQ(view.Combo(2)->currentText(), "st");
    EXPECT_TRUE(view.CheckBox(2)->isChecked());
    // A set field's help label shows the chosen value's help. An unset one shows the key's general
    // help.
    EXPECT_EQ(view.HelpLabel(2)->text(), "Horizontal and vertical tiling.");
    EXPECT_EQ(view.Combo(3)->currentIndex(), 0) << "an unknown value reads as not set";
    EXPECT_FALSE(view.CheckBox(3)->isChecked());
    EXPECT_EQ(view.HelpLabel(3)->text(), "Texture compression");
    // Each check box carries its row index in the "tag" property.
    EXPECT_EQ(view.CheckBox(4)->property("tag").toInt(), 4);
    EXPECT_FALSE(view.Modified());
    // Save stays off until something is modified. Opening a file does not count as a change.
    EXPECT_FALSE(view.Button("bSave")->isEnabled());
    EXPECT_TRUE(view.CloseQuery());
    EXPECT_TRUE(messages.messages.empty()) << "open then close asks nothing";
    EXPECT_EQ(test::ReadBytes(dir / "wood.texture.txt"), bytes);
    EXPECT_TRUE(bus.sent.empty());
}

TEST_F(TextureViewTest, FieldChangesRewriteTheTextAndSaveSends235) {
    test::WriteBytes(dir / "Wood.TGA", "x");
    // The file uses CR LF, so the saved text below keeps CR LF.
    test::WriteBytes(dir / "wood.texture.txt", "Primary=wood.tga\r\nTile=s\r\n");
    ASSERT_EQ(view.LoadFile(dir / "wood.texture.txt", 0), "");
    view.CheckBox(2)->click();  // untick Tile: its line goes
    EXPECT_EQ(Memo(view.Memo()), "Primary=wood.tga\n");
    EXPECT_EQ(view.HelpLabel(2)->text(), "Texture wrapping");
    view.CheckBox(2)->click();  // tick: the first value
    EXPECT_EQ(view.Combo(2)->currentText(), "st");
    // Choosing a value ticks the row's box without a separate click.
    view.Combo(7)->setCurrentIndex(2);  // AlphaHint masked
    EXPECT_TRUE(view.CheckBox(7)->isChecked());
    view.CheckBox(1)->click();  // Alpha takes the default image, named as on disk
    // The text is rebuilt in field order (Primary, Alpha, Tile, AlphaHint), not in the order the
    // fields were set.
    EXPECT_EQ(Memo(view.Memo()), "Primary=wood.tga\nAlpha=Wood.TGA\nTile=st\nAlphaHint=masked\n");
    EXPECT_TRUE(view.Modified());
    EXPECT_TRUE(view.Button("bSave")->isEnabled());
    view.Button("bSave")->click();
    // The memo's LF lines are written back with the file's CR LF.
    EXPECT_EQ(test::ReadBytes(dir / "wood.texture.txt"),
              "Primary=wood.tga\r\nAlpha=Wood.TGA\r\nTile=st\r\nAlphaHint=masked\r\n");
    EXPECT_FALSE(view.Modified());
    // The saved file is reported by its name relative to the asset folder.
    EXPECT_EQ(bus.sent, (std::vector<std::pair<int, std::string>>{{ccFileSaved, "wood.texture.txt"}}));
}

TEST_F(TextureViewTest, HandEditsAreReadBackBeforeTheNextFieldChange) {
    test::WriteBytes(dir / "a.texture.txt", "Primary=a.tga\r\n");
    ASSERT_EQ(view.LoadFile(dir / "a.texture.txt", 0), "");
    // Spaces around '=' are accepted when reading. Combo 12 is the MipFilter row.
    Type(view.Memo(), "Primary = b.tga\nMipFilter=none\nFoo=bar\n");
    EXPECT_EQ(view.Combo(0)->currentText(), "b.tga");
    EXPECT_EQ(view.Combo(12)->currentText(), "none");
    // Editor().Text holds the hand edit in the file's line-end form, ready to save.
    EXPECT_EQ(view.Editor().Text, "Primary = b.tga\r\nMipFilter=none\r\nFoo=bar\r\n") << "the file's CR LF kept";
    view.CheckBox(2)->click();
    // A field change rewrites every known line in canonical form: "Primary = b.tga" loses its
    // spaces and Tile goes in after Primary. The unrecognised Foo line is carried along at the
    // end.
    EXPECT_EQ(Memo(view.Memo()), "Primary=b.tga\nTile=st\nMipFilter=none\nFoo=bar\n") << "unknown key kept";
}

TEST_F(TextureViewTest, APrimaryLineFirstIsNeededToSave) {
    const std::string bytes = "Primary=a.tga\r\n";
    test::WriteBytes(dir / "a.texture.txt", bytes);
    ASSERT_EQ(view.LoadFile(dir / "a.texture.txt", 0), "");
    // Primary is present but not on the first line, which is refused just like a missing Primary.
    Type(view.Memo(), "Alpha=b.tga\nPrimary=a.tga\n");
    EXPECT_EQ(view.Alert()->Text(), "Primary texture must be defined");
    EXPECT_FALSE(view.Button("bSave")->isEnabled());
    // SaveFile refuses with a reason and leaves the file's bytes as they were.
    EXPECT_EQ(view.SaveFile(view.ShownFile()), "Cannot save file: Primary texture is not defined");
    EXPECT_EQ(test::ReadBytes(dir / "a.texture.txt"), bytes);

    // Asked to save on an asset change, the refused text stays until given up.
    view.QuerySave();
    EXPECT_EQ(messages.messages.back(), "Cannot save file: Primary texture is not defined");
    // Clear does not drop a refused edit that has not been given up, so the memo keeps it.
    view.Clear();
    EXPECT_EQ(Memo(view.Memo()), "Alpha=b.tga\nPrimary=a.tga\n");
    // Loading is refused while the refused edit is pending, and the memo still shows the edit.
    EXPECT_NE(view.LoadFile(dir / "a.texture.txt", 0), "");
    EXPECT_EQ(Memo(view.Memo()), "Alpha=b.tga\nPrimary=a.tga\n");
    // Answering No to the save question gives the edit up. Only after that does Clear empty the
    // memo.
    messages.answers = {Answer::No};
    view.QuerySave();
    view.Clear();
    EXPECT_EQ(Memo(view.Memo()), "");

    ASSERT_EQ(view.LoadFile(dir / "a.texture.txt", 0), "");
    // A lower-case key with an empty value on the first line is enough to allow saving.
    Type(view.Memo(), "primary=\n");
    EXPECT_EQ(view.Alert()->Text(), "") << "the refusal's alert goes once the text may be saved";
    EXPECT_TRUE(view.Button("bSave")->isEnabled());
    view.Button("bSave")->click();
    EXPECT_EQ(test::ReadBytes(dir / "a.texture.txt"), "primary=\r\n");
}

TEST_F(TextureViewTest, CloseFollowsTheAnswerAndKeepsTheEncoding) {
    // The file holds the non-ASCII byte \xE9 rather than UTF-8. It is shown as é and written back
    // below as the same single byte.
    test::WriteBytes(dir / "a.texture.txt", "Primary=caf\xE9.tga\r\n");
    ASSERT_EQ(view.LoadFile(dir / "a.texture.txt", 0), "");
    EXPECT_EQ(view.Combo(0)->currentText(), QString::fromUtf8("caf\xC3\xA9.tga"));
    view.CheckBox(2)->click();
    // Answers are taken in order: Cancel keeps the frame open, and Yes saves and lets it close.
    messages.answers = {Answer::Cancel, Answer::Yes};
    EXPECT_FALSE(view.CloseQuery());
    // The question names the full path of the shown file.
    EXPECT_EQ(messages.messages.back(), "Save File: " + (dir / "a.texture.txt") + "?");
    EXPECT_TRUE(view.CloseQuery());
    EXPECT_EQ(test::ReadBytes(dir / "a.texture.txt"), "Primary=caf\xE9.tga\r\nTile=st\r\n");
    EXPECT_EQ(bus.sent.size(), 1u);
}

TEST_F(TextureViewTest, LoadFailureShowsInTheAlertAndHelpOpensTheWikiPage) {
    // A missing file gives the load error with its full path. The same text goes to the frame's
    // alert.
    EXPECT_EQ(view.LoadFile(dir / "gone.texture.txt", 0), "Unable to load file: " + (dir / "gone.texture.txt"));
    EXPECT_EQ(view.Alert()->Text(), "Unable to load file: " + (dir / "gone.texture.txt"));
    std::string page;
    // Replacing OpenHelpPage makes the help button report the page name instead of opening
    // anything.
    view.OpenHelpPage = [&page](const std::string& p) { page = p; };
    view.Button("bHelp")->click();
    EXPECT_EQ(page, "texture.txt");
}

class LodViewTest : public EditorFrames {
protected:
    LodViewTest() { view.Init(&bus); }
    // ASSERT inside a void helper ends only the helper on failure. The calling test goes on.
    void Load(const std::string& text) {
        test::WriteBytes(dir / "a.lm.txt", text);
        ASSERT_EQ(view.LoadFile(dir / "a.lm.txt", 0), "");
    }
    TLODView view{state};
};

// A complete LOD file in CR LF with its header values and two mesh rows: 10 → a.im, then 20 →
// b.im.
constexpr const char* kLod =
    "version 1.0\r\noffset = 0.01;\r\ncalcPoint = near;\r\nmultiplier = 1.0;\r\nanimationCutOff = 0.00;\r\n"
    "renderCutOff = 0.00;\r\nattachmentCutOff = 0.00;\r\n\r\n"
    "mesh(\"10\") {\r\n  name=\"a.im\";\r\n}\r\nmesh(\"20\") {\r\n  name=\"b.im\";\r\n}\r\n";

TEST_F(LodViewTest, OpeningShowsTheFileAsItIsAndWritesNothing) {
    test::WriteBytes(dir / "a.im", "x");
    test::WriteBytes(dir / "c.IM", "x");
    Load(kLod);
    EXPECT_EQ(view.Edit("eVersion")->text(), "1.0");
    // The version is kept as written. IsRed tests whether a field has the light-red background of
    // a refused value.
    EXPECT_FALSE(TLODView::IsRed(view.Edit("eVersion"))) << "\"1.0\" stays \"1.0\", not red";
    EXPECT_FALSE(TLODView::IsRed(view.Edit("eMultiplier")));
    EXPECT_EQ(view.Edit("eOffset")->text(), "0.01");
    EXPECT_EQ(view.CalcPoint()->currentText(), "near");
    EXPECT_TRUE(view.RowBox(0)->isChecked());
    EXPECT_EQ(view.RowPercent(1)->text(), "20");
    EXPECT_EQ(view.RowFile(1)->currentText(), "b.im") << "a mesh not in the folder is kept";
    // The folder holds a.im and c.IM, so each row's file combo lists two entries.
    EXPECT_EQ(view.RowFile(0)->count(), 2);
    EXPECT_FALSE(view.RowBox(2)->isChecked());
    EXPECT_FALSE(view.Modified());
    EXPECT_TRUE(view.CloseQuery());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_EQ(test::ReadBytes(dir / "a.lm.txt"), kLod);
    // The editor's text is the file's bytes unchanged, so opening then saving would write nothing
    // new.
    EXPECT_EQ(view.Editor().Text, kLod);
}

TEST_F(LodViewTest, RowsOutOfOrderTurnLightRedAndAreNotWritten) {
    Load(kLod);
    // A third row of 5 after 20 breaks the rising order of percentages.
    view.RowBox(2)->click();
    view.RowPercent(2)->setText("5");
    view.RowFile(2)->setCurrentText("c.im");
    EXPECT_FALSE(TLODView::IsRed(view.RowPercent(1)));
    // Only the offending row turns red. Row 1 at 20 stays normal.
    EXPECT_TRUE(TLODView::IsRed(view.RowPercent(2)));
    // The red is the exact base colour FF9797.
    EXPECT_EQ(view.RowPercent(2)->palette().color(QPalette::Base), QColor(0xFF, 0x97, 0x97));
    // The sixth row is red too, though it is unticked and empty.
    EXPECT_TRUE(TLODView::IsRed(view.RowPercent(5)));
    const std::string memo = Memo(view.Memo());
    // The memo keeps only the rows in order, so the red row's mesh c.im is not written.
    EXPECT_NE(memo.find("mesh(\"20\") {\n  name=\"b.im\";\n}\n"), std::string::npos);
    EXPECT_EQ(memo.find("c.im"), std::string::npos);
    view.RowPercent(1)->setText("10");  // equal to the row above: rows 2 to 6
    EXPECT_TRUE(TLODView::IsRed(view.RowPercent(1)));
    EXPECT_FALSE(TLODView::IsRed(view.RowPercent(0)));
    // "1" is red where "1.0" was not (see the opening test).
    view.Edit("eVersion")->setText("1");
    EXPECT_TRUE(TLODView::IsRed(view.Edit("eVersion")));
    // Red fields do not block saving: the frame is modified and Save stays on.
    EXPECT_TRUE(view.Modified());
    EXPECT_TRUE(view.Button("bSave")->isEnabled());
}

TEST_F(LodViewTest, OwnOutputReadsBackAndSavesWithCrLf) {
    // An empty file yields the default header (calcPoint center) and no mesh rows. Filling the
    // memo this way does not count as a change.
    Load("");
    EXPECT_EQ(Memo(view.Memo()),
              "version 1.0\noffset = 0.01;\ncalcPoint = center;\nmultiplier = 1.0;\nanimationCutOff = 0.00;\n"
              "renderCutOff = 0.00;\nattachmentCutOff = 0.00;\n");
    EXPECT_FALSE(view.RowBox(0)->isChecked());
    EXPECT_FALSE(view.Modified());
    view.RowBox(0)->click();
    // The percentage text is written exactly as typed, giving mesh("1.0").
    view.RowPercent(0)->setText("1.0");
    view.RowFile(0)->setCurrentText("x.im");
    // The cleared render cut-off is written below as 0.0.
    view.Edit("eRenderCutOff")->setText("");
    view.Button("bSave")->click();
    EXPECT_EQ(bus.sent, (std::vector<std::pair<int, std::string>>{{ccFileSaved, "a.lm.txt"}}));
    const std::string written = test::ReadBytes(dir / "a.lm.txt");
    EXPECT_NE(written.find("renderCutOff = 0.0;\r\n"), std::string::npos) << "an empty field writes 0.0";
    EXPECT_NE(written.find("mesh(\"1.0\") {\r\n  name=\"x.im\";\r\n}\r\n"), std::string::npos);
    // Reload reads the saved file back, so the frame's own output must parse into the same row.
    view.Button("bReload")->click();
    EXPECT_EQ(view.RowPercent(0)->text(), "1.0");
    EXPECT_EQ(view.RowFile(0)->currentText(), "x.im");
    EXPECT_TRUE(view.RowBox(0)->isChecked());
    // After reload the editor's text is the CR LF bytes just written.
    EXPECT_EQ(view.Editor().Text, written);
}

TEST_F(LodViewTest, HandEditsFillTheFieldsAndHelpOpensItsPage) {
    Load(kLod);
    // A hand edit without most header lines and with a single mesh of 3 → z.im.
    Type(view.Memo(), "version 1.0\ncalcPoint = far;\nmesh(\"3\") {\n  name=\"z.im\";\n}\n");
    EXPECT_EQ(view.CalcPoint()->currentText(), "far");
    EXPECT_EQ(view.RowFile(0)->currentText(), "z.im");
    // With one mesh in the text, only the first row stays ticked.
    EXPECT_FALSE(view.RowBox(1)->isChecked());
    view.Edit("eOffset")->setText("0.5");
    // A later field change rebuilds the text but keeps the hand-written mesh.
    EXPECT_NE(Memo(view.Memo()).find("mesh(\"3\") {\n  name=\"z.im\";\n}"), std::string::npos);
    std::string page;
    view.OpenHelpPage = [&page](const std::string& p) { page = p; };
    view.Button("bHelp")->click();
    EXPECT_EQ(page, "lm.txt");
}

TEST_F(LodViewTest, RowsPastTheSixthSurviveAFieldEditAndTheSave) {
    std::string text = kLod;
    // Adds meshes 30 to 70, so the file has seven rows and the seventh (70 → m7.im) lies past the
    // six editable ones.
    for (int i = 3; i <= 7; ++i)
        text += "mesh(\"" + std::to_string(i * 10) + "\") {\r\n  name=\"m" + std::to_string(i) + ".im\";\r\n}\r\n";
    Load(text);
    EXPECT_EQ(view.RowFile(5)->currentText(), "m6.im");
    view.Edit("eOffset")->setText("0.02");
    ASSERT_TRUE(view.Editor().Modified);
    view.Button("bSave")->click();
    std::string expected = text;
    // Only the offset's digits differ. The mesh past the sixth row and the CR LF ends must come
    // back byte for byte.
    expected.replace(expected.find("0.01"), 4, "0.02");
    EXPECT_EQ(test::ReadBytes(dir / "a.lm.txt"), expected) << "only the offset changed";
    // Parsing the memo shows the seventh mesh survived the rebuild.
    EXPECT_EQ(LodFile::Parse(Memo(view.Memo())).LastMeshName(), "m7.im");
}

// Rows past the sixth show below the six, read only, and take their colour from the same order
// check: raising the sixth above them turns them light red and the strip says why.
TEST_F(LodViewTest, RowsPastTheSixthShowAndTurnRedWhenOutOfOrder) {
    std::string text = kLod;
    // Meshes 30 to 80 make eight rows: two shown read-only below the six.
    for (int i = 3; i <= 8; ++i)
        text += "mesh(\"" + std::to_string(i * 10) + "\") {\r\n  name=\"m" + std::to_string(i) + ".im\";\r\n}\r\n";
    Load(text);
    ASSERT_EQ(view.ExtraRowCount(), 2);
    EXPECT_EQ(view.ExtraPercent(0)->text(), "70");
    EXPECT_EQ(view.ExtraFile(1)->text(), "m8.im");
    EXPECT_TRUE(view.ExtraPercent(0)->isReadOnly());
    EXPECT_TRUE(view.ExtraPercent(1)->isVisibleTo(&view));
    EXPECT_FALSE(TLODView::IsRed(view.ExtraPercent(0)));
    EXPECT_FALSE(view.Alert()->IsOpen());

    // At 75 the sixth row still rises from 50, but it is now above 70 and 80, so both extra rows
    // turn red.
    view.RowPercent(5)->setText("75");
    EXPECT_FALSE(TLODView::IsRed(view.RowPercent(5)));
    EXPECT_TRUE(TLODView::IsRed(view.ExtraPercent(0)));
    EXPECT_TRUE(TLODView::IsRed(view.ExtraPercent(1)));
    // The strip numbers the extra rows from one, counting all rows: 7 and 8.
    EXPECT_EQ(view.Alert()->Text(), "Mesh rows 7, 8 out of order, kept as the file has them: edit the text to change them");
    // At 65 the order 65 < 70 < 80 is whole again, and the strip closes.
    view.RowPercent(5)->setText("65");
    EXPECT_FALSE(TLODView::IsRed(view.ExtraPercent(0)));
    EXPECT_FALSE(view.Alert()->IsOpen()) << "the strip does not go on about a mended order";

    // A hand edit that drops the eighth row takes its row away.
    std::string seven = Memo(view.Memo());
    // Erasing from the eighth mesh's header to the end removes that mesh and everything after it.
    seven.erase(seven.find("mesh(\"80\")"));
    Type(view.Memo(), QString::fromStdString(seven));
    EXPECT_EQ(view.ExtraRowCount(), 1);
}

// The frames in the main window: callback 220 shows each kind of file in its own frame.
class EditorsInMain : public EditorFrames {
protected:
    // The recording frames supply every frame of the main window. The descriptor and LOD frames
    // are swapped for real views, and the recording's own two are deleted because they are not
    // used.
    EditorsInMain() {
        test::RecordingFrames recording(log);
        frames = recording.frames;
        files = recording.files;
        frames.textureDescriptor = texture = new TTextureView(state);
        frames.levelOfDetail = lod = new TLODView(state);
        delete recording.descriptor;
        delete recording.lod;
        main = std::make_unique<TMain>(state, frames, std::vector<std::string>{});
        // Wires the two views to the main window so that shown and saved files reach them.
        ConnectEditorViews(*main, *texture, *lod);
        main->FormShow();
    }
    test::CallLog log;
    TMainFrames frames;
    test::Recording<TFrame<IFrame>>* files = nullptr;
    TTextureView* texture = nullptr;
    TLODView* lod = nullptr;
    std::unique_ptr<TMain> main;
};

TEST_F(EditorsInMain, DescriptorsAndLodFilesOpenInTheirFrames) {
    test::WriteBytes(dir / "a.texture.txt", "Primary=a.tga\r\nTile=st\r\n");
    test::WriteBytes(dir / "a.lm.txt", kLod);
    // The file's kind picks the frame: a .texture.txt goes to the descriptor view.
    main->Bus().SendCommand(ccShowFile, dir / "a.texture.txt");
    EXPECT_EQ(main->ActiveViewer(), TFrameId::TextureDescriptor);
    EXPECT_EQ(main->ViewerInFront(), texture);
    EXPECT_EQ(texture->Combo(2)->currentText(), "st");
    main->Bus().SendCommand(ccShowFile, dir / "a.lm.txt");
    EXPECT_EQ(main->ActiveViewer(), TFrameId::LevelOfDetail);
    EXPECT_EQ(lod->ShownFile(), dir / "a.lm.txt");
    EXPECT_TRUE(messages.messages.empty());

    // A changed descriptor is saved from the main window's save row, and 235 reaches the main window.
    main->Bus().SendCommand(ccShowFile, dir / "a.texture.txt");
    texture->CheckBox(2)->click();
    // Tile was unticked, so the saved file keeps only the Primary line, in the file's CR LF.
    main->Bus().SendCommand(ccSaveFile, dir / "a.texture.txt");
    EXPECT_EQ(test::ReadBytes(dir / "a.texture.txt"), "Primary=a.tga\r\n");
    EXPECT_FALSE(texture->Modified());
}

TEST(EditedFrameText, MemoLineEndsFollowTheFile) {
    // Memo LF lines take CR LF when the file's text has CR LF, and stay LF when it has only LF.
    EXPECT_EQ(MemoTextToFile("a\nb\n", "x\r\ny\r\n"), "a\r\nb\r\n");
    EXPECT_EQ(MemoTextToFile("a\nb\n", "x\ny\n"), "a\nb\n");
    EXPECT_EQ(MemoTextToFile("a\nb", ""), "a\r\nb") << "text made here uses CR LF";
    // Reading turns both CR LF and a lone CR into LF.
    EXPECT_EQ(FileTextToMemo("a\r\nb\rc\n").toStdString(), "a\nb\nc\n");
}

// Real descriptors: opened, a field ticked and unticked, saved and opened again give the fields they
// had; opening alone changes nothing.
TEST_F(TextureViewTest, RealDescriptorsKeepTheirFieldsThroughAnEdit) {
    KELVARN_NEED_CORPUS();
    std::vector<std::string> found;
    // Collects every .texture.txt under the corpus folder, at any depth.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::CorpusFolder()))
        if (entry.is_regular_file() && entry.path().string().ends_with(".texture.txt"))
            found.push_back(entry.path().string());
    ASSERT_GE(found.size(), 10u);
    int n = 0;
    bool sawLf = false, sawCrLf = false;
    for (const std::string& original : found) {
        const std::string copy = dir / ("c" + std::to_string(n++) + ".texture.txt");
        const std::string bytes = test::ReadBytes(original);
        (bytes.find("\r\n") != std::string::npos ? sawCrLf : sawLf) = true;
        test::WriteBytes(copy, bytes);
        ASSERT_EQ(view.LoadFile(copy, 0), "") << original;
        // The fields read from the file are the reference for after the save.
        const TextureDescriptor before = view.Editor().Fields;
        ASSERT_FALSE(before.Primary.empty()) << original;
        EXPECT_TRUE(view.CloseQuery());
        EXPECT_EQ(test::ReadBytes(copy), bytes) << original;
        // Two clicks leave the Tile box as the file had it. When ticked, it holds the first value,
        // so the combo is set back to the file's own index.
        view.CheckBox(2)->click();
        view.CheckBox(2)->click();
        view.Combo(2)->setCurrentIndex(before.Items[2]);  // back to what the file said
        // The round of clicks leaves the frame modified even though the fields end as they began.
        EXPECT_TRUE(view.Modified());
        ASSERT_EQ(view.SaveFile(copy), "") << original;
        ASSERT_EQ(view.LoadFile(copy, 0), "");
        // Saving and reopening must give the same fields, whichever line ends the file used.
        EXPECT_EQ(view.Editor().Fields, before) << original;
    }
    EXPECT_TRUE(sawCrLf);
    EXPECT_TRUE(sawLf);
    EXPECT_TRUE(messages.messages.empty());
}

}  // namespace
}  // namespace kelvarn
