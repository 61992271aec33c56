/*
 * Builds the texts that the run prints. The fixed ones are views of string literals and stay valid
 * for the whole run; those with a file name or a percentage are new strings. The five file
 * messages share aboutFile() and differ in the role and the problem they pass.
 */
#include "cli/messages.h"

namespace dravnik::messages {
namespace {

std::string aboutFile(std::string_view role, std::string_view name, std::string_view problem) {
  std::string text;
  text.reserve(role.size() + name.size() + problem.size() + 8);
  // The name is appended as it is and never used as a format, so a '%' or a byte outside ASCII
  // comes through unchanged.
  text.append("\n").append(role).append(" '").append(name).append("'\n");
  // The problem comes without end punctuation, as " !" and the blank line are added here.
  text.append(problem).append(" !\n\n");
  return text;
}

// The same words stand in the usage text, so a message names the argument as the usage does.
constexpr std::string_view kInput = "WPT-OrginalDatei";
constexpr std::string_view kOutput = "WPT-AusgabeDatei";

}  // namespace

std::string_view banner() {
  return "\nDravnik - Version 1.0 vom 24.05.2013\n"
         "Ein Werkzeug des Dravnik-Projekts\n";
}

std::string_view usage() {
  return "\nFalsche Aufruf von Dravnik !\n\n"
         "Aufruf: Dravnik <Flag1> <Flag2,...> WPT-OrginalDatei WPT-AusgabeDatei\n"
         "Mit den\n"
         " Flags: -n -> folgende Nullen und / oder Punkt bei Zahlen loeschen\n"
         "        -d -> Datum loeschen (wird durch 'D' ersetzt)\n"
         "        -t -> Zeit loeschen (wird durch 'T' ersetzt)\n"
         "        -c -> Kommentar loeschen\n"
         "        +w -> Signaturinfo NICHT loeschen\n"
         "        -m -> Maximales loeschen / Kompression; entspricht -n -d -t\n\n";
}

std::string inputNotOpened(std::string_view inputName) {
  return aboutFile(kInput, inputName, "konnte nicht geoeffnet werden");
}

std::string outputNotOpened(std::string_view outputName) {
  return aboutFile(kOutput, outputName, "konnte nicht geoeffnet werden");
}

std::string outputIsInput(std::string_view outputName) {
  return aboutFile(kOutput, outputName, "ist dieselbe Datei wie die WPT-OrginalDatei");
}

std::string inputNotRead(std::string_view inputName) {
  return aboutFile(kInput, inputName, "konnte nicht gelesen werden");
}

std::string outputNotWritten(std::string_view outputName) {
  return aboutFile(kOutput, outputName, "konnte nicht geschrieben werden");
}

std::string compressed(const FilterCounts& counts) {
  // With the counts {200, 150} the text says 75%.
  return "\nDatei auf " + std::to_string(compressionPercent(counts)) + "% komprimiert\n\n";
}

}  // namespace dravnik::messages
