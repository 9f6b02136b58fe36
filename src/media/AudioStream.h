// What a sound file's own structure says of its sound, read from its bytes without decoding it: where
// the stream is damaged, whether the file ends inside it, and how many frames the bytes present should
// decode to. A decoder may hide damage (libsndfile's MPEG decoder conceals the frames it rejects) or
// stop early without an error; the repair compares what it decoded with this, and replaces a source
// only when the two agree.
//
// MPEG audio is walked frame by frame: every frame header must follow the one before, and where the
// encoder left its record (Xing or Info, with LAME's extension), its frame count and its checksum of the
// music must hold. Ogg is walked page by page: each page's checksum and sequence number must hold.
// WAVE is walked chunk by chunk: the format must agree with itself and the chunks must account for the
// whole file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvarn {

struct TStreamCheck {
    // Why the stream is damaged ("its data is damaged at byte 25,888, ..."); empty when its structure
    // holds. A damaged stream is never repaired.
    std::string damage;
    // The file ends inside the stream (cut short, or a streamed WAVE file that never gave its length):
    // the bytes present hold less than the stream once did.
    bool cut = false;
    // The frames the bytes present should decode to; -1 when the structure does not tell.
    std::int64_t frames = -1;
    // How many frames short of `frames` a whole decode may come: MPEG decoders hold back their own
    // delay when a stream's end is missing. A decode further short has lost sound.
    std::int64_t slack = 0;
};

// The kinds of stream the check walks, as the decoder found them.
enum class TSoundKind { Other, Wave, Ogg, Mpeg };

// Checks the bytes of a whole sound file of the kind the decoder found; another kind (or bytes whose
// structure this cannot walk) gives an empty check, leaving the judgement to the decoder.
TStreamCheck CheckAudioStream(std::string_view bytes, TSoundKind kind);

// The data chunk of a WAVE file whose size field does not give its true size: a streamed file writes
// 0 or 0xFFFFFFFF there, a cut one more than is left. `bytes` is the whole file.
struct TWaveDataFix {
    std::size_t sizeAt = 0;    // where the size field stands
    std::uint32_t size = 0;    // the size of the sound there is: up to the chunks that end the file, whole blocks
    std::uint32_t claimed = 0; // what the field says
    bool streamed = false;     // the field gave no size (0 or 0xFFFFFFFF), rather than too large a one
};
// Nothing for a WAVE file whose data chunk gives its size, and for anything else.
std::optional<TWaveDataFix> WaveDataFix(std::string_view bytes);
// Whether the start of a file (at least its first chunks) shows a WAVE data chunk whose size field may
// need WaveDataFix: 0, 0xFFFFFFFF, or more than `fileSize` holds.
bool WaveDataSizeSuspect(std::string_view head, std::uint64_t fileSize);

}  // namespace kelvarn
