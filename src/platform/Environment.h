// The process environment, which programs started later inherit.
#pragma once

#include <string>
#include <vector>

namespace kelvarn::platform {

// Sets the variable; an empty value removes it. False when the name cannot be a variable name.
bool SetEnvironmentVariable(const std::string& name, const std::string& value);

// The program's arguments after its name, as the system gave them: where names are bytes, each
// argument's bytes as they are (a folder name that is no UTF-8 still names the folder); on Windows
// the wide command line's arguments in UTF-8. `argc` and `argv` are main's, after the GUI library
// took the options that are its own.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace kelvarn::platform
