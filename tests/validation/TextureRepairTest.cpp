/*
 * Tests the texture repair pass over an asset folder: how its report is joined, how the mode word
 * is read, the uniform TGA and descriptor rewrites, and each mode's effect on files, config and
 * backups. RepairBed builds a folder with files and an optional config, and Run executes a mode
 * and returns the report text. Bytes, Has, Backups and Snapshot then inspect what the run left
 * behind. The reports are compared as whole strings, so the order in which lines come out is part
 * of what is checked.
 */
#include <gtest/gtest.h>

#include "TextureRepairTestBed.h"
#include "media/JpegCodec.h"
#include "media/JpegDec.h"
#include "media/TgaCodec.h"
#include "shell/Text.h"

namespace kelvarn {
namespace {

using test::RepairBed;
using test::SolidBmp;
using test::SolidJpeg;
using test::SolidTga;

// TGA stores pixels blue, green, red, so these three bytes are one red 24-bit pixel.
const std::string kRed24 = test::Bytes({0, 0, 255});
// The separator between report lines, as the joined reports below show: CR LF, then a tab.
const std::string kTab = "\r\n\t";

// A 4 x 4 texture: uncompressed with alpha values of its own, or an opaque DXT1 block.
std::string RgbaTexture(bool alpha) {
    // Alpha case: 16 pixels of 4 bytes make one 64-byte level for 4 x 4, with the fourth byte 16 *
    // i, so alpha runs 0, 16, ... 240. The texture mode should then write a 32-bit TGA. The other
    // case is one 8-byte DXT1 block covering all 16 pixels and carries no alpha, so it should give
    // a 24-bit TGA.
    test::Ft2eFields f;
    if (alpha) {
        f.format = "abgr";
        f.alphaMode = 3;
        std::string level;
        for (int i = 0; i < 16; ++i) level += test::Bytes({10 * i, 20, 30, 16 * i});
        f.levels = {level};
    } else {
        f.levels = {test::Dxt1Block(0xF800, 0x001F, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3})};
    }
    return test::MakeFt2e(f);
}

// Byte 16 of the 18-byte TGA header is the pixel depth and byte 2 is the image type (1
// colour-mapped, 2 uncompressed true-colour, 10 run-length). Either returns -1 when the data is
// too short to hold that byte.
int TgaDepth(const std::string& bytes) { return bytes.size() > 16 ? static_cast<unsigned char>(bytes[16]) : -1; }
int TgaType(const std::string& bytes) { return bytes.size() > 2 ? static_cast<unsigned char>(bytes[2]) : -1; }

// --- the report

TEST(TextureRepairReport, JoinsLinesDropsEmptyOnesAndMarksItInformational) {
    // Empty lines are dropped and the rest are joined with kTab behind a leading dot. If nothing
    // is left, the result is "" with no dot: {"", "a", "", "", "b", ""} gives ".a" + kTab + "b".
    struct Case {
        std::vector<std::string> lines;
        std::string report;
    } cases[] = {
        {{}, ""},
        {{"", "", ""}, ""},
        {{"a"}, ".a"},
        {{"", "a", "", "", "b", ""}, ".a" + kTab + "b"},
        {{"Unreferenced files: ", "- x.tga"}, ".Unreferenced files: " + kTab + "- x.tga"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinRepairReport(c.lines), c.report);
}

TEST(TextureRepairReport, ModeWordIgnoresCaseAndEmptyMeansAll) {
    // Two 240 x 180 JPEGs trigger the multiple-thumbnails line and the 6 x 4 BMP an invalid size,
    // and with no config all three are unreferenced. The "uniform" run reports nothing because the
    // folder holds no TGA.
    RepairBed bed;
    bed.File("thumbnail.jpg", SolidJpeg(240, 180, 0x102030));
    bed.File("preview.jpg", SolidJpeg(240, 180, 0x102030));
    bed.File("odd.bmp", SolidBmp(6, 4, 1, 2, 3));
    const std::string all = bed.Run("all", true);
    EXPECT_EQ(all, ".Invalid size (6 x 4): " + bed.Full("odd.bmp") + kTab + "Asset has multiple thumbnails: " +
                       NativePath(bed.asset) + kTab + "Unreferenced files: " + kTab + "- odd.bmp" + kTab +
                       "- preview.jpg" + kTab + "- thumbnail.jpg");
    EXPECT_EQ(bed.Run("ALL", true), all);
    EXPECT_EQ(bed.Run("", true), all);
    EXPECT_EQ(bed.Run("uniform", true), "");
    // A word that is no mode runs nothing and says so, with the modes there are.
    const std::string modes = " (the modes are all, texture, size, alpha, uniform, missing, unreferenced, duplicate)";
    const std::string thumbnail = test::ReadBytes(bed.Full("thumbnail.jpg"));
    // The unknown word is echoed as typed, and the thumbnail's bytes are then checked unchanged to
    // show no mode ran.
    EXPECT_EQ(bed.Run("Sizes"), "Repair Textures: unknown mode Sizes" + modes);
    EXPECT_EQ(test::ReadBytes(bed.Full("thumbnail.jpg")), thumbnail) << "a uniform image the run would shrink";
    // The form with the fields named one by one runs the same check; without a config it does nothing.
    EXPECT_EQ(RepairTextures(TTextureRepairContext{bed.state, &bed.doc, bed.asset, false, true, {}}, "All"), all);
    EXPECT_EQ(RepairTextures(TTextureRepairContext{bed.state, nullptr, bed.asset, false, true, {}}, "All"), "");
}

// --- the uniform TGA rewrite

TEST(UniformTgaRewrite, GivesAnEightByEightPictureWithOneByteChanged) {
    // Each output is an 18-byte header plus 8 x 8 pixels, with the first byte of the first pixel
    // changed. The cases fit flipping its lowest bit: 0 becomes 1, 255 becomes 254, 254 becomes
    // 255. A 24-bit input gives 18 + 64 * 3 = 210 bytes.
    struct Case {
        std::string pixel;
        int depth;
        char first;
    } cases[] = {
        {test::Bytes({0, 0, 255}), 24, 1},
        {test::Bytes({255, 9, 8, 7}), 32, static_cast<char>(254)},
        {test::Bytes({254, 1, 2}), 24, static_cast<char>(255)},
    };
    for (const Case& c : cases)
        for (int side : {256, 8}) {
            const auto out = RewriteUniformTga(SolidTga(side, side, c.pixel));
            ASSERT_TRUE(out);
            ASSERT_EQ(out->size(), 18 + 64 * c.pixel.size());
            EXPECT_EQ(TgaDepth(*out), c.depth);
            EXPECT_EQ((*out)[18], c.first);
            EXPECT_EQ(out->substr(19, c.pixel.size() - 1), c.pixel.substr(1));
            // Apart from that one byte, the remaining 63 pixels repeat the source pixel unchanged.
            EXPECT_EQ(out->substr(18 + c.pixel.size()), [&] {
                std::string rest;
                for (int i = 1; i < 64; ++i) rest += c.pixel;
                return rest;
            }());
            // Decoding the output proves the header and sizes form a valid 8 x 8 image.
            const TgaFullResult r = DecodeTgaFull(AsBytes(*out));
            ASSERT_EQ(r.fault, TgaFault::None);
            EXPECT_EQ(r.image.Width, 8);
            EXPECT_EQ(r.image.Height, 8);
        }
}

// Every input here must yield an empty optional: run-length, colour-mapped, an image ID, 16-bit,
// 20 bytes (fewer than 18 + 3), and nothing at all.
TEST(UniformTgaRewrite, LeavesFilesWithoutAFittingHeaderAlone) {
    test::TgaFields mapped;
    mapped.type = 1;
    mapped.mapType = 1;
    mapped.depth = 8;
    mapped.mapLength = 1;
    mapped.entryBits = 24;
    mapped.map = kRed24;
    mapped.pixels = std::string(16, '\0');
    test::TgaFields withId;
    withId.idLength = 3;
    withId.pixels = std::string(18, 'x');
    const std::string cases[] = {
        SolidTga(4, 4, kRed24, 10),            // run-length
        test::MakeTga(mapped),                 // colour-mapped
        test::MakeTga(withId),                 // an image ID before the pixels
        SolidTga(4, 4, test::Bytes({1, 2})),   // 16-bit
        SolidTga(4, 4, kRed24).substr(0, 20),  // shorter than a header and a pixel
        "",
    };
    for (const std::string& bytes : cases) EXPECT_FALSE(RewriteUniformTga(bytes));
}

// --- the alpha mode's descriptor rewrite

TEST(DescriptorRewrite, ReplacesTheFirstNameInThePrimaryAndAlphaLinesOnly) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Primary=Wood.bmp\r\nAlpha=wood_a.bmp\r\nTile=st\r\n", "Primary=wood.tga\r\nAlpha=wood.tga\r\nTile=st\r\n"},
        {"PRIMARY = sub\\WOOD.BMP\nalpha=wood_a.bmp", "PRIMARY = sub\\wood.tga\nalpha=wood.tga"},
        {"primary=wood.bmp;wood.bmp\r\nnote=wood.bmp\r\n", "primary=wood.tga;wood.bmp\r\nnote=wood.bmp\r\n"},
        {"Tile=st\r\n", "Tile=st\r\n"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RewriteDescriptorNames(c.in, "wood.bmp", "wood_a.bmp", "wood.tga"), c.out);
}

// --- per mode

TEST(TextureRepairModes, TextureBecomesTgaAndDescriptorAndGoes) {
    // A .texture becomes a TGA plus a .texture.txt that names it, and the .texture is deleted. The
    // alpha texture gives 32 bits and the DXT1 one gives 24.
    RepairBed bed;
    bed.File("plain.texture", RgbaTexture(false));
    bed.File("sub/glass.texture", RgbaTexture(true));
    bed.File("sub/Glass.TGA", "an older picture");
    EXPECT_EQ(bed.Run("texture"), "");
    EXPECT_FALSE(bed.Has("plain.texture"));
    EXPECT_FALSE(bed.Has("sub/glass.texture"));
    EXPECT_EQ(TgaDepth(bed.Bytes("plain.tga")), 24);
    EXPECT_EQ(TgaType(bed.Bytes("plain.tga")), 2);
    // A file there in another case is the file written, and it was backed up first.
    EXPECT_FALSE(bed.Has("sub/glass.tga"));
    EXPECT_EQ(TgaDepth(bed.Bytes("sub/Glass.TGA")), 32);
    EXPECT_TRUE(StartsWith(bed.Bytes("plain.texture.txt"), "Primary=plain.tga\r\n"));
    EXPECT_TRUE(StartsWith(bed.Bytes("sub/glass.texture.txt"), "Primary=glass.tga\r\n"));
    int older = 0;
    for (const std::string& b : bed.Backups()) older += test::ReadBytes(b) == "an older picture";
    EXPECT_EQ(older, 1);
}

// The bytes begin like a texture but don't parse, so the run reports the file and leaves it, with
// no TGA written.
TEST(TextureRepairModes, TextureThatCannotBeLoadedIsReportedAndKept) {
    RepairBed bed;
    bed.File("bad.texture", "FT2Enonsense");
    EXPECT_EQ(bed.Run("texture"), ".Texture could not be loaded: " + bed.Full("bad.texture"));
    EXPECT_EQ(bed.Bytes("bad.texture"), "FT2Enonsense");
    EXPECT_FALSE(bed.Has("bad.tga"));
}

// The size mode rewrites 16-bit, run-length and colour-mapped TGAs as type 2 uncompressed. A
// 16-bit file becomes 32-bit so its attribute bit can survive as alpha, and 24-bit map entries
// give 24 bits.
TEST(TextureRepairModes, SizeRewritesLowDepthAndRunLengthTgaUncompressed) {
    RepairBed bed;
    // 16-bit pixels with the attribute bit set on some: the alpha must survive.
    test::TgaFields sixteen;
    sixteen.depth = 16;
    sixteen.width = sixteen.height = 2;
    sixteen.descriptor = 1;
    // Little-endian words 0x801F, 0x001F, 0x83E0, 0x03E0: only the first and third have the top
    // attribute bit, so two pixels must come out with alpha 0.
    sixteen.pixels = test::Bytes({0x1F, 0x80, 0x1F, 0x00, 0xE0, 0x83, 0xE0, 0x03});
    bed.File("sixteen.tga", test::MakeTga(sixteen));
    bed.File("rle24.tga", SolidTga(4, 4, kRed24, 10));
    bed.File("rle32.tga", SolidTga(4, 4, test::Bytes({1, 2, 3, 128}), 10));
    test::TgaFields mapped;
    mapped.type = 1;
    mapped.mapType = 1;
    mapped.depth = 8;
    mapped.width = mapped.height = 2;
    mapped.mapLength = 2;
    mapped.entryBits = 24;
    // Two map entries, red then green in BGR, and four indexes pointing at them.
    mapped.map = kRed24 + test::Bytes({0, 255, 0});
    mapped.pixels = test::Bytes({0, 1, 1, 0});
    bed.File("mapped.tga", test::MakeTga(mapped));
    const std::string plain = SolidTga(4, 4, kRed24);
    bed.File("plain.tga", plain);

    EXPECT_EQ(bed.Run("size"), "");
    struct Want {
        const char* name;
        int depth;
    } wants[] = {{"sixteen.tga", 32}, {"rle24.tga", 24}, {"rle32.tga", 32}, {"mapped.tga", 24}};
    for (const Want& w : wants) {
        const std::string bytes = bed.Bytes(w.name);
        EXPECT_EQ(TgaType(bytes), 2) << w.name;
        EXPECT_EQ(TgaDepth(bytes), w.depth) << w.name;
    }
    const TgaFullResult sixteenNow = DecodeTgaFull(AsBytes(bed.Bytes("sixteen.tga")));
    ASSERT_EQ(sixteenNow.fault, TgaFault::None);
    int transparent = 0;
    for (std::uint32_t p : sixteenNow.image.Pixels) transparent += AlphaOf(p) == 0;
    EXPECT_EQ(transparent, 2);
    // plain.tga is already uncompressed 24-bit, so it is left alone. That makes four backups, one
    // per rewritten file.
    EXPECT_EQ(bed.Bytes("plain.tga"), plain);  // nothing to do
    EXPECT_EQ(bed.Backups().size(), 4u);
}

TEST(TextureRepairModes, SizeReportsThumbnailsBadSizesAndDescriptorPairs) {
    RepairBed bed;
    bed.File("thumbnail.jpg", SolidJpeg(240, 180, 0x808080));
    bed.File("second.jpg", SolidJpeg(240, 180, 0x808080));
    bed.File("third.jpg", SolidJpeg(240, 180, 0x808080));
    bed.File("wide.bmp", SolidBmp(256, 16, 0, 0, 0));
    bed.File("ok.bmp", SolidBmp(64, 8, 0, 0, 0));
    bed.File("broken.tga", "not a picture");
    bed.File("pair/a.bmp", SolidBmp(8, 8, 0, 0, 0));
    bed.File("pair/b.bmp", SolidBmp(16, 8, 0, 0, 0));
    bed.File("pair/x.texture.txt", "Primary=a.bmp\r\nAlpha=b.bmp\r\n");
    bed.File("gone/y.texture.txt", "Primary=y.bmp\r\nAlpha=y_a.bmp\r\n");
    bed.File("gone/y.bmp", SolidBmp(8, 8, 0, 0, 0));
    // The expected order is: the mismatched pair named by its descriptor's relative path; the
    // unreadable TGA as -1 x -1; one thumbnail line for each JPEG beyond the first; the 256 x 16
    // BMP; then the missing alpha file. ok.bmp at 64 x 8 draws no line.
    EXPECT_EQ(bed.Run("size"), ".Alpha and primary images are not the same size: pair\\x.texture.txt" + kTab +
                                   "Invalid size (-1 x -1): " + bed.Full("broken.tga") + kTab +
                                   "Asset has multiple thumbnails: " + NativePath(bed.asset) + kTab +
                                   "Asset has multiple thumbnails: " + NativePath(bed.asset) + kTab +
                                   "Invalid size (256 x 16): " + bed.Full("wide.bmp") + kTab + "Missing Files:" +
                                   kTab + "- " + bed.Full("gone/y_a.bmp"));
}

TEST(TextureRepairModes, OnePixelJpegIsEnlargedOrReportedWhenTheDecoderRefusesIt) {
    RepairBed bed;
    // A 1 x 8 JPEG should come out 8 x 64, each pixel an 8 x 8 block.
    bed.File("line.jpg", SolidJpeg(1, 8, 0x00FF00));
    // A header that says 1 x 4 over data the decoder refuses.
    std::string refused = SolidJpeg(1, 4, 0x00FF00);
    // Half the file keeps the header's 1 x 4 but not enough data to decode. It is reported twice
    // and left byte for byte as it was.
    refused.resize(refused.size() / 2);
    bed.File("refused.jpg", refused);
    EXPECT_EQ(bed.Run("size"), ".Unable to process file: " + bed.Full("refused.jpg") + kTab +
                                   "Invalid size (1 x 4): " + bed.Full("refused.jpg"));
    EXPECT_EQ(bed.Bytes("refused.jpg"), refused);
    int width = 0, height = 0;
    ASSERT_TRUE(ReadJpegSize(AsBytes(bed.Bytes("line.jpg")), width, height));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 64);
}

