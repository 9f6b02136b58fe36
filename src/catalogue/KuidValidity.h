// What makes a KUID text valid. Validation judges `kuid` tags by it, and the new-asset and clone
// pages the KUID a new asset gets: one rule, so that what the pages accept, validation accepts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvarn {

enum class TKuidFault : std::uint8_t {
    None,
    Empty,
    Quoted,
    Form,     // not "<kuid:...>", "<kuid2:...>" or "<nullkuid>" with the right number of parts
    User,     // the user number is not a 32-bit whole number other than 0
    Number,   // the asset number is not
    Version,  // the version of a kuid2 is not a 32-bit whole number
};

// The fault of a KUID text as a config holds it: "<kuid:U:N>" or "<kuid2:U:N:V>" ("kuid" in any
// case), U and N whole numbers other than 0, V any whole number, each within 32 bits and blanks
// around it allowed; or "<nullkuid>".
TKuidFault FindKuidFault(std::string_view value);

// What is wrong, in words for the user; empty for None.
std::string DescribeKuidFault(TKuidFault fault);

}  // namespace kelvarn
