/*
 * Keeps the image viewer's rules apart from any widget: the 5 x 5 click zones, the zoom and
 * display scales, the single, side-by-side or stacked layout, the status text, the thumbnail
 * search, the quick-save route, and the in-place mirror, flip and rotation of an Image32. The
 * functions share no state. FindThumbnail reads each candidate's JPEG header through
 * HeaderSays240By180 and, unless a `loads` test is given, decodes it with JpegLoads; both cap
 * their reads at kMaxThumbnailBytes.
 */
#include "media/ImageViewRules.h"

#include <algorithm>
#include <array>

#include "media/ImageBytes.h"
#include "media/JpegCodec.h"
#include "media/JpegDec.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/Text.h"

namespace kelvarn {
namespace {

constexpr std::uint64_t kMaxThumbnailBytes = 64ull << 20;

bool HeaderSays240By180(const std::string& path) {
    // The size is in the first frame header; a thumbnail's header lies well within 64 KB, but a
    // picture with large metadata blocks is read whole.
    std::string bytes;
    // A non-empty result from ReadFileBytes is taken as a failed read, so a file that cannot be
    // read is never a 240 x 180 picture.
    if (!ReadFileBytes(path, bytes, kMaxThumbnailBytes).empty()) return false;
    int width = 0, height = 0;
    return ReadJpegSize(AsBytes(bytes), width, height) && width == 240 && height == 180;
}

}  // namespace

THotZone HotZone(int x, int y, int layerWidth, int layerHeight, bool hasAlpha) {
    if (layerWidth <= 0 || layerHeight <= 0 || x < 0 || y < 0 || x >= layerWidth || y >= layerHeight) return {};
    // The product is taken in long long so that x * 5 cannot overflow int. For example, x 199 of
    // width 200 gives 995 / 200 = column 4, and x 40 gives column 1.
    const int zx = static_cast<int>(static_cast<long long>(x) * 5 / layerWidth);
    const int zy = static_cast<int>(static_cast<long long>(y) * 5 / layerHeight);
    // Top row: the corners rotate and the rest flips. Bottom row: the middle flips and the corners
    // set the background. Middle rows: the edge columns mirror, and the centre masks or zooms.
    const bool leftEdge = zx == 0, rightEdge = zx == 4, middle = !leftEdge && !rightEdge;
    if (zy == 0) {
        if (leftEdge) return {THotAction::RotateLeft, crRotateLeft, "Rotate"};
        if (rightEdge) return {THotAction::RotateRight, crRotateRight, "Rotate"};
        return {THotAction::Flip, crFlip, "Flip"};
    }
    if (zy == 4) {
        if (middle) return {THotAction::Flip, crFlip, "Flip"};
        return {THotAction::Background, crBackground, "Background"};
    }
    if (!middle) return {THotAction::Mirror, crMirror, "Mirror"};
    // Rows 0 and 4 have returned already, so this is rows 1 and 2. Row 3 always zooms, with or
    // without alpha.
    if (zy <= 2 && hasAlpha) return {THotAction::Mask, crMask, "Mask"};
    return {THotAction::Zoom, crZoom, "Zoom"};
}

double ZoomScale(int imageWidth, bool fit) {
    if (imageWidth <= 0) return 1.0;
    // Width 640 gives 2.0. Width 2000 gives 0.64, which is raised to 1.
    if (fit) return std::max(1.0, 1280.0 / imageWidth);
    // The division is on ints: width 10 gives 3, and width 20 gives 1.
    return imageWidth < 32 ? static_cast<double>(32 / imageWidth) : 1.0;
}

double DisplayScale(double zoomScale, int imageWidth, int imageHeight, int panelWidth, int panelHeight) {
    if (imageWidth <= 0 || imageHeight <= 0 || panelWidth <= 0 || panelHeight <= 0) return zoomScale;
    // The result only shrinks the zoom. For example, 800 x 600 in a 400 x 400 panel gives min(0.5,
    // 0.667) = 0.5.
    const double fits = std::min(static_cast<double>(panelWidth) / imageWidth, static_cast<double>(panelHeight) / imageHeight);
    return std::min(zoomScale, fits);
}

int ChooseLayout(bool hasAlpha, int imageWidth, int imageHeight, int spaceWidth, int spaceHeight) {
    if (!hasAlpha) return 0;
    // With a side of 0 nothing can be compared, so an image with alpha falls back to side by side.
    if (imageWidth <= 0 || imageHeight <= 0 || spaceWidth <= 0 || spaceHeight <= 0) return 1;
    // Example: a 100 x 100 image in a 400 x 300 space is 200 wide side by side and 150 wide
    // stacked, so layout 1. A tie also gives 1.
    auto shownWidth = [&](double w, double h) { return imageWidth * std::min(w / imageWidth, h / imageHeight); };
    const double sideBySide = shownWidth(spaceWidth / 2.0, spaceHeight);
    const double stacked = shownWidth(spaceWidth, spaceHeight / 2.0);
    return stacked > sideBySide ? 2 : 1;
}

std::string DescribeImage(std::string_view path, const Image32& image, int bits) {
    if (SameText(ExtractFileName(path), "Kelvarn.jpg")) return "Asset has no thumbnail";
    std::string ext = UpperCase(ExtractFileExt(path));
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    std::string text = ext + " Image: " + std::to_string(image.Width) + " x " + std::to_string(image.Height);
    if (ext == "TGA") {
        if (ClassifyAlpha(image) == 2) text += " x 32 bit, Blended Alpha";
        else if (bits == 32) text += " x 32 bit, Masked Alpha";
        else text += " x 24 bit, No Alpha";
    }
    // Whole 32-bit values are compared, so alpha counts too. A one-pixel image is always uniform.
    if (!image.Pixels.empty() &&
        std::all_of(image.Pixels.begin(), image.Pixels.end(), [&](std::uint32_t p) { return p == image.Pixels.front(); }))
        text += ", UNIFORM COLOUR";
    if (TextureSizeProblem(image.Width, image.Height)) text += "  [NOT VALID AS TEXTURE]";
    return text;
}

bool JpegLoads(const std::string& path) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes, kMaxThumbnailBytes).empty()) return false;
    Image32 image;
    return DecodeJpegPicture(AsBytes(bytes), image);
}

