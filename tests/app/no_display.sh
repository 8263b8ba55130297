#!/bin/sh
# Started where no display can be opened, the program ends with code 1 and one line on
# standard error, not with Qt's abort and a core dump.
#   no_display.sh PROGRAM
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" XDG_DATA_HOME="$home/data" \
  QT_QPA_PLATFORM=xcb "$1" >"$home/out" 2>"$home/err"
code=$?
cat "$home/out" "$home/err"
[ "$code" -eq 1 ] || { echo "exit code $code, expected 1"; exit 1; }
[ ! -s "$home/out" ] || { echo "unexpected standard output"; exit 1; }
[ "$(wc -l <"$home/err")" -eq 1 ] || { echo "expected exactly one line on standard error"; exit 1; }
grep -q "Bildschirmanzeige" "$home/err" || { echo "the line does not say what is missing"; exit 1; }
[ ! -e "$home/data/Tarnholt" ] || { echo "the data folder was made without a window"; exit 1; }
