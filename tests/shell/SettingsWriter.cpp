// Another program on a settings file, for the tests that need a second process (two copies of Kelvarn
// at once, or a user who may not write the file):
//   SettingsWriter race FILE PREFIX COUNT    writes the keys PREFIX1 .. PREFIXCOUNT to section Race,
//                                            each by its own update, as a copy of the program does
//   SettingsWriter set FILE SECTION KEY VALUE   one key, one update
//   SettingsWriter clone FILE NAME COUNT [dialog]
//                                            takes COUNT clone numbers as Clone does, printing each
//                                            KUID on a line of its own, and after each writes the key
//                                            NAME<i> of section Clones by its own update; with
//                                            "dialog", the settings dialog is opened between clones:
//                                            it ticks a box, moves the next clone number on by 1000
//                                            (each written and flushed as the dialog does) and is
//                                            cancelled
// Prints the first failed update's message and exits with 1; exits with 0 when every update succeeded.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/CloneNumber.h"
#include "shell/MemIni.h"
#include "shell/OptionSettings.h"
#include "shell/SettingsKeys.h"

namespace {

int Failed(const std::string& error) {
    std::printf("%s\n", error.c_str());
    return 1;
}

// The settings dialog opened, two of its controls used, and Cancel.
std::string OpenAndCancelTheDialog(kelvarn::TMemIni& ini) {
    using namespace kelvarn;
    TSettingsSnapshot snapshot(ini);
    snapshot.Take();
    WriteSettingBool(ini, keys::Autoplay, !ReadSettingBool(ini, keys::Autoplay));
    if (std::string error = ini.UpdateFile(); !error.empty()) return error;
    WriteSettingInt(ini, keys::NextCloneID, ReadSettingInt(ini, keys::NextCloneID) + 1000);
    if (std::string error = ini.UpdateFile(); !error.empty()) return error;
    std::string error;
    snapshot.Restore(&error);
    return error;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "race" && argc == 5) {
        kelvarn::TMemIni ini(argv[2]);
        const int count = std::atoi(argv[4]);
        for (int i = 1; i <= count; ++i) {
            ini.WriteString("Race", std::string(argv[3]) + std::to_string(i), std::to_string(i));
            if (const std::string error = ini.UpdateFile(); !error.empty()) return Failed(error);
        }
        return 0;
    }
    if (mode == "set" && argc == 6) {
        kelvarn::TMemIni ini(argv[2]);
        ini.WriteString(argv[3], argv[4], argv[5]);
        const std::string error = ini.UpdateFile();
        std::printf("%s\n", error.c_str());
        return error.empty() ? 0 : 1;
    }
    if (mode == "clone" && (argc == 5 || (argc == 6 && std::string(argv[5]) == "dialog"))) {
        kelvarn::TMemIni ini(argv[2]);
        const int count = std::atoi(argv[4]);
        for (int i = 1; i <= count; ++i) {
            const kelvarn::TCloneNumber taken = kelvarn::TakeCloneNumber(ini, 8000);
            if (!taken.error.empty()) return Failed(taken.error);
            std::printf("<kuid:1:%lld>\n", taken.number);
            ini.WriteString("Clones", std::string(argv[3]) + std::to_string(i), std::to_string(taken.number));
            if (const std::string error = ini.UpdateFile(); !error.empty()) return Failed(error);
            if (argc == 6)
                if (const std::string error = OpenAndCancelTheDialog(ini); !error.empty()) return Failed(error);
        }
        return 0;
    }
    std::fprintf(stderr,
                 "usage: SettingsWriter race FILE PREFIX COUNT | set FILE SECTION KEY VALUE | "
                 "clone FILE NAME COUNT [dialog]\n");
    return 2;
}
