#ifndef QUILLMARK_OUTPUT_TEMPLATE_RENDER_H_
#define QUILLMARK_OUTPUT_TEMPLATE_RENDER_H_

#include <string>

namespace quillmark {

class ReferenceRecord;
struct StyleEntry;

/// Whether the editors of a record are one person or several, for the editor
/// words of a template («(Ed.)» or «(Eds.)»); kAsWritten keeps the template's.
enum class EditorNumber { kAsWritten, kOne, kSeveral };

/// The number of persons of a normalized name list («Lerner R.M., Damon W.»
/// is several, «et al.» counts as a further person, and so does «u.a.»
/// behind the last entry's initials); kAsWritten when empty,
/// and for one entry whose surname holds three words or more (persons whose
/// given names were written out, run together).
EditorNumber EditorNumberOf(std::string_view names);

/// Renders `record` into `line` (replacing it) by the StyleTemplate of its
/// container kind: line 4 of `entry` when field J holds text, else line 5 for
/// D, else line 6 for B; the segments' contributions followed by ".". A
/// record without J, D and B renders as slot 0 followed by " *". Values are
/// inserted exactly as they stand. A segment left out for its empty field
/// passes the separator that opens its prefix (".", ",", ";" or ":") to the
/// next segment that renders when that one's prefix is a lone blank. A
/// journal or larger work that opens with the cue «in » or «in:» begins with
/// a capital where what the line holds before it ends a sentence, and one
/// that opens with «In » or «In:» in small letters behind a comma. Never reads past the end of a
/// template: a last segment without "!" ends with the template, a template shorter than two bytes
/// renders as "." alone, and a segment whose field letter would be its own "!" ("*!", "!") names
/// slot 0 and has no emphasis code and no suffix.
/// The editor words behind field E («Ed.», «Eds.», «ed.», «eds.», «editor»,
/// «editors») take the number `editors` says.
void RenderTemplate(const ReferenceRecord& record, const StyleEntry& entry, std::string& line,
                    EditorNumber editors = EditorNumber::kAsWritten);

/// True for a whole work with editors and no names, an edited book: no
/// template of a whole work prints editors, so a style lists it under them.
bool IsEditedBook(const ReferenceRecord& record);

/// The editor word that `entry`'s template for a part of a larger work puts
/// behind the editors: its segment of field E from behind the field (and
/// its emphasis code) to the segment's end, without the commas, semicolons,
/// colons and blanks that end it («(Eds.)» of « (Eds.),», «, ed.» of
/// «, ed.,»). Where nothing stands behind the field, the word of a cue
/// before it behind a comma («, editor» of «edited by *E», «, ed.» of «ed. by
/// *E»); else empty.
std::string EditorWord(const StyleEntry& entry, EditorNumber editors = EditorNumber::kAsWritten);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_TEMPLATE_RENDER_H_
