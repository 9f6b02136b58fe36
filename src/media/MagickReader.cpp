/*
 * Sorts picture data by its leading bytes and reads the allowed kinds through Magick++, while JPEG
 * goes to the shared decode instead. DetectImageSignature gives the kind, CoderOf turns it into a
 * coder name, and ReadWithMagick sets that name on the image before reading, so the bytes never
 * pick the coder themselves. InitMagick runs before the first Magick++ read and sets resource caps
 * for the whole process.
 */
#include "media/MagickReader.h"

#include <cstring>
#include <mutex>

#include <Magick++.h>

#include "media/JpegCodec.h"

namespace kelvarn {

namespace {

bool Starts(ByteSpan data, const char* sig, std::size_t n) {
    return data.size() >= n && std::memcmp(data.data(), sig, n) == 0;
}

// Runs its body once per process, even with concurrent callers; the caps it sets hold for every
// later read.
void InitMagick() {
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        // Each side is capped at 262144 pixels and the area at the program's own pixel cap; disk
        // is set to 0, image lists to 16 entries and work to one thread.
        Magick::ResourceLimits::width(1u << 18);
        Magick::ResourceLimits::height(1u << 18);
        Magick::ResourceLimits::area(static_cast<MagickCore::MagickSizeType>(kMaxImagePixels));
        Magick::ResourceLimits::memory(2ull << 30);
        Magick::ResourceLimits::map(2ull << 30);
        Magick::ResourceLimits::disk(0);
        Magick::ResourceLimits::listLength(16);
        Magick::ResourceLimits::thread(1);
    });
}

const char* CoderOf(ImageSignature signature) {
    switch (signature) {
    case ImageSignature::Png: return "PNG";
    case ImageSignature::Gif: return "GIF";
    case ImageSignature::Tiff: return "TIFF";
    case ImageSignature::Psd: return "PSD";
    case ImageSignature::Bmp: return "BMP";
    default: return nullptr;
    }
}

}  // namespace

ImageSignature DetectImageSignature(ByteSpan data) {
    // Only leading bytes count and the first match wins; the PNG and TIFF signatures contain zero
    // and control bytes, hence the explicit lengths.
    if (Starts(data, "\x89PNG\r\n\x1a\n", 8)) return ImageSignature::Png;
    if (Starts(data, "GIF87a", 6) || Starts(data, "GIF89a", 6)) return ImageSignature::Gif;
    if (Starts(data, "II*\0", 4) || Starts(data, "MM\0*", 4)) return ImageSignature::Tiff;
    if (Starts(data, "8BPS", 4)) return ImageSignature::Psd;
    if (Starts(data, "Paint Shop Pro Image File", 25)) return ImageSignature::Psp;
    if (Starts(data, "BM", 2)) return ImageSignature::Bmp;
    if (Starts(data, "\xFF\xD8\xFF", 3)) return ImageSignature::Jpeg;
    return ImageSignature::Unknown;
}

bool ReadWithMagick(ByteSpan data, ImageSignature signature, Image32& out, GraphicProperties& properties) {
    if (signature == ImageSignature::Jpeg) {
        // Never ImageMagick's own libjpeg, which shows what it can of a cut or corrupt file: the one
        // JPEG decode every reader uses, so that a file is whole or refused alike everywhere.
        Image32 picture;
        if (!DecodeJpegPicture(data, picture)) return false;
        properties = GraphicProperties{24, false, 0};
        out = std::move(picture);
        return true;
    }
    const char* coder = CoderOf(signature);
    // PSP, Unknown and empty data stop here, before ImageMagick is set up.
    if (!coder || data.empty()) return false;
    InitMagick();
    try {
        Magick::Blob blob(data.data(), data.size());
        Magick::Image image;
        // Warnings are raised as exceptions, which lets the corrupt-data warning below refuse the
        // picture.
        image.quiet(false);
        // Only the first frame is read, however many the file holds.
        image.subImage(0);
        image.subRange(1);
        image.magick(coder);
        try {
            image.read(blob);
        } catch (const Magick::WarningCorruptImage&) {
            return false;  // missing or corrupt data: a damaged picture is not shown as fine
        } catch (const Magick::Warning&) {
            // other warnings (metadata, profiles) leave a good picture
        }
        const std::int64_t w = static_cast<std::int64_t>(image.columns());
        const std::int64_t h = static_cast<std::int64_t>(image.rows());
        // Checked before the casts to int and the allocation.
        if (!ImageSizeAllowed(w, h)) return false;
        Image32 picture;
        if (!picture.Resize(static_cast<int>(w), static_cast<int>(h))) return false;
        // Exports 8-bit channels in B, G, R, A byte order straight into the new picture's pixels.
        image.write(0, 0, static_cast<std::size_t>(w), static_cast<std::size_t>(h), "BGRA", Magick::CharPixel,
                    picture.Pixels.data());
        properties.hasAlpha = image.matte();
        const Magick::ImageType type = image.type();
        const bool paletteOrGrey = image.classType() == Magick::PseudoClass || type == Magick::BilevelType ||
                                   type == Magick::GrayscaleType || type == Magick::PaletteType;
        // For example, an opaque palette GIF gives 8 and the same GIF with transparency gives 32.
        properties.bits = properties.hasAlpha ? 32 : paletteOrGrey ? 8 : 24;
        properties.compression = 0;
        if (!properties.hasAlpha) picture.SetDepth24();
        out = std::move(picture);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace kelvarn
