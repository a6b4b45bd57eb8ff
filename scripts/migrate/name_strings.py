#!/usr/bin/env python3
"""One-off migration: gives every row of resources/strings.txt a symbolic name
and replaces the hand-typed string-id constants in src/ and tests/ by uses of
the generated header "generated/string_ids.h" (namespace quillock::ids).
Usage: name_strings.py REPO [--apply]"""
import collections, os, re, sys

repo = sys.argv[1]
apply = '--apply' in sys.argv
table_path = os.path.join(repo, 'resources/strings.txt')
lines = open(table_path, encoding='utf-8').read().split('\n')
row_re = re.compile(r'^(\d+)\t(?:(k\w+)\t)?(.*)$')
texts = {}
existing_names = {}
for line in lines:
    m = row_re.match(line)
    if m:
        texts[int(m.group(1))] = m.group(3)
        if m.group(2):
            existing_names[int(m.group(1))] = m.group(2)

def_re = re.compile(
    r'^(?:(?:static|inline)\s+)*constexpr\s+(?:std::)?uint32_t\s+(k\w+)\s*=\s*(\d+)\s*;[ \t]*(//[^\n]*)?\n',
    re.M)

files = []
for top in ('src', 'tests', 'bench', 'fuzz'):
    for root, _, names in os.walk(os.path.join(repo, top)):
        for n in names:
            if n.endswith(('.cpp', '.h')):
                files.append(os.path.join(root, n))
contents = {f: open(f, encoding='utf-8').read() for f in files}

defs = []  # (file, name, id, match)
for f, text in contents.items():
    for m in def_re.finditer(text):
        ident = int(m.group(2))
        comment = m.group(3) or ''
        if ident not in texts:
            continue
        if ident < 3000 and '"' not in comment:
            continue
        defs.append((f, m.group(1), ident, m))

# Global names: the most used existing name of an id, unless another id has it.
by_id = collections.defaultdict(collections.Counter)
for f, name, ident, _ in defs:
    by_id[ident][name] += 1
name_owner = {}
chosen = dict(existing_names)
for n, i in existing_names.items():
    pass
for i, n in existing_names.items():
    name_owner[n] = i
# Names wanted by more than one id are given to none of them.
wanted = collections.defaultdict(set)
for ident, counter in by_id.items():
    for name in counter:
        wanted[name].add(ident)
def camel(word):
    return ''.join(p[:1].upper() + p[1:] for p in re.split(r'[_\W]+', word) if p)

def prefix_of(f, m):
    ns = ''
    path = []
    for mm in re.finditer(r'^namespace\s+([\w:]+)\s*\{|^\}\s*//\s*namespace', contents[f][:m.start()], re.M):
        if mm.group(1):
            path.append(mm.group(1))
        elif path:
            path.pop()
    last = path[-1].split('::')[-1] if path else ''
    if f.endswith('.h') and last and last not in ('quillock', 'ids'):
        word = re.sub(r'_(texts?|ids)$', '', last)
        return {'xids': 'Interchange', 'cmd': 'Command', 'menu_text': 'Menu'}.get(last, camel(word))
    stem = os.path.splitext(os.path.basename(f))[0]
    return camel(re.sub(r'_(texts?|ids|dlg|page)$', '', stem))

defs_of = collections.defaultdict(list)
for f, name, ident, m in defs:
    defs_of[ident].append((name, f, m))

def words(name):
    return len(re.findall(r'[A-Z][a-z0-9]*|[a-z0-9]+', name))

