// Every door a picture file comes in by, as a call that says whether it loaded the file: the image
// facade (the image view, the thumbnail window, validation's image checks and the texture repairs go
// through it), the image library and the 3D view's texture loader; for a JPEG also our decoder, the
// library path, the one decode the readers share and the thumbnail finder's test. Tests of damaged
// and valid pictures walk this one table.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/ExtraTextures.h"
#include "media/ImageViewRules.h"
#include "media/JpegCodec.h"
#include "media/JpegDec.h"
#include "media/StrellImage.h"
#include "media/Textures.h"
#include "shell/ProgramState.h"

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

// The JPEG readers that take bytes, and the thumbnail finder's test of the file at `path`. `bytes`
// must outlive the calls.
inline std::vector<PictureReader> JpegReaders(const std::string& path, const std::string& bytes) {
    const ByteSpan data = AsBytes(bytes);
    return {
        {"our decoder", [data] {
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
        {"thumbnail finder", [path] { return JpegLoads(path); }},
    };
}

}  // namespace kelvarn::test
