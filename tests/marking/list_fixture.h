// Five references in Windows-1252 of one style (the publisher after the
// title's period, then a comma and the place), in which the list's layout
// settles where the third one's publisher begins: «U.S. SETES EDITIONS» is
// the publisher as the list has its publishers, where the line alone leaves
// «U.S.» to the title.
#pragma once

#include <string_view>

namespace quillmark::test {

inline constexpr std::string_view kOneStyleList[] = {
    "LAW, W.F. & DAB, H. 1997. RFID Based Indoor Navigational Aid for Persons with Severe "
    "Visual Impairments. Westminster John Knox Press, Concord.",
    "LEHNERT, A.G.C., KRAWINKLER, Y., GUICHARD, T.C. & KAUFMAN, R. 1983. Diagonally Implicit "
    "General Linear Methods for Ordinary Differential Equations. Nelson, Bratislava.",
    "LISI, O. 1960. The Sexual Victimization of College Women. U.S. SETES EDITIONS, Grand "
    "Rapids.",
    "MESQUITA, W.F., ARIS, I. & MOSES, D. 2016. Elements of bilateral symmetry of the "
    "Zhamanshin impact crater (abstract. In: Bradish, A., Volf, J. & Tavo, G. (eds) Markov "
    "Random Fields: Theory and Applications. John Benjamins, Waco, 763\x96"
    "777.",
    "MVUMBI, D.T. & BEACHMAN, K.A. 1963. Reichsaristokratie und Uradel. In: Simpson, M.D. & "
    "Rintamaki, M.J. (eds) IEEE International Conference on Big Data (Big Data. Printed by T. "
    "Saint by W. Charnley, Vesey and Whitfield, Florence, 1176\x96"
    "1208.",
};

}  // namespace quillmark::test
