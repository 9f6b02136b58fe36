/*
 * Loads, converts and saves pictures for the program, with a texture library and several direct
 * readers behind one facade. LoadImage picks a path by file extension. Files that are not .jpg,
 * .bmp or .texture first try LoadGraphicEx. JPEGs one pixel wide or high go to the shared JPEG
 * decode. The rest go through the library's load command, with LoadGraphicEx as the fallback when
 * the library reports an error. Each successful load sets UniformColour, either through
 * AllOneColour or while CopyPixels flips the library's rows into an Image32. TextureCommand
 * forwards numbered commands to the library and then copies its info and error code out;
 * ImageFacade keeps one instance over the program's image library.
 */
#include "media/StrellImage.h"

#include "media/BmpCodec.h"
#include "media/JpegCodec.h"
#include "media/JpegDec.h"
#include "media/MagickReader.h"
#include "media/TgaCodec.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

// True while every pixel has the colour of the first (alpha aside).
bool AllOneColour(const Image32& image) {
    // Only the low 24 bits are compared, so pixels that differ just in the top byte count as one
    // colour.
    for (std::uint32_t p : image.Pixels)
        if (((p ^ image.Pixels.front()) & 0x00FFFFFFu) != 0) return false;
    return true;
}

}  // namespace

bool TStrellImage::TextureCommand(int command, int argument, const std::string& path, TImageInfo& info) {
    TTextures& lib = library_;
    bool result = true;
    switch (command) {
    case tcLoadImageFile: result = lib.LoadImageFile(path); break;
    case tcFreeImage: lib.FreeImage(); break;
    case tcExportImage: result = lib.ExportImage(path); break;
    case tcFlipImage: lib.FlipImage(); break;
    case tcMirrorImage: lib.MirrorImage(); break;
    case tcRotateImage: lib.RotateImage(); break;
    case tcColourKeyToAlpha: result = lib.ColourKeyToAlpha(path); break;
    case tcAddAlphaChannel: result = lib.AddAlphaChannel(); break;
    case tcRemoveAlphaChannel: result = lib.RemoveAlphaChannel(); break;
    case tcExportWithoutAlpha: result = lib.ExportWithoutAlpha(path); break;
    case tcExportAlphaAsGrey: result = lib.ExportAlphaAsGrey(path); break;
    case tcMergeAlphaImage: result = lib.MergeAlphaImage(path); break;
    case tcScanAlpha: lib.ScanAlpha(); break;
    case tcThresholdAlpha: lib.ThresholdAlpha(argument); break;
    default: result = false; break;
    }
    // A zero error is turned into the library's none code before it is copied into the info.
    if (lib.ImageError == 0) lib.ImageError = image_error::kNone;
    lib.Info.ErrorCode = lib.ImageError;
    info = lib.Info;
    return result;
}

