#ifndef QUILLMARK_PARSING_NAME_NORMALIZER_H_
#define QUILLMARK_PARSING_NAME_NORMALIZER_H_

#include <string>

namespace quillmark {

/// Rewrites a raw name list («Smith, J. & Brown, K.L.», «Smith J, Brown K»)
/// into the normalized form: entries of surname, one blank and initials
/// («K.L.»), joined by ", ". Every text yields a result; words are lost only
/// where the normalization rules drop them (a last word ended by the list's
/// end in an entry that has a surname, and everything after a "*").
void NormalizeNames(std::string& text);

}  // namespace quillmark

#endif  // QUILLMARK_PARSING_NAME_NORMALIZER_H_
