// Our JPEG decoder on any bytes, with the frame cap lowered so that a small file cannot claim a
// huge picture, the decode every reader uses (libjpeg-turbo for what ours does not take) with the
// reason it gives for a refusal, and the size query.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "media/JpegCodec.h"
#include "media/JpegDec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvarn;
    std::unique_ptr<TJpegImage> image;
    const std::uint8_t status = DecodeJpeg(ByteSpan(data, size), image, JpegLimits{1 << 18});
    if (status == kJpegDecoded) {
        if (!image || image->RowWidth < image->Width || image->BufferHeight < image->Height) std::abort();
        JpegImageToBitmap(image.get());
    } else if (image || (status != kJpegInputEnded && status != kJpegNoMemory && status != kJpegUnsupported)) {
        std::abort();
    }
    // A picture comes without a reason, a refusal always with one.
    Image32 picture;
    JpegFault fault = JpegFault::None;
    const bool loaded = DecodeJpegPicture(ByteSpan(data, size), picture, fault, 1 << 22);
    if (loaded && picture.Pixels.size() != static_cast<std::size_t>(picture.Width) * picture.Height) std::abort();
    if (loaded != (fault == JpegFault::None) || (!loaded && JpegFaultText(fault).empty())) std::abort();
    int w = 0, h = 0;
    ReadJpegSize(ByteSpan(data, size), w, h);
    return 0;
}
