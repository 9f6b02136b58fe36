/*
 * Probes, decodes and repairs sound files through libsndfile. SndFile wraps one open stream: when
 * the head of a WAVE file gives a suspect data size, the whole file is read into a MemoryFile, the
 * size is patched, and the stream is opened from memory through virtual I/O. ProbeAudio and
 * ShowAudioInfo report format, channels, rate, size and duration, and TAudioDecoder hands out
 * interleaved 16-bit frames in order. RepairAudioFile decodes the source from memory and resamples
 * it with libsamplerate into a 16-bit PCM WAVE built in a second MemoryFile. It refuses when the
 * decode falls short of what CheckAudioStream expects; otherwise it runs the before hook and
 * places the bytes.
 */
#include "media/AudioFile.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "media/AudioStream.h"
#include "shell/Backups.h"
#include "shell/Files.h"
#include "shell/PathText.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

// Opened rejects streams with more channels than this, which also bounds the chunk buffers, each
// sized frames times channels.
constexpr int kMaxChannels = 64;
// No sound is sampled outside these; a header that says otherwise is damaged.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 1000000;
// Frames per read in CountFrames and in the repair loop; for stereo a buffer holds 4096 * 2 = 8192
// floats.
constexpr sf_count_t kChunkFrames = 4096;

// With a null handle, sf_error and sf_strerror report the last failed open, which is how failed
// sf_open calls are described.
std::string LastStreamError(SNDFILE* file) {
    return StreamErrorText(sf_error(file), sf_strerror(file));
}

// libsndfile's virtual I/O over a byte buffer: the repaired WAVE file is built in memory and then
// written atomically, and a source whose header needs mending is read from memory.
struct MemoryFile {
    // Grows only through Write; position may lie past the end after a Seek.
    std::string bytes;
    sf_count_t position = 0;
    static sf_count_t Length(void* self) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(self)->bytes.size()); }
    // SEEK_SET counts from 0, SEEK_CUR from position, SEEK_END from the size; with 100 bytes,
    // Seek(-10, SEEK_END) gives 90. Seeking past the end is allowed, and only a negative target
    // fails with -1.
    static sf_count_t Seek(sf_count_t offset, int whence, void* self) {
        auto* m = static_cast<MemoryFile*>(self);
        sf_count_t base = 0;
        if (whence == SEEK_CUR) base = m->position;
        else if (whence == SEEK_END) base = static_cast<sf_count_t>(m->bytes.size());
        const sf_count_t target = base + offset;
        if (target < 0) return -1;
        m->position = target;
        return target;
    }
    // Reading at or past the end gives 0; at position 90 of 100 bytes, a count of 20 copies 10.
    static sf_count_t Read(void* ptr, sf_count_t count, void* self) {
        auto* m = static_cast<MemoryFile*>(self);
        const auto size = static_cast<sf_count_t>(m->bytes.size());
        if (m->position >= size || count <= 0) return 0;
        const sf_count_t n = std::min(count, size - m->position);
        std::memcpy(ptr, m->bytes.data() + m->position, static_cast<std::size_t>(n));
        m->position += n;
        return n;
    }
    // Grows the buffer to position + count, zero-filling any gap left by a seek past the end. A
    // write ending beyond kMaxFileRead returns 0, so sf_writef_short comes up short and the repair
    // reports the sound as too large.
    static sf_count_t Write(const void* ptr, sf_count_t count, void* self) {
        auto* m = static_cast<MemoryFile*>(self);
        if (count <= 0) return 0;
        const auto end = static_cast<std::size_t>(m->position + count);
        if (end > kMaxFileRead) return 0;
        if (m->bytes.size() < end) m->bytes.resize(end);
        std::memcpy(m->bytes.data() + m->position, ptr, static_cast<std::size_t>(count));
        m->position += count;
        return count;
    }
    static sf_count_t Tell(void* self) { return static_cast<MemoryFile*>(self)->position; }
};

