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

// True when `url` begins with a host name rather than "//" or anything like
// a scheme: a letter or digit first, and no ":" before the first "/".
bool BeginsWithHost(std::string_view url) {
  if (url.empty() || !IsAsciiLetterOrDigit(url.front())) return false;
  const std::string_view host = url.substr(0, url.find('/'));
  return host.find(':') == std::string_view::npos;
}

// Appends the prefix of a segment. Before a URL, a prefix ending in "http:"
// (any case) expects the parser's "//host/...": a URL typed with its scheme
// already says it, so the "http:" is left out; one that begins with its host
// («www.x.org», or what followed «Available at: http://») gets the "//" it
// lacks, never «http:www.x.org».
void AppendPrefix(std::string_view prefix, int slot, std::string_view value, std::string& line) {
  constexpr std::string_view kHttp = "http:";
  bool http = slot == kUrl && prefix.size() >= kHttp.size();
  for (std::size_t i = 0; http && i < kHttp.size(); ++i) {
    http = LowerAscii(prefix[prefix.size() - kHttp.size() + i]) == kHttp[i];
  }
  if (!http) {
    line.append(prefix);
  } else if (BeginsWithScheme(value)) {
    line.append(prefix.substr(0, prefix.size() - kHttp.size()));
  } else {
    line.append(prefix);
    if (BeginsWithHost(value)) line.append("//");
  }
}

// Appends `text` with each editor word in the number `editors` asks for:
// «Ed», «ed» and «editor» with an «s» for several, without it for one.
void AppendEditorWords(std::string_view text, EditorNumber editors, std::string& line) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (!IsAsciiLetter(text[i])) {
      line += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && IsAsciiLetter(text[end])) ++end;
    std::string_view word = text.substr(i, end - i);
    const bool plural = word == "Eds" || word == "eds" || word == "editors";
    const bool singular = word == "Ed" || word == "ed" || word == "editor";
    if (editors == EditorNumber::kOne && plural) word.remove_suffix(1);
    line.append(word);
    if (editors == EditorNumber::kSeveral && singular) line += 's';
    i = end;
  }
}

// True when `line` ends a sentence: a period, question or exclamation mark,
// with closing quotation marks and blanks behind it, or nothing yet.
bool EndsSentence(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '"' || line[end - 1] == '\'' ||
                     line[end - 1] == '\x92' || line[end - 1] == '\x94')) {
    --end;
  }
  return end == 0 || line[end - 1] == '.' || line[end - 1] == '?' || line[end - 1] == '!';
}

// True when `line` ends with a comma, closing quotation marks and blanks
// behind it.
bool EndsWithComma(std::string_view line) {
  std::size_t end = line.size();
  while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '"' || line[end - 1] == '\'' ||
                     line[end - 1] == '\x92' || line[end - 1] == '\x94')) {
    --end;
  }
  return end > 0 && line[end - 1] == ',';
}

// True for the punctuation that separates two fields of a template.
bool IsSeparator(char c) { return c == '.' || c == ',' || c == ';' || c == ':'; }

