#!/usr/bin/env bash
# make_corpus.sh OUTDIR
#
# Builds the checking corpus: downloads, the checksum lists and clipboard
# texts that publishers and tools really write for them, and OUTDIR/cases.tsv,
# the manifest the C++ corpus test walks.  See README.md beside this script.
#
# Every list is written by the real tool that writes that format (the tools
# are the oracles); only the Windows formats, which no Linux tool writes, are
# printed byte for byte around digests that the Linux tools computed.  Where
# a format is coreutils' own, coreutils checks the list here before the case
# is recorded, so a mistake in this script fails the build instead of
# teaching the test a wrong verdict.
set -euo pipefail
export LC_ALL=C.UTF-8 TZ=UTC

die() { printf 'make_corpus: %s\n' "$*" >&2; exit 1; }

if [ $# -ne 1 ] || [ -z "$1" ]; then die "usage: make_corpus.sh OUTDIR"; fi

# ---------------------------------------------------------------- tools ----
# A missing tool must stop the build: skipping its cases would quietly shrink
# what the test proves.
need() { # need COMMAND DEBIAN-PACKAGE
    command -v "$1" >/dev/null 2>&1 ||
        die "'$1' not found: install the Debian package '$2' (apt-get install $2)"
}
for t in md5sum sha1sum sha224sum sha256sum sha384sum sha512sum b2sum cksum \
         od dd head cut tr wc stat realpath mktemp dirname; do
    need "$t" coreutils
done
need sed sed
need grep grep
need shasum perl
need openssl openssl
need 7zz 7zip
need rhash rhash
need hashdeep hashdeep
need gpg gpg
need gpg-agent gpg-agent
need gpgconf gpgconf
need iconv libc-bin
need python3 python3
# cksum -a and --untagged came with coreutils 9.0; bookworm has 9.1.
cksum --help 2>/dev/null | grep -q -- '--untagged' ||
    die "cksum has no -a/--untagged: coreutils 9.1 (Debian bookworm) or newer is needed"

# --------------------------------------------------------------- outdir ----
OUT=$(realpath -m -- "$1")
case $OUT in /|/bin|/boot|/dev|/etc|/home|/lib|/proc|/root|/sys|/tmp|/usr|/var|"$HOME")
    die "refusing to empty $OUT" ;;
esac
# Emptying OUTDIR is only safe when it is ours: an earlier corpus (it has a
# manifest) or an empty folder.
if [ -d "$OUT" ] && [ -n "$(ls -A -- "$OUT")" ] && [ ! -f "$OUT/cases.tsv" ]; then
    die "$OUT is not empty and holds no earlier corpus (no cases.tsv): refusing to empty it"
fi
rm -rf -- "$OUT"
mkdir -p -- "$OUT"
MANIFEST=$OUT/cases.tsv
: > "$MANIFEST"

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/qvcorpus.XXXXXX")
# gpg gets a throwaway home (short path: the agent's socket lives there), so
# the signing key is made for this run only and the user's keyring is never
# touched, nor created, by gpg --print-md.
export GNUPGHOME=$SCRATCH/g
mkdir -m 700 "$GNUPGHOME"
cleanup() {
    gpgconf --kill gpg-agent >/dev/null 2>&1 || true
    rm -rf -- "$SCRATCH"
}
trap cleanup EXIT

# -------------------------------------------------------------- helpers ----
CASE=
begin() { # begin CASE: a folder of its own for every case
    CASE=$1
    [[ $CASE =~ ^[a-z0-9_]+$ ]] || die "bad case name '$CASE'"
    [ ! -e "$OUT/$CASE" ] || die "case '$CASE' made twice"
    mkdir -p -- "$OUT/$CASE"
    cd -- "$OUT/$CASE"
}

bytes() { # bytes N SEED: N bytes that depend on SEED only, the same on every machine
    local key
    key=$(printf '%s' "$2" | md5sum | cut -c1-32)
    head -c "$1" /dev/zero |
        openssl enc -aes-128-ctr -K "$key" -iv 00000000000000000000000000000000 -nosalt
}

mk() { # mk NAME [SIZE]: a download (or another file of the release) in the case folder
    local name=$1 size=${2:-} seed="$CASE/$1" dir
    if [ -z "$size" ]; then
        size=$(printf '%s' "$seed" | cksum | cut -d' ' -f1)
        size=$(( 1024 + size % 49152 ))
    fi
    dir=$(dirname -- "$name")
    mkdir -p -- "$dir"
    bytes "$size" "$seed" > "$name"
}

flip() { # flip NAME: one bit of one byte changes, as a damaged download would
    local f=$1 off b
    off=$(( $(stat -c %s -- "$f") / 2 + 7 ))
    b=$(od -An -tu1 -j "$off" -N1 -- "$f" | tr -d ' \n')
    # shellcheck disable=SC2059 # the format is the octal escape of the new byte
    printf "\\$(printf '%03o' $(( b ^ 0x10 )))" | dd of="$f" bs=1 seek="$off" conv=notrunc status=none
}

rebuild() { # rebuild NAME: another build lands under the same name
    local f=$1 size
    size=$(stat -c %s -- "$f")
    bytes "$size" "$CASE/$f/another build" > "$f"
}

hex() { # hex ALGO FILE: the file's digest, lowercase, computed by the tool of that algorithm
    case $1 in
        md5|sha1|sha224|sha256|sha384|sha512) "$1sum" < "$2" | cut -d' ' -f1 ;;
        b2) b2sum < "$2" | cut -d' ' -f1 ;;
        sha3-256|sha3-512) openssl dgst "-$1" -r < "$2" | cut -d' ' -f1 ;;
        *) die "hex: unknown algorithm $1" ;;
    esac
}
upper() { tr 'a-f' 'A-F'; }

crlf() { sed 's/$/\r/'; }
# What PowerShell 5.1's Out-File and '>' write: UTF-16 LE, a byte order mark,
# CR LF ends.  glibc's iconv writes UTF-16 as LE with a BOM on this machine;
# the check keeps that promise honest.
utf16() {
    local tmp=$SCRATCH/utf16.$$
    iconv -f UTF-8 -t UTF-16 > "$tmp"
    [ "$(head -c 2 "$tmp" | od -An -tx1 | tr -d ' \n')" = fffe ] ||
        die "iconv -t UTF-16 did not write a little-endian BOM"
    cat "$tmp"
    rm -f "$tmp"
}

# coreutils prints a name that holds a newline escaped, with a leading
# backslash; either spelling is its verdict on that file.
cu_shown() {
    local n=$1
    n=${n//\\/\\\\}
    n=${n//$'\n'/\\n}
    printf '\\%s' "$n"
}
cu_ok() { # cu_ok "TOOL [OPTS]" LIST NAME: coreutils vouches for NAME through LIST
    local out
    # shellcheck disable=SC2086 # TOOL carries its options
    out=$($1 -c -- "$2" 2>&1) || die "$CASE: '$1 -c $2' failed: $out"
    grep -qxF -- "$3: OK" <<<"$out" || grep -qxF -- "$(cu_shown "$3"): OK" <<<"$out" ||
        die "$CASE: '$1 -c $2' said nothing good of $3: $out"
}
cu_bad() { # cu_bad "TOOL [OPTS]" LIST NAME: coreutils rejects NAME through LIST
    local out
    # shellcheck disable=SC2086
    if out=$($1 -c -- "$2" 2>&1); then die "$CASE: '$1 -c $2' still passes after the download changed"; fi
    grep -qxF -- "$3: FAILED" <<<"$out" || grep -qxF -- "$(cu_shown "$3"): FAILED" <<<"$out" ||
        die "$CASE: '$1 -c $2' did not reject $3: $out"
}

add() { # add MODE DOWNLOAD LIST EXPECTED ALGORITHM (paths inside the case folder)
    local mode=$1 dl=$2 list=$3 exp=$4 alg=$5
    case $mode in beside|given|clipboard) ;; *) die "$CASE: bad mode $mode" ;; esac
    case $exp in
        agrees|disagrees)
            case $alg in MD5|SHA-1|SHA-224|SHA-256|SHA-384|SHA-512|SHA3-256|SHA3-512|BLAKE2b) ;;
                *) die "$CASE: bad algorithm '$alg'" ;; esac ;;
        nothing) [ "$alg" = - ] || die "$CASE: 'nothing' takes '-' as algorithm" ;;
        *) die "$CASE: bad verdict $exp" ;;
    esac
    [ -f "$OUT/$CASE/$dl" ] || die "$CASE: no download $dl"
    [ -e "$OUT/$CASE/$list" ] || die "$CASE: no list $list"
    if [ "$mode" = beside ] && [ "$(dirname -- "$dl")" != "$(dirname -- "$list")" ]; then
        die "$CASE: a beside list must lie in the download's folder"
    fi
    case "$dl$list" in *$'\t'*|*$'\n'*) die "$CASE: a manifest path may hold no tab or newline" ;; esac
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$CASE" "$mode" "$CASE/$dl" "$CASE/$list" "$exp" "$alg" >> "$MANIFEST"
}
# Cases whose list rightly holds the file's own digest although the verdict
# is 'nothing' (the list contradicts itself); the final audit knows them.
CONFLICTS=()

