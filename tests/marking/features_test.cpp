#include "marking/features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "marking/tagger.h"
#include "marking/tokens.h"

namespace quillmark {
namespace {

std::vector<std::uint64_t> Sorted(std::vector<std::uint64_t> ids) {
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A token's features are those of its place (ids and codes) with those of its own text and
// its neighbours' texts (the line's edges at its ends): the tagger sums the
// texts' weights once per text, so any feature put in the wrong group would
// change the labels.
// Lines of every kind of layout; the first token a bullet, texts met twice
// in one line, texts longer than the tagger keeps.
constexpr std::string_view kLines[] = {
    "Smith, J. (2001). A study of things. Journal of Applied Physics, 12(3), 45-67.",
    "Bandura, A. (1997). Self-efficacy: The exercise of control. W. H. Freeman.",
    "Lander ES, Linton LM, Birren B, et al. Initial sequencing. Nature. 2001 Feb "
    "15;409(6822):860-921.",
    "M\xfc"
    "ller, H. \x84"
    "Die Stadt\x93, in: Hrsg. K. Schmidt (Hg.): Geschichte. Berlin 1988, S. 3.",
    "\"Quoted title,\" in Proc. IEEE Conf. [Online]. Available: https://doi.org/10.1/x",
    "\x95 Devaney, J., Wild, J. Conference Program of the Society, Conference 43. Toronto.",
    "Donaudampfschifffahrtsgesellschaftskapit\xe4nswitwe, Q. Anticonstitutionnellement.",
    "Word",
    "1999",
    "\x95"
    " Devaney, Johanna, Jason Hockman, Jon Wild, Peter Schubert, Ichiro Fujinaga. Diatonic "
    "Semitone Tuning in Two-Part Singing. In Conference Program of the Society of Music Perception "
    "and Cognition Conference, 43. Toronto, ON, 2013.",
};

TEST(FeaturesTest, PlaceAndTextFeaturesMakeUpEveryTokensFeatures) {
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
      ASSERT_EQ(place.code_offsets.size(), tokens.size() + 1);
      for (std::size_t k = place.code_offsets[t]; k < place.code_offsets[t + 1]; ++k) {
        made.push_back(PlaceCodeId(place.codes[k]));
      }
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

// The tagger finds the same emission scores and labels from the place
// features with the texts as from every feature of every token, whatever
// its table of texts holds (each line is tagged twice).
TEST(FeaturesTest, TaggerScoresPlaceFeaturesWithTextsAsEveryFeature) {
  const Tagger& tagger = Tagger::BuiltIn();
  for (int round = 0; round < 2; ++round) {
    for (std::string_view line : kLines) {
      SCOPED_TRACE(line);
      std::vector<Token> tokens;
      Tokenize(line, tokens);
      LineFeatures all;
      ComputeFeatures(line, tokens, all);
      LineFeatures place;
      ComputePlaceFeatures(line, tokens, place);
      std::vector<Label> labels[2];
      std::vector<int> margins[2];
      std::vector<std::int32_t> emissions[2];
      std::int64_t kind_margin[2] = {0, 0};
      const Kind kind = tagger.Tag(all, labels[0], margins[0], &kind_margin[0], &emissions[0]);
      EXPECT_EQ(tagger.Tag(place, labels[1], margins[1], &kind_margin[1], &emissions[1]), kind);
      EXPECT_EQ(emissions[1], emissions[0]);
      EXPECT_EQ(labels[1], labels[0]);
      EXPECT_EQ(margins[1], margins[0]);
      EXPECT_EQ(kind_margin[1], kind_margin[0]);
    }
  }
}

}  // namespace
}  // namespace quillmark
