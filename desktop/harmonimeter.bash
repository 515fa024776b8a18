# bash completion for harmonimeter: the options of the tuner and of its draw
# and play subcommands, and files or folders for the options that take them.

_harmonimeter() {
  local cur prev words cword
  _init_completion || return

  local subcommand="" word
  for word in "${words[@]:1:cword-1}"; do
    case "$word" in
      draw | play) subcommand="$word"; break ;;
    esac
  done

  case "$prev" in
    --snap-end | --wav | --png | --contact-file)
      _filedir
      return ;;
    --snap-dir)
      _filedir -d
      return ;;
    --keys | --rate | --volume)
      return ;;
  esac

  local options
  case "$subcommand" in
    draw) options="--png --window --help" ;;
    play) options="--wav --rate --volume --entries --help" ;;
    *) options="--headless --keys --snap-dir --snap-end --wav --rate --volume --fullscreen --contact-file --help --version" ;;
  esac
  if [[ "$cur" == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [ -z "$subcommand" ]; then
    mapfile -t COMPREPLY < <(compgen -W "draw play $options" -- "$cur")
  fi
} && complete -F _harmonimeter harmonimeter
