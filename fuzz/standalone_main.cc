// Replays fuzz inputs without libFuzzer: every file named on the command line,
// or every file of every folder named there, goes through the target once.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Replays inputs through the fuzz target without libFuzzer: each file named on the command line,
// or each entry of each named folder, is read whole into memory and passed to the target once.
// main counts the inputs replayed and the failures (names stat cannot find, files that cannot be
// opened) and exits with 1 when there was any failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int RunFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  // The extra parentheses keep this from parsing as a function declaration; an empty file gives
  // size 0.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int failures = 0, inputs = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    struct stat st;
    if (stat(arg.c_str(), &st) != 0) {
      std::fprintf(stderr, "no such input: %s\n", arg.c_str());
      ++failures;
      continue;
    }
    if (!S_ISDIR(st.st_mode)) {
      failures += RunFile(arg);
      ++inputs;
      continue;
    }
    DIR* d = opendir(arg.c_str());
    // A folder that cannot be opened is skipped and not counted as a failure.
    if (!d) continue;
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      // Entries are not descended into: each one, subfolders included, goes to RunFile as a file.
      if (name == "." || name == "..") continue;
      failures += RunFile(arg + "/" + name);
      ++inputs;
    }
    closedir(d);
  }
  std::printf("%d input(s) replayed\n", inputs);
  return failures ? 1 : 0;
}
