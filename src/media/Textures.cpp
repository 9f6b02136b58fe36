/*
 * Holds one current image as a pixel buffer plus TImageInfo, loads it from BMP, JPEG, TGA or
 * texture files through their decoders, edits it in place and exports it as BMP, JPEG or TGA.
 * Info.Pixels points into pixels_, so each step that replaces the buffer sets it again. Operations
 * that must leave the image as it was take a Saved snapshot and Restore it afterwards. A texture
 * load keeps its descriptor lines and source path, so that a later TGA export can write a matching
 * descriptor file. ImageError and LoadFault record why the last load or export failed.
 */
#include "media/Textures.h"

#include <algorithm>
#include <filesystem>

#include "media/BmpCodec.h"
#include "media/JpegCodec.h"
#include "media/TextureFile.h"
#include "media/TgaCodec.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/Text.h"

namespace kelvarn {

using namespace image_error;

namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// An empty folder means the current one; folders equivalent cannot compare, such as one that does
// not exist yet, fall back to comparing their weakly canonical paths as text with SameText.
bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    const auto fa = FsPath(a.empty() ? "." : a);
    const auto fb = FsPath(b.empty() ? "." : b);
    if (std::filesystem::equivalent(fa, fb, ec)) return true;
    return SameText(PathString(std::filesystem::weakly_canonical(fa, ec)),
                    PathString(std::filesystem::weakly_canonical(fb, ec)));
}

}  // namespace

// Everything an operation puts back when it must leave the current image as it was.
struct TTextures::Saved {
    TImageInfo info;
    bool loaded;
    PixelBytes pixels;
    std::vector<std::string> descriptor;
    bool hasDescriptor;
    std::string source;
};

TTextures::TTextures(TProgramState& state) : state_(state) {}

TTextures::Saved TTextures::Save() const {
    return {Info, Loaded, pixels_, PendingDescriptor, HasDescriptor, SourceTexturePath};
}

void TTextures::Restore(Saved&& saved) {
    Info = saved.info;
    Loaded = saved.loaded;
    pixels_ = std::move(saved.pixels);
    // The moved-in buffer has its own address, so Info.Pixels, copied in with the old info, is
    // pointed at it again, or set to null when nothing was loaded.
    Info.Pixels = Loaded ? pixels_.data() : nullptr;
    PendingDescriptor = std::move(saved.descriptor);
    HasDescriptor = saved.hasDescriptor;
    SourceTexturePath = std::move(saved.source);
}

void TTextures::Message(const std::string& text, const std::string& caption) {
    state_.Messages->ShowMessage(text, caption, MessageKind::Information);
}

int TTextures::BytesPerPixel() const {
    if (!Loaded || Info.Width <= 0 || Info.Height <= 0) return 0;
    // Derived from the size: a 4×2 image of 32 bytes gives 4; without a loaded image of positive
    // size it is 0, which the edits below treat as nothing to do.
    return static_cast<int>(Info.Size / (static_cast<std::int64_t>(Info.Width) * Info.Height));
}

void TTextures::SetImage(RawImage&& image, int alphaKind, int compression) {
    pixels_ = std::move(image.Pixels);
    Info.Width = image.Width;
    Info.Height = image.Height;
    Info.Size = static_cast<std::int32_t>(pixels_.size());
    Info.AlphaKind = alphaKind;
    Info.Compression = compression;
    Info.Pixels = pixels_.data();
    Loaded = true;
}

RawImage TTextures::CurrentRaw() const {
    RawImage raw;
    raw.Width = Info.Width;
    raw.Height = Info.Height;
    raw.BytesPerPixel = BytesPerPixel();
    raw.Pixels = pixels_;
    return raw;
}

void TTextures::FreeImage() {
    pixels_.clear();
    // shrink_to_fit also releases the memory; width, height and SourceTexturePath are left as they
    // were.
    pixels_.shrink_to_fit();
    Info.Pixels = nullptr;
    Loaded = false;
    PendingDescriptor.clear();
    HasDescriptor = false;
}

