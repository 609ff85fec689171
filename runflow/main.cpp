#include <iostream>
#include <memory>

#include "platform/platform.h"
#include "runflow/run.h"

int main(int argc, char** argv) {
  std::unique_ptr<quillmark::Platform> platform = quillmark::MakePlatform();
  return quillmark::Run(quillmark::CommandLineArguments(argc, argv), *platform, std::cin, std::cout,
                        std::cerr);
}
