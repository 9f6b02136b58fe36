#include "media/AudioStream.h"

#include <algorithm>
#include <array>

namespace kelvarn {

namespace {

unsigned Byte(std::string_view b, std::size_t at) { return static_cast<unsigned char>(b[at]); }

std::uint32_t Le32(std::string_view b, std::size_t at) {
    return Byte(b, at) | Byte(b, at + 1) << 8 | Byte(b, at + 2) << 16 | static_cast<std::uint32_t>(Byte(b, at + 3)) << 24;
}
std::uint16_t Le16(std::string_view b, std::size_t at) { return static_cast<std::uint16_t>(Byte(b, at) | Byte(b, at + 1) << 8); }
std::uint32_t Be32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(Byte(b, at)) << 24 | Byte(b, at + 1) << 16 | Byte(b, at + 2) << 8 | Byte(b, at + 3);
}
std::uint16_t Be16(std::string_view b, std::size_t at) { return static_cast<std::uint16_t>(Byte(b, at) << 8 | Byte(b, at + 1)); }

bool AllZero(std::string_view b) { return std::all_of(b.begin(), b.end(), [](char c) { return c == 0; }); }

// "1,234,567": where in the file, as the messages say it.
std::string Grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return digits;
}
std::string AtByte(std::size_t at) { return "at byte " + Grouped(at); }

// ---- MPEG audio ---------------------------------------------------------------------------------

struct MpegFrame {
    unsigned versionBits = 0, layerBits = 0, rateIndex = 0;  // what every frame of one stream shares
    int mpeg = 1;                                             // 1, 2, or 25 for 2.5
    int layer = 3;
    int rate = 0;
    int channels = 2;
    bool crc = false;
    std::size_t bytes = 0;
    int samples = 0;
};

constexpr int kBitrates[2][3][16] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}}};
constexpr int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

// A frame header at `at`; false for anything that is none. A free-format frame (bit rate 0) gives no
// length of its own: it counts as none, and a stream of them goes unchecked.
bool ReadMpegFrame(std::string_view b, std::size_t at, MpegFrame& f) {
    if (at > b.size() || b.size() - at < 4) return false;
    const std::uint32_t h = Be32(b, at);
    if ((h >> 21) != 0x7FF) return false;
    f.versionBits = (h >> 19) & 3;
    f.layerBits = (h >> 17) & 3;
    const unsigned bitrateIndex = (h >> 12) & 15;
    f.rateIndex = (h >> 10) & 3;
    if (f.versionBits == 1 || f.layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || f.rateIndex == 3 || (h & 3) == 2)
        return false;
    f.mpeg = f.versionBits == 3 ? 1 : f.versionBits == 2 ? 2 : 25;
    f.layer = 4 - static_cast<int>(f.layerBits);
    f.crc = ((h >> 16) & 1) == 0;
    f.channels = ((h >> 6) & 3) == 3 ? 1 : 2;
    f.rate = kRates[f.mpeg == 1 ? 0 : f.mpeg == 2 ? 1 : 2][f.rateIndex];
    const int kbps = kBitrates[f.mpeg == 1 ? 0 : 1][f.layer - 1][bitrateIndex];
    const int padding = (h >> 9) & 1;
    int bytes = 0;
    if (f.layer == 1) {
        bytes = (12 * kbps * 1000 / f.rate + padding) * 4;
        f.samples = 384;
    } else if (f.layer == 2) {
        bytes = 144 * kbps * 1000 / f.rate + padding;
        f.samples = 1152;
    } else {
        bytes = (f.mpeg == 1 ? 144 : 72) * kbps * 1000 / f.rate + padding;
        f.samples = f.mpeg == 1 ? 1152 : 576;
    }
    f.bytes = static_cast<std::size_t>(bytes);
    return f.bytes > 4;
}

bool SameStream(const MpegFrame& a, const MpegFrame& b) {
    return a.versionBits == b.versionBits && a.layerBits == b.layerBits && a.rateIndex == b.rateIndex;
}

// Past the ID3v2 tags at the start of the file.
std::size_t SkipId3v2(std::string_view b) {
    std::size_t at = 0;
    while (b.size() - at >= 10 && b.substr(at, 3) == "ID3") {
        std::uint64_t size = 0;
        for (std::size_t i = 6; i < 10; ++i) {
            if (Byte(b, at + i) >= 0x80) return at;  // no tag: the size is written seven bits a byte
            size = size << 7 | Byte(b, at + i);
        }
        const std::uint64_t length = 10 + size + ((Byte(b, at + 5) & 0x10) ? 10 : 0);
        if (length > b.size() - at) return b.size();
        at += static_cast<std::size_t>(length);
    }
    return at;
}

