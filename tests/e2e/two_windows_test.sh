#!/bin/sh
# Two tolvane windows on one folder, driven with xdotool on a private Xvfb display.
#
# Both windows work on the same info.dat. Every writing command holds the folder's lock for
# its read-check-write, so a command of one window never overwrites a change made by the
# other: a Delete that finds the file changed since its window last read it changes nothing,
# says so in a box and loads the list again, unless the other window only added entries since
# (then it goes on, and its list takes them); an Add that finds it changed loads the list
# again, adds its entry and says so in a box.
#
# The test alternates Adds of Sites and Deletes between the windows, some of them one after
# the other and some started in both windows at nearly the same moment (the last click of one
# window's command is followed within milliseconds by the last click of the other's). The
# folder holds, besides small Sites, one Site with 16 MB of notes, so that every Delete takes
# long enough to be still writing when the other window's command comes. The test keeps a
# model of the file and of each window's list, and after every command checks
#   - the box each window showed, if any (its text is read by selecting it with a triple
#     click and fetching the primary selection with xclip): a window whose list is behind the
#     file must show the box of its command, a window whose list is current must show none,
#     and the boxes of two commands started together must fit one of the two orders in which
#     the lock can let them run;
#   - info.dat, byte for byte: exactly the seed records and the confirmed Adds, less the
#     confirmed Deletes, each record whole, with no temporary file and no info.dat.undo left.
# A window that has loaded the file again then deletes an entry that it can know only from
# that load. At the end both programs are started again, and each window's list is checked
# against the file: every entry can be found by typing its name (and viewed, but for the big
# one), and the list has no more rows.
#
# Window layout: the first window stands at (0, 0), the second at (0, 700); message boxes are
# centred over their window; the other dialogs stand at the centre of the screen, and when
# both windows have one open, the second window's is moved aside to (620, 700).
#
# Usage: two_windows_test.sh PATH_TO_TOLVANE
x_tools="xclip timeout"
. "$(dirname "$0")/x_session.sh"
pid_A=""
pid_B=""

stop_app() {
  eval "p=\$pid_$1"
  if [ -n "$p" ]; then kill -KILL "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; fi
  eval "pid_$1=''"
}
stop_apps() { stop_app A; stop_app B; }

show_logs() {
  for w in A B; do
    if [ -s "$work/app_$w.log" ]; then
      echo "output of window $w:" >&2
      sed 's/^/  /' "$work/app_$w.log" >&2
    fi
  done
  if [ -e "$work/run/info.dat" ]; then
    # The names in info.dat, and what stands around each marker line (the big notes line
    # left out).
    echo "info.dat, $(wc -c <"$work/run/info.dat") bytes; its lines, cut to 60 bytes:" >&2
    cut -b 1-60 "$work/run/info.dat" | od -A n -c | sed 's/^/  /' | head -n 200 >&2
  fi
}

start_display 1280x1024

# --- windows ---------------------------------------------------------------------------

# Waits for window $1 (A or B) to show a window titled $2 and leaves its id in $window_id.
window_id=""
has_window() {
  eval "p=\$pid_$1"
  window_id=$(windows_titled "$p" "$2" | head -n 1)
  [ -n "$window_id" ]
}
wait_window() {
  poll has_window "$1" "$2" || fail "window $1: no window \"$2\" appeared"
}

at_place() {
  [ "$(xdotool getwindowgeometry "$1" | sed -n 's/^ *Position: *\([0-9]*,[0-9]*\).*/\1/p')" = "$2,$3" ]
}
# Moves window $1 to ($2, $3) of the screen and waits until it stands there.
move_to() {
  xdotool windowmove "$1" "$2" "$3"
  poll at_place "$1" "$2" "$3" || fail "window $1 did not move to ($2, $3)"
}

type_into() {
  click "$1" "$2" "$3"
  xdotool type --delay 10 "$4"
}

main_of() { eval "echo \$main_$1"; }
press() { click_button "$(main_of "$1")" "$2"; }

# Clicks row $2 (from 0) of window $1's list. Row 13 is below the last entry of any list this test makes, and a
# click there clears the selection.
click_row() { click_list_row "$(main_of "$1")" "$2"; }
empty_row=13

alive() { eval "p=\$pid_$1"; kill -0 "$p" 2>/dev/null; }

