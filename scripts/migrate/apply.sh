#!/bin/bash
# The string-name migration over a checkout (argument: its top folder): the
# script, then the cleanups it cannot do. See README.md beside this file.
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$1"
python3 "$here/name_strings.py" "$PWD" --apply > /tmp/ns-apply.txt
python3 - <<'PY'
p='resources/strings.txt'
s=open(p).read()
old='# Quillock string table: one row per string, "<id><TAB><text>", UTF-8.\n'
if old in s:
    s=s.replace(old,'''# Quillock string table: one row per string, "<id><TAB><name><TAB><text>", UTF-8.
# <name> is the constant code uses (quillock::ids::<name> in "generated/string_ids.h",
# generated from this file at build time): every row needs one, each name once.
''')
s=s.replace('# Language files (kvaultLLSS.lng) use the same rows; see README.md.','# Language files (kvaultLLSS.lng) use the same rows without the name; see lang/README.md.')
s=s.replace('1\tkEnglish\tEnglish','1\tkLanguageName\tEnglish').replace('128\tkQuillockKVaultTarnwickQuillockFiles\t','128\tkDocumentType\t')
open(p,'w').write(s)
PY
for h in src/interchange/interchange_ids.h src/shell/about/about_texts.h src/shell/options/options_texts.h; do
  [ -f $h ] || continue
  inc=${h#src/}; ns=$(grep -o "^namespace [a-z:_]*" $h | head -1 | awk '{print $2}'); short=${ns##*::}
  grep -rln "\"$inc\"" src tests bench fuzz | while read f; do
    sed -i "\|#include \"$inc\"|d" $f
    sed -i "/using namespace \(quillock::\)\?$short;/d; /^namespace \w* = \(quillock::\)\?$short;/d" $f
    if ! grep -q 'generated/string_ids.h' $f; then echo "NEEDS generated include: $f"; fi
    if grep -q "$short::" $f; then echo "STILL USES $short:: in $f"; fi
  done
  git rm -qf $h
done
# Names chosen by hand where the generated ones say too little.
rename() {
  sed -i "s/^\([0-9]*\)\t$1\t/\1\t$2\t/" resources/strings.txt
  grep -rlw "ids::$1" src tests bench fuzz | xargs -r sed -i "s/ids::$1\b/ids::$2/g"
}
rename kOk kButtonOk
rename kIdsCancel kButtonCancel
rename kIdsHelp kButtonHelp
rename kIdPleaseEnter kPleaseEnter
rename kIdInvalidValue kInvalidValue
rename kTitle kQuickAccessTitle
