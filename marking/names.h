#ifndef QUILLMARK_MARKING_NAMES_H_
#define QUILLMARK_MARKING_NAMES_H_

#include <string>
#include <string_view>

namespace quillmark {

/// Rewrites a name list so that the name normalization reads one person per
/// entry: entries written given name first («Joseph A. Schumpeter», «J. K.
/// Smith») are turned family name first («Schumpeter, Joseph A.»); undotted
/// initials get their periods («Lander ES» gives «Lander E.S.»); «et al.»
/// becomes the last entry after a comma; «y», «et», «e», «i», «og» and «und»
/// between two persons become «&». Lists already family first («Smith, J.»,
/// «García Márquez, G.»), bodies, and lists that need none of this stay byte
/// for byte. Every name word is kept and the list's closing punctuation stays
/// at its end. With `initials`, every given name of two letters or more
/// (the words after a family name's comma where the list pairs them, or
/// before the family name of a person written given name first) is written
/// as its initial with a period: «Kuhn, Thomas S.» gives «Kuhn, T. S.»,
/// «Jean-Paul» gives «J.-P.»; a «?» that stands for a letter the text could
/// not hold counts as a capital there.
std::string RewriteNames(std::string_view names, bool initials = false);

}  // namespace quillmark

#endif  // QUILLMARK_MARKING_NAMES_H_
