#ifndef QUILLMARK_RUNFLOW_REVIEW_MODE_H_
#define QUILLMARK_RUNFLOW_REVIEW_MODE_H_

#include <iosfwd>

namespace quillmark {

class Platform;
struct Invocation;

/// Writes the review page of a list: reads the source as the conversion
/// does (UTF-8 and UTF-16 converted), splits every reference as the split
/// forms do, and writes SOURCE_review.html beside the source (or the
/// invocation's output; "-" writes the page to `out`). Needs the control
/// file (its abbreviations show beside journal names; the page's title
/// names it). Asks nothing; on success prints the page's path on `out` and
/// returns 0. A problem with the files gets the run's message on `err`
/// (without the wait for ENTER) and returns 1; so does any failure to read
/// or write, named in one line. With `show_marks` the page shows the
/// markers the marking proposes for each line.
int RunReviewMode(const Invocation& invocation, bool show_marks, Platform& platform,
                  std::ostream& out, std::ostream& err);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_REVIEW_MODE_H_