// The first bytes of a file, enough to find the chunks before a WAVE file's sound.
std::string FileHead(const std::string& path, std::size_t count) {
    // A short file gives fewer bytes, and a file that cannot be opened gives an empty string;
    // gcount is clamped at 0 before the resize.
    std::ifstream in(FsPath(path), std::ios::binary);
    std::string head(count, '\0');
    in.read(head.data(), static_cast<std::streamsize>(count));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return head;
}

// Mends a WAVE file's data size in its bytes (see WaveDataFix); whether there was one to mend.
std::optional<TWaveDataFix> MendWaveSize(std::string& bytes) {
    // Stores fix->size little-endian in the four bytes at sizeAt; a size of 0x00012345 becomes 45
    // 23 01 00.
    std::optional<TWaveDataFix> fix = WaveDataFix(bytes);
    if (fix)
        for (int i = 0; i < 4; ++i) bytes[fix->sizeAt + static_cast<std::size_t>(i)] = static_cast<char>((fix->size >> (8 * i)) & 0xFF);
    return fix;
}

// Owns one libsndfile handle. When the stream is read from memory, the handle reads from the
// memory member, so that member must outlive the handle.
struct SndFile {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    MemoryFile memory;  // the bytes read, when the stream is read from memory
    std::optional<TWaveDataFix> mended;
    ~SndFile() { Close(); }
    // sf_close runs before memory is reset, because a virtual-I/O handle still points at those
    // bytes.
    void Close() {
        if (file) sf_close(file);
        file = nullptr;
        memory = MemoryFile{};
        mended.reset();
    }
    // Empty on success, else the stream error text. A WAVE file whose data size is 0 or 0xFFFFFFFF
    // (streamed) or larger than the file is read with the size of the sound it holds.
    std::string Open(const std::string& path) {
        // Reopening releases any earlier stream and its bytes first.
        Close();
        std::error_code ec;
        const auto size = std::filesystem::file_size(FsPath(path), ec);
        // Only the first 64 KiB decide whether the data size is suspect. If the whole file cannot
        // be read, or WaveDataFix finds nothing to mend, the path is opened directly as usual.
        if (!ec && WaveDataSizeSuspect(FileHead(path, 65536), size)) {
            std::string bytes;
            if (ReadFileBytes(path, bytes).empty() && WaveDataFix(bytes)) return OpenBytes(std::move(bytes));
        }
        file = sf_open(NativePath(path).c_str(), SFM_READ, &info);
        return Opened();
    }
    // The same over the bytes of a whole file, read from memory.
    std::string OpenBytes(std::string bytes) {
        Close();
        mended = MendWaveSize(bytes);
        memory.bytes = std::move(bytes);
        SF_VIRTUAL_IO io{MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write, MemoryFile::Tell};
        file = sf_open_virtual(&io, SFM_READ, &info, &memory);
        return Opened();
    }
    // The header's frame count when it is positive and below SF_COUNT_MAX, else 0, which callers
    // treat as unknown.
    std::int64_t KnownFrames() const {
        return info.frames > 0 && info.frames < SF_COUNT_MAX ? info.frames : 0;
    }
    TSoundKind Kind() const {
        switch (info.format & SF_FORMAT_TYPEMASK) {
            case SF_FORMAT_WAV:
            case SF_FORMAT_WAVEX: return TSoundKind::Wave;
            case SF_FORMAT_OGG: return TSoundKind::Ogg;
            case SF_FORMAT_MPEG: return TSoundKind::Mpeg;
            default: return TSoundKind::Other;
        }
    }

private:
    // The error text is taken before Close, while libsndfile still holds the failure. A 500 Hz or
    // 65-channel stream is closed and reported as an unrecognised format.
    std::string Opened() {
        if (!file) {
            const std::string error = LastStreamError(nullptr);
            Close();
            return error;
        }
        if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < kMinRate || info.samplerate > kMaxRate) {
            Close();
            return StreamErrorText(SF_ERR_UNRECOGNISED_FORMAT, "unsupported channel count or sample rate");
        }
        // Floating-point files are scaled, not clipped, when read as integers.
        sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
        return {};
    }
};

