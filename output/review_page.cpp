/*
 * Builds an HTML page on which a person can check how bibliographic references were split into
 * fields. ReviewPage::Add gathers the reasons a reference needs a look through LookReasons, words
 * them with ReasonText, and appends to two growing strings: an item in the list of doubtful
 * references, when there is a reason, and an entry with heading, highlighted text and field table.
 * Head then writes the title, the style sheet, the legend and that list, so it has to run after
 * the last Add, when the counts are final. A field's slot ties the parts together: it selects the
 * name and colour in kFieldLooks, and its letter appears in the class names and data attributes
 * that the style rules match.
 */
#include "output/review_page.h"

#include <array>
#include <string>
#include <vector>

#include "control/abbreviation_table.h"
#include "output/field_spans.h"
#include "output/html_text.h"
#include "parsing/reference_record.h"
#include "parsing/text.h"

namespace quillmark {

namespace {

// The name appears in the legend, the field table and the hover text; the colour goes into the
// style rules that Head generates for each slot. Both are appended without escaping, so neither
// may hold markup characters.
struct FieldLook {
  std::string_view name;
  std::string_view colour;  // highlight background
};

// By slot; slot 0 is the unsplit text.
constexpr std::array<FieldLook, kSlotCount> kFieldLooks{{
    {"unsplit text", "#dddddd"},
    {"names", "#ffd6a5"},
    {"year", "#b8f2b0"},
    {"title", "#b3d1ff"},
    {"journal", "#ffb3b3"},
    {"in (book or proceedings)", "#f7b6e6"},
    {"book", "#dcc2ff"},
    {"editors", "#ffe38f"},
    {"publisher", "#c7f0d2"},
    {"place", "#a6ede0"},
    {"volume", "#f2f59a"},
    {"issue", "#e6cdf7"},
    {"first page", "#c9e6ff"},
    {"last page", "#9fcdf5"},
    {"article number", "#d9c3dd"},
    {"number L", "#d5e0d8"},
    {"citation number", "#eadbc8"},
    {"text X", "#dde6fa"},
    {"text Z", "#e3ece6"},
    {"DOI", "#c6f5a8"},
    {"URL", "#fcc9b3"},
}};

// Fixed parts of the page. The style sheet holds neither "<" nor "&", so
// the page stays well-formed XML without a CDATA section.
constexpr std::string_view kStyle = R"(
body{font:15px/1.45 system-ui,sans-serif;margin:0 auto;max-width:70em;padding:0 1em 3em;color:#1b1b1b;background:#fff}
h1{font-size:1.4em;margin:.8em 0 .2em}
.meta{color:#555;margin:0 0 .6em}
.legend{list-style:none;padding:0;margin:.4em 0 1em;display:flex;flex-wrap:wrap;gap:.3em .9em;font-size:.85em}
.key,.fields th::before{display:inline-block;min-width:1.3em;text-align:center;font-weight:bold;border-radius:3px;margin-right:.25em;font-family:ui-monospace,monospace}
.fields th::before{content:attr(data-k)}
#needs-look{border:1px solid #e0b400;background:#fffbea;border-radius:6px;padding:.2em 1em .6em;margin-bottom:1.2em}
#needs-look h2{font-size:1.1em}
#needs-look li{margin:.15em 0}
.why{color:#8a4b00;font-weight:600}
.excerpt{color:#555}
.filter{font-size:.9em;color:#333}
body:has(#only-look:checked) .entry:not(.look){display:none}
.entry{border-top:1px solid #ddd;padding:.5em 0 .7em;content-visibility:auto;contain-intrinsic-size:auto 11em}
.entry h2{font-size:.95em;margin:.1em 0 .3em;font-weight:600}
.entry h2 a{color:#1b1b1b}
.entry.look h2 .why::before{content:"\2691  "}
.kind{color:#555;font-weight:normal;margin-right:.6em}
.line,.typed{margin:.2em 0;overflow-wrap:anywhere}
.typed{color:#555;font-size:.92em}
.typed .label,.line .label{font-size:.8em;text-transform:uppercase;letter-spacing:.04em;color:#777;margin-right:.5em}
.block{white-space:pre-wrap;font-family:ui-monospace,monospace;font-size:.9em}
.hl{border-radius:3px;padding:0 .1em;box-decoration-break:clone;-webkit-box-decoration-break:clone}
.hl::before{content:attr(data-span);font:bold .68em ui-monospace,monospace;vertical-align:.45em;margin-right:.15em;color:#333}
.doubt{outline:2px dashed #c00;outline-offset:1px}
.mk{color:#888;font-family:ui-monospace,monospace;font-size:.9em}
.fields{border-collapse:collapse;margin:.3em 0 0 1.2em;font-size:.9em}
.fields th{text-align:left;font-weight:normal;color:#444;padding:.05em .8em .05em 0;white-space:nowrap;vertical-align:top;min-width:10.5em}
.fields td{padding:.05em 0;overflow-wrap:anywhere}
.fields td[data-abbr]::after{content:"  \2192  " attr(data-abbr);color:#555}
.unsplit{color:#8a4b00;margin:.2em 0 0 1.2em;font-size:.9em}
@media print{.filter{display:none}.entry{content-visibility:visible}}
)";

// Closes the main element that Head leaves open for the entries, then the body and the document.
constexpr std::string_view kTail = "</main>\n</body>\n</html>\n";

// Cut of the text shown in the "needs a look" list.
constexpr std::size_t kExcerptBytes = 90;

// True when `title` holds a run of two or more digits with no letter
// directly before or after it: a volume, page or year the parser left in.
bool HasLooseNumber(std::string_view title) {
  // Each round moves past one non-digit or past a whole run of digits, so the loop ends and no run
  // is examined in parts.
  for (std::size_t i = 0; i < title.size();) {
    if (!kDigits.Contains(title[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < title.size() && kDigits.Contains(title[j])) ++j;
    // A letter on either side ties the digits to a word. In "B12 and 45" the run "12" is skipped
    // because of the "B", and "45" then makes the result true.
    const bool joined = (i > 0 && kLetters.Contains(title[i - 1])) ||
                        (j < title.size() && kLetters.Contains(title[j]));
    // A lone digit is let through, so "Part 2" alone does not count as a loose number.
    if (j - i >= 2 && !joined) return true;
    // Continuing at the end of the run keeps "123a" from being read again as "23a".
    i = j;
  }
  return false;
}

void AppendNumber(std::size_t n, std::string& out) { out += std::to_string(n); }

// Draws the letter badge of a legend item; the class made of "f" and the letter picks up the
// field's background colour.
void AppendKey(int slot, std::string& out) {
  out += "<span class=\"key f";
  out += LetterOf(slot);
  out += "\">";
  out += LetterOf(slot);
  out += "</span>";
}

// The reasons as one text: "no year; numbers left in the title".
std::string ReasonText(unsigned reasons, const ReviewReference& reference) {
  // The parts follow the order of the tests below, not the order in which reasons were found. With
  // no bit set the text stays empty, and AppendHeading then leaves out its reason span.
  std::string text;
  const auto add = [&text](std::string_view part) {
    if (!text.empty()) text += "; ";
    text += part;
  };
  if (reasons & kNotSplit) {
    add(reference.table_block ? "not split: a table line begins with no field letter"
                              : "not split: the line needs exactly one kind of *J, *D, *B");
  }
  if (reasons & kNoYear) add("no year");
  if (reasons & kNoNames) add("no names");
  if (reasons & kNumbersInTitle) add("numbers left in the title");
  // Lists the doubtful letters separated by commas, so "TY" reads "marking unsure of T, Y".
  if (reasons & kDoubtfulMarks) {
    std::string letters;
    for (const char letter : reference.doubtful) {
      if (!letters.empty()) letters += ", ";
      letters += letter;
    }
    add("marking unsure of " + letters);
  }
  // One bit stands for two kinds of doubt. Each non-empty list adds its own part, so a reference
  // with unsure joins and unsure hyphens shows both.
  if (reasons & kUnsureJoin) {
    const auto lines = [](const std::vector<std::size_t>& numbers) {
      std::string list;
      for (const std::size_t n : numbers) {
        if (!list.empty()) list += ", ";
        list += std::to_string(n);
      }
      return list;
    };
    if (!reference.unsure_joins.empty()) {
      add((reference.unsure_joins.size() == 1 ? "unsure join of line " : "unsure join of lines ") +
          lines(reference.unsure_joins));
    }
    if (!reference.unsure_hyphens.empty()) {
      add((reference.unsure_hyphens.size() == 1 ? "unsure line-end hyphen before line "
                                                : "unsure line-end hyphens before lines ") +
          lines(reference.unsure_hyphens));
    }
  }
  return text;
}

// The first filled container decides, so the order of the tests matters: a record with both a
// journal and a book text is called a journal article.
std::string_view KindOf(const ReferenceRecord& record) {
  if (record.IsUnsplit()) return "not split";
  if (!record[kJournal].empty()) return "journal article";
  if (!record[kInBook].empty()) return "part of a book";
  if (!record[kBook].empty()) return "book";
  return "no container text";
}

// The doubtful fields are kept as a string of letters, so a slot is looked up by its letter.
bool IsDoubtful(const ReviewReference& reference, int slot) {
  return reference.doubtful.find(LetterOf(slot)) != std::string_view::npos;
}

// A line the page shows: Windows-1252 bytes, or the UTF-8 text they were
// read from, with where each byte's character begins in it.
struct ShownLine {
  // Offsets given to Append, and those in field spans, always count bytes of this text, also when
  // the UTF-8 text is what gets shown.
  std::string_view text;
  std::string_view utf8;
  // Null means that the text itself is shown. Otherwise it needs one element more than the text
  // has bytes, because Append reads the element at the end offset, which may equal the text's
  // size.
  const std::vector<std::size_t>* starts = nullptr;

  // Appends the bytes [begin, end) of `text` as the page shows them.
  void Append(std::size_t begin, std::size_t end, std::string& out) const {
    if (starts == nullptr) {
      AppendHtml(text.substr(begin, end - begin), out);
    } else {
      // Translates byte offsets to UTF-8 offsets. For "éa" the starts are 0, 2, 3, so the range
      // [0, 1) takes the two UTF-8 bytes of "é" and [1, 2) the single byte of "a".
      AppendHtmlUtf8(utf8.substr((*starts)[begin], (*starts)[end] - (*starts)[begin]), out);
    }
  }
};

// Plain text of a line between highlights, its bytes [begin, end); markers
// ("*" and a field letter of either case) are set apart so the eye finds
// them.
void AppendLineGap(const ShownLine& line, std::size_t begin, std::size_t end, bool show_markers,
                   std::string& out) {
  const std::string_view text = line.text;
  // Marks the first byte not yet written; plain text collects behind it until a marker or the end
  // of the gap flushes it.
  std::size_t done = begin;
  // Both bytes of a marker must lie inside the gap, so an asterisk in the last position stays
  // plain text. Without markers the loop does not run and the whole gap is written at once.
  for (std::size_t i = begin; show_markers && i + 1 < end; ++i) {
    // Slot 0 is the unsplit text and has no marker, so an asterisk before any other character is
    // left as typed.
    if (text[i] != '*' || SlotOf(UpperAscii(text[i + 1])) == 0) continue;
    line.Append(done, i, out);
    out += "<span class=\"mk\">";
    // The marker is an asterisk and an ASCII letter, the same bytes in both encodings, so it can
    // be taken from the text even when the line is shown from UTF-8.
    AppendHtml(text.substr(i, 2), out);
    out += "</span>";
    done = i + 2;
    // Skips the marker's letter; the loop's own step skips the asterisk.
    ++i;
  }
  line.Append(done, end, out);
}

// The line with its spans highlighted.
void AppendHighlighted(const ShownLine& line, const std::vector<FieldSpan>& spans,
                       const ReviewReference& reference, bool show_markers, std::string& out) {
  // Gaps and highlights alternate, each starting where the previous one ended. This needs spans in
  // ascending order without overlap: a span beginning before the end of the last one would give a
  // gap of negative length, which wraps around in the unsigned subtraction.
  std::size_t done = 0;
  for (const FieldSpan& span : spans) {
    AppendLineGap(line, done, span.begin, show_markers, out);
    const char letter = LetterOf(span.slot);
    out += "<span class=\"hl f";
    out += letter;
    if (IsDoubtful(reference, span.slot)) out += " doubt";
    // The style sheet draws the letter from this attribute, which keeps it out of the element's
    // text.
    out += "\" data-span=\"";
    out += letter;
    out += "\" title=\"";
    out += letter;
    out += ": ";
    out += kFieldLooks[static_cast<std::size_t>(span.slot)].name;
    out += "\">";
    line.Append(span.begin, span.end, out);
    out += "</span>";
    done = span.end;
  }
  // Writes what follows the last span, or the whole line when no span was found.
  AppendLineGap(line, done, line.text.size(), show_markers, out);
}

// The item of the "needs a look" list: a link to the entry, the reasons
// and the beginning of the text.
void AppendLookItem(std::size_t number, std::string_view why, std::string_view typed,
                    std::string& out) {
  out += "<li data-look=\"";
  AppendNumber(number, out);
  out += "\"><a href=\"#ref-";
  AppendNumber(number, out);
  out += "\">Reference ";
  AppendNumber(number, out);
  out += "</a>: <span class=\"why\">";
  AppendHtml(why, out);
  out += "</span> <span class=\"excerpt\">";
  // The cut is made before escaping, so it cannot split a character entity, and in a single-byte
  // encoding it cannot split a character either.
  std::string excerpt(typed.substr(0, kExcerptBytes));
  for (char& c : excerpt) {
    // A table block has several lines; blanks keep its excerpt on one.
    if (c == '\n') c = ' ';
  }
  AppendHtml(excerpt, out);
  // The ellipsis is written as ready UTF-8 bytes and only when something was cut: a text of
  // exactly 90 bytes gets none.
  if (typed.size() > kExcerptBytes) out += "\xE2\x80\xA6";
  out += "</span></li>\n";
}

// The start of an entry and its heading: number, kind, reasons.
void AppendHeading(std::size_t number, bool look, std::string_view kind, std::string_view why,
                   std::string& out) {
  // The id is the target of the links in the list of doubtful references, and the "look" class is
  // what the filter checkbox uses to decide which entries stay visible.
  out += look ? "<article class=\"entry look\" id=\"ref-" : "<article class=\"entry\" id=\"ref-";
  AppendNumber(number, out);
  out += "\" data-ref=\"";
  AppendNumber(number, out);
  out += "\">\n<h2><a href=\"#ref-";
  AppendNumber(number, out);
  out += "\">";
  AppendNumber(number, out);
  out += "</a> <span class=\"kind\">";
  out += kind;
  out += "</span>";
  if (!why.empty()) {
    out += "<span class=\"why\">";
    AppendHtml(why, out);
    out += "</span>";
  }
  out += "</h2>\n";
}

// The text as typed, or the text as typed and under it the proposal, with
// the fields highlighted in the line they were read from.
void AppendShownText(const ReviewReference& reference, bool proposals, std::string& out) {
  const ReferenceRecord& record = *reference.record;
  std::string_view shown = reference.typed;
  // Removed before the spans are computed, so that their offsets belong to the text that is shown.
  if (reference.table_block && shown.ends_with('\n')) shown.remove_suffix(1);
  // A proposal appears only when the page was set up for proposals and this reference has one;
  // otherwise the typed text itself carries the highlights.
  if (proposals && !reference.proposed.empty()) {
    out += "<p class=\"typed\"><span class=\"label\">as typed</span>";
    AppendHtml(shown, out);
    out += "</p>\n<p class=\"line\" data-line=\"proposed\"><span class=\"label\">proposed</span>";
    const ShownLine proposed{reference.proposed, reference.proposed_utf8,
                             reference.proposed_starts};
    // The spans are searched in the Windows-1252 copy, and ShownLine maps them to the UTF-8 text
    // when one is given.
    AppendHighlighted(proposed, FindFieldSpans(reference.proposed, record), reference, true, out);
  } else if (reference.table_block) {
    out += "<p class=\"line block\" data-line=\"typed\">";
    // Markers are not set apart in a table block, and its spans come from a search of their own.
    AppendHighlighted(ShownLine{shown, {}, nullptr}, TableBlockSpans(shown, record), reference,
                      false, out);
  } else {
    out += "<p class=\"line\" data-line=\"typed\">";
    AppendHighlighted(ShownLine{shown, {}, nullptr}, FindFieldSpans(shown, record), reference, true,
                      out);
  }
  out += "</p>\n";
}

// The fields, exactly as the reference table writes them; a journal name
// that the control file abbreviates carries its abbreviation.
void AppendFieldTable(const ReviewReference& reference, const AbbreviationTable& abbreviations,
                      std::string& out) {
  const ReferenceRecord& record = *reference.record;
  if (record.IsUnsplit()) {
    out += "<p class=\"unsplit\">No fields: the whole text stays as it is.</p>\n";
    return;
  }
  out += "<table class=\"fields\"><tbody>\n";
  // Starts at 1 because slot 0 holds no field; empty fields get no row.
  for (int slot = 1; slot < kSlotCount; ++slot) {
    const std::string& value = record[slot];
    if (value.empty()) continue;
    const char letter = LetterOf(slot);
    // The letter is drawn by the style sheet from data-k: one element less
    // per field keeps a page of many references quick to load.
    out += IsDoubtful(reference, slot) ? "<tr class=\"doubt\"><th scope=\"row\" data-k=\""
                                       : "<tr><th scope=\"row\" data-k=\"";
    out += letter;
    out += "\">";
    out += kFieldLooks[static_cast<std::size_t>(slot)].name;
    out += "</th><td data-field=\"";
    out += letter;
    out += '"';
    if (slot == kJournal) {
      // The lookup runs on a scratch record holding just the journal name, so the reference's own
      // record stays unchanged. A name that comes back different was abbreviated.
      ReferenceRecord looked_up;
      looked_up[kJournal] = value;
      LookUpAbbreviation(abbreviations, looked_up);
      if (looked_up[kJournal] != value) {
        out += " data-abbr=\"";
        AppendHtml(looked_up[kJournal], out);
        out += "\" title=\"abbreviated by the control file\"";
      }
    }
    out += '>';
    AppendHtml(value, out);
    out += "</td></tr>\n";
  }
  out += "</tbody></table>\n";
}

}  // namespace

// Collects the reasons as a bit set; zero means that the reference is not listed.
unsigned LookReasons(const ReviewReference& reference) {
  const ReferenceRecord& record = *reference.record;
  const unsigned join = reference.unsure_joins.empty() && reference.unsure_hyphens.empty()
                            ? 0u
                            : static_cast<unsigned>(kUnsureJoin);
  // Without a split, missing years or names say nothing new, so the only other reason kept is an
  // unsure join.
  if (record.IsUnsplit()) return kNotSplit | join;
  unsigned reasons = join;
  if (record[kYear].empty()) reasons |= kNoYear;
  if (record[kNames].empty()) reasons |= kNoNames;
  if (HasLooseNumber(record[kTitle])) reasons |= kNumbersInTitle;
  if (!reference.doubtful.empty()) reasons |= kDoubtfulMarks;
  // The marking's doubt decision has weighed a proposal's missing year or
  // names and numbers in its title: they list it only beside that doubt.
  if (!reference.proposed.empty() && reference.doubtful.empty()) {
    // For example, a proposal without a year and without doubtful letters ends with no reason at
    // all, while an unsure join survives the mask.
    reasons &= ~static_cast<unsigned>(kNoYear | kNoNames | kNumbersInTitle);
  }
  return reasons;
}

ReviewPage::ReviewPage(std::string list_name, std::string control_name,
                       const AbbreviationTable& abbreviations, bool proposals)
    : list_name_(std::move(list_name)),
      control_name_(std::move(control_name)),
      abbreviations_(abbreviations),
      proposals_(proposals) {}

// Numbers the reference from 1 in order of arrival and uses that number in both the list item and
// the entry, so the link between them holds.
void ReviewPage::Add(const ReviewReference& reference) {
  // 1. Why the reference needs a look, if it does.
  const std::size_t number = ++count_;
  const unsigned reasons = LookReasons(reference);
  const std::string why = ReasonText(reasons, reference);
  if (reasons != 0) {
    ++look_count_;
    AppendLookItem(number, why, reference.typed, look_items_);
  }
  // 2. Its entry: the heading, the text with the fields highlighted, the
  // field table.
  AppendHeading(number, reasons != 0, KindOf(*reference.record), why, entries_);
  // References from a single line, and those that leave both numbers at 0, get no line range.
  if (reference.last_line > reference.first_line) {
    // Makes Head include the style rule for this paragraph, which is otherwise left out.
    joined_ = true;
    entries_ += "<p class=\"lines\" data-lines=\"";
    AppendNumber(reference.first_line, entries_);
    entries_ += '-';
    AppendNumber(reference.last_line, entries_);
    entries_ += "\">joined from source lines ";
    AppendNumber(reference.first_line, entries_);
    entries_ += "\xE2\x80\x93";
    AppendNumber(reference.last_line, entries_);
    entries_ += "</p>\n";
  }
  AppendShownText(reference, proposals_, entries_);
  AppendFieldTable(reference, abbreviations_, entries_);
  entries_ += "</article>\n";
}

// Reads the counts, the joined flag and the collected list items as they stand at the time of the
// call. The list and control names are UTF-8 and are therefore escaped by a different function
// than the reference texts.
std::string ReviewPage::Head() const {
  std::string out;
  out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n";
  out += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/>\n<title>";
  out += "Review of ";
  AppendHtmlUtf8(list_name_, out);
  out += " (control file ";
  AppendHtmlUtf8(control_name_, out);
  out += ")</title>\n<style>";
  out += kStyle;
  if (joined_) out += ".lines{color:#555;font-size:.85em;margin:.2em 0}\n";
  // Generates one rule per slot, shared by the highlights, the legend badges and the letter cells
  // of the field tables. For the year it reads ".fY,th[data-k=Y]::before{background:#b8f2b0}".
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const char letter = slot == 0 ? '0' : LetterOf(slot);
    out += ".f";
    out += letter;
    out += ",th[data-k=";
    out += letter;
    out += "]::before{background:";
    out += kFieldLooks[static_cast<std::size_t>(slot)].colour;
    out += "}";
  }
  out += "\n</style>\n</head>\n<body>\n<header>\n<h1>Review of ";
  AppendHtmlUtf8(list_name_, out);
  out += "</h1>\n<p class=\"meta\">";
  AppendNumber(count_, out);
  out += count_ == 1 ? " reference" : " references";
  out += ", split with the control file ";
  AppendHtmlUtf8(control_name_, out);
  if (proposals_) out += "; the markers the marking proposes are shown";
  out +=
      ". Each field's text is coloured and carries its letter; hover over it for its name.</p>\n";
  out += "<ul class=\"legend\">\n";
  // The unsplit text in slot 0 is no field and is left out of the legend.
  for (int slot = 1; slot < kSlotCount; ++slot) {
    out += "<li>";
    AppendKey(slot, out);
    out += kFieldLooks[static_cast<std::size_t>(slot)].name;
    out += "</li>\n";
  }
  out += "</ul>\n</header>\n<section id=\"needs-look\">\n<h2>Needs a look (";
  AppendNumber(look_count_, out);
  out += ")</h2>\n";
  // The filter checkbox is written only along with a list, since with nothing listed it would hide
  // every entry.
  if (look_count_ == 0) {
    out +=
        "<p>None: every reference was split and has names, a year and a title without stray "
        "numbers.</p>\n";
  } else {
    out += "<ol>\n";
    out += look_items_;
    out +=
        "</ol>\n<p class=\"filter\"><label><input type=\"checkbox\" id=\"only-look\"/> "
        "show only the references that need a look</label></p>\n";
  }
  out += "</section>\n<main>\n";
  return out;
}

std::string_view ReviewPage::Tail() { return kTail; }

}  // namespace quillmark
