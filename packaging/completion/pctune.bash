# bash completion for pctune-play and pctune-import           -*- shell-script -*-
# Installed under each program's name, so that bash-completion, which loads
# a command's completion when it is first needed, finds it for either.

# _pctune_any_case EXTENSION...: the extensions as one pattern for _filedir
# that matches them in any case (song.txt, SONG.TXT, Song.Txt).
_pctune_any_case()
{
    local extension letter each pattern="" i
    for extension in "$@"; do
        each=""
        for ((i = 0; i < ${#extension}; i++)); do
            letter=${extension:i:1}
            each+="[${letter,}${letter^}]"
        done
        pattern+="${pattern:+|}$each"
    done
    printf '%s' "$pattern"
}

# _pctune_positionals OPTIONS-WITH-VALUES: how many arguments that are not
# options come before the word being completed.
_pctune_positionals()
{
    local count=0 i word after_options=""
    for ((i = 1; i < cword; i++)); do
        word=${words[i]}
        if [[ -n $after_options || $word == - || $word != -* ]]; then
            ((count++))
        elif [[ $word == -- ]]; then
            after_options=yes
        elif [[ $word != *=* && " $1 " == *" $word "* ]]; then
            ((i++))
        fi
    done
    printf '%s' "$count"
}

# _pctune_devices: the ALSA devices, as aplay -L names them (its lines that
# are not indented), when aplay is there.
_pctune_devices()
{
    type -P aplay &>/dev/null || return
    local devices
    devices=$(aplay -L 2>/dev/null | command grep -v '^[[:space:]]')
    COMPREPLY=($(compgen -W "$devices" -- "$cur"))
    # bash replaces only what follows the last ':' or '=' of the word.
    local typed=${COMP_LINE:0:COMP_POINT}
    typed=${typed##*[[:space:]:=]}
    local before=${cur%"$typed"} i
    if [[ -n $before && $cur == *"$typed" ]]; then
        for i in "${!COMPREPLY[@]}"; do
            COMPREPLY[i]=${COMPREPLY[i]#"$before"}
        done
    fi
}

_pctune_play()
{
    local cur prev words cword split
    _init_completion -s -n =: || return

    case $prev in
        -o | --output)
            # - is standard output; a folder takes a sound file for each tune.
            _filedir "$(_pctune_any_case wav flac ogg oga opus mp3 aiff aif aifc au snd caf w64 rf64 voc)"
            [[ - == "$cur"* ]] && COMPREPLY+=(-)
            return
            ;;
        -D | --device)
            _pctune_devices
            return
            ;;
        --format)
            COMPREPLY=($(compgen -W 'text csv' -- "$cur"))
            return
            ;;
        --rate)
            COMPREPLY=($(compgen -W '8000 11025 16000 22050 32000 44100 48000 88200 96000 192000' -- "$cur"))
            return
            ;;
        --repeat | --volume | --start | --length)
            return
            ;;
    esac
    $split && return

    # - is a music file read from standard input.
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '- -o --output --rate --check -D --device -q --quiet --repeat --volume
            --start --length --notes --format -h --help --version' -- "$cur"))
        return
    fi
    _filedir "$(_pctune_any_case txt)"
}
complete -F _pctune_play pctune-play

_pctune_import()
{
    local cur prev words cword split
    _init_completion -s -n =: || return

    case $prev in
        --from)
            COMPREPLY=($(compgen -W 'rtttl mml midi music' -- "$cur"))
            return
            ;;
        --tempo | --transpose | --track | --channel)
            return
            ;;
    esac
    $split && return

    local positionals
    positionals=$(_pctune_positionals '--from --tempo --transpose --track --channel')
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--from --all -f --force --tempo --transpose --track --channel
            -h --help --version' -- "$cur"))
        # - is standard input as INPUT, standard output as OUTPUT.
        [[ $cur == - && $positionals -le 1 ]] && COMPREPLY+=(-)
        return
    fi
    case $positionals in
        0)
            # With --from the kind is told, and any file may hold it.
            if [[ " ${words[*]:1:cword-1} " == *" --from"[\ =]* ]]; then
                _filedir
            else
                _filedir "$(_pctune_any_case rtttl rtx txt mml bas mid midi)"
            fi
            ;;
        1)
            _filedir "$(_pctune_any_case txt)"
            ;;
    esac
}
complete -F _pctune_import pctune-import

# ex: filetype=sh
