// Runs a fuzz target over files, without the fuzzing engine: the seed corpus
// and every input that once failed, so that the ordinary build checks them.
// Arguments are files or folders (every file in a folder, in name order);
// those after --optional may be missing (a target's regression inputs,
// which have no folder until one of its inputs has failed).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);
// Called once before the first input, as libFuzzer does, by a target that has it.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
    std::vector<fs::path> inputs;
    bool optional = false;
    for (int k = 1; k < argc; ++k) {
        if (std::string_view(argv[k]) == "--optional") {
            optional = true;
            continue;
        }
        const fs::path p = argv[k];
        if (fs::is_directory(p)) {
            std::vector<fs::path> in;
            for (const auto& e : fs::recursive_directory_iterator(p))
                if (e.is_regular_file()) in.push_back(e.path());
            std::sort(in.begin(), in.end());
            inputs.insert(inputs.end(), in.begin(), in.end());
        } else if (fs::is_regular_file(p)) {
            inputs.push_back(p);
        } else if (!optional) {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[k]);
            return 2;
        }
    }
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        std::fprintf(stderr, "replay: %s\n", p.c_str());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::fprintf(stderr, "replay: %zu inputs, no failure\n", inputs.size());
    return 0;
}
