/*
 * Frames the single-instance hand-over and runs the receiving side of it, and builds the text and
 * socket name a second start uses. EncodeHandover and DecodeHandover write and read one frame: a
 * 4-byte magic, a little-endian code and a little-endian length, then the text.
 * THandoverReceiver::Feed buffers the bytes read from a connection and decodes frames from the
 * front of the buffer. It expects a message, answers with an acknowledgement, and hands the
 * message on only after a confirming frame ends the connection. HandoverServerName joins a user
 * part and a sanitised display name into one short, file-safe name.
 */
#include "shell/Handover.h"

#include <filesystem>

#include "shell/PathText.h"
#include "shell/Text.h"

namespace kelvarn {

namespace {

// Least significant byte first, so 0x01020304 is written as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The caller keeps at + 4 within `in`. The unsigned char cast stops a byte of 0x80 or above from
// sign-extending into the higher bytes.
std::uint32_t GetU32(std::string_view in, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

bool IsAbsoluteFolder(std::string_view path) {
    if (path.empty()) return false;
    if (IsPathSeparator(path.front())) return true;
    return path.size() > 1 && path[1] == ':';  // a drive letter
}

}  // namespace

// Truncating to kMaxHandoverText means a frame this side writes is never one that DecodeHandover
// rejects for its length. A code of -1 is sent as 0xFFFFFFFF.
std::string EncodeHandover(const THandoverMessage& message) {
    std::string text = message.text.substr(0, kMaxHandoverText);
    std::string out(kHandoverMagic);
    PutU32(out, static_cast<std::uint32_t>(message.code));
    PutU32(out, static_cast<std::uint32_t>(text.size()));
    return out + text;
}

THandoverResult DecodeHandover(std::string_view buffer) {
    THandoverResult result;
    // Only as much of the magic as has arrived is compared. "KV" is therefore still NeedMore,
    // while "XY" is Bad at once, without waiting for the full header.
    const std::size_t magicLength = std::min(buffer.size(), kHandoverMagic.size());
    if (buffer.substr(0, magicLength) != kHandoverMagic.substr(0, magicLength)) {
        result.status = THandoverStatus::Bad;
        result.error = "The hand-over message does not begin with " + std::string(kHandoverMagic);
        return result;
    }
    // Fewer than 12 bytes leaves the default NeedMore result.
    if (buffer.size() < kHandoverHeaderSize) return result;
    const std::uint32_t length = GetU32(buffer, 8);
    if (length > kMaxHandoverText) {
        result.status = THandoverStatus::Bad;
        result.error = "The hand-over text of " + std::to_string(length) + " bytes is longer than " +
                       std::to_string(kMaxHandoverText);
        return result;
    }
    // This cannot underflow, because the header check above guarantees size >= 12.
    if (buffer.size() - kHandoverHeaderSize < length) return result;
    result.status = THandoverStatus::Complete;
    // Going through int32 restores negative codes, so 0xFFFFFFFF reads back as
    // kHandoverConfirmCode (-1).
    result.message.code = static_cast<int>(static_cast<std::int32_t>(GetU32(buffer, 4)));
    result.message.text = std::string(buffer.substr(kHandoverHeaderSize, length));
    result.consumed = kHandoverHeaderSize + length;
    return result;
}

THandoverReceiver::TStep THandoverReceiver::Feed(std::string_view bytes) {
    TStep step;
    if (state_ == TState::Done) {
        if (!bytes.empty()) step.error = "Bytes after the hand-over";
        return step;
    }
    buffer_.append(bytes);
    for (;;) {
        // Loops because a single read may carry the message and its confirmation together.
        const THandoverResult frame = DecodeHandover(buffer_);
        if (frame.status == THandoverStatus::NeedMore) return step;
        if (frame.status == THandoverStatus::Bad) {
            // Done is reached after any failure, so every later non-empty Feed reports an error
            // too.
            state_ = TState::Done;
            step.error = frame.error;
            return step;
        }
        buffer_.erase(0, frame.consumed);
        if (state_ == TState::Message) {
            offered_ = frame.message;
            // The acknowledgement is a 12-byte frame with code 0 and no text.
            step.reply += EncodeHandover({kHandoverAckCode, ""});
            state_ = TState::Confirm;
            continue;
        }
        state_ = TState::Done;
        // The confirmation must be exactly an empty frame with code -1 and must be the last bytes
        // on the connection. Anything else drops the offered message.
        if (frame.message.code != kHandoverConfirmCode || !frame.message.text.empty() || !buffer_.empty()) {
            step.error = "The hand-over was not confirmed";
            return step;
        }
        step.take = std::move(offered_);
        return step;
    }
}

std::string CommandLineFolder(std::string_view folder, std::string_view currentFolder) {
    // Blank, absolute, or with no current folder to join against, the folder is passed on as
    // given.
    if (Trim(folder).empty() || IsAbsoluteFolder(folder) || currentFolder.empty()) return std::string(folder);
    // For example, "/home/u/work" joined with "../assets" gives "/home/u/assets".
    return PathString((FsPath(currentFolder) / FsPath(folder)).lexically_normal());
}

std::string HandoverText(const std::vector<std::string>& arguments, std::string_view currentFolder) {
    // With no arguments the text is a single space.
    const std::string first = arguments.size() > 0 ? arguments[0] : std::string();
    std::string second = arguments.size() > 1 ? arguments[1] : std::string();
    if (first == "-CMP") second = CommandLineFolder(second, currentFolder);
    return first + " " + second;
}

std::string HandoverDisplay(const std::function<std::string(const std::string&)>& environment) {
    if (std::string wayland = Trim(environment("WAYLAND_DISPLAY")); !wayland.empty()) return "wayland-" + wayland;
    // "localhost:10.0" becomes "xlocalhost:10". "unix:0.0" becomes "unix:0" and then ":0", so it
    // matches ":0.1" as "x:0".
    if (std::string x = Trim(environment("DISPLAY")); !x.empty()) {
        // "host:display.screen": the screens of one display are one user's one desk.
        const std::size_t colon = x.rfind(':');
        if (colon != std::string::npos) {
            if (const std::size_t dot = x.find('.', colon); dot != std::string::npos) x.erase(dot);
            if (x.compare(0, colon, "unix") == 0) x.erase(0, colon);
        }
        return "x" + x;
    }
    if (std::string session = Trim(environment("SESSIONNAME")); !session.empty()) return "session-" + session;
    return {};
}

std::string HandoverServerName(const std::function<std::string(const std::string&)>& environment) {
    std::string name = environment("KELVARN_INSTANCE_NAME");
    if (name.empty()) {
        std::string user = environment("USER");
        if (user.empty()) user = environment("USERNAME");
        if (user.empty()) user = "user";
        name = "kelvarn-instance-" + user;
    }
    const std::string display = HandoverDisplay(environment);
    if (display.empty()) return name;
    // The name becomes a file name (or a pipe's): only characters every system takes, and short.
    std::string part;
    for (char c : display) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        part += plain ? c : '_';
    }
    // Keeps 31 characters, a dash and 8 hex digits: exactly 40. The hash is taken over the raw
    // display name, so long names that share their first 31 sanitised characters still differ.
    if (part.size() > 40) {
        std::uint32_t hash = 2166136261u;  // FNV-1a of the whole display name
        for (unsigned char c : display) hash = (hash ^ c) * 16777619u;
        static const char digits[] = "0123456789abcdef";
        part = part.substr(0, 31) + "-";
        for (int shift = 28; shift >= 0; shift -= 4) part += digits[(hash >> shift) & 15];
    }
    return name + "@" + part;
}

}  // namespace kelvarn