bool TTextures::ReadWhole(const std::string& path, std::string& bytes) const {
    return ReadFileBytes(path, bytes).empty();
}

std::string ResolveImagePath(const std::string& path) {
    // When the exact path is missing a case-insensitive match is tried; with none found the name
    // comes back unchanged, so the caller's existence check fails on it.
    if (FileExists(path)) return path;
    const std::string found = ResolvePathIgnoreCase(path);
    return found.empty() ? path : found;
}

bool TTextures::LoadImageFile(const std::string& name) {
    LoadFault.clear();
    const std::string path = ResolveImagePath(name);
    // A file we cannot open counts as too short: the current image stays as it is.
    if (!FileExists(path) || FileSize(path) < 4) {
        ImageError = kShortFile;
        return false;
    }
    // The current image is freed only once the file exists with at least 4 bytes; from here a
    // failed decode leaves no image loaded, and an unknown extension returns false with the image
    // already freed.
    FreeImage();
    if (EndsWithText(path, ".bmp")) return LoadBmp(path);
    if (EndsWithText(path, ".jpg") || EndsWithText(path, ".jpeg")) return LoadJpg(path);
    if (EndsWithText(path, ".tga")) return LoadTga(path);
    if (EndsWithText(path, ".texture")) return ReadTextureFile(path);
    return false;
}

void TTextures::ShowBmpDataMessage() {
    state_.Messages->ShowMessage("Error reading bitmap data", "Textures Unit", MessageKind::Error);
}

bool TTextures::LoadBmp(const std::string& path) {
    Info.Compression = 0;
    std::string bytes;
    if (!ReadWhole(path, bytes)) {
        ImageError = kBmpOpen;
        state_.Messages->ShowMessage("Error opening " + path, "BMP Unit", MessageKind::Error);
        return false;
    }
    BmpResult r = DecodeBmp(AsBytes(bytes));
    switch (r.fault) {
    case BmpFault::None:
        SetImage(std::move(r.image), 0, 0);
        return true;
    case BmpFault::BadColourCount:
        ImageError = kBmpColours;
        return false;
    case BmpFault::ShortColourTable:
        ImageError = kBmpTable;
        return false;
    default:
        ImageError = kBmpData;
        // DeferBmpDataMessage lets a caller hold back this alert and show it later through
        // ShowBmpDataMessage.
        if (!DeferBmpDataMessage) ShowBmpDataMessage();
        return false;
    }
}

bool TTextures::LoadTga(const std::string& path) {
    Info.Compression = 0;
    std::string bytes;
    if (!ReadWhole(path, bytes)) {
        ImageError = kTgaOpen;
        return false;
    }
    const std::string name = ExtractFileName(path);
    TgaResult r = DecodeTgaStrict(AsBytes(bytes));
    switch (r.fault) {
    case TgaFault::None:
        break;
    case TgaFault::ShortHeader:
        ImageError = kTgaOpen;
        return false;
    case TgaFault::RunLength:
        ImageError = kTgaRunLength;
        Message("Compressed TGAs not supported " + Quoted(name) + ".");
        return false;
    case TgaFault::BadType:
    case TgaFault::Unsupported:
        ImageError = kTgaType;
        state_.Messages->ShowMessage("Couldn't load " + Quoted(name) + ". Only 256 colour, 24 bit and 32bit TGA supported.",
                                     "TGA File Error", MessageKind::Error);
        return false;
    case TgaFault::BadColourMapType:
        state_.Messages->ShowMessage("Couldn't load " + Quoted(path) + ". Colormapped TGA files not supported.",
                                     "TGA File Error", MessageKind::Error);
        return false;
    case TgaFault::BadDepth:
        ImageError = kTgaDepth;
        return false;
    default:
        ImageError = kTgaData;
        return false;
    }
    if (r.depth == 16) {
        state_.Messages->Beep();
        Message("*** 16 bit colour TGA auto-converted to 24 bit ***\r\r *** Save file if possible to make 24 bit version ***");
    }
    // 32-bit images start at alpha kind 2, which ScanAlpha lowers to 1 once any pixel has a
    // partial alpha; other depths get 0.
    SetImage(std::move(r.image), r.depth == 32 ? 2 : 0, 0);
    if (r.depth == 32) ScanAlpha();
    return true;
}

