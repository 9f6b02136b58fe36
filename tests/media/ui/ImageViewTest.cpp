// The image view inside the main window: files shown through callback 220, clicks in the hot zones,
// the commands its buttons and menu send round the bus, group 2500, saves and the questions before
// closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "media/AlphaTools.h"
#include "media/StrellImage.h"
#include "media/ui/ImageDialogs.h"
#include "media/ui/ImageView.h"
#include "media/ui/ImageViewRows.h"
#include "shell/Files.h"
#include "shell/Macros.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/ui/Alert.h"
#include "ImageBuilders.h"
#include "support/QtTestSupport.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

// A w × h picture of one ARGB colour.
Image32 Filled(int w, int h, std::uint32_t argb) {
    Image32 image;
    image.Resize(w, h, argb);
    return image;
}

// An uncompressed TGA of the picture: 32-bit keeps its alpha, rows stored from the bottom.
std::string TgaBytes(const Image32& image, int depth) {
    // 18-byte TGA header. Byte 2 = 2 marks uncompressed true colour, bytes 12–15 hold width and
    // height low byte first, and byte 16 holds the bits per pixel.
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = static_cast<char>(image.Width & 0xFF);
    out[13] = static_cast<char>(image.Width >> 8);
    out[14] = static_cast<char>(image.Height & 0xFF);
    out[15] = static_cast<char>(image.Height >> 8);
    out[16] = static_cast<char>(depth);
    // The descriptor byte stays 0, which TGA reads as rows from the bottom, so the last row is
    // written first.
    for (int y = image.Height - 1; y >= 0; --y)
        for (int x = 0; x < image.Width; ++x) {
            const std::uint32_t p = image.At(x, y);
            // Each pixel is stored blue, green, red, then alpha for 32 bits. For example,
            // 0xFF102030 writes 30 20 10 FF.
            out += static_cast<char>(p & 0xFF);
            out += static_cast<char>((p >> 8) & 0xFF);
            out += static_cast<char>((p >> 16) & 0xFF);
            if (depth == 32) out += static_cast<char>(p >> 24);
        }
    return out;
}

// Left half opaque red, right half green at alpha 128: a blended picture.
Image32 Blended(int w, int h) {
    Image32 image;
    image.Resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.At(x, y) = x < w / 2 ? 0xFFFF0000u : 0x8000FF00u;
    return image;
}

// Records each dialog the view opens. It returns the prepared answer, and an empty optional acts
// as a cancel.
class FakeDialogs final : public IImageDialogs {
public:
    std::vector<std::string> asked;
    std::optional<TResizeChoice> resize;
    std::optional<Image32> grey;
    std::optional<TResizeChoice> ResizeDialog(int w, int h, bool masked) override {
        // The text names the picture's size and adds " masked" when the view asks with that flag,
        // for example "resize 8x4".
        asked.push_back("resize " + std::to_string(w) + "x" + std::to_string(h) + (masked ? " masked" : ""));
        return resize;
    }
    std::optional<Image32> MergeImageDialog(const std::string&, int, int) override {
        asked.push_back("merge");
        return grey;
    }
    std::optional<Image32> AlphaFromImageDialog(const Image32&, std::uint32_t key) override {
        // The key colour is recorded in decimal, as std::to_string prints a uint32.
        asked.push_back("key " + std::to_string(key));
        return grey;
    }
};

class FakePreview final : public IFloatingPreview {
public:
    bool visible = false;
    // Counts each ShowPreview call, so a refresh after an edit shows as a rise of one.
    int shown = 0;
    void ShowPreview(const Image32&) override {
        visible = true;
        ++shown;
    }
    void HidePreview() override { visible = false; }
    bool PreviewVisible() const override { return visible; }
};

class FakeThumbnails final : public IThumbnailWindow {
public:
    bool answer = true;
    int pictures = 0;
    std::vector<std::string> files;
    // Counts pictures offered directly. The result follows answer.
    bool MakeThumbnail(Image32&, const std::string&) override {
        ++pictures;
        return answer;
    }
    // Records the chosen file and fills a 240 × 180 thumbnail. It succeeds only when answer is
    // true and failure is empty.
    bool MakeThumbnailFromFile(const std::string& file, Image32& thumbnail, std::string& error) override {
        files.push_back(file);
        thumbnail.Resize(240, 180);
        error = failure;
        return answer && failure.empty();
    }
    std::string failure;  // the file "does not load" with this message
};

