#include "marking/names.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "parsing/name_normalizer.h"

namespace quillmark {
namespace {

// With initials every given name the list's form shows becomes its initial,
// and the list then normalizes to one person per entry; what the form leaves
// open stays as typed.
TEST(RewriteNamesTest, WritesGivenNamesAsInitialsWhereTheListShowsThem) {
  struct Case {
    std::string_view names, rewritten, normalized;
  };
  constexpr Case kCases[] = {
      {"Kuhn, Thomas S.", "Kuhn, T. S.", "Kuhn T.S."},
      {"Otter, Samuel, and Sanborn, Geoffrey", "Otter, S., and Sanborn, G.",
       "Otter S., Sanborn G."},
      {"Thomas S. Kuhn", "Kuhn, T. S.", "Kuhn T.S."},
      {"Sartre, Jean-Paul.", "Sartre, J.-P.", "Sartre J.-P."},
      {"Hobsbawm, Eric, and Terence Ranger", "Hobsbawm, E., and Ranger, T.",
       "Hobsbawm E., Ranger T."},
      {"Ludwig van Beethoven and Anna Smith", "van Beethoven, L., and Smith, A.",
       "van Beethoven L., Smith A."},
      {"Smith, John Paul, and Doe, Jane", "Smith, J. P., and Doe, J.", "Smith J.P., Doe J."},
      {"Kowalski, ?ukasz", "Kowalski, ?.", "Kowalski ?."},
      {"Otter, Samuel, Sanborn, G., et al.", "Otter, S., Sanborn, G., et al.",
       "Otter S., Sanborn G., et al."},
      // Left as typed: family names alone, whose pairing the list leaves
      // open; bodies; lists already in initials.
      {"Smith, Jones, and Brown", "Smith, Jones, and Brown", ""},
      {"Smith, Jones, Brown, and Green", "Smith, Jones, Brown, and Green", ""},
      {"World Health Organization", "World Health Organization", ""},
      {"Smith, J., & Brown, K. L.", "Smith, J., & Brown, K. L.", ""},
      {"Goldman JM, Majhail NS, et al.", "Goldman J.M., Majhail N.S., et al.", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.names);
    const std::string rewritten = RewriteNames(c.names, true);
    EXPECT_EQ(rewritten, c.rewritten);
    if (!c.normalized.empty()) {
      std::string normalized = rewritten;
      NormalizeNames(normalized);
      EXPECT_EQ(normalized, c.normalized);
    }
  }
  // Without initials given names stay, and a «?» is no capital.
  EXPECT_EQ(RewriteNames("Otter, Samuel, and Sanborn, Geoffrey"),
            "Otter, Samuel, and Sanborn, Geoffrey");
  EXPECT_EQ(RewriteNames("?ukasz Kowalski"), "?ukasz Kowalski");
  EXPECT_EQ(RewriteNames("?ukasz Kowalski", true), "Kowalski, ?.");
}

}  // namespace
}  // namespace quillmark