// Two decimals, so 3.14159 gives "3.14"; if to_chars fails the text is "0.00".
std::string FixedTwo(double value) {
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
    if (ec != std::errc()) return "0.00";
    return std::string(buffer.data(), end);
}

// The extension is kept with its dot and lowercased, so comparisons use forms like ".wav".
std::string LowerExtension(const std::string& name) {
    std::string ext = ExtractFileExt(name);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// Splits kAudioExtensions at each '.' after the first character; a list ".wav.ogg" would yield
// ".wav" and ".ogg". An extension shorter than two characters, such as "" or ".", never matches.
bool IsAudioExtension(const std::string& name) {
    const std::string ext = LowerExtension(name);
    if (ext.size() < 2) return false;
    std::string_view list = kAudioExtensions;
    while (!list.empty()) {
        const std::size_t next = list.find('.', 1);
        const std::string_view one = list.substr(0, next);
        if (one == ext) return true;
        if (next == std::string_view::npos) break;
        list.remove_prefix(next);
    }
    return false;
}

// Frames of a stream whose header does not tell them, by decoding it.
std::int64_t CountFrames(SNDFILE* file, int channels) {
    // Decodes to the end of the stream, so afterwards the stream has no more to give; ProbeAudio
    // calls it only after taking what it needs from the header.
    std::vector<float> buffer(static_cast<std::size_t>(kChunkFrames * channels));
    std::int64_t frames = 0;
    sf_count_t got;
    while ((got = sf_readf_float(file, buffer.data(), kChunkFrames)) > 0) frames += got;
    return frames;
}

// The path itself when it exists, else a case-insensitive match in its folder, or empty when there
// is none.
std::string ExistingIgnoringCase(const std::string& path) {
    if (FileExists(path)) return path;
    return FindFileIgnoreCase(ExtractFileDir(path), ExtractFileName(path));
}

// Places the repaired bytes: over a ".wav" source, else as "<base>.wav" beside it (never replacing)
// with the source deleted after.
std::string PlaceRepaired(const std::string& path, const std::string& bytes) {
    // A ".wav" source is overwritten atomically; any other source gets a new file beside it.
    if (LowerExtension(path) == ".wav") return WriteFileAtomic(path, bytes);
    const std::string target = ChangeFileExt(path, ".wav");
    // A same-named WAVE file in any letter case blocks the repair instead of being overwritten.
    if (const std::string existing = ExistingIgnoringCase(target); !existing.empty())
        return "Cannot repair " + ShownPath(path) + ": " + ShownPath(existing) + " already exists";
    // Writing to a temporary name first, then RenameNoReplace, means the target appears whole and
    // never replaces a file created in between; on either failure the temporary file is removed.
    const std::string temporary = target + ".kvpart";
    if (std::string error = WriteFileAtomic(temporary, bytes); !error.empty()) {
        DeleteFilePath(temporary);
        return error;
    }
    if (std::string error = RenameNoReplace(temporary, target); !error.empty()) {
        DeleteFilePath(temporary);
        return error;
    }
    // The repaired file is already in place at this point, so a failed delete is reported without
    // undoing it.
    if (!DeleteFilePath(path)) return "Repaired into " + ShownPath(target) + " but could not delete " + ShownPath(path);
    return {};
}

// For example, 66150 frames at 22050 Hz gives "3.00".
std::string Seconds(std::int64_t frames, int rate) { return FixedTwo(static_cast<double>(frames) / rate); }

// The refusal of a repair: why, and that the source stays.
std::string Refused(const std::string& path, const std::string& why) {
    return "Cannot repair " + ShownPath(path) + ": " + why + ". The file is kept as it is.";
}

}  // namespace

// StreamErrorText(1, "x") gives "Cannot Create Audio Stream: 1 (x)"; an empty description drops
// the parentheses.
std::string StreamErrorText(int number, std::string_view description) {
    std::string text = "Cannot Create Audio Stream: " + std::to_string(number);
    if (!description.empty()) text += " (" + std::string(description) + ")";
    return text;
}

