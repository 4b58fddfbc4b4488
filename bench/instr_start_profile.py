#!/usr/bin/env python3
"""Where the instructions of a counted start go (bench/instr_start.sh): the blocks that
bench/insncount.c counted with all=on, by module, then by function of the modules with debug
information. Modules are the files the emulated process's memory map (MAPS, /proc/PID/maps of
the emulator, whose guest addresses are its own) names at an address, else the libraries of
Wine's loaddll trace.

instr_start_profile.py COUNTS WINE_LOG EXE MAPS   (MAPS may be left out)
"""
import bisect
import collections
import sys

from instr_profile import functions, image_base, loaded_libraries, unix_path

TOP_MODULES = 25
TOP_FUNCTIONS = 40
MODULE_SPAN = 0x4000000  # an address further above a module's base belongs to none


def loaded_modules(wine_log, exe):
    """(base, name, path or None) of every module Wine loaded, the program's own first."""
    found = [(image_base(exe), exe.rsplit("/", 1)[-1], exe)]
    for address, windows_path in loaded_libraries(wine_log):
        found.append((address, windows_path.rsplit("\\", 1)[-1], unix_path(windows_path)))
    return sorted(found, key=lambda module: module[0])


def mapped_files(maps):
    """(start, end, name) of every mapping of a file."""
    found = []
    with open(maps) as f:
        for line in f:
            word = line.split()
            if len(word) >= 6 and word[5].startswith("/"):
                start, end = (int(x, 16) for x in word[0].split("-"))
                found.append((start, end, word[5].rsplit("/", 1)[-1]))
    return sorted(found)


def mapped_name(files, address):
    at = bisect.bisect_right(files, (address, float("inf"), "")) - 1
    return files[at][2] if at >= 0 and files[at][0] <= address < files[at][1] else None


def main():
    counts, wine_log, exe = sys.argv[1:4]
    files = mapped_files(sys.argv[4]) if len(sys.argv) > 4 else []
    mods = loaded_modules(wine_log, exe)
    by_module = collections.Counter()
    by_address = collections.defaultdict(list)
    total = 0
    with open(counts) as f:
        for line in f:
            word = line.split()
            if not word or word[0] != "block":
                continue
            address, weight = int(word[1], 16), int(word[2]) * int(word[3])
            if not weight:
                continue
            total += weight
            owner = None
            for module in mods:
                if module[0] <= address:
                    owner = module
            mapped = mapped_name(files, address)
            if mapped and not (owner and owner[2] and mapped == owner[1]):
                by_module[mapped] += weight
            elif owner and address - owner[0] < MODULE_SPAN:
                by_module[owner[1]] += weight
                if owner[2]:
                    by_address[owner].append((address, weight))
            else:
                by_module["(emulator or system code)"] += weight
    print("profile: %.1f Minstructions" % (total / 1e6))
    for name, weight in by_module.most_common(TOP_MODULES):
        print("  %8.2f M %5.1f %%  %s" % (weight / 1e6, 100.0 * weight / total, name))
    per_function = collections.Counter()
    for (base, name, path), entries in by_address.items():
        preferred = image_base(path)
        if preferred is None:
            continue
        for (_, weight), function in zip(entries, functions(path, [a - base + preferred for a, _ in entries])):
            per_function["%s [%s]" % (function, name)] += weight
    print("-- by function of our modules")
    for name, weight in per_function.most_common(TOP_FUNCTIONS):
        print("  %8.2f M  %s" % (weight / 1e6, name))


if __name__ == "__main__":
    main()
