#include "output/export_ris.h"

#include <array>
#include <initializer_list>
#include <vector>

#include "parsing/text.h"

namespace quillmark {

namespace {

constexpr std::string_view kEnd = "\r\n";

// Appends the line "`tag`  - " and the parts, control characters as blanks.
void RisLine(std::string_view tag, std::initializer_list<std::string_view> parts,
             std::string& out) {
  out += tag;
  out += std::string_view("  - ");
  const std::size_t start = out.size();
  for (const std::string_view part : parts) out += part;
  for (std::size_t i = start; i < out.size(); ++i) {
    if (static_cast<unsigned char>(out[i]) < 0x20) out[i] = ' ';
  }
  out += kEnd;
}

// RIS text is plain: formatting marks are left out.
void RisTag(std::string_view tag, std::string_view value, std::string& out) {
  if (value.empty()) return;
  if (value.find(kStyleMark) == std::string_view::npos) {
    RisLine(tag, {value}, out);
    return;
  }
  std::string plain;
  plain.assign(value);
  StripStyleMarks(plain);
  if (!plain.empty()) RisLine(tag, {plain}, out);
}

void RisNames(std::string_view tag, const std::vector<ExportName>& names, std::string& out) {
  for (const ExportName& name : names) {
    if (name.given.empty()) {
      RisTag(tag, name.family, out);
      continue;
    }
    RisLine(tag, {name.family, ", ", name.given}, out);
  }
}

}  // namespace

void AppendRisEntry(const ExportEntry& e, std::string_view key, std::string& out) {
  static constexpr std::array<std::string_view, kExportKindCount> kTypes = {
      "JOUR", "CONF", "CHAP", "BOOK", "GEN",  "THES",
      "RPRT", "ELEC", "DATA", "COMP", "NEWS", "MGZN"};
  RisTag("TY", kTypes[static_cast<std::size_t>(e.kind)], out);
  out += std::string_view("ID  - ");  // a key needs no escapes
  out += key;
  out += kEnd;
  RisNames("AU", e.authors, out);
  RisNames("ED", e.editors, out);
  RisTag("PY", e.year, out);
  if (!e.month.empty() && AllDigits(e.year)) {
    // The full date, "YYYY/MM/DD/".
    const auto two = [](const std::string& part) { return part.size() == 1 ? "0" + part : part; };
    RisLine("DA", {e.year, "/", two(e.month), "/", e.day.empty() ? "" : two(e.day), "/"}, out);
  }
  RisTag("TI", e.title, out);
  if (IsPeriodical(e.kind)) {
    RisTag("JF", e.container, out);
    RisTag("J2", e.container_short, out);
  } else {
    RisTag("BT", e.container, out);
  }
  RisTag("VL", e.volume, out);
  // A report's number is its volume, as RIS readers take it.
  RisTag(e.volume.empty() ? "VL" : "M1", e.number, out);
  RisTag("IS", e.issue, out);
  if (!e.article_number.empty()) {
    RisTag("SP", e.article_number, out);
  } else {
    RisTag("SP", e.start_page, out);
    RisTag("EP", e.final_page, out);
  }
  RisTag("PB", e.publisher, out);
  RisTag("CY", e.place, out);
  RisTag("ET", e.edition, out);
  RisTag("M3", e.genre, out);
  RisTag("SN", e.isbn, out);
  RisTag("DO", e.doi, out);
  RisTag("UR", e.url, out);
  if (!e.accessed.empty()) {
    // "YYYY/MM/DD/", the day empty when there is none.
    std::string date = e.accessed + (e.accessed.size() == 7 ? "//" : "/");
    for (char& c : date) c = c == '-' ? '/' : c;
    RisTag("Y2", date, out);
  }
  // RIS has no tag for the citation number that its readers take (LB is
  // reported unused), so the label is not written.
  RisTag("N1", e.note, out);
  out += std::string_view("ER  - ");
  out += kEnd;
}

}  // namespace quillmark
