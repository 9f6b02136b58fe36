// The KUID of an asset as its config.txt names it, for the KUID index. The asset's own KUID is the
// value of the config's first top-level `kuid` tag as the outline shows it: the index reads the
// config with the outline's reader and picks the node by the outline's name rule, so that the two
// agree whatever form the line is written in. A `kuid-table` entry or a `bogey <kuid:...>` line
// names other assets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvarn {

class TOutlineNode;

// No asset's config is larger; a file beyond this is read only this far.
inline constexpr std::size_t kKuidReadCap = 8u << 20;

// The KUID text of one line: from its first "<" through the next ">", lower-cased (without a ">",
// the rest of the line with its quotes removed). Empty when the line holds no "<".
std::string KuidTextOfLine(std::string_view line);

// The asset's own `kuid` tag: the first top-level node of this name.
inline constexpr std::string_view kAssetKuidName = "kuid";
// The asset's own `kuid` tag among a config tree's top-level nodes; null when it has none.
const TOutlineNode* AssetKuidNode(const TOutlineNode* root);

// The KUID text of a config held in memory: that of its AssetKuidNode. A config without one, or
// one the reader refuses, gives that of its first line that holds both "kuid" and "<kuid" (any
// case), or nothing.
std::string KuidTextOfConfig(std::string_view bytes);

// The KUID text of a config file (read at most kKuidReadCap bytes); empty when the file cannot be read
// or names no KUID.
std::string ReadKuidText(const std::string& configFile);

}  // namespace kelvarn
