// Replays the inputs kept for the fuzz targets through their checks.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "fuzz/checks.h"

namespace quillmark::fuzz {
namespace {

struct KeptInput {
  std::string_view target;
  std::string_view path;
  std::string_view bytes;
};

// kKeptInputs: every kept input, generated when the build is configured.
#include "kept_inputs.inc"

TEST(FuzzRegressionsTest, EveryKeptInputPassesItsTargetsCheck) {
  std::set<std::string_view> replayed;
  for (const KeptInput& input : kKeptInputs) {
    SCOPED_TRACE(std::string(input.path));
    const Target* target = nullptr;
    for (const Target& candidate : kTargets) {
      if (candidate.name == input.target) target = &candidate;
    }
    ASSERT_NE(target, nullptr) << "a folder that names no fuzz target";
    EXPECT_EQ(target->check(input.bytes), "");
    replayed.insert(input.target);
  }
  for (const Target& target : kTargets) {
    EXPECT_EQ(replayed.count(target.name), 1u) << "no kept input for " << target.name;
  }
}

}  // namespace
}  // namespace quillmark::fuzz