# The signing key for the clear-signed lists: made now, gone with SCRATCH.
gpg --batch --quiet --pinentry-mode loopback --passphrase '' \
    --quick-gen-key 'Quorvel corpus signer <corpus-signer@quorvel.invalid>' ed25519 sign never \
    >/dev/null 2>&1 || die "gpg could not make the throwaway signing key"
clearsign() { # clearsign < TEXT > SIGNED, then the signature must verify
    gpg --batch --quiet --pinentry-mode loopback --passphrase '' --clearsign --digest-algo SHA256
}
gpg_verified() {
    gpg --batch --quiet --verify -- "$1" >/dev/null 2>&1 || die "$CASE: the signature on $1 does not verify"
}

# ===================================================== publishers' lists ====
# Each names its files the way the publisher does; the download is never the
# first entry, so a reader that stops at line one fails.

begin sha256sums_release
mk basalt-24.04-amd64.iso.zsync; mk basalt-24.04-arm64.iso; mk basalt-24.04-amd64.iso 204800; mk basalt-24.04-riscv64.iso
sha256sum basalt-24.04-amd64.iso.zsync basalt-24.04-arm64.iso basalt-24.04-amd64.iso basalt-24.04-riscv64.iso > SHA256SUMS
cu_ok sha256sum SHA256SUMS basalt-24.04-amd64.iso
add beside basalt-24.04-amd64.iso SHA256SUMS agrees SHA-256

begin sha256sums_release_bad
mk basalt-24.04-arm64.iso; mk basalt-24.04-amd64.iso; mk basalt-24.04-riscv64.iso
sha256sum basalt-24.04-arm64.iso basalt-24.04-amd64.iso basalt-24.04-riscv64.iso > SHA256SUMS
cu_ok sha256sum SHA256SUMS basalt-24.04-amd64.iso
flip basalt-24.04-amd64.iso
cu_bad sha256sum SHA256SUMS basalt-24.04-amd64.iso
add beside basalt-24.04-amd64.iso SHA256SUMS disagrees SHA-256

begin sha512sums_release
mk fernwood-0.9.1.tar.gz; mk fernwood-0.9.1.tar.xz; mk fernwood-0.9.1.zip
sha512sum fernwood-0.9.1.tar.gz fernwood-0.9.1.tar.xz fernwood-0.9.1.zip > SHA512SUMS
cu_ok sha512sum SHA512SUMS fernwood-0.9.1.tar.xz
add beside fernwood-0.9.1.tar.xz SHA512SUMS agrees SHA-512

begin sha512sums_bad
mk fernwood-0.9.1.tar.gz; mk fernwood-0.9.1.tar.xz
sha512sum fernwood-0.9.1.tar.gz fernwood-0.9.1.tar.xz > SHA512SUMS
cu_ok sha512sum SHA512SUMS fernwood-0.9.1.tar.xz
flip fernwood-0.9.1.tar.xz
cu_bad sha512sum SHA512SUMS fernwood-0.9.1.tar.xz
add beside fernwood-0.9.1.tar.xz SHA512SUMS disagrees SHA-512

begin md5sums_release
mk install/initrd.gz; mk install/vmlinuz; mk netboot.tar.gz
md5sum install/initrd.gz install/vmlinuz netboot.tar.gz > MD5SUMS
cu_ok md5sum MD5SUMS netboot.tar.gz
add beside netboot.tar.gz MD5SUMS agrees MD5

begin md5sums_bad
mk mini.iso; mk netboot.tar.gz
md5sum mini.iso netboot.tar.gz > MD5SUMS
cu_ok md5sum MD5SUMS netboot.tar.gz
flip netboot.tar.gz
cu_bad md5sum MD5SUMS netboot.tar.gz
add beside netboot.tar.gz MD5SUMS disagrees MD5

begin sha1sums_by_shasum
mk tidepool-3.1-src.tar.gz; mk tidepool-3.1-win64.zip
shasum tidepool-3.1-src.tar.gz tidepool-3.1-win64.zip > SHA1SUMS    # shasum's default is SHA-1
cu_ok sha1sum SHA1SUMS tidepool-3.1-win64.zip
add beside tidepool-3.1-win64.zip SHA1SUMS agrees SHA-1

begin sha256sums_txt
mk lumen-server_2.3.0_amd64.deb; mk lumen-server_2.3.0_arm64.deb
sha256sum lumen-server_2.3.0_amd64.deb lumen-server_2.3.0_arm64.deb > sha256sums.txt
cu_ok sha256sum sha256sums.txt lumen-server_2.3.0_arm64.deb
add beside lumen-server_2.3.0_arm64.deb sha256sums.txt agrees SHA-256

begin sha256sum_txt
mk lumen-server-2.3.0-x86_64.AppImage; mk lumen-server-2.3.0-aarch64.AppImage
sha256sum lumen-server-2.3.0-aarch64.AppImage lumen-server-2.3.0-x86_64.AppImage > sha256sum.txt
cu_ok sha256sum sha256sum.txt lumen-server-2.3.0-x86_64.AppImage
add beside lumen-server-2.3.0-x86_64.AppImage sha256sum.txt agrees SHA-256

begin shasums256_txt
mk marlin-v20.11.1-darwin-arm64.tar.gz; mk marlin-v20.11.1-linux-x64.tar.xz; mk marlin-v20.11.1-win-x64.zip; mk marlin-v20.11.1.tar.gz
shasum -a 256 marlin-v20.11.1-darwin-arm64.tar.gz marlin-v20.11.1-linux-x64.tar.xz marlin-v20.11.1-win-x64.zip marlin-v20.11.1.tar.gz > SHASUMS256.txt
cu_ok sha256sum SHASUMS256.txt marlin-v20.11.1-linux-x64.tar.xz
add beside marlin-v20.11.1-linux-x64.tar.xz SHASUMS256.txt agrees SHA-256

begin shasums256_txt_bad
mk marlin-v20.11.1-darwin-arm64.tar.gz; mk marlin-v20.11.1-linux-x64.tar.xz
shasum -a 256 marlin-v20.11.1-darwin-arm64.tar.gz marlin-v20.11.1-linux-x64.tar.xz > SHASUMS256.txt
cu_ok sha256sum SHASUMS256.txt marlin-v20.11.1-linux-x64.tar.xz
rebuild marlin-v20.11.1-linux-x64.tar.xz
cu_bad sha256sum SHASUMS256.txt marlin-v20.11.1-linux-x64.tar.xz
add beside marlin-v20.11.1-linux-x64.tar.xz SHASUMS256.txt disagrees SHA-256

begin name_checksums_txt
mk fernwood_0.9.1_darwin_arm64.tar.gz; mk fernwood_0.9.1_linux_amd64.tar.gz; mk fernwood_0.9.1_windows_amd64.zip
sha256sum fernwood_0.9.1_darwin_arm64.tar.gz fernwood_0.9.1_linux_amd64.tar.gz fernwood_0.9.1_windows_amd64.zip > fernwood_0.9.1_checksums.txt
cu_ok sha256sum fernwood_0.9.1_checksums.txt fernwood_0.9.1_linux_amd64.tar.gz
add beside fernwood_0.9.1_linux_amd64.tar.gz fernwood_0.9.1_checksums.txt agrees SHA-256

begin name_checksums_txt_bad
mk fernwood_0.9.1_darwin_arm64.tar.gz; mk fernwood_0.9.1_linux_amd64.tar.gz
sha256sum fernwood_0.9.1_darwin_arm64.tar.gz fernwood_0.9.1_linux_amd64.tar.gz > fernwood_0.9.1_checksums.txt
cu_ok sha256sum fernwood_0.9.1_checksums.txt fernwood_0.9.1_linux_amd64.tar.gz
flip fernwood_0.9.1_linux_amd64.tar.gz
cu_bad sha256sum fernwood_0.9.1_checksums.txt fernwood_0.9.1_linux_amd64.tar.gz
add beside fernwood_0.9.1_linux_amd64.tar.gz fernwood_0.9.1_checksums.txt disagrees SHA-256

begin checksums_txt
mk kestrel_1.0.0_Linux_x86_64.tar.gz; mk kestrel_1.0.0_Windows_x86_64.zip; mk kestrel_1.0.0_Darwin_all.tar.gz
sha256sum kestrel_1.0.0_Darwin_all.tar.gz kestrel_1.0.0_Linux_x86_64.tar.gz kestrel_1.0.0_Windows_x86_64.zip > checksums.txt
cu_ok sha256sum checksums.txt kestrel_1.0.0_Windows_x86_64.zip
add beside kestrel_1.0.0_Windows_x86_64.zip checksums.txt agrees SHA-256