# Types $2 into window $1's list, which selects the first entry that begins with it. The list
# takes keys typed within the keyboard input interval (0.4 s) since the last one as one
# text, so this waits until 0.6 s have passed since the last key typed into that list.
type_to_find() {
  eval "last=\${typed_$1:-0}"
  pause=$((600 - ($(now_ms) - last)))
  if [ $pause -gt 0 ]; then sleep "$(printf '0.%03d' "$pause")"; fi
  xdotool type --delay 10 "$2"
  eval "typed_$1=\$(now_ms)"
}

# Starts window $1 in the run folder and puts its main window at ($2, $3).
start_app() {
  (cd "$work/run" && exec "$tolvane") >>"$work/app_$1.log" 2>&1 &
  eval "pid_$1=\$!"
  wait_window "$1" Tolvane
  eval "main_$1=\$window_id"
  m=$window_id
  [ "$(size_of "$m")" = "$main_size" ] ||
    fail "window $1: the main window does not have its size"
  move_to "$m" "$2" "$3"
  # Activate the main window as a window manager would: the list becomes the focused control
  # (which starts View with nothing selected, so nothing opens).
  xdotool windowfocus "$m"
  wait_focus "$m" "Tolvane ($1)"
  alive "$1" || fail "window $1 died at start-up"
}

exit_app() {
  press "$1" Exit
  ended() { ! alive "$1"; }
  poll ended "$1" || fail "window $1 is still running after Exit"
  eval "p=\$pid_$1"
  code=0
  wait "$p" || code=$?
  eval "pid_$1=''"
  [ "$code" -eq 0 ] || fail "window $1 ended with status $code after Exit"
}

# --- boxes -----------------------------------------------------------------------------

changed_text="The contact file was changed outside Tolvane, so nothing was changed. The list has been loaded again from the file."
reloaded_text="The contact file had been changed by another program, so the list was loaded again from it before your entry was added."
busy_text="Another program is changing the contact file, so nothing was changed. Please try again in a moment."

# The message box that window $1 shows, if any: a window titled "Tolvane" of its process
# other than its main window. Leaves its id in $box_id.
box_id=""
find_box() {
  eval "p=\$pid_$1"
  box_id=$(windows_titled "$p" Tolvane | grep -vx "$(main_of "$1")" | head -n 1 || true)
  [ -n "$box_id" ]
}
about_id=""
find_about() {
  eval "p=\$pid_$1"
  about_id=$(windows_titled "$p" About | head -n 1)
  [ -n "$about_id" ]
}
box_or_about() { find_box "$1" || find_about "$1"; }

# Waits until window $1's running command has ended, and leaves in $boxes the kinds of the
# boxes it showed meanwhile, separated by spaces: "changed", "reloaded", "busy" (or nothing).
# The About button is clicked: while a box is open the main window takes no clicks, and as
# soon as the command has ended without one more box, the About window opens.
boxes=""
settle() {
  boxes=""
  while :; do
    press "$1" About
    poll_secs=30 poll box_or_about "$1" || fail "window $1 neither showed a box nor took a click"
    if find_box "$1"; then
      b=$box_id
      read_box "$b"
      case $box_text in
        "$changed_text") boxes="$boxes changed" ;;
        "$reloaded_text") boxes="$boxes reloaded" ;;
        "$busy_text") boxes="$boxes busy" ;;
        *) fail "window $1 showed an unexpected box: $box_text" ;;
      esac
      echo "    window $1: box \"$box_text\""
      boxes_seen=$((boxes_seen + 1))
      close_box "$b"
    else
      click "$about_id" 200 192   # Ok at (88, 176), 225 x 33
      wait_gone "$about_id" About
      break
    fi
  done
  boxes=${boxes# }
  case $boxes in
    *" "*) fail "window $1 showed more than one box for one command: $boxes" ;;
  esac
}

# --- the contact file ------------------------------------------------------------------

# The record of the Site named $1 as the test writes and types it: the address is derived
# from the name, the notes are one line ("seed notes" for the records written before the
# start, nothing for those typed in).
note_of() { case $1 in seed*) echo "seed notes" ;; *) echo "" ;; esac; }
site_record() {
  if [ "$1" = "$filler" ]; then cat "$work/filler.dat"; return; fi
  printf '!\3773\r\n%s\r\nhttp://%s/\r\n%s\r\n' "$1" "$1" "$(note_of "$1")"
}