bool TStrellImage::LoadImage(const std::string& name, Image32& bitmap, int& alphaKind, int& compression, int& bits) {
    TTextures& lib = library_;
    const std::string path = ResolveImagePath(name);
    lib.ImageError = 0;
    lib.LoadFault.clear();
    // Starts true; each successful path below either recomputes it or, through CopyPixels, can
    // only clear it.
    UniformColour = true;
    std::string ext = LowerCase(ExtractFileExt(path));
    if (ext == ".jpeg") ext = ".jpg";  // one format, two spellings

    // Pictures that bypass the library's pixel copies are checked for one colour here, so that the
    // texture checks see the same flag whichever reader ran.
    if (!ContainsText(".jpg.bmp.texture", ext)) {
        if (LoadGraphicEx(path, bitmap, alphaKind, compression, bits)) {
            UniformColour = AllOneColour(bitmap);
            return true;
        }
        // An error code above 1000 left by that attempt ends the load; smaller ones fall through
        // to the paths below.
        if (lib.ImageError > 1000) return false;
    }

    if (ext == ".jpg") {
        // Pictures one pixel wide or high go to our own decoder, whatever the library would do.
        std::string bytes;
        int width = -1, height = -1;
        // ReadFileBytes returns an empty message on success. A read that succeeds but finds no
        // frame header leaves both sizes at -1, so only a real one-pixel side takes the branch
        // below.
        if (ReadFileBytes(path, bytes).empty() && !ReadJpegSize(AsBytes(bytes), width, height)) width = height = -1;
        if (width == 1 || height == 1) {
            Image32 picture;
            JpegFault fault = JpegFault::None;
            if (!DecodeJpegPicture(AsBytes(bytes), picture, fault)) {
                lib.ImageError = image_error::kJpegLoad;
                lib.LoadFault = JpegFaultText(fault);
                return false;
            }
            bitmap = std::move(picture);
            UniformColour = AllOneColour(bitmap);
            compression = 0;
            alphaKind = 0;
            bits = 24;
            return true;
        }
    }

    TImageInfo info;
    lib.DeferBmpDataMessage = true;
    // Bitmap-data messages are held back during the library's load, so the fallback below can
    // decide whether one is shown.
    const bool loaded = TextureCommand(tcLoadImageFile, 0, path, info);
    lib.DeferBmpDataMessage = false;

    // For .texture files the library's own result stands, with no fallback reader.
    if (ext != ".texture" && lib.ImageError > 0) {
        // What the library refuses, the further readers may still take; only when they cannot either
        // does the library's complaint about the bitmap data stand.
        const std::int32_t libraryError = lib.ImageError;
        int ignoredAlpha = 0, ignoredCompression = 0, ignoredBits = 0;
        // Passing true lets this call read BMP data, and JPEG data under a non-JPEG name.
        const bool ok = LoadGraphicEx(path, bitmap, ignoredAlpha, ignoredCompression, ignoredBits, true);
        if (!ok && libraryError == image_error::kBmpData) lib.ShowBmpDataMessage();
        alphaKind = 0;
        compression = 0;
        if (ok) {
            // bits comes from the decoded bitmap's depth, not from the reader's reported bits.
            bits = bitmap.Depth;
            UniformColour = AllOneColour(bitmap);
        }
        return ok;
    }
    if (!loaded || !lib.Loaded) return false;

    const int bpp = lib.BytesPerPixel();
    // Only 3- and 4-byte library pixels are copied; any other size fails the load.
    if (bpp == 3) CopyPixels24(info, bitmap);
    else if (bpp == 4) CopyPixels32(info, bitmap);
    else return false;
    // A .jpg that the library loaded is always reported as opaque 24-bit, with no compression.
    if (ext == ".jpg") {
        bitmap.SetDepth24();
        alphaKind = 0;
        compression = 0;
        bits = 24;
    } else {
        alphaKind = info.AlphaKind;
        compression = info.Compression;
        bits = bpp * 8;
    }
    return true;
}

void TStrellImage::CopyPixels(const TImageInfo& info, Image32& bitmap, int bpp) {
    if (!info.Pixels || !bitmap.Resize(info.Width, info.Height)) return;
    bitmap.Depth = bpp * 8;
    std::uint32_t previous = 0;
    bool first = true;
    for (int y = 0; y < info.Height; ++y) {
        const std::uint8_t* src = info.Pixels + static_cast<std::size_t>(y) * info.Width * bpp;
        // Rows are written in reverse order: with Height 4, library row 0 lands in bitmap row 3.
        std::uint32_t* dst = &bitmap.At(0, info.Height - 1 - y);
        for (int x = 0; x < info.Width; ++x, src += bpp) {
            // The first source byte goes to bits 16–23, the second to bits 8–15 and the third to
            // bits 0–7; alpha is the fourth byte, or 255 for 3-byte pixels.
            const std::uint32_t rgb = (static_cast<std::uint32_t>(src[0]) << 16) |
                                      (static_cast<std::uint32_t>(src[1]) << 8) | src[2];
            const std::uint32_t a = bpp == 4 ? src[3] : 255u;
            dst[x] = (a << 24) | rgb;
            // Each pixel is compared with the one before it, so one change anywhere clears the
            // flag, and nothing here sets it again.
            if (UniformColour && !first && rgb != previous) UniformColour = false;
            previous = rgb;
            first = false;
        }
    }
}

void TStrellImage::CopyPixels24(const TImageInfo& info, Image32& bitmap) { CopyPixels(info, bitmap, 3); }
void TStrellImage::CopyPixels32(const TImageInfo& info, Image32& bitmap) { CopyPixels(info, bitmap, 4); }

