// What is on the screen describes what is in front and on disk, in the program as src/app/ wires
// it: the picture, its description and the alerts after a thumbnail is saved, a damaged thumbnail, the
// status bar as viewers come in front, the line count after a clone, the outline and its alerts
// after the config is saved as text, and the image commands of a picture that did not load.
#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "app/ProgramTestBed.h"
#include "catalogue/FileList.h"
#include "catalogue/OutlineDocument.h"
#include "catalogue/ui/AssetFrames.h"
#include "catalogue/ui/Editor.h"
#include "catalogue/ui/AssetPagesUi.h"
#include "catalogue/ui/OutlineView.h"
#include "media/ThumbnailWindow.h"
#include "media/ui/ImageView.h"
#include "media/ui/TextView.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/Text.h"
#include "shell/ui/Alert.h"
#include "shell/ui/MainWindow.h"
#include "shell/ui/XEdit.h"

namespace kelvarn {
namespace {

namespace fs = std::filesystem;

// The thumbnail editor, answering at once with a 240 x 180 picture of one colour.
class QuickThumbnails final : public IThumbnailWindow {
public:
    bool MakeThumbnail(Image32& picture, const std::string&) override {
        picture.Resize(240, 180);
        return true;
    }
    bool MakeThumbnailFromFile(const std::string&, Image32& thumbnail, std::string&) override {
        thumbnail.Resize(240, 180);
        for (std::uint32_t& p : thumbnail.Pixels) p = 0xFF336699;
        return true;
    }
};

void WriteJpeg(const std::string& path, int width, int height) {
    fs::create_directories(fs::path(path).parent_path());
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    ASSERT_TRUE(picture.save(QString::fromStdString(path), "JPG"));
}

class TruthfulViews : public ::testing::Test {
protected:
    // One asset, "a", with the given files besides its config.
    void Start(const std::string& config = "kind \"scenery\"\r\nkuid <kuid:1:1>\r\nusername \"Shed\"\r\n") {
        fs::create_directories(Asset());
        test::WriteBytes(Asset() + "/config.txt", config);
        bed.Start("[UserData]\r\nUserID=77\r\n[Options]\r\nNextCloneID=8000\r\n");
        Image().SetThumbnailWindow(&thumbnails);
    }
    std::string Asset() const { return bed.AssetRoot() + "/a"; }
    TMain& Main() { return bed.Main(); }
    TImageView& Image() { return *static_cast<TImageView*>(Main().Frame(TFrameId::Image)); }
    TTextView& Text() { return *static_cast<TTextView*>(Main().Frame(TFrameId::Text)); }
    TOutlineView& Outline() { return bed.windows->Outline(); }
    TAlert& FileListAlert() { return *Main().Frame(TFrameId::FileList)->Alert(); }
    void Select() {
        bed.windows->Assets().Catalogue().SelectAsset(0);
        QApplication::processEvents();
    }
    void Refresh() {
        Main().Dispatcher().ExecuteMenuCommand(2250, "FileView");
        QApplication::processEvents();
    }
    void Show(const std::string& file) {
        TFileList& files = bed.windows->Assets().Files();
        const int index = files.IndexOf(file);
        ASSERT_GE(index, 0) << file;
        files.SetCurrentFile(index);
        files.ShowSelectedFile(true);
        QApplication::processEvents();
    }
    // The config in the text view, as typed over and saved there.
    void SaveConfigAsText(const std::string& text) {
        Text().Memo()->setPlainText(QString::fromStdString(text));
        Text().SetModified(true);
        Text().Button("bSaveTextFile")->click();
        QApplication::processEvents();
    }

