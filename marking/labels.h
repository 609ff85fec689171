#ifndef QUILLMARK_MARKING_LABELS_H_
#define QUILLMARK_MARKING_LABELS_H_

#include <string_view>

namespace quillmark {

/// What a token of a reference line belongs to, as the tagger labels it.
enum class Label : unsigned char {
  kOther,      // notes, editions, genres and the like: a field of no role
  kCitation,   // a leading citation number: «[12]», «12.»
  kAuthor,     // the name list
  kDate,       // the year, with its day, month and brackets
  kTitle,      // the title (of the book itself, for a whole book)
  kJournal,    // the journal of an article
  kContainer,  // the larger work of a chapter or conference paper
  kEditor,     // the editors' name list, with «In» and «(Eds.)»
  kVolume,     // volume and issue
  kPages,      // page range, single page or article number
  kPublisher,
  kLocation,  // place of publication
  kDoi,
  kUrl,
};

inline constexpr int kLabelCount = 14;

/// The kind of a reference, which decides its container marker.
enum class Kind : unsigned char {
  kJournal,  // a journal article: «*J»
  kInWork,   // a part of a larger work, such as a chapter: «*D»
  kWork,     // a whole work, such as a book, thesis or report: «*B»
};

inline constexpr int kKindCount = 3;

/// False for the container labels a kind has no use for: a journal article
/// has no larger work, a part of one no journal, a whole work neither.
constexpr bool Allows(Kind kind, Label label) {
  switch (kind) {
    case Kind::kJournal:
      return label != Label::kContainer;
    case Kind::kInWork:
      return label != Label::kJournal;
    case Kind::kWork:
      return label != Label::kJournal && label != Label::kContainer;
  }
  return true;
}

/// The label of a tag of the labelled training data; kOther for tags that
/// have no field of their own.
Label LabelOfTag(std::string_view tag) noexcept;

/// The field letter of a label's marker in a reference whose container
/// marker is `kind` ('J', 'D' or 'B'): a title is the book's own in a whole
/// work, a larger work is text of no field outside a part of one.
char FieldLetterOf(Label label, char kind);

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_LABELS_H_
