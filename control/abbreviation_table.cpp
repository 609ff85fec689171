#include "control/abbreviation_table.h"

#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

void AbbreviationTable::Add(std::string line) {
  const Pos p = quillmark::Find(line, "=");
  if (p > 1) {
    // A later entry with the same name part replaces the earlier one, which
    // is what comparing every entry in file order would decide.
    index_.insert_or_assign(std::string(Mid(line, 1, p - 1)),
                            std::string(Mid(line, p + 1, kMaxRest)));
  }
  lines_.push_back(std::move(line));
}

const std::string* AbbreviationTable::Find(std::string_view key) const {
  if (key.empty()) return nullptr;
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &it->second;
}

void LookUpAbbreviation(const AbbreviationTable& table, ReferenceRecord& record) {
  std::string& journal = record[kJournal];
  if (journal.empty()) return;
  std::string key = journal;
  TrimEdges(key, /*keep_period=*/true);
  if (const std::string* abbreviation = table.Find(key)) journal = *abbreviation;
}

}  // namespace quillmark
