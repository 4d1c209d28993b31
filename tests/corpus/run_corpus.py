#!/usr/bin/env python3
"""Runs every case of a corpus made by make_corpus.sh through quorvel-check,
as a person would: the download alone (its lists lie beside it), the download
with its list given, or the download with the clipboard's text. Each case
must end with the exit code of its verdict (0 agrees, 1 disagrees, 2 says
nothing) and, when it judges, with a line that names its algorithm.

Usage: run_corpus.py CORPUS PROGRAM [EMULATOR...]

The Windows program runs under the emulator, in the corpus folder, with
paths relative to it; names no Windows file can have (a backslash in them)
are passed over there, and said so.
"""
import subprocess
import sys
from pathlib import Path

# The kinds by the hex digits of their digests, as the program names them.
LENGTHS = {
    "MD5": 32, "SHA-1": 40, "SHA-224": 56, "SHA-256": 64, "SHA-384": 96,
    "SHA-512": 128, "SHA3-256": 64, "SHA3-512": 128, "BLAKE2b": 128,
}
EXIT = {"agrees": 0, "disagrees": 1, "nothing": 2}


def kinds_of(line):
    """The kinds a verdict's line names, and whether it agrees; None for a
    line that is no verdict of digests."""
    for verb, agrees in ((" не совпадает с ", False), (" совпадают с ", True), (" совпадает с ", True)):
        if verb in line:
            named = line.split(verb, 1)[0]
            return named.replace(" и ", "/").split("/"), agrees
    return None


def judged_right(lines, verdict, algorithm):
    if verdict == "nothing":
        return True
    for line in lines:
        found = kinds_of(line)
        if not found:
            continue
        kinds, agrees = found
        if agrees != (verdict == "agrees"):
            continue
        if algorithm in kinds:
            return True
        # A digest no label names is tried under every kind of its length:
        # the corpus names the first of them.
        if verdict == "disagrees" and any(LENGTHS.get(k) == LENGTHS[algorithm] for k in kinds):
            return True
    return False


def main():
    corpus = Path(sys.argv[1])
    command = sys.argv[3:] + [sys.argv[2]]
    windows = len(sys.argv) > 3
    failures, passed, skipped = [], 0, 0
    for row in (corpus / "cases.tsv").read_text(encoding="utf-8").splitlines():
        name, how, download, listed, verdict, algorithm = row.split("\t")
        if windows and ("\\" in download or "\\" in listed):
            skipped += 1
            continue
        if how == "beside":
            arguments = [download]
        elif how == "given":
            arguments = [download, listed]
        else:
            arguments = ["--expect-file", listed, download]
        done = subprocess.run(command + ["--"] + arguments if how != "clipboard" else command + arguments,
                              cwd=corpus, capture_output=True, timeout=300)
        out = done.stdout.decode("utf-8", "replace").replace("\r", "").splitlines()
        if done.returncode != EXIT[verdict] or not judged_right(out[1:], verdict, algorithm):
            failures.append(f"{name}: {how} {verdict} {algorithm}: exit {done.returncode}, printed {out[1:]}"
                            f" {done.stderr.decode('utf-8', 'replace').strip()}")
        else:
            passed += 1
    for failure in failures:
        print(failure)
    print(f"corpus: {passed} passed, {len(failures)} failed, {skipped} passed over (names Windows has not)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
