// What Logfly loads from small files near each of its rules. The expected
// counts and lines are those of Logfly's own readFile (src/utils/geo/
// wayp-read.js at 40a9a9ab), run on the same bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "readers/program_reading.h"
#include "readers/reader_test_support.h"
#include "readers/readers.h"

namespace dravnik::readers {
namespace {

using namespace test_support;  // NOLINT(google-build-using-namespace): the shared cases

void expectCases(const std::initializer_list<Case>& cases) {
  test_support::expectCases(Program::logfly, cases);
}

TEST(LogflyReading, RecordEndsAndDescriptions) {
  expectCases({
      {"description, CR LF", kHeader + kRecord + " Startplatz Nord\r\n", 1, 0, ""},
      // The altitude needs \s after it: CR is one, a line end at LF is not.
      {"no description, LF", "G  WGS 84\nU  1\n" + kRecord + "\n", 0, 3, "Höhe"},
      {"no description, CR LF", kHeader + kRecord + "\r\n", 1, 0, ""},
      {"no description, file end", kHeader + kRecord, 0, 3, "Höhe"},
      {"a space at the file end", kHeader + kRecord + " ", 1, 0, ""},
      {"line separator after the altitude",
       kHeader + record("W  STARTPL A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260\xe2\x80\xa8\n"), 1, 0,
       ""},
      {"no altitude", kHeader + record("W  STARTPL A 47.5^N 11.5^E 12-JUN-2021 08:15:00\r\n"), 0, 3,
       "Höhe"},
  });
}

TEST(LogflyReading, NameAndMarker) {
  expectCases({
      {"one space after W",
       kHeader + record("W STARTPL A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260 x\r\n"), 0, 3, "„A“"},
      {"one-letter name", kHeader + record("W  X A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260 x\r\n"),
       0, 3, "„A“"},
      // A third space makes the name " X", two characters.
      {"space and letter as name",
       kHeader + record("W   X A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260 x\r\n"), 1, 0, ""},
      {"dash in the name",
       kHeader + record("W  ST-ART A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260 x\r\n"), 0, 3, "„A“"},
      {"B for A", kHeader + record("W  STARTPL B 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260 x\r\n"), 0,
       3, "„A“"},
      {"no-break space after W",
       kHeader + record("W \xc2\xa0STARTPL A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260\xc2\xa0\r\n"),
       1, 0, ""},
  });
}

TEST(LogflyReading, Coordinates) {
  expectCases({
      {"whole-number latitude",
       kHeader + record("W  STARTPL A 47^N 11.3949170000^E 12-JUN-2021 08:15:00 1260 x\r\n"), 0, 3,
       "N oder S"},
      {"point without decimals",
       kHeader + record("W  STARTPL A 47.^N 11.^E 12-JUN-2021 08:15:00 1260 x\r\n"), 1, 0, ""},
      {"no degree sign",
       kHeader + record("W  STARTPL A 47.5N 11.5E 12-JUN-2021 08:15:00 1260 x\r\n"), 0, 3,
       "N oder S"},
      {"UTF-8 degree sign",
       kHeader + "W  STARTPL A 47.5\xc2\xb0N 11.5\xc2\xb0" + "E 12-JUN-2021 08:15:00 1260 x\r\n", 1,
       0, ""},
      // U+1F600 is two UTF-16 units, \W takes one.
      {"a character beyond the BMP",
       kHeader +
           record("W  STARTPL A 47.5\xf0\x9f\x98\x80N 11.5^E 12-JUN-2021 08:15:00 1260 x\r\n"),
       0, 3, "N oder S"},
      {"| as hemisphere",
       kHeader + record("W  STARTPL A 47.5^| 11.5^| 12-JUN-2021 08:15:00 1260 x\r\n"), 1, 0, ""},
      // A truncated sequence is one U+FFFD; ED A0 80 (a surrogate) is three.
      {"truncated sequences as degree signs",
       kHeader + "W  STARTPL A 47.5\xe2\x80N 11.5\xf0\x9f\x98" +
           "E 12-JUN-2021 08:15:00 1260 x\r\n",
       1, 0, ""},
      {"surrogate bytes as degree sign",
       kHeader + "W  STARTPL A 47.5\xe2\x80N 11.5\xed\xa0\x80" +
           "E 12-JUN-2021 08:15:00 1260 x\r\n",
       0, 3, "E oder W"},
  });
}

TEST(LogflyReading, CoordinatesRoundedToZero) {
  const auto withLatitude = [](std::string_view latitude) {
    return kHeader + "W  STARTPL A " + std::string(latitude) +
           record("^N 11.5^E 12-JUN-2021 08:15:00 1260 x\r\n");
  };
  // toFixed(5) gives "0.00000" below 5e-6; the decimal halfway between the
  // two doubles around 5e-6 still rounds to the lower one.
  expectCases({
      {"0.000004", withLatitude("0.000004"), 0, 3, "ungleich 0"},
      {"0.000005", withLatitude("0.000005"), 1, 0, ""},
      {"halfway below 5e-6",
       withLatitude("0.00000499999999999999998549879594300637819515031878836452960968017578125"), 0,
       3, "ungleich 0"},
      {"just above halfway",
       withLatitude("0.000004999999999999999985498795943006378195150318788364529609680175781251"),
       1, 0, ""},
      {"zero longitude",
       kHeader + record("W  STARTPL A 47.5^N 0.0^E 12-JUN-2021 08:15:00 1260 x\r\n"), 0, 3,
       "ungleich 0"},
  });
}

TEST(LogflyReading, DateAndTime) {
  expectCases({
      {"D for the date", kHeader + record("W  STARTPL A 47.5^N 11.5^E D 08:15:00 1260 x\r\n"), 0, 3,
       "27-MAR-62"},
      {"T for the time", kHeader + record("W  STARTPL A 47.5^N 11.5^E 12-JUN-2021 T 1260 x\r\n"), 0,
       3, "00:00:00"},
      {"D T, no description", kHeader + record("W  STARTPL A 47.5^N 11.5^E D T 1260\r\n"), 0, 3,
       "27-MAR-62"},
      {"five-digit year",
       kHeader + record("W  STARTPL A 47.5^N 11.5^E 12-JUN-20210 08:15:00 1260 x\r\n"), 0, 3,
       "27-MAR-62"},
      {"three-digit day",
       kHeader + record("W  STARTPL A 47.5^N 11.5^E 112-JUN-2021 08:15:00 1260 x\r\n"), 0, 3,
       "27-MAR-62"},
      {"one-digit day",
       kHeader + record("W  STARTPL A 47.5^N 11.5^E 1-JAN-2000 08:15:00 1260 x\r\n"), 1, 0, ""},
  });
}

TEST(LogflyReading, SearchAnywhereInTheLine) {
  const std::string second = record("W  AB A 1.5^N 1.5^E 1-JAN-2000 00:00:00 5 \r\n");
  expectCases({
      // The expression is not anchored: a later W can make the match.
      {"a match later in the line",
       kHeader + record("W  X A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260 x") + second, 1, 0, ""},
      {"the later match at 0",
       kHeader + record("W  X A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260 x") +
           record("W  AB A 0.0^N 1.5^E 1-JAN-2000 00:00:00 5 \r\n"),
       0, 3, "ungleich 0"},
      {"a line that is no record", kHeader + "X" + second, 1, 0, ""},
      {"W, spaces, W", kHeader + "W  " + second, 1, 0, ""},
  });
}

// The usual line is read quickly in one pass, and handed to the general
// reading where it is unusual: these lie on either side of where it is
// handed over.
TEST(LogflyReading, NamesReadQuicklyOrNot) {
  const auto withName = [](std::string_view name) {
    return kHeader + "W  " + std::string(name) +
           record(" A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260 x\r\n");
  };
  expectCases({
      {"capitals and digits", withName("WPT001"), 1, 0, ""},
      {"an underscore", withName("ST_ART"), 1, 0, ""},
      {"small letters", withName("Startplatz"), 1, 0, ""},
      {"a tab", withName("ST\tART"), 1, 0, ""},
      {"a no-break space",
       withName("ST\xc2\xa0"
                "ART"),
       1, 0, ""},
      {"a degree byte", withName(record("ST^ART")), 0, 3, "„A“"},
      {"OziExplorer", withName("OziExplorer"), 0, 3, "„OziExplorer“"},
      {"rwdir in a word", withName("Xrwdir"), 0, 3, "SeeYou"},
      // The name's run ends at '=', and the text goes on after it.
      {"version=\"1.1\"", withName("version=\"1.1\""), 0, 3, "GPX"},
      {"twelve digits of degrees",
       kHeader + record("W  AB A 123456789012.5^N 11.5^E 12-JUN-2021 08:15:00 1260 x\r\n"), 1, 0,
       ""},
  });
}

TEST(LogflyReading, DatesAndTimesReadQuicklyOrNot) {
  const auto withDate = [](std::string_view dateAndTime) {
    return kHeader + record("W  STARTPL A 47.5^N 11.5^E ") + std::string(dateAndTime) +
           " 1260 x\r\n";
  };
  expectCases({
      {"27-MAR-62", withDate("27-MAR-62 00:00:00"), 1, 0, ""},
      {"12-JUN-2021", withDate("12-JUN-2021 08:15:00"), 1, 0, ""},
      {"month in small letters", withDate("27-mar-62 00:00:00"), 1, 0, ""},
      {"month in digits", withDate("27-123-62 00:00:00"), 1, 0, ""},
      {"month with an underscore", withDate("27-M_R-62 00:00:00"), 1, 0, ""},
      {"month with a point", withDate("27-M.R-62 00:00:00"), 0, 3, "27-MAR-62"},
      {"three-digit year", withDate("27-MAR-621 00:00:00"), 1, 0, ""},
      {"tab before the time", withDate("27-MAR-62\t00:00:00"), 1, 0, ""},
      {"no-break space before the time",
       withDate("27-MAR-62\xc2\xa0"
                "00:00:00"),
       1, 0, ""},
      {"CR after the time",
       kHeader + record("W  STARTPL A 47.5^N 11.5^E 12-JUN-2021 08:15:00\r1260 x\r\n"), 1, 0, ""},
      {"one-digit hour", withDate("27-MAR-62 0:00:00"), 0, 3, "00:00:00"},
      {"three-digit seconds", withDate("12-JUN-2021 08:15:000"), 0, 3, "00:00:00"},
      // Each byte that the usual form fixes, in either length.
      {"a point for the first colon", withDate("27-MAR-62 00.00:00"), 0, 3, "00:00:00"},
      {"a point for the second colon", withDate("27-MAR-62 00:00.00"), 0, 3, "00:00:00"},
      {"a point for the first colon, long form", withDate("12-JUN-2021 08.15:00"), 0, 3,
       "00:00:00"},
      {"a point for the second colon, long form", withDate("12-JUN-2021 08:15.00"), 0, 3,
       "00:00:00"},
      {"a letter after the time", withDate("27-MAR-62 00:00:00x"), 0, 3, "00:00:00"},
      {"a letter after the time, long form", withDate("12-JUN-2021 08:15:00x"), 0, 3, "00:00:00"},
      {"a letter and the altitude after the time", withDate("27-MAR-62 00:00:00x1260"), 0, 3,
       "00:00:00"},
      {"a letter and the altitude after the time, long form", withDate("12-JUN-2021 08:15:00x1260"),
       0, 3, "00:00:00"},
      {"a letter before the time", withDate("27-MAR-62x00:00:00"), 0, 3, "27-MAR-62"},
      {"a letter before the time, long form", withDate("12-JUN-2021x08:15:00"), 0, 3, "27-MAR-62"},
  });
}

TEST(LogflyReading, ColonsAndLaterMatches) {
  const std::string later = record(" W  AB A 1.5^N 1.5^E 1-JAN-2000 00:00:00 5 \r\n");
  expectCases({
      // Without a colon before it nothing matches; a later record may.
      {"D T, then a record", kHeader + record("W  STARTPL A 47.5^N 11.5^E D T 1260") + later, 1, 0,
       ""},
      {"a colon in the description only",
       kHeader + record("W  STARTPL A 47.5^N 11.5^E D T 1260 12:00\r\n"), 0, 3, "27-MAR-62"},
      // After a record that failed, the next is scanned from its end first.
      {"a later match after a record that failed",
       kHeader + record("W  STARTPL A 47^N 11.5^E 12-JUN-2021 08:15:00 1260\r\n") +
           record("W  X A 47.5^N 11.5^E 12-JUN-2021 08:15:00 1260") + later + kRecord + " x\r\n",
       2, 3, "N oder S"},
  });
}

TEST(LogflyReading, CommasOfARecordThatMatches) {
  // readOzi counts a line of 15 fields: the \W's after the numbers are
  // commas here, the description holds the others.
  const auto oziFile = [](std::size_t descriptionCommas, std::string_view dateAndTime) {
    std::string line = "W  STARTPL A 47.5,N 11.5,E " + std::string(dateAndTime) + " 1260 ";
    for (std::size_t i = 0; i < descriptionCommas; ++i) line += ",1";
    // After a record that failed, the next is scanned from its end first.
    return "OziExplorer Waypoint File\r\nx\r\nW  X\r\n" + line + "\r\n";
  };
  expectCases({
      {"14 fields", oziFile(11, "12-JUN-2021 08:15:00"), 0, 1, "„OziExplorer“"},
      {"15 fields", oziFile(12, "12-JUN-2021 08:15:00"), 1, 1, "„OziExplorer“"},
      // Without a colon the record matches nowhere; its commas still count.
      {"14 fields, no colon", oziFile(11, "D T"), 0, 1, "„OziExplorer“"},
      {"15 fields, no colon", oziFile(12, "D T"), 1, 1, "„OziExplorer“"},
  });
  // After a record that matched, the next is followed from its start.
  const auto afterAMatch = [](std::size_t descriptionCommas) {
    std::string line = "W  STARTPL A 47.5,N 11.5,E 12-JUN-2021 08:15:00 1260 ";
    for (std::size_t i = 0; i < descriptionCommas; ++i) line += ",1";
    return "OziExplorer Waypoint File\r\nx\r\n" + kRecord + " x\r\n" + line + "\r\n";
  };
  expectCases({
      {"14 fields after a match", afterAMatch(11), 0, 1, "„OziExplorer“"},
      {"15 fields after a match", afterAMatch(12), 1, 1, "„OziExplorer“"},
  });
}

TEST(LogflyReading, ALineSeenAgain) {
  expectCases({
      {"a symbol record with rwdir, twice",
       kHeader + kRecord + " x\r\nw rwdir,0\r\n" + kRecord + " y\r\nw rwdir,0\r\n", 0, 4, "SeeYou"},
      {"a record without its fields, twice", kHeader + "W x\r\n" + kRecord + " x\r\nW x\r\n", 1, 3,
       "„A“"},
      {"another symbol record of the same length",
       kHeader + kRecord + " x\r\nw aaaaa,0\r\n" + kRecord + " y\r\nw rwdir,0\r\n", 0, 6, "SeeYou"},
  });
}

TEST(LogflyReading, HeaderLines) {
  expectCases({
      // Line 2 is skipped whatever it holds; "U1" is in it once spaces go.
      {"a record as line 2",
       "G  WGS 84\n" + record("W  U1 A 1.5^N 1.5^E 1-JAN-2000 00:00:00 5 \n") +
           record("W  AB A 1.5^N 1.5^E 1-JAN-2000 00:00:00 5 \n"),
       1, 2, "ersten zwei Zeilen"},
      {"BOM before the datum", "\xef\xbb\xbf" + kHeader + kRecord + " x\r\n", 1, 0, ""},
      {"no header", kRecord + " x\r\n" + kRecord + " x\r\n" + kRecord + " x\r\n", 0, 1,
       "G  WGS 84"},
      {"datum with one space, more after", "G WGS84 x\nU 1\n" + kRecord + " x\n", 1, 0, ""},
      {"unit 0", "G  WGS 84\nU  0\n" + kRecord + " x\n", 0, 2, "U  1"},
      {"unit 10 holds U1", "G  WGS 84\nU  10\n" + kRecord + " x\n", 1, 0, ""},
      {"datum with tab, no unit", "G\tWGS 84\n" + kRecord + "\n", 0, 2, "U  1"},
      {"two lines and their line feeds", "G  WGS 84\nU  1\n", 0, 0, ""},
      {"two lines, one line feed", "G  WGS 84\nU  1", 0, 2, "mehr als zwei Zeilen"},
      {"empty file", "", 0, 0, ""},
  });
}

TEST(LogflyReading, TextsThatChooseAnotherFormat) {
  expectCases({
      {"rwdir", kHeader + kRecord + " rwdir\r\n", 0, 3, "SeeYou"},
      {"OziExplorer", kHeader + kRecord + " OziExplorer\r\n", 0, 3, "„OziExplorer“"},
      {"kml", kHeader + kRecord + " <kml xmlns\r\n", 0, 3, "KML"},
      {"gpx version", kHeader + kRecord + " version=\"1.1\"\r\n", 0, 3, "GPX"},
      // readOzi: 15 fields or more, latitude and longitude not Number 0.
      {"OziExplorer records",
       "OziExplorer Waypoint File Version 1.1\nWGS 84\nReserved 2\nReserved 3\n"
       "1,A01037        ,  46.330236,   5.388291,42121.6437153,0, 1, 3, 0, 65535,Mt Myon , 0, 0, "
       "0, 1201\n"
       "1,B99999        ,   0.000000,   0.000000,36674.8250231,0, 1, 3, 0, 65535,Version , 0, 0, "
       "0, 0\n"
       "2,X,abc, 1e-400,1,1,1,1,1,1,1,1,1,1,1\n"
       "3,X,0x0,5,1,1,1,1,1,1,1,1,1,1,1\n"
       "4,X, -0x1 ,5,1,1,1,1,1,1,1,1,1,1,1\n"
       "5,X,,5,1,1,1,1,1,1,1,1,1,1,1\n"
       "6,X,3e-324,5,1,1,1,1,1,1,1,1,1,1,1\n"
       "7,X,2e-324,5,1,1,1,1,1,1,1,1,1,1,1\n",
       3, 1, "„OziExplorer“"},
      // readCup: non-empty lines up to "task"; a line too short for the
      // fields throws, and then readFile returns nothing.
      {"SeeYou records", "code,elev,name,lat,rwdir\nA,1,B,C\nA,1,B\n\nx task\nA\n", 1, 1, "SeeYou"},
      {"SeeYou records, one too short",
       "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\n"
       "\"A\",A,FR,4553.445N,00627.076E,1000m,1,,,,\nshort,line\n",
       0, 1, "SeeYou"},
  });
}

TEST(LogflyReading, LongLines) {
  // Lines up to the held length are seen whole: the match and what follows.
  const std::string padded =
      kRecord + " " + std::string(Line::kHeldBytes - kRecord.size() - 1, 'x');
  expectCases({
      {"a line of the held length", kHeader + padded + "\n" + kRecord + "\n", 1, 4, "Höhe"},
      {"the held length at the file end", kHeader + kRecord + "\n" + padded, 1, 3, "Höhe"},
  });
}

// Node's readFileSync(path, 'utf8') throws on 536870888 bytes or more.
TEST(LogflyReading, FileSizeLimit) {
  constexpr std::uint64_t kLimit = (std::uint64_t{1} << 29U) - 24;
  const std::string head = kHeader + kRecord + " x\r\n";
  const std::string filler = std::string(1023, 'y') + "\n";
  for (const std::uint64_t size : {kLimit - 1, kLimit}) {
    SCOPED_TRACE(size);
    const auto reading = makeFileReading();
    reading->push({head.data(), head.size()});
    std::uint64_t left = size - head.size();
    std::uint64_t lines = 3;
    for (; left >= filler.size(); left -= filler.size(), ++lines) {
      reading->push({filler.data(), filler.size()});
    }
    reading->push({filler.data(), static_cast<std::size_t>(left)});
    reading->finish();
    const Outcome& outcome = reading->outcome(Program::logfly);
    EXPECT_EQ(outcome.loaded, size < kLimit ? 1U : 0U);
    EXPECT_EQ(outcome.firstDrop.line, size < kLimit ? 0 : lines + 1);
    if (size == kLimit) {
      EXPECT_EQ(outcome.firstDrop.rule, test_support::ruleWith(Program::logfly, "536870887 Bytes"));
    }
  }
}

}  // namespace
}  // namespace dravnik::readers