begin name_sha256sums
mk quorvel_1.4.2_darwin_arm64.zip; mk quorvel_1.4.2_linux_amd64.zip; mk quorvel_1.4.2_windows_386.zip
sha256sum quorvel_1.4.2_darwin_arm64.zip quorvel_1.4.2_linux_amd64.zip quorvel_1.4.2_windows_386.zip > quorvel_1.4.2_SHA256SUMS
cu_ok sha256sum quorvel_1.4.2_SHA256SUMS quorvel_1.4.2_windows_386.zip
add beside quorvel_1.4.2_windows_386.zip quorvel_1.4.2_SHA256SUMS agrees SHA-256

begin name_sha256sums_bad
mk quorvel_1.4.2_darwin_arm64.zip; mk quorvel_1.4.2_linux_amd64.zip
sha256sum quorvel_1.4.2_darwin_arm64.zip quorvel_1.4.2_linux_amd64.zip > quorvel_1.4.2_SHA256SUMS
cu_ok sha256sum quorvel_1.4.2_SHA256SUMS quorvel_1.4.2_linux_amd64.zip
rebuild quorvel_1.4.2_linux_amd64.zip
cu_bad sha256sum quorvel_1.4.2_SHA256SUMS quorvel_1.4.2_linux_amd64.zip
add beside quorvel_1.4.2_linux_amd64.zip quorvel_1.4.2_SHA256SUMS disagrees SHA-256

begin checksum_sha256_dash_name
mk basalt-14.1-RELEASE-amd64-bootonly.iso; mk basalt-14.1-RELEASE-amd64-disc1.iso; mk basalt-14.1-RELEASE-amd64-memstick.img
sha256sum --tag basalt-14.1-RELEASE-amd64-bootonly.iso basalt-14.1-RELEASE-amd64-disc1.iso basalt-14.1-RELEASE-amd64-memstick.img > CHECKSUM.SHA256-basalt-14.1-RELEASE-amd64
cu_ok sha256sum CHECKSUM.SHA256-basalt-14.1-RELEASE-amd64 basalt-14.1-RELEASE-amd64-disc1.iso
add beside basalt-14.1-RELEASE-amd64-disc1.iso CHECKSUM.SHA256-basalt-14.1-RELEASE-amd64 agrees SHA-256

begin checksum_sha256_dash_name_bad
mk basalt-14.1-RELEASE-amd64-bootonly.iso; mk basalt-14.1-RELEASE-amd64-disc1.iso
sha256sum --tag basalt-14.1-RELEASE-amd64-bootonly.iso basalt-14.1-RELEASE-amd64-disc1.iso > CHECKSUM.SHA256-basalt-14.1-RELEASE-amd64
cu_ok sha256sum CHECKSUM.SHA256-basalt-14.1-RELEASE-amd64 basalt-14.1-RELEASE-amd64-disc1.iso
flip basalt-14.1-RELEASE-amd64-disc1.iso
cu_bad sha256sum CHECKSUM.SHA256-basalt-14.1-RELEASE-amd64 basalt-14.1-RELEASE-amd64-disc1.iso
add beside basalt-14.1-RELEASE-amd64-disc1.iso CHECKSUM.SHA256-basalt-14.1-RELEASE-amd64 disagrees SHA-256

begin sha256_file_bsd_tags
mk base75.tgz; mk bsd.rd; mk install75.img
cksum -a sha256 base75.tgz bsd.rd install75.img > SHA256     # cksum -a writes BSD tag lines by default
cu_ok cksum SHA256 install75.img
add beside install75.img SHA256 agrees SHA-256

begin name_dot_sha256sum
mk heron-os-2024.2-installer.img.xz
sha256sum heron-os-2024.2-installer.img.xz > heron-os-2024.2-installer.img.xz.SHA256SUM
cu_ok sha256sum heron-os-2024.2-installer.img.xz.SHA256SUM heron-os-2024.2-installer.img.xz
add beside heron-os-2024.2-installer.img.xz heron-os-2024.2-installer.img.xz.SHA256SUM agrees SHA-256

# A CHECKSUM file as distributions sign it: a size comment, BSD tag lines,
# the whole clear-signed.
begin name_dot_checksum_signed
mk basalt-live-x86_64-40-1.14.iso 150000
{ printf '# %s: %s bytes\n' basalt-live-x86_64-40-1.14.iso "$(stat -c %s basalt-live-x86_64-40-1.14.iso)"
  sha256sum --tag basalt-live-x86_64-40-1.14.iso; } | clearsign > basalt-live-x86_64-40-1.14.iso.CHECKSUM
gpg_verified basalt-live-x86_64-40-1.14.iso.CHECKSUM
cu_ok sha256sum basalt-live-x86_64-40-1.14.iso.CHECKSUM basalt-live-x86_64-40-1.14.iso
add beside basalt-live-x86_64-40-1.14.iso basalt-live-x86_64-40-1.14.iso.CHECKSUM agrees SHA-256

# A DIGESTS file: for each file a "# BLAKE2B HASH" section and a
# "# SHA512 HASH" section, both 128 hex digits, so only the headings tell
# one from the other.  Each section is checked by its own tool before they
# are joined.
digests_for() { # digests_for FILE...
    local f
    for f in "$@"; do
        b2sum "$f" > "$SCRATCH/b2"; cu_ok b2sum "$SCRATCH/b2" "$f"
        sha512sum "$f" > "$SCRATCH/s512"; cu_ok sha512sum "$SCRATCH/s512" "$f"
        printf '# BLAKE2B HASH\n'; cat "$SCRATCH/b2"
        printf '# SHA512 HASH\n'; cat "$SCRATCH/s512"
    done
}
begin name_dot_digests
mk stage3-amd64-openrc-20240505T170430Z.tar.xz 180000; mk stage3-amd64-openrc-20240505T170430Z.tar.xz.CONTENTS.gz
digests_for stage3-amd64-openrc-20240505T170430Z.tar.xz stage3-amd64-openrc-20240505T170430Z.tar.xz.CONTENTS.gz \
    > stage3-amd64-openrc-20240505T170430Z.tar.xz.DIGESTS
# Both sections match; BLAKE2b is the one the list gives first.
add beside stage3-amd64-openrc-20240505T170430Z.tar.xz stage3-amd64-openrc-20240505T170430Z.tar.xz.DIGESTS agrees BLAKE2b

begin name_dot_digests_bad
mk stage3-amd64-openrc-20240505T170430Z.tar.xz
digests_for stage3-amd64-openrc-20240505T170430Z.tar.xz > stage3-amd64-openrc-20240505T170430Z.tar.xz.DIGESTS
flip stage3-amd64-openrc-20240505T170430Z.tar.xz
grep -v '^#' stage3-amd64-openrc-20240505T170430Z.tar.xz.DIGESTS | head -n1 > "$SCRATCH/b2"
cu_bad b2sum "$SCRATCH/b2" stage3-amd64-openrc-20240505T170430Z.tar.xz
add beside stage3-amd64-openrc-20240505T170430Z.tar.xz stage3-amd64-openrc-20240505T170430Z.tar.xz.DIGESTS disagrees BLAKE2b

begin name_dot_digest
mk heron-os-2024.2-rpi4.img.xz
cksum -a sha512 heron-os-2024.2-rpi4.img.xz > heron-os-2024.2-rpi4.img.xz.DIGEST
cu_ok cksum heron-os-2024.2-rpi4.img.xz.DIGEST heron-os-2024.2-rpi4.img.xz
add beside heron-os-2024.2-rpi4.img.xz heron-os-2024.2-rpi4.img.xz.DIGEST agrees SHA-512

begin name_sha512sum_txt
mk lumen-server-2.3.0-win64.zip
sha512sum lumen-server-2.3.0-win64.zip > lumen-server-2.3.0-win64-SHA512SUM.txt
cu_ok sha512sum lumen-server-2.3.0-win64-SHA512SUM.txt lumen-server-2.3.0-win64.zip
add beside lumen-server-2.3.0-win64.zip lumen-server-2.3.0-win64-SHA512SUM.txt agrees SHA-512

begin b2sums_txt
mk basalt-2024.06.01-x86_64.iso; mk basalt-bootstrap-2024.06.01-x86_64.tar.zst
b2sum basalt-bootstrap-2024.06.01-x86_64.tar.zst basalt-2024.06.01-x86_64.iso > b2sums.txt
cu_ok b2sum b2sums.txt basalt-2024.06.01-x86_64.iso
add beside basalt-2024.06.01-x86_64.iso b2sums.txt agrees BLAKE2b

begin b2sums_txt_bad
mk basalt-2024.06.01-x86_64.iso; mk basalt-bootstrap-2024.06.01-x86_64.tar.zst
b2sum basalt-bootstrap-2024.06.01-x86_64.tar.zst basalt-2024.06.01-x86_64.iso > b2sums.txt
cu_ok b2sum b2sums.txt basalt-2024.06.01-x86_64.iso
flip basalt-2024.06.01-x86_64.iso
cu_bad b2sum b2sums.txt basalt-2024.06.01-x86_64.iso
add beside basalt-2024.06.01-x86_64.iso b2sums.txt disagrees BLAKE2b

