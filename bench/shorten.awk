# What a user would otherwise script by hand in place of `dravnik -m -c`: the
# same rewrite of a waypoint file, line by line. Run it as
#   LC_ALL=C awk -f shorten.awk input.wpt > output.wpt
# (LC_ALL=C so that awk treats the file as bytes). It gives the same output as
# the program on well-formed files; odd corners such as a waypoint record
# without a description, or a datum record that ends right after WGS, differ.

BEGIN {
  ORS = "\r\n"
  rewrite = 1
  degree = sprintf("%c", 176)
}

# A plain decimal number loses the zeros after its point and a point left last.
function trimNumber(s) {
  if (s !~ /^[+-]?([0-9]+\.[0-9]*|\.[0-9]+)$/) return s
  sub(/0+$/, "", s)
  sub(/\.$/, "", s)
  if (s !~ /[0-9]/) s = "0"
  return s
}

# Number, degree byte, hemisphere letter: the number is trimmed and the degree
# byte becomes 0xB0.
function trimCoordinate(s,    n) {
  n = length(s)
  if (n < 3 || substr(s, n - 1, 1) ~ /[0-9]/) return s
  return trimNumber(substr(s, 1, n - 2)) degree substr(s, n, 1)
}

function firstField(line,    s) {
  s = substr(line, 3)
  sub(/^ +/, "", s)
  sub(/ .*/, "", s)
  return s
}

{ sub(/\r$/, "") }

!rewrite || substr($0, 2, 1) != " " { print; next }

/^G/ { print; rewrite = firstField($0) == "WGS"; next }

/^U/ { print; rewrite = firstField($0) + 0 == 1; next }

/^w/ { next }

/^W/ {
  rest = substr($0, 3)
  sub(/^ +/, "", rest)
  if (split(rest, f, / +/) < 7) { print; next }
  print "W  " f[1] " " f[2] " " trimCoordinate(f[3]) " " trimCoordinate(f[4]) " D T " trimNumber(f[7])
  next
}

{ print }
