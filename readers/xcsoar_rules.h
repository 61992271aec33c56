// The rules of XCSoar's reading (readers/xcsoar.cc): their names, indices
// into its row of rules, and the row.
#pragma once

#include <array>
#include <cstddef>

#include "readers/readers.h"

namespace dravnik::readers {

// Numbers the rules so that a value is also the position of its row in kRules: the reading stores
// it as a plain std::size_t in Drop::rule, and the texts are looked up by it. A new rule needs its
// enumerator and its row at the same place. One row too few still compiles and leaves an empty
// Rule at the end; swapped rows report the wrong requirement.
enum XcsoarRule : std::size_t {
  kXcsoarHeader,
  kXcsoarNameEnd,
  kXcsoarLocationMarker,
  kXcsoarLatitudeNumber,
  // The letter must come before the next space: "47.26N" passes, "47.26 N" breaks this rule.
  kXcsoarLatitudeHemisphere,
  kXcsoarLongitudeNumber,
  kXcsoarLongitudeHemisphere,
  kXcsoarUtmZone,
  // The one byte after the zone number is skipped unseen, so "31 318570 4657569 " passes without a
  // letter.
  kXcsoarUtmEasting,
  kXcsoarUtmNorthing,
  kXcsoarDateAndTime,
  // Sets the loaded count back to 0, at once for a NaN longitude, at the file's end for a NaN
  // latitude or infinite longitude.
  kXcsoarLocationNumber,
  // This rule and the next two stop the reading but keep the waypoints counted so far.
  kXcsoarUtf8AfterBom,
  kXcsoarLatin1Field,
  kXcsoarLineLength,
  // Must stay last, as it sizes kRules.
  kXcsoarRuleCount
};

namespace xcsoar {

// The trailing space separates the commit from the path that literal concatenation joins on.
#define XCSOAR_AT "XCSoar/XCSoar@1c687d21 "
// In the order of XcsoarRule.
inline constexpr std::array<Rule, kXcsoarRuleCount> kRules = {{
    {"es braucht „G  WGS 84“ am Anfang der Datei, allenfalls nach einer Zeile „B …“, "
     "innerhalb der ersten 4096 Bytes",
     "", "", XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:219"},
    {"es braucht ein Leerzeichen nach dem Namen", "", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:157"},
    {"es braucht „A“ vor Breite und Länge", "", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:50"},
    {"es braucht die Breite als Zahl", "", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:17"},
    {"es braucht hinter der Breite N, S, E oder W vor dem nächsten Leerzeichen", "-n", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:26"},
    {"es braucht die Länge als Zahl", "-d -t", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:17"},
    {"es braucht hinter der Länge N, S, E oder W vor dem nächsten Leerzeichen", "-n", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:26"},
    {"es braucht nach „U  0“ (UTM) eine Zonennummer vor den Koordinaten", "", "",
     XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:80"},
    {"es braucht nach „U  0“ (UTM) nach dem Zonenbuchstaben den Rechtswert als ganze Zahl "
     "mit einem Leerzeichen dahinter",
     "", "", XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:88"},
    {"es braucht nach „U  0“ (UTM) den Hochwert als ganze Zahl mit einem Leerzeichen dahinter", "",
     "", XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:93"},
    {"es braucht nach den Koordinaten Datum und Uhrzeit, beide mit einem Leerzeichen dahinter",
     "-d -t -c", "", XCSOAR_AT "src/Waypoint/WaypointReaderCompeGPS.cpp:181"},
    {"es braucht Koordinaten, die Zahlen sind: an „nan“ oder einer unendlichen Länge hängt das "
     "Laden",
     "-c", "", XCSOAR_AT "src/Math/Angle.cpp:118"},
    {"es braucht nach einem UTF-8-BOM in Name oder Beschreibung nur gültiges UTF-8; am ersten "
     "ungültigen Feld endet das Lesen",
     "-c", "", XCSOAR_AT "src/io/StringConverter.cpp:110"},
    {"es braucht in jedem Namen und jeder Beschreibung ein ASCII-Zeichen, sobald ein Feld kein "
     "UTF-8 war; an einem Feld nur aus Sonderzeichen endet das Lesen",
     "", "", XCSOAR_AT "src/util/UTF8.cpp:374"},
    {"es braucht Zeilen unter 512 KiB; an einer längeren endet das Lesen", "", "",
     XCSOAR_AT "src/io/BufferedReader.cxx:21"},
}};
#undef XCSOAR_AT

}  // namespace xcsoar

}  // namespace dravnik::readers
