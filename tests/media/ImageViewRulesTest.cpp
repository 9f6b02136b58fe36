/*
 * Tests the pure rules behind the image view and its thumbnail finder: zoom and fit scales, the
 * five-by-five grid of hot zones with their cursors and hints, the layout choice, the description
 * line, pixel turns, quick-save routes, thumbnail choice from an asset folder and menu enabling.
 * Each test builds its input directly, as filled pictures or JPEGs written into a temporary
 * folder, and checks only the returned values. The ThumbnailChoice fixture gives each of its tests
 * its own folder and helpers for writing flat JPEGs and reading back the chosen file's name.
 */
#include <gtest/gtest.h>

#include "media/ImageBuilders.h"

#include "CorpusSupport.h"
#include "support/TestSupport.h"
#include "media/ImageMenuRules.h"
#include "media/ImageViewRules.h"
#include "media/JpegCodec.h"
#include "shell/PathText.h"
#include "shell/Text.h"

namespace kelvarn {
namespace {

using test::Filled;

// With the flag off, 16 gives 2, 10 gives 3 and 40 gives 1; with it on, 640 gives 2, while 2048
// and 0 give 1. DisplayScale keeps the zoom when the picture fits, shrinks a 2048-wide picture
// into a 512-wide panel by 512 / 2048 = 0.25, and leaves 1.0 for a panel of zero size.
TEST(ViewerZoom, ZoomRuleAndFittingThePanel) {
    EXPECT_EQ(ZoomScale(16, false), 2.0);
    EXPECT_EQ(ZoomScale(10, false), 3.0);
    EXPECT_EQ(ZoomScale(40, false), 1.0);
    EXPECT_EQ(ZoomScale(2048, true), 1.0);
    EXPECT_EQ(ZoomScale(640, true), 2.0);
    EXPECT_EQ(ZoomScale(0, true), 1.0);
    EXPECT_EQ(DisplayScale(2.0, 16, 16, 800, 600), 2.0);
    EXPECT_EQ(DisplayScale(1.0, 2048, 1024, 512, 600), 0.25);
    EXPECT_EQ(DisplayScale(1.0, 2048, 1024, 0, 0), 1.0);
}

TEST(ViewerZones, AllTwentyFiveZones) {
    using A = THotAction;
    // Rows top to bottom, columns left to right, for an image with alpha.
    const A expected[5][5] = {
        {A::RotateLeft, A::Flip, A::Flip, A::Flip, A::RotateRight},
        {A::Mirror, A::Mask, A::Mask, A::Mask, A::Mirror},
        {A::Mirror, A::Mask, A::Mask, A::Mask, A::Mirror},
        {A::Mirror, A::Zoom, A::Zoom, A::Zoom, A::Mirror},
        {A::Background, A::Flip, A::Flip, A::Flip, A::Background},
    };
    for (int zy = 0; zy < 5; ++zy)
        for (int zx = 0; zx < 5; ++zx) {
            // The point is the last column of each 40-pixel fifth of a 200-wide view and the first
            // row of each 30-pixel fifth of a 150-high one: zx = 0 gives x = 39, still the left
            // column, and zy = 1 gives y = 30, already the second row.
            const THotZone z = HotZone(zx * 40 + 39, zy * 30, 200, 150, true);
            EXPECT_EQ(z.Action, expected[zy][zx]) << zx << "," << zy;
        }
    EXPECT_EQ(HotZone(100, 75, 200, 150, true).Hint, "Mask");
    EXPECT_EQ(HotZone(100, 75, 200, 150, true).Cursor, crMask);
    // The centre point (100, 75) falls in row 2, column 2, which is Mask with alpha and Zoom
    // without it.
    EXPECT_EQ(HotZone(100, 75, 200, 150, false).Action, A::Zoom);
    EXPECT_EQ(HotZone(100, 75, 200, 150, false).Cursor, crZoom);
    EXPECT_EQ(HotZone(0, 0, 200, 150, false).Cursor, crRotateLeft);
    EXPECT_EQ(HotZone(199, 0, 200, 150, false).Cursor, crRotateRight);
    EXPECT_EQ(HotZone(0, 149, 200, 150, false).Hint, "Background");
    EXPECT_EQ(HotZone(0, 60, 200, 150, false).Hint, "Mirror");
    // A view of zero width or height, or a point at x = 200 (one past the right edge), hits no
    // zone.
    EXPECT_EQ(HotZone(0, 0, 0, 150, true).Action, A::None);
    EXPECT_EQ(HotZone(5, 5, 200, 0, true).Action, A::None);
    EXPECT_EQ(HotZone(200, 5, 200, 150, true).Action, A::None);
}

TEST(ViewerLayout, SingleSideBySideOrStacked) {
    // Results as tested: 0 when the first flag is off, 1 for these square or tall pictures, and 2
    // for a 256 x 256 picture in a 300 x 900 panel.
    EXPECT_EQ(ChooseLayout(false, 1000, 100, 800, 600), 0);
    EXPECT_EQ(ChooseLayout(true, 1000, 100, 800, 600), 2);  // a wide strip shows wider stacked
    EXPECT_EQ(ChooseLayout(true, 100, 100, 800, 600), 1);
    EXPECT_EQ(ChooseLayout(true, 100, 1000, 800, 600), 1);
    EXPECT_EQ(ChooseLayout(true, 256, 256, 300, 900), 2);
}

TEST(ViewerDescription, EveryForm) {
    // One pixel at alpha 0x80 makes the picture Blended, and one at alpha 0 makes it Masked. A
    // 32-bit picture that is fully opaque still reads Masked Alpha, a 24-bit one reads No Alpha
    // whatever its pixels hold, and a path under bin named kelvarn gets the no-thumbnail text
    // instead of a description.
    Image32 blended = Filled(256, 256, 0xFF000000u);
    blended.At(1, 0) = 0x80FFFFFFu;
    Image32 masked = blended;
    masked.At(1, 0) = 0x00FFFFFFu;
    const Image32 uniform = Filled(240, 180, 0xFF123456u);
    EXPECT_EQ(DescribeImage("a/x.tga", blended, 32), "TGA Image: 256 x 256 x 32 bit, Blended Alpha");
    EXPECT_EQ(DescribeImage("a/x.TGA", masked, 32), "TGA Image: 256 x 256 x 32 bit, Masked Alpha");
    EXPECT_EQ(DescribeImage("a/x.tga", Filled(256, 256, 0xFF000000u), 32),
              "TGA Image: 256 x 256 x 32 bit, Masked Alpha, UNIFORM COLOUR");
    EXPECT_EQ(DescribeImage("x.tga", masked, 24), "TGA Image: 256 x 256 x 24 bit, No Alpha");
    EXPECT_EQ(DescribeImage("x.jpg", uniform, 24), "JPG Image: 240 x 180, UNIFORM COLOUR  [NOT VALID AS TEXTURE]");
    EXPECT_EQ(DescribeImage("x.bmp", masked, 24), "BMP Image: 256 x 256");
    EXPECT_EQ(DescribeImage("bin/kelvarn.JPG", uniform, 24), "Asset has no thumbnail");
}

TEST(ViewerTurns, MirrorFlipAndRotate) {
    // 3 x 2:  1 2 3 / 4 5 6
    Image32 image = Filled(3, 2, 0);
    // The pixels are numbered 1 to 6 row by row, so each expected vector reads as the original
    // positions.
    for (int i = 0; i < 6; ++i) image.Pixels[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(i + 1);
    Image32 m = image;
    MirrorImage(m);
    EXPECT_EQ(m.Pixels, (std::vector<std::uint32_t>{3, 2, 1, 6, 5, 4}));
    Image32 f = image;
    FlipImage(f);
    EXPECT_EQ(f.Pixels, (std::vector<std::uint32_t>{4, 5, 6, 1, 2, 3}));
    Image32 ccw = image;
    RotateImage(ccw, false);  // 3 6 / 2 5 / 1 4
    EXPECT_EQ(ccw.Width, 2);
    EXPECT_EQ(ccw.Pixels, (std::vector<std::uint32_t>{3, 6, 2, 5, 1, 4}));
    Image32 cw = image;
    RotateImage(cw, true);  // 4 1 / 5 2 / 6 3
    EXPECT_EQ(cw.Pixels, (std::vector<std::uint32_t>{4, 1, 5, 2, 6, 3}));
    // Turning counter-clockwise after clockwise must give back the starting pixels.
    RotateImage(cw, false);
    EXPECT_EQ(cw.Pixels, image.Pixels);
}

TEST(ViewerQuickSave, RouteByFlagAndExtension) {
    test::TempDir dir;
    // With the third flag on, a screenshot goes to $screenshot$.jpg in the folder without asking.
    // Once that file exists the name is asked for, and with both flags off nothing is saved.
    const TQuickSaveRoute shot = QuickSaveRoute(dir / "a.tga", dir.Path(), true, false);
    EXPECT_EQ(shot.Kind, TQuickSaveKind::Screenshot);
    EXPECT_EQ(NativePath(shot.Target), NativePath(dir / "$screenshot$.jpg"));
    EXPECT_FALSE(shot.AskName);
    test::WriteBytes(dir / "$screenshot$.jpg", "x");
    EXPECT_TRUE(QuickSaveRoute(dir / "a.tga", dir.Path(), true, false).AskName);
    EXPECT_EQ(QuickSaveRoute(dir / "a.tga", dir.Path(), false, false).Kind, TQuickSaveKind::Nothing);
    // With the fourth flag on, the route follows the extension in any case, and a .texture goes to
    // Save As.
    EXPECT_EQ(QuickSaveRoute(dir / "a.JPG", dir.Path(), false, true).Kind, TQuickSaveKind::Jpeg);
    EXPECT_EQ(QuickSaveRoute(dir / "a.bmp", dir.Path(), false, true).Kind, TQuickSaveKind::Bmp);
    EXPECT_EQ(QuickSaveRoute(dir / "a.tga", dir.Path(), false, true).Kind, TQuickSaveKind::Tga);
    EXPECT_EQ(QuickSaveRoute(dir / "a.texture", dir.Path(), false, true).Kind, TQuickSaveKind::SaveAs);
}

class ThumbnailChoice : public ::testing::Test {
protected:
    // Writes a flat-coloured JPEG, 240 x 180 by default, the only size the finder takes as a
    // thumbnail in the tests below.
    void Jpeg(const std::string& name, int w = 240, int h = 180) {
        test::WriteBytes(dir / name, EncodeJpeg(Filled(w, h, 0xFF408060u)));
    }
    // Gives only the file name of the choice, or an empty string when nothing was chosen.
    std::string Chosen(const TThumbnailChoice& c) {
        return c.Path.empty() ? std::string() : ExtractFileName(c.Path);
    }
    test::TempDir dir;
};

TEST_F(ThumbnailChoice, PriorityNamesBeatOtherPicturesAndSeveralRaiseTheAlert) {
    Jpeg("asset/a.jpg");
    Jpeg("asset/preview.jpg");
    Jpeg("asset/thumbnail.jpg");
    TThumbnailChoice c = FindThumbnail(dir / "asset", "");
    EXPECT_EQ(Chosen(c), "thumbnail.jpg");
    EXPECT_TRUE(c.Multiple);
    Jpeg("asset/screenshot.jpg");
    EXPECT_EQ(Chosen(FindThumbnail(dir / "asset", "")), "screenshot.jpg");
    Jpeg("asset/$screenshot$.jpg");
    EXPECT_EQ(Chosen(FindThumbnail(dir / "asset", "")), "$screenshot$.jpg");
}

TEST_F(ThumbnailChoice, OnlyLoadable240By180PicturesCount) {
    // A picture 241 wide and one with a header but no scan are both passed over, because a
    // loadable 240 x 180 picture exists.
    Jpeg("asset/big.jpg", 241, 180);
    std::string corrupt = EncodeJpeg(Filled(240, 180, 0xFF000000u));
    corrupt.resize(corrupt.find("\xFF\xDA"));  // the header says 240 x 180; no scan follows
    test::WriteBytes(dir / "asset/broken.jpg", corrupt);
    Jpeg("asset/sub/Thumbnail.JPG");
    const TThumbnailChoice c = FindThumbnail(dir / "asset", "");
    EXPECT_EQ(Chosen(c), "Thumbnail.JPG");  // in a sub-folder, so not by its name: the only one
    EXPECT_FALSE(c.Multiple);
    // A Thumbnail.JPG at the top of the asset beats the one in the sub-folder.
    Jpeg("asset/Thumbnail.JPG");
    EXPECT_EQ(NativePath(FindThumbnail(dir / "asset", "").Path), NativePath(dir / "asset/Thumbnail.JPG"));
}

TEST_F(ThumbnailChoice, FirstByRelativePathThenPlaceholderThenNothing) {
    Jpeg("asset/b.jpg");
    Jpeg("asset/A/z.jpg");
    EXPECT_EQ(Chosen(FindThumbnail(dir / "asset", "")), "z.jpg");  // "a/z.jpg" sorts before "b.jpg"
    test::TempDir empty;
    // With an empty asset and no placeholder file, no path is chosen at all.
    EXPECT_EQ(FindThumbnail(empty.Path(), dir / "bin/Kelvarn.jpg").Path, "");
    // The placeholder is 100 x 100, so the 240 x 180 rule does not hold for it.
    Jpeg("bin/Kelvarn.jpg", 100, 100);
    const TThumbnailChoice p = FindThumbnail(empty.Path(), dir / "bin/Kelvarn.jpg");
    EXPECT_TRUE(p.Placeholder);
    EXPECT_EQ(Chosen(p), "Kelvarn.jpg");
    // A picture the loader refuses does not count.
    EXPECT_EQ(FindThumbnail(dir / "asset", "", [](const std::string& path) { return !EndsWith(path, "z.jpg"); }).Path,
              dir / "asset/b.jpg");
}

// An asset whose only thumbnail does not load: that one is chosen, marked damaged, so that its load
// says why; a loadable one anywhere wins, and a named picture of another size is no thumbnail.
TEST_F(ThumbnailChoice, ADamagedThumbnailIsChosenAsDamagedNotPassedOver) {
    // Cut in half, the file still has its 240 x 180 header, but it does not load.
    std::string cut = EncodeJpeg(Filled(240, 180, 0xFF000000u));
    cut.resize(cut.size() / 2);
    test::WriteBytes(dir / "asset/other.jpg", cut);  // its header says 240 x 180
    test::WriteBytes(dir / "asset/preview.jpg", "no picture, not even a header");
    TThumbnailChoice c = FindThumbnail(dir / "asset", dir / "bin/Kelvarn.jpg");
    // preview.jpg is chosen by its name although it has no header, and it is marked damaged rather
    // than replaced by the placeholder.
    EXPECT_EQ(Chosen(c), "preview.jpg");  // the named one first
    EXPECT_TRUE(c.Damaged);
    EXPECT_FALSE(c.Placeholder);
    // A loadable preview of 100 x 100 is no thumbnail, so the cut other.jpg is chosen, still
    // marked damaged.
    test::WriteBytes(dir / "asset/preview.jpg", EncodeJpeg(Filled(100, 100, 0xFF000000u)));
    c = FindThumbnail(dir / "asset", "");
    EXPECT_EQ(Chosen(c), "other.jpg");
    EXPECT_TRUE(c.Damaged);
    // A loadable 240 x 180 picture, even in a sub-folder, wins over the damaged one.
    Jpeg("asset/sub/good.jpg");
    c = FindThumbnail(dir / "asset", "");
    EXPECT_EQ(Chosen(c), "good.jpg");
    EXPECT_FALSE(c.Damaged);
}

// The commands that read or change the picture are off while none is shown.
TEST(ImageViewMenu, PictureCommandsNeedAPictureShown) {
    // Looks an item up by its name; an item missing from the list fails the test, and an item
    // whose enabled state is unset counts as off.
    auto enabled = [](const TImageMenuFacts& f, const std::string& name) {
        for (const TMenuItemState& s : ImageViewMenuStates(f))
            if (s.name == name) return s.enabled.value_or(false);
        ADD_FAILURE() << name;
        return false;
    };
    for (const char* ext : {".texture", ".tga", ".bmp"}) {
        TImageMenuFacts f;
        f.Extension = ext;
        f.Editable = true;
        EXPECT_TRUE(enabled(f, "mImageInfo")) << ext;
        // bNormal must be on for .tga and .bmp, but a .texture may leave it off.
        EXPECT_TRUE(enabled(f, "bNormal") || std::string(ext) == ".texture") << ext;
        // With no editable picture shown, all five picture commands are off for each extension.
        f.Editable = false;
        for (const char* name : {"mImageInfo", "bImageInfo", "bNormal", "mImportAlpha", "bMaskFromImage"})
            EXPECT_FALSE(enabled(f, name)) << ext << " " << name;
    }
}

TEST(ThumbnailCorpus, RealAssetsShowTheirThumbnails) {
    KELVARN_NEED_CORPUS();
    // Real assets: one whose thumbnail is named tmb.jpg and one whose thumbnail is named
    // thumbnail.jpg.
    EXPECT_EQ(ExtractFileName(FindThumbnail(test::CorpusFile("jos-scanner"), "").Path), "tmb.jpg");
    EXPECT_EQ(ExtractFileName(FindThumbnail(test::CorpusFile("schedule-commands/DisableRepeatCommand"), "").Path),
              "thumbnail.jpg");
}

}  // namespace
}  // namespace kelvarn
