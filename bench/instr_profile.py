#!/usr/bin/env python3
"""Where the instructions of a hop go, by function: the blocks that bench/insncount.c counted
in two windows (a short and a long chain), their difference per hop, mapped to functions
through the modules' debug information (load addresses from Wine's loaddll trace).

instr_profile.py COUNTS WINE_LOG EXE HOPS SHORT_WINDOW LONG_WINDOW [SCALE]

With SCALE, the long window's count less SCALE times the short one's: for windows over 1k
and 4k items and SCALE 4, what grows faster than linearly.
"""
import bisect
import collections
import re
import subprocess
import sys

ADDR2LINE = "i686-w64-mingw32-addr2line"
OBJDUMP = "i686-w64-mingw32-objdump"
NM = "i686-w64-mingw32-nm"
CXXFILT = "c++filt"


def image_base(path):
    out = subprocess.run([OBJDUMP, "-p", path], capture_output=True, text=True).stdout
    m = re.search(r"^ImageBase\s+([0-9a-fA-F]+)", out, re.M)
    return int(m.group(1), 16) if m else None


def unix_path(windows_path):
    p = windows_path.replace("\\\\", "\\")
    if p[:2].upper() == "Z:":
        return p[2:].replace("\\", "/")
    return None


def loaded_libraries(wine_log):
    """(load address, Windows path) of every library in Wine's loaddll trace."""
    pattern = re.compile(r'Loaded L"([^"]+)" at ([0-9A-Fa-f]+)')
    with open(wine_log, errors="replace") as f:
        for line in f:
            m = pattern.search(line)
            if m:
                yield int(m.group(2), 16), m.group(1).replace("\\\\", "\\")


def modules(wine_log, exe):
    found = []
    base = image_base(exe)
    if base is not None:
        found.append((base, exe))
    for address, windows_path in loaded_libraries(wine_log):
        path = unix_path(windows_path)
        if path:
            found.append((address, path))
    return sorted(found)


def symbol_table(path):
    """(address, name) of the module's code symbols, sorted: what a build without debug
    information still names."""
    out = subprocess.run([NM, "--defined-only", path], capture_output=True, text=True).stdout
    table = []
    for line in out.splitlines():
        word = line.split()
        if len(word) == 3 and word[1] in "Tt":
            # A 32-bit PE symbol carries one underscore before the language's own name.
            table.append((int(word[0], 16), word[2][1:] if word[2].startswith("_") else word[2]))
    return sorted(table)


def enclosing_symbol(table, address):
    """The code symbol at or before the address, '??' where there is none."""
    i = bisect.bisect_right(table, (address, chr(0x10FFFF))) - 1
    return table[i][1] if i >= 0 else "??"


def functions(path, addresses):
    """The outermost function at each address (code inlined into it counts for it); where the
    module has no debug information, the code symbol the address lies in."""
    out = subprocess.run([ADDR2LINE, "-a", "-f", "-i", "-e", path] + ["%x" % a for a in addresses],
                         capture_output=True, text=True).stdout.splitlines()
    groups = []
    for line in out:
        if line.startswith("0x"):
            groups.append([])
        elif groups:
            groups[-1].append(line)
    mangled = [g[-2] if len(g) >= 2 else "??" for g in groups]
    if "??" in mangled:
        table = symbol_table(path)
        mangled = [enclosing_symbol(table, a) if m == "??" else m for m, a in zip(mangled, addresses)]
    # The PE symbols lose the leading underscore of the Itanium names.
    fixed = ["_" + m if m.startswith("Z") else m for m in mangled]
    names = subprocess.run([CXXFILT], input="\n".join(fixed), capture_output=True, text=True).stdout.splitlines()
    names = [n.replace("(anonymous namespace)", "{anonymous}") for n in names]
    return [re.sub(r"\(.*", "", n).replace("tolq::engine::", "") for n in names] if len(names) == len(addresses) else mangled


def main():
    counts, wine_log, exe, hops, short_w, long_w = sys.argv[1:7]
    hops, short_w, long_w = float(hops), int(short_w), int(long_w)
    scale = float(sys.argv[7]) if len(sys.argv) > 7 else 1.0
    blocks = []
    with open(counts) as f:
        for line in f:
            word = line.split()
            if word and word[0] == "block":
                execs = [int(x) for x in word[3:]]
                weight = int(word[2]) * (execs[long_w] - scale * execs[short_w])
                if weight > 0:
                    blocks.append((int(word[1], 16), weight))
    mods = modules(wine_log, exe)
    by_module = collections.defaultdict(list)
    outside = 0
    for address, weight in blocks:
        owner = None
        for base, path in mods:
            if base <= address:
                owner = (base, path)
        if owner and address - owner[0] < 0x4000000:
            by_module[owner].append((address, weight))
        else:
            outside += weight
    per_function = collections.Counter()
    for (base, path), entries in by_module.items():
        preferred = image_base(path)
        if preferred is None:
            for _, weight in entries:
                per_function["(%s)" % path.rsplit("/", 1)[-1]] += weight
            continue
        for (_, weight), name in zip(entries, functions(path, [a - base + preferred for a, _ in entries])):
            per_function["%s [%s]" % (name, path.rsplit("/", 1)[-1])] += weight
    if outside:
        per_function["(emulator or system code)"] += outside
    total = sum(per_function.values())
    print("profile: %.1f instructions per hop" % (total / hops))
    for name, weight in per_function.most_common(30):
        if weight / hops >= 0.5:
            print("  %7.1f  %s" % (weight / hops, name))


if __name__ == "__main__":
    main()