bool TTextures::LoadJpg(const std::string& path) {
    std::string bytes;
    if (!ReadWhole(path, bytes)) {
        ImageError = kJpegLoad;
        LoadFault = "it cannot be opened";
        return false;
    }
    Image32 picture;
    JpegFault fault = JpegFault::None;
    if (!DecodeJpegPicture(AsBytes(bytes), picture, fault)) {
        ImageError = kJpegLoad;
        LoadFault = JpegFaultText(fault);
        return false;
    }
    picture.Depth = 32;  // the library keeps a JPEG with an opaque alpha channel
    // Four bytes per pixel with alpha kind 2, the kind ScanAlpha gives an image whose alpha is
    // only 0 or 255.
    SetImage(Image32ToRaw(picture, 4), 2, 0);
    return true;
}

bool TTextures::ReadTextureFile(const std::string& path) {
    // The path is kept before the read, so even a texture that fails to load is named as the
    // source of a later descriptor.
    SourceTexturePath = path;
    std::string bytes;
    if (!ReadWhole(path, bytes)) {
        ImageError = kTextureOpen;
        return false;
    }
    TextureResult r = DecodeTexture(AsBytes(bytes));
    // The descriptor is kept whenever the header info was read, even when the pixels then fail.
    if (r.infoRead) {
        PendingDescriptor = WriteTextureDescriptor(ExtractFileName(path), r.info);
        HasDescriptor = true;
    }
    if (r.fault == TextureFault::None) {
        SetImage(std::move(r.image), r.info.alphaKind, r.info.compression);
        return true;
    }
    LoadFault = TextureFaultText(r);
    // LoadFault holds the reason for every fault; only header, tag, format and level faults also
    // set ImageError, and the unsupported-layout kinds are shown as a message.
    switch (r.fault) {
    case TextureFault::ShortHeader:
    case TextureFault::NotMmtfInfo:
        ImageError = kTextureHeader;
        break;
    case TextureFault::BadTag:
        ImageError = kTextureTag;
        break;
    case TextureFault::BadFormat:
    case TextureFault::BadChunkTag:
        ImageError = kTextureFormat;
        break;
    case TextureFault::ShortLevel:
        ImageError = kTextureLevel;
        break;
    case TextureFault::MipSkip:
    case TextureFault::TextureType:
    case TextureFault::Cubes:
    case TextureFault::Slices:
    case TextureFault::PixelFormat:
        Message(LoadFault);
        break;
    default:  // refusals without a code
        break;
    }
    return false;
}

void TTextures::SwapRedBlue(std::uint8_t* buffer, std::size_t count) {
    // count is in pixels of 3 bytes; the first and third byte of each are exchanged.
    for (std::size_t i = 0; i < count; ++i, buffer += 3) std::swap(buffer[0], buffer[2]);
}

void TTextures::FlipImage() {
    if (!Loaded || Info.Height <= 0) return;
    // A row is Size/Height bytes; rows y and Height-1-y swap, so for a height of 5 rows 0 and 4,
    // then 1 and 3, change places and row 2 stays.
    const std::size_t row = static_cast<std::size_t>(Info.Size / Info.Height);
    for (int y = 0; y < Info.Height / 2; ++y)
        std::swap_ranges(pixels_.begin() + static_cast<std::ptrdiff_t>(y * row),
                         pixels_.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                         pixels_.begin() + static_cast<std::ptrdiff_t>((Info.Height - 1 - y) * row));
}