# One more Site, never deleted, whose notes line is 16 MB of "x": every Delete copies it to
# info.bak and rewrites it, and the Add of a window whose list is behind reads it again, so
# that a command takes long enough for the other window's command, started a few
# milliseconds later, to come while it is still writing.
filler=zz-filler.example
filler_notes=16777216   # bytes, more than 300

# The names of the records of info.dat, one a line, in the file's order; fails unless every
# record is a whole Site record of this test. (The lines are cut to 300 bytes first, which
# only the big notes line is longer than; check_folder compares every byte afterwards.)
file_names() {
  f=$work/run/info.dat
  [ -f "$f" ] || fail "info.dat is missing"
  if [ -s "$f" ] && [ "$(tail -c 2 "$f" | od -A n -t x1 | tr -d ' ')" != 0d0a ]; then
    fail "info.dat does not end with CR LF"
  fi
  cut -b 1-300 "$f" | awk '
       function bad(why) { print why > "/dev/stderr"; failed = 1; exit }
       BEGIN { failed = 0 }
       {
         k = (NR - 1) % 4
         if (k == 3 && name == filler) {
           if (length($0) != 300 || $0 ~ /[^x]/) bad("record " name ": wrong notes")
         } else {
           if (substr($0, length($0)) != "\r") bad("line " NR " does not end with CR LF")
           $0 = substr($0, 1, length($0) - 1)
           if (index($0, "\r")) bad("line " NR " holds a CR")
         }
         if (k == 0 && $0 != "!\3773") bad("line " NR " is not a Site marker line")
         if (k == 1) name = $0
         if (k == 2 && $0 != "http://" name "/") bad("record " name ": wrong address " $0)
         if (k == 3) {
           if (name != filler && $0 != (name ~ /^seed/ ? "seed notes" : "")) bad("record " name ": wrong notes " $0)
           print name
         }
       }
       END { if (!failed && NR % 4 != 0) bad("the last record is cut short"); exit failed }
     ' filler="$filler" >"$work/names" || fail "info.dat is not a file of whole Site records"
  cat "$work/names"
}

# Sets of names are kept as words separated by spaces.
set_has() { case " $1 " in *" $2 "*) return 0 ;; *) return 1 ;; esac; }
set_add() { if set_has "$1" "$2"; then echo "$1"; else echo "${1:+$1 }$2"; fi; }
set_del() { printf '%s\n' $1 | grep -vx "$2" | tr '\n' ' ' | sed 's/ $//'; }
set_sorted() { printf '%s\n' $1 | grep . | sort | tr '\n' ' ' | sed 's/ $//'; }
set_count() { printf '%s\n' $1 | grep -c . || true; }
set_common() { for n in $1; do if set_has "$2" "$n"; then printf '%s ' "$n"; fi; done | sed 's/ $//'; }

# Checks info.dat and the folder against the model $F.
check_folder() {
  names=$(file_names)
  [ "$(printf '%s\n' "$names" | grep . | sort | uniq -d)" = "" ] || fail "info.dat holds a record twice"
  have=$(set_sorted "$names")
  want=$(set_sorted "$F")
  [ "$have" = "$want" ] || fail "info.dat holds [$have], not [$want] ($1)"
  : >"$work/expected"
  for n in $names; do site_record "$n" >>"$work/expected"; done
  cmp -s "$work/expected" "$work/run/info.dat" || fail "info.dat is not the records' bytes ($1)"
  leftovers=$(ls -A "$work/run" | grep -e '\.tmp-' -e '^info\.dat\.undo' || true)
  [ -z "$leftovers" ] || fail "files left in the folder: $leftovers ($1)"
  records_checked=$((records_checked + $(set_count "$F")))
}

# --- the model -------------------------------------------------------------------------
#
# F is the set of names in info.dat as the commands that were done leave it. For each window W:
#   L_W  the names that W's list surely holds (all of them, unless U_W is 1);
#   S_W  1 when the other window has written info.dat since W last read or wrote it: W's next
#        command must find the file changed and show its box;
#   U_W  1 when W loaded its list again at about the moment the other window wrote, so that it
#        cannot be known whether its list is behind: L_W then holds the names that its list
#        holds either way, and its next command may show its box or not.

other() { if [ "$1" = A ]; then echo B; else echo A; fi; }
get() { eval "echo \"\$$1_$2\""; }
put() { eval "$1_$2=\$3"; }

