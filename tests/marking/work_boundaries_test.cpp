// Corrections at the edges of a work's name and imprint, on labels given by
// hand: where a place or a journal begins, a society, a series' number and an
// edition behind a name, and which of two publishers counts.
#include <gtest/gtest.h>

#include <string_view>

#include "tests/marking/placement_fixture.h"

namespace quillmark::marker_detail {
namespace {

// A place run that opens inside the field before it begins after that
// field's last sentence; a journal begins where its known name does; a
// society's short name after a journal and its comma is the publisher, a
// series' number the journal's; an edition is other text; of two publishers
// the one after the place's colon counts.
TEST(PlaceMarkersTest, PlacesAndPublishersBehindTheWorksName) {
  struct Case {
    std::string_view line, letters, expected;
  };
  constexpr Case kCases[] = {
      // The end of a title, of a translator's name, of a series in brackets.
      {"Levine, R. Romance: Studies in Brown, Cooper, and Melville. Cambridge: Harvard UP, 1989.",
       "AATTTTCCCCPPY",
       "A=Levine R.|Y=1989|B=Romance: Studies in Brown, Cooper, and Melville|P=Harvard UP|"
       "C=Cambridge"},
      {"Gabilliet, J. (2010). Of Comics. Trans. Bart Nguyen. Jackson: UP of Mississippi.",
       "AAYTTXXCCPPP",
       "A=Gabilliet J.|Y=2010|B=Of Comics|P=UP of Mississippi|C=Jackson|X=Trans. Bart Nguyen"},
      {"Winther, N. (1995). A display of Joshua (Applicatio 13). Amsterdam: VU.", "AAYTTTTCCCP",
       "A=Winther N.|Y=1995|B=A display of Joshua (Applicatio 13)|P=VU|C=Amsterdam"},
      // An edition at the edge of a title or a publisher is other text; inside
      // a title it stays.
      {"Korte, H. Geschichte der Soziologie. 9. Auflage. Wiesbaden: Springer, 2011.", "AATTTTTCPY",
       "A=Korte H.|Y=2011|B=Geschichte der Soziologie|P=Springer|C=Wiesbaden|X=9. Auflage"},
      {"Blickle, P.: Die Revolution von 1525, 4. Aufl., M\xfcnchen 2004.", "AATTTTCCCY",
       "A=Blickle P.|Y=2004|B=Die Revolution von 1525|C=M\xfcnchen|X=4. Aufl"},

      {"Smith, J. Title. Third Edition. Texas Tech University Press, 2009.", "AATPPPPPPY",
       "A=Smith J.|Y=2009|B=Title|P=Texas Tech University Press|X=Third Edition"},
      {"Newton, I. Notes on the 2nd edition of the Principia. Cambridge, 1999.", "AATTTTTTTTCY",
       "A=Newton I.|Y=1999|B=Notes on the 2nd edition of the Principia|C=Cambridge"},
      // Of two publishers, the one after the place's colon.
      {"Barber, C. (2000). The English Language. Canto Edition. Cambridge: CUP.", "AAYTTTPPCP",
       "A=Barber C.|Y=2000|B=The English Language|P=CUP|C=Cambridge|X=Canto Edition"},
      // Kept: a run that opens a sentence of its own, a state's code, words
      // no place holds.
      {"Denker, A. Heidegger und die Logik. Amsterdam. New York 2006.", "AATTTTCCCY",
       "A=Denker A.|Y=2006|B=Heidegger und die Logik|C=Amsterdam. New York"},
      {"Rignall, J. Realism. Malden. MA: Blackwell, 1989.", "AATCCPY",
       "A=Rignall J.|Y=1989|B=Realism|P=Blackwell|C=Malden. MA"},
      {"Pl\xfcss, C. Network of Physicians, Switzerland. Disponible sur: www.a.ch/b.pdf",
       "AATTTCCCU",
       "A=Pl\xfcss C.|B=Network of Physicians|C=Switzerland. Disponible sur|U=www.a.ch/b.pdf"},
      // The society after the journal; a roman volume and a country stay.
      {"Purba, R. (2009). Shear walls. J. Struct. Eng., ASCE, 135(11), 1367-1376.", "AAYTTJJJJVS",
       "A=Purba R.|Y=2009|T=Shear walls|J=J. Struct. Eng.|P=ASCE|V=135|N=11|S=1367|F=1376"},
      // A known journal's name that the title took the first words of, not
      // across the title's full stop.
      {"Poll, A. AIDS Res. Hum. Retrovirus, 191-197 (1992).", "AATJJJSY",
       "A=Poll A.|Y=1992|J=AIDS Res. Hum. Retrovirus|S=191|F=197"},
      {"Sato, S. Allelotype of the breast. Cancer Res 1994; 54:5652-5655.", "AATTTTJJYV",
       "A=Sato S.|Y=1994|T=Allelotype of the breast|J=Cancer Res|V=54|S=5652|F=5655"},
      // A series' number after its word, with the volume behind it.
      {"Palibin, J. (1906). Especes. Bulletin de l'Herbier Boissier, Serie 2 6: 18-22.",
       "AAYTJJJJJVVS",
       "A=Palibin J.|Y=1906|T=Especes|J=Bulletin de l'Herbier Boissier, Serie 2|V=6|S=18|F=22"},
      {"Ho, A. (2009). Diabetes. Ont. Health Technol. Assess. Ser., 9, 1-45.", "AAYTJJJJJVS",
       "A=Ho A.|Y=2009|T=Diabetes|J=Ont. Health Technol. Assess. Ser.|V=9|S=1|F=45"},
      {"Pope, K. (1999). Ejecta. Lunar and Planetary Science, XXX, 10-12.", "AAYTJJJJJS",
       "A=Pope K.|Y=1999|T=Ejecta|J=Lunar and Planetary Science, XXX|S=10|F=12"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Fields(c.line, c.letters), c.expected);
  }
}

// A title that ends in a joining word goes on to the end of its phrase, over
// names after the first ones and a year; not over a volume or pages.
TEST(PlaceMarkersTest, TitleEndingInAJoiningWordGoesOn) {
  struct Case {
    std::string_view line, letters, expected;
  };
  constexpr Case kCases[] = {
      {"Hurwitz, A., Sur un theoreme de M. Hadamard, C. R. Acad. Sci. 128 (1899), 350-353.",
       "AATTTTAAJJJJVYS",
       "A=Hurwitz A.|Y=1899|T=Sur un theoreme de M. Hadamard|J=C. R. Acad. Sci.|V=128|S=350|F=353"},
      {"Jee, H., 'Ground Motion from the 2017 Pohang Earthquake', Journal of Korea, 22, 211-217.",
       "AATTTTYJJJJJVS",
       "A=Jee H.|T=Ground Motion from the 2017 Pohang Earthquake|J=Journal of Korea|V=22|S=211|"
       "F=217"},
      {"Roe, J. (2001). Studies of the 2, 3-9.", "AAYTTTVS",
       "A=Roe J.|Y=2001|B=Studies of the|V=2|S=3|F=9"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Fields(c.line, c.letters), c.expected);
  }
}

// Place and publisher in brackets, «(Oxford: Clarendon, 1925)», and the
// bracket that closes a bracketed DOI or address: the brackets go into no
// field; a bracket inside a field, one that no field before it opened, and a
// DOI's own stay.
TEST(PlaceMarkersTest, BracketsAroundPlaceAndPublisherGoIntoNoField) {
  struct Case {
    std::string_view line, letters, expected;
  };
  constexpr Case kCases[] = {
      {"Parker, R., Miasma: Pollution and Purification (Oxford: Oxford University Press, 1983).",
       "AATTTTCPPPY",
       "A=Parker R.|Y=1983|B=Miasma: Pollution and Purification|P=Oxford University Press|"
       "C=Oxford"},
      {"Judd, K. 1998, Numerical Methods in Economics (MIT Press: Cambridge, MA).", "AAYTTTTPPCC",
       "A=Judd K.|Y=1998|B=Numerical Methods in Economics|P=MIT Press|C=Cambridge, MA"},
      {"Jain, N. 1986, Approach, in Goyal, D. (ed.), Non-Alignment [Delhi: Ajanta Publications]",
       "AAYTXEEXDCPP",
       "A=Jain N.|Y=1986|T=Approach|D=Non-Alignment|E=Goyal D.|P=Ajanta Publications|C=Delhi|"
       "X=in"},
      {"Doe, J. 2001. Rivers. Newport (Kent): River Press.", "AAYTCCPP",
       "A=Doe J.|Y=2001|B=Rivers|P=River Press|C=Newport (Kent)"},
      {"Doe, J. 2001. Rivers. Kon), London: River Press.", "AAYTCCPP",
       "A=Doe J.|Y=2001|B=Rivers|P=River Press|C=Kon), London"},
      // The bracket that closes a bracketed DOI or address; the DOI's own stay.
      {"Hamilton, W. 1964. Evolution. J. Theor. Biol. 7, 1-16. (doi:10.1016/0022-5193(64)90038-4)",
       "AAYTJJJVSO",
       "A=Hamilton W.|Y=1964|T=Evolution|J=J. Theor. Biol.|V=7|S=1|F=16|"
       "O=10.1016/0022-5193(64)90038-4"},
      {"Doe, J. 2001. Rivers. River Press (online www.rivers.org/a/).", "AAYTPPXU",
       "A=Doe J.|Y=2001|B=Rivers|P=River Press|X=(online|U=www.rivers.org/a/"},
      {"Doe, J. 2001. Rivers. Stream 3, 1-2. (doi:10.1000/a(b))", "AAYTJVSO",
       "A=Doe J.|Y=2001|T=Rivers|J=Stream|V=3|S=1|F=2|O=10.1000/a(b)"},
      {"Doe, J. 2001. Rivers. Stream 3, 1-2. doi:10.1000/a(b)", "AAYTJVSO",
       "A=Doe J.|Y=2001|T=Rivers|J=Stream|V=3|S=1|F=2|O=10.1000/a(b)"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Fields(c.line, c.letters), c.expected);
  }
}

// Name words the model found inside a title after the line's names are the
// title's; after a comma, only where the title goes on in small letters.
TEST(PlaceMarkersTest, NameWordsInsideATitleAreItsOwn) {
  struct Case {
    std::string_view line, letters, expected;
  };
  constexpr Case kCases[] = {
      {"Zhou, X., A technique based on DWT, APDCBT, and SVD, Symmetry, 10, 77.", "AATTTTTATTJVS",
       "A=Zhou X.|T=A technique based on DWT, APDCBT, and SVD|J=Symmetry|V=10|S=77"},
      {"Mian I. Analysis of ribonucleases HII, III, PH and D. Nucl Acids Res 1997; 25, 3187-3195.",
       "AATTTAAAAAJJJYVS",
       "A=Mian I.|Y=1997|T=Analysis of ribonucleases HII, III, PH and D|J=Nucl Acids Res|V=25|"
       "S=3187|F=3195"},
      {"Ducellier, A., Les accords, A. Dunez et D. Graff, L'\xe9galit\xe9 en Alpes, Lyon, 2005.",
       "AATTAAAAATTTCY", "A=Ducellier A.|Y=2005|B=Les accords|C=Lyon|X=A. Dunez et D. Graff"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Fields(c.line, c.letters), c.expected);
  }
}

}  // namespace
}  // namespace quillmark::marker_detail
