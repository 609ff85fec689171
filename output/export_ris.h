#ifndef QUILLMARK_OUTPUT_EXPORT_RIS_H_
#define QUILLMARK_OUTPUT_EXPORT_RIS_H_

#include <string>
#include <string_view>

#include "output/export_entry.h"

namespace quillmark {

/// Appends `entry` as one RIS record with the ID `key`: TY (JOUR, CONF, CHAP,
/// BOOK, GEN, THES, RPRT, ELEC, DATA, COMP, NEWS, MGZN), ID, AU, ED, PY, DA,
/// TI, JF, J2, BT, VL, IS, SP, EP, PB, CY, DO, UR and ER, one tag a line; control characters become
/// blanks.
void AppendRisEntry(const ExportEntry& entry, std::string_view key, std::string& out);

}  // namespace quillmark

#endif  // QUILLMARK_OUTPUT_EXPORT_RIS_H_
