// The next clone number (Options/NextCloneID), taken from the settings file at the moment of use. Two
// running copies of the program share that file: each takes its number under the file's lock, from
// the file as it is then, and writes the next one before letting go, so no two clones share a KUID.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvarn {

class TMemIni;

struct TCloneNumber {
    long long number = 0;  // the number the clone gets
    bool taken = false;    // the counter moved on past it
    std::string error;     // the file could not be written: the number is taken in memory only
};

// Takes the next clone number: the one the file holds now (`fallback` when it holds no number), the
// one after it written and flushed. With `chosen`, a number the user typed in place of the one
// proposed, that number is the clone's, and the counter moves on only when it is the next one now.
TCloneNumber TakeCloneNumber(TMemIni& ini, long long fallback, std::optional<long long> chosen = std::nullopt);

// The number of a clone-number text: decimal digits, an optional "-" before them, blanks around;
// nothing for any other text.
std::optional<long long> CloneNumberValue(std::string_view text);

}  // namespace kelvarn
