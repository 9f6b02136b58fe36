// Every door a picture file comes in by, as a call that says whether it loaded the file: the image
// facade (the image view, the thumbnail window, validation's image checks and the texture repairs go
// through it), the image library and the 3D view's texture loader; for a JPEG also our decoder, the
// library path, the one decode the readers share, the ImageMagick reader and the thumbnail finder's
// test; and for a picture one pixel wide or high the texture repair, which enlarges it eightfold.
// Tests of damaged and valid pictures walk this one table.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "media/ExtraTextures.h"
#include "media/ImageSize.h"
#include "media/ImageViewRules.h"
#include "media/JpegCodec.h"
#include "media/JpegDec.h"
#include "media/MagickReader.h"
#include "media/StrellImage.h"
#include "media/Textures.h"
#include "shell/PathText.h"
#include "shell/ProgramState.h"
#include "shell/Text.h"
#include "validation/TextureRepairTestBed.h"

namespace kelvarn::test {

using PictureReader = std::pair<std::string, std::function<bool()>>;

// The readers that take a picture file by its path. `state` must outlive the calls.
inline std::vector<PictureReader> PictureReaders(TProgramState& state, const std::string& path) {
    return {
        {"image facade", [&state, path] {
             TTextures library(state);
             TStrellImage facade(library);
             Image32 bitmap;
             int kind = 0, compression = 0, bits = 0;
             return facade.LoadImage(path, bitmap, kind, compression, bits) && !bitmap.Empty();
         }},
        {"image library", [&state, path] { return TTextures(state).LoadImageFile(path); }},
        {"3D view textures", [path] {
             TExtraTextures textures;
             TMessageList list;
             return textures.LoadTexture(path, false, 0, list) != nullptr;
         }},
    };
}

// Our decoder alone, in the JPEG table: no reader uses it so (it takes baseline files only), but a
// damaged file must not pass it either.
inline const std::string kOurDecoder = "our decoder";

// The JPEG readers that take bytes, and the thumbnail finder's test of the file at `path`. `bytes`
// must outlive the calls.
inline std::vector<PictureReader> JpegReaders(const std::string& path, const std::string& bytes) {
    const ByteSpan data = AsBytes(bytes);
    return {
        {kOurDecoder, [data] {
             std::unique_ptr<TJpegImage> image;
             return DecodeJpeg(data, image) == kJpegDecoded;
         }},
        {"library path", [data] {
             Image32 picture;
             return DecodeJpegWithLibrary(data, picture);
         }},
        {"shared decode", [data] {
             Image32 picture;
             return DecodeJpegPicture(data, picture);
         }},
        {"ImageMagick reader", [data] {
             Image32 picture;
             GraphicProperties properties;
             return ReadWithMagick(data, ImageSignature::Jpeg, picture, properties) && !picture.Empty();
         }},
        {"thumbnail finder", [path] { return JpegLoads(path); }},
    };
}

// The readers of a picture one pixel wide or high (a ".tga", ".bmp" or ".jpg"): the texture repair's
// size mode, run on an asset holding a copy of the file, takes it when it enlarges it eightfold
// without a word; a file it cannot read it leaves as it was and names.
inline std::vector<PictureReader> OnePixelReaders(const std::string& path) {
    return {
        {"texture repair", [path] {
             RepairBed bed;
             const std::string name = "picture" + LowerCase(ExtractFileExt(path));
             const std::string before = ReadBytes(path);
             bed.File(name, before);
             const std::string report = bed.Run("size");
             const std::optional<TImageSize> size = ImageSizeFromBytes(before), now = ImageSizeFromBytes(bed.Bytes(name));
             const bool enlarged = size && now && now->Width == 8 * size->Width && now->Height == 8 * size->Height;
             const bool named = report.find("Unable to process file: " + bed.Full(name)) != std::string::npos;
             if (!enlarged && bed.Bytes(name) != before) ADD_FAILURE() << path << ": the repair changed a file it did not enlarge";
             if (size && (size->Width == 1 || size->Height == 1) && !enlarged && !named)
                 ADD_FAILURE() << path << ": the repair passed over a picture one pixel wide or high without a word";
             return enlarged && !named;
         }},
    };
}

}  // namespace kelvarn::test
