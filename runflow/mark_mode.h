#ifndef QUILLMARK_RUNFLOW_MARK_MODE_H_
#define QUILLMARK_RUNFLOW_MARK_MODE_H_

#include <iosfwd>

namespace quillmark {

struct Invocation;
class Platform;

/// `--mark`: writes a copy of the source with proposed field markers
/// (SOURCE_marked.txt beside the source, or the invocation's output; "-" is
/// standard output), in the source's own encoding and byte-order mark, each
/// line with its own line end (see MarkDocument). Lines that hold a marker,
/// marked paragraphs, reference-table blocks, lines shorter than three bytes
/// and lines longer than kLongestMarkedLine are copied as they are. The
/// files are settled as for every run that asks nothing (run_files.h; a
/// SOURCE of "-" is read from `in`). Asks nothing and waits for nothing;
/// prints one short report on `out` (on `err` when the copy goes to standard
/// output). A failure is one line on `err`. Returns 0 after a written copy,
/// else 1.
int RunMarkMode(const Invocation& invocation, Platform& platform, std::istream& in,
                std::ostream& out, std::ostream& err);

}  // namespace quillmark

#endif  // QUILLMARK_RUNFLOW_MARK_MODE_H_
