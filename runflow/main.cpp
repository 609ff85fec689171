#include <iostream>
#include <memory>

#include "runflow/platform.h"
#include "runflow/run.h"

int main(int argc, char** argv) {
  std::unique_ptr<quillmark::Platform> platform = quillmark::MakePlatform();
  return quillmark::Run({argv + 1, argv + argc}, *platform, std::cin, std::cout, std::cerr);
}
