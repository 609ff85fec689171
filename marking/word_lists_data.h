#ifndef QUILLMARK_MARKING_WORD_LISTS_DATA_H_
#define QUILLMARK_MARKING_WORD_LISTS_DATA_H_

#include <string_view>

namespace quillmark {

/// The table of the dictionary words compiled into the program
/// (data/word-lists/words.qwl, written by tools/word_lists.py; the build
/// turns it into a source with cmake/EmbedModel.cmake).
std::string_view BuiltInWordLists();

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_WORD_LISTS_DATA_H_
