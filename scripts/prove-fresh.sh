#!/usr/bin/env bash
# Proves the README's commands on a machine that has never seen the project: a
# fresh Debian 12 root made from Debian's packages (mmdebstrap, with this
# machine's own package sources and apt settings; nothing of this machine's
# configuration is changed), the project's files copied in as the work tree has
# them (what git tracks, and new files it does not ignore), and inside it:
#   1. the start command, `bash scripts/start.sh --version`: installs what is
#      missing, builds the magazine and starts it;
#   2. `scripts/package.sh` (cpack), the package installed with apt, and the installed program
#      started in a terminal (tmux, from outside the root): main menu, exit 0;
#   3. with --test, the test command `bash scripts/check.sh` as well (slow).
# Needs root. Prints "fresh root: N passed, N failed" and exits non-zero on a failure.
#   scripts/prove-fresh.sh [--test] [--keep]
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root_dir=$(pwd)
with_tests=0
keep=0
for arg in "$@"; do
  case $arg in
    --test) with_tests=1 ;;
    --keep) keep=1 ;;
    *) echo "usage: $0 [--test] [--keep]" >&2; exit 2 ;;
  esac
done
if [[ $(id -u) -ne 0 ]]; then
  echo "fresh root: needs root (mmdebstrap in root mode, chroot)" >&2
  exit 2
fi
for tool in mmdebstrap tmux git; do
  command -v "$tool" >/dev/null || { echo "fresh root: $tool is missing" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/vora-fresh.XXXXXX")
target=$work/root
log=$work/log
cleanup() {
  for m in dev/pts dev proc sys; do umount -l "$target/$m" 2>/dev/null; done
  umount -l "$target" 2>/dev/null
  # Never remove through a mount that is still there (the machine's /dev).
  if grep -q " ${target}[/ ]" /proc/self/mounts; then
    echo "fresh root: $target still has mounts; left in place" >&2
  elif [[ $keep -eq 0 ]]; then
    rm -rf "$work"
  else
    echo "kept: $work"
  fi
}
trap cleanup EXIT

# This machine's apt settings go into the new root as they are (they may say how
# its archive is reached); its sources are the ones mmdebstrap uses by default.
aptopts=()
for f in /etc/apt/apt.conf.d/*; do
  [[ -f $f ]] && aptopts+=(--aptopt="$f")
done

passed=0
failed=0
stage() {  # stage NAME COMMAND...
  local name=$1; shift
  echo "=== fresh root: $name"
  local start=$SECONDS
  if "$@" >>"$log" 2>&1; then
    passed=$((passed + 1)); echo "--- $name: ok ($((SECONDS - start)) s)"
  else
    failed=$((failed + 1)); echo "--- $name: FAILED ($((SECONDS - start)) s); the log's end:"
    tail -n 40 "$log"
    return 1
  fi
}

in_root() {  # runs a shell command inside the root, as root, with a clean environment
  chroot "$target" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM=xterm-256color DEBIAN_FRONTEND=noninteractive bash -c "$1"
}

# How this machine reaches the package registries goes into the root as it is,
# as its apt settings do: the certificate authorities it trusts beyond Debian's
# and npm's settings (which name the certificate bundle). A fresh machine of the
# same kind comes with them; nothing of the project is installed this way.
reach_registries() {
  local f
  for f in /usr/local/share/ca-certificates/*.crt; do
    [[ -f $f ]] && cp "$f" "$target/usr/local/share/ca-certificates/"
  done
  chroot "$target" update-ca-certificates >/dev/null 2>&1 || return 1
  for f in /etc/npmrc /usr/etc/npmrc /root/.npmrc; do
    if [[ -f $f ]]; then
      mkdir -p "$target$(dirname "$f")" && cp -p "$f" "$target$f" || return 1
    fi
  done
}

# The sh -c script in single quotes expands its own arguments.
# shellcheck disable=SC2016
make_root() {
  mmdebstrap --variant=minbase --include=ca-certificates,git "${aptopts[@]}" bookworm "$target" &&
    # The root is a mount of its own, private, as a machine's root file system is:
    # tests that make a mount namespace (sshd's, a read-only program folder)
    # need their "/" to be a mount point.
    mount --bind "$target" "$target" && mount --make-private "$target" &&
    mount -t proc proc "$target/proc" && mount -t sysfs sys "$target/sys" &&
    mount --bind /dev "$target/dev" && mount --bind /dev/pts "$target/dev/pts" &&
    reach_registries &&
    mkdir -p "$target/src" &&
    (cd "$root_dir" && git ls-files -z --cached --others --exclude-standard |
       xargs -0 -r sh -c 'for f; do [ -e "$f" ] && printf "%s\0" "$f"; done' sh |
       tar --null -T - -cf -) | tar -x -C "$target/src" &&
    # A reader's copy is a git clone: the same files, committed in a repository.
    git -C "$target/src" init -q &&
    git -C "$target/src" add -A &&
    git -C "$target/src" -c user.name=vora -c user.email=vora@localhost commit -qm "work tree"
}

start_command() {
  in_root "cd /src && bash scripts/start.sh --version" | tee -a "$log" | grep -q '^vora '
}

debian_package() {
  in_root "cd /src && bash scripts/package.sh && apt-get install -y -qq ./build/vora_*.deb >/dev/null &&
           dpkg -s vora | grep -q '^Recommends: .*libopenmpt0' && test -f /usr/share/man/man6/vora.6.gz &&
           test -f /usr/share/doc/vora/copyright && test -f /usr/share/doc/vora/changelog.Debian.gz &&
           /usr/bin/vora --version" | grep -q '^vora '
}

installed_program_runs() {
  # The installed program in a real terminal, started from outside the root.
  local sock=$work/tmux.sock status=$work/status
  tmux -S "$sock" new-session -d -x 80 -y 25 \
    "chroot $target /usr/bin/env -i HOME=/root TERM=xterm-256color LANG=C.UTF-8 /usr/bin/vora --silent; echo \$? > $status; sleep 60"
  local ok=0
  for _ in $(seq 1 300); do
    if tmux -S "$sock" capture-pane -p | grep -q 'e x i t'; then ok=1; break; fi
    sleep 0.1
  done
  if [[ $ok -eq 1 ]]; then
    tmux -S "$sock" send-keys x
    for _ in $(seq 1 100); do [[ -f $status ]] && break; sleep 0.1; done
  fi
  tmux -S "$sock" capture-pane -p >>"$log"
  tmux -S "$sock" kill-server
  [[ $ok -eq 1 && -f $status && $(cat "$status") == 0 ]]
}

test_command() {
  in_root "cd /src && CI=true VORA_IN_FRESH_ROOT=1 bash scripts/check.sh"
}

stage "a Debian 12 root from Debian's packages" make_root &&
  stage "the start command" start_command &&
  stage "the Debian package" debian_package &&
  stage "the installed program in a terminal" installed_program_runs
if [[ $with_tests -eq 1 && $failed -eq 0 ]]; then
  stage "the test command" test_command
fi
echo "fresh root: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