// A picture one pixel wide or high of any kind the image views show is enlarged, each pixel a block of
// 8 x 8 as drawn; a damaged one of those kinds is left as it was and named.
TEST(TextureRepairModes, OnePixelJpegOfEveryKindIsEnlargedAndADamagedOneIsNamed) {
    RepairBed bed;
    Image32 strip;
    strip.Resize(1, 8);
    // The top four pixels are blue in the low byte and the bottom four red in bits 16 to 23, so
    // the enlarged image should be blue above row 32 and red below it.
    for (int y = 0; y < 8; ++y) strip.At(0, y) = y < 4 ? 0xFF0000F0u : 0xFFF00000u;  // blue over red
    JpegEncodeOptions progressive, arithmetic, oddScanBytes;
    progressive.progressive = true;
    arithmetic.arithmetic = true;
    std::string odd = EncodeJpeg(strip, oddScanBytes);
    const std::size_t scan = odd.find("\xFF\xDA");
    // From the scan marker: 2 marker bytes, 2 length bytes, 1 component count and 2 bytes for each
    // of three components reach Ss, then Se, then the Ah/Al byte. Setting that byte to 1 gives Ah
    // 0, Al 1.
    odd[scan + 2 + 2 + 1 + 2 * 3 + 2] = 1;  // Al 1 in a sequential scan: harmless
    const std::string progressiveStrip = EncodeJpeg(strip, progressive);
    const std::pair<const char*, std::string> kinds[] = {
        {"progressive.jpg", progressiveStrip}, {"arithmetic.jpg", EncodeJpeg(strip, arithmetic)}, {"odd.jpg", odd}};
    for (const auto& [name, bytes] : kinds) bed.File(name, bytes);
    // The first three fifths of the progressive strip: readable as 1 x 8 but not decodable, so it
    // is named and kept.
    const std::string cut = progressiveStrip.substr(0, progressiveStrip.size() * 3 / 5);
    bed.File("cut.jpg", cut);
    EXPECT_EQ(bed.Run("size"), ".Unable to process file: " + bed.Full("cut.jpg") + kTab + "Invalid size (1 x 8): " +
                                   bed.Full("cut.jpg"));
    EXPECT_EQ(bed.Bytes("cut.jpg"), cut);
    for (const auto& [name, bytes] : kinds) {
        Image32 enlarged;
        ASSERT_TRUE(DecodeJpegWithLibrary(AsBytes(bed.Bytes(name)), enlarged)) << name;
        EXPECT_EQ(enlarged.Width, 8) << name;
        ASSERT_EQ(enlarged.Height, 64) << name;
        // Pixel (4, 10) comes from source row 1 and (4, 54) from row 6. The thresholds leave room
        // for JPEG loss.
        EXPECT_GT(enlarged.At(4, 10) & 0xFF, 0xD0u) << name << ": blue on top";
        EXPECT_LT(enlarged.At(4, 10) >> 16 & 0xFF, 0x30u) << name;
        EXPECT_GT(enlarged.At(4, 54) >> 16 & 0xFF, 0xD0u) << name << ": red below";
        EXPECT_LT(enlarged.At(4, 54) & 0xFF, 0x30u) << name;
    }
}

