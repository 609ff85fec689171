/*
 * Turns tag names into labels and labels into marker letters, through two stateless lookups that
 * both fall back to the field of no role.
 */
#include "marking/labels.h"

#include <array>
#include <utility>

namespace quillmark {

Label LabelOfTag(std::string_view tag) noexcept {
  // The match is exact, letter case included; kOther has no entry because it is the fallback.
  static constexpr std::array<std::pair<std::string_view, Label>, 13> kTags{{
      {"citation-number", Label::kCitation},
      {"author", Label::kAuthor},
      {"date", Label::kDate},
      {"title", Label::kTitle},
      {"journal", Label::kJournal},
      {"container-title", Label::kContainer},
      {"editor", Label::kEditor},
      {"volume", Label::kVolume},
      {"pages", Label::kPages},
      {"publisher", Label::kPublisher},
      {"location", Label::kLocation},
      {"doi", Label::kDoi},
      {"url", Label::kUrl},
  }};
  for (const auto& [name, label] : kTags) {
    if (name == tag) return label;
  }
  return Label::kOther;
}

char FieldLetterOf(Label label, char kind) {
  switch (label) {
    case Label::kCitation:
      return 'K';
    case Label::kAuthor:
      return 'A';
    case Label::kDate:
      return 'Y';
    case Label::kTitle:
      // With kind 'B' the title is itself the container and gives 'B'; with 'J' or 'D' it gives
      // 'T'.
      return kind == 'B' ? 'B' : 'T';
    case Label::kJournal:
      return 'J';
    case Label::kContainer:
      // Under 'J' or 'B' a larger work shares the 'X' of kOther.
      return kind == 'D' ? 'D' : 'X';
    case Label::kEditor:
      return 'E';
    case Label::kVolume:
      return 'V';
    case Label::kPages:
      return 'S';
    case Label::kPublisher:
      return 'P';
    case Label::kLocation:
      return 'C';
    case Label::kDoi:
      return 'O';
    case Label::kUrl:
      return 'U';
    case Label::kOther:
      // Without a default case, compilers can warn when a new label lacks a letter.
      break;
  }
  return 'X';
}

}  // namespace quillmark
