#!/usr/bin/env python3
"""Write every include that reaches into another module with that module's folder.

A module is a top-level folder of the repository, or components/<area>. An include
directive of our own sources that resolves (relative to the including file's folder
first, then by path suffix among the repository's headers) to exactly one header of
another module is rewritten to that header's path from the repository root, e.g.
"Handles.h" -> "base/Handles.h". Includes within a module stay as they are.

The rewrite happens in place and is idempotent: run it again after merging branches.
Names that resolve to several headers of other modules, or to none, are left and
listed, unless CHOSEN below names the one meant. Only real #include lines are touched; text that a generator writes into
generated code (string literals, raw strings) is never a directive here.

Usage: scripts/module_includes.py [--check] [--quiet] [repository root]
  --check  change nothing; exit 1 when a rewrite would be made
"""
import os
import re
import sys

SOURCE_SUFFIXES = ('.h', '.hpp', '.hh', '.inl', '.c', '.cc', '.cpp', '.cxx')
HEADER_SUFFIXES = ('.h', '.hpp', '.hh', '.inl')
# Folders never rewritten: build output, version control, the benchmarks (allowed to
# differ), test data, and the designer's shipped headers with their generated code.
SKIPPED_NAMES = {'build', '.git', 'data', 'golden'}
SKIPPED_PATHS = {'bench', 'designer/generate/modansys'}
AREA_PARENT = 'components'

# Names that stand in two modules, and the header their includers mean where neither the
# including file's folder nor its own module decides (checked against the build's depfiles).
CHOSEN = {
    'BuildCommand.h': 'testing/staged/BuildCommand.h',
    'PickGeometry.h': 'editor/PickGeometry.h',
}

INCLUDE_LINE = re.compile(r'^(\s*#\s*include\s*)"([^"]+)"(.*)$')
RAW_STRING_START = re.compile(r'R"([^()\\\s"]{0,16})\(')


def module_of(path):
    """The module of a path relative to the root: 'base', 'components/functions', ..."""
    parts = path.split('/')
    if parts[0] == AREA_PARENT and len(parts) > 2:
        return '/'.join(parts[:2])
    return parts[0] if len(parts) > 1 else ''


def walk(root, skip):
    """Relative paths (with '/') of the files with the given suffixes under root."""
    for folder, dirs, files in os.walk(root):
        rel_folder = os.path.relpath(folder, root).replace(os.sep, '/')
        rel_folder = '' if rel_folder == '.' else rel_folder
        kept = []
        for d in dirs:
            rel = f'{rel_folder}/{d}' if rel_folder else d
            if d in {'build', '.git'} and not rel_folder:
                continue
            if skip and (d in SKIPPED_NAMES or rel in SKIPPED_PATHS):
                continue
            kept.append(d)
        dirs[:] = sorted(kept)
        for name in sorted(files):
            yield f'{rel_folder}/{name}' if rel_folder else name


def directive_lines(text):
    """Indices of the lines that are preprocessor lines outside raw string literals."""
    lines = text.split('\n')
    in_raw = None
    for index, line in enumerate(lines):
        rest = line
        if in_raw is not None:
            end = rest.find(in_raw)
            if end < 0:
                continue
            rest = rest[end + len(in_raw):]
            in_raw = None
            starts_line = False
        else:
            starts_line = True
        if starts_line and INCLUDE_LINE.match(line):
            yield index
            continue
        # Follow raw strings opened on this line (ordinary strings end on their line).
        while True:
            match = RAW_STRING_START.search(rest)
            if not match:
                break
            closing = ')' + match.group(1) + '"'
            end = rest.find(closing, match.end())
            if end < 0:
                in_raw = closing
                break
            rest = rest[end + len(closing):]


class Resolver:
    def __init__(self, root):
        self.root = root
        self.headers = [p for p in walk(root, skip=False)
                        if p.endswith(HEADER_SUFFIXES) and not p.startswith(('build/', '.git/'))]
        self.header_set = set(self.headers)
        self.by_name = {}
        for path in self.headers:
            self.by_name.setdefault(path.rsplit('/', 1)[-1], []).append(path)

    def candidates(self, including, name):
        folder = including.rsplit('/', 1)[0] if '/' in including else ''
        relative = os.path.normpath(os.path.join(folder, name)).replace(os.sep, '/')
        if relative in self.header_set:
            return [relative]
        clean = os.path.normpath(name).replace(os.sep, '/')
        if clean.startswith('../'):
            return []
        if clean in self.header_set:
            return [clean]
        base = clean.rsplit('/', 1)[-1]
        return [p for p in self.by_name.get(base, []) if p == clean or p.endswith('/' + clean)]


def rewrite_file(resolver, path, report):
    full = os.path.join(resolver.root, path)
    with open(full, 'r', encoding='utf-8', errors='surrogateescape', newline='') as f:
        text = f.read()
    lines = text.split('\n')
    own = module_of(path)
    changed = 0
    for index in directive_lines(text):
        match = INCLUDE_LINE.match(lines[index])
        lead, name, tail = match.groups()
        found = resolver.candidates(path, name)
        if not found:
            report['unresolved'].append((path, name))
            continue
        if len(found) > 1 and CHOSEN.get(name) in found:
            found = [CHOSEN[name]]
        if len(found) == 1:
            target = found[0]
            if module_of(target) == own or target == name:
                continue
            lines[index] = f'{lead}"{target}"{tail}'
            changed += 1
            continue
        modules = {module_of(p) for p in found}
        if own in modules:
            # The module's own header of that name is the one its include folders give.
            report['own_among_several'].append((path, name, found))
            continue
        report['ambiguous'].append((path, name, found))
    if changed:
        report['rewritten'] += changed
        report['files'] += 1
        if not report['check']:
            with open(full, 'w', encoding='utf-8', errors='surrogateescape', newline='') as f:
                f.write('\n'.join(lines))


def main(argv):
    check = '--check' in argv
    quiet = '--quiet' in argv
    rest = [a for a in argv if not a.startswith('--')]
    root = os.path.abspath(rest[0] if rest else os.path.join(os.path.dirname(__file__), '..'))
    resolver = Resolver(root)
    report = {'check': check, 'rewritten': 0, 'files': 0,
              'unresolved': [], 'ambiguous': [], 'own_among_several': []}
    for path in walk(root, skip=True):
        if path.endswith(SOURCE_SUFFIXES) and '/' in path:
            rewrite_file(resolver, path, report)
    verb = 'would rewrite' if check else 'rewrote'
    print(f'{verb} {report["rewritten"]} includes in {report["files"]} files')
    if not quiet:
        for path, name, found in report['ambiguous']:
            print(f'left (several modules): {path}: "{name}" -> {", ".join(found)}')
        for path, name, found in report['own_among_several']:
            print(f'kept (own module among several): {path}: "{name}" -> {", ".join(found)}')
        for path, name in report['unresolved']:
            print(f'left (no header in the tree): {path}: "{name}"')
    return 1 if check and report['rewritten'] else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