// Wood.bmp and wood_a.bmp merge into wood.tga, and the descriptor then names it for both keys. The
// odd pair differs in size and the lost pair misses its alpha file, so both are reported and left
// alone.
TEST(TextureRepairModes, AlphaMergesAPairIntoOneTgaNamedTwice) {
    RepairBed bed;
    bed.File("Wood.bmp", SolidBmp(8, 8, 10, 20, 30));
    bed.File("wood_a.bmp", SolidBmp(8, 8, 255, 255, 255));
    bed.File("wood.texture.txt", "Primary=Wood.bmp\r\nAlpha=wood_a.bmp\r\nTile=st\r\n");
    bed.File("odd.bmp", SolidBmp(8, 8, 0, 0, 0));
    bed.File("odd_a.bmp", SolidBmp(16, 8, 0, 0, 0));
    bed.File("odd.texture.txt", "Primary=odd.bmp\r\nAlpha=odd_a.bmp\r\n");
    bed.File("lost.texture.txt", "Primary=lost.bmp\r\nAlpha=lost_a.bmp\r\n");
    bed.File("lost.bmp", SolidBmp(8, 8, 0, 0, 0));
    EXPECT_EQ(bed.Run("alpha"), ".Alpha and primary images are not the same size: odd.bmp, odd_a.bmp" + kTab +
                                    "Missing Files:" + kTab + "- " + bed.Full("lost_a.bmp"));
    EXPECT_EQ(bed.Bytes("wood.texture.txt"), "Primary=wood.tga\r\nAlpha=wood.tga\r\nTile=st\r\n");
    const TgaFullResult merged = DecodeTgaFull(AsBytes(bed.Bytes("wood.tga")));
    ASSERT_EQ(merged.fault, TgaFault::None);
    EXPECT_EQ(merged.bits, 32);
    // SolidBmp(10, 20, 30) gives 0x0A, 0x14, 0x1E in the low three bytes, and the all-white alpha
    // image gives 0xFF on top. The source BMP stays in the folder.
    EXPECT_EQ(merged.image.At(3, 3), 0xFF1E140Au);  // colour kept, alpha from the intensity of white
    EXPECT_EQ(bed.Bytes("lost.texture.txt"), "Primary=lost.bmp\r\nAlpha=lost_a.bmp\r\n");
    EXPECT_TRUE(bed.Has("Wood.bmp"));
}

