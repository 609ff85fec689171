#ifndef QUILLMARK_OUTPUT_EXPORT_KINDS_H_
#define QUILLMARK_OUTPUT_EXPORT_KINDS_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "output/export_entry.h"

namespace quillmark {

/// `text` (UTF-8) lower-case, its ASCII letters, digits, "&" and single
/// blanks alone (é, è and É as "e", the single quotes as the typewriter
/// apostrophe, the bytes of any other character from U+0080 and "?" as "~"):
/// the form cue and kind words are compared in.
std::string FoldedWords(std::string_view text);

/// Does the folded text name the kind of a thesis («phd thesis», «doctoral
/// dissertation», «masterarbeit»)? A text of more than eight words, or one
/// that names a journal of abstracts, does not.
bool NamesThesis(std::string_view folded);

/// Does a thesis' genre (UTF-8) name a master's or diploma thesis («M.S.
/// thesis», «Master's thesis», «Diplomarbeit»)?
bool NamesMastersThesis(std::string_view genre);

/// Reads `text` (UTF-8) as the date a web address was read on: a cue
/// («Accessed», «Retrieved», «cited», «abgerufen am», «consulté le») and a
/// date with its year («14 January 2022», «2021 Mar 5», «2020-05-02»,
/// «2.5.2020»), perhaps a closing «from» or «at»; `iso` gets "YYYY-MM-DD"
/// ("YYYY-MM" without a day). False for any other text.
bool ReadAccessDate(std::string_view text, std::string& iso);

/// Reads `text` (UTF-8) as a report statement: a report's words at its start,
/// perhaps after an issuer's initials («Technical Report», «Tech. Rep.»,
/// «Working paper», «Arbeitspapier», «ALRC Report»; a
/// plain «Report», «Bericht» or «Rapport» only with a number) into `genre` as
/// typed, then the number («TR-96-266», «No. 41») into `number`; `rest` is
/// the text after a comma, semicolon or period behind the number. False, and nothing set, for any
/// other text.
bool ReadReport(std::string_view text, std::string& genre, std::string& number,
                std::string_view& rest);

/// The kind a bracketed text names («Data set», «Dataset», «Computer
/// software», «Computer program»), given folded; kGeneric for any other.
ExportKind BracketedKind(std::string_view folded);

/// Gives a book or generic entry the kind its texts tell plainly: a thesis
/// (its genre names one), a report (a report statement), a data set or
/// software (a bracketed «[Data set]» or «[Computer software]» as other
/// text or at the end of the title, which then leaves the title for the
/// genre), or a web page (a web address that is no DOI link nor PDF, and no
/// container, publisher, editors, edition, volume, issue, pages nor DOI). An
/// article in a journal whose name is a newspaper's («Times», «Guardian»,
/// «Zeitung», ...) or a magazine's, with no volume of digits and no issue,
/// is a newspaper or magazine article when its full date is found. The full
/// date of those and of a web page («2019, May 3» after "*Y" in `line`, up
/// to a closing bracket, or a part of the note up to `other_end` (the other
/// texts' parts) that is a date alone, which then leaves the note) gives the
/// entry's month and day.
void RefineExportKind(std::string_view line, std::size_t other_end, ExportEntry& entry);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_KINDS_H_
