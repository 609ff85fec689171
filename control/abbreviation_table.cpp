/*
 * Indexes abbreviation lines by name in a hash table and swaps a record's journal name for its
 * abbreviation. Adding and finding share one probe, which ends at the matching name or a free
 * slot. Entry numbers start at 1 and index the spans, hashes and abbreviations in parallel, so
 * these three must grow together.
 */
#include "control/abbreviation_table.h"

#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

std::uint64_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

// The slot index comes from the low bits, so the high half adds information that the index does
// not hold.
std::uint32_t HashTag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

}  // namespace

std::string_view AbbreviationTable::NameAt(std::uint32_t entry) const {
  const Name& span = name_spans_[entry - 1];
  return std::string_view(names_).substr(span.offset, span.size);
}

// Needs a non-empty table with a free slot: the mask would be wrong for size 0, and a full table
// would never end a failed search.
std::size_t AbbreviationTable::ProbeFor(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t tag = HashTag(hash);
  std::size_t slot = static_cast<std::size_t>(hash) & mask;
  for (;;) {
    const Slot& s = slots_[slot];
    if (s.entry == 0 || (s.hash == tag && NameAt(s.entry) == name)) return slot;
    slot = (slot + 1) & mask;
  }
}

void AbbreviationTable::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
  for (const Slot& s : old) {
    // The stored hash saves hashing the name again, and the slot moves unchanged.
    if (s.entry != 0) slots_[ProbeFor(NameAt(s.entry), hashes_[s.entry - 1])] = s;
  }
}

void AbbreviationTable::Add(std::string line) {
  const Pos p = quillmark::Find(line, "=");
  // Positions count from 1: "Cell=C." gives p = 5 and the name "Cell". A line with nothing before
  // "=" is stored but not indexed.
  if (p > 1) {
    // A later entry with the same name part replaces the earlier one, which
    // is what comparing every entry in file order would decide.
    const std::string_view name = Mid(line, 1, p - 1);
    const std::uint64_t hash = HashOf(name);
    // Must precede taking the slot reference, which Grow would invalidate. The ninth name gives 18
    // > 16 and doubles the slots to 32.
    if (2 * (name_spans_.size() + 1) > slots_.size()) Grow();
    Slot& slot = slots_[ProbeFor(name, hash)];
    if (slot.entry != 0) {
      abbreviations_[slot.entry - 1] = std::string(From(line, p + 1));
    } else {
      name_spans_.push_back(
          {static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(name.size())});
      names_.append(name);
      hashes_.push_back(hash);
      abbreviations_.emplace_back(From(line, p + 1));
      slot = {HashTag(hash), static_cast<std::uint32_t>(name_spans_.size())};
    }
  }
  if (p > 1) {
    // The words of the abbreviation that end in a period («Tetrahedron Lett.»: «Lett.»).
    const std::string_view abbreviation = From(line, p + 1);
    std::size_t start = 0;
    while (start < abbreviation.size()) {
      std::size_t end = abbreviation.find(' ', start);
      if (end == std::string_view::npos) end = abbreviation.size();
      if (end > start + 1 && abbreviation[end - 1] == '.') {
        abbreviated_words_.emplace(abbreviation.substr(start, end - start));
      }
      start = end + 1;
    }
  }
  // Moved last, since the views above point into `line`.
  lines_.push_back(std::move(line));
}

const std::string* AbbreviationTable::Find(std::string_view key) const {
  if (key.empty() || slots_.empty()) return nullptr;
  const Slot& slot = slots_[ProbeFor(key, HashOf(key))];
  return slot.entry == 0 ? nullptr : &abbreviations_[slot.entry - 1];
}

namespace {

// The journal name trimmed as the look-up compares it (edge characters
// removed, a final period kept), in a scratch key reused from record to
// record, so that a look-up allocates nothing.
std::string& TrimmedKey(const std::string& journal) {
  // The next call on the same thread overwrites the key.
  thread_local std::string key;
  key.assign(journal);
  TrimEdges(key, /*keep_period=*/true);
  return key;
}

}  // namespace

void LookUpAbbreviation(const AbbreviationTable& table, ReferenceRecord& record) {
  std::string& journal = record[kJournal];
  if (journal.empty()) return;
  if (const std::string* abbreviation = table.Find(TrimmedKey(journal))) journal = *abbreviation;
}

void LookUpStyleAbbreviation(const AbbreviationTable& table, ReferenceRecord& record) {
  std::string& journal = record[kJournal];
  if (journal.empty()) return;
  std::string& key = TrimmedKey(journal);
  if (const std::string* abbreviation = table.Find(key)) {
    journal = *abbreviation;
    return;
  }
  // «Cell.» passes, its first period being at index 4 of 5; «J. Cell.» does not.
  if (key.size() < 2 || key.find('.') != key.size() - 1) return;
  const std::size_t blank = key.rfind(' ');
  const std::string_view last_word =
      std::string_view(key).substr(blank == std::string::npos ? 0 : blank + 1);
  if (table.IsAbbreviatedWord(last_word)) return;
  key.pop_back();
  const std::string* abbreviation = table.Find(key);
  // Without a match the journal still becomes the trimmed name without its period.
  journal = abbreviation != nullptr ? *abbreviation : key;
}

}  // namespace quillmark
