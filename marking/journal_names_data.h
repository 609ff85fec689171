#ifndef QUILLMARK_MARKING_JOURNAL_NAMES_DATA_H_
#define QUILLMARK_MARKING_JOURNAL_NAMES_DATA_H_

#include <string_view>

namespace quillmark {

/// The table of the known journal names compiled into the program
/// (data/journal-names/journal-names.qjn, written by tools/journal_names.py
/// from journal-names.txt; the build turns it into a source with
/// cmake/EmbedModel.cmake).
std::string_view BuiltInJournalNames();

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_JOURNAL_NAMES_DATA_H_
