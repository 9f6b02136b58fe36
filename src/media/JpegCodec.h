// JPEG through libjpeg-turbo: every encode (the exports write baseline, SaveJPEG progressive), and the
// decode of what our own decoder refuses (progressive and arithmetic-coded files, odd scan parameters).
#pragma once

#include <string>

#include "media/ImageBytes.h"

namespace kelvarn {

struct JpegEncodeOptions {
    int quality = 90;
    bool progressive = false;
    bool grey = false;
    // Sampling factors (horizontal, vertical) of Y, Cb and Cr.
    int factors[3][2] = {{2, 2}, {1, 1}, {1, 1}};
    int restartInterval = 0;     // in MCUs; 0 for none
    bool forceBaseline = true;   // false lets low qualities write 16-bit tables (an SOF1 frame)
    bool arithmetic = false;
    bool rgb = false;  // store R, G, B without YCbCr (an Adobe marker with transform 0, no JFIF marker)
};

// Encodes a picture (its alpha ignored); empty on failure.
std::string EncodeJpeg(const Image32& image, const JpegEncodeOptions& options = {});

// Why a JPEG is refused. The user is told which: damage (data that ends early, or corrupt data) is
// the file's fault, a kind that cannot be read is not.
enum class JpegFault {
    None,
    NotJpeg,    // no start-of-image marker
    EndsEarly,  // the data ends before the picture does: a cut file, or a header claiming more than it holds
    Corrupt,    // bad codes or markers, bytes out of place
    Lossless,   // lossless or hierarchical coding, which the library does not read
    Precision,  // 12-bit samples in a progressive or arithmetic-coded file (our decoder reads 12-bit baseline)
    Colours,    // components the library does not turn into RGB (CMYK, YCCK, two, or more than four)
    TooLarge,   // a picture above the pixel cap whose data could hold it
};

// The reason as the user reads it after "Cannot load <file>: "; empty for None.
std::string JpegFaultText(JpegFault fault);

// Decodes with the library: accurate integer transform, plain (replicating) up-sampling. False for a
// file the library cannot read or calls corrupt (any warning of corrupt or missing data), a
// progressive file cut between scans, arithmetic-coded data that ends before half of its picture, or
// a picture above `maxPixels`. Odd scan bytes the sequential decoder ignores are no damage.
bool DecodeJpegWithLibrary(ByteSpan data, Image32& out, std::int64_t maxPixels = kMaxImagePixels);
bool DecodeJpegWithLibrary(ByteSpan data, Image32& out, JpegFault& fault, std::int64_t maxPixels = kMaxImagePixels);

// The one JPEG decode every reader uses, so that a file is damaged or fine alike in every view: our
// decoder first, the library for what ours does not take (progressive and arithmetic-coded files, 4:1:1
// sampling, and what ours finds corrupt, so that the library decides). A cut file, one the library
// calls corrupt, or one whose header claims more than its data or `maxPixels`, fails; whole data that
// only lacks its end marker loads. `fault` says why a file failed, chosen here for every reader.
bool DecodeJpegPicture(ByteSpan data, Image32& out, std::int64_t maxPixels = kMaxImagePixels);
bool DecodeJpegPicture(ByteSpan data, Image32& out, JpegFault& fault, std::int64_t maxPixels = kMaxImagePixels);

// True when the library reads the header and the picture it claims is within `maxPixels` and could be
// coded by the rest of the file; the other JPEG readers ask this before they decode.
bool JpegHeaderFits(ByteSpan data, std::int64_t maxPixels = kMaxImagePixels);

// True when a JPEG holds more than one scan (a progressive file).
bool JpegHasMultipleScans(ByteSpan data);

}  // namespace kelvarn