TEST(TextureRepairModes, UniformShrinksTgaAndLeavesOthersByteIdentical) {
    RepairBed bed;
    bed.File("red.tga", SolidTga(256, 256, kRed24));
    bed.File("small.tga", SolidTga(8, 8, kRed24));
    const std::string rle = SolidTga(16, 16, kRed24, 10);
    const std::string sixteen = SolidTga(16, 16, test::Bytes({0x1F, 0x7C}));
    const std::string varied = [] {
        std::string s = SolidTga(16, 16, kRed24);
        // Byte 30 is the first byte of pixel 4 ((30 - 18) / 3), so the picture is no longer a
        // single colour.
        s[30] = 1;
        return s;
    }();
    bed.File("rle.tga", rle);
    bed.File("sixteen.tga", sixteen);
    bed.File("varied.tga", varied);
    EXPECT_EQ(bed.Run("uniform"), "");
    // Both the 256 x 256 and the 8 x 8 image become 8 x 8, with the first pixel's first byte
    // changed from 0 to 1.
    for (const char* name : {"red.tga", "small.tga"}) {
        const std::string bytes = bed.Bytes(name);
        ASSERT_EQ(bytes.size(), 18u + 64 * 3) << name;
        EXPECT_EQ(bytes.substr(18, 3), test::Bytes({1, 0, 255})) << name;
        EXPECT_EQ(bytes.substr(21, 3), kRed24) << name;
    }
    EXPECT_EQ(bed.Bytes("rle.tga"), rle);
    EXPECT_EQ(bed.Bytes("sixteen.tga"), sixteen);
    EXPECT_EQ(bed.Bytes("varied.tga"), varied);
}

