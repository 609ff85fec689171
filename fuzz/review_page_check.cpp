// The review page target: a page built from arbitrary references is read
// back as XML, and every text of the source must come back as text.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/abbreviation_table.h"
#include "engine/conversion.h"
#include "fuzz/checks.h"
#include "fuzz/xml_reader.h"
#include "marking/marker.h"
#include "output/field_spans.h"
#include "output/html_text.h"
#include "output/review_page.h"
#include "output/split_forms.h"
#include "parsing/line_reader.h"
#include "parsing/reference_record.h"

namespace quillmark::fuzz {

namespace {

// One reference as the page was given it, kept for the comparison.
struct Given {
  // For a table block this is "***" and its rows, each closed by a line break; otherwise it is the
  // line as read, before any marking.
  std::string typed;
  // Stays empty unless the marker marked the line, and CheckEntry takes emptiness to mean that
  // there is no proposal to show.
  std::string proposed;
  std::string doubtful;
  bool table_block = false;
  ReferenceRecord record;
};

// The references of `source` as the review mode reads them.
std::vector<Given> ReadReferences(std::string_view source, bool show_marks) {
  std::vector<Given> given;
  StringByteSource bytes{std::string(source)};
  LineReader reader(bytes);
  std::string line;
  std::string table_line;
  while (!reader.AtEnd()) {
    if (!ReadReferenceLine(reader, line)) break;
    Given g;
    if (line == "***") {
      g.typed = "***\n";
      // A row shorter than three bytes ends the block and is consumed without being kept. The loop
      // has no end-of-source test of its own, so it relies on ReadLine leaving a short line there.
      for (;;) {
        reader.ReadLine(table_line);
        if (table_line.size() < 3) break;
        g.typed += table_line + '\n';
      }
      // Skips the four bytes of "***" and its line break, so the table reader sees the rows alone.
      StringByteSource block(g.typed.substr(4));
      LineReader block_reader(block);
      ReadReferenceTable(block_reader, g.record);
      g.table_block = true;
    } else {
      g.typed = line;
      const MarkResult proposal = show_marks ? MarkReference(line, MarkContext{}) : MarkResult{};
      if (proposal.marked) {
        g.proposed = proposal.line;
        g.doubtful = proposal.doubtful;
        // The record is parsed from the proposed line whenever there is one, even if the page is
        // later built without showing proposals.
        line = proposal.line;
      }
      ParseSourceLine(line, g.record);
    }
    given.push_back(std::move(g));
  }
  return given;
}

std::string Utf8(std::string_view windows1252) {
  std::string out;
  AppendUtf8(windows1252, out);
  return out;
}

// The text of `element` and its descendants, the label spans left out.
void CollectText(const XmlElement& element, std::string& out) {
  for (const XmlNode& node : element.children) {
    if (node.element == nullptr) {
      out += node.text;
    } else if (node.element->Attribute("class") != "label") {
      CollectText(*node.element, out);
    }
  }
}

std::string TextOf(const XmlElement& element) {
  std::string out;
  CollectText(element, out);
  return out;
}

// Every element below `element` for which `wanted` holds, in document order.
template <typename Predicate>
void FindAll(const XmlElement& element, Predicate wanted, std::vector<const XmlElement*>& found) {
  for (const XmlNode& node : element.children) {
    if (node.element == nullptr) continue;
    // A match is recorded before its children are searched, and the search goes on inside it.
    // Nested matches are therefore found too, with the outer one first; the comparisons by index
    // in CheckEntry depend on this order.
    if (wanted(*node.element)) found.push_back(node.element.get());
    FindAll(*node.element, wanted, found);
  }
}

template <typename Predicate>
std::vector<const XmlElement*> FindAll(const XmlElement& element, Predicate wanted) {
  std::vector<const XmlElement*> found;
  FindAll(element, wanted, found);
  return found;
}

bool IsKnownElement(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "html", "head",    "meta",  "title", "style", "body", "header", "h1",    "h2",
      "p",    "ul",      "ol",    "li",    "span",  "a",    "label",  "input", "section",
      "main", "article", "table", "tbody", "tr",    "th",   "td"};
  for (std::string_view known : kNames) {
    if (name == known) return true;
  }
  return false;
}

bool IsKnownAttribute(std::string_view name) {
  static constexpr std::string_view kNames[] = {"lang", "charset", "name",  "content", "class",
                                                "id",   "href",    "title", "scope",   "type"};
  for (std::string_view known : kNames) {
    if (name == known) return true;
  }
  // Any data- name passes here; the values of data-line, data-span, data-field and data-ref are
  // tested elsewhere.
  return name.starts_with("data-");
}

// Only the page's own elements and attributes; a data-span only inside the
// line it highlights.
std::string CheckMarkup(const XmlElement& element, bool inside_line) {
  if (!IsKnownElement(element.name)) return "unknown element <" + element.name + ">";
  for (const auto& [name, value] : element.attributes) {
    if (!IsKnownAttribute(name)) return "unknown attribute " + name + " on <" + element.name + ">";
  }
  if (!element.Attribute("data-span").empty() && !inside_line) {
    return "a highlight outside its line";
  }
  // The flag is passed down to the children only, so an element carrying both data-line and
  // data-span fails unless one of its ancestors is a line.
  const bool line = inside_line || !element.Attribute("data-line").empty();
  for (const XmlNode& node : element.children) {
    if (node.element == nullptr) continue;
    std::string failure = CheckMarkup(*node.element, line);
    if (!failure.empty()) return failure;
  }
  return {};
}

// The entry of one reference against what the page was given.
std::string CheckEntry(const XmlElement& article, const Given& given, bool proposals) {
  const bool shows_proposal = proposals && !given.proposed.empty();
  std::string_view shown = given.typed;
  // The line break after the last row is not expected on the page: a block kept as "***\nabc\n"
  // must appear as "***\nabc".
  if (given.table_block && shown.ends_with('\n')) shown.remove_suffix(1);
  const std::string_view highlighted = shows_proposal ? std::string_view(given.proposed) : shown;

  const auto lines =
      FindAll(article, [](const XmlElement& e) { return !e.Attribute("data-line").empty(); });
  if (lines.size() != 1) return std::to_string(lines.size()) + " highlighted lines in an entry";
  // The page is UTF-8 while the source is Windows-1252, so the expected side is converted before
  // comparing. Label spans are left out by TextOf, which lets the page add them without failing
  // here.
  if (TextOf(*lines[0]) != Utf8(highlighted)) {
    return "line text " + TextOf(*lines[0]) + " is not the text given";
  }
  if (shows_proposal) {
    const auto typed = FindAll(article, [](const XmlElement& e) {
      return e.name == "p" && e.Attribute("class") == "typed";
    });
    if (typed.size() != 1 || TextOf(*typed[0]) != Utf8(shown)) return "text as typed not shown";
  }

  // Span offsets count bytes of the Windows-1252 text, not of the UTF-8 page. A table block never
  // has a proposal, so for it `shown` and `highlighted` are the same text.
  const std::vector<FieldSpan> spans = given.table_block
                                           ? TableBlockSpans(shown, given.record)
                                           : FindFieldSpans(highlighted, given.record);
  const auto shown_spans =
      FindAll(*lines[0], [](const XmlElement& e) { return !e.Attribute("data-span").empty(); });
  if (shown_spans.size() != spans.size()) return "highlights differ from the field spans";
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const FieldSpan& span = spans[i];
    // Must come before the substr below, which throws when its start lies past the end of the
    // text.
    if (span.begin > span.end || span.end > highlighted.size()) return "a span past its line";
    if (shown_spans[i]->Attribute("data-span") != std::string(1, LetterOf(span.slot)) ||
        TextOf(*shown_spans[i]) != Utf8(highlighted.substr(span.begin, span.end - span.begin))) {
      return "highlight " + std::to_string(i) + " is not its field's text";
    }
  }

