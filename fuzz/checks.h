#ifndef QUILLMARK_FUZZ_CHECKS_H_
#define QUILLMARK_FUZZ_CHECKS_H_

// Property checks shared by the fuzz targets and the regression replay in the
// test suite. Each check feeds one arbitrary input to a part of the program
// and tests what must hold for every input; it returns the empty text when
// all holds, else a description of the first property that failed.

#include <array>
#include <string>
#include <string_view>

namespace quillmark::fuzz {

/// The input is one source line. Checks the record's shape (slot 0 alone or
/// fields alone, at most one container field, only bytes the filter keeps,
/// trimmed edges, number fields ending in a digit), that a reused record
/// gives the same result, and that a split record survives a write and read
/// of the reference-table form unchanged.
std::string CheckParseReference(std::string_view input);

/// The input is a raw name list. Checks that the result holds no "*" and no
/// ";", that every comma is followed by a blank, that its edges are trimmed,
/// and that it stays within three times the input's length.
std::string CheckNormalizeNames(std::string_view input);

/// Byte 1 chooses whether the names are normalized first; up to the first
/// line feed follows the NameListFormat, after it the names. Checks that an
/// empty list stays empty, a single entry without inner blank stays as it
/// is, the result's length is bounded, and, where the format and the list
/// meet the format's limits, the result against a direct reading of the rules.
std::string CheckFormatNames(std::string_view input);

/// Line-feed separated: the three StyleTemplates (J, D, B), then slots 0 to
/// 20 of a record. Checks the unsplit rendering, the final period, a length
/// bound, and, for a selected template that ends with "!", the result
/// against a direct reading of the rules.
std::string CheckRenderTemplate(std::string_view input);

/// The input is a rendered line. Checks the "\par" ending, trimmed edges, a
/// length bound, that a line without punctuation, blanks or "#" only gains
/// "\par", and (for lines up to 1,024 bytes) the result against a direct
/// reading of the rules with a plain replace-from-the-start loop. Then checks
/// the balancing of the finished paragraph against a direct reading of its
/// rule (balanced afterwards, unchanged when balanced before), and the input
/// taken as source text: its backslash escaping against a direct reading.
std::string CheckFinishRtfLine(std::string_view input);

/// Byte 1 holds flags (argument form, existing outputs, failing writes,
/// locked or missing files); the rest is the control file, the source file
/// and the typed answers, separated by bytes 0xFE. Runs the whole program in
/// memory and checks the exit status (0 or 1), the error stream, that the
/// inputs stay byte-identical, that at most the one output file changes (none
/// after a resign), and the frame of a finished output document.
std::string CheckWholeRun(std::string_view input);

/// The input is the raw bytes of an input file. Checks that the detected
/// encoding does not depend on how the bytes are split into chunks and that
/// Settled() never comes before a byte that would change Result(); that the
/// transcoded text and its unmappable count, in every encoding, do not depend
/// on the read sizes and stay within the input's length (one and a half
/// times it for UTF-16, where a ligature of two bytes gives three letters); that Windows-1252
/// passes through unchanged; and that the input taken as Windows-1252 and
/// written as UTF-8 or UTF-16 reads back as itself (no-break space as blank).
std::string CheckTranscode(std::string_view input);

/// The input is one source line. Checks that the marker leaves a line it
/// does not mark as it is; that a marked line, without the markers, is the
/// input byte for byte, or, when a name list was turned round, holds the same
/// words; that the parser splits the marked line (one kind of container);
/// and that marking the marked line again changes nothing. Then, the input
/// taken as a typed UTF-8 line: that its marked copy reads as the marker's
/// line for it, and is UTF-8 when the input is.
std::string CheckMarkReference(std::string_view input);

/// The input is a command line, its arguments separated by NUL bytes. Runs
/// the program in memory against a small list and control file (standard
/// input holding the list too) and checks that it ends with 0, 1 or 2; with
/// 2 exactly for an argument error, which stderr tells in one line followed
/// by the usage line, nothing else written; that a mode run that fails ends
/// its error text with a line beginning "quillmark: "; and that at most one
/// file changes, none when the run failed.
std::string CheckOptions(std::string_view input);

/// Byte 1 holds flags (bit 1: the marking proposes markers, bit 2: the page
/// shows them); up to the first line feed follows the list's name, then the
/// source. Builds the review page of the source's references and reads it
/// back: well-formed XML of the page's own elements and attributes, one entry
/// per reference in order, whose highlighted line, highlights and field cells
/// hold exactly the texts given (so nothing of the source became markup) and
/// whose highlights lie inside their line.
std::string CheckReviewPage(std::string_view input);

/// Records separated by bytes 0xFE, each of slots 0 to 20 separated by line
/// feeds. Writes them in every export format and reads the documents back:
/// CSL JSON parses, one item per record under its key, whose texts are the
/// record's (formatting tags aside, which nest; compared where the record's
/// text holds no "<" of its own); every BibTeX entry opens
/// with its key and a comma and every field balances as BibTeX counts
/// braces; every RIS line is a tag, entries running from TY to ER; and no
/// export holds a control character.
std::string CheckExports(std::string_view input);

/// The input is a list typed in UTF-8 (each byte from 0xE0 stands for one
/// character of a small set: letters Windows-1252 has and lacks, spaces,
/// zero-width characters, quotes). Its CSL JSON export is UTF-8 and, with
/// every character Windows-1252 lacks as "?", the export of the list as
/// read in Windows-1252; every such character is one of the list's, and
/// the count of those lost is at most the "?" left.
std::string CheckTypedExports(std::string_view input);

/// The input is a list, its lines separated by line feeds. Joins it as
/// `--mark` does (WrappedListJoiner) and checks that every line is handed on
/// once and in order (only blank lines dropped); that a line handed on
/// alone is the source line byte for byte; and that a joined reference is a
/// reference line of at most 64 KiB holding the text of its lines (blanks
/// and hyphens aside), no line with markers, marked paragraph or table line
/// among them.
std::string CheckWrappedList(std::string_view input);

struct Target {
  std::string_view name;
  std::string (*check)(std::string_view input);
};

/// Every target, by the name of its corpus and regression folder.
inline constexpr std::array<Target, 13> kTargets{{
    {"parse_reference", CheckParseReference},
    {"normalize_names", CheckNormalizeNames},
    {"format_names", CheckFormatNames},
    {"render_template", CheckRenderTemplate},
    {"finish_rtf_line", CheckFinishRtfLine},
    {"whole_run", CheckWholeRun},
    {"transcode", CheckTranscode},
    {"mark_reference", CheckMarkReference},
    {"options", CheckOptions},
    {"review_page", CheckReviewPage},
    {"exports", CheckExports},
    {"typed_exports", CheckTypedExports},
    {"wrapped_list", CheckWrappedList},
}};

}  // namespace quillmark::fuzz

#endif  // QUILLMARK_FUZZ_CHECKS_H_
