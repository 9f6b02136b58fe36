// The main window on a 1024 x 768 screen (Qt's offscreen platform, given that screen and window
// frames by tests/data/screens/1024x768.json): whatever the stored layout and whichever pane is
// maximised or in front, the window with its frame stays on the screen, the maximise buttons stay
// in reach, and every pane the layout shows has room.
#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QSplitter>

#include "app/ProgramTestBed.h"
#include "catalogue/FileList.h"
#include "catalogue/ui/AssetFrames.h"
#include "shell/MemIni.h"
#include "shell/PathText.h"
#include "shell/Text.h"
#include "shell/ui/MainWindow.h"

namespace kelvarn {
namespace {

class ScreenFit : public ::testing::Test {
protected:
    // Starts the program with a stored layout, as a user with that settings file does.
    void Start(const std::string& position) {
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(KELVARN_SOURCE_DIR) / "resources/samples"))
            bed.CopyAsset(entry.path());
        if (const auto corpus = test::ProgramTestBed::Corpus("jos-scanner"); !corpus.empty()) bed.CopyAsset(corpus);
        test::WriteBytes(bed.dir / "program/kelvarn.ini", "[Options]\r\nPreview=0\r\n[Position]\r\nRestore=1\r\n" + position +
                                                              "[Home]\r\n1=" + bed.AssetRoot() + "\r\n");
        bed.state.OpenSettings(bed.dir / "program/kelvarn.ini");
        bed.windows = std::make_unique<TProgramWindows>(bed.state, std::vector<std::string>{});
        Main().CheckSetup = nullptr;
        Main().show();
        QApplication::processEvents();
    }
    TMain& Main() { return bed.Main(); }

    QRect Area() { return Main().screen()->availableGeometry(); }
    static QRect OnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

    // The window and the outline's and the viewers' maximise buttons (those the layout shows) on the
    // screen.
    void ExpectInReach(const std::string& when) {
        QApplication::processEvents();
        const QRect area = Area();
        ASSERT_EQ(area.size(), QSize(1024, 768));
        EXPECT_TRUE(area.contains(Main().frameGeometry()))
            << when << ": the window spans " << Main().frameGeometry().width() << " x " << Main().frameGeometry().height()
            << " at " << Main().frameGeometry().x() << ", " << Main().frameGeometry().y();
        QAbstractButton* outlineButton = Main().Frame(TFrameId::Outline)->MaxButton();
        ASSERT_NE(outlineButton, nullptr);
        EXPECT_TRUE(outlineButton->isVisible()) << when;
        EXPECT_TRUE(area.contains(OnScreen(outlineButton))) << when << ": the outline's maximise button is off the screen";
        if (Main().Layout().mode != 1) {
            QAbstractButton* viewerButton = static_cast<IFrame*>(Main().Frame(*Main().ActiveViewer()))->MaxButton();
            ASSERT_NE(viewerButton, nullptr);
            EXPECT_TRUE(area.contains(OnScreen(viewerButton))) << when << ": the viewer's maximise button is off the screen";
        }
    }
    void Show(const std::string& file) {
        TFileList& files = bed.windows->Assets().Files();
        const int index = files.IndexOf(file);
        ASSERT_GE(index, 0) << file;
        files.SetCurrentFile(index);
        files.ShowSelectedFile(true);
        QApplication::processEvents();
    }
    void SelectAsset(const std::string& name) {
        TAssetCatalogue& list = bed.windows->Assets().Catalogue();
        for (int i = 0; i < list.Count(); ++i)
            if (EndsWithText(ExcludeTrailingSeparator(list.Entry(i).folder), name)) list.SelectAsset(i);
        QApplication::processEvents();
    }
    int PaneHeight(const char* splitter, int index) {
        return Main().findChild<QSplitter*>(splitter)->sizes().value(index);
    }

    test::ProgramTestBed bed;
};

// The outline maximised at start-up, the window as wide as the screen: it opens no wider, stays so
// through every layout and viewer, and stores its width at exit.
TEST_F(ScreenFit, TheMaximisedOutlineKeepsTheWindowOnTheScreen) {
    Start("Top=0\r\nLeft=0\r\nWidth=1020\r\nHeight=760\r\nMaxMode=1\r\nAssetHeight=-5\r\nAssetWidth=297\r\n");
    ASSERT_EQ(Main().Layout().mode, 1);
    ExpectInReach("at start-up");
    EXPECT_GT(PaneHeight("LeftPanel", 0), 50) << "AssetHeight=-5 hides the asset list";
    EXPECT_GT(PaneHeight("LeftPanel", 1), 50);

    SelectAsset("red-boxcar");
    ExpectInReach("an asset selected");
    for (const char* file : {"config.txt", "thumbnail.jpg"}) {
        if (bed.windows->Assets().Files().IndexOf(file) < 0) continue;
        Show(file);
        ExpectInReach(std::string("showing ") + file);
    }
    // Each layout in turn, from the outline's and the viewers' buttons.
    for (bool fromOutline : {true, false, false, true, true}) {
        auto* sender = fromOutline ? Main().Frame(TFrameId::Outline)
                                   : static_cast<IFrame*>(Main().Frame(*Main().ActiveViewer()));
        sender->MaxButton()->click();
        ExpectInReach("layout " + std::to_string(Main().Layout().mode));
    }
    if (!test::ProgramTestBed::Corpus("jos-scanner").empty()) {
        SelectAsset("jos-scanner");
        for (const char* file : {"tmb.jpg", "trig.im", "dm.texture.txt", "config.txt"}) {
            Show(file);
            ExpectInReach(std::string("showing ") + file);
            Main().Frame(TFrameId::Outline)->MaxButton()->click();
            ExpectInReach(std::string("the outline maximised over ") + file);
            Main().Frame(TFrameId::Outline)->MaxButton()->click();
        }
    }

    Main().close();
    QApplication::processEvents();
    TMemIni stored(bed.dir / "program/kelvarn.ini");
    EXPECT_LE(stored.ReadInteger("Position", "Width", 0), 1024);
    EXPECT_GT(stored.ReadInteger("Position", "AssetHeight", 0), 0);
}

// Stored bounds larger than the screen and off it, and pane sizes no window holds: the window comes
// back on the screen and every pane shows.
TEST_F(ScreenFit, StoredSizesOutsideTheScreenAreBroughtBack) {
    Start("Top=-300\r\nLeft=-400\r\nWidth=3000\r\nHeight=2000\r\nMaxMode=0\r\nAssetHeight=5000\r\nAssetWidth=5000\r\n"
          "OutlineHeight=-5\r\n");
    ExpectInReach("at start-up");
    EXPECT_GT(PaneHeight("LeftPanel", 0), 50);
    EXPECT_GT(PaneHeight("LeftPanel", 1), 50) << "the file list is squeezed out";
    EXPECT_GT(PaneHeight("RightPanel", 0), 50) << "OutlineHeight=-5 hides the outline";
    EXPECT_GT(PaneHeight("RightPanel", 1), 50);
    auto* main = Main().findChild<QSplitter*>("MainSplitter");
    EXPECT_GT(main->sizes().value(1), 200) << "the right pane is squeezed out";
}

}  // namespace
}  // namespace kelvarn
