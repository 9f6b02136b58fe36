#include "media/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <jerror.h>

#include "media/JpegDec.h"

namespace kelvarn {

namespace {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    bool endOfData = false;  // the input ended before an end marker
    JpegFault fault = JpegFault::None;  // why the decode stopped
    ByteSpan data;  // what is decoded
};

ErrorManager& Errors(j_common_ptr info) { return *reinterpret_cast<ErrorManager*>(info->err); }

// Ends the decode. Once the input has run out, whatever the library then meets is the cut's doing.
[[noreturn]] void Stop(j_common_ptr info, JpegFault fault) {
    ErrorManager& err = Errors(info);
    if (err.fault == JpegFault::None) err.fault = err.endOfData ? JpegFault::EndsEarly : fault;
    std::longjmp(err.jump, 1);
}

void Silent(j_common_ptr) {}

// The fewest bits that could code the picture the frame header claims: two a block in a sequential
// Huffman scan (a DC and an AC code), one a block in a first progressive scan. Arithmetic coding can
// spend far less than a bit on an MCU, but only where the picture is flat, and data that ends before
// half of its picture is refused anyway (see ArithmeticDataEndsEarly): one bit an MCU keeps a few
// hundred bytes claiming 16000 x 16000 from decoding for seconds into a gigabyte. Read from the frame
// header's own fields, so that it can be asked before the library has checked them.
std::uint64_t FewestBits(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.comp_info || cinfo.num_components < 1) return 0;
    std::uint64_t hMax = 1, vMax = 1;
    for (int c = 0; c < cinfo.num_components; ++c) {
        hMax = std::max<std::uint64_t>(hMax, std::clamp(cinfo.comp_info[c].h_samp_factor, 1, 4));
        vMax = std::max<std::uint64_t>(vMax, std::clamp(cinfo.comp_info[c].v_samp_factor, 1, 4));
    }
    const std::uint64_t width = cinfo.image_width, height = cinfo.image_height;
    const auto up = [](std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; };
    if (cinfo.arith_code) return up(width, 8 * hMax) * up(height, 8 * vMax);
    std::uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const std::uint64_t h = std::clamp(cinfo.comp_info[c].h_samp_factor, 1, 4);
        const std::uint64_t v = std::clamp(cinfo.comp_info[c].v_samp_factor, 1, 4);
        blocks += up(width * h, 8 * hMax) * up(height * v, 8 * vMax);
    }
    return blocks * (cinfo.progressive_mode ? 1 : 2);
}

// Could the rest of the file code the picture the header claims? A cut or lying header is refused
// before the library allocates for the picture it claims.
bool DataCouldCode(const jpeg_decompress_struct& cinfo) {
    return FewestBits(cinfo) <= 8 * static_cast<std::uint64_t>(cinfo.src->bytes_in_buffer);
}

// After jpeg_read_header: what is wrong with the picture the header claims, None when it is within
// `maxPixels` and the rest of the file could code it. A claim the data cannot hold is the data ending
// early, however large.
JpegFault HeaderFault(const jpeg_decompress_struct& cinfo, std::int64_t maxPixels) {
    if (!DataCouldCode(cinfo)) return JpegFault::EndsEarly;
    const std::int64_t pixels = static_cast<std::int64_t>(cinfo.image_width) * cinfo.image_height;
    return pixels > maxPixels ? JpegFault::TooLarge : JpegFault::None;
}

bool HeaderFits(const jpeg_decompress_struct& cinfo, std::int64_t maxPixels) {
    return HeaderFault(cinfo, maxPixels) == JpegFault::None;
}

// The entropy-coded data met a marker before its blocks were all read, or where a restart marker was
// due. At the end marker the data ends early. A code that is no marker, a start marker or a restart
// marker out of turn is corrupt. The next segment (a following scan's tables or header) meets a scan
// far from its end where the header claims more than the data holds, and near its end where a damaged
// code ran the data out.
JpegFault FaultOfDataStop(const jpeg_decompress_struct& cinfo) {
    const int marker = cinfo.unread_marker;
    if (marker == JPEG_EOI) return JpegFault::EndsEarly;
    if (marker < 0xC0 || marker == 0xD8 || (marker >= JPEG_RST0 && marker <= JPEG_RST0 + 7)) return JpegFault::Corrupt;
    const long total = static_cast<long>(cinfo.total_iMCU_rows);
    const long left = total - static_cast<long>(cinfo.input_iMCU_row);
    return 2 * left > total ? JpegFault::EndsEarly : JpegFault::Corrupt;
}

