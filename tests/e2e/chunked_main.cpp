// The program with the chunk size of its parallel conversion under the
// caller's control, for the end-to-end runs that cut a small source into many
// chunks: "--chunk-size BYTES" anywhere among the arguments sets it and is
// taken out; every other argument goes to the run as the program takes it.

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runflow/run.h"

int main(int argc, char** argv) {
  std::vector<std::string> args = quillmark::CommandLineArguments(argc, argv);
  quillmark::RunTuning tuning;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--chunk-size") {
      tuning.chunk_size = std::stoul(args[i + 1]);
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
  }
  std::unique_ptr<quillmark::Platform> platform = quillmark::MakePlatform();
  return quillmark::Run(args, *platform, std::cin, std::cout, std::cerr, tuning);
}
