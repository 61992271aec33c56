# Writes the manual page as a plain text for Windows, where there is no man:
# UTF-8 with a byte-order mark, so that Notepad takes it for UTF-8 and shows
# the umlauts, and CR LF line ends.
#
#   cmake -DMANDOC=... -DCOL=... -DMANUAL=doc/dravnik.1 -DOUTPUT=dravnik.txt
#         -P manual_text.cmake

# col takes its input as characters of the locale: in the C locale it would
# cut the umlauts' bytes apart.
set(ENV{LC_ALL} C.UTF-8)
# col -b takes out the backspaces of bold and underlined words, -x the tabs
# of the page's head and foot.
execute_process(COMMAND "${MANDOC}" -T utf8 "${MANUAL}"
                COMMAND "${COL}" -bx
                OUTPUT_VARIABLE text
                RESULTS_VARIABLE results)
foreach(result IN LISTS results)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "mandoc -T utf8 ${MANUAL} | col -bx failed: ${results}")
  endif()
endforeach()

# The page's head line ("DRAVNIK(1)  Dravnik-Handbuch  DRAVNIK(1)") only
# repeats the name in man's terms; the text begins with the name section.
# The foot line keeps the version and date.
string(REGEX REPLACE "^[^\n]*\n\n" "" text "${text}")
if(NOT text MATCHES "^NAME\n")
  message(FATAL_ERROR "The text of ${MANUAL} does not begin with its NAME section")
endif()

string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 byte_order_mark)
file(WRITE "${OUTPUT}" "${byte_order_mark}${text}")
