"""The references of the shipped example source as the program should split
them, and a list whose text holds braces and backslashes with what a reader
sees of it: the expectations of check_documents.py."""

import dataclasses


# ---------------------------------------------------------------------------
# What the shipped source holds, field by field, as the program should split
# it. Texts are in source form: hash escapes stand as typed ("#-" for an en
# dash), so that the same table serves the styled documents and the
# spreadsheet, which shows the split fields unchanged. A and E list surnames.


@dataclasses.dataclass
class Reference:
    fields: dict
    abbreviation: str = ""  # what the table turns field J into
    unsplit: str = ""  # a line the program could not split


def Journal(names, year, title, journal, abbreviation, volume, pages=None,
            article="", issue="", doi="", url=""):
    fields = {"A": names, "Y": year, "T": title, "J": journal, "V": volume,
              "R": article, "N": issue, "O": doi, "U": url}
    if pages:
        fields["S"], fields["F"] = pages.split("-")
    return Reference({k: v for k, v in fields.items() if v}, abbreviation)


def Chapter(names, year, title, book, pages, editors=(), city="",
            publisher=""):
    start, final = pages.split("-")
    fields = {"A": names, "Y": year, "T": title, "D": book, "S": start,
              "F": final, "E": list(editors), "C": city, "P": publisher}
    return Reference({k: v for k, v in fields.items() if v})


def Book(names, year, book, city="", publisher="", doi="", url=""):
    fields = {"A": names, "Y": year, "B": book, "C": city, "P": publisher,
              "O": doi, "U": url}
    return Reference({k: v for k, v in fields.items() if v})


