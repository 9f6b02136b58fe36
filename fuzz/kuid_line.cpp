// The KUID line reader on any bytes as a config.txt: it never fails, and what it gives is empty or a
// lower-case text from a "<" on, holding no line break. Where the config reader takes the bytes and
// the tree has a top-level `kuid` tag, it is that tag's KUID: the index and the outline agree.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/ConfigReader.h"
#include "catalogue/KuidLine.h"
#include "catalogue/OutlineNode.h"
#include "shell/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 20)) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string kuid = kelvarn::KuidTextOfConfig(bytes);
    if (!kuid.empty() && kuid.front() != '<') std::abort();
    if (kuid.find_first_of("\r\n") != std::string::npos) std::abort();
    if (kuid != kelvarn::LowerCase(kuid)) std::abort();
    if (!kelvarn::IsValidUtf8(kuid)) std::abort();

    kelvarn::TConfigReader reader;
    if (reader.LoadConfigBytes(bytes, "fuzz")) {
        const std::unique_ptr<kelvarn::TOutlineNode> tree = reader.BuildTree();
        if (const kelvarn::TOutlineNode* node = kelvarn::AssetKuidNode(tree.get()))
            if (kelvarn::KuidTextOfLine(node->Text()) != kuid) std::abort();
    }
    return 0;
}
