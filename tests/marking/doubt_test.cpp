/*
 * Tests how a marked reference comes to be listed as doubtful. Hand-built records go through
 * CheckRecord, which flags faulty fields by slot, and hand-set signals go through NeedsALook,
 * which decides from the score and the fault flag. Whole lines then go through MarkReference, and
 * the named signals it returns are compared with known values.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "gtest/gtest.h"
#include "marking/doubt_model.h"
#include "marking/marker.h"
#include "marking/marker_detail.h"
#include "parsing/reference_record.h"
#include "tests/output/record_builder.h"

namespace quillmark {
namespace {

// A name's position in kDoubtValueNames is its index in `values`, so the two must keep the same
// order.
int Value(const DoubtSignals& s, std::string_view name) {
  const auto at = std::find(std::begin(kDoubtValueNames), std::end(kDoubtValueNames), name);
  EXPECT_NE(at, std::end(kDoubtValueNames)) << name;
  return s.values[static_cast<std::size_t>(at - std::begin(kDoubtValueNames))];
}

// Records that are wrong whatever the model meant, and the field found wrong.
TEST(DoubtTest, ARecordThatIsWrongAnywayIsAlwaysListed) {
  struct Case {
    ReferenceRecord record;
    char letter;
  };
  const Case cases[] = {
      {MakeRecord({{'A', "Oak A."}, {'T', ")."}, {'J', "Cells"}}), 'T'},
      {MakeRecord({{'A', "Oak A."}, {'T', "Title"}, {'B', "Book"}}), 'T'},
      {MakeRecord({{'A', "Goldman JM Majhail NS"}, {'T', "Title"}, {'J', "Cells"}}), 'A'},
      {MakeRecord({{'A', "Oak A."}, {'J', "Cells"}, {'V', "Spring issue 4"}}), 'V'},
  };
  for (const Case& c : cases) {
    // Starts all false for each case, so a flag from one record cannot pass the next. Only the
    // named field is checked; others may be flagged too.
    std::array<bool, kSlotCount> faulty{};
    marker_detail::CheckRecord(c.record, faulty);
    EXPECT_TRUE(faulty[static_cast<std::size_t>(SlotOf(c.letter))]) << c.letter;
  }
  DoubtSignals s;
  // One below the limit, the score alone asks for no look, so the change after `fault` is set
  // comes from the fault.
  s.look_score = marker_detail::kLookScore - 1;
  EXPECT_FALSE(marker_detail::NeedsALook(s));
  s.fault = true;
  EXPECT_TRUE(marker_detail::NeedsALook(s));
  std::array<bool, kSlotCount> faulty{};
  marker_detail::CheckRecord(
      MakeRecord(
          {{'A', "Oak A."}, {'T', "Title"}, {'J', "Cells"}, {'V', "12"}, {'S', "3"}, {'F', "4"}}),
      faulty);
  // A sound record must flag nothing; without this, a check that flagged each field would pass the
  // cases above.
  EXPECT_EQ(std::count(faulty.begin(), faulty.end(), true), 0);
}

// What the signals say of the line they come from.
TEST(DoubtTest, SignalsDescribeTheLine) {
  struct Case {
    std::string_view line, signal;
    int value;
  };
  // Each row checks one signal, so lines recur. Both marks around "Growth." count, giving 2 for
  // quotes, and 2001 is the one year number beside 12(3) and 34-56.
  constexpr Case kCases[] = {
      {"Oak, A. (2001). Growth of cells. Journal of Cells, 12(3), 34-56.", "year_numbers", 1},
      {"Oak, A. (2001). Growth of cells. Journal of Cells, 12(3), 34-56.", "no_year", 0},
      {"Oak, A. (2001). Growth of cells. Journal of Cells, 12(3), 34-56.", "has_pages", 1},
      {"Oak, A. (2001). Growth of cells. Journal of Cells, 12(3), 34-56.", "quotes", 0},
      {"Oak, A. 2001. \"Growth.\" In Cells, edited by B. Elm, 3-4. Boston: Bay.", "in_cue", 1},
      {"Oak, A. 2001. \"Growth.\" In Cells, edited by B. Elm, 3-4. Boston: Bay.", "quotes", 2},
      {"Oak, A. 2001. \"Growth.\" In Cells, edited by B. Elm, 3-4. Boston: Bay.", "editor_words",
       1},
  };
  for (const Case& c : kCases) {
    const MarkResult r = MarkReference(c.line, MarkContext{});
    ASSERT_TRUE(r.marked) << c.line;
    EXPECT_EQ(Value(r.signals, c.signal), c.value) << c.line << ' ' << c.signal;
  }
}

}  // namespace
}  // namespace quillmark