// Config names Wood.TGA and sub/wood.tga match wood.tga and Sub/Wood.tga despite case and
// separator, and P.BMP in a descriptor spares p.bmp. The report lists the spare files with
// backslashes.
TEST(TextureRepairModes, UnreferencedSparesConfigNamesIgnoringCaseAndSeparator) {
    RepairBed bed;
    bed.Config("kind \"scenery\"\r\ntextures {\r\n  0 \"Wood.TGA\"\r\n  1 \"sub/wood.tga\"\r\n}\r\n");
    bed.File("wood.tga", SolidTga(8, 8, kRed24));
    bed.File("Sub/Wood.tga", SolidTga(8, 8, kRed24));
    bed.File("pair/p.bmp", SolidBmp(8, 8, 1, 2, 3));
    bed.File("pair/p.texture.txt", "Primary=P.BMP\r\n");
    bed.File("spare.jpg", SolidJpeg(8, 8, 0));
    bed.File("sub/spare.bmp", SolidBmp(8, 8, 1, 2, 3));
    bed.messages.answers = {Answer::No};
    const std::string report = ".Unreferenced files: " + kTab + "- spare.jpg" + kTab + "- sub\\spare.bmp";
    EXPECT_EQ(bed.Run("unreferenced"), report);
    ASSERT_EQ(bed.messages.messages.size(), 1u);
    EXPECT_EQ(bed.messages.messages[0], "Delete Unreferenced Files?\r\n- spare.jpg\r\n- sub\\spare.bmp");
    EXPECT_TRUE(bed.Has("spare.jpg"));
    EXPECT_TRUE(bed.Has("sub/spare.bmp"));

    // In a batch nobody is asked and nothing goes; with a script beside, the note shows.
    bed.File("script.gs", "");
    EXPECT_EQ(bed.Run("unreferenced", false, true), report + kTab + "Images may be referenced by script or html files");
    EXPECT_EQ(bed.messages.messages.size(), 1u);

    // After a yes, both spare files are deleted and each is backed up first, giving two backups,
    // while every referenced file remains.
    bed.messages.answers = {Answer::Yes};
    EXPECT_EQ(bed.Run("unreferenced"), report + kTab + "Images may be referenced by script or html files");
    EXPECT_FALSE(bed.Has("spare.jpg"));
    EXPECT_FALSE(bed.Has("sub/spare.bmp"));
    EXPECT_TRUE(bed.Has("wood.tga"));
    EXPECT_TRUE(bed.Has("Sub/Wood.tga"));
    EXPECT_TRUE(bed.Has("pair/p.bmp"));
    EXPECT_EQ(bed.Backups().size(), 2u);
}

