#!/usr/bin/env bash
# The directory listing on a terminal COLUMNS wide: at start-up, of a drive
# with a few files, a subdirectory and a hidden file, then of the
# subdirectory typed at the directory prompt.
#
# usage: listing.sh PCTUNE COLUMNS
PCTUNE=$1
columns=$2
case $0 in */*) here=${0%/*} ;; *) here=. ;; esac
source "$here/tmux_session.sh" || exit 1

# listing_is FIRST TEXT...: like rows_are, where FREE stands for any
# free-space line (its figure is the host's).
listing_is() {
    local row=$1 text
    shift
    for text in "$@"; do
        if [[ "$text" == FREE ]]; then
            [[ "$(pane_row "$row")" =~ ^\ [0-9]+\ Bytes\ free$ ]] || return 1
        else
            [[ "$(pane_row "$row")" == "$text" ]] || return 1
        fi
        row=$((row + 1))
    done
}

start_pctune "$columns" 25
# The drive is listed only after the key of the speaker check.
drive="$work_dir/drive"
mkdir "$drive/music"
touch "$drive/README" "$drive/song.txt" "$drive/tune.txt" "$drive/.hidden" \
    "$drive/music/a.txt"
wait_until "the speaker check" shows_wrapped "Нажмите симольную клавишу для продолжения..." "$columns"
send_keys -l x
wait_until "the directory prompt" shows_prompt "$path_prompt" "$columns"

# Four cells make a line of 80 columns, two of 40; a full last line is
# followed by an empty one. The pane shows no trailing spaces.
music="MUSIC       <DIR> "
readme="README            "
song="SONG    .TXT      "
tune="TUNE    .TXT"
dots="        .   <DIR>         ..  <DIR> "
a_txt="A       .TXT"
if ((columns >= 80)); then
    at_start=("$music$readme$song$tune" "")
    in_music=("$dots$a_txt")
else
    at_start=("$music${readme%% *}" "$song$tune" "")
    in_music=("${dots%"${dots##*[! ]}"}" "$a_txt")
fi
listing_is 1 'C:\' "${at_start[@]}" FREE "" || fail "the listing at start-up"
((prompt_row == ${#at_start[@]} + 4)) || fail "the prompt is not right below the listing"

typed='music\'
send_keys -l "$typed"
send_keys Enter
# Below the row the typed path ends on.
listed=$((prompt_row + (${#path_prompt} + ${#typed}) / columns + 1))
wait_until "the subdirectory's listing" eval \
    'listing_is "$listed" "C:\\" "${in_music[@]}" FREE "" && shows_prompt "$path_prompt" "$columns" &&
     ((prompt_row == listed + ${#in_music[@]} + 3))'
send_keys Enter
send_keys Enter
expect_exit 0
echo "PASS"