begin b2sums_txt_tagged
mk basalt-2024.06.01-x86_64.iso; mk basalt-bootstrap-2024.06.01-x86_64.tar.zst
b2sum --tag basalt-bootstrap-2024.06.01-x86_64.tar.zst basalt-2024.06.01-x86_64.iso > b2sums.txt
cu_ok b2sum b2sums.txt basalt-2024.06.01-x86_64.iso
add beside basalt-2024.06.01-x86_64.iso b2sums.txt agrees BLAKE2b

# NAME.sha256 that holds only the digest and a newline: no name, no label.
begin name_sha256_bare
mk tidepool-setup-3.1.exe
sha256sum tidepool-setup-3.1.exe > "$SCRATCH/l"; cu_ok sha256sum "$SCRATCH/l" tidepool-setup-3.1.exe
cut -d' ' -f1 "$SCRATCH/l" > tidepool-setup-3.1.exe.sha256
add beside tidepool-setup-3.1.exe tidepool-setup-3.1.exe.sha256 agrees SHA-256

begin name_sha256_bare_bad
mk tidepool-setup-3.1.exe
sha256sum tidepool-setup-3.1.exe | cut -d' ' -f1 > tidepool-setup-3.1.exe.sha256
flip tidepool-setup-3.1.exe
add beside tidepool-setup-3.1.exe tidepool-setup-3.1.exe.sha256 disagrees SHA-256

begin name_sha3_256
mk wren-7.2.0-linux-x86_64.tar.zst
rhash --sha3-256 wren-7.2.0-linux-x86_64.tar.zst > wren-7.2.0-linux-x86_64.tar.zst.sha3-256
[ "$(cut -d' ' -f1 wren-7.2.0-linux-x86_64.tar.zst.sha3-256)" = "$(hex sha3-256 wren-7.2.0-linux-x86_64.tar.zst)" ] ||
    die "$CASE: rhash and openssl disagree on SHA3-256"
add beside wren-7.2.0-linux-x86_64.tar.zst wren-7.2.0-linux-x86_64.tar.zst.sha3-256 agrees SHA3-256

begin name_sha3_256_bad
mk wren-7.2.0-linux-x86_64.tar.zst
rhash --sha3-256 wren-7.2.0-linux-x86_64.tar.zst > wren-7.2.0-linux-x86_64.tar.zst.sha3-256
flip wren-7.2.0-linux-x86_64.tar.zst
add beside wren-7.2.0-linux-x86_64.tar.zst wren-7.2.0-linux-x86_64.tar.zst.sha3-256 disagrees SHA3-256

# Lists as a browser saves them: ".txt" appended to the publisher's name.
begin sha256sums_saved_as_txt
mk basalt-24.04-amd64.iso; mk basalt-24.04-arm64.iso
sha256sum basalt-24.04-amd64.iso basalt-24.04-arm64.iso > SHA256SUMS.txt
cu_ok sha256sum SHA256SUMS.txt basalt-24.04-arm64.iso
add beside basalt-24.04-arm64.iso SHA256SUMS.txt agrees SHA-256

begin name_sha256_saved_as_txt
mk tidepool-setup-3.1.exe
sha256sum tidepool-setup-3.1.exe > tidepool-setup-3.1.exe.sha256.txt
cu_ok sha256sum tidepool-setup-3.1.exe.sha256.txt tidepool-setup-3.1.exe
add beside tidepool-setup-3.1.exe tidepool-setup-3.1.exe.sha256.txt agrees SHA-256

# ============================================================ line forms ====

begin binary_marker
mk quorvel-1.4.2-win64.msi; mk quorvel-1.4.2-win64.zip
sha256sum -b quorvel-1.4.2-win64.msi quorvel-1.4.2-win64.zip > SHA256SUMS      # "HEX *NAME"
cu_ok sha256sum SHA256SUMS quorvel-1.4.2-win64.zip
add beside quorvel-1.4.2-win64.zip SHA256SUMS agrees SHA-256

# A tab where sha256sum writes two spaces, as some release scripts do.
begin tab_separator
mk wren-7.2.0.tar.gz; mk wren-7.2.0.zip
sha256sum wren-7.2.0.tar.gz wren-7.2.0.zip | sed 's/  /\t/' > SHA256SUMS
cu_ok sha256sum SHA256SUMS wren-7.2.0.zip
add beside wren-7.2.0.zip SHA256SUMS agrees SHA-256

# Trailing spaces left by an editor.  coreutils would take them into
# the name, so the list is checked before they are added.
begin trailing_spaces
mk wren-7.2.0.tar.gz; mk wren-7.2.0.zip
sha256sum wren-7.2.0.tar.gz wren-7.2.0.zip > "$SCRATCH/l"
cu_ok sha256sum "$SCRATCH/l" wren-7.2.0.tar.gz
sed 's/$/   /' "$SCRATCH/l" > SHA256SUMS
add beside wren-7.2.0.tar.gz SHA256SUMS agrees SHA-256

begin crlf_ends
mk kestrel-1.0.0-win-x64.zip; mk kestrel-1.0.0-win-arm64.zip
sha256sum kestrel-1.0.0-win-arm64.zip kestrel-1.0.0-win-x64.zip | crlf > SHA256SUMS
cu_ok sha256sum SHA256SUMS kestrel-1.0.0-win-x64.zip
add beside kestrel-1.0.0-win-x64.zip SHA256SUMS agrees SHA-256

begin crlf_ends_bad
mk kestrel-1.0.0-win-x64.zip; mk kestrel-1.0.0-win-arm64.zip
sha256sum kestrel-1.0.0-win-arm64.zip kestrel-1.0.0-win-x64.zip | crlf > SHA256SUMS
cu_ok sha256sum SHA256SUMS kestrel-1.0.0-win-x64.zip
flip kestrel-1.0.0-win-x64.zip
cu_bad sha256sum SHA256SUMS kestrel-1.0.0-win-x64.zip
add beside kestrel-1.0.0-win-x64.zip SHA256SUMS disagrees SHA-256

# sha256sum's output saved by PowerShell 5.1 ('>' or Out-File): UTF-16 LE,
# BOM, CR LF.  coreutils checks the text before and after the round trip.
begin utf16_bom
mk kestrel-1.0.0-win-x64.zip; mk kestrel-1.0.0-win-arm64.zip
sha256sum kestrel-1.0.0-win-arm64.zip kestrel-1.0.0-win-x64.zip > "$SCRATCH/l"
cu_ok sha256sum "$SCRATCH/l" kestrel-1.0.0-win-x64.zip
crlf < "$SCRATCH/l" | utf16 > SHA256SUMS
iconv -f UTF-16 -t UTF-8 SHA256SUMS > "$SCRATCH/l8"; cu_ok sha256sum "$SCRATCH/l8" kestrel-1.0.0-win-x64.zip
add beside kestrel-1.0.0-win-x64.zip SHA256SUMS agrees SHA-256

begin utf16_bom_bad
mk kestrel-1.0.0-win-x64.zip; mk kestrel-1.0.0-win-arm64.zip
sha256sum kestrel-1.0.0-win-arm64.zip kestrel-1.0.0-win-x64.zip | crlf | utf16 > SHA256SUMS
iconv -f UTF-16 -t UTF-8 SHA256SUMS > "$SCRATCH/l8"; cu_ok sha256sum "$SCRATCH/l8" kestrel-1.0.0-win-x64.zip
flip kestrel-1.0.0-win-x64.zip
cu_bad sha256sum "$SCRATCH/l8" kestrel-1.0.0-win-x64.zip
add beside kestrel-1.0.0-win-x64.zip SHA256SUMS disagrees SHA-256

# NUL-ended lines (sha256sum -z).  coreutils will not check -z lists, so the
# same lines are checked with newlines.
begin nul_ended
mk heron-os-2024.2-installer.img.xz; mk heron-os-2024.2-rpi4.img.xz
sha256sum -z heron-os-2024.2-installer.img.xz heron-os-2024.2-rpi4.img.xz > SHA256SUMS
tr '\0' '\n' < SHA256SUMS > "$SCRATCH/l"; cu_ok sha256sum "$SCRATCH/l" heron-os-2024.2-rpi4.img.xz
add beside heron-os-2024.2-rpi4.img.xz SHA256SUMS agrees SHA-256

# Names that coreutils escapes: a backslash in the download's name makes it
# write "\HEX  name\\with"; a neighbour's newline makes "\HEX  a\nb".
begin escaped_names
NL_NAME=$'release notes\nfinal.txt'
mk 'scan\2024-06.pdf'; mk "$NL_NAME" 2048
sha256sum "$NL_NAME" 'scan\2024-06.pdf' > SHA256SUMS
grep -q '^\\.*  scan\\\\2024-06\.pdf$' SHA256SUMS || die "$CASE: sha256sum did not escape the backslash"
cu_ok sha256sum SHA256SUMS 'scan\2024-06.pdf'
cu_ok sha256sum SHA256SUMS "$NL_NAME"
add beside 'scan\2024-06.pdf' SHA256SUMS agrees SHA-256