# The name of the next new Site, made in window $1: n01a.example, n02b.example, ...
serial=0
new_name() {
  printf 'n%02d%s.example' "$serial" "$(echo "$1" | tr AB ab)"
}

# Starts an Add of a new Site in window $1: opens the kind chooser, chooses the Site, types
# the name and the address, and leaves the Site dialog open with its id in $dialog and the
# new name in $name. With $2 = aside, the dialogs are moved aside first.
begin_add() {
  serial=$((serial + 1))
  name=$(new_name "$1")
  press "$1" Add
  wait_window "$1" 'Add What?'
  chooser=$window_id
  [ "${2-}" = aside ] && move_to "$chooser" 620 700
  click "$chooser" 56 80              # RadioButton3 at (48, 72), 161 x 17
  click "$chooser" 128 136            # Ok at (72, 120), 113 x 33
  wait_gone "$chooser" 'Add What?'
  wait_window "$1" 'Web Site, Ftp Site...'
  dialog=$window_id
  [ "${2-}" = aside ] && move_to "$dialog" 620 700
  wait_focus "$dialog" "Web Site, Ftp Site... ($1)"
  type_into "$dialog" 300 26 "$name"          # Name1 at (104, 16), 489 x 21
  type_into "$dialog" 300 50 "http://$name/"  # Address1 at (88, 40), 505 x 21
  final_x=168 final_y=204                     # Ok at (96, 184), 145 x 41
}

# Starts a Delete of the entry $2 in window $1: selects it by typing its name into the list
# and clicks Delete, and leaves the Confirmation open with its id in $dialog.
begin_delete() {
  name=$2
  m=$(main_of "$1")
  xdotool windowfocus "$m"
  wait_focus "$m" "Tolvane ($1)"
  click_row "$1" $empty_row           # nothing selected, the list has the focus
  type_to_find "$1" "$name"
  press "$1" Delete
  poll_secs=10 poll has_window "$1" Confirmation ||
    fail "window $1: Delete after typing \"$name\" asked nothing (is it not in the list?)"
  dialog=$window_id
  [ "${3-}" = aside ] && move_to "$dialog" 620 700
  final_x=112 final_y=100             # Yes at (48, 80), 129 x 41
}


# The box of command $1 (add or del) when its window's list is behind the file.
stale_box() { if [ "$1" = add ]; then echo reloaded; else echo changed; fi; }

# Whether window $1's command $2 finds its list behind the file: an Add whenever the list is
# behind, a Delete only when the other window deleted since ($1's D), not when it only added.
stale_for() { [ "$(get S "$1")" = 1 ] && { [ "$2" = add ] || [ "$(get D "$1")" = 1 ]; }; }

# The box that window $1's command $2 must show: the stale box, nothing, or "any".
expected_box() {
  if stale_for "$1" "$2"; then stale_box "$2"
  elif [ "$(get S "$1")" = 1 ]; then echo ""
  elif [ "$(get U "$1")" = 1 ]; then echo any
  else echo ""; fi
}
behind_note() {
  if [ "$(get S "$1")" = 1 ]; then echo " (its list is behind)"
  elif [ "$(get U "$1")" = 1 ]; then echo " (its list may be behind)"; fi
}

# The entry for a Delete in window $1. A window whose list is behind deletes, when it can, an
# entry that is no longer in the file; any other window the newest entry that the other
# window added, which it knows only from having loaded the file again. Nothing when its list
# holds fewer than two entries besides the big one.
pick_delete() {
  lw=$(get L "$1")
  [ "$(set_count "$lw")" -ge 3 ] || return 0
  theirs=$(other "$1" | tr AB ab).example
  pick=""
  if [ "$(get S "$1")" = 1 ]; then
    for n in $lw; do
      if [ "$n" != "$filler" ] && ! set_has "$F" "$n"; then pick=$n; break; fi
    done
  else
    pick=$(printf '%s\n' $lw | grep -e "^n[0-9]*$theirs\$" | tail -n 1)
  fi
  [ -n "$pick" ] || pick=$(printf '%s\n' $lw | grep -vx "$filler" | tail -n 1)
  echo "$pick"
}

commands=0
pairs=0
boxes_seen=0
records_checked=0
adds_done=0
deletes_done=0
not_done=0