// The report-only run leaves the document unmodified. The real run points each value at the
// descriptor found for it, matching without regard to case.
TEST(TextureRepairModes, DuplicatePointsValuesAtDescriptorsAndUndoTakesItBack) {
    RepairBed bed;
    bed.Config("kind \"scenery\"\r\ntextures {\r\n  0 \"Sub/Wood.tga\"\r\n  1 \"plain.bmp\"\r\n}\r\n");
    bed.File("sub/wood.texture.txt", "Primary=wood.tga\r\n");
    bed.File("plain.texture.txt", "Primary=other.tga\r\n");
    bed.File("plain.bmp", SolidBmp(8, 8, 1, 2, 3));
    EXPECT_EQ(bed.Run("duplicate", true), "");
    EXPECT_FALSE(bed.doc.Modified());
    ASSERT_EQ(bed.doc.PushUndo(), "");
    EXPECT_EQ(bed.Run("duplicate"), "");
    EXPECT_TRUE(bed.doc.Modified());
    EXPECT_EQ(bed.doc.GetValueByPath("config.txt\\textures\\0"), "Sub/Wood.texture");
    EXPECT_EQ(bed.doc.GetValueByPath("config.txt\\textures\\1"), "plain.texture");
    // The change lives only in the document and stays quoted. The saved config.txt is untouched
    // until a save, and one undo restores the old value.
    EXPECT_NE(bed.doc.ConfigFileText().find("\"Sub/Wood.texture\""), std::string::npos);  // still quoted
    EXPECT_EQ(bed.Bytes("config.txt").find("texture\""), std::string::npos);  // nothing saved
    ASSERT_TRUE(bed.doc.UndoLastChange());
    EXPECT_EQ(bed.doc.GetValueByPath("config.txt\\textures\\0"), "Sub/Wood.tga");
}

