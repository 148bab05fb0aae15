#!/usr/bin/env bash
# Provides the Blenders that the Blender tests run in:
#   debian12  Debian 12's Blender (3.4), from apt on this machine
#   trixie    Debian 13's Blender (4.x), in a chroot
#   sid       Debian unstable's Blender (5.x), in a chroot
# The chroots are made with "debootstrap --variant=minbase" from the Debian
# mirror that apt uses on this machine (read from apt's sources), and kept in
# ~/.cache/zelka/chroot-SUITE; one that is missing or was left unfinished is
# made again. Cold, each takes several minutes and about 2 GB.
#
#   blenders.sh [NAME...]        provides the named Blenders (all three when
#                                none is named) and prints one line for each
#                                that it provides: "NAME COMMAND", COMMAND
#                                being what runs that Blender; for each that
#                                it cannot provide it says why on stderr
#   blenders.sh --run NAME ARGS  runs that Blender with ARGS: a chroot's in a
#                                mount namespace of its own, with /tmp, this
#                                repository and the current folder seen at
#                                their own paths
#
# The Blenders are made at once. It exits non-zero when a Blender that could
# be provided failed; a chroot that cannot be made for want of a mirror is
# skipped with a message.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
REPO=$(cd "$HERE/.." && pwd)
CACHE=${XDG_CACHE_HOME:-$HOME/.cache}/zelka
ALL=(debian12 trixie sid)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

suite_of() {
  case $1 in
  trixie | sid) echo "$1" ;;
  *) return 1 ;;
  esac
}

# The mirror apt uses for this machine's own Debian release: the first URI
# of a source of the release's main suite (deb822 .sources files or
# one-line sources.list entries).
mirror() {
  local codename f
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || return 1
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v want="$codename" '
      function flush() { if (uri != "" && deb && suite) { print uri; found = 1; exit } uri = ""; deb = 0; suite = 0 }
      /^[[:space:]]*$/ { flush(); next }
      /^Types:/ { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == want) suite = 1 }
      END { if (!found) flush() }' "$f"
  done | head -1 | grep . && return 0
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v want="$codename" '$1 == "deb" {
      i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
      if ($(i + 1) == want) { print $i; exit } }' "$f"
  done | head -1 | grep .
}

# mounted DIR COMMAND...: runs COMMAND in a mount namespace of its own in
# which the chroot DIR sees /proc, /sys, /dev, /tmp, the repository and the
# current folder; the mounts end with it.
mounted() {
  local dir=$1
  shift
  # shellcheck disable=SC2016
  $SUDO env REPO="$REPO" unshare -m --propagation private bash -c '
    set -e
    dir=$1; shift
    bind() { mkdir -p "$dir$1"; mount --rbind "$1" "$dir$1"; }
    for p in /proc /sys /dev /tmp; do bind "$p"; done
    for p in "$REPO" "$PWD"; do
      case $p in /proc* | /sys* | /dev* | /tmp* | /) ;; *) bind "$p" ;; esac
    done
    "$@"' mounted "$dir" "$@"
}

# make_chroot NAME: the chroot of NAME with Blender in it, made when missing.
make_chroot() {
  local name=$1 suite dir url apt_opts=()
  suite=$(suite_of "$name")
  dir=$CACHE/chroot-$name
  [ -f "$dir/.zelka-ready" ] && return 0
  url=$(mirror) || {
    echo "$name: no Debian mirror in apt's sources; Blender of Debian $suite skipped" >&2
    return 2
  }
  command -v debootstrap >/dev/null || {
    echo "$name: debootstrap is not installed (scripts/setup.sh installs it)" >&2
    return 1
  }
  [ "$suite" = sid ] && apt_opts=(-o Acquire::Check-Valid-Until=false)
  local log=$CACHE/chroot-$name.log
  echo "Making the chroot of Debian $suite with Blender ($dir, log: $log)" >&2
  # A chroot left unfinished is made again. Its mounts, like those of
  # debootstrap, were in a mount namespace that ended with their process;
  # rm does not cross into a mount all the same.
  $SUDO rm -rf --one-file-system "$dir"
  mkdir -p "$CACHE"
  local start=$SECONDS
  if ! $SUDO unshare -m --propagation private debootstrap --variant=minbase "$suite" "$dir" "$url" >"$log" 2>&1; then
    echo "$name: debootstrap $suite failed: $(tail -3 "$log")" >&2
    return 1
  fi
  echo "  debootstrap: $((SECONDS - start)) s" >&2
  start=$SECONDS
  # numpy is what Blender's glTF add-on needs; Debian only recommends it.
  if ! mounted "$dir" chroot "$dir" env DEBIAN_FRONTEND=noninteractive sh -c \
    "apt-get ${apt_opts[*]} update -qq && apt-get ${apt_opts[*]} install -y -qq --no-install-recommends blender python3-numpy" \
    >>"$log" 2>&1; then
    echo "$name: installing Blender in the $suite chroot failed: $(tail -3 "$log")" >&2
    return 1
  fi
  echo "  Blender: $((SECONDS - start)) s, $(du -sh "$dir" | cut -f1)" >&2
  $SUDO touch "$dir/.zelka-ready"
}

# provide NAME: makes NAME's Blender ready; prints "NAME COMMAND".
provide() {
  local name=$1
  case $name in
  debian12)
    if ! command -v blender >/dev/null || ! /usr/bin/python3 -c 'import numpy' 2>/dev/null; then
      $SUDO apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends blender python3-numpy \
        >&2 || return 1
    fi
    echo "$name $(command -v blender)"
    ;;
  *)
    suite_of "$name" >/dev/null || {
      echo "No Blender \"$name\"; the Blenders: ${ALL[*]}" >&2
      return 1
    }
    mkdir -p "$CACHE"
    # One maker at a time per chroot (the test script may be making it in
    # the background).
    local rc=0
    exec {lock}>"$CACHE/chroot-$name.lock"
    flock "$lock"
    make_chroot "$name" || rc=$?
    flock -u "$lock"
    [ $rc -eq 0 ] || return $rc
    echo "$name bash $HERE/blenders.sh --run $name"
    ;;
  esac
}

if [ "${1:-}" = "--run" ]; then
  [ $# -ge 2 ] || { echo "usage: blenders.sh --run NAME ARGS..." >&2; exit 2; }
  name=$2
  shift 2
  if [ "$name" = debian12 ]; then exec blender "$@"; fi
  suite_of "$name" >/dev/null || { echo "No Blender \"$name\"" >&2; exit 2; }
  dir=$CACHE/chroot-$name
  [ -f "$dir/.zelka-ready" ] || { echo "The $name chroot is not made: run scripts/blenders.sh $name" >&2; exit 1; }
  mounted "$dir" chroot "$dir" sh -c 'cd "$1" && shift && exec blender "$@"' blender "$PWD" "$@"
  exit
fi
case ${1:-} in -h | --help)
  sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
  exit 0
  ;;
esac

names=("$@")
[ ${#names[@]} -gt 0 ] || names=("${ALL[@]}")
# Each made at once (making a chroot mostly waits for the mirror), the
# lines printed in the order named.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
pids=()
for i in "${!names[@]}"; do
  provide "${names[$i]}" >"$out/$i" &
  pids+=($!)
done
status=0
for i in "${!names[@]}"; do
  rc=0
  wait "${pids[$i]}" || rc=$?
  cat "$out/$i"
  case $rc in
  0 | 2) ;;
  *) status=1 ;;
  esac
done
exit $status
