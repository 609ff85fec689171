// The corrections of dates on labels given by hand: a book's year after its
// publisher, a year the model left to other fields.
#include <gtest/gtest.h>

#include <string_view>

#include "tests/marking/placement_fixture.h"

namespace quillmark::marker_detail {
namespace {

// A book's year closes its line after the publisher or the place: taken
// where the model gave it to them, and preferred to a year it took from
// the title; a year alone after the title's full stop, or before a
// chapter's book, stays the year.
TEST(PlaceMarkersTest, DatesABookByTheYearAfterItsPublisher) {
  struct Case {
    std::string_view line, letters, expected;
  };
  constexpr Case kCases[] = {
      {"ROSANVALLON, Pierre, L'Etat en France, Paris, Seuil, 1990.", "AATTTCPP",
       "A=ROSANVALLON Pierre|Y=1990|B=L'Etat en France|P=Seuil|C=Paris"},
      {"Lorimer, J. G., Gazetteer. London: Government House, 1908.", "AAATCPPP",
       "A=Lorimer J.G.|Y=1908|B=Gazetteer|P=Government House|C=London"},
      {"Marx, Karl. Collected Works, 1845-1848. London: Publishers, 1976.", "AATTYCPY",
       "A=Marx Karl.|Y=1976|B=Collected Works, 1845-1848|P=Publishers|C=London"},
      {"ZOLA, Emile, L'Oeuvre, [1886], Gallimard, 1983.", "AATYPY",
       "A=ZOLA Emile|Y=1983|B=L'Oeuvre|P=Gallimard|X=[1886]"},
      {"Urwin, Derek. A History since 1945, 5th edn (London: Longman, 1997).", "AATTTYXXCPY",
       "A=Urwin Derek.|Y=1997|B=A History since 1945|P=Longman|C=London|X=5th edn"},
      {"Greene, Graham. Ways of Escape. 1980. New York: Penguin, 1982.", "AATTTYCCPY",
       "A=Greene Graham.|Y=1980|B=Ways of Escape|P=Penguin|C=New York|X=1982"},
      {"Dodson, K., Effects on Pitting, 2009 Annual Conference, Chicago, 2010.", "AATTTYDDCY",
       "A=Dodson K.|Y=2009|T=Effects on Pitting|D=Annual Conference|C=Chicago|X=2010"},
      {"Smith, J. (1990). Title of it. London: Publishers, 1991.", "AAYTTTCPY",
       "A=Smith J.|Y=1990|B=Title of it|P=Publishers|C=London|X=1991"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Fields(c.line, c.letters), c.expected);
  }
}

// A year the model left out of the date: with no date, one that opens text
// of no field, the pages before their numbers or the volume with a comma;
// before a year-first volume, one of another year that closes the title goes
// back to it (a date after the names or the journal stays).
TEST(PlaceMarkersTest, FindsTheYearTheModelLeftToOtherFields) {
  struct Case {
    std::string_view line, letters, expected;
  };
  constexpr Case kCases[] = {
      {"Daley, R. Model. in: Technologies conference on, 2011, pp. 287-294.", "AATDDDDSSS",
       "A=Daley R.|Y=2011|T=Model|D=in: Technologies conference on|S=287|F=294"},
      {"Glynn, P. Title. In Proceedings, (1983), pages 39-42.", "AATDDXSS",
       "A=Glynn P.|Y=1983|T=Title|D=In Proceedings|S=39|F=42"},
      {"Ballu, A. Rapport. BCTH, 1911, p. 91-134.", "AATJVSS",
       "A=Ballu A.|Y=1911|T=Rapport|J=BCTH|S=91|F=134"},
      {"Van Buuren S. Imputation. J Stat Comput Simul 2006, 12: 1049-1064.", "AAATJJJJVVS",
       "A=Van Buuren S.|Y=2006|T=Imputation|J=J Stat Comput Simul|V=12|S=1049|F=1064"},
      {"Glynn, P. Title. In Proceedings, 39-42. Seen 1983.", "AATDDSXX",
       "A=Glynn P.|T=Title|D=In Proceedings|S=39|F=42|X=Seen 1983"},
      {"Benson V. Current estimates, 1993. Vital Health Stat 1995;10:144-9.", "AATTYJJJX",
       "A=Benson V.|Y=1995|T=Current estimates, 1993|J=Vital Health Stat|V=10|S=144|F=9"},
      {"Gyurkocza B. Title. Expert Review. 2010/06/01 2010;3(3):285-299.", "AATJJYX",
       "A=Gyurkocza B.|Y=2010|T=Title|J=Expert Review.|V=3|N=3|S=285|F=299|X=2010"},
      {"Smith J. 2001. Title. Journal 2003;4:5-9.", "AAYTJX",
       "A=Smith J.|Y=2001|T=Title|J=Journal|V=4|S=5|F=9|X=2003"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Fields(c.line, c.letters), c.expected);
  }
}

}  // namespace
}  // namespace quillmark::marker_detail