REFERENCES = [
    Journal(["Alder", "Birch", "Cedar"], "2001",
            "Growth of thin oxide films on silicon",
            "Journal of Applied Physics", "J. Appl. Phys.", "89", "3412-3419",
            doi="10.1063/1.1349861"),
    Journal(["Kowalski", "Nakamura"], "1998",
            "Spin-polarized transport in magnetic multilayers",
            "Physical Review B", "Phys. Rev. B", "58", article="11854",
            doi="10.1103/PhysRevB.58.R11854"),
    Journal(["Østergaard", "Sørensen", "Holm"], "2004",
            "Quantum interference in coupled double dots",
            "Physical Review Letters", "Phys. Rev. Lett.", "93",
            article="166802"),
    Journal(["Müller", "Weizsäcker"], "1997",
            "Low-temperature specific heat of heavy-fermion compounds",
            "Applied Physics Letters", "Appl. Phys. Lett.", "71", "2451-2453"),
    Journal(["Gómez", "Nuñez"], "2009",
            "Self-assembled monolayers of thiols on gold: a kinetic study",
            "Journal of the American Chemical Society", "J. Am. Chem. Soc.",
            "131", "5060-5068", issue="14", doi="10.1021/ja900321b"),
    Journal(["Lefèvre", "Dubois", "Château"], "2011",
            "Catalytic oxidation of alcohols with copper#-TEMPO complexes",
            "Angewandte Chemie International Edition",
            "Angew. Chem. Int. Ed.", "50", "8912-8916"),
    Journal(["Pinto"], "2006", "Dynamics of H#<2#=O clusters at interfaces",
            "The Journal of Chemical Physics", "J. Chem. Phys.", "124",
            article="174705", doi="10.1063/1.2193514"),
    Journal(["Hargreaves", "Okafor", "Lindqvist"], "2012",
            "Temperature-dependent emission from CdSe nanocrystals",
            "Nano Letters", "Nano Lett.", "12", "1211-1218"),
    Journal(["Watanabe", "de Souza"], "2008",
            "Electrochemical sensing of dopamine with modified carbon electrodes",
            "Analytical Chemistry", "Anal. Chem.", "80", "7512-7519"),
    Journal(["van der Berg", "Miller", "Janssen"], "2003",
            "A randomized trial of early mobilization after hip fracture",
            "New England Journal of Medicine", "N. Engl. J. Med.", "349",
            "1112-1121"),
    Journal(["Thompson", "Iqbal", "Clarke", "O'Neill"], "2010",
            "Blood pressure and cognitive decline in older adults: a cohort study",
            "Lancet", "Lancet", "376", "1101-1108",
            doi="10.1016/S0140-6736(10)61002-1"),
    Journal(["Fischer", "Björk"], "1999", "Smoking cessation in general practice",
            "British Medical Journal", "Br. Med. J.", "318", "1391-1394"),
    Journal(["Adeyemi", "Chen", "Rossi"], "2013",
            "Outcomes of adjuvant chemotherapy in stage II colon cancer",
            "Journal of Clinical Oncology", "J. Clin. Oncol.", "31",
            "2450-2458"),
    Journal(["Halvorsen", "Kim"], "2005",
            "Cardiac output during prolonged exercise", "Circulation",
            "Circulation", "112", "3301-3309"),
    Journal(["Novak", "Marsh", "Ferreira"], "2007",
            "Chromatin remodelling at stalled replication forks", "Cell", "Cell",
            "131", "1221-1234", doi="10.1016/j.cell.2007.10.041"),
    Journal(["Ibáñez", "Whitfield"], "2002",
            "A conserved motif in bacterial RNA polymerase",
            "Nucleic Acids Research", "Nucleic Acids Res.", "30", "4420-4428"),
    Journal(["Dufour", "Rahman", "Castellanos"], "2000",
            "Calcium signalling in cortical interneurons",
            "Journal of Neuroscience", "J. Neurosci.", "20", "8811-8822"),
    Journal(["Lindström", "Ahmed"], "2011",
            "Marine heat waves and coral mortality",
            "Proceedings of the National Academy of Sciences of the United "
            "States of America", "Proc. Natl. Acad. Sci. U. S. A.", "108",
            "13210-13215", doi="10.1073/pnas.1104513108"),
    Journal(["Moreau"], "1996", "Thermal convection in rotating spherical shells",
            "Journal of Fluid Mechanics", "J. Fluid Mech.", "318", "121-149"),
    Journal(["Sato", "Pellegrini"], "2012",
            "Rapid intensification of tropical cyclones in a warming climate",
            "Geophysical Research Letters", "Geophys. Res. Lett.", "39",
            article="L14805"),
    Journal(["O'Brien"], "2009", "Radar observations of lake-effect snow bands",
            "Bulletin of the American Meteorological Society",
            "Bull. Am. Meteorol. Soc.", "90", "1659-1672",
            url="//journals.example.org/bams/90/1659"),
    Journal(["Ivanova", "MacLeod"], "2010",
            "Stellar populations in nearby dwarf galaxies",
            "Monthly Notices of the Royal Astronomical Society", "MNRAS", "405",
            "2231-2245"),
    Journal(["Park", "Oduya", "Weiss"], "2013",
            "A deep survey of high-redshift quasars", "The Astrophysical Journal",
            "ApJ", "768", "12-25"),
    Journal(["Baumgartner", "Yilmaz"], "2004",
            "Sparse reconstruction of multipath channels",
            "IEEE Transactions on Signal Processing",
            "IEEE Trans. Signal Process.", "52", "2512-2524"),
    Journal(["Hoffmann", "Lau"], "2001",
            "Load flow analysis with distributed generation",
            "IEEE Transactions on Power Systems", "IEEE Trans. Power Syst.",
            "16", "451-458"),
    Journal(["Carvalho", "Greene", "Zhou"], "2008",
            "Heat transfer in microchannels with nanofluids",
            "International Journal of Heat and Mass Transfer",
            "Int. J. Heat Mass Transfer", "51", "4422-4434"),
    Journal(["Reyes", "Schulz"], "1995",
            "Working memory and the comprehension of ambiguous sentences",
            "Psychological Review", "Psychol. Rev.", "102", "321-340"),
    Journal(["Nguyen", "Abernathy"], "2007",
            "Self-control and the regulation of social emotion",
            "Journal of Personality and Social Psychology",
            "J. Pers. Soc. Psychol.", "93", "1056-1072"),
    Journal(["Hollis", "Gruber"], "2003",
            "Early attachment and later peer competence: a longitudinal study",
            "Child Development", "Child Dev.", "74", "1309-1324", issue="5"),
    Journal(["Jiménez", "Carter"], "2006",
            "Neighbourhood effects on educational attainment",
            "American Sociological Review", "Am. Sociol. Rev.", "71", "431-456"),
    Journal(["Kaplan"], "1998", "Religion, networks and civic participation",
            "American Journal of Sociology", "Am. J. Sociol.", "104", "102-140"),
    Journal(["Whitaker"], "2004",
            "Cholera and the urban poor in Victorian Manchester",
            "Medical History", "Med. Hist.", "48", "271-294"),
    Journal(["Aulenbacher"], "2011",
            "Nation, empire and the politics of memory in central Europe",
            "Comparative Studies in Society and History",
            "Comp. Stud. Soc. Hist.", "53", "612-641"),
    Journal(["Lindqvist", "Hargreaves", "de la Cruz"], "2009",
            "Trace elements in Bronze Age copper artefacts",
            "Journal of Archaeological Science", "J. Archaeol. Sci.", "12",
            "88-97"),
    Chapter(["Kessler", "Ribeiro"], "2005",
            "Perception of speech in noise by older listeners",
            "In: Ash C., Elm D. (eds.) Hearing Research Today. Oxford: "
            "Clarendon Press", "45-67"),
    Chapter(["Duval"], "2012", "Bayesian inference for the life sciences",
            "Handbook of Statistical Methods", "201-233",
            editors=["Fernández", "Gupta"], city="Oxford",
            publisher="Academic Press"),
    Book(["Grünwald"], "1994", "Principles of Soil Chemistry", city="Berlin",
         publisher="Springer"),
    Book(["Okonkwo", "Lambert"], "2008", "Teaching Writing in the Disciplines",
         city="New York", publisher="Routledge", doi="10.4324/9780203927120"),
    Book(["Hallström"], "2013",
         "The Archive and the City: Stockholm 1850#-1900. Uppsala University "
         "Press"),
    Book(["Bell"], "2010", "Guidelines for the Reporting of Observational Studies",
         publisher="National Health Council",
         url="www.example.org/reports/observational-2010.pdf"),
    # A marked paragraph and a reference-table block, as the split forms
    # write them.
    Journal(["Ferreira", "Novak"], "2011",
            "Replication stress and genome instability", "Nature", "Nature",
            "475", "321-330", doi="10.1038/nature10200"),
    Journal(["Dalton", "Mbeki"], "2002",
            "Ocean heat uptake in coupled climate models",
            "Journal of Geophysical Research", "J. Geophys. Res.", "107",
            "4021-4034"),
    Reference({}, unsplit="Note to self: ask the library about the missing "
               "conference volume from 1999*"),
]

