#ifndef QUILLMARK_OUTPUT_TEMPLATE_RENDER_H_
#define QUILLMARK_OUTPUT_TEMPLATE_RENDER_H_

#include <string>

namespace quillmark {

class ReferenceRecord;
struct StyleEntry;

/// Renders `record` into `line` (replacing it) by the StyleTemplate of its
/// container kind: line 4 of `entry` when field J holds text, else line 5 for
/// D, else line 6 for B; the segments' contributions followed by ".". A
/// record without J, D and B renders as slot 0 followed by " *". Values are
/// inserted exactly as they stand. A segment left out for its empty field
/// passes the separator that opens its prefix (".", ",", ";" or ":") to the
/// next segment that renders when that one's prefix is a lone blank. Never reads past the end of a
/// template: a last segment without "!" ends with the template, a template shorter than two bytes
/// renders as "." alone, and a segment whose field letter would be its own "!" ("*!", "!") names
/// slot 0 and has no emphasis code and no suffix.
void RenderTemplate(const ReferenceRecord& record, const StyleEntry& entry, std::string& line);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_TEMPLATE_RENDER_H_
