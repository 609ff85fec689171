// The steps after the model, on labels given by hand: what the parser reads
// from the marked line when the model's labels are (nearly) right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "marking/labels.h"
#include "marking/marker_detail.h"
#include "marking/tagger.h"
#include "marking/tokens.h"
#include "parsing/reference_record.h"
#include "tests/marking/placement_fixture.h"

namespace quillmark::marker_detail {
namespace {

// A name of a journal or book is not cut where no punctuation stands; a
// date's bracket closes in the date; a cue or a number after the name
// stays out of it.
TEST(PlaceMarkersTest, MendsFieldBoundariesThatNoPunctuationBacks) {
  struct Case {
    std::string_view line, letters, expected;
  };
  constexpr Case kCases[] = {
      // The journal's last word taken for other text or the volume.
      {"Nonnon, E. (1996). Dialogues. Langue fran\xe7"
       "aise, 67-87.",
       "AAYTJXS",
       "A=Nonnon E.|Y=1996|T=Dialogues|J=Langue fran\xe7"
       "aise|S=67|F=87"},
      {"Begag, A. (2001). Distance. Ecarts d'identit\xe9, 97, 3-6.", "AAYTJVVS",
       "A=Begag A.|Y=2001|T=Distance|J=Ecarts d'identit\xe9|V=97|S=3|F=6"},
      // The name's last word before the volume's bracket.
      {"Harter, S. (1998). Selves. In Eisenberg, N. (Ed.), Handbook of child psychology (Vol. 3, "
       "pp. 1017-1095). New York: Wiley.",
       "AAYTXEEEDDDVVVSSCCP",
       "A=Harter S.|Y=1998|T=Selves|D=Handbook of child psychology|E=Eisenberg N.|P=Wiley|"
       "C=New York|V=3|S=1017|F=1095|X=In"},
      // A name that ends in a joining word goes on.
      {"Buckley, J. (1990). Fuzzy equations. Fuzzy Sets and Systems, 43-59.", "AAYTTJJJXS",
       "A=Buckley J.|Y=1990|T=Fuzzy equations|J=Fuzzy Sets and Systems|S=43|F=59"},
      // A month after the year: the day and its bracket are the date's.
      {"Berda, A. (2012, Fevrier 3). Management. Soins, 80, 50-53.", "AAYYTTJVS",
       "A=Berda A.|Y=2012|T=Management|J=Soins|V=80|S=50|F=53"},
      // Kept apart: a supplement's cue, a roman volume, a month.
      {"Turner, E. (1987). Manuscripts. BICS suppl. 46, 13-43.", "AAYTJVVS",
       "A=Turner E.|Y=1987|T=Manuscripts|J=BICS|V=46|S=13|F=43"},
      {"Nelson, J. (1986). Wealth. Acta XI, 31-52.", "AAYTJVS",
       "A=Nelson J.|Y=1986|T=Wealth|J=Acta|S=31|F=52|X=XI"},
      {"Jacob, F. (1977). Darwinism. Le Monde September 6.", "AAYTJJXX",
       "A=Jacob F.|Y=1977|T=Darwinism|J=Le Monde|X=September 6"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Fields(c.line, c.letters), c.expected);
  }
}

// Where a name list meets its title: a word with a colon after a whole
// person opens the title, a person's initials take the family name behind
// them; a family name before a colon stays a name.
TEST(PlaceMarkersTest, MendsTheBoundaryBetweenNamesAndTitle) {
  struct Case {
    std::string_view line, letters, expected;
  };
  constexpr Case kCases[] = {
      {"Bederson, B., & Hollan, J. D., Pad++: A zooming interface. Journal of Things, 5, 1-9.",
       "AAAAAAATTTJJJVS",
       "A=Bederson B., Hollan J.D.|T=Pad++: A zooming interface|J=Journal of "
       "Things|V=5|S=1|F=9"},
      {"Rosenfeld, R., and D. S. Touretzky Coarse-coded memories. Complex Systems, 2, 463-484.",
       "AAAAATTTJJVS",
       "A=Rosenfeld R., Touretzky D.S.|T=Coarse-coded memories|J=Complex "
       "Systems|V=2|S=463|F=484"},
      {"K.I. Taylor, R.A. Crutcher, P.G. Norton Promoting health. Biol. Res. Nurs., 6, 207-215.",
       "AAAAAATTJJJVS",
       "A=Taylor K.I., Crutcher R.A., Norton P.G.|T=Promoting health|J=Biol. Res. "
       "Nurs.|V=6|S=207|F=215"},
      {"A. Heinemann, T. Straub: A bonus system. Proc. Mobile Commerce, 2004.", "AAATTTTDDDY",
       "A=Heinemann A., Straub T.|Y=2004|T=A bonus system|D=Proc. Mobile Commerce"},
      {"B. Smith, Ch. Vistrails: data. Proc. Management of data, 2006.", "AAATTDDDDY",
       "A=Smith B.,  Ch.|Y=2006|T=Vistrails: data|D=Proc. Management of data"},
      // Words after a whole person and its comma that are no person open
      // the title; a family name alone, a person with initials or a
      // German «Name:» stay names.
      {"Reimold, W. U., Koeberl,C., Laser Argon dating. Lunar Science, 2004.", "AAAAATTJJY",
       "A=Reimold W.U., Koeberl C.|Y=2004|T=Laser Argon dating|J=Lunar Science"},
      {"Emmanuelle Boulineau , Fronts et fronti\xe8res, Balkanologie, 10, 1-2.", "AAAATTJVS",
       "A=Boulineau Emmanuelle|T=Fronts et fronti\xe8res|J=Balkanologie|V=10|S=1|F=2"},
      {"CAMERON, Euan, Waldenses. Rejections of Holy Church, Oxford 2000.", "AAATTTTCY",
       "A=CAMERON Euan|Y=2000|B=Waldenses. Rejections of Holy Church|C=Oxford"},
      {"Serge Stolf, H\xe9ros et mod\xe8les, Cahiers, 15, 2012.", "AAATTJVY",
       "A=Stolf Serge|Y=2012|T=H\xe9ros et mod\xe8les|J=Cahiers|V=15"},
      {"Behe, M.J., Box, Darwin's Black: The challenge, Simon, 1996.", "AAAAATTPY",
       "A=Behe M.J.|Y=1996|B=Box, Darwin's Black: The challenge|P=Simon"},
      {"Kwon HM, Handler JS: Cell volume. Curr Opin, 7, 465-471.", "AAAATTJJVS",
       "A=Kwon H.M., Handler J.S.|T=Cell volume|J=Curr Opin|V=7|S=465|F=471"},
      {"De Felice, Renzo. Mussolini. Torino: Einaudi, 1965.", "AAATCPY",
       "A=De Felice Renzo.|Y=1965|B=Mussolini|P=Einaudi|C=Torino"},
      {"Klaus Christ, Anne Hildeschmidt: Kooperation in Schulen. Bonn 1984.", "AAAATTTCY",
       "A=Christ Klaus Hildeschmidt Anne|Y=1984|B=Kooperation in Schulen|C=Bonn"},
      // A person closed by a full stop, after a whole word or after initials
      // that run into the title, ends the names; a second person does not.
      {"Apih, Elio. Italia: Fascismo e antifascismo. Bari: Laterza, 1966.", "AAATTTCPY",
       "A=Apih Elio.|Y=1966|B=Italia: Fascismo e antifascismo|P=Laterza|C=Bari"},
      {"Forster, E. M. Howards End. New York: Barnes, 2003.", "AAAATCCPY",
       "A=Forster E.M.|Y=2003|B=Howards End|P=Barnes|C=New York"},
      {"J. Bing. Novalis. Eine Charakteristik. Hamburg, 1893.", "AAATTCY",
       "A=Bing J.|Y=1893|B=Novalis. Eine Charakteristik|C=Hamburg"},
      {"Carde, Soufiane. Hatif, S\xe9"
       "verine. Education. Soins, 302, 41-43.",
       "AAAATJVS",
       "A=Carde Hatif Soufiane.,  S\xe9"
       "verine.|T=Education|J=Soins|V=302|S=41|F=43"},
      // No person follows the one after the conjunction, nor one written
      // given name first the first written family name first.
      {"Han, M., and Yu, P., Normal Forms, Melnikov Functions. Springer, 2012.", "AAAAAAATTPY",
       "A=Han M., Yu P.|Y=2012|B=Normal Forms, Melnikov Functions|P=Springer"},
      {"Beetz, Manfred, Fr\xfc"
       "hmoderne H\xf6"
       "flichkeit. Komplimentierkunst, Stuttgart, 1990.",
       "AAAATCY",
       "A=Beetz Manfred|Y=1990|B=Fr\xfc"
       "hmoderne H\xf6"
       "flichkeit. Komplimentierkunst|C=Stuttgart"},
      {"Smithson, Alison, Smithson, Peter, Italian thoughts, Stockholm, 1993.", "AAAATTCY",
       "A=Smithson Alison Smithson Peter|Y=1993|B=Italian thoughts|C=Stockholm"},
      // A line without names: a person written after the title, or a body
      // written first and dated, is its names; other words there are not.
      {"The mosaics of Norman Sicily. Otto Demus. New York, Philosophical Library 1950",
       "TTTTTXXCCPPY",
       "A=Demus Otto.|Y=1950|B=The mosaics of Norman Sicily|P=Philosophical Library|C=New York"},
      {"Season mosaics of Roman North Africa. David Parrish. Columbia University 1977",
       "TTTTTTTTPPY",
       "A=Parrish David.|Y=1977|B=Season mosaics of Roman North Africa|P=Columbia University"},
      {"Ancient Rome. Penguin Classics. London: Penguin, 1990.", "TTTTCPY",
       "Y=1990|B=Ancient Rome. Penguin Classics|P=Penguin|C=London"},
      {"Weed Science Society of America. 1994. Herbicide Handbook. Champaign, Il.", "TTTTTYXXCC",
       "A=Weed Science Society of America.|Y=1994|B=Herbicide Handbook|C=Champaign, Il"},
      {"Journal of the Royal Society. London, 1990.", "TTTTTCY",
       "Y=1990|B=Journal of the Royal Society|C=London"},
      // A body's name cut after a joining word or before a small letter
      // goes on to the full stop; no other name does.
      {"Department of Land and Natural Resources, State of Hawaii. 2009. Groundwater "
       "Database. Honolulu.",
       "AATTTTTTTYTTC",
       "A=Department of Land Natural Resources State of Hawaii.|Y=2009|B=Groundwater "
       "Database|C=Honolulu"},
      {"Minist\xe8re de l'\xc9"
       "ducation nationale (2009). Ressources pour la classe. Paris.",
       "AATTYTTTTC",
       "A=Minist\xe8re de l'\xc9"
       "ducation nationale|Y=2009|B=Ressources pour la classe|C=Paris"},
      {"Handbook of Pressure-sensitive Adhesives, Springer, 1989.", "AATTPY",
       "A=Handbook of|Y=1989|B=Pressure-sensitive Adhesives|P=Springer"},
      {"Shirey, S.B., Janney, P.E.,et al., Continental Growth, GSA Today, 2000.", "AAAAATTJJY",
       "A=Shirey S.B., Janney P.E., et al.|Y=2000|T=Continental Growth|J=GSA Today"},
      {"Smith, Jones, Brown, Title of a work. Oxford 2000.", "AAATTTTCY",
       "A=Smith Jones Brown|Y=2000|B=Title of a work|C=Oxford"},
      {"Mazur, M. J., Stewart, R.R.,The CREWES Project. SEG Meeting, 1997.", "AAAATTTJJY",
       "A=Mazur M.J., Stewart|Y=1997|T=R.R.,The CREWES Project|J=SEG Meeting"},
      // Editors: cut in two before their editor word, or their family name
      // given to the place.
      {"Castelfranchi, C. and Tan, Y. H. (eds). Trust. Kluwer, 2000.", "AAAAEEETPY",
       "Y=2000|B=Trust|E=Castelfranchi C., Tan Y.H.|P=Kluwer|X=(eds)"},
      {"Bergren, A. Odyssean. In Homer, ed. by Rubino, C.A., and C.W. Shelmerdine, Austin 1983, "
       "38-73.",
       "AATDDXXEEEECCYS",
       "A=Bergren A.|Y=1983|T=Odyssean|D=Homer|E=Rubino C.A., Shelmerdine C.W.|C=Austin|S=38|F=73|"
       "X=In"},
      {"Jantzen, W., G. Feuser: Erste Erfahrungen. Zeitschrift, 21, 486-494.", "AAAATTJVS",
       "A=Jantzen W., Feuser G.|T=Erste Erfahrungen|J=Zeitschrift|V=21|S=486|F=494"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Fields(c.line, c.letters), c.expected);
  }
}

// Numbers the model gave to the volume: a bracket or an issue word makes the
// issue, a number of three digits or more or a range after a blank or comma
// the pages, when the reference has no pages of its own; in the pages, a
// year or an issue before the range is no page; pages glued to the colon of
// a supplement after the volume are pages.
TEST(PlaceMarkersTest, ReadsTheNumbersOfAVolume) {
  struct Case {
    std::string_view line, letters, expected;
  };
  constexpr Case kCases[] = {
      {"Randall, L. Warped. Phys. Rev. Lett. 83, 3370 (1999).", "AATJJJVVY",
       "A=Randall L.|Y=1999|T=Warped|J=Phys. Rev. Lett.|V=83|S=3370"},
      {"Koenderink, J. Images. Biological Cybernetics, 50 363-396, 1984.", "AATJJVVY",
       "A=Koenderink J.|Y=1984|T=Images|J=Biological Cybernetics|V=50|S=363|F=396"},
      {"Smith, J. Water. Nature 409(6822):860-921, 2001.", "AATJVY",
       "A=Smith J.|Y=2001|T=Water|J=Nature|V=409|N=6822|S=860|F=921"},
      {"Smith, J. Water. Forest Review, vol. 7, no. 12, 2005.", "AATJJVVVVY",
       "A=Smith J.|Y=2005|T=Water|J=Forest Review|V=7|N=12"},
      // Pages: a year or an issue before the range is no page.
      {"Drozd, K. (1995). Negation. Child Language, 22, 1995, 583-610.", "AAYTJJVSS",
       "A=Drozd K.|Y=1995|T=Negation|J=Child Language|V=22|S=583|F=610|X=1995"},
      {"Garrigou, A. (1992). Le boss. Politix, 5, 17, p. 7-35.", "AAYTTJVSSS",
       "A=Garrigou A.|Y=1992|T=Le boss|J=Politix|V=5|S=7|F=35|X=17, p"},
      {"Cho, Y. (2018). Zoo. Journal, vol. 19, pp. 1833-1841, 2018.", "AAYTJVVSSS",
       "A=Cho Y.|Y=2018|T=Zoo|J=Journal|V=19|S=1833|F=1841"},
      // A volume at the front of the pages, in a line without one; not a year.
      {"Smith, J. (2009). Title. Leukemia 23, 1587-1597.", "AAYTJSS",
       "A=Smith J.|Y=2009|T=Title|J=Leukemia|V=23|S=1587|F=1597"},
      {"Drozd, K. (1995). Negation. Child Language, 1995, 583-610.", "AAYTJJSS",
       "A=Drozd K.|Y=1995|T=Negation|J=Child Language|S=583|F=610|X=1995"},
      // A month and day before a year-first volume are no volume.
      {"Jenkins V. Trial. J Clin Oncol. Jan 1 2011;29(1):61-8.", "AATJJJVVX",
       "A=Jenkins V.|Y=2011|T=Trial|J=J Clin Oncol.|V=29|N=1|S=61|F=8|X=Jan 1"},
      // Pages glued to the colon of a supplement or part after the volume.
      {"Poblete I.M. Anandamide. J Physiol. 2005;568(Pt 2):539-551.", "AATJJVX",
       "A=Poblete I.M.|Y=2005|T=Anandamide|J=J Physiol.|V=568|S=539|F=551|X=2)"},
      {"Morris J.L. Health. Int J Gynecol 2015;131 (Suppl 1):S40-S42.", "AATJJJVXX",
       "A=Morris J.L.|Y=2015|T=Health|J=Int J Gynecol|V=131|S=S40|F=42|X=(Suppl 1)"},
      {"Roe J. Title. J Biol 2012;4 (Suppl):in press.", "AATJJVXX",
       "A=Roe J.|Y=2012|T=Title|J=J Biol|V=4|X=(Suppl):in press"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Fields(c.line, c.letters), c.expected);
  }
}

// The name of a journal or larger work goes on over a publisher word behind
// it with no punctuation between, and over a bracketed short name; a place
// there stays one. Editors whose cue has their label take the names behind
// it, not an edition's publisher.
TEST(PlaceMarkersTest, MendsTheNamesOfWorksAndTheirEditors) {
  struct Case {
    std::string_view line, letters, expected;
  };
  constexpr Case kCases[] = {
      {"Moggi, E. Lambda. In Proc. Symposium on Logic in Computer Science, 1989, 14-23.",
       "AATDDDDDDDPYS",
       "A=Moggi E.|Y=1989|T=Lambda|D=In Proc. Symposium on Logic in Computer Science|S=14|F=23"},
      {"Berland, M. (2010). Groups. Proceedings of the Learning Sciences (ICLS-10), Chicago, IL.",
       "AAYTDDDDDVCC",
       "A=Berland M.|Y=2010|T=Groups|D=Proceedings of the Learning Sciences "
       "(ICLS-10)|C=Chicago, IL"},
      {"De Raedt, L. (1993). Learning. In Proceedings of the Workshop on Logic Programming Bled, "
       "Slovenia.",
       "AAAYTDDDDDDDDCC",
       "A=De Raedt L.|Y=1993|T=Learning|D=In Proceedings of the Workshop on Logic "
       "Programming|C=Bled, Slovenia"},
      {"Milton, John. Paradise Lost. Edited by John Leonard. London: Penguin, 2000.", "AABBEEXXCPY",
       "A=Milton John.|Y=2000|B=Paradise Lost|E=Leonard John.|P=Penguin|C=London|X=Edited by"},
      {"Household and Family in Past Time, ed. Peter Laslett, Cambridge, 1972.", "BBBBBBEEPCY",
       "Y=1972|B=Household and Family in Past Time|E=Laslett Peter|C=Cambridge|X=ed"},
      // The cues of editors and translators stay outside the names, also two
      // in a row and the Italian one after them.
      {"Lefebvre, Henri. Space. Edited and translated by Donald Smith. Oxford: Blackwell, 1991.",
       "AABEEXXXXCPY",
       "A=Lefebvre Henri.|Y=1991|B=Space|E=Smith Donald.|P=Blackwell|C=Oxford|X=Edited and "
       "translated by"},
      {"Sharples, R. Theophrastus. Trans. and ed. R.W. Sharples. Leiden: Brill, 2003.",
       "AABEEEEECPY",
       "A=Sharples R.|Y=2003|B=Theophrastus|E=Sharples R.W.|P=Brill|C=Leiden|X=Trans. and ed"},
      {"Rossi, M. (a cura di), Storia di Roma, Bari, Laterza, 1995.", "EEEEEBBBCPY",
       "Y=1995|B=Storia di Roma|E=Rossi M.|P=Laterza|C=Bari|X=(a cura di)"},
      // A cue and a person in text of no field are the editors; an
      // edition's «ed.» is not.
      {"Douglass, Frederick. Freedom. Ed. William L. Andrews. Urbana: Press, 1987.", "AABXXXXCPY",
       "A=Douglass Frederick.|Y=1987|B=Freedom|E=Andrews William L.|P=Press|C=Urbana|X=Ed"},
      {"Smith, J. Biology. 2nd ed. William Smith Press, 1990.", "AABXXPPPY",
       "A=Smith J.|Y=1990|B=Biology. 2nd ed|P=William Smith Press"},
      // A person the model gave another label between two runs of editors.
      {"Adamson, Joni, Mei Mei Evans, and Stein, Rachel, eds. The Reader. Tucson: Press, 2002.",
       "AABBBEEEEBBCPY",
       "Y=2002|B=The Reader|E=Adamson Joni Evans Mei Mei Stein Rachel|P=Press|C=Tucson|X=eds"},
      // A year left in the title before the journal is the date; not a
      // year the title names.
      {"Breiman, L. Bagging predictors 1996 Machine Learning 24 123--140", "AATTTJJVS",
       "A=Breiman L.|Y=1996|T=Bagging predictors|J=Machine Learning|V=24|S=123|F=140"},
      {"Aupert, P. Chronique des fouilles en 1974. BCH 99, p. 660.", "AATTTTTJVSS",
       "A=Aupert P.|T=Chronique des fouilles en 1974|J=BCH|V=99|S=660"},
      {"Manns, M. Hepatitis. Diseases of the Liver. 8th ed. Lippincott Publishers, Philadelphia, "
       "1999.",
       "AATDDDDXEPPCY",
       "A=Manns M.|Y=1999|T=Hepatitis|D=Diseases of the Liver|E=ed.|P=Lippincott "
       "Publishers|C=Philadelphia|X=8th"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Fields(c.line, c.letters), c.expected);
  }
}

// The kind the labels show: an edited book the model took for a part of it
// is the book; a whole work with one publisher or place that is a known
// journal's name, or with a quoted title and a name of no publisher behind
// it, is a journal article.
TEST(MendKindTest, TheKindFollowsTheFieldsTheLabelsHold) {
  struct Case {
    std::string_view line, letters;
    Kind kind;
    std::string_view expected_letters;
    Kind expected;
  };
  constexpr Case kCases[] = {
      {"Norton, Philip (ed.), Legislatures (Oxford: OUP, 1990).", "EEEDCPY", Kind::kInWork,
       "EEETCPY", Kind::kWork},
      {"Smith, J. Title. In Book, Oxford, 1990.", "AATDDCY", Kind::kInWork, "AATDDCY",
       Kind::kInWork},
      {"Wang, L. Early crustal evolution. Precambrian Research. (in press)", "AATTTPPXX",
       Kind::kWork, "AATTTJJXX", Kind::kJournal},
      {"Gopnik, A. 'Music to Your Ears', New Yorker, 28 January 2013.", "AATTTTCCXXY", Kind::kWork,
       "AATTTTJJXXY", Kind::kJournal},
      // A quoted book with its publisher, a report with its body.
      {"Bard, A. \"Electrochemical Methods\", Academic Press, 2000.", "AATTPPY", Kind::kWork,
       "AATTPPY", Kind::kWork},
      {"Marshall, M. \"Polity IV Manual.\" Center for Systemic Peace.", "AATTTPPPP", Kind::kWork,
       "AATTTPPPP", Kind::kWork},
      // A book with its place and publisher.
      {"Hoiem, D. Putting objects. Oxford: Clarendon, 2008.", "AATTCPY", Kind::kWork, "AATTCPY",
       Kind::kWork},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    std::vector<Token> tokens;
    Tokenize(c.line, tokens);
    ASSERT_EQ(tokens.size(), c.letters.size());
    std::vector<Label> labels;
    for (const char l : c.letters) labels.push_back(LabelOfLetter(l));
    EXPECT_EQ(MendKind(c.line, tokens, labels, c.kind), c.expected);
    std::string letters;
    for (const Label l : labels) {
      letters += l == Label::kAuthor      ? 'A'
                 : l == Label::kEditor    ? 'E'
                 : l == Label::kTitle     ? 'T'
                 : l == Label::kContainer ? 'D'
                 : l == Label::kJournal   ? 'J'
                 : l == Label::kPublisher ? 'P'
                 : l == Label::kLocation  ? 'C'
                 : l == Label::kDate      ? 'Y'
                                          : 'X';
    }
    EXPECT_EQ(letters, c.expected_letters);
  }
}

// The parser makes an «http://» its own marker: a cue before it goes to no
// field, not to the title before; a bracket alone stays with the title.
TEST(PlaceMarkersTest, KeepsTheCueBeforeAnHttpAddressOutOfTheFieldBefore) {
  struct Case {
    std::string_view line, letters, expected;
  };
  constexpr Case kCases[] = {
      {"Greenberg, A. (2015). Hackers Kill a Jeep. Retrieved from http://www.wired.com/x",
       "AAYTTTTUUU",
       "A=Greenberg A.|Y=2015|B=Hackers Kill a Jeep|X=Retrieved from|U=//www.wired.com/x"},
      {"Pearson (2011). Versant Test. (http://www.versanttest.com)", "AYTTU",
       "A=Pearson|Y=2011|B=Versant Test|U=//www.versanttest.com"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(Fields(c.line, c.letters), c.expected);
  }
}

// «Hans Eberwein: Konsequenzen …»: name words before a colon open a line
// without names, if the model's scores of them lean to the names.
TEST(TakeLeadingNamesTest, NameWordsBeforeAColonOpenALineWithoutNames) {
  constexpr std::string_view kLine = "Hans Eberwein: Konsequenzen der Integration. Berlin 1988.";
  std::vector<Token> tokens;
  Tokenize(kLine, tokens);
  for (const int lean : {3000, -3000}) {
    SCOPED_TRACE(lean);
    std::vector<Label> labels(tokens.size(), Label::kTitle);
    labels[5] = Label::kLocation;
    labels[6] = Label::kDate;
    std::vector<std::int32_t> emissions(tokens.size() * Tagger::kEmissionRow, 0);
    for (std::size_t i : {0, 1}) {
      emissions[i * Tagger::kEmissionRow + static_cast<std::size_t>(Label::kAuthor)] = lean;
    }
    TakeLeadingNames(kLine, tokens, emissions, labels);
    const Label expected = lean > 0 ? Label::kAuthor : Label::kTitle;
    EXPECT_EQ(labels[0], expected);
    EXPECT_EQ(labels[1], expected);
    EXPECT_EQ(labels[2], Label::kTitle);
  }
}

}  // namespace
}  // namespace quillmark::marker_detail
