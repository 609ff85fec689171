#ifndef QUILLMARK_PARSING_NAME_NORMALIZER_H_
#define QUILLMARK_PARSING_NAME_NORMALIZER_H_

#include <string>

namespace quillmark {

/// Rewrites a raw name list («Smith, J. & Brown, K.L.», «Smith J, Brown K»)
/// into the normalized form: entries of surname, one blank and initials
/// («K.L.»), joined by ", ". Every text yields a result; apart from the
/// joining words, the punctuation and the blanks, only what follows the
/// first "*" is dropped.
void NormalizeNames(std::string& text);

}  // namespace quillmark

#endif  // QUILLMARK_PARSING_NAME_NORMALIZER_H_
