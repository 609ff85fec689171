// Brackets around fields that belong to none: those around a place and a
// publisher («(Oxford: Clarendon Press, 1925)», «(MIT Press: Cambridge, MA)»)
// and the one that closes a bracketed DOI or address.
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "marking/marker_detail.h"
#include "parsing/reference_record.h"

namespace quillmark::marker_detail {

namespace {

char ClosingOf(char open) { return open == '(' ? ')' : ']'; }

// The brackets of the kind `open` a text opens and leaves open (below zero:
// closes without opening).
int OpenBrackets(std::string_view text, char open) {
  int n = 0;
  for (char c : text) n += c == open ? 1 : c == ClosingOf(open) ? -1 : 0;
  return n;
}

}  // namespace

void PlanBracketedFacts(std::string_view line, const Span& s, char letter, char unread, char& open,
                        Plan& plan) {
  const std::string_view text = line.substr(s.begin, s.end - s.begin);
  std::size_t last = text.size();
  while (last > 0 && std::string_view(" ,.;:").find(text[last - 1]) != std::string_view::npos) {
    --last;
  }
  const bool opens = unread != 0 && !text.empty() && (text.front() == '(' || text.front() == '[') &&
                     OpenBrackets(text, text.front()) > 0;
  const bool closes = unread != 0 && open != 0 && last > 0 && text[last - 1] == ClosingOf(open) &&
                      OpenBrackets(text.substr(0, last), open) < 0;
  std::size_t from = 0;
  if (opens) {
    // The bracket goes behind a second marker of a field read already, whose
    // text no field takes (only the first marker of a field counts).
    plan.insertions.push_back({s.begin, Marker(unread)});
    from = 1;
    while (from < text.size() && text[from] == ' ') ++from;
    open = text.front();
  }
  plan.insertions.push_back({s.begin + from, Marker(letter)});
  std::size_t to = text.size();
  if (closes) {
    plan.insertions.push_back({s.begin + last - 1, Marker(unread)});
    to = last - 1;
    open = 0;
  }
  plan.expected[static_cast<std::size_t>(SlotOf(letter))] = text.substr(from, to - from);
}

void CloseLinkBracket(std::string_view line, const Span& s, char unread, Plan& plan) {
  const std::string_view text = line.substr(s.begin, s.end - s.begin);
  std::size_t last = text.size();
  while (last > 0 && std::string_view(" ,.;").find(text[last - 1]) != std::string_view::npos) {
    --last;
  }
  if (unread == 0 || last == 0 || (text[last - 1] != ')' && text[last - 1] != ']')) return;
  // The link's own brackets: those of its last word, behind the brackets that
  // open the word; a DOI and an address hold a slash.
  std::size_t first = text.rfind(' ', last - 1) + 1;  // 0 without a blank
  while (first < last && (text[first] == '(' || text[first] == '[')) ++first;
  const std::string_view word = text.substr(first, last - first);
  if (word.find('/') == std::string_view::npos ||
      OpenBrackets(word, text[last - 1] == ')' ? '(' : '[') >= 0) {
    return;
  }
  // The bracket that opens the span goes too where only brackets and blanks
  // stand before the link and no marker of the span goes in before it.
  const bool taken = std::any_of(plan.insertions.begin(), plan.insertions.end(),
                                 [&](const Insertion& i) { return i.at == s.begin; });
  const std::size_t lead = text.find_first_not_of("([ ");
  if (!taken && lead > 0 && lead != std::string_view::npos &&
      text.front() == (text[last - 1] == ')' ? '(' : '[')) {
    plan.insertions.push_back({s.begin, Marker(unread)});
  }
  plan.insertions.push_back({s.begin + last - 1, Marker(unread)});
  const std::string_view tail = text.substr(last - 1);
  for (const int slot : {kDoi, kUrl}) {
    std::string& expected = plan.expected[static_cast<std::size_t>(slot)];
    if (expected.ends_with(tail)) expected.resize(expected.size() - tail.size());
  }
}

}  // namespace quillmark::marker_detail