for ident in sorted(by_id):
    if ident in chosen:
        continue
    # A short name that one .cpp file gave its own text says little in the
    # whole table: it takes the file's name in front.
    if all(f.endswith('.cpp') for _, f, _ in defs_of[ident]):
        name, f, m = defs_of[ident][0]
        base = re.sub(r'^k(Ids?|Msg)?(?=[A-Z])', '', name)
        if words(base) <= 2:
            pre = prefix_of(f, m)
            cand = 'k' + pre + (base[len(pre):] if base.startswith(pre) else base)
            if cand not in name_owner and cand not in wanted:
                chosen[ident] = cand
                name_owner[cand] = ident
                continue
    for name, _ in by_id[ident].most_common():
        if len(wanted[name]) == 1 and name not in name_owner:
            chosen[ident] = name
            name_owner[name] = ident
            break
    else:
        for name, f, m in defs_of[ident]:
            base = re.sub(r'^k(Ids?|Msg)?', '', name) or name[1:]
            pre = prefix_of(f, m)
            cand = 'k' + pre + (base if not base.startswith(pre) else base[len(pre):])
            if cand not in name_owner and cand not in wanted:
                chosen[ident] = cand
                name_owner[cand] = ident
                break

# "ids::kIdX" says "id" twice: drop the prefix where the shorter name is free.
for ident in sorted(chosen):
    name = chosen[ident]
    m = re.match(r'^kIds?([A-Z]\w*)$', name)
    if m and ident not in existing_names:
        short = 'k' + m.group(1)
        if short not in name_owner and short not in wanted:
            del name_owner[name]
            chosen[ident] = short
            name_owner[short] = ident

def from_text(ident):
    text = texts[ident]
    text = re.sub(r'\\[ntr]', ' ', text)
    text = re.sub(r'%\d', ' ', text)
    text = re.sub(r"[&'’]", '', text)
    words = re.findall(r'[A-Za-z0-9]+', text)
    words = [w for w in words if w.lower() not in ('the', 'a', 'an', 'this', 'to', 'of')] or ['Text']
    base = 'k' + ''.join(w[:1].upper() + w[1:] for w in words[:5])
    if not base[1].isalpha():
        base = 'kText' + base[1:]
    name = base
    if name in name_owner:
        name = '%s%d' % (base, ident)
    return name

for ident in sorted(texts):
    if ident not in chosen:
        name = from_text(ident)
        chosen[ident] = name
        name_owner[name] = ident


# Which definition each file's uses of a name refer to.
def namespace_at(text, pos):
    """The innermost namespace path open at pos (roughly: the last namespace line before it)."""
    path = []
    for m in re.finditer(r'^namespace\s+([\w:]+)\s*\{|^\}\s*//\s*namespace\s+([\w:]+)', text[:pos], re.M):
        if m.group(1):
            path.append(m.group(1))
        elif path:
            path.pop()
    return '::'.join(path)

local = collections.defaultdict(dict)      # file -> old name -> id
header_defs = collections.defaultdict(list)  # old name -> [(id, header, namespace)]
for f, name, ident, m in defs:
    local[f][name] = ident
    if f.endswith('.h'):
        header_defs[name].append((ident, f, namespace_at(contents[f], m.start())))

# Names that something other than a string constant declares too.
other_decl = set()
other_decl_in = collections.defaultdict(set)
for f, text in contents.items():
    before = set(other_decl)
    other_decl = set()
    stripped = def_re.sub('', text)
    for m in re.finditer(r'^\s*(k\w+)\s*(?:=\s*[^=\s]|,\s*(?:$|//)|$)', stripped, re.M):
        other_decl.add(m.group(1))
    for m in re.finditer(r'\benum\b[^{;]*\{([^}]*)\}', stripped):
        for part in m.group(1).split(','):
            w = re.match(r'\s*(k\w+)', part)
            if w:
                other_decl.add(w.group(1))
    for m in re.finditer(r'\b(?:constexpr|const|enum)\b[^;=(){}]*?\b(k\w+)\s*(?:=|\[|\{|;)', stripped):
        other_decl.add(m.group(1))
    other_decl_in[f] = other_decl
    other_decl = before | other_decl

def rel(f):
    return os.path.relpath(f, os.path.join(repo, 'src')) if '/src/' in f else f

def includes(f):
    return set(re.findall(r'^#include "([^"]+)"', contents[f], re.M))

problems = []
changed = {}
literal_re = re.compile(
    r'\b(LoadString|LoadQString|LoadQStringOr|FindString|FormText|FormCount|FormPrintf|MessageBox|Headers|LoadStringOr)\(\s*(?:(&?\w+|this),\s*)?(\d{4,5})\b')
