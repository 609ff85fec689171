// Labels given by hand, one letter a token, and the fields the parser reads
// from the line the marker places for them: the tests of the corrections
// after the model share these.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "marking/labels.h"
#include "marking/marker_detail.h"
#include "marking/tokens.h"
#include "parsing/reference_record.h"

namespace quillmark::marker_detail {

inline Label LabelOfLetter(char c) {
  switch (c) {
    case 'K':
      return Label::kCitation;
    case 'A':
      return Label::kAuthor;
    case 'Y':
      return Label::kDate;
    case 'T':
      return Label::kTitle;
    case 'J':
      return Label::kJournal;
    case 'D':
      return Label::kContainer;
    case 'E':
      return Label::kEditor;
    case 'V':
      return Label::kVolume;
    case 'S':
      return Label::kPages;
    case 'P':
      return Label::kPublisher;
    case 'C':
      return Label::kLocation;
    case 'O':
      return Label::kDoi;
    case 'U':
      return Label::kUrl;
    default:
      return Label::kOther;
  }
}

// The fields the parser reads from `line` marked with one label a token
// (`letters`: one letter a token, as the field letters; X other text).
inline std::string Fields(std::string_view line, std::string_view letters) {
  std::vector<Token> tokens;
  Tokenize(line, tokens);
  EXPECT_EQ(tokens.size(), letters.size()) << line;
  std::vector<Label> labels;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    labels.push_back(LabelOfLetter(i < letters.size() ? letters[i] : 'X'));
  }
  const auto has = [&labels](Label l) {
    return std::find(labels.begin(), labels.end(), l) != labels.end();
  };
  const Kind kind = has(Label::kJournal)     ? Kind::kJournal
                    : has(Label::kContainer) ? Kind::kInWork
                                             : Kind::kWork;
  std::vector<int> margins(tokens.size(), 30000);
  return DebugString(PlaceMarkers(line, tokens, labels, margins, kind).record);
}

}  // namespace quillmark::marker_detail
