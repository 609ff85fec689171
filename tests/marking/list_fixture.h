// Five references in Windows-1252, four of one style (their places end in a
// colon), in which the list's layout settles where the third one's place
// ends: «Thessaloniki: Brepols,» is the place «Thessaloniki» and the
// publisher «Brepols» as the list has it, where the line alone gives one
// place «Thessaloniki: Brepols» (a conference paper, whose place the
// marker alone does not cut by the model's scores).
#pragma once

#include <string_view>

namespace quillmark::test {

inline constexpr std::string_view kOneStyleList[] = {
    "5. Tolmie PB. Komyunithi Ongakuryoho ni okeru Ongaku no Geijututeki kachi to Shakaiteki "
    "igi: Autosaidaa-Aato ni kansuru Giron wo tegakari ni [Artistic value and social meaning of "
    "music in community music therapy: A discussion referring to the discourses on outsider art. "
    "In: Proteins, Amino Acids and Peptides as Ions and Dipolar Ions. Austin: ACM, 2017. ; "
    "1512\x96"
    "1521.",
    "7. Leach M, Troiano A, Bloom PN, Delmas AT. The Control of Discrete Event Systems. In: "
    "Rallier DB, Mayers PE, Chang DA, editors. Bioinformatics. Karlsruhe: Delft University "
    "Press, 1952. ; 17\x96"
    "33.",
    "8. Augros A. Discerning Leadership. In: Proceedings of the Go-Between Conference. "
    "Thessaloniki: Brepols, 1970.",
    "15. Burgers BT, Beek R. The Origins of the French Nobility. A Reassessment. Third World "
    "Quarterly 1972; 37: 795\x96"
    "828.",
    "King, P. H., Jason Lloyd and Abdellatif Glasgow (1990), A System for Interactive Encoding "
    "of Music Scores Under Computer Control (Toronto, ON: Department of Computer Systems, "
    "University of Uppsala and Department of Computer Engineering, Malardalen University).",
};

}  // namespace quillmark::test