void TTextures::MirrorImage() {
    const int bpp = BytesPerPixel();
    if (bpp != 3 && bpp != 4) return;
    MirrorPixelRows(pixels_.data(), Info.Width, Info.Height, bpp);
}

void TTextures::RotateImage() {
    const int bpp = BytesPerPixel();
    if (bpp != 3 && bpp != 4) return;
    const int w = Info.Width, h = Info.Height;
    PixelBytes scratch(pixels_.size());
    std::uint8_t* out = scratch.data();
    // Row x of the result is column w-1-x of the source read down its rows: for w=3, h=2 the
    // result is 2 wide and 3 high, its first row the source's last column. A scratch buffer is
    // needed because every pixel moves.
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y, out += bpp)
            std::copy_n(pixels_.data() + (static_cast<std::size_t>(y) * w + (w - 1 - x)) * bpp, bpp, out);
    pixels_ = std::move(scratch);
    Info.Pixels = pixels_.data();
    Info.Width = h;
    Info.Height = w;
}

void TTextures::ScanAlpha() {
    if (BytesPerPixel() != 4) return;
    Info.AlphaKind = 2;
    // Kind 2 means every alpha byte is 0 or 255; the first partial value makes it 1 and ends the
    // scan.
    for (std::size_t i = 3; i < pixels_.size(); i += 4)
        if (pixels_[i] != 0 && pixels_[i] != 255) {
            Info.AlphaKind = 1;
            return;
        }
}