TThumbnailChoice FindThumbnail(std::string_view assetFolder, std::string_view placeholder, const TPictureLoads& loads) {
    TThumbnailChoice choice;
    std::vector<std::string> found;
    if (!assetFolder.empty()) FindFilesRecursive(JoinPath(assetFolder, "*.*"), "*.jpg", found);
    // Relative paths are lowercased, so the sort and the name matches ignore case. Equal relative
    // paths fall back to the full path, which keeps the order fixed.
    const std::string root = PathString(FsPath(assetFolder).lexically_normal());
    auto relative = [&](const std::string& path) {
        return LowerCase(PathString(FsPath(path).lexically_normal().lexically_relative(FsPath(root))));
    };
    std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
        const std::string ra = relative(a), rb = relative(b);
        return ra != rb ? ra < rb : a < b;
    });
    constexpr std::string_view kNames[] = {"$screenshot$.jpg", "screenshot.jpg", "thumbnail.jpg", "preview.jpg"};
    auto named = [&](const std::string& path) {
        // Only files in the asset folder itself can match, since a file in a sub-folder has that
        // sub-folder in its relative path.
        return std::find(std::begin(kNames), std::end(kNames), relative(path)) != std::end(kNames);
    };
    // The first of the named ones, else the first.
    auto pick = [&](const std::vector<std::string>& paths) {
        for (std::string_view name : kNames) {
            const auto it = std::find_if(paths.begin(), paths.end(), [&](const std::string& p) { return relative(p) == name; });
            if (it != paths.end()) return *it;
        }
        // Callers pass only vectors they have checked to be non-empty.
        return paths.front();
    };
    std::vector<std::string> thumbnails, damaged;
    for (const std::string& path : found) {
        const bool sized = HeaderSays240By180(path);
        // A named picture that loads but is not 240 x 180 is dropped altogether.
        if (!sized && !named(path)) continue;
        const bool whole = loads ? loads(path) : JpegLoads(path);
        if (whole && sized) thumbnails.push_back(path);
        if (!whole) damaged.push_back(path);  // a named picture of another size is no thumbnail
    }
    if (!thumbnails.empty()) {
        // Only whole 240 x 180 pictures count toward Multiple.
        choice.Multiple = thumbnails.size() > 1;
        choice.Path = pick(thumbnails);
        return choice;
    }
    if (!damaged.empty()) {
        choice.Path = pick(damaged);
        choice.Damaged = true;
        return choice;
    }
    if (!placeholder.empty() && FileExists(placeholder)) {
        choice.Path = std::string(placeholder);
        choice.Placeholder = true;
    }
    return choice;
}

TQuickSaveRoute QuickSaveRoute(std::string_view path, std::string_view assetFolder, bool screenshot, bool modified) {
    TQuickSaveRoute route;
    if (screenshot) {
        route.Kind = TQuickSaveKind::Screenshot;
        route.Target = JoinPath(assetFolder, "$screenshot$.jpg");
        route.AskName = FileExists(route.Target);
        return route;
    }
    // An unmodified picture gives Nothing with an empty Target.
    if (!modified) return route;
    route.Target = std::string(path);
    const std::string ext = LowerCase(ExtractFileExt(path));
    // Any extension other than these three gives SaveAs, with Target still set to the picture's
    // path.
    route.Kind = ext == ".jpg"   ? TQuickSaveKind::Jpeg
                 : ext == ".bmp" ? TQuickSaveKind::Bmp
                 : ext == ".tga" ? TQuickSaveKind::Tga
                                 : TQuickSaveKind::SaveAs;
    return route;
}

void MirrorImage(Image32& image) {
    // Each row is reversed as one contiguous span of Width pixels starting at At(0, y).
    for (int y = 0; y < image.Height; ++y) std::reverse(&image.At(0, y), &image.At(0, y) + image.Width);
}

void FlipImage(Image32& image) {
    // Each pair of rows is swapped once, and the middle row of an odd height stays in place.
    for (int y = 0; y < image.Height / 2; ++y)
        std::swap_ranges(&image.At(0, y), &image.At(0, y) + image.Width, &image.At(0, image.Height - 1 - y));
}

void RotateImage(Image32& image, bool clockwise) {
    if (image.Empty()) return;
    Image32 out;
    out.Width = image.Height;
    out.Height = image.Width;
    out.Depth = image.Depth;
    out.Pixels.resize(image.Pixels.size());
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            // Clockwise: the left column becomes the top row, read from the bottom up.
            const int nx = clockwise ? image.Height - 1 - y : y;
            // Example, 3 wide and 2 high, clockwise: the bottom-left (0, 1) goes to (2 - 1 - 1, 0)
            // = (0, 0). Anticlockwise, the top-right (2, 0) goes to (0, 3 - 1 - 2) = (0, 0).
            const int ny = clockwise ? x : image.Width - 1 - x;
            out.At(nx, ny) = image.At(x, y);
        }
    // The turned copy replaces the image, and Depth is kept.
    image = std::move(out);
}

}  // namespace kelvarn