begin escaped_names_bad
mk 'scan\2024-06.pdf'
sha256sum 'scan\2024-06.pdf' > SHA256SUMS
cu_ok sha256sum SHA256SUMS 'scan\2024-06.pdf'
flip 'scan\2024-06.pdf'
cu_bad sha256sum SHA256SUMS 'scan\2024-06.pdf'
add beside 'scan\2024-06.pdf' SHA256SUMS disagrees SHA-256

# A list written on a system that stores names decomposed (NFD) read where
# they are composed (NFC), and the reverse: the tool writes the list, then
# the file is renamed to the other form of the same name.
norm() { python3 -c 'import sys, unicodedata; sys.stdout.write(unicodedata.normalize(sys.argv[1], sys.argv[2]))' "$@"; }
ACCENTED=$(python3 -c 'import sys; sys.stdout.write("cr\u00e8me-br\u00fbl\u00e9e-r\u00e9sum\u00e9-1.0.zip")')
NFC_NAME=$(norm NFC "$ACCENTED"); NFD_NAME=$(norm NFD "$ACCENTED")
[ "$NFC_NAME" != "$NFD_NAME" ] || die "NFC and NFD names came out the same"

begin nfd_list_nfc_file
mk "$NFD_NAME"
sha256sum "$NFD_NAME" > SHA256SUMS
cu_ok sha256sum SHA256SUMS "$NFD_NAME"
mv -- "$NFD_NAME" "$NFC_NAME"
add beside "$NFC_NAME" SHA256SUMS agrees SHA-256

begin nfc_list_nfd_file
mk "$NFC_NAME"
sha256sum "$NFC_NAME" > SHA256SUMS
cu_ok sha256sum SHA256SUMS "$NFC_NAME"
mv -- "$NFC_NAME" "$NFD_NAME"
add beside "$NFD_NAME" SHA256SUMS agrees SHA-256

begin shasum_binary
mk wren-7.2.0.tar.gz; mk wren-7.2.0.zip
shasum -a 256 -b wren-7.2.0.zip wren-7.2.0.tar.gz > SHA256SUMS
cu_ok sha256sum SHA256SUMS wren-7.2.0.tar.gz
add beside wren-7.2.0.tar.gz SHA256SUMS agrees SHA-256

begin shasum_binary_bad
mk wren-7.2.0.tar.gz; mk wren-7.2.0.zip
shasum -a 256 -b wren-7.2.0.zip wren-7.2.0.tar.gz > SHA256SUMS
cu_ok sha256sum SHA256SUMS wren-7.2.0.tar.gz
flip wren-7.2.0.tar.gz
cu_bad sha256sum SHA256SUMS wren-7.2.0.tar.gz
add beside wren-7.2.0.tar.gz SHA256SUMS disagrees SHA-256

begin clearsigned_sha256sums
mk basalt-24.04-amd64.iso; mk basalt-24.04-arm64.iso; mk basalt-24.04-riscv64.iso
sha256sum basalt-24.04-amd64.iso basalt-24.04-arm64.iso basalt-24.04-riscv64.iso | clearsign > SHA256SUMS
gpg_verified SHA256SUMS
cu_ok sha256sum SHA256SUMS basalt-24.04-arm64.iso
add beside basalt-24.04-arm64.iso SHA256SUMS agrees SHA-256

begin clearsigned_sha256sums_bad
mk basalt-24.04-amd64.iso; mk basalt-24.04-arm64.iso
sha256sum basalt-24.04-amd64.iso basalt-24.04-arm64.iso | clearsign > SHA256SUMS
gpg_verified SHA256SUMS
cu_ok sha256sum SHA256SUMS basalt-24.04-arm64.iso
flip basalt-24.04-arm64.iso
cu_bad sha256sum SHA256SUMS basalt-24.04-arm64.iso
add beside basalt-24.04-arm64.iso SHA256SUMS disagrees SHA-256

# OpenSSL 3 labels the digest "SHA2-256"; OpenSSL 1.1 wrote "SHA256".
begin openssl_sha2_256
mk marlin-v20.11.1-win-x64.zip
openssl dgst -sha256 marlin-v20.11.1-win-x64.zip > marlin-v20.11.1-win-x64.zip.sha256
grep -q '^SHA2-256(marlin-v20.11.1-win-x64.zip)= [0-9a-f]\{64\}$' marlin-v20.11.1-win-x64.zip.sha256 ||
    die "$CASE: openssl dgst no longer writes the OpenSSL 3 form"
add beside marlin-v20.11.1-win-x64.zip marlin-v20.11.1-win-x64.zip.sha256 agrees SHA-256

begin openssl_sha256_legacy
mk marlin-v20.11.1-win-x64.zip
printf 'SHA256(%s)= %s\n' marlin-v20.11.1-win-x64.zip "$(openssl dgst -sha256 -r marlin-v20.11.1-win-x64.zip | cut -d' ' -f1)" \
    > marlin-v20.11.1-win-x64.zip.sha256
add beside marlin-v20.11.1-win-x64.zip marlin-v20.11.1-win-x64.zip.sha256 agrees SHA-256

begin openssl_reversed
mk marlin-v20.11.1-win-x64.zip
openssl dgst -sha256 -r marlin-v20.11.1-win-x64.zip > marlin-v20.11.1-win-x64.zip.sha256     # "HEX *NAME"
cu_ok sha256sum marlin-v20.11.1-win-x64.zip.sha256 marlin-v20.11.1-win-x64.zip
add beside marlin-v20.11.1-win-x64.zip marlin-v20.11.1-win-x64.zip.sha256 agrees SHA-256

begin openssl_sha2_256_bad
mk marlin-v20.11.1-win-x64.zip
openssl dgst -sha256 marlin-v20.11.1-win-x64.zip > marlin-v20.11.1-win-x64.zip.sha256
flip marlin-v20.11.1-win-x64.zip
add beside marlin-v20.11.1-win-x64.zip marlin-v20.11.1-win-x64.zip.sha256 disagrees SHA-256

begin openssl_blake2b
mk marlin-v20.11.1-linux-x64.tar.xz
openssl dgst -blake2b512 marlin-v20.11.1-linux-x64.tar.xz > digest.txt
add given marlin-v20.11.1-linux-x64.tar.xz digest.txt agrees BLAKE2b

begin openssl_sha3_512
mk marlin-v20.11.1-linux-x64.tar.xz
openssl dgst -sha3-512 marlin-v20.11.1-linux-x64.tar.xz > digest.txt
add given marlin-v20.11.1-linux-x64.tar.xz digest.txt agrees SHA3-512

begin cksum_sha384_tagged
mk heron-os-2024.2-rpi4.img.xz
cksum -a sha384 heron-os-2024.2-rpi4.img.xz > hashes.txt
cu_ok cksum hashes.txt heron-os-2024.2-rpi4.img.xz
add given heron-os-2024.2-rpi4.img.xz hashes.txt agrees SHA-384

begin cksum_sha224_untagged
mk heron-os-2024.2-rpi4.img.xz
cksum -a sha224 --untagged heron-os-2024.2-rpi4.img.xz > hashes.txt
cu_ok "cksum -a sha224" hashes.txt heron-os-2024.2-rpi4.img.xz
add given heron-os-2024.2-rpi4.img.xz hashes.txt agrees SHA-224

# The same base name under two folders of one list: only the entry with the
# download's own folder speaks for it.  The user gives the list, which lies
# above the download's folder.
same_name_release() {
    mk linux-amd64/kestrel; mk darwin-arm64/kestrel; mk windows-amd64/kestrel.exe
    sha256sum darwin-arm64/kestrel linux-amd64/kestrel windows-amd64/kestrel.exe > SHA256SUMS
    cu_ok sha256sum SHA256SUMS linux-amd64/kestrel
    cu_ok sha256sum SHA256SUMS darwin-arm64/kestrel
}
begin same_name_two_folders
same_name_release
add given linux-amd64/kestrel SHA256SUMS agrees SHA-256

begin same_name_two_folders_bad
same_name_release
flip linux-amd64/kestrel
cu_bad sha256sum SHA256SUMS linux-amd64/kestrel
add given linux-amd64/kestrel SHA256SUMS disagrees SHA-256

# hashdeep's audit file: a CSV of size, digest, name under a "%%%%" header.
begin hashdeep_sha256
mk wren-7.2.0.tar.gz; mk wren-7.2.0.zip
hashdeep -j0 -c sha256 -l wren-7.2.0.tar.gz wren-7.2.0.zip > wren-7.2.0.hashdeep.txt
grep -qF "$(hex sha256 wren-7.2.0.zip),wren-7.2.0.zip" wren-7.2.0.hashdeep.txt || die "$CASE: hashdeep wrote another digest"
add given wren-7.2.0.zip wren-7.2.0.hashdeep.txt agrees SHA-256

begin hashdeep_sha256_bad
mk wren-7.2.0.tar.gz; mk wren-7.2.0.zip
hashdeep -j0 -c sha256 -l wren-7.2.0.tar.gz wren-7.2.0.zip > wren-7.2.0.hashdeep.txt
flip wren-7.2.0.zip
add given wren-7.2.0.zip wren-7.2.0.hashdeep.txt disagrees SHA-256

