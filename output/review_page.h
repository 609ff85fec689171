#ifndef QUILLMARK_OUTPUT_REVIEW_PAGE_H_
#define QUILLMARK_OUTPUT_REVIEW_PAGE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

class AbbreviationTable;
class ReferenceRecord;

/// One reference as the review page shows it. The texts are Windows-1252.
struct ReviewReference {
  /// The reference as typed: one source line (a marked paragraph with its
  /// "***"), or a reference-table block, its lines each ended by "\n", the
  /// first being "***".
  std::string_view typed;
  bool table_block = false;
  /// The marked copy of the line that the marking proposes, or empty. When
  /// given, the page shows it under `typed` and `record` comes from it.
  std::string_view proposed;
  /// Letters of the fields whose marking is doubtful.
  std::string_view doubtful;
  /// The fields, as the reference table of the same input holds them.
  const ReferenceRecord* record = nullptr;
  /// The proposal as the marked copy holds it, in UTF-8, and for each byte
  /// of `proposed` where its character begins there, then where the last
  /// one ends. When given, the page shows the proposal in these characters.
  std::string_view proposed_utf8 = {};
  const std::vector<std::size_t>* proposed_starts = nullptr;
  /// For a reference joined from several lines of a wrapped list: its first
  /// and last source line (1-based), and the source lines whose join onto
  /// the line before, or whose line-end hyphen before them, is unsure.
  std::size_t first_line = 0;
  std::size_t last_line = 0;
  std::vector<std::size_t> unsure_joins = {};
  std::vector<std::size_t> unsure_hyphens = {};
};

/// Why a reference is listed under "needs a look"; a set of these bits.
enum LookReason : unsigned {
  kNotSplit = 1,        // no container found: the line stays unsplit
  kNoYear = 2,          // split, field Y empty
  kNoNames = 4,         // split, field A empty
  kNumbersInTitle = 8,  // field T holds a number of two or more digits not joined to a letter
  kDoubtfulMarks = 16,  // the marking is unsure of a field
  kUnsureJoin = 32,     // joined from wrapped lines, unsure where or how
};

/// The reasons that apply to `reference`.
unsigned LookReasons(const ReviewReference& reference);

/// Builds the review page: one self-contained UTF-8 HTML document (no
/// script, no external resource) that is also well-formed XML. It has a
/// title naming the list and the control file, a legend of the field
/// colours and letters, the list of references that need a look (each
/// linking to its entry), and one entry per reference in the order added:
/// an element with data-ref="N" (N from 1) holding, for a reference joined
/// from several lines, its source lines (data-lines="FIRST-LAST"), the text as typed with
/// each field's text highlighted (data-span="L", the letter shown beside it
/// and the field's name on hover), and a table of the fields (value cells
/// data-field="L", holding exactly the field's text). A journal name that
/// the abbreviation table abbreviates shows its abbreviation beside it
/// (data-abbr on the cell, drawn by the style sheet, so that the cell's
/// text stays the field's).
/// The entries are kept in memory until the page is written; the page's
/// size grows linearly with the references.
class ReviewPage {
 public:
  /// `list_name` and `control_name` are UTF-8. `abbreviations` must outlive
  /// the page. `proposals`: the entries show proposed markers.
  ReviewPage(std::string list_name, std::string control_name,
             const AbbreviationTable& abbreviations, bool proposals);

  /// Adds the next reference's entry. REQUIRES: `reference.record` is set.
  void Add(const ReviewReference& reference);

  /// The page is Head() + Entries() + Tail(), written after the last Add.
  std::string Head() const;
  const std::string& Entries() const { return entries_; }
  static std::string_view Tail();

  std::size_t reference_count() const { return count_; }
  std::size_t look_count() const { return look_count_; }

 private:
  std::string list_name_;
  std::string control_name_;
  const AbbreviationTable& abbreviations_;
  bool proposals_;
  std::size_t count_ = 0;
  std::size_t look_count_ = 0;
  bool joined_ = false;     // an entry shows the source lines it was joined from
  std::string look_items_;  // the <li> elements of the "needs a look" list
  std::string entries_;
};

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_REVIEW_PAGE_H_
