// Corrections to the model's labels at the ends of a journal's name: where
// the built-in journal names show where it begins, a society's short name
// and a series' number behind it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "marking/journal_names.h"
#include "marking/marker_detail.h"

namespace quillmark::marker_detail {

namespace {

// A token after which the title ends rather than a journal's name going on
// («cancer. | Res», «J., | Adv.», «Library,” | Journal»): punctuation at its
// end, or a period behind anything but a short abbreviation («Am.», «Russ.»).
bool EndsAField(std::string_view t) {
  if (t.starts_with('(')) t.remove_prefix(1);
  if (t.empty()) return true;
  const char last = t.back();
  if (last != '.') return !IsLetter(last);
  if (t.size() < 3 || t.size() > 6 || t.front() < 'A' || t.front() > 'Z') return true;
  for (std::size_t i = 1; i + 1 < t.size(); ++i) {
    if (t[i] < 'a' || t[i] > 'z') return true;
  }
  return false;
}

}  // namespace

void MendJournalStart(std::string_view line, const std::vector<Token>& tokens,
                      std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  std::size_t b = 0;
  while (b < n && labels[b] != Label::kJournal) ++b;
  if (b == 0 || b == n) return;
  thread_local std::vector<std::uint8_t> codes;
  FindJournalNames(line, tokens, codes);
  const auto place = [](std::uint8_t c) { return c & JournalNameCode::kPlace; };
  // A known name that begins in the title and goes on into the journal
  // («AIDS | Res. Hum. Retrovirus», «(Am. | J. Hum. Genet.»): the journal
  // begins where the name does.
  if (place(codes[b]) == 3 || place(codes[b]) == 4) {
    std::size_t r = b;
    while (r > 0 && place(codes[r]) != 2) --r;
    bool words = place(codes[r]) == 2 && r > 0;
    for (std::size_t k = r; k < b && words; ++k) {
      words = (labels[k] == Label::kTitle || labels[k] == Label::kAuthor) &&
              !EndsAField(TokenText(line, tokens[k]));
    }
    if (words) {
      for (std::size_t k = r; k < b; ++k) labels[k] = Label::kJournal;
    }
  }
}

void TakeSocietyAfterJournal(std::string_view line, const std::vector<Token>& tokens,
                             std::vector<Label>& labels) {
  if (std::find(labels.begin(), labels.end(), Label::kPublisher) != labels.end()) return;
  const std::size_t n = tokens.size();
  std::size_t e = 0;
  while (e < n && labels[e] != Label::kJournal) ++e;
  const std::size_t b = e;
  while (e < n && labels[e] == Label::kJournal) ++e;
  if (e - b < 2 || !TokenText(line, tokens[e - 2]).ends_with(',')) return;
  // «ASCE», «AMS,», «IEEE.»: two to six capitals, no roman number (a volume)
  // and no country («USA»).
  std::string_view t = TokenText(line, tokens[e - 1]);
  if (t.ends_with(',') || t.ends_with('.')) t.remove_suffix(1);
  if (t.size() < 2 || t.size() > 6 || t == "USA" || t == "UK") return;
  bool roman = true;
  for (const char c : t) {
    if (!(c >= 'A' && c <= 'Z') && c != '&') return;
    roman = roman && std::string_view("IVXLCDM").find(c) != std::string_view::npos;
  }
  if (roman) return;
  labels[e - 1] = Label::kPublisher;
}

// «Bulletin de l'Herbier Boissier, Serie | 2 6: 18-22»: the number right
// after a journal's series word, with the volume's number behind it, is the
// series', so the journal's.
void TakeSeriesNumber(std::string_view line, const std::vector<Token>& tokens,
                      std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  std::size_t e = 0;
  while (e < n && labels[e] != Label::kJournal) ++e;
  while (e < n && labels[e] == Label::kJournal) ++e;
  if (e == 0 || e + 1 >= n || labels[e] != Label::kVolume || labels[e + 1] != Label::kVolume)
    return;
  std::string_view last = TokenText(line, tokens[e - 1]);
  if (last.ends_with(',')) last.remove_suffix(1);
  if (last != "Ser." && last != "Serie" && last != "S\xe9rie" && last != "S\xe9r.") return;
  std::string_view number = TokenText(line, tokens[e]);
  if (number.ends_with(',')) number.remove_suffix(1);
  if (number.empty() || number.size() > 2) return;
  for (const char c : number) {
    if (!IsDigit(c)) return;
  }
  if (!IsDigit(TokenText(line, tokens[e + 1]).front())) return;
  labels[e] = Label::kJournal;
}

}  // namespace quillmark::marker_detail
