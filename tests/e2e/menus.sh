#!/usr/bin/env bash
# menus.sh <program> <cvd_mkdata> <data sources> <output folder>
# Under a virtual X server, chooses every item of the main menu once with the
# keyboard, as a user would, and answers what each opens: the Preferences,
# a backup (with its quick help) and a restore, the calendar, the help
# window, the web pages (not set in the delivered data), the About box, and
# last Exit. The program must still run after every step and end by Exit.
# Screenshots of the quick-help viewer, the backup dialog and the help
# window are kept in the output folder (e2e_quickhelp.png, e2e_backup.png,
# e2e_help.png).
set -u
prog=$1 mkdata=$2 sources=$3 out=$4

. "$(dirname "$0")/prepare.sh"
mkdir -p "$work/saved"

cat >"$work/inside.sh" <<'INSIDE'
set -u
tag=e2e
. "$(dirname "$0")/xwindows.sh"
on_fail() { xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do echo "  window: $(xdotool getwindowname "$w")"; done; }
# SANE without backends: the graphics manager learns at once that there is
# no scanner. While it does not know yet, "S&can new image" shares Alt+C with
# "&Cancel", and a shared mnemonic only moves the focus between the two.
mkdir -p "$work/sane"
: >"$work/sane/dll.conf"
start_main SANE_CONFIG_DIR="$work/sane"
# The menu of the main window: pop-up by its Alt key, then the item's key.
# "&Utilities" and "&Updates" share Alt+U, "Bingo C&aller" and "&About"
# Alt+A: those are reached from "&Selection" with the arrow keys.
menu() { keys_to "$main" "$@"; idle "menu $*"; alive "menu $*"; }
# A box or dialog that must appear, answered with keys.
answer() { local name=$1; shift; wait_window "$name" >/dev/null || fail "\"$name\" did not open"; keys_to "$name" "$@"; gone "$name" || fail "\"$name\" stayed open"; alive "$name"; }

# Selection: the layout windows come with the layout editor; the items must not end the program.
for k in 1 2 3 c; do menu alt+s "$k"; xdotool key Escape; done
# Utilities
menu alt+s Right p; answer "Preferences" alt+c
menu alt+s Right g; answer "Select an image" alt+c
# Backup: the dialog, its quick help, then the copy into a folder of our own.
menu alt+s Right b
wait_window "Backup data files" >/dev/null || fail "no backup dialog"
idle; import -window root "$out/e2e_backup.png"
keys_to "Backup data files" alt+h
wait_window "Quick help for backup/restore" >/dev/null || fail "no quick help"
idle; import -window root "$out/e2e_quickhelp.png"
keys_to "Quick help for backup/restore" Escape
gone "Quick help for backup/restore" || fail "the quick help stayed open"
keys_to "Backup data files" alt+y
wait_window "Select folder to which data files will be copied." >/dev/null || fail "no folder dialog"
keys_to "Select folder to which data files will be copied." ctrl+a
xdotool type --delay 20 "$work/saved"; xdotool key Return
answer "Backup is complete" Return
[ -f "$work/saved/layout.dbt" ] || fail "the backup holds no layout.dbt"
# Restore from it.
menu alt+s Right r
answer "Restore data files." alt+y
wait_window "Select folder from which data files will be taken" >/dev/null || fail "no folder dialog for restore"
keys_to "Select folder from which data files will be taken" ctrl+a
xdotool type --delay 20 "$work/saved"; xdotool key Return
idle "the folder chosen"
if shown "Warning ! Files with more recent dates will be overwriten"; then
  keys_to "Warning ! Files with more recent dates will be overwriten" alt+y
fi
answer "Restore is complete" Return
# The set editor (restore refuses to run under it, so it comes after): the
# set manager asks for the set first, "&Select" takes the one preselected;
# the editor stays open until Exit closes it (unchanged: no question).
menu alt+s Right s; answer "Select bingo set" alt+s
idle; import -window root "$out/e2e_setedit.png"
# Calendar: a window of its own, closed again.
menu alt+s Right c; answer "Calendar Reference" Escape
# Bingo Caller: with no layout window open the set manager asks for the set
# first; "&Close Session and Return" then asks before the caller closes.
menu alt+s Right Right Return; answer "Select bingo set" alt+s
idle; import -window root "$out/e2e_caller.png"
keys_to "$main" alt+c; answer "Terminate calling session" alt+y
# Help
menu alt+h h
wait_window "Calloverdyne Help" >/dev/null || fail "no help window"
idle; import -window root "$out/e2e_help.png"
keys_to "Calloverdyne Help" alt+l
gone "Calloverdyne Help" || fail "the help window stayed open"
menu alt+h f; answer "Web page not set" Return
menu alt+h s; answer "Web page not set" Return
menu alt+s Right Right Right Right Return; answer "Web page not set" Return
menu alt+o o; answer "Web page not set" Return
menu alt+o c; answer "Web page not set" Return
menu alt+s Left Return; answer "About Calloverdyne" Return
exit_program
exit 0
INSIDE
run_inside
finish e2e_backup.png e2e_quickhelp.png e2e_help.png