void TTextures::ThresholdAlpha(int threshold) {
    if (BytesPerPixel() != 4) return;
    // Clamping to 1..254 keeps alpha 0 at 0 and 255 at 255; with t=128, 127 becomes 0 and 128
    // becomes 255.
    const int t = std::clamp(threshold, 1, 254);
    Info.AlphaKind = 2;
    for (std::size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = pixels_[i] < t ? 0 : 255;
}

bool TTextures::AddAlphaChannel() {
    if (BytesPerPixel() != 3) return false;
    const std::size_t n = static_cast<std::size_t>(Info.Width) * Info.Height;
    PixelBytes out(n * 4);
    for (std::size_t i = 0; i < n; ++i) {
        std::copy_n(pixels_.data() + i * 3, 3, out.data() + i * 4);
        // The added channel is fully opaque, so kind 2 holds.
        out[i * 4 + 3] = 255;
    }
    pixels_ = std::move(out);
    Info.Pixels = pixels_.data();
    Info.Size = static_cast<std::int32_t>(pixels_.size());
    Info.AlphaKind = 2;
    return true;
}

bool TTextures::RemoveAlphaChannel() {
    if (BytesPerPixel() != 4) return false;
    const std::size_t n = static_cast<std::size_t>(Info.Width) * Info.Height;
    PixelBytes out(n * 3);
    for (std::size_t i = 0; i < n; ++i) std::copy_n(pixels_.data() + i * 4, 3, out.data() + i * 3);
    pixels_ = std::move(out);
    Info.Pixels = pixels_.data();
    Info.Size = static_cast<std::int32_t>(pixels_.size());
    Info.AlphaKind = 0;
    return true;
}

bool TTextures::ColourKeyToAlpha(const std::string& text) {
    const std::vector<std::string> parts = SplitString(text, ",");
    // Four comma-separated numbers: three keys matched against a pixel's first three bytes, then a
    // tolerance.
    long long key[3], tolerance;
    bool ok = parts.size() >= 4;
    for (int i = 0; ok && i < 3; ++i) ok = TryParseInt(Trim(parts[i]), key[i]);
    // The tolerance is everything after the third comma.
    const std::size_t third = ok ? parts[0].size() + parts[1].size() + parts[2].size() + 3 : 0;
    const std::string rest = ok ? text.substr(third) : std::string();
    ok = ok && !rest.empty() && TryParseInt(Trim(rest), tolerance);
    if (!ok) {
        ImageError = kShortFile;
        return false;
    }
    // A 3-byte image first gets an opaque alpha channel, since the result is written into the
    // fourth byte.
    if (BytesPerPixel() == 3 && !AddAlphaChannel()) {
        ImageError = kNoAlphaChannel;
        return false;
    }
    if (BytesPerPixel() != 4) {
        ImageError = kNoAlphaChannel;
        return false;
    }
    auto near = [&](std::uint8_t v, long long k) { return std::llabs(static_cast<long long>(v) - k) <= tolerance; };
    // A pixel whose three bytes all lie within the tolerance of the key becomes transparent, every
    // other one opaque, replacing any alpha it had.
    for (std::size_t i = 0; i < pixels_.size(); i += 4)
        pixels_[i + 3] = near(pixels_[i], key[0]) && near(pixels_[i + 1], key[1]) && near(pixels_[i + 2], key[2]) ? 0 : 255;
    return true;
}

bool TTextures::ExportWithoutAlpha(const std::string& path) {
    if (!Loaded) return false;
    // The snapshot brings back the 4-byte image and its alpha once the 3-byte export is written.
    Saved saved = Save();
    RemoveAlphaChannel();
    const bool ok = ExportImage(path);
    Restore(std::move(saved));
    return ok;
}

bool TTextures::ExportAlphaAsGrey(const std::string& path) {
    if (BytesPerPixel() != 4) return false;
    Saved saved = Save();
    const std::size_t n = pixels_.size() / 4;
    PixelBytes grey(n * 3);
    // Each pixel's alpha becomes a grey triple, exported as a 3-byte image.
    for (std::size_t i = 0; i < n; ++i) grey[i * 3] = grey[i * 3 + 1] = grey[i * 3 + 2] = pixels_[i * 4 + 3];
    pixels_ = std::move(grey);
    Info.Pixels = pixels_.data();
    Info.Size = static_cast<std::int32_t>(pixels_.size());
    Info.AlphaKind = 0;
    const bool ok = ExportImage(path);
    Restore(std::move(saved));
    return ok;
}

bool TTextures::MergeAlphaImage(const std::string& path) {
    if (!Loaded || Info.Size == 0) return false;
    // The alpha channel is added before the snapshot, so saved.pixels already has room for the
    // merged alpha.
    const bool added = BytesPerPixel() == 3 && AddAlphaChannel();
    Saved saved = Save();
    // LoadImageFile replaces the current image with the source, so the target lives only in saved
    // until Restore.
    const bool loaded = LoadImageFile(path);
    const int sourceBpp = BytesPerPixel();
    const bool sameSize = Info.Width == saved.info.Width && Info.Height == saved.info.Height;
    if (!loaded || !Loaded || !sameSize || sourceBpp < 3) {
        if (loaded && !sameSize) {
            ImageError = kMergeSize;
            Message("Images not the same size");
        }
        Restore(std::move(saved));
        if (added) RemoveAlphaChannel();  // only the channel this merge added goes again
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(Info.Width) * Info.Height;
    // The first byte of each source pixel becomes the target's alpha; both were checked to have
    // the same width and height.
    for (std::size_t i = 0; i < n; ++i) saved.pixels[i * 4 + 3] = pixels_[i * sourceBpp];
    Restore(std::move(saved));
    ScanAlpha();
    return true;
}

Image32 TTextures::FillExportBitmap() const {
    const int bpp = BytesPerPixel();
    if (bpp != 3 && bpp != 4) return {};
    return RawToImage32(CurrentRaw());
}

bool TTextures::ExportImage(const std::string& path) {
    if (!Loaded) return false;
    const std::string ext = LowerCase(ExtractFileExt(path));
    if (ext == ".bmp") {
        const std::string bytes = EncodeBmp24(CurrentRaw());
        if (bytes.empty() || !WriteFileAtomic(path, bytes).empty()) {
            ImageError = kExportBmp;
            return false;
        }
        return true;
    }
    if (ext == ".jpg" || ext == ".jpeg") {
        const std::string bytes = EncodeJpeg(FillExportBitmap());
        if (bytes.empty() || !WriteFileAtomic(path, bytes).empty()) {
            ImageError = kExportJpeg;
            return false;
        }
        return true;
    }
    // Any other extension fails without setting ImageError; the extension is compared in lower
    // case.
    if (ext != ".tga") return false;
    const std::string bytes = EncodeTga(CurrentRaw());
    if (bytes.empty()) return false;  // no header fits this image
    if (!WriteFileAtomic(path, bytes).empty()) {
        ImageError = kExportTgaCreate;
        return false;
    }
    // A descriptor follows only a TGA export of an image loaded from a texture whose info was
    // read.
    if (HasDescriptor && !SourceTexturePath.empty()) return WriteDescriptor(path);
    return true;
}

bool TTextures::WriteDescriptor(const std::string& exportPath) {
    // Beside the source texture; an export to another folder gets its own copy there, so that it
    // neither names a missing TGA nor overwrites that folder's descriptor.
    const std::string textureName = ExtractFileName(SourceTexturePath);
    // In the same folder "d/wall.texture" gets "d/wall.texture.txt"; elsewhere the export folder
    // gets the texture's name plus ".txt".
    std::string descriptor = SourceTexturePath + ".txt";
    if (!SameFolder(ExtractFileDir(SourceTexturePath), ExtractFileDir(exportPath)))
        descriptor = JoinPath(ExtractFileDir(exportPath), textureName + ".txt", '/');
    // Base paths without extension, lower-cased: ".texture" is 8 characters and ".tga" 4, so
    // "d/Wall.texture" and "d/wall.tga" both give "d/wall" and the lines stay as read.
    const std::string sourceBase = LowerCase(SourceTexturePath.substr(0, SourceTexturePath.size() - std::min<std::size_t>(8, SourceTexturePath.size())));
    const std::string exportBase = LowerCase(exportPath.substr(0, exportPath.size() - 4));
    const std::string exportName = ExtractFileName(exportPath);
    const std::string exported = exportName.substr(0, exportName.size() - 4) + ".tga";
    const bool same = sourceBase == exportBase;
    std::string text;
    for (const std::string& line : PendingDescriptor) {
        // With another base name the Primary= and Alpha= lines are rewritten to name the exported
        // TGA; each line ends in CR LF.
        if (!same && ContainsStr(line, "Primary=")) text += "Primary=" + exported;
        else if (!same && ContainsStr(line, "Alpha=")) text += "Alpha=" + exported;
        else text += line;
        text += "\r\n";
    }
    if (!WriteFileAtomic(descriptor, text).empty()) {
        ImageError = kExportDescriptor;
        return false;
    }
    return true;
}

TTextures& ImageLibrary() {
    // One instance, built on first call from the program's globals and shared by all callers.
    static TTextures library(Globals());
    return library;
}

std::string ImageLoadReason(const TTextures& library) {
    // LoadFault is preferred when set; a code without a listed reason gives an empty string.
    if (!library.LoadFault.empty()) return library.LoadFault;
    switch (library.ImageError) {
        case kJpegLoad: return "its JPEG data is damaged or of a kind that cannot be read";
        case kBmpOpen:
        case kTgaOpen:
        case kTextureOpen: return "it cannot be opened";
        case kBmpColours: return "its BMP colour count is not supported";
        case kBmpTable: return "its BMP colour table is cut short";
        case kBmpData: return "its BMP pixel data is cut short";
        case kTgaType: return "its TGA image type is not supported";
        case kTgaDepth: return "its TGA pixel depth is not supported";
        case kTgaData: return "its TGA pixel data is cut short";
        case kTgaRunLength: return "it is a run-length encoded TGA";
        case kTextureHeader:
        case kTextureTag:
        case kTextureFormat:
        case kTextureLevel: return "it is a damaged texture";
        default: return {};
    }
}

}  // namespace kelvarn