// The library gave up inside the marker segment it was reading (its read position is still just past
// the segment's marker) and that segment claims more bytes than follow it: the file is cut there, and
// an end marker put back was read as part of the segment. A length that damage made too long does not
// fit the segment's own fields (those the cut left, the end marker put back not counted).
bool CutInsideSegment(ByteSpan data, std::size_t position) {
    if (position < 2 || position + 2 > data.size() || data[position - 2] != 0xFF) return false;
    const int marker = data[position - 1];
    const std::size_t length = (static_cast<std::size_t>(data[position]) << 8) | data[position + 1];
    if (length <= data.size() - position) return false;
    const bool closed = data.size() >= 2 && data[data.size() - 2] == 0xFF && data[data.size() - 1] == 0xD9;
    const std::size_t rest = data.size() - (closed ? 2 : 0) - position;
    switch (marker) {
    case 0xDA: return rest < 3 || length == 6 + 2 * static_cast<std::size_t>(data[position + 2]);
    case 0xC4: return length <= 2 + 8 * (17 + 256);
    case 0xDB: return length <= 2 + 4 * (1 + 128);
    case 0xDD: return length == 4;
    default:
        if (marker < 0xC0 || marker > 0xCF || marker == 0xC8 || marker == 0xCC) return false;
        return rest < 8 || length == 8 + 3 * static_cast<std::size_t>(data[position + 7]);  // a frame header
    }
}

// Why the library gave up, by its error code.
JpegFault FaultOfError(j_common_ptr info) {
    const auto* cinfo = info->is_decompressor ? reinterpret_cast<j_decompress_ptr>(info) : nullptr;
    switch (info->err->msg_code) {
    case JERR_NO_SOI: return JpegFault::NotJpeg;
    // A frame header of a lossless or hierarchical process; after the file's own frame header one
    // that damage made of two bytes of the data.
    case JERR_SOF_UNSUPPORTED: return cinfo && !cinfo->comp_info ? JpegFault::Lossless : JpegFault::Corrupt;
    case JERR_BAD_PRECISION: return cinfo && cinfo->data_precision == 12 ? JpegFault::Precision : JpegFault::Corrupt;
    case JERR_CONVERSION_NOTIMPL:
    case JERR_COMPONENT_COUNT: return JpegFault::Colours;
    // Sides above the library's 65500: a picture too large, unless its data could not hold it anyway.
    case JERR_IMAGE_TOO_BIG: return cinfo && !DataCouldCode(*cinfo) ? JpegFault::EndsEarly : JpegFault::TooLarge;
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE: return JpegFault::TooLarge;
    // An end marker before the first frame header or scan: the file ends before its picture.
    case JERR_NO_IMAGE:
    case JERR_SOF_NO_SOS: return JpegFault::EndsEarly;
    default: {
        const ByteSpan data = Errors(info).data;
        const std::size_t left = cinfo && cinfo->src ? std::min(cinfo->src->bytes_in_buffer, data.size()) : data.size();
        return CutInsideSegment(data, data.size() - left) ? JpegFault::EndsEarly : JpegFault::Corrupt;
    }
    }
}

void OnError(j_common_ptr info) { Stop(info, FaultOfError(info)); }

// The library goes on past missing or corrupt data, filling grey or repeating blocks; reading from
// memory, its warnings are the only sign, so every corruption warning ends the decode as errors do.
// Warnings about metadata alone do not, nor odd spectral or approximation bytes in a sequential scan:
// the sequential decoder never reads them (old encoders wrote zeros there), so the picture is whole.
void OnMessage(j_common_ptr info, int level) {
    if (level >= 0 || !info->is_decompressor) return;
    const auto& cinfo = *reinterpret_cast<j_decompress_ptr>(info);
    switch (info->err->msg_code) {
    case JWRN_BOGUS_ICC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HUFF_BAD_CODE:
        Stop(info, JpegFault::Corrupt);
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:  // another marker where a restart marker is due
        Stop(info, FaultOfDataStop(cinfo));
    case JWRN_ARITH_BAD_CODE:
        // The arithmetic decoder reads zeros past a marker it met: a bad code then is the data's end.
        Stop(info, cinfo.unread_marker ? FaultOfDataStop(cinfo) : JpegFault::Corrupt);
    case JWRN_JPEG_EOF:
        // Huffman data that still needs bits then meets the end marker the library puts in and warns
        // again, and a progressive file cut between scans is told by the scans it holds (see
        // ScansComplete); complete data that merely lacks its end marker is a whole picture.
        // Arithmetic data reads zeros past its end without a word, so there the early end is all
        // there is to go by.
        Errors(info).endOfData = true;
        if (cinfo.arith_code) Stop(info, JpegFault::EndsEarly);
        break;
    default:
        break;
    }
}

