// A conformance set made at test time with libjpeg-turbo's own tools from the JPEGs of the real asset
// folders: each picture rewritten losslessly by jpegtran (progressive with the default and with partial
// scan scripts, arithmetic-coded sequential and progressive, restart intervals, optimised tables),
// encoded again by cjpeg from djpeg's pixels at every sampling and in grey, and given the odd scan
// bytes of a sequential scan that old encoders wrote; and the same from a strip one pixel high or wide
// cut out of a few of them. Every file djpeg decodes whole loads through every reader within 3 levels
// of djpeg's pixels (a strip is also enlarged by the texture repair); its cut, lying and corrupted
// variants are refused by every reader, each for the reason that fits what was done to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#if defined(__unix__)
#include <sys/wait.h>
#endif

#include "../../bench/DamagedVariants.h"
#include "CorpusSupport.h"
#include "PictureReaders.h"
#include "shell/Files.h"
#include "shell/ProgramState.h"
#include "support/TestSupport.h"

namespace kelvarn {
namespace {

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Runs one of the tools; what it says on its error output goes to `said`. The exit status, or -1.
int RunTool(const std::string& command, std::string& said, const std::string& errors) {
    const int status = std::system((command + " 2>" + Quoted(errors)).c_str());
    said = std::filesystem::exists(errors) ? test::ReadBytes(errors) : std::string();
#if defined(__unix__)
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#else
    return status;
#endif
}

// A PNM file as djpeg writes it (P5 grey or P6 colour, maximum 255) as the program's pixels.
Image32 ReadPnm(const std::string& bytes) {
    Image32 image;
    std::istringstream in(bytes);
    std::string magic;
    int width = 0, height = 0, max = 0;
    in >> magic >> width >> height >> max;
    if ((magic != "P5" && magic != "P6") || max != 255 || !image.Resize(width, height)) return {};
    in.get();
    const int channels = magic == "P5" ? 1 : 3;
    std::string data(static_cast<std::size_t>(width) * height * channels, '\0');
    if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) return {};
    for (std::size_t i = 0; i < image.Pixels.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(&data[i * channels]);
        const std::uint32_t r = p[0], g = p[channels == 3 ? 1 : 0], b = p[channels == 3 ? 2 : 0];
        image.Pixels[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    return image;
}

int MaxDifference(const Image32& a, const Image32& b) {
    if (a.Width != b.Width || a.Height != b.Height) return 999;
    int max = 0;
    for (std::size_t i = 0; i < a.Pixels.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            max = std::max(max, std::abs(static_cast<int>((a.Pixels[i] >> shift) & 255) -
                                         static_cast<int>((b.Pixels[i] >> shift) & 255)));
    return max;
}

struct Variant {
    std::string name;
    std::string path;
};

class JpegConformance : public ::testing::Test {
protected:
    JpegConformance() { state.Messages = &messages; }

    // djpeg's picture with the accurate integer transform and plain up-sampling, as the library path
    // decodes; empty unless djpeg decodes the file whole. Odd scan bytes of a sequential scan draw a
    // warning from it but change nothing.
    Image32 Reference(const std::string& jpeg) {
        const std::string pnm = dir / "reference.pnm";
        std::string said;
        const int status = RunTool("djpeg -dct int -nosmooth -outfile " + Quoted(pnm) + " " + Quoted(jpeg), said, dir / "said");
        std::istringstream lines(said);
        for (std::string line; std::getline(lines, line);)
            if (line.find("Invalid SOS parameters for sequential JPEG") == std::string::npos) {
                ADD_FAILURE() << jpeg << ": djpeg says " << line;
                return {};
            }
        if (status != 0 && status != 2) return {};
        return ReadPnm(test::ReadBytes(pnm));
    }

    // A variant made by one of the tools; a tool that fails fails the test.
    void Make(std::vector<Variant>& set, const std::string& name, const std::string& command, const std::string& out) {
        std::string said;
        const int status = RunTool(command, said, dir / "said");
        EXPECT_EQ(status, 0) << name << ": " << command << "\n" << said;
        if (status == 0) set.push_back({name, out});
    }

    // The set made from one corpus picture, in the folder `folder`: from the picture itself, or from
    // the strip `crop` (jpegtran's WxH+X+Y) cut out of it.
    std::vector<Variant> MakeSet(const std::string& source, const std::string& folder, const std::string& crop = {}) {
        std::vector<Variant> set;
        const std::string original = folder + "/original.jpg";
        if (crop.empty()) test::WriteBytes(original, test::ReadBytes(source));
        else Make(set, "strip", "jpegtran -crop " + crop + " -outfile " + Quoted(original) + " " + Quoted(source), original);
        if (!std::filesystem::exists(original)) return set;
        const std::string bytes = test::ReadBytes(original);
        if (crop.empty()) set.push_back({"original", original});
        const std::string pixels = folder + "/pixels.pnm";
        std::string said;
        EXPECT_EQ(RunTool("djpeg -outfile " + Quoted(pixels) + " " + Quoted(original), said, dir / "said"), 0) << original;
        const bool grey = test::ReadBytes(pixels).rfind("P5", 0) == 0;

        // Partial scan scripts: a DC scan and the first luma AC band only, and every coefficient sent
        // without its lowest bit and never refined.
        const std::string partial = folder + "/partial.txt", unrefined = folder + "/unrefined.txt";
        test::WriteBytes(partial, grey ? "0: 0-0, 0, 0;\n0: 1-5, 0, 0;\n" : "0,1,2: 0-0, 0, 0;\n0: 1-5, 0, 0;\n");
        test::WriteBytes(unrefined, grey ? "0: 0-0, 0, 1;\n0: 1-63, 0, 1;\n"
                                         : "0,1,2: 0-0, 0, 1;\n0: 1-63, 0, 1;\n1: 1-63, 0, 1;\n2: 1-63, 0, 1;\n");
        const std::pair<const char*, std::string> lossless[] = {
            {"progressive", "-progressive"},
            {"progressive, DC and AC 1-5 only", "-scans " + Quoted(partial)},
            {"progressive, never refined", "-scans " + Quoted(unrefined)},
            {"arithmetic", "-arithmetic"},
            {"arithmetic progressive", "-arithmetic -progressive"},
            {"arithmetic, restart every row", "-arithmetic -restart 1"},
            {"restart every row", "-restart 1"},
            {"restart every 5 blocks", "-restart 5B"},
            {"optimised tables", "-optimize"},
            {"optimised progressive, restarts", "-optimize -progressive -restart 3B"},
        };
        int n = 0;
        for (const auto& [name, options] : lossless) {
            const std::string out = folder + "/t" + std::to_string(n++) + ".jpg";
            Make(set, name, "jpegtran " + options + " -outfile " + Quoted(out) + " " + Quoted(original), out);
        }
        const std::pair<const char*, const char*> encodings[] = {
            {"4:2:0", "-sample 2x2"}, {"4:2:2", "-sample 2x1"}, {"4:4:0", "-sample 1x2"},
            {"4:4:4", "-sample 1x1"}, {"grey", "-grayscale"},
        };
        for (const auto& [name, options] : encodings) {
            if (grey && std::string(name) != "grey") continue;
            const std::string out = folder + "/c" + std::to_string(n++) + ".jpg";
            Make(set, name, std::string("cjpeg -quality 90 ") + options + " -outfile " + Quoted(out) + " " + Quoted(pixels), out);
        }
        // The odd scan bytes of a sequential scan: Ss, Se, Ah and Al all zero, and Al 1.
        const std::size_t frame = bench::detail::FindJpegSegment(bytes, false);
        const std::size_t scan = bench::detail::FindJpegSegment(bytes, true);
        const bool sequential = frame != std::string::npos && (bytes[frame + 1] == '\xC0' || bytes[frame + 1] == '\xC1');
        EXPECT_TRUE(sequential && scan != std::string::npos) << original << " is a sequential file";
        if (sequential && scan != std::string::npos)
            for (const auto& [name, se, ahAl] : {std::tuple{"scan bytes all zero", 0, 0}, std::tuple{"Al 1", 63, 1}}) {
                std::string odd = bytes;
                odd[scan - 3] = 0;
                odd[scan - 2] = static_cast<char>(se);
                odd[scan - 1] = static_cast<char>(ahAl);
                const std::string out = folder + "/s" + std::to_string(n++) + ".jpg";
                test::WriteBytes(out, odd);
                set.push_back({name, out});
            }
        return set;
    }

    test::TempDir dir;
    TProgramState state;
    test::RecordingMessageSink messages;
};

// libjpeg-turbo's first complaint about a file, as it reads it by itself: a warning's or an error's
// code, and the marker its entropy decoder had met by then (0 for none); -1 when it has none.
struct Complaint {
    int code = -1;
    int marker = 0;
};

Complaint FirstComplaint(const std::string& bytes) {
    struct Errors {
        jpeg_error_mgr pub;
        std::jmp_buf jump;
        Complaint first;
    };
    jpeg_decompress_struct cinfo{};
    Errors err;
    jpeg_std_error(&err.pub);
    err.pub.output_message = [](j_common_ptr) {};
    const auto note = [](j_common_ptr info) {
        auto& first = reinterpret_cast<Errors*>(info->err)->first;
        first = {info->err->msg_code, reinterpret_cast<j_decompress_ptr>(info)->unread_marker};
        std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
    };
    err.pub.error_exit = note;
    err.pub.emit_message = [](j_common_ptr info, int level) {
        const int code = info->err->msg_code;
        if (level < 0 && code != JWRN_JPEG_EOF && code != JWRN_ADOBE_XFORM && code != JWRN_JFIF_MAJOR &&
            code != JWRN_NOT_SEQUENTIAL) {
            auto& first = reinterpret_cast<Errors*>(info->err)->first;
            first = {code, reinterpret_cast<j_decompress_ptr>(info)->unread_marker};
            std::longjmp(reinterpret_cast<Errors*>(info->err)->jump, 1);
        }
    };
    cinfo.err = &err.pub;
    std::vector<JSAMPLE> row;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return err.first;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    row.resize(static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return err.first;
}

// Does a refused variant's reason fit what was done to it? A cut file, or one whose header claims
// more than its data, ends early. A flipped byte is corrupt where the library's first complaint is a
// bad code, stray bytes or a restart marker out of turn; where it is the data running into a marker
// before its end, or into the end marker where a restart marker is due (a flipped code can make the
// rest read short, as a cut does), the data may be told as corrupt or as ending early. Never is
// damage a kind that cannot be read, nor a picture too large.
::testing::AssertionResult FitsTheDamage(const bench::DamagedVariant& d, JpegFault fault) {
    const bool flipped = d.name.rfind("scan byte", 0) == 0;
    if (!flipped) {
        if (fault == JpegFault::EndsEarly) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "refused for \"" << JpegFaultText(fault) << "\", not as ending early";
    }
    const Complaint first = FirstComplaint(d.bytes);
    const bool ranShort = first.code == JWRN_HIT_MARKER || (first.code == JWRN_ARITH_BAD_CODE && first.marker != 0) ||
                          (first.code == JWRN_MUST_RESYNC && first.marker == JPEG_EOI);
    if (fault == JpegFault::Corrupt || (ranShort && fault == JpegFault::EndsEarly)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "refused for \"" << JpegFaultText(fault) << "\"; the library's first complaint is "
                                         << first.code << " at marker " << first.marker;
}

TEST_F(JpegConformance, ValidFilesLoadAndTheirDamagedVariantsAreRefusedForTheirReason) {
    KELVARN_NEED_CORPUS();
    std::string said;
    ASSERT_EQ(RunTool("command -v jpegtran cjpeg djpeg", said, dir / "said"), 0)
        << "libjpeg-turbo's tools are missing: scripts/install-deps installs libjpeg-turbo-progs";
    std::vector<std::string> sources;
    FindFiles(test::CorpusFolder() + "\\*.*", "*.jpg;*.jpeg", sources, true);
    ASSERT_GE(sources.size(), 13u);
    // Each picture's own set; strips one pixel high, then wide, from the first picture of each luma
    // sampling (the MCU a strip cuts through), for the readers of such pictures. They are cut from
    // inside the pictures: an arithmetic-coded strip whose second half is flat would be refused (see
    // the README).
    struct Set {
        std::string source, crop;
    };
    std::vector<Set> sets;
    std::vector<char> samplings;
    for (const std::string& source : sources) {
        sets.push_back({source, {}});
        const std::string bytes = test::ReadBytes(source);
        const std::size_t frame = bench::detail::FindJpegSegment(bytes, false);
        if (frame == std::string::npos || std::find(samplings.begin(), samplings.end(), bytes[frame + 11]) != samplings.end())
            continue;
        samplings.push_back(bytes[frame + 11]);
        sets.push_back({source, samplings.size() % 2 ? "64x1+48+64" : "1x48+64+64"});
    }
    ASSERT_GE(samplings.size(), 3u) << "4:2:0, 4:2:2 and 4:4:4 pictures";
    int valid = 0, damaged = 0, strips = 0;
    for (std::size_t i = 0; i < sets.size(); ++i) {
        const std::string folder = dir / ("set" + std::to_string(i));
        std::filesystem::create_directories(folder);
        const bool strip = !sets[i].crop.empty();
        for (const Variant& v : MakeSet(sets[i].source, folder, sets[i].crop)) {
            const std::string label = sets[i].source + (strip ? " strip " + sets[i].crop : "") + ", " + v.name;
            const Image32 reference = Reference(v.path);
            ASSERT_FALSE(reference.Empty()) << label << ": djpeg decodes it whole";
            TTextures library(state);
            Image32 picture;
            int kind = 0, compression = 0, bits = 0;
            EXPECT_TRUE(TStrellImage(library).LoadImage(v.path, picture, kind, compression, bits)) << label;
            EXPECT_LE(MaxDifference(picture, reference), 3) << label;
            const std::string bytes = test::ReadBytes(v.path);
            auto readers = test::PictureReaders(state, v.path);
            for (auto& reader : test::JpegReaders(v.path, bytes)) readers.push_back(std::move(reader));
            if (strip)
                for (auto& reader : test::OnePixelReaders(v.path)) readers.push_back(std::move(reader));
            for (const auto& [reader, load] : readers) {
                if (reader != test::kOurDecoder) {
                    EXPECT_TRUE(load()) << label << ": " << reader;
                }
            }
            ++valid;
            strips += strip;

            for (const bench::DamagedVariant& d : bench::DamagedVariants(bytes, ".jpg")) {
                if (!d.mustFail) continue;
                const std::string path = folder + "/damaged.jpg";
                test::WriteBytes(path, d.bytes);
                auto readers = test::PictureReaders(state, path);
                for (auto& reader : test::JpegReaders(path, d.bytes)) readers.push_back(std::move(reader));
                if (strip)
                    for (auto& reader : test::OnePixelReaders(path)) readers.push_back(std::move(reader));
                for (const auto& [reader, load] : readers) EXPECT_FALSE(load()) << label << ", " << d.name << ": " << reader;
                // The reason is the codec's, and the facade tells the user that one.
                JpegFault fault = JpegFault::None;
                EXPECT_FALSE(DecodeJpegPicture(AsBytes(d.bytes), picture, fault));
                EXPECT_TRUE(FitsTheDamage(d, fault)) << label << ", " << d.name;
                TTextures refused(state);
                EXPECT_FALSE(TStrellImage(refused).LoadImage(path, picture, kind, compression, bits));
                EXPECT_EQ(ImageLoadReason(refused), JpegFaultText(fault)) << label << ", " << d.name;
                ++damaged;
            }
        }
    }
    // Eighteen files from each colour picture and each strip; cuts, cuts closed again, claimed sizes
    // and flipped bytes the library calls corrupt of each.
    EXPECT_GE(valid, 18 * (13 + 3));
    EXPECT_GE(strips, 18 * 3);
    EXPECT_GE(damaged, 8 * valid);
}

}  // namespace
}  // namespace kelvarn