  const auto cells =
      FindAll(article, [](const XmlElement& e) { return !e.Attribute("data-field").empty(); });
  std::size_t cell = 0;
  // Walks the slots in ascending order with `cell` advancing only on filled ones, so cells must
  // follow slot order with empty fields skipped. Slot 0 is never expected as a cell, and an
  // unsplit record must have none at all.
  for (int slot = 1; slot < kSlotCount && !given.record.IsUnsplit(); ++slot) {
    if (given.record[slot].empty()) continue;
    if (cell >= cells.size()) return "a field without its cell";
    if (cells[cell]->Attribute("data-field") != std::string(1, LetterOf(slot)) ||
        TextOf(*cells[cell]) != Utf8(given.record[slot])) {
      return std::string("cell of field ") + LetterOf(slot) + " is not the field's text";
    }
    ++cell;
  }
  if (cell != cells.size()) return "more cells than fields";
  return {};
}

}  // namespace

// Takes two switches from the first byte, the list name from the rest of the first line and the
// references from what follows. The same references feed the page and the comparison, so a
// difference found after reading the page back points at the rendering. Empty input passes at
// once, since it has no switch byte.
std::string CheckReviewPage(std::string_view input) {
  if (input.empty()) return {};
  // Bit 0 turns marking on and bit 1 shows the proposals. The character "1" (0x31) sets only the
  // first, "2" (0x32) only the second and "3" (0x33) both.
  const unsigned flags = static_cast<unsigned char>(input[0]);
  input.remove_prefix(1);
  const bool show_marks = (flags & 1) != 0;
  const bool proposals = (flags & 2) != 0;
  // The first line names the list; the rest is the source.
  const std::size_t end = input.find('\n');
  // Without a line break `end` is npos, so the whole input becomes the name and the source stays
  // empty.
  const std::string list_name = Utf8(input.substr(0, end));
  const std::string_view source = end == std::string_view::npos ? "" : input.substr(end + 1);

  AbbreviationTable abbreviations;
  abbreviations.Add("J=J. Abbr.");
  // Angle brackets, an ampersand and both kinds of quote are here so that an abbreviation reaching
  // the page unescaped can upset the XML reading.
  abbreviations.Add("Journal of <Cells> & \"Things\"=J. <C> & 'T'");
  const std::vector<Given> given = ReadReferences(source, show_marks);
  ReviewPage page(list_name, "Quillmark.txt", abbreviations, proposals);
  for (const Given& g : given) {
    ReviewReference reference;
    reference.typed = g.typed;
    reference.table_block = g.table_block;
    reference.proposed = g.proposed;
    reference.doubtful = g.doubtful;
    // Points into `given`, which is const and outlives the page, so the address stays valid while
    // the page is built.
    reference.record = &g.record;
    page.Add(reference);
  }
  const std::string html = page.Head() + page.Entries() + std::string(ReviewPage::Tail());

  XmlDocument document;
  const std::string failure = ReadXml(html, document);
  if (!failure.empty()) return "page is not well-formed: " + failure;
  if (document.root->name != "html") return "the page's root is <" + document.root->name + ">";
  std::string markup = CheckMarkup(*document.root, false);
  if (!markup.empty()) return markup;

  const auto articles =
      FindAll(*document.root, [](const XmlElement& e) { return e.name == "article"; });
  // Equal counts are needed before the loop below, which uses one index for both lists.
  if (articles.size() != given.size()) {
    return std::to_string(articles.size()) + " entries for " + std::to_string(given.size()) +
           " references";
  }
  for (std::size_t i = 0; i < given.size(); ++i) {
    // Entries are numbered from 1 on the page, so the article at index 0 must carry "1".
    if (articles[i]->Attribute("data-ref") != std::to_string(i + 1)) return "entries out of order";
    std::string entry = CheckEntry(*articles[i], given[i], proposals);
    if (!entry.empty()) return "entry " + std::to_string(i + 1) + ": " + entry;
  }
  const auto titles = FindAll(*document.root, [](const XmlElement& e) { return e.name == "h1"; });
  // The list name was converted to UTF-8 at the start, so it is compared directly, without a
  // second conversion.
  if (titles.size() != 1 || TextOf(*titles[0]) != "Review of " + list_name) {
    return "the heading does not name the list";
  }
  return {};
}

}  // namespace quillmark::fuzz