void InitErrors(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.output_message = Silent;
    err.pub.emit_message = OnMessage;
}

// After a progressive decode whose file may have lost scans: every coefficient was refined to full
// precision. Encoders may leave coefficients unsent or unrefined (a scan script is theirs to choose),
// so this is asked only where nothing else tells a file cut between scans: Huffman data that ran into
// the end of the input (a file missing only its end marker holds every scan), and arithmetic data,
// whose decoder reads zeros past any marker, so that a file cut and closed with an end marker is
// otherwise one with fewer scans.
bool ScansComplete(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.progressive_mode || !cinfo.coef_bits) return true;
    for (int c = 0; c < cinfo.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (cinfo.coef_bits[c][k] != 0) return false;
    return true;
}

// The arithmetic decoder feeds zeros once it meets a marker, as encoders rely on: they leave out the
// zeros that end their data, which code a flat end of the picture. So a scan may meet its marker
// before its last rows in a valid file. A scan that codes every block's DC (sequential, or a first DC
// scan) and meets a marker other than its next restart marker with more than half of its rows to go
// holds less than half of its picture: a header claiming more than its data, or data cut and closed
// again. Asked before each row is decoded, so that such a file stops before the rest is built.
bool ArithmeticDataEndsEarly(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.arith_code || cinfo.unread_marker == 0) return false;
    if (cinfo.unread_marker >= JPEG_RST0 && cinfo.unread_marker <= JPEG_RST0 + 7) return false;
    if (cinfo.progressive_mode && (cinfo.Ss != 0 || cinfo.Ah != 0)) return false;
    const long total = static_cast<long>(cinfo.total_iMCU_rows);
    const long left = total - static_cast<long>(cinfo.input_iMCU_row);
    return 2 * left > total;
}

void WatchScan(j_common_ptr info) {
    const auto& cinfo = *reinterpret_cast<j_decompress_ptr>(info);
    if (ArithmeticDataEndsEarly(cinfo)) Stop(info, FaultOfDataStop(cinfo));
}

}  // namespace

std::string EncodeJpeg(const Image32& image, const JpegEncodeOptions& options) {
    if (image.Empty() || image.Width > 65500 || image.Height > 65500) return {};
    jpeg_compress_struct cinfo{};
    ErrorManager err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    InitErrors(err);
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.Width);
    cinfo.image_height = static_cast<JDIMENSION>(image.Height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;  // the program's pixels in memory order
    jpeg_set_defaults(&cinfo);
    if (options.grey) jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    else if (options.rgb) jpeg_set_colorspace(&cinfo, JCS_RGB);
    jpeg_set_quality(&cinfo, options.quality, options.forceBaseline ? TRUE : FALSE);
    if (!options.grey)
        for (int c = 0; c < 3; ++c) {
            cinfo.comp_info[c].h_samp_factor = options.factors[c][0];
            cinfo.comp_info[c].v_samp_factor = options.factors[c][1];
        }
    else {
        cinfo.comp_info[0].h_samp_factor = options.factors[0][0];
        cinfo.comp_info[0].v_samp_factor = options.factors[0][1];
    }
    cinfo.restart_interval = static_cast<unsigned>(options.restartInterval);
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    if (options.progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            const_cast<std::uint32_t*>(&image.Pixels[static_cast<std::size_t>(cinfo.next_scanline) * image.Width]));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

std::string JpegFaultText(JpegFault fault) {
    switch (fault) {
    case JpegFault::None: return {};
    case JpegFault::NotJpeg: return "it is no JPEG file (it does not begin with a JPEG start marker)";
    case JpegFault::EndsEarly:
        return "its JPEG data ends before the picture does: the file is cut short, or its header claims a larger "
               "picture than its data holds";
    case JpegFault::Corrupt: return "its JPEG data is corrupt (bad codes or markers)";
    case JpegFault::Lossless: return "it is a lossless or hierarchical JPEG, a kind that cannot be read";
    case JpegFault::Precision:
        return "it is a 12-bit JPEG coded progressively or arithmetically, a kind that cannot be read";
    case JpegFault::Colours: return "its colours are CMYK or of another kind that cannot be read";
    case JpegFault::TooLarge: return "its picture is too large to load";
    }
    return {};
}

bool DecodeJpegWithLibrary(ByteSpan data, Image32& out, std::int64_t maxPixels) {
    JpegFault fault = JpegFault::None;
    return DecodeJpegWithLibrary(data, out, fault, maxPixels);
}

bool DecodeJpegWithLibrary(ByteSpan data, Image32& out, JpegFault& fault, std::int64_t maxPixels) {
    out = Image32{};
    fault = JpegFault::None;
    if (data.empty()) {
        fault = JpegFault::EndsEarly;
        return false;
    }
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    InitErrors(err);
    err.data = data;
    cinfo.err = &err.pub;
    const auto refuse = [&](JpegFault why) {
        jpeg_destroy_decompress(&cinfo);
        out.Width = out.Height = 0;
        out.Pixels.clear();
        fault = why;
        return false;
    };
    if (setjmp(err.jump)) return refuse(err.fault == JpegFault::None ? JpegFault::Corrupt : err.fault);
    jpeg_create_decompress(&cinfo);
    jpeg_progress_mgr watch{};
    watch.progress_monitor = WatchScan;
    cinfo.progress = &watch;
    cinfo.mem->max_memory_to_use = 1024L * 1024L * 1024L;
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (const JpegFault claimed = HeaderFault(cinfo, maxPixels); claimed != JpegFault::None) return refuse(claimed);
    if (cinfo.num_components > 4) return refuse(JpegFault::Colours);
    cinfo.out_color_space = JCS_EXT_BGRX;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);  // reads every scan of a progressive file
    if (!ImageSizeAllowed(cinfo.output_width, cinfo.output_height)) return refuse(JpegFault::TooLarge);
    const bool scansMayBeMissing = cinfo.arith_code || err.endOfData;
    if (scansMayBeMissing && !ScansComplete(cinfo)) return refuse(JpegFault::EndsEarly);
    // The picture grows row by row: data that ends early stops the decode before the memory for
    // what the header claims is ever taken.
    const std::size_t width = cinfo.output_width;
    while (cinfo.output_scanline < cinfo.output_height) {
        const std::size_t y = cinfo.output_scanline;
        out.Pixels.resize((y + 1) * width);
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&out.Pixels[y * width]);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    out.Width = static_cast<int>(cinfo.output_width);
    out.Height = static_cast<int>(cinfo.output_height);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    for (std::uint32_t& p : out.Pixels) p |= 0xFF000000u;
    out.Depth = 24;
    return true;
}