# Whether a command ($1: add or del) that showed the box $2 (its kind, or nothing) was done.
done_of() {
  case $1:$2 in
    add: | add:reloaded | del:) echo 1 ;;
    *) echo 0 ;;
  esac
}
# Applies a command's outcome to F: $1 window, $2 add|del, $3 name, $4 box kind.
apply() {
  if [ "$(done_of "$2" "$4")" = 1 ]; then
    if [ "$2" = add ]; then
      F=$(set_add "$F" "$3")
      adds_done=$((adds_done + 1))
    else
      set_has "$F" "$3" || fail "window $1 deleted $3 although it was no longer in the file"
      F=$(set_del "$F" "$3")
      deletes_done=$((deletes_done + 1))
    fi
  else
    not_done=$((not_done + 1))
  fi
}

# Checks the box $3 that window $1's command $2 showed against the box $4 it must show.
check_box() {
  case $2:$3 in
    del:reloaded | add:changed) fail "window $1: its $2 showed the other command's box" ;;
  esac
  if [ "$3" = busy ]; then echo "    (the lock was busy: nothing was done)"; return; fi
  [ "$4" = any ] || [ "$3" = "$4" ] ||
    fail "window $1: its $2 of $name showed [${3:-no box}], not [${4:-no box}]"
}

# One command in window $1 alone: $2 is add or del (an Add becomes a Delete when the file has
# ten entries, a Delete an Add when the list has fewer than two).
single() {
  w=$1 op=$2
  v=$(other "$w")
  if [ "$op" = add ] && [ "$(set_count "$F")" -ge 11 ]; then op=del; fi
  x=""
  if [ "$op" = del ]; then x=$(pick_delete "$w"); fi
  if [ -z "$x" ]; then op=add; fi
  want=$(expected_box "$w" "$op")
  note=$(behind_note "$w")
  if [ "$op" = add ]; then begin_add "$w"; else begin_delete "$w" "$x"; fi
  echo "  $w: $op $name$note"
  click "$dialog" "$final_x" "$final_y"
  wait_gone "$dialog" "the dialog of window $w"
  settle "$w"
  commands=$((commands + 1))
  b=$boxes
  check_box "$w" "$op" "$b" "$want"
  apply "$w" "$op" "$name" "$b"
  if [ "$b" != busy ]; then
    if [ "$(done_of "$op" "$b")" = 1 ]; then   # the other list is behind
      put S "$v" 1
      if [ "$op" = del ]; then put D "$v" 1; fi
    fi
    put L "$w" "$F"
    put S "$w" 0
    put D "$w" 0
    put U "$w" 0
  fi
  check_folder "after $op of $name in window $w"
}

