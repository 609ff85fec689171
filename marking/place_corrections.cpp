// Corrections to the model's labels inside a place: a state, province or
// country after a town that the model gave the publisher's label.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "marking/marker_detail.h"
#include "marking/word_shape.h"

namespace quillmark::marker_detail {

namespace {

// Countries, states and provinces as lists name them after a town, written
// out or abbreviated; not those that also name a town («New York»,
// «Washington», «Mexico», «Luxembourg»), which may begin a publisher's name.
constexpr std::string_view kRegions[] = {
    // States of the United States, their abbreviations.
    "Alabama", "Alaska", "Arizona", "Arkansas", "California", "Colorado", "Connecticut", "Delaware",
    "Florida", "Georgia", "Hawaii", "Idaho", "Illinois", "Indiana", "Iowa", "Kansas", "Kentucky",
    "Louisiana", "Maine", "Maryland", "Massachusetts", "Michigan", "Minnesota", "Mississippi",
    "Missouri", "Montana", "Nebraska", "Nevada", "New Hampshire", "New Jersey", "New Mexico",
    "North Carolina", "North Dakota", "Ohio", "Oklahoma", "Oregon", "Pennsylvania", "Rhode Island",
    "South Carolina", "South Dakota", "Tennessee", "Texas", "Utah", "Vermont", "Virginia",
    "West Virginia", "Wisconsin", "Wyoming", "Ala", "Ariz", "Ark", "Calif", "Colo", "Conn", "Del",
    "Fla", "Ill", "Ind", "Kan", "Kans", "Ky", "Md", "Mass", "Mich", "Minn", "Miss", "Mont", "Neb",
    "Nebr", "Nev", "Okla", "Ore", "Oreg", "Penn", "Tenn", "Tex", "Wis", "Wisc", "Wyo", "N.J", "N.Y",
    "N.C", "N.H", "N.M", "S.C", "R.I", "Ga", "Pa", "Va", "Vt",
    // Provinces and states of Canada and Australia, nations of the United
    // Kingdom.
    "Alberta", "British Columbia", "Manitoba", "New Brunswick", "Newfoundland", "Nova Scotia",
    "Ontario", "Saskatchewan", "Ont", "Que", "Qc", "B.C", "New South Wales", "Queensland",
    "Tasmania", "South Australia", "Western Australia", "England", "Scotland", "Wales",
    "Northern Ireland",
    // Countries, in English and in some of their own languages.
    "Afghanistan", "Albania", "Algeria", "Angola", "Argentina", "Armenia", "Australia", "Austria",
    "Azerbaijan", "Bangladesh", "Belarus", "Belgium", "Belgique", "Benin", "Bolivia", "Bosnia",
    "Botswana", "Brazil", "Brasil", "Bulgaria", "Burkina Faso", "Burundi", "Cambodia", "Cameroon",
    "Cameroun", "Canada", "Chile", "China", "Colombia", "Congo", "Costa Rica", "Croatia", "Cuba",
    "Cyprus", "Czech Republic", "Czechia", "Denmark", "Danmark", "Ecuador", "Egypt", "El Salvador",
    "Eritrea", "Estonia", "Ethiopia", "Finland", "Suomi", "France", "Gabon", "Gambia", "Germany",
    "Deutschland", "Ghana", "Greece", "Honduras", "Hungary", "Iceland", "India", "Indonesia",
    "Iran", "Iraq", "Ireland", "Israel", "Italy", "Italia", "Jamaica", "Japan", "Jordan",
    "Kazakhstan", "Kenya", "Korea", "South Korea", "Kyrgyzstan", "Laos", "Latvia", "Lebanon",
    "Liban", "Lesotho", "Liberia", "Libya", "Lithuania", "Madagascar", "Malawi", "Malaysia", "Mali",
    "Malta", "Mauritania", "Mauritius", "Moldova", "Mongolia", "Montenegro", "Morocco", "Maroc",
    "Mozambique", "Myanmar", "Namibia", "Nepal", "Netherlands", "The Netherlands", "Nederland",
    "New Zealand", "Nicaragua", "Niger", "Nigeria", "Norway", "Norge", "Pakistan", "Paraguay",
    "Peru", "Philippines", "Poland", "Polska", "Portugal", "Romania", "Russia", "Rwanda",
    "Saudi Arabia", "Senegal", "Serbia", "Sierra Leone", "Slovakia", "Slovenia", "Somalia",
    "South Africa", "Spain",
    "Espa\xf1"
    "a",
    "Sri Lanka", "Sudan", "Sweden", "Sverige", "Switzerland", "Schweiz", "Suisse", "Svizzera",
    "Syria", "Taiwan", "Tajikistan", "Tanzania", "Thailand", "Togo", "Tunisia", "Tunisie", "Turkey",
    "T\xfcrkiye", "Turkmenistan", "Uganda", "Ukraine", "United Kingdom", "United States",
    "United States of America", "Uruguay", "Uzbekistan", "Venezuela", "Vietnam", "Viet Nam",
    "Yemen", "Zambia", "Zimbabwe", "\xd6sterreich", "Espagne", "Allemagne", "Italie", "Autriche",
    "Belgien", "Frankreich", "Italien", "Spanien", "Russland", "Polen", "Ungarn", "Schweden",
    "Japon", "Chine", "Inde", "Br\xe9sil", "Mexique", "Canad\xe1", "Alemania", "Francia",
    "Inglaterra", "Estados Unidos"};

// «MA», «USA», «U.K.»: a state's or country's code; not three or four
// capitals, which mostly shorten a publisher's name («PUF», «SUNY»), nor
// initials («J.B.»).
bool IsStateCode(std::string_view w) {
  static constexpr std::string_view kCountries[] = {"USA", "U.S.A", "UK", "U.K", "US", "U.S"};
  if (IsOneOf(w, kCountries)) return true;
  return w.size() == 2 && IsCapitalLetter(w[0]) && IsCapitalLetter(w[1]);
}

// The words of tokens [b, e) of `line`, their punctuation at the edges left
// out, joined by single blanks.
std::string Words(std::string_view line, const std::vector<Token>& tokens, std::size_t b,
                  std::size_t e) {
  std::string out;
  for (std::size_t k = b; k < e; ++k) {
    if (k > b) out += ' ';
    out.append(StripEdges(TokenText(line, tokens[k])));
  }
  return out;
}

// Whether tokens [b, e) are regions and state codes alone, one or more
// between commas («Minnesota», «Alberta, Canada», «MA, USA»); not a region
// that also names a town («New York»).
bool IsRegionRun(std::string_view line, const std::vector<Token>& tokens, std::size_t b,
                 std::size_t e) {
  if (b >= e) return false;
  for (std::size_t piece = b; piece < e;) {
    std::size_t end = piece;
    while (end + 1 < e && !TokenText(line, tokens[end]).ends_with(',')) ++end;
    ++end;
    const std::string words = Words(line, tokens, piece, end);
    const bool code = end == piece + 1 && IsStateCode(words);
    bool region = false;
    for (std::size_t r = 0; r < std::size(kRegions) && !region; ++r) region = kRegions[r] == words;
    if (!code && !region) return false;
    piece = end;
  }
  return true;
}

}  // namespace

// «Stanford, | California:», «Lexington, | KY.», «Cambridge, | Mass»: a
// publisher run of regions alone right after a place and its comma or
// colon goes on the place. «Minneapofis, | Minnesota», «Bamako, | Mali»: a
// publisher run of one to three capitalised words closed by a comma or
// colon, right before a place of regions alone, is the place's town when
// the model's scores of it lean to the place (kRegionTownLean); not a
// hyphenated name («Addison-Wesley, Massachusetts») or a body's name.
void JoinRegionToPlace(std::string_view line, const std::vector<Token>& tokens,
                       const std::vector<std::int32_t>& emissions, std::vector<Label>& labels) {
  const std::size_t n = tokens.size();
  for (std::size_t b = 0; b < n;) {
    std::size_t e = b;
    while (e < n && labels[e] == labels[b]) ++e;
    const std::size_t after = e;
    std::size_t end = after;
    while (end < n && labels[end] == labels[after]) ++end;
    if (after < n && labels[b] == Label::kLocation && labels[after] == Label::kPublisher) {
      const std::string_view last = TokenText(line, tokens[after - 1]);
      if ((last.ends_with(',') || last.ends_with(':')) && IsRegionRun(line, tokens, after, end)) {
        for (std::size_t k = after; k < end; ++k) labels[k] = Label::kLocation;
      }
    } else if (const std::string_view closing = TokenText(line, tokens[e - 1]);
               after < n && labels[b] == Label::kPublisher && labels[after] == Label::kLocation &&
               e - b <= 3 && (closing.ends_with(',') || closing.ends_with(':')) &&
               IsRegionRun(line, tokens, after, end)) {
      bool town = true;
      for (std::size_t k = b; k < e && town; ++k) {
        const std::string_view t = TokenText(line, tokens[k]);
        town = !HasDigit(t) && IsCapitalLetter(t.front()) && (k + 1 == e || !t.ends_with(',')) &&
               t.find('-') == std::string_view::npos;
      }
      std::int64_t lean = 0;
      for (std::size_t k = b; k < e; ++k) {
        lean += emissions[k * Tagger::kEmissionRow + static_cast<std::size_t>(Label::kPublisher)] -
                emissions[k * Tagger::kEmissionRow + static_cast<std::size_t>(Label::kLocation)];
      }
      lean /= static_cast<std::int64_t>(e - b);
      if (town && lean < kRegionTownLean &&
          !IsBodyName(line.substr(tokens[b].begin, tokens[e - 1].end - tokens[b].begin))) {
        for (std::size_t k = b; k < e; ++k) labels[k] = Label::kLocation;
      }
    }
    b = e;
  }
}

}  // namespace quillmark::marker_detail