bool DecodeJpegPicture(ByteSpan data, Image32& out, std::int64_t maxPixels) {
    JpegFault fault = JpegFault::None;
    return DecodeJpegPicture(data, out, fault, maxPixels);
}

bool DecodeJpegPicture(ByteSpan data, Image32& out, JpegFault& fault, std::int64_t maxPixels) {
    out = Image32{};
    fault = JpegFault::None;
    std::unique_ptr<TJpegImage> jpeg;
    const std::uint8_t status = DecodeJpeg(data, jpeg, JpegLimits{maxPixels, true});
    switch (status) {
    case kJpegDecoded:
        out = JpegImageToBitmap(jpeg.get());
        if (out.Empty()) fault = JpegFault::TooLarge;
        return !out.Empty();
    case kJpegUnsupported: return DecodeJpegWithLibrary(data, out, fault, maxPixels);
    case kJpegNoMemory: fault = JpegFault::TooLarge; return false;
    default: {
        // Our decoder saw the data stop before the picture's end. Where it stopped at a restart marker
        // out of turn or at bytes that are no marker, the library calls the data corrupt; its picture,
        // if it makes one, is not taken.
        Image32 ignored;
        JpegFault said = JpegFault::None;
        DecodeJpegWithLibrary(data, ignored, said, maxPixels);
        fault = said == JpegFault::Corrupt ? JpegFault::Corrupt : JpegFault::EndsEarly;
        return false;
    }
    }
}

namespace {

// Reads the header and answers `question` of it; false when the library cannot read the header.
bool AskHeader(ByteSpan data, bool (*question)(const jpeg_decompress_struct&, std::int64_t), std::int64_t maxPixels) {
    if (data.empty()) return false;
    jpeg_decompress_struct cinfo{};
    ErrorManager err;
    InitErrors(err);
    cinfo.err = &err.pub;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool answer = question(cinfo, maxPixels);
    jpeg_destroy_decompress(&cinfo);
    return answer;
}

}  // namespace

bool JpegHeaderFits(ByteSpan data, std::int64_t maxPixels) { return AskHeader(data, HeaderFits, maxPixels); }

bool JpegHasMultipleScans(ByteSpan data) {
    return AskHeader(
        data, [](const jpeg_decompress_struct& cinfo, std::int64_t) {
            return jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo)) != 0;
        }, 0);
}

}  // namespace kelvarn