# Two commands started together: $1 and $2 the commands of windows A and B (add or del), $3
# "same" to delete the same entry in both, $4 the window whose last click comes first, and $5
# "sync" to let a window whose list is behind first make a Delete (which shows the box and
# loads the list again), so that both lists are the file when the two commands start.
pair() {
  for round in 1 2; do
    for w in A B; do
      if [ "$(get U "$w")" = 1 ] || { [ "$5" = sync ] && [ "$(get S "$w")" = 1 ]; }; then
        single "$w" del
      fi
    done
  done
  op_A=$1 op_B=$2
  if [ "$(set_count "$F")" -ge 10 ]; then op_A=del op_B=del; fi
  n_A="" n_B=""
  if [ "$op_A" = del ]; then n_A=$(pick_delete A); fi
  if [ -z "$n_A" ]; then op_A=add; fi
  if [ "$op_B" = del ]; then
    if [ "$3" = same ] && [ -n "$n_A" ] && set_has "$L_B" "$n_A"; then n_B=$n_A; else
      for n in $(pick_delete B) $L_B; do
        if [ "$n" != "$n_A" ] && [ "$n" != "$filler" ]; then n_B=$n; break; fi
      done
    fi
  fi
  if [ -z "$n_B" ]; then op_B=add; fi
  note_A=$(behind_note A) note_B=$(behind_note B)
  # Window A's dialog stays at the centre of the screen; window B's is moved aside.
  if [ "$op_A" = add ]; then begin_add A; else begin_delete A "$n_A"; fi
  d_A=$dialog n_A=$name fx_A=$final_x fy_A=$final_y
  if [ "$op_B" = add ]; then begin_add B aside; else begin_delete B "$n_B" aside; fi
  d_B=$dialog n_B=$name fx_B=$final_x fy_B=$final_y
  note="A $op_A $n_A$note_A, B $op_B $n_B$note_B"
  echo "  together: $note ($4 first)"
  # Both clicks in one xdotool call, as presses and releases, which xdotool sends a few
  # milliseconds apart (its "click" waits after each).
  second=$(other "$4")
  xdotool mousemove --window "$(get d "$4")" "$(get fx "$4")" "$(get fy "$4")" mousedown 1 mouseup 1 \
          mousemove --window "$(get d "$second")" "$(get fx "$second")" "$(get fy "$second")" mousedown 1 mouseup 1
  wait_gone "$d_A" "the dialog of window A"
  wait_gone "$d_B" "the dialog of window B"
  settle A
  b_A=$boxes
  settle B
  b_B=$boxes
  commands=$((commands + 2))
  pairs=$((pairs + 1))
  for w in A B; do
    case $(get op "$w"):$(get b "$w") in
      del:reloaded | add:changed) fail "window $w: its $(get op "$w") showed the other command's box" ;;
    esac
  done
  apply A "$op_A" "$n_A" "$b_A"
  apply B "$op_B" "$n_B" "$b_B"
  if [ "$b_A" = busy ] || [ "$b_B" = busy ]; then
    echo "    (the lock was busy: that command was not done)"
    U_A=1 U_B=1 S_A=0 S_B=0 D_A=0 D_B=0
    L_A=$(set_common "$L_A" "$F") L_B=$(set_common "$L_B" "$F")
    check_folder "after the commands started together"
    return
  fi
  for w in A B; do
    if [ -n "$(get b "$w")" ]; then put k "$w" stale; else put k "$w" none; fi
  done
  # Each order in which the lock may have let the two run: the boxes it gives, and then each
  # window's state: "current", "behind" (its list is the file without the later command's
  # change) or "unknown" (it loaded its list again at about the moment the other wrote).
  fits=""
  for first in A B; do
    later=$(other "$first")
    op1=$(get op "$first") op2=$(get op "$later")
    s2=$(get S "$later") d2=$(get D "$later")
    if stale_for "$first" "$op1"; then e1=stale; else e1=none; fi
    if [ "$op1" = add ] || [ "$e1" = none ]; then w1=1; else w1=0; fi
    # The later command is behind when it was, or the first wrote; a Delete only minds a
    # delete among the changes it is behind.
    if [ "$s2" = 1 ] && [ "$d2" = 1 ]; then dd2=1; elif [ "$w1" = 1 ] && [ "$op1" = del ]; then dd2=1; else dd2=0; fi
    if { [ "$s2" = 1 ] || [ "$w1" = 1 ]; } && { [ "$op2" = add ] || [ "$dd2" = 1 ]; }; then e2=stale; else e2=none; fi
    if [ "$op2" = add ] || [ "$e2" = none ]; then w2=1; else w2=0; fi
    [ "$(get k "$first")" = "$e1" ] && [ "$(get k "$later")" = "$e2" ] || continue
    if [ "$w2" = 0 ]; then st1=current; elif [ "$w1" = 1 ]; then st1=behind; else st1=unknown; fi
    eval "state_$first=\$st1 state_$later=current"
    fits="$fits $first:$state_A:$state_B"
  done
  [ -n "$fits" ] ||
    fail "the boxes [A: ${b_A:-none}, B: ${b_B:-none}] of $note fit no order of the two commands"
  # shellcheck disable=SC2086 # the words of $fits are wanted
  set -- $fits
  st_A=${1#*:} st_A=${st_A%:*} st_B=${1##*:} ran=${1%%:*}
  if [ $# -eq 2 ]; then
    o_A=${2#*:} o_A=${o_A%:*} o_B=${2##*:} ran=either
    [ "$st_A" = "$o_A" ] || st_A=unknown
    [ "$st_B" = "$o_B" ] || st_B=unknown
  fi
  echo "    ran first: $ran; then A is $st_A, B is $st_B"
  for w in A B; do
    v=$(other "$w")
    undone=$F                         # the file without the other window's change
    if [ "$(done_of "$(get op "$v")" "$(get b "$v")")" = 1 ]; then
      if [ "$(get op "$v")" = add ]; then undone=$(set_del "$F" "$(get n "$v")")
      else undone=$(set_add "$F" "$(get n "$v")"); fi
    fi
    case $(get st "$w") in
      current) put L "$w" "$F"; put S "$w" 0; put D "$w" 0; put U "$w" 0 ;;
      behind)
        put L "$w" "$undone"; put S "$w" 1; put U "$w" 0
        if [ "$(get op "$v")" = del ]; then put D "$w" 1; else put D "$w" 0; fi ;;
      unknown) put L "$w" "$(set_common "$F" "$undone")"; put S "$w" 0; put D "$w" 0; put U "$w" 1 ;;
    esac
  done
  check_folder "after the commands started together"
}