// The major type is tested first. An MPEG stream of another layer fails the WAVE test and falls
// through to "(code) not recognised", as does any other type.
std::string AudioFormatName(int formatCode) {
    const int major = formatCode & SF_FORMAT_TYPEMASK;
    const int sub = formatCode & SF_FORMAT_SUBMASK;
    if (major == SF_FORMAT_OGG) return "Ogg Vorbis";
    if (major == SF_FORMAT_MPEG) {
        if (sub == SF_FORMAT_MPEG_LAYER_I) return "MPEG layer 1";
        if (sub == SF_FORMAT_MPEG_LAYER_II) return "MPEG layer 2";
        if (sub == SF_FORMAT_MPEG_LAYER_III) return "MPEG layer 3";
    }
    if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) {
        switch (sub) {
            case SF_FORMAT_PCM_U8:
            case SF_FORMAT_PCM_S8:
            case SF_FORMAT_PCM_16:
            case SF_FORMAT_PCM_24:
            case SF_FORMAT_PCM_32: return "Integer PCM WAVE";
            case SF_FORMAT_MS_ADPCM: return "Microsoft ADPCM";
            case SF_FORMAT_FLOAT:
            case SF_FORMAT_DOUBLE: return "Floating-point PCM WAVE";
            case SF_FORMAT_ALAW: return "ITU G.711 a-law";
            case SF_FORMAT_ULAW: return "ITU G.711 Au-law";
            default: return "WAVE format";
        }
    }
    return "(" + std::to_string(formatCode) + ") not recognised";
}

// fileSize is -1 when the size cannot be read. On an open error, only fileSize and error are
// filled in.
AudioInfo ProbeAudio(const std::string& path) {
    AudioInfo info;
    std::error_code ec;
    const auto size = std::filesystem::file_size(FsPath(path), ec);
    info.fileSize = ec ? -1 : static_cast<std::int64_t>(size);
    SndFile file;
    if (std::string error = file.Open(path); !error.empty()) {
        info.error = std::move(error);
        return info;
    }
    info.formatCode = file.info.format;
    info.formatName = AudioFormatName(file.info.format);
    info.channels = file.info.channels;
    info.sampleRate = file.info.samplerate;
    info.frames = file.KnownFrames();
    // A cut-off stream whose end the header does not give lasts as long as it decodes.
    if (info.frames == 0) info.frames = CountFrames(file.file, file.info.channels);
    // Float and double are shown as 32-bit floating point and 8-bit PCM as "8"; every other
    // subformat reports "16".
    const int sub = file.info.format & SF_FORMAT_SUBMASK;
    if (sub == SF_FORMAT_FLOAT || sub == SF_FORMAT_DOUBLE) info.bits = "32 bit floating point";
    else if (sub == SF_FORMAT_PCM_U8 || sub == SF_FORMAT_PCM_S8) info.bits = "8";
    else info.bits = "16";
    return info;
}

// Each line begins with CRLF, so the text starts with a line break; a probe error is returned in
// place of the lines.
std::string ShowAudioInfo(const std::string& path) {
    const AudioInfo info = ProbeAudio(path);
    if (!info.error.empty()) return info.error;
    std::string text;
    auto line = [&text](std::string_view label, const std::string& value) {
        text += "\r\n";
        text += label;
        text += value;
    };
    line(" Filename:        ", "\t" + ExtractFileName(path));
    line(" Format:          ", info.formatName);
    line(" Channels:        ", std::to_string(info.channels));
    line(" Sample Rate:     ", std::to_string(info.sampleRate));
    line(" Bits per Sample: ", info.bits);
    line(" File Size:       ", GroupThousands(info.fileSize) + " bytes");
    line(" Duration:        ", FixedTwo(info.Duration()) + " seconds");
    return text;
}

