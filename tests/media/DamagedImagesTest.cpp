// Damaged variants of real pictures and of our own fixtures, through every door a picture comes in
// by: the image facade (the image view), the image library, the 3D view's texture loader, and for a
// JPEG also our decoder, the library path, the one decode the readers share and the thumbnail
// finder's test. A cut file, one whose header claims a huge picture, or a JPEG the library itself
// calls corrupt must fail, quickly and without the memory the header claims; a flipped byte the library
// takes in its stride may load or fail, never crash.
#include <gtest/gtest.h>

#include <ctime>
#if defined(__unix__)
#include <sys/resource.h>
#endif
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>

#include <jpeglib.h>

#include "../../bench/DamagedVariants.h"
#include "CorpusSupport.h"
#include "ImageBuilders.h"
#include "PictureReaders.h"
#include "media/ExtraTextures.h"
#include "media/ImageViewRules.h"
#include "media/JpegCodec.h"
#include "media/JpegDec.h"
#include "media/StrellImage.h"
#include "media/Textures.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/Text.h"
#include "support/AllocationWatch.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

using test::TempDir;
using bench::DamagedVariant;
using bench::DamagedVariants;

// The processor time the process has spent in its own code: what a busy machine does to the clock,
// and the sanitizer runtime's calls into the system, are not a reader's.
double UserSeconds() {
#if defined(__unix__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) / 1e6;
#else
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

// How one reader took a file: whether it loaded, the time it took (the best of a few tries when
// `timed`: a reader that is slow is slow every time), and the most memory it held at once.
struct Reading {
    bool loaded = false;
    double seconds = 1e9;
    std::int64_t peakBytes = 0;
};

Reading Read(const std::function<bool()>& load, bool timed) {
    Reading r;
    for (int attempt = 0; attempt < (timed ? 3 : 1) && r.seconds >= 0.1; ++attempt) {
        test::AllocationWatch watch;
        const double start = UserSeconds();
        r.loaded = load();
        r.seconds = std::min(r.seconds, UserSeconds() - start);
        r.peakBytes = std::max(r.peakBytes, watch.PeakBytes());
    }
    return r;
}

class DamagedImages : public ::testing::Test {
protected:
    DamagedImages() { state.Messages = &messages; }

    std::vector<test::PictureReader> Readers(const std::string& path) { return test::PictureReaders(state, path); }

    bool AnyLoads(const std::string& path) {
        for (const auto& [name, load] : Readers(path))
            if (load()) return true;
        return false;
    }

    void Check(const std::string& name, const std::string& bytes) {
        std::string ext = LowerCase(ExtractFileExt(name));
        if (ext == ".jpeg") ext = ".jpg";
        test::WriteBytes(dir / ("whole" + ext), bytes);
        EXPECT_TRUE(AnyLoads(dir / ("whole" + ext))) << name << " loads whole";
        for (const DamagedVariant& v : DamagedVariants(bytes, ext)) {
            const std::string path = dir / ("variant" + ext);
            test::WriteBytes(path, v.bytes);
            auto readers = Readers(path);
            if (ext == ".jpg")
                for (auto& reader : test::JpegReaders(path, v.bytes)) readers.push_back(std::move(reader));
            for (const auto& [reader, load] : readers) {
                const Reading r = Read(load, v.mustFail && ext == ".jpg");
                if (v.mustFail) {
                    EXPECT_FALSE(r.loaded) << name << ", " << v.name << ": " << reader;
                }
                if (!v.mustFail || ext != ".jpg") {
                    // Loose, for sanitizer builds: a header the readers believe decodes for tens of
                    // seconds into gigabytes.
                    EXPECT_LT(r.seconds, 3.0) << name << ", " << v.name << ": " << reader;
                    continue;
                }
                // A damaged JPEG is refused at once, before it takes a quarter of the memory of the
                // picture it claims.
                EXPECT_LT(r.seconds, 0.1) << name << ", " << v.name << ": " << reader;
                if (v.claimedPixels && test::AllocationWatch::Available()) {
                    EXPECT_LT(r.peakBytes, static_cast<std::int64_t>(v.claimedPixels))
                        << name << ", " << v.name << ": " << reader;
                }
            }
            ++checked;
        }
    }

    TempDir dir;
    TProgramState state;
    test::RecordingMessageSink messages;
    int checked = 0;
};

TEST_F(DamagedImages, FixturesOfEveryFormat) {
    test::Ft2eFields ft2e;
    ft2e.width = ft2e.height = 64;
    ft2e.levels = {std::string(16 * 16 * 8, '\x35')};
    test::BmpFields bmp;
    bmp.width = 64;
    bmp.height = 48;
    test::TgaFields tga;
    tga.width = 64;
    tga.height = 48;
    tga.pixels = std::string(64 * 48 * 3, '\x42');
    Image32 picture = test::TestPicture(96, 64);
    JpegEncodeOptions progressive, arithmetic, arithmeticProgressive;
    progressive.progressive = arithmeticProgressive.progressive = true;
    arithmetic.arithmetic = arithmeticProgressive.arithmetic = true;
    Check("a.texture", test::MakeFt2e(ft2e));
    Check("a.bmp", test::MakeBmp(bmp));
    Check("a.tga", test::MakeTga(tga));
    Check("a.jpg", EncodeJpeg(picture));
    Check("b.jpg", EncodeJpeg(picture, progressive));
    Check("c.jpg", EncodeJpeg(picture, arithmetic));
    Check("d.jpg", EncodeJpeg(picture, arithmeticProgressive));
    // Three cuts, two claimed sizes, two flips; a JPEG also cut and closed, three more claimed sizes
    // and eight bytes of its data flipped.
    EXPECT_EQ(checked, 3 * 7 + 4 * 19);
}

// Arithmetic coding gives no lower bound on the data a picture needs (the library reads zeros past the
// end of the data, as that coding allows), so a small file claiming a large picture is refused by its
// size before anything is decoded, while whole files load. A whole picture of one flat colour is
// refused with them: its few bytes, read as zeros past their end, cannot be told from a small
// picture's claiming a large one.
TEST(ArithmeticJpeg, WholeFilesLoadAndSmallFilesClaimingLargePicturesAreRefusedUnread) {
    JpegEncodeOptions sequential, progressive;
    sequential.arithmetic = progressive.arithmetic = progressive.progressive = true;
    Image32 flat;
    flat.Width = flat.Height = 2048;
    flat.Pixels.assign(std::size_t{2048} * 2048, 0xFF336699u);
    for (const JpegEncodeOptions& options : {sequential, progressive}) {
        Image32 out;
        EXPECT_TRUE(DecodeJpegPicture(AsBytes(EncodeJpeg(test::TestPicture(512, 384), options)), out));
        EXPECT_EQ(out.Width, 512);
        const std::string flatJpeg = EncodeJpeg(flat, options);
        EXPECT_FALSE(DecodeJpegPicture(AsBytes(flatJpeg), out)) << flatJpeg.size() << " bytes";

        std::string lying = EncodeJpeg(test::TestPicture(64, 48), options);
        ASSERT_TRUE(bench::SetClaimedSize(lying, ".jpg", 4000, 4000));
        EXPECT_FALSE(JpegHeaderFits(AsBytes(lying)));
        EXPECT_FALSE(DecodeJpegPicture(AsBytes(lying), out));
    }
}

// An encoder leaves out the zeros that end arithmetic-coded data, so a picture whose last rows are
// one flat colour meets its end marker early and still loads. A header claiming more than its data (a
// larger picture, or twice the rows) or data cut and closed again leaves more than half of the picture
// to the zeros after the marker: missing data, though the library decodes it without a word, into a
// smeared strip and a flat rest.
TEST(ArithmeticJpeg, DataEndingBeforeHalfItsPictureIsRefused) {
    JpegEncodeOptions sequential, progressive;
    sequential.arithmetic = progressive.arithmetic = progressive.progressive = true;
    Image32 picture = test::TestPicture(512, 384);
    for (int y = 256; y < 384; ++y)
        for (int x = 0; x < 512; ++x) picture.At(x, y) = 0xFF203040u;
    for (const JpegEncodeOptions& options : {sequential, progressive}) {
        const std::string label = options.progressive ? "progressive" : "sequential";
        const std::string jpeg = EncodeJpeg(picture, options);
        Image32 out;
        ASSERT_TRUE(DecodeJpegPicture(AsBytes(jpeg), out)) << label;
        EXPECT_EQ(out.Height, 384) << label;
        EXPECT_EQ(out.At(100, 300), 0xFF203040u) << label;
        for (auto [w, h] : {std::pair{512u, 768u}, std::pair{2048u, 2048u}, std::pair{4096u, 4096u}}) {
            std::string lying = jpeg;
            ASSERT_TRUE(bench::SetClaimedSize(lying, ".jpg", w, h));
            EXPECT_FALSE(bench::LibjpegComplains(lying)) << label << " claiming " << w << "x" << h;
            EXPECT_FALSE(DecodeJpegPicture(AsBytes(lying), out)) << label << " claiming " << w << "x" << h;
        }
        if (options.progressive) continue;
        const std::string closed = jpeg.substr(0, jpeg.size() * 2 / 5) + "\xFF\xD9";
        EXPECT_FALSE(DecodeJpegPicture(AsBytes(closed), out)) << label << " cut and closed";
    }
}

// A JPEG libjpeg-turbo writes with colours as CMYK, which the readers cannot turn into RGB.
std::string CmykJpeg() {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = cinfo.image_height = 16;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(16 * 4, 100);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.next_scanline < cinfo.image_height) jpeg_write_scanlines(&cinfo, rows, 1);
    jpeg_finish_compress(&cinfo);
    std::string bytes(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return bytes;
}

// Where a JPEG's first segment of a kind starts (its 0xFF).
std::size_t Segment(const std::string& jpeg, int marker) {
    return jpeg.find(std::string{'\xFF', static_cast<char>(marker)});
}

// The user is told why a JPEG is refused: data that ends early (a cut, or a header claiming more than
// the data holds) apart from corrupt data, and both apart from a kind that cannot be read. The reason
// is the shared decode's, and the image facade gives it on every path, a picture one pixel wide too.
TEST_F(DamagedImages, AJpegIsRefusedForItsReason) {
    JpegEncodeOptions restarts, progressive;
    restarts.restartInterval = 2;
    progressive.progressive = true;
    const std::string good = test::MakeJpeg(64, 48), withRestarts = test::MakeJpeg(64, 48, restarts);
    const std::string line = test::MakeJpeg(1, 64), progressiveGood = test::MakeJpeg(64, 48, progressive);
    auto claiming = [](std::string jpeg, std::uint32_t side) {
        bench::SetClaimedSize(jpeg, ".jpg", side, side);
        return jpeg;
    };
    std::string outOfTurn = withRestarts;
    outOfTurn[Segment(withRestarts, 0xD0) + 1] = '\xD3';
    std::string lossless = good, deep = progressiveGood;
    lossless[Segment(good, 0xC0) + 1] = '\xC3';
    deep[Segment(progressiveGood, 0xC2) + 4] = 12;
    const std::size_t table = Segment(good, 0xC4);
    const struct {
        const char* name;
        std::string bytes;
        JpegFault fault;
    } cases[] = {
        {"cut in half", good.substr(0, good.size() / 2), JpegFault::EndsEarly},
        {"cut in half, end marker put back", good.substr(0, good.size() / 2) + "\xFF\xD9", JpegFault::EndsEarly},
        {"cut inside a table, end marker put back", good.substr(0, table + 10) + "\xFF\xD9", JpegFault::EndsEarly},
        {"claiming 4000 x 4000", claiming(good, 4000), JpegFault::EndsEarly},
        {"claiming 65535 x 65535, above the pixel cap", claiming(good, 65535), JpegFault::EndsEarly},
        {"progressive, claiming 65535 x 65535", claiming(progressiveGood, 65535), JpegFault::EndsEarly},
        {"one pixel wide, cut", line.substr(0, line.size() * 3 / 4), JpegFault::EndsEarly},
        {"a restart marker out of turn", outOfTurn, JpegFault::Corrupt},
        {"bytes before the end marker", good.substr(0, good.size() - 2) + std::string(8, '\0') + "\xFF\xD9", JpegFault::Corrupt},
        {"a marker code the library does not know", good.substr(0, table) + test::Bytes({0xFF, 0xF3, 0, 2}) + good.substr(table),
         JpegFault::Corrupt},
        {"no JPEG at all", "this is no picture, only a name that says so", JpegFault::NotJpeg},
        {"lossless", lossless, JpegFault::Lossless},
        {"12-bit progressive", deep, JpegFault::Precision},
        {"CMYK", CmykJpeg(), JpegFault::Colours},
    };
    for (const auto& c : cases) {
        Image32 picture;
        JpegFault fault = JpegFault::None;
        EXPECT_FALSE(DecodeJpegPicture(AsBytes(c.bytes), picture, fault)) << c.name;
        EXPECT_EQ(fault, c.fault) << c.name << ": " << JpegFaultText(fault);
        const std::string path = dir / "refused.jpg";
        test::WriteBytes(path, c.bytes);
        TTextures library(state);
        int kind = 0, compression = 0, bits = 0;
        EXPECT_FALSE(TStrellImage(library).LoadImage(path, picture, kind, compression, bits)) << c.name;
        EXPECT_EQ(ImageLoadReason(library), JpegFaultText(c.fault)) << c.name;
    }
    // A picture its data could code, above the cap the caller gives.
    Image32 picture;
    JpegFault fault = JpegFault::None;
    EXPECT_FALSE(DecodeJpegPicture(AsBytes(good), picture, fault, 64 * 48 - 1));
    EXPECT_EQ(fault, JpegFault::TooLarge);
    EXPECT_FALSE(DecodeJpegPicture(AsBytes(progressiveGood), picture, fault, 64 * 48 - 1));
    EXPECT_EQ(fault, JpegFault::TooLarge);
    ASSERT_TRUE(DecodeJpegPicture(AsBytes(good), picture, fault));
    EXPECT_EQ(fault, JpegFault::None);
    // Each reason is its own text.
    std::set<std::string> texts;
    for (JpegFault f : {JpegFault::NotJpeg, JpegFault::EndsEarly, JpegFault::Corrupt, JpegFault::Lossless,
                        JpegFault::Precision, JpegFault::Colours, JpegFault::TooLarge})
        texts.insert(JpegFaultText(f));
    EXPECT_EQ(texts.size(), 7u);
    EXPECT_EQ(JpegFaultText(JpegFault::None), "");
}

TEST_F(DamagedImages, EveryPictureOfTheCorpus) {
    KELVARN_NEED_CORPUS();
    std::vector<std::string> files;
    FindFiles(test::CorpusFolder() + "\\*.*", "*.bmp;*.tga;*.jpg;*.jpeg;*.texture", files, true);
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files) {
        std::string bytes;
        ASSERT_EQ(ReadFileBytes(file, bytes), "") << file;
        ASSERT_TRUE(AnyLoads(file)) << file << " loads whole";
        Check(file, bytes);
    }
}

}  // namespace
}  // namespace kelvarn
