# SPDX-License-Identifier: GPL-2.0-or-later
# bash completion for harmonimeter: the options of the tuner and of each of
# its subcommands (draw, play, tones, listen), the values of the options that
# take a few, and files or folders for the options that take them.

_harmonimeter() {
  local cur prev words cword
  _init_completion || return

  local subcommand="" word
  for word in "${words[@]:1:cword-1}"; do
    case "$word" in
      draw | play | tones | listen) subcommand="$word"; break ;;
    esac
  done

  case "$prev" in
    --snap-end | --wav | --png | --contact-file | --settings | --input-wav)
      _filedir
      return ;;
    --snap-dir)
      _filedir -d
      return ;;
    --keys | --rate | --volume | --a4 | --input)
      return ;;
    --pitch)
      mapfile -t COMPREPLY < <(compgen -W "original equal" -- "$cur")
      return ;;
    --scaling)
      mapfile -t COMPREPLY < <(compgen -W "sharp integer fit" -- "$cur")
      return ;;
    --window-size)
      return ;;
    --tuning)
      mapfile -t COMPREPLY < <(compgen -W "standard drop-d half-down full-down drop-c dadgad open-g open-d open-e open-c" -- "$cur")
      return ;;
  esac

  local options
  case "$subcommand" in
    draw) options="--png --window --fullscreen --scaling --window-size --help" ;;
    play) options="--wav --rate --volume --entries --pitch --a4 --settings --no-settings --help" ;;
    tones) options="--pitch --a4 --tuning --settings --no-settings --help" ;;
    listen) options="--chromatic --print --input --list-inputs --input-wav --headless --keys --snap-dir --snap-end --wav --rate --volume --fullscreen --scaling --window-size --pitch --a4 --tuning --hold --settings --no-settings --help" ;;
    *) options="--headless --keys --snap-dir --snap-end --wav --rate --volume --fullscreen --scaling --window-size --contact-file --pitch --a4 --tuning --hold --settings --no-settings --help --version" ;;
  esac
  if [[ "$cur" == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [ -z "$subcommand" ]; then
    mapfile -t COMPREPLY < <(compgen -W "draw play tones listen $options" -- "$cur")
  fi
} && complete -F _harmonimeter harmonimeter
