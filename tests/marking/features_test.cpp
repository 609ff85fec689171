#include "marking/features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "marking/tokens.h"

namespace quillmark {
namespace {

std::vector<std::uint64_t> Sorted(std::vector<std::uint64_t> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A token's features are those of its place with those of its own text and
// its neighbours' texts (the line's edges at its ends): the tagger sums the
// texts' weights once per text, so any feature put in the wrong group would
// change the labels.
TEST(FeaturesTest, PlaceAndTextFeaturesMakeUpEveryTokensFeatures) {
  constexpr std::string_view kLines[] = {
      "Smith, J. (2001). A study of things. Journal of Applied Physics, 12(3), 45-67.",
      "Bandura, A. (1997). Self-efficacy: The exercise of control. W. H. Freeman.",
      "Lander ES, Linton LM, Birren B, et al. Initial sequencing. Nature. 2001 Feb "
      "15;409(6822):860-921.",
      "M\xfc"
      "ller, H. \x84"
      "Die Stadt\x93, in: Hrsg. K. Schmidt (Hg.): Geschichte. Berlin 1988, S. 3.",
      "\"Quoted title,\" in Proc. IEEE Conf. [Online]. Available: https://doi.org/10.1/x",
      "Word",
      "1999",
  };
  TextFeatures edge;
  ComputeEdgeFeatures(edge);
  EXPECT_EQ(edge.own_count, 0u);
  for (std::string_view line : kLines) {
    SCOPED_TRACE(line);
    std::vector<Token> tokens;
    Tokenize(line, tokens);
    ASSERT_FALSE(tokens.empty());
    LineFeatures all;
    ComputeFeatures(line, tokens, all);
    EXPECT_TRUE(all.texts.empty());
    LineFeatures place;
    ComputePlaceFeatures(line, tokens, place);
    EXPECT_EQ(place.line_ids, all.line_ids);
    ASSERT_EQ(place.texts.size(), tokens.size());
    ASSERT_EQ(place.offsets.size(), all.offsets.size());
    std::vector<TextFeatures> texts(tokens.size());
    for (std::size_t t = 0; t < tokens.size(); ++t) {
      EXPECT_EQ(place.texts[t], TokenText(line, tokens[t]));
      ComputeTextFeatures(place.texts[t], texts[t]);
    }
    for (std::size_t t = 0; t < tokens.size(); ++t) {
      SCOPED_TRACE(place.texts[t]);
      std::vector<std::uint64_t> made(place.ids.begin() + place.offsets[t],
                                      place.ids.begin() + place.offsets[t + 1]);
      const TextFeatures& own = texts[t];
      const TextFeatures& before = t > 0 ? texts[t - 1] : edge;
      const TextFeatures& after = t + 1 < tokens.size() ? texts[t + 1] : edge;
      made.insert(made.end(), own.own.begin(), own.own.begin() + own.own_count);
      made.insert(made.end(), before.of_previous.begin(),
                  before.of_previous.begin() + before.of_previous_count);
      made.insert(made.end(), after.of_next.begin(), after.of_next.begin() + after.of_next_count);
      const std::vector<std::uint64_t> expected(all.ids.begin() + all.offsets[t],
                                                all.ids.begin() + all.offsets[t + 1]);
      EXPECT_EQ(Sorted(made), Sorted(expected));
    }
  }
}

}  // namespace
}  // namespace quillmark
