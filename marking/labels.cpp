#include "marking/labels.h"

#include <array>
#include <utility>

namespace quillmark {

Label LabelOfTag(std::string_view tag) noexcept {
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

}  // namespace quillmark
