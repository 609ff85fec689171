// Where the markers of a place and a publisher go when the two stand in
// brackets («(Oxford: Clarendon Press, 1925)», «(MIT Press: Cambridge, MA)»):
// the brackets go into no field.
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

}  // namespace quillmark::marker_detail
