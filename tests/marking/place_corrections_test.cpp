// The corrections of places and publishers that weigh the model's scores, on
// labels and scores given by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "marking/labels.h"
#include "marking/marker_detail.h"
#include "marking/tagger.h"
#include "marking/tokens.h"
#include "tests/marking/placement_fixture.h"

namespace quillmark::marker_detail {
namespace {

// The labels of `line`, one letter a token (P, C, Y, J, D, T for the rest),
// after `correct` ran on `letters` with the model's scores of each token
// leaning to the publisher against the place by `lean`.
template <typename Correct>
std::string LettersAfter(std::string_view line, std::string_view letters,
                         const std::vector<int>& lean, Correct correct) {
  std::vector<Token> tokens;
  Tokenize(line, tokens);
  EXPECT_EQ(tokens.size(), letters.size());
  EXPECT_EQ(tokens.size(), lean.size());
  std::vector<Label> labels;
  std::vector<std::int32_t> emissions(tokens.size() * Tagger::kEmissionRow, 0);
  for (std::size_t i = 0; i < tokens.size() && i < letters.size() && i < lean.size(); ++i) {
    labels.push_back(LabelOfLetter(letters[i]));
    emissions[i * Tagger::kEmissionRow + static_cast<std::size_t>(Label::kPublisher)] = lean[i];
  }
  labels.resize(tokens.size(), Label::kOther);
  correct(tokens, emissions, labels);
  std::string out;
  for (const Label l : labels) {
    out += l == Label::kPublisher   ? 'P'
           : l == Label::kLocation  ? 'C'
           : l == Label::kDate      ? 'Y'
           : l == Label::kJournal   ? 'J'
           : l == Label::kContainer ? 'D'
                                    : 'T';
  }
  return out;
}

// A place and a publisher in one run are cut where the model's scores of
// the two sides lean apart; a state's code is no publisher, and a journal
// article or a conference paper keeps its one place.
TEST(SplitPlaceAndPublisherTest, CutsWhereTheModelsScoresLeanApart) {
  struct Case {
    std::string_view line, letters;
    std::vector<int> lean;  // a token's score for publisher less its score for place
    Kind kind;
    std::string_view expected;
  };
  const Case kCases[] = {
      {"Title. Masson, Pisa, Italy.", "TCCC", {0, 9000, -4000, -3000}, Kind::kWork, "TPCC"},
      {"Title. Stroud: Sutton, 1996.", "TCCY", {0, -6000, 4000, 0}, Kind::kWork, "TCPY"},
      {"Title. Baker Books, Staten Island.",
       "TPPPP",
       {0, 8000, 8000, -2000, -1000},
       Kind::kWork,
       "TPPCC"},
      {"Title. Portland, OR.", "TCC", {0, -9000, 9000}, Kind::kWork, "TCC"},
      {"Title. Pisa, Masson.", "TCC", {0, -1000, 1000}, Kind::kWork, "TCC"},
      {"Title. Journal. Paris, Seuil.", "TJCC", {0, 0, -9000, 9000}, Kind::kJournal, "TJCC"},
      {"Title. In Proc. Paris, France.", "TDDCC", {0, 0, 0, -9000, 9000}, Kind::kInWork, "TDDCC"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(
        LettersAfter(c.line, c.letters, c.lean,
                     [&c](const std::vector<Token>& tokens,
                          const std::vector<std::int32_t>& emissions, std::vector<Label>& labels) {
                       SplitPlaceAndPublisher(c.line, tokens, emissions, c.kind, labels);
                     }),
        c.expected);
  }
}

// A state, province or country the model gave the publisher's label goes on
// the place after it; a town the model gave it goes on the region's place
// when the town leans to the place; a publisher before a country stays.
TEST(JoinRegionToPlaceTest, RegionsAndTheirTownsAreOnePlace) {
  struct Case {
    std::string_view line, letters;
    std::vector<int> lean;  // a token's score for publisher less its score for place
    std::string_view expected;
  };
  const Case kCases[] = {
      {"Title. Stanford, California: 1997.", "TCPY", {0, 0, 0, 0}, "TCCY"},
      {"Title. Lexington, KY. 2016.", "TCPY", {0, 0, 9000, 0}, "TCCY"},
      {"Title. Banff, Alberta, Canada, 1988.", "TCPPY", {0, 0, 0, 0, 0}, "TCCCY"},
      {"Title. Cambridge: Mass, 1989.", "TPCY", {0, -500, 0, 0}, "TCCY"},
      {"Title. Fort Lauderdale, Florida, 1996.", "TPPCY", {0, -3000, -3000, 0, 0}, "TCCCY"},
      {"Title. Oslo, Norway.", "TPC", {0, -6000, 0}, "TCC"},
      // Kept: a publisher's short name, a town that leans to the publisher, a
      // hyphenated name, a body, a town name as the region after a publisher.
      {"Title. Paris: PUF, 1990.", "TCPY", {0, 0, 0, 0}, "TCPY"},
      {"Title. Wageningen Publishers, The Netherlands.", "TPPCC", {0, 8000, 8000, 0, 0}, "TPPCC"},
      {"Title. Addison-Wesley, Massachusetts 1990.", "TPCY", {0, -1800, 0, 0}, "TPCY"},
      {"Title. Oxford University, England.", "TPPC", {0, -900, -900, 0}, "TPPC"},
      {"Title. Routledge, New York, 1990.", "TPCCY", {0, -900, 0, 0, 0}, "TPCCY"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(
        LettersAfter(c.line, c.letters, c.lean,
                     [&c](const std::vector<Token>& tokens,
                          const std::vector<std::int32_t>& emissions, std::vector<Label>& labels) {
                       JoinRegionToPlace(c.line, tokens, emissions, labels);
                     }),
        c.expected);
  }
}

}  // namespace
}  // namespace quillmark::marker_detail