# --- the run ---------------------------------------------------------------------------

mkdir "$work/run"
{
  printf '!\3773\r\n%s\r\nhttp://%s/\r\n' "$filler" "$filler"
  head -c "$filler_notes" /dev/zero | tr '\0' x
  printf '\r\n'
} >"$work/filler.dat"
F="$filler seed1.example seed2.example seed3.example seed4.example"
for n in $F; do site_record "$n"; done >"$work/run/info.dat"

step "two windows on one folder of five Sites, one of them 16 MB"
start_app A 0 0
start_app B 0 700
for w in A B; do put L "$w" "$F"; put S "$w" 0; put D "$w" 0; put U "$w" 0; done
check_folder "after the start"

step "commands one after the other"
single A add        # B is now behind
single B add        # B's Add finds the file changed and loads it again first
single B del        # A's entry, which B knows from that load
single A del        # A is behind: nothing is deleted, and A loads the file again
single A del        # B's entry, which A knows from that load
single B del        # B still lists what A deleted
single B add
single A add
single A del
single B del        # B is behind: nothing is deleted, and both lists are the file

step "commands started in both windows together"
pair add del - A sync
pair del add - B sync
pair add add - A sync
pair del del same A sync
pair add del - B asis
pair del del same B sync
pair add add - B asis
pair del add - A sync
pair del del - B sync
pair add del - A asis

step "more commands one after the other"
single A add
single B del
single B add
single A del

step "Exit both, start both again: each list is the file"
for w in A B; do exit_app "$w"; done
check_folder "after Exit"
start_app A 0 0
start_app B 0 700

# Checks that the lists of both windows hold exactly the names of F: each name typed into a
# list selects an entry that View shows, and the row after the last one is empty. The windows
# take turns, so that one types while the other waits out its keyboard interval.
info_or_about() { has_window "$1" Information || find_about "$1"; }
view_typed() {
  m=$(main_of "$1")
  xdotool windowfocus "$m"
  wait_focus "$m" "Tolvane ($1)"
  click_row "$1" $empty_row
  type_to_find "$1" "$2"
  if [ "$2" = "$filler" ]; then
    # Its 16 MB of notes are not to be shown: Delete asks for a selected entry, and No keeps it.
    press "$1" Delete
    poll has_window "$1" Confirmation || fail "window $1: \"$2\" is not in the list after the restart"
    confirm=$window_id
    click "$confirm" 296 100          # No at (232, 80), 129 x 41
    wait_gone "$confirm" Confirmation
  else
    press "$1" View
    poll has_window "$1" Information || fail "window $1: \"$2\" is not in the list after the restart"
    info=$window_id
    click "$info" 264 173             # Ok at (192, 145) in the panel at (8, 8), 129 x 41
    wait_gone "$info" Information
  fi
  records_checked=$((records_checked + 1))
}
check_lists() {
  count=0
  for n in $F; do
    view_typed A "$n"
    view_typed B "$n"
    count=$((count + 1))
  done
  for w in A B; do
    # A click on the row after the last clears the selection: View then opens nothing, which
    # shows when the About button works right after it.
    click_row "$w" "$count"
    press "$w" View
    press "$w" About
    poll info_or_about "$w" || fail "window $w: neither View nor About opened a window"
    if has_window "$w" Information; then fail "window $w lists more than the $count entries of the file"; fi
    click "$about_id" 200 192
    wait_gone "$about_id" About
    echo "  window $w lists the $count entries of the file"
  done
}
check_lists
for w in A B; do exit_app "$w"; done
check_folder "at the end"
[ "$commands" -ge 30 ] || fail "only $commands commands were run"

echo "commands: $commands ($pairs pairs started together), adds done: $adds_done," \
  "deletes done: $deletes_done, not done: $not_done, boxes seen: $boxes_seen," \
  "records checked: $records_checked"
echo "PASS: two windows on one folder, in $(($(date +%s) - started)) s"