// Where the stream ends: before the tags that may follow it (ID3v1, APEv2, Lyrics3).
std::size_t StreamEnd(std::string_view b, std::size_t start) {
    constexpr std::string_view kLyricsBegin = "LYRICSBEGIN";
    std::size_t end = b.size();
    for (bool again = true; again;) {
        again = false;
        if (end - start >= 128 && b.substr(end - 128, 3) == "TAG") {
            end -= 128;
            again = true;
        }
        // Lyrics3: version 2 gives its size in six digits before its end mark, version 1 none (at
        // most 5100 bytes of lyrics).
        if (end - start >= 15 + kLyricsBegin.size() && b.substr(end - 9, 9) == "LYRICS200") {
            std::size_t size = 0;
            bool digits = true;
            for (std::size_t i = end - 15; i < end - 9; ++i) {
                digits = digits && b[i] >= '0' && b[i] <= '9';
                size = size * 10 + static_cast<std::size_t>(b[i] - '0');
            }
            if (digits && size + 15 <= end - start && b.substr(end - 15 - size, kLyricsBegin.size()) == kLyricsBegin) {
                end -= size + 15;
                again = true;
            }
        } else if (end - start >= 9 + kLyricsBegin.size() && b.substr(end - 9, 9) == "LYRICSEND") {
            const std::size_t from = end - start > 5100 + 9 + kLyricsBegin.size() ? end - 5100 - 9 - kLyricsBegin.size() : start;
            const std::size_t begin = b.substr(0, end - 9).find(kLyricsBegin, from);
            if (begin != std::string_view::npos) {
                end = begin;
                again = true;
            }
        }
        if (end - start >= 32 && b.substr(end - 32, 8) == "APETAGEX") {
            const std::uint64_t size = Le32(b, end - 32 + 12);  // the items and this footer
            const std::uint64_t whole = size + ((Le32(b, end - 32 + 20) & 0x80000000u) ? 32 : 0);
            if (size >= 32 && whole <= end - start) {
                end -= static_cast<std::size_t>(whole);
                again = true;
            }
        }
    }
    return end;
}

// LAME's and ffmpeg's checksum: CRC-16 (polynomial 0x8005, reflected), starting from 0.
std::uint16_t Crc16(std::string_view data) {
    std::uint16_t crc = 0;
    for (char c : data) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
    }
    return crc;
}

// The encoder's record in the first frame of a stream (it holds no sound): how many frames follow it
// and, from LAME, the encoder's delay and padding and its checksum of the music, to be trusted only
// where the record's own checksum holds.
struct EncoderRecord {
    bool present = false;
    std::int64_t frames = -1;
    bool lame = false;
    int delay = 0, padding = 0;
    std::uint32_t musicBytes = 0;  // from the record's frame to the end of the last frame
    std::uint16_t musicCrc = 0;
};

EncoderRecord ReadEncoderRecord(std::string_view frame, const MpegFrame& f) {
    EncoderRecord r;
    if (f.layer != 3) return r;
    const std::size_t side = f.mpeg == 1 ? (f.channels == 1 ? 17 : 32) : (f.channels == 1 ? 9 : 17);
    const std::size_t x = 4 + (f.crc ? 2 : 0) + side;
    if (frame.size() >= x + 8 && (frame.substr(x, 4) == "Xing" || frame.substr(x, 4) == "Info")) {
        r.present = true;
        const std::uint32_t flags = Be32(frame, x + 4);
        std::size_t at = x + 8;
        if (flags & 1) {
            if (frame.size() < at + 4) return r;
            r.frames = Be32(frame, at);
            at += 4;
        }
        at += (flags & 2 ? 4 : 0) + (flags & 4 ? 100 : 0) + (flags & 8 ? 4 : 0);
        if (frame.size() >= at + 36 && Crc16(frame.substr(0, at + 34)) == Be16(frame, at + 34)) {
            const std::string_view tag = frame.substr(at, 36);
            r.lame = true;
            r.delay = static_cast<int>(Byte(tag, 21) << 4 | Byte(tag, 22) >> 4);
            r.padding = static_cast<int>((Byte(tag, 22) & 15) << 8 | Byte(tag, 23));
            r.musicBytes = Be32(tag, 28);
            r.musicCrc = Be16(tag, 32);
        }
        return r;
    }
    if (frame.size() >= 36 + 18 && frame.substr(36, 4) == "VBRI") {
        r.present = true;
        r.frames = Be32(frame, 36 + 14);
    }
    return r;
}

