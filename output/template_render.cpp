#include "output/template_render.h"

#include <string_view>

#include "control/control_file.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

// The template of the record's container kind; nullptr when the record has
// no container field.
const std::string* SelectTemplate(const ReferenceRecord& record, const StyleEntry& entry) {
  if (!record[kJournal].empty()) return &entry.lines[StyleEntry::kJournalTemplate];
  if (!record[kInBook].empty()) return &entry.lines[StyleEntry::kInBookTemplate];
  if (!record[kBook].empty()) return &entry.lines[StyleEntry::kBookTemplate];
  return nullptr;
}

// True when `url` begins with a scheme and "://" («https://x.org»,
// «ftp://x»): a letter, then letters, digits, "+", "." or "-".
bool BeginsWithScheme(std::string_view url) {
  if (url.empty() || !IsAsciiLetter(url.front())) return false;
  std::size_t i = 1;
  while (i < url.size() && (IsAsciiLetter(url[i]) || kDigits.Contains(url[i]) || url[i] == '+' ||
                            url[i] == '.' || url[i] == '-')) {
    ++i;
  }
  return url.substr(i).starts_with("://");
}

// A URL typed with its scheme already says it: a prefix "http:" in front
// of it (any case) is left out, the rest of the prefix stays.
std::string_view PrefixBefore(std::string_view prefix, int slot, std::string_view value) {
  constexpr std::string_view kHttp = "http:";
  if (slot != kUrl || prefix.size() < kHttp.size() || !BeginsWithScheme(value)) return prefix;
  const std::string_view tail = prefix.substr(prefix.size() - kHttp.size());
  for (std::size_t i = 0; i < kHttp.size(); ++i) {
    if (LowerAscii(tail[i]) != kHttp[i]) return prefix;
  }
  return prefix.substr(0, prefix.size() - kHttp.size());
}

// Appends the contribution of one segment, given without its closing "!".
// Positions that lie beyond the segment read as nothing: "*!" names slot 0
// and has neither emphasis code nor suffix.
void AppendSegment(std::string_view segment, const ReferenceRecord& record, std::string& line) {
  // A segment without "*" reads as though one stood before its first byte.
  const Pos p = FindByte(segment, '*', 1);
  const int slot = SlotOf(CharAt(segment, p + 1));
  const std::string& value = record[slot];
  if (value.empty()) return;

  line.append(PrefixBefore(Mid(segment, 1, p - 1), slot, value));
  const char emphasis = CharAt(segment, p + 2);
  if (emphasis == 'b') {
    line.append("\\b ").append(value).append("\\b0 ");
  } else if (emphasis == 'i') {
    line.append("\\i ").append(value).append("\\i0 ");
  } else {
    line.append(value);
  }
  line.append(From(segment, emphasis == 'b' || emphasis == 'i' ? p + 3 : p + 2));
}

}  // namespace

void RenderTemplate(const ReferenceRecord& record, const StyleEntry& entry, std::string& line) {
  const std::string* style_template = SelectTemplate(record, entry);
  if (style_template == nullptr) {
    line.assign(record[kUnsplit]).append(" *");
    return;
  }
  const std::string_view text = *style_template;
  line.clear();
  // The first byte of a template is never read. Each segment runs up to and
  // including the next "!"; a last segment without one ends with the line.
  Pos scan = 1;
  while (scan < Len(text)) {
    const Pos bang = FindByte(text, '!', scan + 1);
    const Pos end = bang == 0 ? Len(text) + 1 : bang;
    AppendSegment(Mid(text, scan + 1, end - scan - 1), record, line);
    scan = end;
  }
  line += '.';
}

}  // namespace quillmark