// The descriptor and config name files under ../outside. The run may only report them, and the
// snapshot proves nothing outside the asset changed.
TEST(TextureRepairModes, NamesLeadingOutOfTheAssetAreNeverActedOn) {
    RepairBed bed;
    test::WriteBytes(bed.dir / "outside/x.bmp", SolidBmp(8, 8, 1, 2, 3));
    test::WriteBytes(bed.dir / "outside/x_a.bmp", SolidBmp(8, 8, 9, 9, 9));
    bed.File("x.texture.txt", "Primary=../outside/x.bmp\r\nAlpha=../outside/x_a.bmp\r\n");
    bed.Config("kind \"scenery\"\r\nicon \"../outside/red.tga\"\r\n");
    const auto before = RepairBed::Snapshot(bed.dir / "outside");
    const std::string report = bed.Run("all");
    EXPECT_NE(report.find("Unable to process file: ../outside/x.tga"), std::string::npos) << report;
    EXPECT_EQ(RepairBed::Snapshot(bed.dir / "outside"), before);
    EXPECT_EQ(bed.Bytes("x.texture.txt"), "Primary=../outside/x.bmp\r\nAlpha=../outside/x_a.bmp\r\n");
}

// --- a file changed by two modes, and report-only runs

TEST(TextureRepairRun, FileChangedByTwoModesKeepsItsOriginalInOneBackup) {
    // The icon is a run-length 16 x 16 red TGA. Size decompresses it and uniform shrinks it to 210
    // bytes, yet the single backup holds the original run-length bytes.
    RepairBed bed;
    const std::string rle = SolidTga(16, 16, kRed24, 10);
    bed.Config("kind \"scenery\"\r\nicon \"red.tga\"\r\n");
    bed.File("red.tga", rle);
    bed.Run("all");
    EXPECT_EQ(bed.Bytes("red.tga").size(), 18u + 64 * 3);  // decompressed, then shrunk
    const auto backups = bed.Backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(test::ReadBytes(backups[0]), rle);
}