begin rhash_sha256
mk tidepool-3.1-src.tar.gz
rhash --sha256 tidepool-3.1-src.tar.gz > tidepool-3.1-src.tar.gz.sha256
cu_ok sha256sum tidepool-3.1-src.tar.gz.sha256 tidepool-3.1-src.tar.gz
add beside tidepool-3.1-src.tar.gz tidepool-3.1-src.tar.gz.sha256 agrees SHA-256

begin rhash_bsd
mk tidepool-3.1-src.tar.gz; mk tidepool-3.1-win64.zip
rhash --bsd --sha256 tidepool-3.1-src.tar.gz tidepool-3.1-win64.zip > checksums.bsd
cu_ok sha256sum checksums.bsd tidepool-3.1-win64.zip
add given tidepool-3.1-win64.zip checksums.bsd agrees SHA-256

begin rhash_bsd_bad
mk tidepool-3.1-src.tar.gz; mk tidepool-3.1-win64.zip
rhash --bsd --sha256 tidepool-3.1-src.tar.gz tidepool-3.1-win64.zip > checksums.bsd
cu_ok sha256sum checksums.bsd tidepool-3.1-win64.zip
flip tidepool-3.1-win64.zip
cu_bad sha256sum checksums.bsd tidepool-3.1-win64.zip
add given tidepool-3.1-win64.zip checksums.bsd disagrees SHA-256

# An SFV file holds CRC32 only: nothing a cryptographic check can stand on.
begin rhash_sfv_crc32
mk tidepool-3.1-src.tar.gz; mk tidepool-3.1-win64.zip
rhash --sfv tidepool-3.1-src.tar.gz tidepool-3.1-win64.zip > tidepool-3.1.sfv
add given tidepool-3.1-win64.zip tidepool-3.1.sfv nothing -

# 7-Zip's hash table, with its totals line and "for data" summary.
begin sevenzip_sha256
mk lumen-server-2.3.0-win64.zip; mk lumen-server-2.3.0-win64.msi
7zz h -scrcSHA256 lumen-server-2.3.0-win64.msi lumen-server-2.3.0-win64.zip > 7zip-sha256.txt
grep -q "^$(hex sha256 lumen-server-2.3.0-win64.zip) .*  lumen-server-2.3.0-win64.zip$" 7zip-sha256.txt ||
    die "$CASE: 7zz wrote another digest"
add given lumen-server-2.3.0-win64.zip 7zip-sha256.txt agrees SHA-256

begin sevenzip_sha256_bad
mk lumen-server-2.3.0-win64.zip; mk lumen-server-2.3.0-win64.msi
7zz h -scrcSHA256 lumen-server-2.3.0-win64.msi lumen-server-2.3.0-win64.zip > 7zip-sha256.txt
flip lumen-server-2.3.0-win64.zip
add given lumen-server-2.3.0-win64.zip 7zip-sha256.txt disagrees SHA-256

begin sevenzip_crc32
mk lumen-server-2.3.0-win64.zip
7zz h lumen-server-2.3.0-win64.zip > 7zip-crc32.txt       # 7zz h defaults to CRC32
add given lumen-server-2.3.0-win64.zip 7zip-crc32.txt nothing -

# gpg --print-md: uppercase groups of 8 digits; the groups run onto a second
# line, indented under the first, or all start on the line after a long name.
begin gpg_print_md_two_lines
mk basalt-24.04.1-desktop-amd64.iso
gpg --print-md SHA256 basalt-24.04.1-desktop-amd64.iso > digest.txt
[ "$(wc -l < digest.txt)" -eq 2 ] || die "$CASE: gpg wrote the digest on one line"
add given basalt-24.04.1-desktop-amd64.iso digest.txt agrees SHA-256

begin gpg_print_md_long_name
mk basalt-24.04.1-desktop-amd64-with-proprietary-drivers.iso
gpg --print-md SHA256 basalt-24.04.1-desktop-amd64-with-proprietary-drivers.iso > digest.txt
[ "$(wc -l < digest.txt)" -eq 2 ] || die "$CASE: gpg wrote the digest on one line"
add given basalt-24.04.1-desktop-amd64-with-proprietary-drivers.iso digest.txt agrees SHA-256

begin gpg_print_md_bad
mk basalt-24.04.1-desktop-amd64.iso
gpg --print-md SHA256 basalt-24.04.1-desktop-amd64.iso > digest.txt
flip basalt-24.04.1-desktop-amd64.iso
add given basalt-24.04.1-desktop-amd64.iso digest.txt disagrees SHA-256