// Appends the contribution of one segment, given without its closing "!".
// Positions that lie beyond the segment read as nothing: "*!" names slot 0
// and has neither emphasis code nor suffix. A segment left out for its empty
// field hands the separator its prefix opens with («. *C:» of an absent
// place) to the next segment whose prefix is a lone blank (« *P»), so that
// «Handbook. Wiley» does not become «Handbook Wiley»; `pending` carries it.
void AppendSegment(std::string_view segment, const ReferenceRecord& record, std::string& line,
                   char& pending, EditorNumber editors) {
  // A segment without "*" reads as though one stood before its first byte.
  const Pos p = FindByte(segment, '*', 1);
  const int slot = SlotOf(CharAt(segment, p + 1));
  const std::string& value = record[slot];
  const std::string_view prefix = Mid(segment, 1, p - 1);
  if (value.empty()) {
    if (!prefix.empty() && IsSeparator(prefix.front())) pending = prefix.front();
    return;
  }
  if (pending != 0 && prefix == " ") line += pending;
  pending = 0;

  AppendPrefix(prefix, slot, value, line);
  const char emphasis = CharAt(segment, p + 2);
  // A container that keeps its cue «in» («in Proc. IEEE…», «in: Archiv…»)
  // opens a sentence with a capital when the template puts it behind one,
  // and goes on in small letters behind a comma («…,” in Proc.»).
  const bool container = slot == kJournal || slot == kInBook;
  const bool cue =
      container && (value.starts_with("in ") || value.starts_with("in:")) && EndsSentence(line);
  const bool small_cue =
      container && (value.starts_with("In ") || value.starts_with("In:")) && EndsWithComma(line);
  const std::size_t cue_at = line.size() + (emphasis == 'b' || emphasis == 'i' ? 3 : 0);
  if (emphasis == 'b') {
    line.append("\\b ").append(value).append("\\b0 ");
  } else if (emphasis == 'i') {
    line.append("\\i ").append(value).append("\\i0 ");
  } else {
    line.append(value);
  }
  if (cue) line[cue_at] = 'I';
  if (small_cue) line[cue_at] = 'i';
  const std::string_view suffix = From(segment, emphasis == 'b' || emphasis == 'i' ? p + 3 : p + 2);
  if (slot == kEditors) {
    AppendEditorWords(suffix, editors, line);
  } else {
    line.append(suffix);
  }
}

}  // namespace

EditorNumber EditorNumberOf(std::string_view names) {
  if (names.empty()) return EditorNumber::kAsWritten;
  if (names.find(", ") != std::string_view::npos || names.ends_with("u.a.")) {
    return EditorNumber::kSeveral;  // «u. a.» (and others) reads as initials of the entry
  }
  // One entry: one person, unless its surname runs to three words or more,
  // where given names written out have run persons together («Cole Peter
  // Morgan Jerry L.»); then the number is not known.
  const std::size_t last_blank = names.rfind(' ');
  const std::string_view surname =
      names.substr(0, last_blank == std::string_view::npos ? 0 : last_blank);
  std::size_t words = surname.empty() ? 0 : 1;
  for (const char c : surname) words += c == ' ' ? 1 : 0;
  return words > 2 ? EditorNumber::kAsWritten : EditorNumber::kOne;
}

void RenderTemplate(const ReferenceRecord& record, const StyleEntry& entry, std::string& line,
                    EditorNumber editors) {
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
  char pending = 0;
  while (scan < Len(text)) {
    const Pos bang = FindByte(text, '!', scan + 1);
    const Pos end = bang == 0 ? Len(text) + 1 : bang;
    AppendSegment(Mid(text, scan + 1, end - scan - 1), record, line, pending, editors);
    scan = end;
  }
  line += '.';
}

bool IsEditedBook(const ReferenceRecord& record) {
  return record[kJournal].empty() && record[kInBook].empty() && !record[kBook].empty() &&
         record[kNames].empty() && !record[kEditors].empty();
}

std::string EditorWord(const StyleEntry& entry, EditorNumber editors) {
  const std::string_view text = entry.lines[StyleEntry::kInBookTemplate];
  const std::size_t field = text.find("*E");
  if (field == std::string_view::npos) return {};
  std::size_t at = field + 2;
  if (at < text.size() && (text[at] == 'b' || text[at] == 'i')) ++at;
  std::string_view word = text.substr(at, text.find('!', at) - at);
  while (!word.empty() &&
         (word.back() == ',' || word.back() == ';' || word.back() == ':' || word.back() == ' ')) {
    word.remove_suffix(1);
  }
  std::string out;
  if (word.empty()) {
    // A cue before the editors («edited by *E», «ed. by *E») gives its word
    // behind them, «edited» as «editor».
    const std::size_t bang = text.rfind('!', field);
    const std::size_t begin = bang == std::string_view::npos ? 0 : bang + 1;
    std::string_view cue = text.substr(begin, field - begin);
    while (!cue.empty() && cue.back() == ' ') cue.remove_suffix(1);
    if (!cue.ends_with(" by")) return {};
    cue.remove_suffix(3);
    cue = cue.substr(cue.rfind(' ') + 1);
    if (cue.empty() || !IsAsciiLetter(cue.front())) return {};
    out = ", ";
    word = cue == "edited" ? "editor" : cue;
  }
  AppendEditorWords(word, editors, out);
  return out;
}

}  // namespace quillmark
