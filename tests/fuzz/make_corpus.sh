#!/usr/bin/env bash
# Builds the seed corpus of every fuzz target into OUT/<target>/ (made fresh):
# small hand-made cases written here, the screens and articles of content/,
# and the player tests' fixtures. Each target reads its options from the end
# of an input, so a plain screen or article is a seed as it is; the hand-made
# cases spell their option bytes out.
#
#   tests/fuzz/make_corpus.sh OUT
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 OUT" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
targets=(interpreter player document key_decoder telnet strings save template issue)
for t in "${targets[@]}"; do
  rm -rf "${out:?}/$t"
  mkdir -p "$out/$t"
done

# seed TARGET NAME BYTES...: one seed file, its bytes given as printf formats.
seed() {
  local target=$1 name=$2
  shift 2
  # shellcheck disable=SC2059  # the seed's bytes are the format
  printf "$@" >"$out/$target/$name"
}
# rep CHAR COUNT: the character COUNT times.
rep() {
  local s
  printf -v s '%*s' "$2" ''
  printf '%s' "${s// /$1}"
}
# copy TARGET FILES...: files that exist (a glob that matches nothing is skipped).
copy() {
  local target=$1
  shift
  local f
  for f in "$@"; do
    [[ -f $f ]] && cp "$f" "$out/$target/"
  done
  return 0
}