# ====================================== Windows tools (printed as they do) ==
# No Linux tool writes these; the bytes are what the Windows tool prints, CR
# LF and all, around digests computed by the Linux tools above.
certutil_text() { # certutil_text ALGO-LABEL NAME HEX: Windows 10 and later
    printf '%s hash of %s:\r\n%s\r\nCertUtil: -hashfile command completed successfully.\r\n' "$1" "$2" "$3"
}
certutil_old_text() { # Windows 7 and 8: "of file", the digest in spaced pairs
    printf '%s hash of file %s:\r\n%s\r\nCertUtil: -hashfile command completed successfully.\r\n' \
        "$1" "$2" "$(printf '%s' "$3" | sed 's/../& /g; s/ $//')"
}
# Get-FileHash as Format-Table prints it: a blank line, the headings, the
# dashes, the row (Algorithm padded to 16, Hash to 71 columns), two blank
# lines.  The Path is kept short enough that a 120-column console does not
# cut it with "..." (and a 128-digit SHA-512 would be cut, so the table is
# only used for shorter digests).
filehash_table() { # filehash_table ALGO-LABEL HEX-UPPER PATH
    [ $(( 16 + 71 + ${#3} )) -le 120 ] || die "$CASE: Get-FileHash would cut the path $3 short"
    printf '\r\n%-16s%-71s%s\r\n' Algorithm Hash Path
    printf '%-16s%-71s%s\r\n' --------- ---- ----
    printf '%-16s%-71s%s\r\n' "$1" "$2" "$3"
    printf '\r\n\r\n'
}

begin certutil_win10
mk tidepool-3.1-win64.zip
certutil_text SHA256 tidepool-3.1-win64.zip "$(hex sha256 tidepool-3.1-win64.zip)" > tidepool-3.1-win64.zip.sha256.txt
add beside tidepool-3.1-win64.zip tidepool-3.1-win64.zip.sha256.txt agrees SHA-256

begin certutil_old_spaced_sha1
mk tidepool-3.1-win64.zip
certutil_old_text SHA1 tidepool-3.1-win64.zip "$(hex sha1 tidepool-3.1-win64.zip)" > certutil.txt
add given tidepool-3.1-win64.zip certutil.txt agrees SHA-1

begin certutil_bad
mk tidepool-3.1-win64.zip
certutil_text SHA256 tidepool-3.1-win64.zip "$(hex sha256 tidepool-3.1-win64.zip)" > certutil.txt
flip tidepool-3.1-win64.zip
add given tidepool-3.1-win64.zip certutil.txt disagrees SHA-256

# Get-FileHash | Out-File NAME.sha256 in PowerShell 5.1: the table in UTF-16.
begin get_filehash_utf16
mk tidepool-3.1-win64.zip
filehash_table SHA256 "$(hex sha256 tidepool-3.1-win64.zip | upper)" 'C:\dl\tidepool-3.1-win64.zip' | utf16 \
    > tidepool-3.1-win64.zip.sha256
add beside tidepool-3.1-win64.zip tidepool-3.1-win64.zip.sha256 agrees SHA-256

# PowerShell 7 writes UTF-8 without a BOM.
begin get_filehash_utf8
mk kestrel-1.0.0-win-x64.zip
filehash_table SHA256 "$(hex sha256 kestrel-1.0.0-win-x64.zip | upper)" 'C:\dl\kestrel-1.0.0-win-x64.zip' > filehash.txt
add given kestrel-1.0.0-win-x64.zip filehash.txt agrees SHA-256

begin get_filehash_bad
mk kestrel-1.0.0-win-x64.zip
filehash_table SHA256 "$(hex sha256 kestrel-1.0.0-win-x64.zip | upper)" 'C:\dl\kestrel-1.0.0-win-x64.zip' > filehash.txt
rebuild kestrel-1.0.0-win-x64.zip
add given kestrel-1.0.0-win-x64.zip filehash.txt disagrees SHA-256

# ================================================ length-ambiguous digests ==
# 128 digits with no label could be SHA-512, SHA3-512 or BLAKE2b-512; 64
# could be SHA-256 or SHA3-256.  Only trying each tells.
begin blake2b_unlabeled_hash_file
mk heron-os-2024.2-installer.img.xz
b2sum heron-os-2024.2-installer.img.xz | cut -d' ' -f1 > heron-os-2024.2-installer.img.xz.hash
add given heron-os-2024.2-installer.img.xz heron-os-2024.2-installer.img.xz.hash agrees BLAKE2b

begin blake2b_unlabeled_hash_file_bad
mk heron-os-2024.2-installer.img.xz
b2sum heron-os-2024.2-installer.img.xz | cut -d' ' -f1 > heron-os-2024.2-installer.img.xz.hash
flip heron-os-2024.2-installer.img.xz
add given heron-os-2024.2-installer.img.xz heron-os-2024.2-installer.img.xz.hash disagrees SHA-512

begin sha3_256_unlabeled_hash_file
mk heron-os-2024.2-installer.img.xz
rhash --sha3-256 heron-os-2024.2-installer.img.xz | cut -d' ' -f1 > heron-os-2024.2-installer.img.xz.hash
add given heron-os-2024.2-installer.img.xz heron-os-2024.2-installer.img.xz.hash agrees SHA3-256

# ======================== lists given with the download, never a 2nd file ==
begin given_utf16_list_elsewhere
mk downloads/kestrel-1.0.0-win-x64.zip; mk downloads/kestrel-1.0.0-win-arm64.zip
( cd downloads && sha256sum kestrel-1.0.0-win-arm64.zip kestrel-1.0.0-win-x64.zip ) > "$SCRATCH/l"
( cd downloads && cu_ok sha256sum "$SCRATCH/l" kestrel-1.0.0-win-x64.zip )
mkdir -p sums; crlf < "$SCRATCH/l" | utf16 > sums/SHA256SUMS
add given downloads/kestrel-1.0.0-win-x64.zip sums/SHA256SUMS agrees SHA-256

begin given_bare_sha256_file
mk downloads/tidepool-setup-3.1.exe
mkdir -p sums; hex sha256 downloads/tidepool-setup-3.1.exe > sums/tidepool-setup-3.1.exe.sha256
add given downloads/tidepool-setup-3.1.exe sums/tidepool-setup-3.1.exe.sha256 agrees SHA-256

begin given_other_release_sums
mk quorvel-1.4.2.tar.gz
mkdir -p old-release
( cd old-release && mk_old() { bytes 30000 "$CASE/old/$1" > "$1"; }
  mk_old quorvel-1.4.1.tar.gz; mk_old quorvel-1.4.1.tar.xz; mk_old quorvel-1.4.1.zip
  sha256sum quorvel-1.4.1.tar.gz quorvel-1.4.1.tar.xz quorvel-1.4.1.zip > SHA256SUMS
  cu_ok sha256sum SHA256SUMS quorvel-1.4.1.zip )
add given quorvel-1.4.2.tar.gz old-release/SHA256SUMS nothing -

begin given_cksum_crc
mk quorvel-1.4.2.tar.gz
cksum quorvel-1.4.2.tar.gz > quorvel-1.4.2.tar.gz.cksum   # POSIX CRC and size
add given quorvel-1.4.2.tar.gz quorvel-1.4.2.tar.gz.cksum nothing -

# ============================================ contradictions, no entries ====
twice_list() { # twice_list NAME: NAME's entry, then another build's entry for the same name
    local name=$1
    sha256sum "$name" > "$SCRATCH/first"; cu_ok sha256sum "$SCRATCH/first" "$name"
    mkdir -p "$SCRATCH/other"
    bytes "$(stat -c %s -- "$name")" "$CASE/$name/respin" > "$SCRATCH/other/$name"
    ( cd "$SCRATCH/other" && sha256sum "$name" ) > "$SCRATCH/second"
    rm -f -- "$SCRATCH/other/$name"
    cat "$SCRATCH/first" "$SCRATCH/second"
}
begin listed_twice_one_matches
mk wren-7.2.0.tar.gz; mk wren-7.2.0.zip
{ sha256sum wren-7.2.0.zip; twice_list wren-7.2.0.tar.gz; } > SHA256SUMS
CONFLICTS+=("$CASE")
add beside wren-7.2.0.tar.gz SHA256SUMS nothing -

begin listed_twice_neither_matches
mk wren-7.2.0.tar.gz; mk wren-7.2.0.zip
{ sha256sum wren-7.2.0.zip; twice_list wren-7.2.0.tar.gz; } > SHA256SUMS
flip wren-7.2.0.tar.gz
cu_bad sha256sum SHA256SUMS wren-7.2.0.tar.gz
add beside wren-7.2.0.tar.gz SHA256SUMS disagrees SHA-256

begin no_entry_for_download
mk basalt-24.04-amd64.iso; mk basalt-24.04-arm64.iso; mk basalt-24.04-riscv64.iso
sha256sum basalt-24.04-amd64.iso basalt-24.04-arm64.iso > SHA256SUMS
add beside basalt-24.04-riscv64.iso SHA256SUMS nothing -

begin empty_list
mk basalt-24.04-amd64.iso
: > SHA256SUMS
add beside basalt-24.04-amd64.iso SHA256SUMS nothing -

begin binary_junk_list
mk basalt-24.04-amd64.iso
bytes 4096 "$CASE/junk" > SHA256SUMS      # a failed download saved under the list's name
add beside basalt-24.04-amd64.iso SHA256SUMS nothing -

begin list_is_a_folder
mk basalt-24.04-amd64.iso
mkdir SHA256SUMS
add beside basalt-24.04-amd64.iso SHA256SUMS nothing -

# ================================================================ clipboard ==
# The case's clipboard.txt holds exactly the text on the clipboard.
clip() { printf '%s' "$1" > clipboard.txt; }

begin clip_bare_sha256
mk quorvel-1.4.2-win64.zip
clip "$(hex sha256 quorvel-1.4.2-win64.zip)"
add clipboard quorvel-1.4.2-win64.zip clipboard.txt agrees SHA-256

begin clip_bare_sha256_upper_newline
mk quorvel-1.4.2-win64.zip
clip "$(hex sha256 quorvel-1.4.2-win64.zip | upper)"$'\n'
add clipboard quorvel-1.4.2-win64.zip clipboard.txt agrees SHA-256

begin clip_bare_sha256_bad
mk quorvel-1.4.2-win64.zip
clip "$(hex sha256 quorvel-1.4.2-win64.zip)"
flip quorvel-1.4.2-win64.zip
add clipboard quorvel-1.4.2-win64.zip clipboard.txt disagrees SHA-256

# Copied from a web page: non-breaking and zero-width spaces around the digest.
begin clip_nbsp_zwsp
mk quorvel-1.4.2-win64.zip
clip "$(printf '\u00a0\u200b%s\u200b\u00a0\u00a0' "$(hex sha256 quorvel-1.4.2-win64.zip)")"
add clipboard quorvel-1.4.2-win64.zip clipboard.txt agrees SHA-256

begin clip_label_sha256_colon
mk kestrel-1.0.0-win-x64.zip
clip "SHA256: $(hex sha256 kestrel-1.0.0-win-x64.zip | upper)"
add clipboard kestrel-1.0.0-win-x64.zip clipboard.txt agrees SHA-256

begin clip_label_sha_dash_256
mk kestrel-1.0.0-win-x64.zip
clip "SHA-256: $(hex sha256 kestrel-1.0.0-win-x64.zip)"
add clipboard kestrel-1.0.0-win-x64.zip clipboard.txt agrees SHA-256

begin clip_label_sha256_prefix
mk kestrel-1.0.0-win-x64.zip
clip "sha256:$(hex sha256 kestrel-1.0.0-win-x64.zip)"
add clipboard kestrel-1.0.0-win-x64.zip clipboard.txt agrees SHA-256

begin clip_label_sha256_bad
mk kestrel-1.0.0-win-x64.zip
clip "SHA256: $(hex sha256 kestrel-1.0.0-win-x64.zip)"
rebuild kestrel-1.0.0-win-x64.zip
add clipboard kestrel-1.0.0-win-x64.zip clipboard.txt disagrees SHA-256

begin clip_sentence
mk marlin-v20.11.1-linux-x64.tar.xz
clip "The SHA-256 checksum is $(hex sha256 marlin-v20.11.1-linux-x64.tar.xz)."
add clipboard marlin-v20.11.1-linux-x64.tar.xz clipboard.txt agrees SHA-256

# A row of a download page's table: name, size, digest, tab-separated.
begin clip_table_row
mk marlin-v20.11.1-linux-x64.tar.xz
clip "$(printf 'marlin-v20.11.1-linux-x64.tar.xz\t%s KB\t%s' "$(( $(stat -c %s marlin-v20.11.1-linux-x64.tar.xz) / 1024 ))" "$(hex sha256 marlin-v20.11.1-linux-x64.tar.xz)")"
add clipboard marlin-v20.11.1-linux-x64.tar.xz clipboard.txt agrees SHA-256

begin clip_json
mk fernwood_0.9.1_linux_amd64.tar.gz
clip "    \"sha256\": \"$(hex sha256 fernwood_0.9.1_linux_amd64.tar.gz)\","
add clipboard fernwood_0.9.1_linux_amd64.tar.gz clipboard.txt agrees SHA-256

begin clip_json_bad
mk fernwood_0.9.1_linux_amd64.tar.gz
clip "    \"sha256\": \"$(hex sha256 fernwood_0.9.1_linux_amd64.tar.gz)\","
flip fernwood_0.9.1_linux_amd64.tar.gz
add clipboard fernwood_0.9.1_linux_amd64.tar.gz clipboard.txt disagrees SHA-256

begin clip_openssl
mk fernwood_0.9.1_linux_amd64.tar.gz
clip "$(openssl dgst -sha256 fernwood_0.9.1_linux_amd64.tar.gz)"
add clipboard fernwood_0.9.1_linux_amd64.tar.gz clipboard.txt agrees SHA-256

begin clip_certutil
mk tidepool-setup-3.1.exe
certutil_text SHA256 'C:\Users\ana\Downloads\tidepool-setup-3.1.exe' "$(hex sha256 tidepool-setup-3.1.exe)" > clipboard.txt
add clipboard tidepool-setup-3.1.exe clipboard.txt agrees SHA-256

begin clip_get_filehash
mk tidepool-setup-3.1.exe
filehash_table SHA256 "$(hex sha256 tidepool-setup-3.1.exe | upper)" 'C:\dl\tidepool-setup-3.1.exe' > clipboard.txt
add clipboard tidepool-setup-3.1.exe clipboard.txt agrees SHA-256

begin clip_gpg_print_md
mk basalt-24.04.1-desktop-amd64.iso
gpg --print-md SHA256 basalt-24.04.1-desktop-amd64.iso > clipboard.txt
add clipboard basalt-24.04.1-desktop-amd64.iso clipboard.txt agrees SHA-256

# A whole SHA256SUMS pasted: the download's entry is found by its name.
begin clip_sha256sums_by_name
mk basalt-24.04-amd64.iso; mk basalt-24.04-arm64.iso; mk basalt-24.04-riscv64.iso; mk basalt-24.04-amd64.iso.zsync
sha256sum basalt-24.04-amd64.iso basalt-24.04-amd64.iso.zsync basalt-24.04-arm64.iso basalt-24.04-riscv64.iso > clipboard.txt
cu_ok sha256sum clipboard.txt basalt-24.04-arm64.iso
add clipboard basalt-24.04-arm64.iso clipboard.txt agrees SHA-256

begin clip_sha256sums_no_entry
mk basalt-24.04-amd64.iso; mk basalt-24.04-arm64.iso; mk basalt-24.04-riscv64.iso
sha256sum basalt-24.04-amd64.iso basalt-24.04-arm64.iso > clipboard.txt
add clipboard basalt-24.04-riscv64.iso clipboard.txt nothing -

begin clip_sha256sums_bad
mk basalt-24.04-amd64.iso; mk basalt-24.04-arm64.iso; mk basalt-24.04-riscv64.iso
sha256sum basalt-24.04-amd64.iso basalt-24.04-arm64.iso basalt-24.04-riscv64.iso > clipboard.txt
cu_ok sha256sum clipboard.txt basalt-24.04-arm64.iso
flip basalt-24.04-arm64.iso
cu_bad sha256sum clipboard.txt basalt-24.04-arm64.iso
add clipboard basalt-24.04-arm64.iso clipboard.txt disagrees SHA-256

begin clip_blake2b_bare
mk heron-os-2024.2-rpi4.img.xz
clip "$(hex b2 heron-os-2024.2-rpi4.img.xz)"
add clipboard heron-os-2024.2-rpi4.img.xz clipboard.txt agrees BLAKE2b

begin clip_blake2b_bare_bad
mk heron-os-2024.2-rpi4.img.xz
clip "$(hex b2 heron-os-2024.2-rpi4.img.xz)"
flip heron-os-2024.2-rpi4.img.xz
add clipboard heron-os-2024.2-rpi4.img.xz clipboard.txt disagrees SHA-512

begin clip_sha3_256_bare
mk heron-os-2024.2-rpi4.img.xz
clip "$(rhash --sha3-256 --simple heron-os-2024.2-rpi4.img.xz | cut -d' ' -f1)"
add clipboard heron-os-2024.2-rpi4.img.xz clipboard.txt agrees SHA3-256

begin clip_sha3_256_bare_bad
mk heron-os-2024.2-rpi4.img.xz
clip "$(hex sha3-256 heron-os-2024.2-rpi4.img.xz)"
flip heron-os-2024.2-rpi4.img.xz
add clipboard heron-os-2024.2-rpi4.img.xz clipboard.txt disagrees SHA-256

begin clip_sha3_512_bare
mk heron-os-2024.2-rpi4.img.xz
clip "$(hex sha3-512 heron-os-2024.2-rpi4.img.xz)"
add clipboard heron-os-2024.2-rpi4.img.xz clipboard.txt agrees SHA3-512

begin clip_sha512_bare
mk heron-os-2024.2-rpi4.img.xz
clip "$(hex sha512 heron-os-2024.2-rpi4.img.xz)"
add clipboard heron-os-2024.2-rpi4.img.xz clipboard.txt agrees SHA-512

begin clip_sha1_bare
mk heron-os-2024.2-rpi4.img.xz
clip "$(hex sha1 heron-os-2024.2-rpi4.img.xz)"
add clipboard heron-os-2024.2-rpi4.img.xz clipboard.txt agrees SHA-1

begin clip_md5_bare_bad
mk heron-os-2024.2-rpi4.img.xz
clip "$(hex md5 heron-os-2024.2-rpi4.img.xz)"
flip heron-os-2024.2-rpi4.img.xz
add clipboard heron-os-2024.2-rpi4.img.xz clipboard.txt disagrees MD5

begin clip_crc32_only
mk heron-os-2024.2-rpi4.img.xz
clip "CRC32: $(rhash --crc32 --simple heron-os-2024.2-rpi4.img.xz | cut -d' ' -f1)"
add clipboard heron-os-2024.2-rpi4.img.xz clipboard.txt nothing -

begin clip_no_digest
mk heron-os-2024.2-rpi4.img.xz
clip "Download heron-os-2024.2-rpi4.img.xz and check it before you flash it."
add clipboard heron-os-2024.2-rpi4.img.xz clipboard.txt nothing -

cd -- "$OUT"

# ==================================================================== audit ==
# A last look at every case from the outside: each 'agrees' list holds the
# deciding digest of the download as it now is; each 'disagrees' list holds
# no digest of the download under any algorithm; a 'nothing' list holds none
# either, unless it contradicts itself on purpose.
python3 - "$OUT" "${CONFLICTS[@]}" <<'PY'
import hashlib, os, re, sys
out, conflicts = sys.argv[1], set(sys.argv[2:])
algos = {
    "MD5": "md5", "SHA-1": "sha1", "SHA-224": "sha224", "SHA-256": "sha256",
    "SHA-384": "sha384", "SHA-512": "sha512", "SHA3-256": "sha3_256",
    "SHA3-512": "sha3_512", "BLAKE2b": "blake2b",
}
def fail(msg):
    sys.exit("make_corpus: audit: " + msg)
def text_of(path):
    if os.path.isdir(path):
        return ""
    raw = open(path, "rb").read()
    if raw[:2] == b"\xff\xfe":
        raw = raw[2:].decode("utf-16-le")
    else:
        raw = raw.decode("utf-8", "replace")
    # Grouped and spaced digests (gpg, old certutil) join up once all
    # whitespace is gone.
    return re.sub(r"\s+", "", raw.replace("\0", "")).lower()
names, counts = set(), {"agrees": 0, "disagrees": 0, "nothing": 0}
with open(os.path.join(out, "cases.tsv"), encoding="utf-8", newline="\n") as f:
    lines = f.read().split("\n")
if lines[-1] != "":
    fail("cases.tsv does not end with a newline")
for line in lines[:-1]:
    cols = line.split("\t")
    if len(cols) != 6:
        fail("not six columns: %r" % line)
    name, mode, dl, lst, exp, alg = cols
    if name in names:
        fail("case %s twice" % name)
    names.add(name)
    if not (dl.startswith(name + "/") and lst.startswith(name + "/")):
        fail("%s: paths outside the case's folder" % name)
    data = open(os.path.join(out, dl), "rb").read()
    if not 1024 <= len(data) <= 200 * 1024:
        fail("%s: download of %d bytes" % (name, len(data)))
    digests = {a: hashlib.new(h, data).hexdigest() for a, h in algos.items()}
    text = text_of(os.path.join(out, lst))
    present = [a for a, d in digests.items() if d in text]
    if exp == "agrees" and alg not in present:
        fail("%s: the list lacks the download's %s digest" % (name, alg))
    if exp == "disagrees":
        if present:
            fail("%s: the list holds the download's %s digest" % (name, present[0]))
        if not re.search("[0-9a-f]{%d}" % len(digests[alg]), text):
            fail("%s: the list gives no digest as long as %s's" % (name, alg))
    if exp == "nothing" and present and name not in conflicts:
        fail("%s: the list holds the download's %s digest" % (name, present[0]))
    if exp == "nothing" and name in conflicts and not present:
        fail("%s: neither of the entries matches" % name)
    counts[exp] += 1
print("%d cases (agrees %d, disagrees %d, nothing %d)" % (
    len(names), counts["agrees"], counts["disagrees"], counts["nothing"]))
PY
