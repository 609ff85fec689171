#ifndef QUILLMARK_RUNFLOW_REVIEW_MODE_H_
#define QUILLMARK_RUNFLOW_REVIEW_MODE_H_

#include <iosfwd>

namespace quillmark {

class Platform;
struct Invocation;

/// `--review`: writes the review page of a list. Reads the source as the
/// conversion does (UTF-8 and UTF-16 converted; "-" is standard input, read
/// from `in`), splits every reference as the split forms do, and writes
/// SOURCE_review.html beside the source, or the invocation's output ("-" is
/// standard output, the default for a source on standard input). Needs the
/// control file: its abbreviations show beside journal names, and the
/// page's title names it. Asks nothing; after a written file prints its path
/// on `out`. With `show_marks` each line that the marking marks is shown
/// with the proposed markers and split as that marked copy. A problem with
/// the files is told on `err` as in every run that asks nothing
/// (run_files.h). Returns 0 after a written page, else 1; a failed read or
/// write throws.
int RunReviewMode(const Invocation& invocation, bool show_marks, Platform& platform,
                  std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_REVIEW_MODE_H_