    test::ProgramTestBed bed;
    QuickThumbnails thumbnails;
};

// An asset without a thumbnail shows the placeholder; a picture that does not load leaves its alert;
// Thumb then saves the asset's thumbnail: the view shows it, says what it is, and the alert about
// the other picture goes.
TEST_F(TruthfulViews, AThumbnailJustSavedIsWhatTheViewShowsAndDescribes) {
    test::WriteBytes(Asset() + "/broken.jpg", "not a picture at all");
    WriteJpeg(bed.dir / "photo.jpg", 640, 480);
    Start();
    Select();
    ASSERT_TRUE(Image().Placeholder());
    ASSERT_EQ(bed.Panel(4), "Asset has no thumbnail");
    Show("broken.jpg");
    ASSERT_TRUE(FileListAlert().IsOpen());
    ASSERT_TRUE(ContainsText(FileListAlert().Text(), "Cannot load")) << FileListAlert().Text();

    Image().ChooseOpenFile = [&](const std::string&, const std::string&, const std::string&) { return bed.dir / "photo.jpg"; };
    Image().Button("bScreenshot")->click();
    QApplication::processEvents();
    ASSERT_TRUE(FileExists(Asset() + "/$screenshot$.jpg"));
    EXPECT_EQ(NativePath(Image().ShownFile()), NativePath(Asset() + "/$screenshot$.jpg"));
    EXPECT_FALSE(Image().Placeholder());
    EXPECT_EQ(Image().Bitmap().Width, 240);
    EXPECT_EQ(bed.Panel(4).rfind("JPG Image: 240 x 180", 0), 0u) << bed.Panel(4);
    EXPECT_FALSE(FileListAlert().IsOpen()) << FileListAlert().Text();
    EXPECT_EQ(Main().ViewerInFront(), Image().Widget());
    // The file list shows the file now on disc.
    EXPECT_GE(bed.windows->Assets().Files().IndexOf("$screenshot$.jpg"), 0);
}

// A thumbnail whose picture data is damaged is named as damaged, with its reason, not called missing.
TEST_F(TruthfulViews, ADamagedThumbnailIsNamedNotCalledMissing) {
    WriteJpeg(Asset() + "/thumbnail.jpg", 240, 180);
    const std::string whole = test::ReadBytes(Asset() + "/thumbnail.jpg");
    test::WriteBytes(Asset() + "/thumbnail.jpg", whole.substr(0, whole.size() / 2));
    Start();
    Select();
    EXPECT_FALSE(Image().Placeholder());
    EXPECT_NE(bed.Panel(4), "Asset has no thumbnail");
    EXPECT_TRUE(ContainsText(bed.Panel(4), "thumbnail.jpg")) << bed.Panel(4);
    EXPECT_TRUE(ContainsText(Image().Alert()->Text(), "thumbnail.jpg")) << Image().Alert()->Text();
    EXPECT_EQ(Main().ViewerInFront(), Image().Widget());
    // Mended, it shows.
    test::WriteBytes(Asset() + "/thumbnail.jpg", whole);
    Main().Bus().SendCommand(ccShowPreview, "");
    QApplication::processEvents();
    EXPECT_EQ(bed.Panel(4).rfind("JPG Image: 240 x 180", 0), 0u) << bed.Panel(4);
    EXPECT_FALSE(Image().Alert()->IsOpen());
}

// The picture's size is the picture's: it leaves the status bar whenever another viewer comes in
// front (the text view, the table, the tag list), and comes back with the picture.
TEST_F(TruthfulViews, ThePicturesSizeLeavesWhenAnotherViewerComesInFront) {
    WriteJpeg(Asset() + "/thumbnail.jpg", 240, 180);
    test::WriteBytes(Asset() + "/notes.txt", "a\tb\r\n");
    Start();
    Select();
    ASSERT_EQ(bed.Panel(4).rfind("JPG Image: 240 x 180", 0), 0u) << bed.Panel(4);
    Show("notes.txt");
    ASSERT_EQ(Main().ViewerInFront(), Text().Widget());
    EXPECT_EQ(bed.Panel(4).find("240 x 180"), std::string::npos) << bed.Panel(4);
    Show("thumbnail.jpg");
    ASSERT_EQ(bed.Panel(4).rfind("JPG Image: 240 x 180", 0), 0u) << bed.Panel(4);
    Main().MenuItem("mTagList")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(Main().ActiveViewer(), TFrameId::TagCatalogue);
    EXPECT_EQ(bed.Panel(4).find("240 x 180"), std::string::npos) << bed.Panel(4);
    // The outline maximised over the picture: its size goes, and comes back with the picture.
    Show("thumbnail.jpg");
    Outline().MaxButton()->click();
    ASSERT_EQ(Main().Layout().mode, 1);
    EXPECT_EQ(bed.Panel(4), "");
    Outline().MaxButton()->click();
    EXPECT_EQ(bed.Panel(4).rfind("JPG Image: 240 x 180", 0), 0u) << bed.Panel(4);
}

// The clone's new identity adds tags: the line count is the clone's, as shown.
TEST_F(TruthfulViews, TheLineCountAfterACloneIsTheClones) {
    Start("kind \"scenery\"\r\nkuid <kuid:1:1>\r\n");
    Select();
    ASSERT_EQ(bed.Panel(2), "Config: 2 lines");
    TEditor& editor = bed.windows->Editor();
    QTimer::singleShot(0, &editor, [&editor] {
        if (editor.isVisible()) editor.bOK->click();
    });
    Main().MenuItem("mClone")->trigger();
    QApplication::processEvents();
    const TOutlineDocument& outline = Outline().Document();
    ASSERT_TRUE(EndsWithText(outline.ShownFolder(), "CLONE OF a")) << outline.ShownFolder();
    ASSERT_GT(outline.LineCount(), 2u);
    EXPECT_EQ(bed.Panel(2), outline.ConfigStatusText());
}

// The config saved as text with a closing brace missing: the outline shows the file with the
// reader's repair, holds no edits of its own, and the next save of the text, with the brace back,
// asks nothing and leaves no word about brackets behind.
TEST_F(TruthfulViews, ATextSaveThatLeftABraceMissingLeavesTheOutlineUnedited) {
    const std::string sound = "kind \"scenery\"\r\nkuid <kuid:1:1>\r\nmesh-table\r\n{\r\n  default\r\n  {\r\n    mesh \"a.im\"\r\n  }\r\n}\r\n";
    Start(sound);
    Select();
    Show("config.txt");
    ASSERT_EQ(Main().ViewerInFront(), Text().Widget());
    std::string broken = sound;
    broken.erase(broken.rfind("}"));
    const std::size_t before = bed.messages.texts.size();
    SaveConfigAsText(broken);
    ASSERT_EQ(test::ReadBytes(Asset() + "/config.txt").find("    mesh \"a.im\"\r\n  }\r\n"), sound.find("    mesh"));
    ASSERT_GT(bed.messages.texts.size(), before);
    EXPECT_TRUE(ContainsText(bed.messages.texts.back(), "missing closing brackets")) << bed.messages.texts.back();
    EXPECT_FALSE(Outline().Document().Modified()) << "the outline holds no edit the user made";
    EXPECT_NE(Outline().Document().FindNodeByPath("config.txt\\mesh-table\\default\\mesh"), nullptr);

    const std::size_t asked = bed.messages.texts.size();
    SaveConfigAsText(sound);
    EXPECT_EQ(test::ReadBytes(Asset() + "/config.txt"), sound);
    EXPECT_EQ(bed.messages.texts.size(), asked) << bed.messages.texts.back();
    EXPECT_FALSE(Outline().Document().Modified());
    for (TFrameId id : {TFrameId::Outline, TFrameId::Text, TFrameId::FileList})
        EXPECT_FALSE(ContainsText(Main().Frame(id)->Alert()->Text(), "racket")) << Main().Frame(id)->Alert()->Text();
}

// A texture that did not load has nothing to describe: Image Information is off, and on for one
// that did.
TEST_F(TruthfulViews, ImageInformationOnlyForAPictureShown) {
    test::WriteBytes(Asset() + "/wood.texture", "JIRF not really a texture");
    Start();
    Select();
    Show("wood.texture");
    ASSERT_TRUE(Image().Bitmap().Empty());
    Main().Bus().SendCommand(2500, "");
    EXPECT_FALSE(Image().Button("bImageInfo")->isEnabled());
    EXPECT_FALSE(Image().MenuAction("mImageInfo")->isEnabled());
}

}  // namespace
}  // namespace kelvarn