ansi=("$root"/content/*.ans "$root"/tests/ansi/fixtures/*.ans)
texts=("$root"/content/*.txt)

# --- the screen interpreter: screen bytes, then one option byte ---
copy interpreter "${ansi[@]}"
seed interpreter sgr '\e[m\e[0m\e[1;m\e[;1m\e[5;40m\e[7m\e[38;5;196m\e[286mAb\x00'
seed interpreter moves '\e[H\e[0;0H\e[10;20Hx\e[5G\e[3A\e[200C\e[K\e[6n\e[?7h\e[?25l\e[s\e[u\x12'
seed interpreter wrap '\e[24;1H%080d\r\n\e[25;1H%080d\e[25;80Hz\t\t\x01' 0 0
seed interpreter breaks '\e[1\e[31m\e\e[31m\e[\n31m\e(\x0c\n\r\n\n\r\n\t\x00\x19'

# --- the player: screen bytes, then key gap, two key bytes, option byte ---
copy player "${ansi[@]}"
seed player pipes '|07Hello|15|17blue|7x|24||05\r\n|2\x1a\x10\x91\x0a\x06'
seed player bars '|00|01|02|03|04|05|06|07|08|09|10|11|12|13|14|15|16|17|18|19|20|21|22|23|\x00\x00\x00\x00'
seed player keys '\e[2J%0300d|12end\x03\x49\x4a\x02' 0

# --- the template scan: screen bytes, then the texts backwards, each after its length ---
copy template "$root"/content/article_hdr*.ans
seed template header '\e[2;10H\e[1;33m!\e[3;10H\e[32m!\e[4;10H!!!!!\e[7;1H!\e[22;79H!\e[24;78H!!!!!\e[1;1H\x00\x00cba\x03fedcba\x06\x00\x00'
seed template runs '\e[1;1H!!!\e[2;80H!\e[3;1H!\e[10;40H\e[44m!!\e[45m!!\r\n\x00\x00\x00zyx\x03\x00\x00'
seed template long '\e[5;1H%s\e[1;1H%s\xff\x00\x00\x00\x00\x00' "$(rep '!' 300)" "$(rep x 300)"

# --- the document: article bytes, then 15 band bytes and an 8-byte seed ---
copy document "${texts[@]}" "${ansi[@]}"
seed document lines 'ab\ncd\n\nef\r\ng\rh|04red|20bg|24|  x\e[5C\e[200C\e[K\e[s\e[u\e[5;10H\e[m\e[0m\e[286m\x0c\e[2J\e[\n31m\x00\x01\x19\x00\x00\x01\x05\x00\x00\x00\x02\x0a\x00\x00\x00\x03\x07\x01\x02\x03\x04\x05\x06\x07\x08'
seed document full '%05000d\n%05000d\x1a\x00\x00\x00\x01\x19\x00\x00\x01\x19\x00\x00\x01\x19\x01\x02\x03\x04\x05\x06\x07\x08' 0 0
tr '0' '\n' <"$out/document/full" >"$out/document/full_lines"

# --- the key decoder: terminal bytes, then 8 gap bytes, 8 cut bytes, a flag byte ---
kd_tail='\x03\x0a\x05\x0f\x01\x02\x0b\x0c\x21\x43\x65\x87\xa9\xcb\xed\x0f'
seed key_decoder xterm "\\e[A\\e[B\\e[C\\e[D\\e[H\\e[F\\e[E\\eOP\\eOQ\\eOR\\eOS\\e[15~\\e[24~\\e[1;5C\\e[3;2~\\e[Z${kd_tail}\\x01"
seed key_decoder linux "\\e[[A\\e[[E\\e[1~\\e[4~\\e[G\\e[23~\\e[34~\\x7f\\x08${kd_tail}\\x03"
seed key_decoder rxvt "\\e[3\$\\e[5^\\e[6@\\e[a\\eOa\\eOp\\eOM\\e\\e[A\\ex\\e${kd_tail}\\x05"
seed key_decoder kitty "\\e[97;5u\\e[57399u\\e[57441;1:3u\\e[27;5;9~\\e[I\\e[O\\e[<0;1;1M\\e[M !!\\e]11;rgb:0/0/0\\a\\e[200~x\\e[201~${kd_tail}\\x09"
seed key_decoder utf8 "\\xc3\\xa9\\xe2\\x96\\x88\\xf0\\x9f\\x98\\x80\\xc3a\\x01\\x1a a1${kd_tail}\\x01"

# --- the telnet layer: eight cut lengths, then a connection's bytes ---
seed telnet greeting '\x03\x01\x05\x02\x07\x01\x04\x09\xff\xfd\x01\xff\xfd\x03\xff\xfb\x03\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0ab\r\x00c'
seed telnet resize '\x01\x01\x01\x01\x02\x02\x03\x03\xff\xfa\x1f\x00\xff\xff\x01\x00\xff\xf0\xff\xfa\x1f\x00\x84\x00\x32\xff\xf0x\xff\xffy'
seed telnet refused '\x04\x04\x04\x04\x04\x04\x04\x04\xff\xfb\x18\xff\xfd\x18\xff\xfa\x18\x00xterm\xff\xf0\xff\xf1\xff\xfc\x1f\xff\xfe\x01\r\n'

# --- the string routines: texts as FuzzedDataProvider strings, then numbers ---
seed strings masks 'dd/mm/yyyy hh:II NNN\\ yy\\ xABxB|07hi|24|\\ \x05\x2a\x10\x00\x00\x00\x07\xe8\x03\x05\x00\x09\x00\x07\x00\x3b\x00\x3b'
# shellcheck disable=SC2016  # a literal "$": the hexadecimal prefix
seed strings numbers ' -2147483648\\ $FFFFFFFF\\ %%101 x1F &17 0x\\ \x20\x30\xff\xff\xff\x7f'
seed strings long '%s\\ aa\\ %s' "$(rep a 300)" "$(rep '|' 250)"

# --- the saver: source text, then one repeat byte ---
copy save "${texts[@]}"
seed save lines '|07hello|08 world\r\n\e[1;31mred\e[0mtext\nx \e[5Cy \e[0m z\r%0300d\r\r\n\n\e[1;31\x1aafter\x00' 0
seed save boundary 'a\r\nb\rc\nd%08187d\r\x07' 0

# --- the issue description: the built-in issue, the example, and broken forms of both ---
copy issue "$root"/content/issue.toml "$root"/examples/*/issue.toml
seed issue escapes '[logo]\nscreen = { block = "../x.ans", ascii = "/etc/passwd" }\n[help]\nscreen = "a\\\\b.ans"\n'
seed issue unknown '[issue]\nname = "x"\nnmae = 1\n[tracks]\nlist = [ { title = "t", module = "m.xm", size_kb = 1000 } ]\n'
seed issue syntax '[main_menu\nitems = [ { text = "e", opens = "exit" }\n'
# Characters beyond ASCII where toml++ 3.3 looks for white space (it cannot take them).
seed issue unicode_space '[\xcd\x93o[oee]ee]n%%'
seed issue date_string '[ndsue]\nname = 1979-05-27T07:32:00Z"\x01\x00\x007\\"\xc3\xa9"\n'
seed issue quotes '[issue]\nname = """a""""\n# \xc3\xa9\nb = "\\"\xc3\xa9"\n'

echo "corpus: $(find "$out" -type f | wc -l) seeds in $out"
