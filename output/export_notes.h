#ifndef QUILLMARK_OUTPUT_EXPORT_NOTES_H_
#define QUILLMARK_OUTPUT_EXPORT_NOTES_H_

#include <cstddef>
#include <string_view>

namespace quillmark {

class ReferenceRecord;
class TypedRestorer;
struct ExportEntry;

/// Fills the entry's edition, genre, note and label from the texts of
/// `record` that no other field holds: the other text X, and the text after
/// every further "*X" of `line` (the line the record was parsed from, empty
/// for a reference table), each read as an edition («2nd ed.», «3. Aufl.»:
/// the edition's number), as an access date («Accessed 2 May 2020»), as an ISBN («ISBN
/// 0-471-35349-3», of a work that is no article), as the kind of a thesis («PhD thesis»: the
/// genre), in a book or generic entry also as a report statement («Technical Report TR-12»: the
/// genre and the number) or a bracketed kind («[Data set]»: the genre), as a cue the formats write
/// themselves («In:», «(Eds.)», «Retrieved from»: left out) or else as a part of the note; then Z
/// and L, parts of the note too; the note's parts joined by "; ". The citation number K is the
/// label, without a pair of brackets around it. `typed`, when given, has the
/// texts' "?" restored. Returns the size of the note before Z and L: its
/// parts up to there are other texts.
std::size_t FillOtherTexts(const ReferenceRecord& record, std::string_view line,
                           TypedRestorer* typed, ExportEntry& entry);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_NOTES_H_
