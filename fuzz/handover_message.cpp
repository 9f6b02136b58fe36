// The single-instance hand-over on any bytes that reach the socket. The decoder must answer NeedMore,
// Complete or Bad without reading past the buffer, and a complete frame must encode back to the bytes
// it took. The running instance's receiver, fed the same bytes in pieces, takes at most one message,
// and only one that was acknowledged and then confirmed, and ends the connection on anything else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "shell/Handover.h"

namespace {

void Decode(std::string_view rest) {
    for (int frames = 0; frames < 64 && !rest.empty(); ++frames) {
        const kelvarn::THandoverResult r = kelvarn::DecodeHandover(rest);
        if (r.status != kelvarn::THandoverStatus::Complete) {
            if (r.status == kelvarn::THandoverStatus::Bad && r.error.empty()) std::abort();
            break;
        }
        if (r.consumed == 0 || r.consumed > rest.size()) std::abort();
        if (r.message.text.size() > kelvarn::kMaxHandoverText) std::abort();
        if (kelvarn::EncodeHandover(r.message) != rest.substr(0, r.consumed)) std::abort();
        rest.remove_prefix(r.consumed);
    }
}

// The first byte chooses the size of the pieces the rest arrives in.
void Receive(std::string_view bytes) {
    if (bytes.empty()) return;
    const std::size_t piece = 1 + static_cast<unsigned char>(bytes.front()) % 16;
    bytes.remove_prefix(1);
    kelvarn::THandoverReceiver receiver;
    const std::string ack = kelvarn::EncodeHandover({kelvarn::kHandoverAckCode, ""});
    std::string replied;
    bool taken = false, ended = false;
    std::size_t fed = 0;
    for (std::size_t at = 0; at < bytes.size() && !ended; at += piece) {
        const std::string_view part = bytes.substr(at, piece);
        const kelvarn::THandoverReceiver::TStep step = receiver.Feed(part);
        fed += part.size();
        replied += step.reply;
        if (replied.size() > ack.size()) std::abort();  // one answer per connection
        if (step.take) {
            if (taken || replied != ack || !step.error.empty()) std::abort();
            // What was fed is exactly the message and the confirmation.
            const kelvarn::THandoverResult message = kelvarn::DecodeHandover(bytes.substr(0, fed));
            if (message.status != kelvarn::THandoverStatus::Complete || message.message.code != step.take->code ||
                message.message.text != step.take->text)
                std::abort();
            const kelvarn::THandoverResult confirm = kelvarn::DecodeHandover(bytes.substr(message.consumed, fed - message.consumed));
            if (confirm.status != kelvarn::THandoverStatus::Complete || confirm.message.code != kelvarn::kHandoverConfirmCode ||
                message.consumed + confirm.consumed != fed)
                std::abort();
            taken = true;
        }
        if (!step.error.empty()) ended = true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string buffer(reinterpret_cast<const char*>(data), size);
    Decode(buffer);
    Receive(buffer);
    return 0;
}
