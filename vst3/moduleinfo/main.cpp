// Writes the bundle's Contents/Resources/moduleinfo.json from the facts the factory answers with,
// so hosts that read it without loading the module see the same class.
#include <cstdio>
#include <cstring>
#include <string>

#include "vst3/plugin/Vst3Factory.h"

namespace {

// The text as a JSON string (the facts are plain ASCII; quotes and backslashes are escaped).
std::string quoted(const char* text) {
    std::string out = "\"";
    for (const char* c = text; *c; ++c) {
        // The backslash goes in before the character it escapes: a"b comes out as "a\"b" with its
        // outer quotes.
        if (*c == '"' || *c == '\\') out += '\\';
        out += *c;
    }
    return out + "\"";
}

}  // namespace

// Exits with 2 on a wrong argument count, 1 when the file cannot be opened or closed, and 0 once
// it is written, so a build step can stop on failure.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.json\n", argv[0]);
        return 2;
    }
    const vst3shell::ModuleFacts& f = vst3shell::kModuleFacts;
    // Four words of eight hex digits and the closing null.
    char cid[33];
    // %08X keeps leading zeros, so a word of 0x1A still fills eight digits and the id has a fixed
    // length.
    std::snprintf(cid, sizeof(cid), "%08X%08X%08X%08X", vst3shell::kClassWords[0], vst3shell::kClassWords[1],
                  vst3shell::kClassWords[2], vst3shell::kClassWords[3]);
    std::string subCategories;
    std::string rest = f.subCategories;
    // Splits at each bar: "A|BC" gives "A" with start moved to 2, then "BC", where no bar is found
    // and the loop breaks. The <= lets a text that ends in a bar still yield its empty last part.
    for (size_t start = 0; start <= rest.size();) {
        const size_t bar = rest.find('|', start);
        const std::string part = rest.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        // quoted returns at least two quote marks, so an empty list surely means that this is the
        // first part.
        if (!subCategories.empty()) subCategories += ", ";
        subCategories += quoted(part.c_str());
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    // Each bit is tested by itself: flags of 17 = 16 + 1 make unicode and discardable true and
    // nonDiscardable false.
    const bool unicode = (f.factoryFlags & v3::PFactoryInfo::kUnicode) != 0;
    const bool discardable = (f.factoryFlags & v3::PFactoryInfo::kClassesDiscardable) != 0;
    const bool nonDiscardable = (f.factoryFlags & v3::PFactoryInfo::kComponentNonDiscardable) != 0;

    // Opening with "w" empties a file already there.
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    // The strings quoted returns live until the end of this statement, so their c_str pointers
    // hold during the call. cid is hex digits only and gets its quotes from the format;
    // subCategories comes with its parts already quoted.
    std::fprintf(out,
                 "{\n"
                 "  \"Name\": %s,\n"
                 "  \"Version\": %s,\n"
                 "  \"Factory Info\": {\n"
                 "    \"Vendor\": %s,\n"
                 "    \"URL\": %s,\n"
                 "    \"E-Mail\": %s,\n"
                 "    \"Flags\": {\n"
                 "      \"Unicode\": %s,\n"
                 "      \"Classes Discardable\": %s,\n"
                 "      \"Component Non Discardable\": %s\n"
                 "    }\n"
                 "  },\n"
                 "  \"Compatibility\": [],\n"
                 "  \"Classes\": [\n"
                 "    {\n"
                 "      \"CID\": \"%s\",\n"
                 "      \"Category\": %s,\n"
                 "      \"Name\": %s,\n"
                 "      \"Vendor\": %s,\n"
                 "      \"Version\": %s,\n"
                 "      \"SDKVersion\": %s,\n"
                 "      \"Sub Categories\": [%s],\n"
                 "      \"Class Flags\": %u,\n"
                 "      \"Cardinality\": %d,\n"
                 "      \"Snapshots\": []\n"
                 "    }\n"
                 "  ]\n"
                 "}\n",
                 quoted(f.name).c_str(), quoted(f.version).c_str(), quoted(f.vendor).c_str(), quoted(f.url).c_str(),
                 quoted(f.email).c_str(), unicode ? "true" : "false", discardable ? "true" : "false",
                 nonDiscardable ? "true" : "false", cid, quoted(f.category).c_str(), quoted(f.name).c_str(),
                 quoted(f.vendor).c_str(), quoted(f.version).c_str(), quoted(f.sdkVersion).c_str(),
                 subCategories.c_str(), static_cast<unsigned>(f.classFlags), static_cast<int>(v3::kManyInstances));
    // Text still in the buffer is written out here, so a failure to write it shows in this result.
    return std::fclose(out) == 0 ? 0 : 1;
}