class ImageInMain : public ::testing::Test {
protected:
    // frames is built from log, which is declared before it and therefore already exists.
    ImageInMain() : frames(log) {
        std::filesystem::create_directories(dir / "prog");
        std::filesystem::create_directories(dir / "asset");
        // The program and asset folders both sit in the temporary folder. The program folder is
        // what %bin% and the settings file resolve from.
        state.ProgramFolder = dir.Path() + "/prog/";
        state.OpenSettings(dir / "prog/kelvarn.ini");
        state.Messages = &messages;
        state.SetAssetPath(dir / "asset");
        // A real image view takes the image frame's place before the main window is built from the
        // frames.
        frames.frames.image = view = new TImageView(state);
        main = std::make_unique<TMain>(state, frames.frames, std::vector<std::string>{});
        // Commands the view sends go round the main window's bus, so its buttons reach registered
        // callbacks such as ccFileSaved.
        state.CommandTarget = &main->Bus();
        view->SetDialogs(&dialogs);
        view->SetFloatingPreview(&preview);
        view->SetThumbnailWindow(&thumbnails);
        // Records the dialog caption and returns saveAs. An empty saveAs acts as a cancelled
        // chooser.
        view->ChooseSaveFile = [this](const std::string& caption, const std::string&, const std::string&, int) {
            asked.push_back(caption);
            return saveAs;
        };
        view->ShowFileHeader = [this](const std::string& path) { headers.push_back(path); };
        // The callback records when the view asks for a descriptor's text.
        ConnectImageView(*main, state, *view, {[this](const std::string& path) { textureTexts.push_back(path); }});
        main->Dispatcher().RegisterCallback(ccFileSaved, [this](const std::string& text) { saved.push_back(text); });
        // The window is shown and exposed so that mouse events land on the layers at real sizes.
        main->resize(900, 700);
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    std::string Write(const std::string& name, const Image32& image, int depth) {
        const std::string path = dir / ("asset/" + name);
        test::WriteBytes(path, TgaBytes(image, depth));
        return path;
    }
    // Callback 220 on a file of the asset, as the file list sends it.
    void Show(const std::string& path) {
        // The asset's file name is set before the show command, as the file list does.
        state.SetAssetFileName(ExtractFileName(path));
        main->Bus().SendCommand(ccShowFile, path);
        // Lets queued events run, so the view has finished showing the file before the test checks
        // it.
        QApplication::processEvents();
    }
    // No press is sent. The move and the release alone trigger the hot zone under the point.
    void Click(TImageLayer* layer, QPoint at) {
        QTest::mouseMove(layer, at);
        QTest::mouseRelease(layer, Qt::LeftButton, {}, at);
    }
    // Names are looked up as a tool button first, then as a menu action.
    bool Enabled(const char* name) const {
        if (QToolButton* b = view->Button(name)) return b->isEnabled();
        return view->MenuAction(name)->isEnabled();
    }
    // Reads the file back from disk to check what a save actually wrote.
    Image32 Reload(const std::string& path) {
        TTextures library(state);
        Image32 image;
        int kind = 0, compression = 0, bits = 0;
        EXPECT_TRUE(TStrellImage(library).LoadImage(path, image, kind, compression, bits));
        return image;
    }

    // Declared first, so its comma expression runs TestApp before any other member, frames
    // included, builds a widget.
    bool app = (test::TestApp(), true);  // before any widget
    test::TempDir dir;
    TProgramState state;
    test::RecordingMessageSink messages;
    test::CallLog log;
    test::RecordingFrames frames;
    // The main window takes this view through the frames, and the fixture keeps it only to call
    // it.
    TImageView* view;
    std::unique_ptr<TMain> main;
    FakeDialogs dialogs;
    FakePreview preview;
    FakeThumbnails thumbnails;
    std::vector<std::string> saved, asked, headers, textureTexts;
    std::string saveAs;
};

TEST_F(ImageInMain, A32BitTgaFillsBothLayersAndDescribesItself) {
    Show(Write("blend.tga", Blended(8, 4), 32));
    // Alpha kind 2 is blended, 1 a mask and 0 none, as the status line's "Blended Alpha" and "No
    // Alpha" show.
    EXPECT_EQ(view->AlphaKind(), 2);
    EXPECT_NE(view->Layout(), 0);
    EXPECT_TRUE(view->LayerB()->isVisible());
    const QImage alpha = view->LayerB()->Picture();
    ASSERT_EQ(alpha.size(), QSize(8, 4));
    // The alpha layer shows alpha as grey: opaque red reads 255, and the half-alpha green at (7,3)
    // reads 128.
    EXPECT_EQ(qGray(alpha.pixel(0, 0)), 255);
    EXPECT_EQ(qGray(alpha.pixel(7, 3)), 128);
    EXPECT_TRUE(view->MaskView());
    EXPECT_EQ(main->StatusPanel(4)->text().toStdString(), "TGA Image: 8 x 4 x 32 bit, Blended Alpha");
    EXPECT_EQ(main->ActiveViewer(), TFrameId::Image);
}

TEST_F(ImageInMain, AnOpaque32BitTgaKeepsItsAlphaLayerAndA24BitOneHasNone) {
    // Every pixel at alpha 255 makes the channel a mask (kind 1), yet Layout shows the alpha
    // layer.
    Show(Write("opaque.tga", Filled(4, 4, 0xFF102030), 32));
    EXPECT_EQ(view->AlphaKind(), 1);
    EXPECT_NE(view->Layout(), 0);
    // Mask to Blend keeps the channel: the saved file stays 32-bit.
    view->MaskToBlend();
    EXPECT_EQ(view->AlphaKind(), 2);
    view->QuickSave();
    TTextures library(state);
    Image32 image;
    int kind = 0, compression = 0, bits = 0;
    ASSERT_TRUE(TStrellImage(library).LoadImage(dir / "asset/opaque.tga", image, kind, compression, bits));
    // Mask to Blend kept the channel, so QuickSave wrote 32 bits.
    EXPECT_EQ(bits, 32);
    Show(Write("plain.tga", Filled(4, 4, 0xFF102030), 24));
    EXPECT_EQ(view->AlphaKind(), 0);
    EXPECT_EQ(view->Layout(), 0);
    EXPECT_FALSE(view->LayerB()->isVisible());
}

TEST_F(ImageInMain, TheCentreTogglesTheMaskViewWithAlphaAndZoomsWithout) {
    Show(Write("blend.tga", Blended(8, 4), 32));
    TImageLayer* a = view->LayerA();
    // With an alpha channel the centre toggles the mask view, and fit zoom stays off.
    Click(a, a->rect().center());
    EXPECT_FALSE(view->MaskView());
    EXPECT_FALSE(view->FitZoom());
    Click(a, a->rect().center());
    EXPECT_TRUE(view->MaskView());

    Show(Write("plain.tga", Filled(16, 16, 0xFF102030), 24));
    EXPECT_DOUBLE_EQ(view->Scale(), 2.0);  // 32 div 16
    // Without alpha the centre toggles fit zoom instead. Here the scale goes from 2 to 80.
    Click(view->LayerA(), view->LayerA()->rect().center());
    EXPECT_TRUE(view->FitZoom());
    EXPECT_DOUBLE_EQ(view->Scale(), 80.0);
    // View changes such as zoom and mask view do not modify the picture.
    EXPECT_FALSE(view->Modified());
}

TEST_F(ImageInMain, TheCornersTurnTheEdgesFlipAndTheFootChangesTheBackground) {
    Image32 two;
    two.Resize(2, 1);
    two.At(0, 0) = 0xFFFF0000u;
    two.At(1, 0) = 0xFF00FF00u;
    Show(Write("two.tga", two, 24));
    TImageLayer* a = view->LayerA();
    // For a 2 × 1 picture of red then green, the turn leaves a 1 × 2 picture with green at (0,0).
    Click(a, {1, 1});  // top-left: a quarter turn counter-clockwise puts the right pixel on top
    ASSERT_EQ(view->Bitmap().Width, 1);
    EXPECT_EQ(view->Bitmap().At(0, 0), 0xFF00FF00u);
    EXPECT_TRUE(view->Modified());
    EXPECT_TRUE(Enabled("bSaveImage"));  // group 2500 ran after the change
    // Once the picture is modified, the thumbnail button is turned off.
    EXPECT_FALSE(Enabled("bScreenshot"));
    Click(a, {a->width() - 2, 1});  // top-right turns it back
    EXPECT_EQ(view->Bitmap().At(0, 0), 0xFFFF0000u);
    // After the turn back the row is red then green again, and the mirror puts green first.
    Click(a, {1, a->height() / 2});  // left edge mirrors
    EXPECT_EQ(view->Bitmap().At(0, 0), 0xFF00FF00u);
    const int background = view->Background();
    Click(a, {1, a->height() - 2});
    // The bottom edge cycles the background through three values.
    EXPECT_EQ(view->Background(), (background + 1) % 3);
    EXPECT_EQ(view->LayerA()->Hint()->text(), "Background");
}

TEST_F(ImageInMain, EachContextItemRunsItsRowThroughTheBus) {
    const std::string path = Write("blend.tga", Blended(8, 4), 32);
    struct Row {
        const char* item;
        std::function<void()> check;
    };
    const std::vector<Row> rows = {
        {"mInvertAlpha", [&] { EXPECT_EQ(AlphaOf(view->Bitmap().At(0, 0)), 0); }},
        {"mBlendToMask", [&] { EXPECT_EQ(view->AlphaKind(), 1); EXPECT_EQ(AlphaOf(view->Bitmap().At(7, 0)), 255); }},
        {"mMasktoBlend", [&] { EXPECT_EQ(view->AlphaKind(), 2); }},
        {"mRemoveAlpha", [&] { EXPECT_EQ(view->AlphaKind(), 0); EXPECT_EQ(view->Layout(), 0); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        // Each row starts from the file as written, so one row's change does not carry into the
        // next.
        Show(path);
        view->MenuAction(row.item)->trigger();
        row.check();
        EXPECT_TRUE(view->Modified());
        view->MenuAction("mRevert")->trigger();
        EXPECT_FALSE(view->Modified());
        // Revert reloads the blended picture with kind 2.
        EXPECT_EQ(view->AlphaKind(), 2);
    }
}

TEST_F(ImageInMain, Group2500FollowsTheAlphaKindTheExtensionAndTheModifiedFlag) {
    Show(Write("blend.tga", Blended(8, 4), 32));
    EXPECT_TRUE(Enabled("bBlendToMask"));
    EXPECT_TRUE(Enabled("mImportAlpha"));
    // Buttons for a picture without alpha stay off while there is alpha. Save and Revert stay off
    // until a change.
    EXPECT_FALSE(Enabled("bNormal"));
    EXPECT_FALSE(Enabled("mSaveImage"));
    EXPECT_FALSE(Enabled("mRevert"));
    EXPECT_FALSE(Enabled("bUniform"));
    view->Button("bRemoveAlpha")->click();
    // Once the alpha is removed, the no-alpha buttons come on and the alpha ones go off.
    EXPECT_TRUE(Enabled("bNormal"));
    EXPECT_FALSE(Enabled("bInvertAlpha"));
    EXPECT_TRUE(Enabled("mRevert"));
    Show(Write("flat.tga", Filled(4, 4, 0xFF808080), 24));
    // A one-colour picture without alpha enables the uniform button.
    EXPECT_TRUE(Enabled("bUniform"));
    EXPECT_FALSE(Enabled("bSplash"));
}

// Resize needs a picture to change: not the placeholder, not a file that did not load.
TEST_F(ImageInMain, ResizeOnlyWithAPictureToChange) {
    Show(Write("blend.tga", Blended(8, 4), 32));
    EXPECT_TRUE(Enabled("bResize"));
    EXPECT_TRUE(Enabled("mResize"));
    const std::string empty = dir / "asset/empty.tga";
    // An empty file loads no picture.
    test::WriteBytes(empty, "");
    Show(empty);
    EXPECT_FALSE(Enabled("bResize"));
    EXPECT_FALSE(Enabled("mResize"));

    TTextures library(state);
    Image32 picture = Filled(240, 180, 0xFF808080);
    std::filesystem::create_directories(ExpandMacros(state, "%bin%"));
    // The placeholder is %bin%/Kelvarn.jpg. FindThumbnail shows it when the asset has none.
    ASSERT_TRUE(TStrellImage(library).SaveJPEG(ExpandMacros(state, "%bin%") + "/Kelvarn.jpg", picture));
    ASSERT_EQ(view->FindThumbnail().rfind("Asset has no thumbnail", 0), 0u);
    EXPECT_FALSE(Enabled("bResize"));
    EXPECT_FALSE(Enabled("mResize"));
}

// No to "may have changed" gives the edit up: a second question in the same change of asset does
// not come.
TEST_F(ImageInMain, NoToMayHaveChangedIsAskedOnce) {
    const std::string path = Write("blend.tga", Blended(8, 4), 32);
    Show(path);
    view->Button("bInvertAlpha")->click();
    ASSERT_TRUE(view->Modified());
    // Two No answers are queued, but only one question is asked.
    messages.answers = {Answer::No, Answer::No};
    EXPECT_TRUE(view->QuerySave());
    EXPECT_TRUE(view->QuerySave());
    EXPECT_EQ(messages.messages.size(), 1u);
    EXPECT_FALSE(view->Modified());
    // The file keeps its alpha of 255, because giving the edit up writes nothing.
    EXPECT_EQ(AlphaOf(Reload(path).At(0, 0)), 255);  // nothing written
}

TEST_F(ImageInMain, ImageInformationShowsADescriptorsTextForATextureElseTheFileHeader) {
    Show(Write("blend.tga", Blended(8, 4), 32));
    view->Button("bImageInfo")->click();
    // A plain picture sends its expanded %pfe% path to the file-header callback.
    EXPECT_EQ(headers, std::vector<std::string>{ExpandMacros(state, "%pfe%")});
    state.SetAssetFileName("wood.texture");
    view->MenuAction("mImageInfo")->trigger();
    // An asset name ending in .texture makes the same path go to the descriptor-text callback
    // instead. The header list gets no second entry.
    EXPECT_EQ(textureTexts, std::vector<std::string>{ExpandMacros(state, "%pfe%")});
    EXPECT_EQ(headers.size(), 1u);
}

TEST_F(ImageInMain, TheFloatingPreviewTogglesAndFollowsEdits) {
    Show(Write("blend.tga", Blended(8, 4), 32));
    view->Button("bSplash")->click();
    EXPECT_TRUE(preview.visible);
    EXPECT_TRUE(view->MenuAction("mFloatPreview")->isChecked());
    view->Button("bInvertAlpha")->click();
    // The edit redraws the open preview: it has now been shown twice.
    EXPECT_EQ(preview.shown, 2);
    // Another file shows in the preview; one that does not load takes the preview away.
    Show(Write("other.tga", Filled(4, 4, 0xFF102030), 24));
    EXPECT_TRUE(preview.visible);
    EXPECT_EQ(preview.shown, 3);
    test::WriteBytes(dir / "asset/broken.tga", "not a picture");
    Show(dir / "asset/broken.tga");
    EXPECT_FALSE(preview.visible);
    Show(Write("blend.tga", Blended(8, 4), 32));
    // The button opens the preview and the menu item closes it again, so both act as the same
    // toggle.
    view->Button("bSplash")->click();
    view->MenuAction("mFloatPreview")->trigger();
    EXPECT_FALSE(preview.visible);
    EXPECT_FALSE(view->MenuAction("mFloatPreview")->isChecked());
}

TEST_F(ImageInMain, TheImagePagesAnswersReachThePicture) {
    Show(Write("blend.tga", Blended(8, 4), 32));
    // The third field asks for a masked result, so the blended picture becomes a mask (kind 1) at
    // 4 × 2.
    dialogs.resize = TResizeChoice{4, 2, true};
    view->Button("bResize")->click();
    // The picture was blended, so the question carries no " masked".
    EXPECT_EQ(dialogs.asked.back(), "resize 8x4");
    EXPECT_EQ(view->Bitmap().Width, 4);
    EXPECT_EQ(view->AlphaKind(), 1);

    Show(Write("plain.tga", Filled(4, 4, 0xFF102030), 24));
    dialogs.grey = Filled(4, 4, 0xFF000000);
    view->Button("bMaskFromImage")->click();
    // The key offered is the picture's own colour.
    EXPECT_EQ(dialogs.asked.back(), "key " + std::to_string(0xFF102030u));
    EXPECT_EQ(view->AlphaKind(), 1);
    EXPECT_TRUE(view->MaskView());
    // The all-black grey image gives alpha 0 at every pixel it covers, so (0,0) has alpha 0.
    EXPECT_EQ(AlphaOf(view->Bitmap().At(0, 0)), 0);
    dialogs.grey.reset();  // cancelled: nothing changes
    view->Button("bImportAlpha")->click();
    EXPECT_EQ(dialogs.asked.back(), "merge");
    EXPECT_EQ(AlphaOf(view->Bitmap().At(0, 0)), 0);
}

TEST_F(ImageInMain, QuickSaveWritesTheFileAndReportsItRelativeToTheAsset) {
    // The file sits in a sub-folder, so the saved name is reported relative to the asset folder.
    const std::string path = Write("sub/blend.tga", Blended(8, 4), 32);
    Show(path);
    view->Button("bInvertAlpha")->click();
    view->Button("bSaveImage")->click();
    EXPECT_FALSE(view->Modified());
    EXPECT_EQ(saved, std::vector<std::string>{"sub/blend.tga"});
    EXPECT_EQ(AlphaOf(Reload(path).At(0, 0)), 0);
    // The view keeps the inverted alpha after saving, without reloading the file.
    EXPECT_EQ(AlphaOf(view->Bitmap().At(0, 0)), 0);  // the view keeps its alpha
    view->Button("bSaveImage")->click();             // nothing changed since: nothing written
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(ImageInMain, SaveImageWarnsWhatItLosesAndRefusesOtherTypes) {
    Show(Write("blend.tga", Blended(8, 4), 32));
    saveAs = dir / "asset/copy.png";
    // Menu command 1010 with this caption runs Save Image As through the dispatcher.
    main->Dispatcher().ExecuteMenuCommand(1010, "Save Image As");
    // A .png target is refused before anything is written.
    EXPECT_EQ(messages.messages, std::vector<std::string>{"Cannot save to that type"});
    EXPECT_TRUE(saved.empty());
    saveAs = dir / "asset/copy.bmp";
    main->Dispatcher().ExecuteMenuCommand(1010, "Save Image As");
    EXPECT_EQ(messages.messages.back(), "Alpha Channel will be lost");
    EXPECT_EQ(saved, std::vector<std::string>{"copy.bmp"});
    // Offset 28 of a BMP holds the bits per pixel of its info header, and here it is 24.
    EXPECT_EQ(test::ReadBytes(saveAs)[28], 24);  // a 24-bit BMP
}

TEST_F(ImageInMain, CloseQueryAsksAndKeepsOrDropsTheEdit) {
    const std::string path = Write("blend.tga", Blended(8, 4), 32);
    Show(path);
    view->Button("bInvertAlpha")->click();
    messages.answers = {Answer::Cancel, Answer::No};
    EXPECT_FALSE(view->CloseQuery());
    // The close question names the path, with no question mark here.
    EXPECT_EQ(messages.messages.back(), "Save File: " + path);
    EXPECT_TRUE(view->CloseQuery());
    // No lets the frame close and leaves the file as it was.
    EXPECT_EQ(AlphaOf(Reload(path).At(0, 0)), 255);  // No discards
    EXPECT_TRUE(saved.empty());
}

TEST_F(ImageInMain, AFileThatDoesNotLoadGoesToTheFileListsAlert) {
    const std::string path = dir / "asset/empty.tga";
    test::WriteBytes(path, "");
    Show(path);
    // The failure shows in the file list's alert, not in the image view.
    EXPECT_EQ(frames.files->Alert()->Text(), "*** possible empty file ***");
    EXPECT_TRUE(view->Bitmap().Empty());
}

// A damaged texture: the reason shows, and no picture shown before stays in front.
TEST_F(ImageInMain, ADamagedTextureSaysWhyAndLeavesNoPictureShown) {
    test::JirfFields f;  // one 4 x 4 DXT1 block
    // The texture holds one 4 × 4 DXT1 block, so its whole file loads.
    f.chunks = {test::Dxt1Block(0xF800, 0x001F, std::vector<int>(16, 1))};
    const std::string whole = test::MakeJirf(f);
    const std::string path = dir / "asset/wood.texture";
    test::WriteBytes(path, whole);
    Show(path);
    ASSERT_FALSE(view->Bitmap().Empty());

    // Dropping the last 4 bytes cuts the block's data short.
    test::WriteBytes(path, whole.substr(0, whole.size() - 4));  // the picture data cut short
    // The outcome is checked both when the image view was in front and when the text view was,
    // each time after a good picture.
    for (TFrameId before : {TFrameId::Image, TFrameId::Text}) {
        Show(Write("good.tga", Filled(8, 8, 0xFF336699), 24));
        ASSERT_FALSE(view->Bitmap().Empty());
        // The active viewer is set by hand to the case under test.
        main->SetActiveViewer(before);
        Show(path);
        EXPECT_EQ(frames.files->Alert()->Text(), "*** Cannot load " + path + ": its picture data is cut short");
        EXPECT_TRUE(view->Bitmap().Empty());
        // Both the bitmap and the shown layer are emptied, so the good picture from before does
        // not stay on screen.
        EXPECT_TRUE(view->LayerA()->Picture().isNull());
        EXPECT_EQ(main->ActiveViewer(), TFrameId::Image) << "the view in front is the empty image view";
    }
    // A header that is no texture's says so too.
    test::WriteBytes(path, "FT2X" + whole.substr(4));
    Show(path);
    EXPECT_EQ(frames.files->Alert()->Text(),
              "*** Cannot load " + path + ": it is no texture file (it begins neither with FT2E nor with JIRF)");
    // A file of a sub-folder, named as the file list names it ("\" after the asset's folder): the alert
    // shows one kind of separator.
    test::WriteBytes(dir / "asset/sub/wood.texture", whole.substr(0, whole.size() - 4));
    // Backslashes after the asset folder are how the file list names a sub-folder file. The alert
    // shows the path with one kind of separator, via ShownPath.
    Show(dir / "asset\\sub\\wood.texture");
    EXPECT_EQ(frames.files->Alert()->Text(),
              "*** Cannot load " + ShownPath(dir / "asset/sub/wood.texture") + ": its picture data is cut short");
}

TEST_F(ImageInMain, StockImagesAreMadeByTheirCaptionAndNeverOverwritten) {
    std::filesystem::create_directories(dir / "asset");
    // Menu command 1020 makes a stock image named by its caption. The '&' of the caption is not
    // part of the file name.
    main->Dispatcher().ExecuteMenuCommand(1020, "&red.tga");
    ASSERT_TRUE(FileExists(dir / "asset/red.tga"));
    EXPECT_EQ(saved, std::vector<std::string>{"red.tga"});
    const std::string before = test::ReadBytes(dir / "asset/red.tga");
    // The same name again is refused. The file's bytes and the saved list stay as they were.
    main->Dispatcher().ExecuteMenuCommand(1020, "red.tga");
    EXPECT_EQ(view->Alert()->Text(), "File already exists: red.tga");
    EXPECT_EQ(test::ReadBytes(dir / "asset/red.tga"), before);
    EXPECT_EQ(saved.size(), 1u);
}

TEST_F(ImageInMain, APrimaryOfAnAlphaTextureIsNotMadeNonUniformButOffersTheImport) {
    Show(Write("a.tga", Filled(4, 4, 0xFF808080), 24));
    test::WriteBytes(dir / "asset/wood.texture.txt", "Primary=a.tga\r\nAlpha=b.tga\r\n");
    // a.tga is this descriptor's Primary while an Alpha is named, so the uniform button refuses
    // and offers the merge dialog.
    view->Button("bUniform")->click();
    EXPECT_EQ(view->Alert()->Text(), "File is referenced in an alpha texture, use ImportAlpha before processing");
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"merge"});
    EXPECT_FALSE(view->Modified());
    // Called directly, the refusal names the shown file.
    EXPECT_EQ(view->MakeNonUniform(false), "File is referenced in an alpha texture: " + view->ShownFile());

    Show(Write("flat.tga", Filled(1, 4, 0xFF808080), 24));
    view->Button("bUniform")->click();
    // Here a 1 × 4 picture becomes 8 × 32.
    EXPECT_EQ(view->Bitmap().Width, 8);
    EXPECT_EQ(view->Bitmap().Height, 32);
    EXPECT_FALSE(view->Uniform());
    EXPECT_EQ(main->StatusPanel(4)->text().toStdString(), "TGA Image: 8 x 32 x 24 bit, No Alpha");
}

TEST_F(ImageInMain, TheThumbnailEditorsResultIsSavedOnceAsTheScreenshot) {
    Show(Write("shot.tga", Filled(240, 180, 0xFF336699), 24));
    // A 240 × 180 picture is offered whole and saved as $screenshot$.jpg in the asset folder.
    view->Button("bScreenshot")->click();
    EXPECT_TRUE(FileExists(dir / "asset/$screenshot$.jpg"));
    EXPECT_EQ(saved, std::vector<std::string>{"$screenshot$.jpg"});
    // The screenshot flag clears after the one save, so QuickSave does not write the thumbnail
    // again.
    EXPECT_FALSE(view->Screenshot());
    view->QuickSave();  // a later save does not write the thumbnail again
    EXPECT_EQ(saved.size(), 1u);
    // Now the file exists: a name is asked for; cancelling writes nothing.
    saveAs.clear();
    view->Button("bScreenshot")->click();
    EXPECT_EQ(asked, std::vector<std::string>{"Thumbnail Filename?"});
    EXPECT_EQ(saved.size(), 1u);
    thumbnails.answer = false;
    // When the thumbnail window declines, no name is asked for.
    view->Button("bScreenshot")->click();
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(ImageInMain, APictureOfAnotherSizeGoesToTheThumbnailWindowAsAFile) {
    Show(Write("big.tga", Filled(400, 300, 0xFF336699), 24));
    const std::string source = Write("photo.tga", Filled(640, 480, 0xFF996633), 24);
    // At 400 × 300 the picture is not offered directly. Instead a file is chosen and sent to the
    // thumbnail window by path.
    view->ChooseOpenFile = [&](const std::string&, const std::string&, const std::string&) { return source; };
    view->Button("bScreenshot")->click();
    EXPECT_EQ(thumbnails.files, std::vector<std::string>{source});
    EXPECT_EQ(thumbnails.pictures, 0);
    EXPECT_EQ(saved, std::vector<std::string>{"$screenshot$.jpg"});
}

// Pictures no wider than one JPEG block: a change of the whole block would leave them one colour.
TEST_F(ImageInMain, SmallJpegsMadeNonUniformStaySoAfterTheirSave) {
    TTextures library(state);
    const std::uint32_t colours[] = {0xFF808080, 0xFF00FF00, 0xFF000000, 0xFFFFFFFF};
    const std::string path = dir / "asset/small.jpg";
    // Every size from 1 × 1 to 8 × 8 fits inside one JPEG block.
    for (int w = 1; w <= 8; ++w)
        for (int h = 1; h <= 8; ++h) {
            // The colour changes with w + h, so neighbouring sizes differ. For 1 × 1 it is index
            // 2, black.
            Image32 flat = Filled(w, h, colours[(w + h) % 4]);
            ASSERT_TRUE(TStrellImage(library).SaveJPEG(path, flat));
            Show(path);
            ASSERT_TRUE(view->Uniform()) << w << "x" << h;
            view->MakeNonUniform(false);
            EXPECT_FALSE(view->Uniform()) << w << "x" << h;
            view->QuickSave();
            ASSERT_FALSE(view->Modified()) << w << "x" << h;
            const Image32 saved = Reload(path);
            // Success means the reloaded pixels are not all one colour.
            EXPECT_FALSE(std::all_of(saved.Pixels.begin(), saved.Pixels.end(),
                                     [&](std::uint32_t p) { return p == saved.Pixels.front(); }))
                << w << "x" << h << " saved as " << saved.Width << "x" << saved.Height;
        }
}

// On an asset without a thumbnail the view shows the program's placeholder: Thumb then asks for a
// picture, and never turns the placeholder into the asset's thumbnail.
TEST_F(ImageInMain, ThumbOnThePlaceholderAsksForAPicture) {
    TTextures library(state);
    Image32 picture = Filled(240, 180, 0xFF808080);
    std::filesystem::create_directories(ExpandMacros(state, "%bin%"));
    ASSERT_TRUE(TStrellImage(library).SaveJPEG(ExpandMacros(state, "%bin%") + "/Kelvarn.jpg", picture));
    ASSERT_EQ(view->FindThumbnail().rfind("Asset has no thumbnail", 0), 0u);
    std::string chosen;
    view->ChooseOpenFile = [&](const std::string&, const std::string&, const std::string&) { return chosen; };
    // The chooser returns an empty string, which acts as a cancel.
    view->Button("bScreenshot")->click();  // the chooser cancelled
    EXPECT_EQ(thumbnails.pictures, 0) << "the placeholder is not offered as the thumbnail";
    EXPECT_FALSE(FileExists(dir / "asset/$screenshot$.jpg"));
    chosen = Write("photo.tga", Filled(640, 480, 0xFF996633), 24);
    view->Button("bScreenshot")->click();
    // The placeholder is never offered. Only the chosen file goes to the thumbnail window.
    EXPECT_EQ(thumbnails.pictures, 0);
    EXPECT_EQ(thumbnails.files, std::vector<std::string>{chosen});
    EXPECT_EQ(saved, std::vector<std::string>{"$screenshot$.jpg"});
}

// A chosen picture that does not load says why, and nothing is saved.
TEST_F(ImageInMain, ThumbFromAPictureThatDoesNotLoadSaysWhy) {
    Show(Write("big.tga", Filled(400, 300, 0xFF336699), 24));
    const std::string source = dir / "asset/broken.jpg";
    view->ChooseOpenFile = [&](const std::string&, const std::string&, const std::string&) { return source; };
    // The thumbnail window fails with this text. The view shows it in its alert.
    thumbnails.failure = "Cannot load " + source + ": its JPEG data is damaged";
    view->Button("bScreenshot")->click();
    EXPECT_EQ(view->Alert()->Text(), thumbnails.failure);
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(FileExists(dir / "asset/$screenshot$.jpg"));
}

TEST_F(ImageInMain, AJpegMadeNonUniformStaysSoAfterItsSave) {
    TTextures library(state);
    // A 64 × 48 grey picture spans several JPEG blocks.
    Image32 grey = Filled(64, 48, 0xFF808080);
    const std::string path = dir / "asset/flat.jpg";
    ASSERT_TRUE(TStrellImage(library).SaveJPEG(path, grey));
    Show(path);
    ASSERT_TRUE(view->Uniform());
    view->MakeNonUniform(false);
    view->QuickSave();
    const Image32 saved = Reload(path);
    EXPECT_FALSE(std::all_of(saved.Pixels.begin(), saved.Pixels.end(),
                             [&](std::uint32_t p) { return p == saved.Pixels.front(); }));
}

// Every asset without a thumbnail shows the program's placeholder: it is never changed or saved.
TEST_F(ImageInMain, ThePlaceholderIsReadOnly) {
    TTextures library(state);
    Image32 picture = Filled(240, 180, 0xFF808080);
    const std::string placeholder = ExpandMacros(state, "%bin%") + "/Kelvarn.jpg";
    std::filesystem::create_directories(ExpandMacros(state, "%bin%"));
    ASSERT_TRUE(TStrellImage(library).SaveJPEG(placeholder, picture));
    const std::string before = test::ReadBytes(placeholder);
    ASSERT_EQ(view->FindThumbnail().rfind("Asset has no thumbnail", 0), 0u);
    ASSERT_TRUE(view->Placeholder());
    TImageLayer* a = view->LayerA();
    // None of these edits, whether the rotate corner, inversion or the uniform change, modifies
    // the placeholder.
    Click(a, {1, 1});  // the rotate corner
    view->InvertAlpha();
    view->MakeNonUniform(false);
    EXPECT_FALSE(view->Modified());
    view->QuickSave();
    view->QuerySave();
    EXPECT_TRUE(view->CloseQuery());
    EXPECT_TRUE(messages.messages.empty());
    EXPECT_TRUE(saved.empty());
    // The placeholder's bytes are unchanged on disk.
    EXPECT_TRUE(test::ReadBytes(placeholder) == before);
}

TEST_F(ImageInMain, MultipleThumbnailsShowTheAlertAndNoneClearsTheView) {
    // With no thumbnail and no placeholder file, nothing is found and nothing is shown.
    EXPECT_EQ(view->FindThumbnail(), "");
    EXPECT_TRUE(view->Bitmap().Empty());
    TTextures library(state);
    Image32 a = Filled(240, 180, 0xFF336699), b = a;
    ASSERT_TRUE(TStrellImage(library).SaveJPEG(dir / "asset/thumbnail.jpg", a));
    ASSERT_TRUE(TStrellImage(library).SaveJPEG(dir / "asset/preview.jpg", b));
    // With two candidates, thumbnail.jpg is shown and the alert reports the other.
    EXPECT_EQ(view->FindThumbnail().rfind("JPG Image: 240 x 180", 0), 0u);
    EXPECT_EQ(ExtractFileName(view->ShownFile()), "thumbnail.jpg");
    EXPECT_EQ(view->Alert()->Text(), "Multiple thumbnail images found");
}

}  // namespace
}  // namespace kelvarn