bool TStrellImage::SaveBMP(const std::string& path, Image32& bitmap) {
    bitmap.SetDepth24();
    // The depth is forced to 24 and the raw copy taken at 3 bytes per pixel; success needs
    // non-empty encoded bytes and an empty write message.
    const std::string bytes = EncodeBmp24(Image32ToRaw(bitmap, 3));
    return !bytes.empty() && WriteFileAtomic(path, bytes).empty();
}

bool TStrellImage::SaveJPEG(const std::string& path, Image32& bitmap) {
    bitmap.SetDepth24();
    JpegEncodeOptions options;
    options.progressive = true;
    const std::string bytes = EncodeJpeg(bitmap, options);
    return !bytes.empty() && WriteFileAtomic(path, bytes).empty();
}

bool TStrellImage::SaveTGA(const std::string& path, Image32& bitmap, int keepDepth) {
    // keepDepth 0 forces 24-bit output; otherwise a 32-bit bitmap is written with 4 bytes per
    // pixel.
    if (keepDepth == 0) bitmap.SetDepth24();
    const std::string bytes = EncodeTga(Image32ToRaw(bitmap, bitmap.Depth == 32 ? 4 : 3));
    return !bytes.empty() && WriteFileAtomic(path, bytes).empty();
}

bool TStrellImage::LoadGraphicEx(const std::string& name, Image32& bitmap, int& alphaKind, int& compression,
                                 int& bits, bool bmpAndJpeg) {
    const std::string path = ResolveImagePath(name);
    // Files under 4 bytes are refused with kGraphicShort before any read.
    if (FileSize(path) < 4) {
        library_.ImageError = image_error::kGraphicShort;
        return false;
    }
    std::string bytes;
    if (!ReadFileBytes(path, bytes).empty()) return false;
    const ByteSpan data = AsBytes(bytes);
    const ImageSignature signature = DetectImageSignature(data);
    GraphicProperties properties;
    Image32 picture;
    switch (signature) {
    case ImageSignature::Png:
    case ImageSignature::Gif:
    case ImageSignature::Tiff:
    case ImageSignature::Psd:
        if (!ReadWithMagick(data, signature, picture, properties)) return false;
        break;
    case ImageSignature::Bmp:
        // BMP goes to ImageMagick only when the caller passes true, as LoadImage's fallback does.
        if (!bmpAndJpeg || !ReadWithMagick(data, signature, picture, properties)) return false;
        break;
    case ImageSignature::Jpeg: {
        // The one JPEG decode, so that a damaged JPEG the library refused is not shown after all; one
        // named as a JPEG the library has decoded so already. A JPEG under another name that fails is
        // refused for its JPEG reason, not for the format its name gives.
        const std::string ext = LowerCase(ExtractFileExt(path));
        if (!bmpAndJpeg || ext == ".jpg" || ext == ".jpeg") return false;
        JpegFault fault = JpegFault::None;
        if (!DecodeJpegPicture(data, picture, fault)) {
            library_.LoadFault = JpegFaultText(fault);
            return false;
        }
        properties.bits = 24;
        break;
    }
    case ImageSignature::Psp:
        return false;
    case ImageSignature::Unknown: {
        // Data without known leading bytes is tried as TGA, and only when LooksLikeTga accepts it.
        if (!LooksLikeTga(data)) return false;
        TgaFullResult r = DecodeTgaFull(data);
        if (r.fault != TgaFault::None) return false;
        picture = std::move(r.image);
        properties.bits = r.bits;
        properties.hasAlpha = r.hasAlpha;
        properties.compression = r.compression;
        break;
    }
    }
    bitmap = std::move(picture);
    bits = properties.bits;
    // Alpha kind is 2 for a picture with alpha or 32 bits, and 0 otherwise.
    alphaKind = properties.hasAlpha || properties.bits == 32 ? 2 : 0;
    compression = properties.compression;
    return true;
}

TStrellImage& ImageFacade() {
    // Built on the first call around the shared image library, then reused by every later call.
    static TStrellImage facade(ImageLibrary());
    return facade;
}

}  // namespace kelvarn