TStreamCheck CheckMpeg(std::string_view file) {
    TStreamCheck check;
    const std::size_t start = SkipId3v2(file);
    const std::size_t end = StreamEnd(file, start);
    const std::string_view b = file.substr(0, end);
    // The first frame: the first header that another of the same stream follows (or the end).
    std::size_t first = std::string_view::npos;
    MpegFrame stream;
    for (std::size_t at = start; at + 4 <= end; ++at) {
        if (Byte(b, at) != 0xFF || !ReadMpegFrame(b, at, stream)) continue;
        MpegFrame next;
        if (at + stream.bytes >= end || (ReadMpegFrame(b, at + stream.bytes, next) && SameStream(stream, next))) {
            first = at;
            break;
        }
    }
    if (first == std::string_view::npos) return check;  // no stream this can walk: the decoder judges
    if (!AllZero(b.substr(start, first - start))) {
        check.damage = "its sound data is damaged " + AtByte(start) + ", where no MPEG frame begins";
        return check;
    }
    const EncoderRecord record =
        first + stream.bytes <= end ? ReadEncoderRecord(b.substr(first, stream.bytes), stream) : EncoderRecord{};

    std::int64_t frames = 0;  // whole frames of sound
    std::size_t at = first;
    while (at < end) {
        MpegFrame frame;
        if (!ReadMpegFrame(b, at, frame) || !SameStream(stream, frame)) break;
        if (frame.bytes > end - at) {
            check.cut = true;  // the file ends inside this frame
            at = end;
            break;
        }
        if (!(record.present && at == first)) ++frames;
        at += frame.bytes;
    }
    if (at < end) {
        const std::string_view tail = b.substr(at);
        if (end == file.size() && tail.size() < 4 && Byte(tail, 0) == 0xFF) {
            check.cut = true;  // ends inside a frame's header
        } else if (!AllZero(tail)) {
            check.damage = "its sound data is damaged " + AtByte(at) + ", where no MPEG frame follows the one before";
            return check;
        } else if (record.frames > frames) {
            check.damage = "its sound data is damaged " + AtByte(at) + ": where its last " + Grouped(static_cast<std::uint64_t>(record.frames - frames)) +
                           " MPEG frames should be, the file holds only zeros";
            return check;
        }
    }
    // A stream that ends at a frame's end, before the frames its encoder counted, was cut there.
    if (!check.cut && record.frames > frames) check.cut = true;
    // LAME's checksum covers the music from the frame after its own to the end of the last frame.
    const std::size_t musicFrom = first + stream.bytes;
    if (record.lame && !check.cut && record.musicBytes > stream.bytes && record.musicBytes <= at - first &&
        Crc16(b.substr(musicFrom, first + record.musicBytes - musicFrom)) != record.musicCrc) {
        check.damage = "its sound data is damaged: it no longer matches the checksum its encoder wrote";
        return check;
    }
    // The decoder drops the encoder's delay, and at a whole stream's end its padding; short of the end
    // it holds back a delay of its own, less than a frame.
    std::int64_t decodable = frames * stream.samples;
    if (record.lame) decodable -= record.delay + (check.cut ? 0 : record.padding);
    check.frames = std::max<std::int64_t>(decodable, 0);
    check.slack = stream.samples - 1;
    return check;
}

// ---- Ogg ----------------------------------------------------------------------------------------

std::uint32_t OggCrc(std::string_view page) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
        const unsigned byte = (i >= 22 && i < 26) ? 0 : Byte(page, i);  // the checksum's own field counts as zeros
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xFF];
    }
    return crc;
}