for f, text in contents.items():
    new = text
    for m in reversed(list(def_re.finditer(new))):
        ident = int(m.group(2))
        comment = m.group(3) or ''
        if ident not in texts or (ident < 3000 and '"' not in comment):
            continue
        start = m.start()
        # the comment lines right above it spoke of it (or of its group)
        while True:
            prev_start = new.rfind('\n', 0, start - 1) + 1 if start > 0 else 0
            if start == 0 or not new[prev_start:start].lstrip().startswith('//'):
                break
            start = prev_start
        new = new[:start] + new[m.end():]
    inc = includes(f)
    own_header = f[:-4] + '.h' if f.endswith('.cpp') else None
    for old in set(re.findall(r'\bk\w+\b', new)):
        if old in local[f]:
            ident = local[f][old]
            if old in other_decl_in[f]:
                # Something else of this name lives here too: only the
                # namespace-qualified uses are surely the string's.
                new = re.sub(r'(?<![\w:])(?:\w+::)+' + old + r'\b', 'ids::' + chosen[ident], new)
                problems.append('%s: %s also names something else; only qualified uses renamed' % (rel(f), old))
            else:
                new = re.sub(r'(?<![\w:])' + old + r'\b', 'ids::' + chosen[ident], new)
            continue
        if old not in header_defs:
            continue
        # qualified uses
        aliases = dict((a, t) for a, t in re.findall(r'^\s*namespace (\w+) = (?:quillock::)?(\w+);', new, re.M))
        for ident, h, ns in header_defs[old]:
            last = ns.split('::')[-1] if ns else ''
            if last and last != 'quillock':
                for q in [last] + [a for a, t in aliases.items() if t == last]:
                    new = re.sub(r'(?<![\w:])(?:quillock::)?' + q + '::' + old + r'\b', 'ids::' + chosen[ident], new)
        # unqualified uses
        if not re.search(r'(?<![\w:])' + old + r'\b', new):
            continue
        cands = [(i, h, ns) for i, h, ns in header_defs[old]
                 if rel(h) in inc or (own_header and h == own_header)]
        if len(cands) == 1 and old not in other_decl:
            new = re.sub(r'(?<![\w:])' + old + r'\b', 'ids::' + chosen[cands[0][0]], new)
        else:
            problems.append('%s: unqualified %s (headers %s, also declared elsewhere: %s)' % (
                rel(f), old, [(i, rel(h)) for i, h, _ in header_defs[old]], old in other_decl))
    def lit(m):
        ident = int(m.group(3))
        if ident not in texts:
            return m.group(0)
        return m.group(0)[:m.start(3) - m.start(0)] + 'ids::' + chosen[ident]
    new = literal_re.sub(lit, new)
    if new != text:
        if 'generated/string_ids.h' not in new:
            incs = list(re.finditer(r'^#include [<"][^\n]*\n', new, re.M))
            if incs:
                pos = incs[-1].end()
                new = new[:pos] + '#include "generated/string_ids.h"\n' + new[pos:]
            else:
                pos = new.find('\n', new.find('#pragma once')) + 1 if '#pragma once' in new else 0
                new = new[:pos] + '#include "generated/string_ids.h"\n' + new[pos:]
        if 'namespace quillock' not in new:
            new = re.sub(r'(?<![\w:])ids::', 'quillock::ids::', new)
        changed[f] = new

