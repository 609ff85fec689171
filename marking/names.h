#ifndef QUILLMARK_MARKING_NAMES_H_
#define QUILLMARK_MARKING_NAMES_H_

#include <string>
#include <string_view>

namespace quillmark {

/// Rewrites a name list whose entries are written given name first
/// («Joseph A. Schumpeter and Jane Doe», «J. K. Smith, L. Brown») family name
/// first («Schumpeter, Joseph A., and Doe, Jane»), which is the order the
/// name normalization reads. Entries already family first («Smith, J.»,
/// «Smith JK», «de la Macorra JC») stay as they are; so does a list without
/// any given-name-first entry, byte for byte. Every word of the list is kept
/// and the list's closing punctuation stays at its end.
std::string RewriteNames(std::string_view names);

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_NAMES_H_
