// Micro-benchmarks of the stages one reference passes in a conversion run:
// parsing, name normalization and formatting, the journal look-up, template
// rendering and RTF line finishing. Each benchmark cycles over a small fixed
// set of inputs shaped like the generated corpus (see generate.py).

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "control/abbreviation_table.h"
#include "control/control_file.h"
#include "output/name_format.h"
#include "output/rtf.h"
#include "output/template_render.h"
#include "parsing/line_parser.h"
#include "parsing/name_normalizer.h"
#include "parsing/reference_record.h"

namespace quillmark {
namespace {

// Eight inputs that cover the container markers J, j, D and B, raw high bytes, # codes, editors, a
// doi, a trailing web address, and one line without a marker. The seventh literal is split right
// after \xdc because a hex escape takes in every hex digit that follows, so the b and e of "ber"
// would otherwise become part of the escape.
constexpr std::array<std::string_view, 8> kLines{{
    "Oak A., Elm B. (2001) Growth of cells. *JJournal of Cells 12:34-56",
    "Elm, P. S., Kowalski, O., M\xfcller, S. Z., Hazel, D. K., Smith-Jones, R. G., Birch, N. F. "
    "1963. Flow r\xf4le network survey signal. *JNicotine and Tobacco Research 332(9):465-465",
    "Oak A. (2005) Title here. *jJournal of Things, Vol. 7, p. 101-109. doi:10.1000/abc.123",
    "Oak A. 2001. Chapter. *DIn: Ash C. (ed.) Book. City Press, pp. 5-9",
    "M#uller K., Smith J. & Brown K.L. (2010) H#<2#=O in cells#- a review. *JPhysical Review "
    "Letters 104:0012-0015",
    "Oak A. 1999. *BThe book of cells. City Press",
    "M\xfcller K., van der Berg A. B. (2011) \xdc"
    "ber Zellen. *JJournal of Cells 3:1-2. "
    "Available at: http://example.org/x",
    "This line has no container marker",
}};

constexpr std::array<std::string_view, 5> kRawNames{{
    "Oak A., Elm B.",
    "Elm, P. S., Kowalski, O., M\xfcller, S. Z., Hazel, D. K., Smith-Jones, R. G., Birch, N. F.",
    "M#uller K., Smith J. & Brown K.L.",
    "Oak ERS",
    "van der Berg A. B., Tanaka K.; Svensson O. and Nguyen T.",
}};

// The same people as in kRawNames, written by hand in the form that the formatter expects, so that
// BM_FormatNames times formatting alone. A change in the normalizer does not reach these strings
// by itself.
constexpr std::array<std::string_view, 5> kNormalizedNames{{
    "Oak A., Elm B.",
    "Elm P.S., Kowalski O., M\xfcller S.Z., Hazel D.K., Smith-Jones R.G., Birch N.F.",
    "M#uller K., Smith J., Brown K.L.",
    "Oak ERS",
    "van der Berg A.B., Tanaka K., Svensson O., Nguyen T.",
}};

// Repeats the second line of AuthorDateStyle as a literal of its own; change both together if the
// two benchmarks are to keep using one format.
constexpr std::string_view kNamesFormat = "100 . !, ! and !, !, !, and !";

StyleEntry AuthorDateStyle() {
  StyleEntry entry;
  // The position of each string is its meaning: StyleEntry::Line reads them as name, names format,
  // editors format, then the journal, in-book and book templates.
  entry.lines = {"Author-date",
                 "100 . !, ! and !, !, !, and !",
                 "111 ! !, !, !, !, !",
                 "J*A! (*Y).! *T.! *Ji! *Vb!, *S!#-*F!",
                 "D*A! (*Y).! *T.! In: *E (eds)! *D!, pp. *S!#-*F!",
                 "B*A! (*Y).! *Bi.! *P!"};
  return entry;
}

// Records as the run holds them before rendering: parsed, names formatted.
std::vector<ReferenceRecord> StyledRecords(const StyleEntry& entry) {
  std::vector<ReferenceRecord> records;
  for (std::string_view line : kLines) {
    ReferenceRecord record;
    ParseReference(line, record);
    if (!record[kNames].empty()) FormatNames(record[kNames], entry.lines[1]);
    if (!record[kEditors].empty()) FormatNames(record[kEditors], entry.lines[2]);
    records.push_back(record);
  }
  return records;
}

void BM_ParseReference(benchmark::State& state) {
  // One record serves all iterations, as in a conversion, so its strings can keep the capacity
  // they have gained.
  ReferenceRecord record;
  std::size_t k = 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string_view line = kLines[k++ % kLines.size()];
    ParseReference(line, record);
    benchmark::DoNotOptimize(record);
    // Counts source bytes, not output; the library divides the sum by the elapsed time to report
    // throughput.
    bytes += line.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseReference);

void BM_NormalizeNames(benchmark::State& state) {
  std::string names;
  std::size_t k = 0;
  for (auto _ : state) {
    // NormalizeNames rewrites its argument, so each pass needs a fresh copy. That copy is part of
    // the measured time, though it reuses the capacity of the string.
    names.assign(kRawNames[k++ % kRawNames.size()]);
    NormalizeNames(names);
    benchmark::DoNotOptimize(names);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NormalizeNames);

void BM_FormatNames(benchmark::State& state) {
  std::string names;
  std::size_t k = 0;
  for (auto _ : state) {
    // Restores the input that FormatNames changed in the pass before; otherwise it would be
    // formatting its own output.
    names.assign(kNormalizedNames[k++ % kNormalizedNames.size()]);
    FormatNames(names, kNamesFormat);
    benchmark::DoNotOptimize(names);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatNames);

// A table of `size` lines "Journal of Topic <k>=J. Top. <k>"; the queries
// hit every other time. With kSpread the hits are spread over the whole
// table, otherwise they cycle over its first entries (as a corpus that cites
// few journals does).
enum class Queries { kFew, kSpread };

AbbreviationTable MakeTable(int size) {
  AbbreviationTable table;
  for (int k = 0; k < size; ++k) {
    table.Add("Journal of Topic " + std::to_string(k) + "=J. Top. " + std::to_string(k));
  }
  return table;
}

// Even k gives a listed journal, odd k an unlisted one. For size 20000 and k = 2, kFew asks for
// topic 2 and kSpread for 15838 % 20000 = 15838. The largest product, 1023 * 7919, still fits an
// int. `size` must not be 0, as it is the divisor.
std::vector<std::string> MakeJournals(int size, Queries queries) {
  std::vector<std::string> journals;
  constexpr int kCount = 1024;
  for (int k = 0; k < kCount; ++k) {
    const int entry = queries == Queries::kSpread ? (k * 7919) % size : k % size;
    // The comma is not in the table's names, so a hit also depends on the trimming done by the
    // look-up.
    journals.push_back(k % 2 == 0 ? "Journal of Topic " + std::to_string(entry) + ","
                                  : "Annals of Unlisted Things " + std::to_string(k));
  }
  return journals;
}

void RunLookUp(benchmark::State& state, Queries queries) {
  const int size = static_cast<int>(state.range(0));
  // Table and queries are built before the loop starts, which keeps their cost out of the timing.
  const AbbreviationTable table = MakeTable(size);
  const std::vector<std::string> journals = MakeJournals(size, queries);
  ReferenceRecord record;
  std::size_t k = 0;
  for (auto _ : state) {
    // A hit overwrites the field with the abbreviation, so the full name is put back before every
    // look-up.
    record[kJournal].assign(journals[k++ % journals.size()]);
    LookUpAbbreviation(table, record);
    benchmark::DoNotOptimize(record[kJournal]);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_LookUpAbbreviation(benchmark::State& state) { RunLookUp(state, Queries::kFew); }
// The argument is the number of table entries. With the growth rule of AbbreviationTable::Add, 10
// names end up in 32 slots and 20000 names in 65536.
BENCHMARK(BM_LookUpAbbreviation)->Arg(10)->Arg(20000);

void BM_LookUpAbbreviationSpread(benchmark::State& state) { RunLookUp(state, Queries::kSpread); }
BENCHMARK(BM_LookUpAbbreviationSpread)->Arg(10)->Arg(20000);

void BM_RenderTemplate(benchmark::State& state) {
  const StyleEntry entry = AuthorDateStyle();
  const std::vector<ReferenceRecord> records = StyledRecords(entry);
  std::string line;
  std::size_t k = 0;
  for (auto _ : state) {
    RenderTemplate(records[k++ % records.size()], entry, line);
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderTemplate);

void BM_FinishRtfLine(benchmark::State& state) {
  const StyleEntry entry = AuthorDateStyle();
  std::vector<std::string> rendered;
  for (const ReferenceRecord& record : StyledRecords(entry)) {
    // emplace_back returns the new string, which RenderTemplate fills in place. Rendering happens
    // here, ahead of the loop, so only the finishing step is timed.
    RenderTemplate(record, entry, rendered.emplace_back());
  }
  std::string line;
  std::size_t k = 0;
  for (auto _ : state) {
    // FinishRtfLine edits the line in place; the rendered original must stay intact for the next
    // round.
    line.assign(rendered[k++ % rendered.size()]);
    FinishRtfLine(line);
    benchmark::DoNotOptimize(line);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FinishRtfLine);

}  // namespace
}  // namespace quillmark

// Expands to main, which has to stand in the global namespace, hence its place after both closing
// braces.
BENCHMARK_MAIN();