TEST(TextureRepairRun, ReportOnlyGivesARealRunsReportAndChangesNothing) {
    RepairBed bed;
    bed.Config("kind \"scenery\"\r\nicon \"red.tga\"\r\nthumb \"gone.jpg\"\r\n");
    bed.File("red.tga", SolidTga(16, 16, kRed24, 10));
    bed.File("thumbnail.jpg", SolidJpeg(240, 180, 0x112233));
    bed.File("preview.jpg", SolidJpeg(240, 180, 0x112233));
    bed.File("odd.bmp", SolidBmp(6, 4, 1, 2, 3));
    // In report-only, 1 x 300 is reported as 8 x 2400, the size the enlargement would give.
    bed.File("line.jpg", SolidJpeg(1, 300, 0x445566));
    bed.File("bad.bmp", "BM" + std::string(10, '\x01'));  // the image library's complaints stay out of it
    RepairBed twin;
    const auto before = RepairBed::Snapshot(bed.asset);
    // The twin gets the same files and config under its own folder, so its real run can be
    // compared with the report-only run.
    for (const auto& [path, bytes] : before) test::WriteBytes(twin.asset + path.substr(bed.asset.size()), bytes);
    twin.Config("kind \"scenery\"\r\nicon \"red.tga\"\r\nthumb \"gone.jpg\"\r\n");

    const std::string found = bed.Run("all", true);
    EXPECT_EQ(RepairBed::Snapshot(bed.asset), before);
    EXPECT_TRUE(bed.Backups().empty());
    EXPECT_TRUE(bed.messages.messages.empty());
    EXPECT_NE(found.find("Invalid size (8 x 2400): " + bed.Full("line.jpg")), std::string::npos) << found;
    EXPECT_NE(found.find("Missing Files:" + kTab + "- " + bed.Full("gone.jpg")), std::string::npos) << found;
    EXPECT_NE(found.find("Invalid size (-1 x -1): " + bed.Full("bad.bmp")), std::string::npos) << found;

    twin.messages.answers = {Answer::No};
    // Once the twin's folder is replaced by the bed's, the real run's report equals the
    // report-only one. Its only question is the deletion.
    EXPECT_EQ(ReplaceAll(twin.Run("all"), twin.asset, bed.asset), found);
    EXPECT_EQ(twin.messages.messages.size(), 1u);  // only the deletion question
    EXPECT_NE(twin.Bytes("red.tga"), bed.Bytes("red.tga"));  // the real run did change it

    // Conversions and merges are found, not made.
    bed.File("plain.texture", RgbaTexture(false));
    bed.File("w.bmp", SolidBmp(8, 8, 10, 20, 30));
    bed.File("w_a.bmp", SolidBmp(8, 8, 1, 1, 1));
    bed.File("w.texture.txt", "Primary=w.bmp\r\nAlpha=w_a.bmp\r\n");
    const auto more = RepairBed::Snapshot(bed.asset);
    bed.Run("all", true);
    EXPECT_EQ(RepairBed::Snapshot(bed.asset), more);
}

}  // namespace
}  // namespace kelvarn
