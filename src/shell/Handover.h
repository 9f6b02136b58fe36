// The single-instance hand-over: a second start sends its command line to the running instance over
// a local socket as one frame, and the two settle it in three steps (see THandoverReceiver). A frame:
//   "KVH1", the code (32-bit little-endian), the text length (32-bit little-endian), the text bytes.
// The decoder reads whatever arrives on the socket, so it checks every field before use.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvarn {

inline constexpr std::string_view kHandoverMagic = "KVH1";
inline constexpr std::size_t kHandoverHeaderSize = 12;
inline constexpr std::uint32_t kMaxHandoverText = 64 * 1024;  // two command-line arguments
inline constexpr int kHandoverAckCode = 0;       // the running instance has the message
inline constexpr int kHandoverConfirmCode = -1;  // the start still waits: the message is handed over

struct THandoverMessage {
    int code = 0;
    std::string text;
};

std::string EncodeHandover(const THandoverMessage& message);

enum class THandoverStatus { NeedMore, Complete, Bad };
struct THandoverResult {
    THandoverStatus status = THandoverStatus::NeedMore;
    THandoverMessage message;  // Complete: the frame read
    std::size_t consumed = 0;  // Complete: bytes the frame took
    std::string error;         // Bad: what is wrong
};
// Reads one frame from the front of `buffer`.
THandoverResult DecodeHandover(std::string_view buffer);

// The running instance's side of one connection. A start hands its message over in three steps: it
// sends the message; this side answers that it has it; the start, if it still waits, confirms, and
// only then says that it handed the message over. Only a confirmed message is taken: a start that gave
// up waiting before the answer came (this instance was busy) has said that nothing was handed over,
// and its message, read late, goes with the connection.
class THandoverReceiver {
public:
    struct TStep {
        std::string reply;                     // to send back
        std::optional<THandoverMessage> take;  // the message to act on
        std::string error;                     // not one of ours, or out of turn: end the connection
    };
    // Takes the bytes read from the connection.
    TStep Feed(std::string_view bytes);

private:
    enum class TState { Message, Confirm, Done };
    TState state_ = TState::Message;
    std::string buffer_;
    THandoverMessage offered_;
};

// A folder named on a command line, made absolute against `currentFolder` (the working folder of the
// program it was given to) when it is relative: the asset paths and the "%p%" of every tool follow
// from it, and a tool that starts in a folder of its own would take a relative one as its own.
std::string CommandLineFolder(std::string_view folder, std::string_view currentFolder);

// The text the second instance sends: first argument + " " + second argument (each empty when
// absent). After "-CMP" a relative folder is made absolute against the second instance's own
// folder, since the first instance runs elsewhere.
std::string HandoverText(const std::vector<std::string>& arguments, std::string_view currentFolder);

// The local socket's name: one per user and display, so that a start hands over only to an instance
// whose window is on the screen it was started from; a start on another display (another seat, a
// remote session) runs as a first instance there. The environment's KELVARN_INSTANCE_NAME stands in
// for the user's part when set (tests).
std::string HandoverServerName(const std::function<std::string(const std::string&)>& environment);
// The display a start shows its windows on, as the environment names it (WAYLAND_DISPLAY, else X's
// DISPLAY without its screen number, else the Windows session), empty when none is named.
std::string HandoverDisplay(const std::function<std::string(const std::string&)>& environment);

}  // namespace kelvarn
