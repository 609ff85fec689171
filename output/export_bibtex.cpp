#include "output/export_bibtex.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "output/export_kinds.h"

namespace quillmark {

namespace {

// Appends `text` inside a braced field value: what TeX reserves is escaped
// so that readers give back the very characters.
void AppendTex(std::string_view text, std::string& out) {
  static constexpr std::array<bool, 256> kSpecial = [] {
    std::array<bool, 256> special{};
    for (int c = 0; c < 0x20; ++c) special[static_cast<std::size_t>(c)] = true;
    for (const char c : std::string_view("-{}&%#$_~^\\")) {
      special[static_cast<unsigned char>(c)] = true;
    }
    return special;
  }();
  // Runs of plain characters are copied whole.
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!kSpecial[static_cast<unsigned char>(c)]) continue;
    const bool control = static_cast<unsigned char>(c) < 0x20;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '-':
        // "--" would read as an en dash.
        out += i + 1 < text.size() && text[i + 1] == '-' ? std::string_view("-{}")
                                                         : std::string_view("-");
        break;
      case '~':
        out += std::string_view("\\textasciitilde{}");
        break;
      case '^':
        out += std::string_view("\\textasciicircum{}");
        break;
      case '\\':
        out += std::string_view("\\textbackslash{}");
        break;
      default:
        if (control) {
          out += ' ';
        } else {
          out += '\\';
          out += c;
        }
        break;
    }
  }
  out.append(text, run, text.size() - run);
}

// True when `family` holds the word "and" in any case, which BibTeX would
// take as the separator of two names.
bool HoldsAnd(std::string_view family) {
  std::size_t begin = 0;
  while (begin <= family.size()) {
    std::size_t end = family.find(' ', begin);
    if (end == std::string_view::npos) end = family.size();
    const std::string_view word = family.substr(begin, end - begin);
    if (word.size() == 3 && (word[0] | 0x20) == 'a' && (word[1] | 0x20) == 'n' &&
        (word[2] | 0x20) == 'd') {
      return true;
    }
    begin = end + 1;
  }
  return false;
}

// «et al.» closes the list as BibTeX's «and others».
void AppendBibNames(const std::vector<ExportName>& names, bool et_al, std::string& out) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    const ExportName& name = names[i];
    if (i > 0) out += std::string_view(" and ");
    // A name without initials is one whole (a body such as "World Health").
    const bool whole = name.given.empty() || HoldsAnd(name.family);
    if (whole) out += '{';
    AppendTex(name.family, out);
    if (whole) out += '}';
    if (!name.given.empty()) {
      out += std::string_view(", ");
      AppendTex(name.given, out);
    }
  }
  if (et_al && !names.empty()) out += std::string_view(" and others");
}

// Appends a URL or DOI as BibTeX readers take it, verbatim: only braces,
// which would unbalance the field, are written in their URL form.
void AppendVerbatim(std::string_view text, std::string& out) {
  for (const char c : text) {
    if (c == '{') {
      out += std::string_view("%7B");
    } else if (c == '}') {
      out += std::string_view("%7D");
    } else {
      out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
    }
  }
}

// The LaTeX command of a style.
std::string_view TexCommand(ExportStyle style) {
  switch (style) {
    case kItalic:
      return "\\textit{";
    case kBold:
      return "\\textbf{";
    case kSuperscript:
      return "\\textsuperscript{";
    case kSubscript:
      return "\\textsubscript{";
    default:
      return "\\textsc{";
  }
}

// `text` escaped, its formatting as LaTeX text commands.
void AppendRichTex(std::string_view text, std::string& out) {
  AppendRich(
      text, [&](std::string_view run) { AppendTex(run, out); },
      [&](ExportStyle style) { out += TexCommand(style); }, [&](ExportStyle) { out += '}'; });
}

// Appends a title in a second pair of braces, so that readers keep its case
// as written instead of making it sentence or title case.
void AppendKeptCase(std::string_view text, std::string& out) {
  out += '{';
  AppendRichTex(text, out);
  out += '}';
}

