// Runs a fuzz target without libFuzzer, for compilers that have none: every file named on the
// command line (or found in a directory named there) is one input, and then a fixed number of
// inputs drawn from a seeded generator. Exit status 0 when every input passed; a fault aborts.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

constexpr int generated_inputs = 100;
constexpr std::size_t generated_size_max = 400;

std::vector<uint8_t> read_input(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void run_input(const std::vector<uint8_t>& input) {
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  int inputs = 0;
  for (int arg = 1; arg < argc; ++arg) {
    const std::filesystem::path path(argv[arg]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (entry.is_regular_file()) {
          run_input(read_input(entry.path()));
          ++inputs;
        }
      }
    } else {
      run_input(read_input(path));
      ++inputs;
    }
  }
  std::mt19937 generator(20261220);
  std::uniform_int_distribution<std::size_t> size(0, generated_size_max);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int count = 0; count < generated_inputs; ++count) {
    std::vector<uint8_t> input(size(generator));
    for (uint8_t& value : input) value = static_cast<uint8_t>(byte(generator));
    run_input(input);
  }
  std::printf("%d inputs from files and %d generated inputs passed\n", inputs, generated_inputs);
  return 0;
}