// Paths under the folder come back relative to it with backslashes, for example sub\horn.wav; a
// found path not starting with the native prefix keeps its full form.
std::vector<std::string> ListAudioFiles(const std::string& assetFolder) {
    std::vector<std::string> found;
    if (assetFolder.empty()) return found;
    FindFilesRecursive(JoinPath(assetFolder, "*.*"), "*.*", found);
    const std::string prefix = NativePath(IncludeTrailingSeparator(assetFolder));
    std::vector<std::string> result;
    for (const std::string& full : found) {
        if (!IsAudioExtension(ExtractFileName(full))) continue;
        std::string relative = full.compare(0, prefix.size(), prefix) == 0 ? full.substr(prefix.size()) : full;
        std::replace(relative.begin(), relative.end(), '/', '\\');
        result.push_back(std::move(relative));
    }
    return result;
}

// 1234567 gives "1,234,567" and -1234 gives "-1,234": commas go in from the right every three
// digits of the magnitude.
std::string GroupThousands(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<std::size_t>(i), ",");
    return value < 0 ? "-" + digits : digits;
}

// ProgressPercent(50, 200) is 25. A position past the length caps at 100, and a zero length or
// position gives 0.
int ProgressPercent(std::int64_t position, std::int64_t length) {
    if (length <= 0 || position <= 0) return 0;
    return static_cast<int>(std::min<std::int64_t>(100, position * 100 / length));
}

// 48000 maps to 44100, 32000 to 22050, 16000 to 11025, and 8000 to 11025, which makes the repair
// upsample.
int RepairedRate(int sourceRate) {
    if (sourceRate >= 44100) return 44100;
    if (sourceRate >= 22050) return 22050;
    return 11025;
}

// Rejects spaces, control characters, DEL, quotes, braces and backslashes; bytes of 0x80 and above
// pass, since they compare as unsigned values above the space.
bool IsPlainTagName(std::string_view name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '{' || c == '}' || c == '\\' || c == 0x7F) return false;
    return true;
}

// 2.5 gives "\"2.50\"", with the quotes inside the value.
std::string DurationTagValue(double seconds) { return "\"" + FixedTwo(seconds) + "\""; }

// Keeps the libsndfile types out of the decoder's header.
struct TAudioDecoder::Impl {
    SndFile file;
};

TAudioDecoder::TAudioDecoder() : impl_(std::make_unique<Impl>()) {}
TAudioDecoder::~TAudioDecoder() = default;

// position_ is reset even when the open fails.
std::string TAudioDecoder::Open(const std::string& path) {
    position_ = 0;
    return impl_->file.Open(path);
}

bool TAudioDecoder::IsOpen() const { return impl_->file.file != nullptr; }
int TAudioDecoder::Channels() const { return IsOpen() ? impl_->file.info.channels : 0; }
int TAudioDecoder::SampleRate() const { return IsOpen() ? impl_->file.info.samplerate : 0; }
std::int64_t TAudioDecoder::Frames() const { return IsOpen() ? impl_->file.KnownFrames() : 0; }

// out must hold frames * channels interleaved shorts. position_ counts frames actually delivered,
// and a read error or the end of the stream gives 0.
std::int64_t TAudioDecoder::Read(std::int16_t* out, std::int64_t frames) {
    if (!IsOpen() || frames <= 0) return 0;
    const sf_count_t got = sf_readf_short(impl_->file.file, out, frames);
    if (got <= 0) return 0;
    position_ += got;
    return got;
}

void TAudioDecoder::Close() {
    impl_->file.Close();
    position_ = 0;
}

