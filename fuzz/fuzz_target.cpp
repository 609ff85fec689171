// One libFuzzer target; QUILLMARK_FUZZ_CHECK names the check of fuzz/checks.h
// that it runs. A failed property is printed and aborts, which libFuzzer
// reports as a finding and saves the input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string failure = quillmark::fuzz::QUILLMARK_FUZZ_CHECK(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "property failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
