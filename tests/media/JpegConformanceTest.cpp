// A conformance set made at test time with libjpeg-turbo's own tools from the JPEGs of the real asset
// folders: each picture rewritten losslessly by jpegtran (progressive with the default and with partial
// scan scripts, arithmetic-coded sequential and progressive, restart intervals, optimised tables),
// encoded again by cjpeg from djpeg's pixels at every sampling and in grey, and given the odd scan
// bytes of a sequential scan that old encoders wrote. Every file djpeg decodes whole loads through the
// image facade within 3 levels of djpeg's pixels; its cut, lying and corrupted variants are refused
// by every reader.
#include <gtest/gtest.h>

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

    // The set made from one corpus picture, in the folder `folder`.
    std::vector<Variant> MakeSet(const std::string& source, const std::string& folder) {
        std::vector<Variant> set;
        const std::string original = folder + "/original.jpg";
        const std::string bytes = test::ReadBytes(source);
        test::WriteBytes(original, bytes);
        set.push_back({"original", original});
        const std::string pixels = folder + "/pixels.pnm";
        std::string said;
        EXPECT_EQ(RunTool("djpeg -outfile " + Quoted(pixels) + " " + Quoted(original), said, dir / "said"), 0) << source;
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
        EXPECT_TRUE(sequential && scan != std::string::npos) << source << " is a sequential file";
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

TEST_F(JpegConformance, ValidFilesLoadAndTheirDamagedVariantsAreRefused) {
    KELVARN_NEED_CORPUS();
    std::string said;
    ASSERT_EQ(RunTool("command -v jpegtran cjpeg djpeg", said, dir / "said"), 0)
        << "libjpeg-turbo's tools are missing: scripts/install-deps installs libjpeg-turbo-progs";
    std::vector<std::string> sources;
    FindFiles(test::CorpusFolder() + "\\*.*", "*.jpg;*.jpeg", sources, true);
    ASSERT_GE(sources.size(), 13u);
    int valid = 0, damaged = 0;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string folder = dir / ("set" + std::to_string(i));
        std::filesystem::create_directories(folder);
        for (const Variant& v : MakeSet(sources[i], folder)) {
            const std::string label = sources[i] + ", " + v.name;
            const Image32 reference = Reference(v.path);
            ASSERT_FALSE(reference.Empty()) << label << ": djpeg decodes it whole";
            TTextures library(state);
            Image32 picture;
            int kind = 0, compression = 0, bits = 0;
            EXPECT_TRUE(TStrellImage(library).LoadImage(v.path, picture, kind, compression, bits)) << label;
            EXPECT_LE(MaxDifference(picture, reference), 3) << label;
            ++valid;

            const std::string bytes = test::ReadBytes(v.path);
            for (const bench::DamagedVariant& d : bench::DamagedVariants(bytes, ".jpg")) {
                if (!d.mustFail) continue;
                const std::string path = folder + "/damaged.jpg";
                test::WriteBytes(path, d.bytes);
                auto readers = test::PictureReaders(state, path);
                for (auto& reader : test::JpegReaders(path, d.bytes)) readers.push_back(std::move(reader));
                for (const auto& [reader, load] : readers) EXPECT_FALSE(load()) << label << ", " << d.name << ": " << reader;
                ++damaged;
            }
        }
    }
    // Eighteen files from each colour picture; cuts, cuts closed again, claimed sizes and flipped
    // bytes the library calls corrupt of each.
    EXPECT_GE(valid, 18 * 13);
    EXPECT_GE(damaged, 8 * valid);
}

}  // namespace
}  // namespace kelvarn