# Comments that spoke of removed constants only, and namespaces left empty.
emptied = set()
for f in list(changed):
    t = changed[f]
    orig = contents[f]
    lines_ = t.split('\n')
    out_l = []
    i = 0
    while i < len(lines_):
        j = i
        while j < len(lines_) and lines_[j].lstrip().startswith('//'):
            j += 1
        if j > i:
            block = lines_[i:j]
            prev = out_l[-1].strip() if out_l else ''
            nxt = lines_[j].strip() if j < len(lines_) else ''
            alone = (prev == '' or prev.endswith('{')) and (nxt == '' or nxt.startswith('}'))
            pattern = re.escape('\n'.join(block)) + r'\n(?:(?:static\s+|inline\s+)*constexpr\s+(?:std::)?uint32_t\s+k\w+\s*=)'
            if alone and re.search(pattern, orig):
                i = j
                if nxt == '' and (prev == '' or prev.endswith('{')) and j < len(lines_):
                    i = j + 1
                continue
            out_l.extend(block)
            i = j
            continue
        out_l.append(lines_[i])
        i += 1
    t = '\n'.join(out_l)
    for m in re.finditer(r'^namespace (\w+) \{\n\s*\}\s*// namespace \1\n\n?', t, re.M):
        emptied.add(m.group(1))
    t = re.sub(r'^(?://[^\n]*\n)*namespace (\w+) \{\n\s*\}\s*// namespace \1\n\n?', '', t, flags=re.M)
    t = re.sub(r'\n{3,}', '\n\n', t)
    changed[f] = t
for f in contents:
    t = changed.get(f, contents[f])
    nt = t
    for ns in emptied:
        nt = re.sub(r'^\s*using namespace (?:quillock::)?' + ns + r';\n', '', nt, flags=re.M)
        nt = re.sub(r'^namespace \w+ = (?:quillock::)?' + ns + r';\n', '', nt, flags=re.M)
    if nt != t:
        changed[f] = nt
print('emptied namespaces:', sorted(emptied))

# ids written as numbers in tables of src/
for f, text in list(contents.items()):
    if '/src/' not in f:
        continue
    t = changed.get(f, text)
    out_lines = []
    for line in t.split('\n'):
        if line.lstrip().startswith(('//', '#')) or re.match(r'\s*(?:static\s+)?constexpr\s+int\s', line):
            out_lines.append(line); continue
        cut = line.find('//')
        code, rest = (line, '') if cut < 0 else (line[:cut], line[cut:])
        def rep(m):
            i = int(m.group(1))
            return 'ids::' + chosen[i] if i in texts and i >= 3000 else m.group(0)
        # not inside string literals: only touch code outside quotes
        parts = re.split(r'("(?:[^"\\]|\\.)*")', code)
        parts = [p if p.startswith('"') else re.sub(r'(?<![\w.])(\d{4,5})\b(?!\.)', rep, p) for p in parts]
        out_lines.append(''.join(parts) + rest)
    nt = '\n'.join(out_lines)
    if nt != t:
        if 'generated/string_ids.h' not in nt:
            incs = list(re.finditer(r'^#include [<"][^\n]*\n', nt, re.M))
            pos = incs[-1].end()
            nt = nt[:pos] + '#include "generated/string_ids.h"\n' + nt[pos:]
        changed[f] = nt

# leftover literals for a look by hand
leftovers = []
for f, text in changed.items() if False else contents.items():
    t = changed.get(f, text)
    for m in re.finditer(r'\b(2[0-2]\d{3}|3\d{3})\b', t):
        line_start = t.rfind('\n', 0, m.start()) + 1
        line = t[line_start:t.find('\n', m.start())]
        if line.lstrip().startswith('//'):
            continue
        if int(m.group(1)) in texts:
            leftovers.append('%s: %s' % (os.path.relpath(f, repo), line.strip()))

# the table with names
out = []
for line in lines:
    m = row_re.match(line)
    if m:
        out.append('%s\t%s\t%s' % (m.group(1), chosen[int(m.group(1))], m.group(3)))
    else:
        out.append(line)

print('definitions', len(defs), 'files changed', len(changed), 'rows', len(texts))
print('problems:'); print('\n'.join(problems))
print('leftover literals (%d):' % len(leftovers)); print('\n'.join(leftovers))
dups = [n for n, c in collections.Counter(chosen.values()).items() if c > 1]
print('duplicate names:', dups)
if apply:
    for f, t in changed.items():
        open(f, 'w', encoding='utf-8').write(t)
    open(table_path, 'w', encoding='utf-8').write('\n'.join(out))