TStreamCheck CheckOgg(std::string_view b) {
    TStreamCheck check;
    std::size_t at = 0;
    bool any = false, ended = false;
    std::uint32_t serial = 0, sequence = 0;
    std::int64_t granule = -1;
    while (at < b.size()) {
        const std::string_view rest = b.substr(at);
        const std::size_t shown = std::min<std::size_t>(rest.size(), 4);
        if (rest.size() < 27 && rest.substr(0, shown) == std::string_view("OggS").substr(0, shown)) {
            check.cut = true;
            break;
        }
        if (rest.size() < 27 || rest.substr(0, 4) != "OggS" || Byte(rest, 4) != 0) {
            if (ended && AllZero(rest)) break;
            check.damage = "its sound data is damaged " + AtByte(at) + ", where no Ogg page follows the one before";
            return check;
        }
        const std::size_t segments = Byte(rest, 26);
        std::size_t length = 27 + segments;
        if (rest.size() >= length)
            for (std::size_t i = 0; i < segments; ++i) length += Byte(rest, 27 + i);
        if (rest.size() < length) {
            check.cut = true;  // the file ends inside this page
            break;
        }
        if (OggCrc(rest.substr(0, length)) != Le32(rest, 22)) {
            check.damage = "its sound data is damaged " + AtByte(at) + ", where an Ogg page fails its checksum";
            return check;
        }
        const std::uint32_t pageSerial = Le32(rest, 14), pageSequence = Le32(rest, 18);
        if (!any) {
            serial = pageSerial;
            sequence = pageSequence;
            any = true;
        } else if (pageSerial == serial) {
            if (pageSequence != sequence + 1) {
                check.damage = "its sound data is damaged before byte " + Grouped(at) + ", where an Ogg page is missing";
                return check;
            }
            sequence = pageSequence;
        }
        if (pageSerial == serial) {
            const auto g = static_cast<std::int64_t>(static_cast<std::uint64_t>(Le32(rest, 6)) | static_cast<std::uint64_t>(Le32(rest, 10)) << 32);
            if (g >= 0) granule = g;
            if (Byte(rest, 5) & 4) ended = true;
        }
        at += length;
    }
    // Each page tells the frames decoded by its end.
    check.frames = granule;
    return check;
}

// ---- WAVE ---------------------------------------------------------------------------------------

// Chunk names are letters, digits, blanks and "_" ("fmt ", "LIST", "id3 ", "_PMX"); four bytes of
// sound seldom are.
bool IsChunkId(std::string_view id) {
    return id != "    " && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '_';
           });
}

// The largest chunk after the sound taken as one the file was cut inside: a tag or a list, not the
// gigabytes that four bytes of sound read as a size would give.
constexpr std::uint64_t kMaxCutChunk = std::uint64_t{1} << 24;

// Do chunks from `at` on end the file exactly?
bool ChunksEndFile(std::string_view b, std::size_t at) {
    for (int chunks = 0; chunks < 64; ++chunks) {
        if (at + 8 > b.size() || !IsChunkId(b.substr(at, 4))) return false;
        const std::uint64_t size = Le32(b, at + 4);
        const std::uint64_t end = at + 8 + size;
        if (end == b.size() || (size % 2 == 1 && end + 1 == b.size())) return true;
        if (end + size % 2 > b.size()) return false;
        at = static_cast<std::size_t>(end + size % 2);
    }
    return false;
}

// The formats whose every frame takes the block's bytes, as WAVE_FORMAT_EXTENSIBLE's sub-format too.
bool IsPlainFormat(unsigned tag) { return tag == 1 || tag == 3 || tag == 6 || tag == 7; }

struct WaveWalk {
    std::string damage;
    std::optional<TWaveDataFix> fix;
    std::int64_t frames = -1;
    bool cut = false;
};

