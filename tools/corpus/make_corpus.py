#!/usr/bin/env python3
"""Builds the analysis corpus: each annotated program in programs/ is
assembled with pasmo, and its bytes and its author's split into code and data
are written to tests/analysis/corpus/NAME.hex and NAME.split. The programs
of held_out/ (written after the analysis's rules were last changed, to score
them on programs they were not made for) go to tests/analysis/corpus/held_out/.

In a program, a line ";@code" or ";@data" says that what follows is code or
data as its author sees it (code until the first mark). The two bytes of the
AsmComp token that every program starts with are not part of the program.

Usage: tools/corpus/make_corpus.py   (from anywhere; needs pasmo)
"""
import pathlib
import re
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
OUT = ROOT / "tests" / "analysis" / "corpus"
LOAD_ADDRESS = 0x9D95


def build(source: pathlib.Path, work: pathlib.Path):
    lines = source.read_text().splitlines()
    marked = []
    kinds = []
    for line in lines:
        mark = line.strip().lower()
        if mark in (";@code", ";@data"):
            marked.append(f"qsplit{len(kinds)}:")
            kinds.append(mark[2:])
        else:
            marked.append(line)
    marked.append(f"qsplit{len(kinds)}:")
    asm = work / source.name
    asm.write_text("\n".join(marked) + "\n")
    for include in HERE.glob("programs/*.inc"):
        (work / include.name).write_text(include.read_text())
    binary = work / (source.stem + ".bin")
    symbols = work / (source.stem + ".sym")
    run = subprocess.run(["pasmo", str(asm), str(binary), str(symbols)], cwd=work,
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit(f"{source.name}: pasmo failed:\n{run.stdout}{run.stderr}")
    data = binary.read_bytes()
    if data[:2] != b"\xbb\x6d":
        sys.exit(f"{source.name}: does not start with the AsmComp token")
    program = data[2:]
    where = {}
    for line in symbols.read_text().splitlines():
        found = re.match(r"\s*qsplit(\d+)\s+EQU\s+0?([0-9A-F]+)H", line, re.IGNORECASE)
        if found:
            where[int(found.group(1))] = int(found.group(2), 16) - LOAD_ADDRESS
    ranges = []
    start = 0
    kind = "code"
    for index, next_kind in enumerate(kinds):
        end = where[index]
        if end > start:
            ranges.append((kind, start, end - start))
        start, kind = max(start, end), next_kind
    end = where[len(kinds)]
    if end > start:
        ranges.append((kind, start, end - start))
    merged = []
    for kind, start, length in ranges:
        if merged and merged[-1][0] == kind and merged[-1][1] + merged[-1][2] == start:
            merged[-1] = (kind, merged[-1][1], merged[-1][2] + length)
        else:
            merged.append((kind, start, length))
    covered = sum(length for _, _, length in merged)
    if covered != len(program):
        sys.exit(f"{source.name}: the marks cover {covered} of {len(program)} bytes")
    return program, merged


def main():
    with tempfile.TemporaryDirectory() as folder:
        work = pathlib.Path(folder)
        for programs, out in (("programs", OUT), ("held_out", OUT / "held_out")):
            out.mkdir(parents=True, exist_ok=True)
            for source in sorted(HERE.glob(f"{programs}/*.asm")):
                program, ranges = build(source, work)
                (out / (source.stem + ".hex")).write_text(program.hex().upper() + "\n")
                text = "".join(f"{kind} {start} {length}\n" for kind, start, length in ranges)
                (out / (source.stem + ".split")).write_text(
                    f"# {source.name}: the author's code and data (offset, length in bytes)\n" + text)
                code = sum(length for kind, _, length in ranges if kind == "code")
                print(f"{programs}/{source.stem}: {len(program)} bytes, {code} code")


if __name__ == "__main__":
    main()