// Braces of the text are written \{ and \}; those that are not one of a
// pair in the field's value (from `start` on) become \textbraceleft{} and
// \textbraceright{}, so that the value balances as BibTeX counts braces.
// The value's other braces are the writer's own, in pairs.
void BalanceTextBraces(std::string& out, std::size_t start) {
  std::vector<std::size_t> open;  // positions of \{ not yet paired
  std::vector<std::size_t> lone;
  for (std::size_t i = start; i + 1 < out.size(); ++i) {
    if (out[i] != '\\') continue;
    if (out[i + 1] == '{') {
      open.push_back(i);
    } else if (out[i + 1] == '}') {
      if (open.empty()) {
        lone.push_back(i);
      } else {
        open.pop_back();
      }
    }
    ++i;  // the escaped byte
  }
  if (open.empty() && lone.empty()) return;
  lone.insert(lone.end(), open.begin(), open.end());
  std::sort(lone.begin(), lone.end());
  std::string balanced(out, 0, start);
  std::size_t copied = start;
  for (const std::size_t at : lone) {
    balanced.append(out, copied, at - copied);
    balanced += out[at + 1] == '{' ? std::string_view("\\textbraceleft{}")
                                   : std::string_view("\\textbraceright{}");
    copied = at + 2;
  }
  balanced.append(out, copied, std::string::npos);
  out.swap(balanced);
}

// The field `name` when `present`, its value appended by `append(out)`.
// Every value of a present field is written as at least one byte.
template <typename Append>
void BibField(std::string_view name, bool present, std::string& out, Append append) {
  if (!present) return;
  out += std::string_view(",\r\n  ");
  out += name;
  out += std::string_view(" = {");
  const std::size_t start = out.size();
  append(out);
  BalanceTextBraces(out, start);
  out += '}';
}

void BibText(std::string_view name, std::string_view text, std::string& out) {
  BibField(name, !text.empty(), out, [&](std::string& o) { AppendRichTex(text, o); });
}

void BibTitle(std::string_view name, std::string_view text, std::string& out) {
  BibField(name, !text.empty(), out, [&](std::string& o) { AppendKeptCase(text, o); });
}

void BibVerbatim(std::string_view name, std::string_view text, std::string& out) {
  BibField(name, !text.empty(), out, [&](std::string& o) { AppendVerbatim(text, o); });
}

}  // namespace

void AppendBibtexEntry(const ExportEntry& e, std::string_view key, std::string& out) {
  static constexpr std::array<std::string_view, kExportKindCount> kTypes = {
      "article",    "inproceedings", "incollection", "book", "misc",    "phdthesis",
      "techreport", "online",        "misc",         "misc", "article", "article"};
  out += '@';
  out += e.kind == ExportKind::kThesis && NamesMastersThesis(e.genre)
             ? std::string_view("mastersthesis")
             : kTypes[static_cast<std::size_t>(e.kind)];
  out += '{';
  out += key;
  const std::size_t fields = out.size();
  BibField("author", !e.authors.empty(), out,
           [&](std::string& o) { AppendBibNames(e.authors, e.authors_et_al, o); });
  BibField("editor", !e.editors.empty(), out,
           [&](std::string& o) { AppendBibNames(e.editors, e.editors_et_al, o); });
  if (e.kind == ExportKind::kNewspaper || e.kind == ExportKind::kMagazine) {
    BibText("entrysubtype", e.kind == ExportKind::kNewspaper ? "newspaper" : "magazine", out);
  }
  BibText("year", e.year, out);
  BibText("month", e.month, out);
  BibText("day", e.day, out);
  BibTitle("title", e.title, out);
  if (IsPeriodical(e.kind)) {
    BibTitle("journal", e.container, out);
    BibTitle("shortjournal", e.container_short, out);
  } else {
    BibTitle("booktitle", e.container, out);
  }
  BibText("volume", e.volume, out);
  BibText("number", e.issue, out);
  BibText("number", e.number, out);  // a report's; a report has no issue
  // The range's "--" is BibTeX's en dash; the numbers themselves are escaped.
  BibField("pages", HasPages(e), out, [&](std::string& o) {
    AppendPages(e, "--", o, [&](std::string_view part) { AppendTex(part, o); });
  });
  // A thesis' university is its school, a report's body its institution.
  BibText(e.kind == ExportKind::kThesis   ? "school"
          : e.kind == ExportKind::kReport ? "institution"
                                          : "publisher",
          e.publisher, out);
  BibText("address", e.place, out);
  BibText("edition", e.edition, out);
  BibText("type", e.genre, out);
  BibText("isbn", e.isbn, out);
  BibVerbatim("doi", e.doi, out);
  BibVerbatim("url", e.url, out);
  BibText("urldate", e.accessed, out);
  BibText("label", e.label, out);
  BibText("note", e.note, out);
  // Every entry opens with its key and a comma, an entry without fields too.
  if (out.size() == fields) out += ',';
  out += std::string_view("\r\n}\r\n");
}

}  // namespace quillmark
