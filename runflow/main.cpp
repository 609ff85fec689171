#include <iostream>
#include <memory>
#include <new>

#include "platform/platform.h"
#include "runflow/run.h"

int main(int argc, char** argv) {
  try {
    std::unique_ptr<quillmark::Platform> platform = quillmark::MakePlatform();
    return quillmark::Run(quillmark::CommandLineArguments(argc, argv), *platform, std::cin,
                          std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    // Only setting up the platform or the arguments can end here; a run
    // tells its own lack of memory.
    std::cerr << "quillmark: out of memory\n";
    return 1;
  }
}