// An empty result is success, and a result starting with "." is success with a notice about a cut
// source. Any other text means nothing was placed, except when the repaired file is in place but
// the source could not be deleted.
std::string RepairAudioFile(const std::string& path, const RepairProgress& progress, const BeforeReplacing& before) {
    if (!FileExists(path)) return "File not found: " + ShownPath(path);
    std::string bytes;
    if (std::string error = ReadFileBytes(path, bytes); !error.empty()) return error;
    // The source's own structure first: what it promises is what the decode must give.
    SndFile source;
    if (std::string error = source.OpenBytes(std::move(bytes)); !error.empty()) return error + ": " + ShownPath(path);
    // source.memory still holds the whole file after OpenBytes, so the structural check reads the
    // same (mended) bytes the decoder reads.
    const TStreamCheck check = CheckAudioStream(source.memory.bytes, source.Kind());
    // A WAVE file whose data size was mended (streamed, or cut) holds less than its header said.
    const bool cut = check.cut || source.mended.has_value();
    const int channels = source.info.channels;
    const int inRate = source.info.samplerate;
    const int outRate = RepairedRate(inRate);
    // MPEG's frame count from libsndfile is the decoder's estimate, and a cut stream's encoder record
    // still counts the frames that are gone: the walk of its frames tells. Elsewhere a known count
    // holds for the whole stream.
    std::int64_t expected = source.Kind() == TSoundKind::Mpeg || !source.KnownFrames() ? check.frames : source.KnownFrames();
    // The total passed to progress; it is never negative.
    const std::int64_t length = std::max<std::int64_t>(expected, 0);

    MemoryFile memory;
    SF_VIRTUAL_IO io{MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write, MemoryFile::Tell};
    SF_INFO outInfo{};
    outInfo.samplerate = outRate;
    outInfo.channels = channels;
    // The output is always 16-bit PCM WAVE at the repaired rate, with the source's channel count.
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* out = sf_open_virtual(&io, SFM_WRITE, &outInfo, &memory);
    if (!out) return LastStreamError(nullptr);
    // Holds a reference to out, so after out is closed and set to null below, it does not close
    // the handle a second time.
    struct OutCloser {
        SNDFILE*& f;
        ~OutCloser() { if (f) sf_close(f); }
    } outCloser{out};

    int srcError = 0;
    // No converter is made when the rates already match; frames are then copied straight through.
    SRC_STATE* converter = inRate == outRate ? nullptr : src_new(SRC_SINC_MEDIUM_QUALITY, channels, &srcError);
    if (inRate != outRate && !converter) return "Cannot resample " + ShownPath(path) + ": " + src_strerror(srcError);
    struct SrcCloser {
        SRC_STATE* s;
        ~SrcCloser() { if (s) src_delete(s); }
    } srcCloser{converter};
    // 48000 to 44100 gives 0.91875; 8000 to 11025 gives 1.378125.
    const double ratio = static_cast<double>(outRate) / inRate;

    // Upsampling reads smaller chunks, so the output buffer stays the same size.
    const sf_count_t chunkFrames = ratio > 1 ? std::max<sf_count_t>(256, static_cast<sf_count_t>(kChunkFrames / ratio)) : kChunkFrames;
    std::vector<float> input(static_cast<std::size_t>(chunkFrames * channels));
    // With chunk 4096 and ratio 0.91875 this is 3763 + 16 = 3779 frames. Upsampling from 8000
    // reads 2972 frames, and 2972 * 1.378125 gives 4095 + 16 = 4111.
    const auto outCapacity = static_cast<long>(static_cast<double>(chunkFrames) * ratio) + 16;
    std::vector<float> output(static_cast<std::size_t>(outCapacity * channels));
    std::vector<short> pcm(output.size());
    std::int64_t read = 0;
    std::int64_t written = 0;
    std::string writeError;
    // written grows even on a short write; the loop then stops on writeError before anything else
    // uses the count.
    auto writeFrames = [&](const float* samples, long frames) {
        if (frames <= 0) return;
        src_float_to_short_array(samples, pcm.data(), static_cast<int>(frames * channels));
        if (sf_writef_short(out, pcm.data(), frames) != frames) writeError = "The repaired sound is too large: " + ShownPath(path);
        written += frames;
    };

    // The stream counts as ended when a read returns fewer frames than asked for. A negative read
    // stops the loop, and decoderFailed reports it below.
    bool ended = false;
    while (!ended && writeError.empty()) {
        const sf_count_t got = sf_readf_float(source.file, input.data(), chunkFrames);
        if (got < 0) break;
        read += got;
        ended = got < chunkFrames;
        if (!converter) {
            writeFrames(input.data(), static_cast<long>(got));
        } else {
            SRC_DATA data{};
            data.data_in = input.data();
            data.input_frames = static_cast<long>(got);
            data.src_ratio = ratio;
            data.end_of_input = ended ? 1 : 0;
            // At the end the converter is drained until it has nothing more to give.
            for (;;) {
                data.data_out = output.data();
                data.output_frames = outCapacity;
                if (int e = src_process(converter, &data); e != 0) return "Cannot resample " + ShownPath(path) + ": " + src_strerror(e);
                writeFrames(output.data(), data.output_frames_gen);
                // Advances past the input the converter consumed. Any remainder is fed again in
                // the same pass before the next chunk is read.
                data.data_in += data.input_frames_used * channels;
                data.input_frames -= data.input_frames_used;
                if (data.input_frames > 0) {
                    // A converter that takes nothing and gives nothing would spin for ever.
                    if (data.input_frames_used == 0 && data.output_frames_gen == 0) return "Cannot resample " + ShownPath(path);
                    continue;
                }
                // Before the end, a fully consumed chunk moves on to the next read. At the end,
                // the converter is called again until a call generates no frames.
                if (!ended || data.output_frames_gen == 0) break;
            }
        }
        // Progress gets the frames read and the expected length; returning false cancels, and
        // nothing is placed.
        if (progress && !progress(read, length)) return "Repair cancelled: " + ShownPath(path);
    }
    if (!writeError.empty()) return writeError;

    // What the decode gave against what the stream holds: a stream that is damaged, or that stops
    // decoding part way, would lose sound in the repair, and the source stays.
    const bool decoderFailed = sf_error(source.file) != SF_ERR_NO_ERROR;
    // A decode may end check.slack frames early without counting as short. With 100000 expected
    // and a slack of 1152, reading 98000 is short because 98000 < 98848.
    const bool fellShort = expected >= 0 && read < expected - check.slack;
    std::string why = check.damage;
    if (fellShort) {
        // Without damage to name, the decoder stopped early on its own (an MPEG stream without its
        // encoder's record, whose length it guessed): what it gave is all that is certain.
        why = why.empty() ? "only " + Seconds(read, inRate) + " of its " + Seconds(expected, inRate) + " seconds decode"
                          : why + ", and " + Seconds(expected - read, inRate) + " of its " + Seconds(expected, inRate) +
                                " seconds do not decode";
    } else if (decoderFailed && why.empty()) {
        why = "its sound data is damaged after " + Seconds(read, inRate) + " seconds, and what follows does not decode";
    }
    if (!why.empty()) return Refused(path, why);
    if (written == 0) return "Cannot repair " + ShownPath(path) + ": it holds no sound";

    // Closing finalises the WAVE header in memory.bytes before they are placed; clearing out keeps
    // OutCloser from closing it again.
    sf_close(out);
    out = nullptr;
    // A header that claimed 0 bytes of sound gets its own notice below.
    const bool noLength = source.mended && source.mended->claimed == 0;
    // The source handle and its bytes are released before the hook and placement, which may back
    // up, replace or delete the source file.
    source.Close();
    // An error from the hook, such as a failed backup, refuses the repair with the source left as
    // it is.
    if (before)
        if (std::string error = before(); !error.empty()) return Refused(path, error);
    if (std::string placed = PlaceRepaired(path, memory.bytes); !placed.empty()) return placed;
    // Only a cut source gets a notice, and it reports the frames and seconds actually written at
    // the output rate.
    if (!cut) return {};
    const std::string held = GroupThousands(written) + " frames (" + Seconds(written, outRate) + " seconds) that were there";
    if (noLength) return ".The header of " + ShownPath(path) + " gave its sound no length: the repaired file holds the " + held;
    return ".The sound in " + ShownPath(path) + " was shorter than its header said: the repaired file holds the " + held;
}

// Backs up the source through BackupFile just before it is replaced; a backup error stops the
// repair.
std::string RepairAudioFileWithBackup(TProgramState& state, const std::string& path, const RepairProgress& progress) {
    return RepairAudioFile(path, progress, [&state, &path] { return BackupFile(state, path); });
}

}  // namespace kelvarn