WaveWalk WalkWave(std::string_view b) {
    WaveWalk walk;
    std::uint32_t blockAlign = 0;
    bool plain = false, data = false;
    for (std::size_t at = 12; at < b.size();) {
        const std::string_view rest = b.substr(at);
        if (rest.size() < 8 || !IsChunkId(rest.substr(0, 4))) {
            // What follows the sound is no chunk: the data chunk's size was damaged, or the bytes are.
            // Less than a block at the very end is what is left of a frame the file was cut inside.
            const bool partBlock = data && blockAlign > 0 && rest.size() < blockAlign;
            if (data && !partBlock && !AllZero(rest))
                walk.damage = "its sound data is damaged " + AtByte(at) + ", where no chunk follows the one before";
            return walk;
        }
        const std::string_view id = rest.substr(0, 4);
        const std::uint64_t size = Le32(rest, 4);
        const std::size_t body = at + 8;
        const std::uint64_t left = b.size() - body;
        if (id == "fmt " && size >= 16 && left >= 16) {
            unsigned tag = Le16(b, body);
            const unsigned channels = Le16(b, body + 2);
            const std::uint32_t rate = Le32(b, body + 4), byteRate = Le32(b, body + 8);
            blockAlign = Le16(b, body + 12);
            const unsigned bits = Le16(b, body + 14);
            if (tag == 0xFFFE && size >= 40 && left >= 26) tag = Le16(b, body + 24);
            plain = IsPlainFormat(tag);
            if (plain && channels > 0 && bits > 0) {
                const std::uint64_t block = static_cast<std::uint64_t>(channels) * ((bits + 7) / 8);
                if (blockAlign != block)
                    walk.damage = "its header is damaged: " + std::to_string(channels) + " channels of " + std::to_string(bits) +
                                  " bits make blocks of " + Grouped(block) + " bytes, not " + Grouped(blockAlign);
                else if (byteRate != static_cast<std::uint64_t>(rate) * blockAlign)
                    walk.damage = "its header is damaged: " + Grouped(rate) + " blocks a second of " + Grouped(blockAlign) +
                                  " bytes make " + Grouped(static_cast<std::uint64_t>(rate) * blockAlign) + " bytes a second, not " +
                                  Grouped(byteRate);
                if (!walk.damage.empty()) return walk;
            }
        } else if (id == "data" && !data) {
            data = true;
            const bool streamed = size == 0xFFFFFFFFu || (size == 0 && left > 0 && !ChunksEndFile(b, body));
            if (streamed || size > left) {
                // The sound runs up to the chunks that end the file, when some do, else to its end.
                std::size_t end = b.size();
                if (streamed)
                    for (std::size_t next = body; next + 8 <= b.size(); next += 2)
                        if (ChunksEndFile(b, next)) {
                            end = next;
                            break;
                        }
                std::uint64_t sound = end - body;
                if (plain && blockAlign > 0) sound -= sound % blockAlign;
                walk.fix = TWaveDataFix{at + 4, static_cast<std::uint32_t>(std::min<std::uint64_t>(sound, 0xFFFFFFFEu)),
                                        static_cast<std::uint32_t>(size), streamed};
                walk.cut = true;
                if (plain && blockAlign > 0) walk.frames = static_cast<std::int64_t>(sound / blockAlign);
                return walk;
            }
            if (plain && blockAlign > 0) walk.frames = static_cast<std::int64_t>(size / blockAlign);
        }
        // A chunk after the sound that runs past the end was cut: the sound itself is whole. Before the
        // sound, the decoder finds no sound to judge.
        if (size > left) {
            if (data && size > kMaxCutChunk)
                walk.damage = "its sound data is damaged " + AtByte(at) + ", where no chunk follows the one before";
            return walk;
        }
        at = static_cast<std::size_t>(body + size + size % 2);
    }
    return walk;
}

bool IsWave(std::string_view b) { return b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WAVE"; }

}  // namespace

TStreamCheck CheckAudioStream(std::string_view bytes, TSoundKind kind) {
    switch (kind) {
        case TSoundKind::Mpeg: return CheckMpeg(bytes);
        case TSoundKind::Ogg: return bytes.substr(0, 4) == "OggS" ? CheckOgg(bytes) : TStreamCheck{};
        case TSoundKind::Wave: {
            if (!IsWave(bytes)) return {};
            WaveWalk walk = WalkWave(bytes);
            TStreamCheck check;
            check.damage = std::move(walk.damage);
            check.cut = walk.cut;
            check.frames = walk.frames;
            return check;
        }
        case TSoundKind::Other: break;
    }
    return {};
}

std::optional<TWaveDataFix> WaveDataFix(std::string_view bytes) {
    if (!IsWave(bytes)) return std::nullopt;
    return WalkWave(bytes).fix;
}

bool WaveDataSizeSuspect(std::string_view head, std::uint64_t fileSize) {
    if (!IsWave(head)) return false;
    for (std::size_t at = 12; at + 8 <= head.size();) {
        const std::uint64_t size = Le32(head, at + 4);
        if (head.substr(at, 4) == "data") return size == 0 || size == 0xFFFFFFFFu || at + 8 + size > fileSize;
        at = static_cast<std::size_t>(at + 8 + size + size % 2);
    }
    // The data chunk lies beyond the head: the whole file tells.
    return true;
}

}  // namespace kelvarn