CONTAINERS = "JDB"  # the first of these that a record holds picks the template

# How a hash escape shows in extracted text; sub- and superscript marks vanish.
SHOWN_ESCAPES = [("#x", "*"), ("#N", "#"), ("#-", "\u2013"), ("#A", "Ä"),
                 ("#O", "Ö"), ("#U", "Ü"), ("#a", "ä"), ("#o", "ö"),
                 ("#u", "ü"), ("#<", ""), ("#>", ""), ("#=", "")]


def Shown(text):
    for escape, shown in SHOWN_ESCAPES:
        text = text.replace(escape, shown)
    return text


# ---------------------------------------------------------------------------
# A list whose references hold braces, backslashes and RTF commands, and what
# a reader sees of each, in style 1. A stray "}" or "{" and every backslash
# that is no formatting command show as typed; formatting commands typed on
# purpose (\i, {\i ...}, \b, \'e9, \~ a no-break space) format, and balanced
# braces are groups.

TEXT_IS_DATA_CASE = "style_text_is_data"
TEXT_IS_DATA_SHOWN = [
    "Oak, A. (2001). A set } closed early. J. Cells 12, 34\u201356.",
    "Elm, B. (2002). An { open group. J. Cells 13, 1\u20139.",
    "Ash, C. (2003). Files in C:\\temp\\new data. J. Cells 14, 2\u20138.",
    "Fir, D. (2004). Growth of E. coli in vitro cultures. J. Cells 15, 3\u20137.",
    'Yew, E. (2005). Click \\field\\fldinst HYPERLINK "https://example.org/"'
    "\\fldrslt here now. J. Cells 16, 4\u20136.",
    "Bay, F. (2006). Break\\par here and \\page there\\object. J. Cells 17, "
    "5\u20139.",
    "Pine, G. (2007). Caf\u00e9 and M\u00fcller\u00a0tests bold. J. Cells 18, 1\u20132.",
    "Lime, H. (2008). Closed } and {opened again. J. Cells 19, 3\u20134.",
    "Note to self: check the {unclosed reference*",
    "Reed, I. (2009). Last words of the list. J. Cells 20, 5\u20136.",
]
