#include "shell/CloneNumber.h"

#include "shell/MemIni.h"
#include "shell/SettingsKeys.h"
#include "shell/Text.h"

namespace kelvarn {

std::optional<long long> CloneNumberValue(std::string_view text) {
    const std::string trimmed = Trim(text);
    const std::string_view digits = !trimmed.empty() && trimmed.front() == '-' ? std::string_view(trimmed).substr(1) : trimmed;
    // At most 18 digits: the number after it still fits.
    if (digits.empty() || digits.size() > 18 || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    long long value = 0;
    if (!TryParseInt(trimmed, value)) return std::nullopt;
    return value;
}

TCloneNumber TakeCloneNumber(TMemIni& ini, long long fallback, std::optional<long long> chosen) {
    TCloneNumber result;
    const SettingKey& key = keys::NextCloneID;
    result.error = ini.UpdateFile([&] {
        const std::optional<long long> next = CloneNumberValue(ini.ReadString(key.section, key.key, ""));
        if (chosen) {
            result.number = *chosen;
            if (next != chosen) return;
        } else {
            result.number = next.value_or(fallback);
        }
        ini.WriteInteger(key.section, key.key, result.number + 1);
        result.taken = true;
    });
    // A store without a file (a test's) keeps its numbers in memory, as it keeps everything.
    if (ini.FileName().empty()) result.error.clear();
    return result;
}

}  // namespace kelvarn
