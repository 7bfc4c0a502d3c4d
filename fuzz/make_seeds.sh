#!/usr/bin/env bash
# Writes a few small, valid table files (dBase III/IV and Visual FoxPro) into
# the folder given (default: fuzz/corpus next to this script), as seeds for the
# fuzz targets. The bytes are put together with plain struct packing.
set -euo pipefail
out="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/corpus}"
mkdir -p "$out"
/usr/bin/python3 - "$out" <<'PY'
import os, struct, sys
out = sys.argv[1]

def table(name, version, mark, fields, records, eof, backlink=None):
    fox = backlink is not None
    rl = 1 + sum(f[2] for f in fields)
    hl = 32 + 32 * len(fields) + 1 + (263 if fox else 0)
    h = struct.pack('<BBBBIHH16xBB2x', version, 124, 3, 15, len(records), hl, rl, 0, mark)
    off = 1
    for fname, typ, width, dec, flags in fields:
        h += struct.pack('<11scIBBB13x', fname.encode(), typ.encode(), off if fox else 0, width, dec, flags)
        off += width
    h += b'\r'
    if fox:
        h += backlink.ljust(263, b'\0')
    body = b''.join(records)
    assert all(len(r) == rl for r in records)
    with open(os.path.join(out, name), 'wb') as f:
        f.write(h + body + (b'\x1a' if eof else b''))

def c(s, w): return s.encode('cp1250').ljust(w)
def n(s, w): return s.rjust(w).encode()

table('dbase3.dbf', 0x03, 0xC8,
      [('NUME', 'C', 12, 0, 0), ('NR', 'N', 5, 0, 0), ('SUMA', 'N', 8, 2, 0), ('DATA', 'D', 8, 0, 0), ('VIU', 'L', 1, 0, 0)],
      [b' ' + c('Ştefan Ţuţu', 12) + n('12', 5) + n('-3.50', 8) + b'20240229' + b'T',
       b'*' + c('şters', 12) + n('1', 5) + b' ' * 8 + b' ' * 8 + b'F',
       b' ' + c('', 12) + b' ' * 5 + n('99999.99', 8) + b'00000000' + b'?'],
      True)
table('dbase3_empty.dbf', 0x03, 0xC8, [('CRT', 'N', 8, 0, 0)], [], True)
table('dbase3_memo.dbf', 0x83, 0x57,
      [('NUME', 'C', 10, 0, 0), ('NOTE', 'M', 10, 0, 0), ('F', 'F', 10, 3, 0)],
      [b' ' + c('Ion', 10) + n('1', 10) + n('1.250', 10)],
      True)
table('dbase4.dbf', 0x8B, 0x64,
      [('COD', 'C', 4, 0, 0), ('VAL', 'N', 20, 4, 0)],
      [b' ' + c('AB', 4) + n('123456789012.3456', 20)],
      False)
table('foxpro.dbf', 0x30, 0xC8,
      [('ID', 'I', 4, 0, 0), ('NUME', 'C', 10, 0, 0), ('PRET', 'Y', 8, 4, 0), ('COTA', 'B', 8, 0, 0),
       ('DATA', 'D', 8, 0, 0), ('ORA', 'T', 8, 0, 0), ('OK', 'L', 1, 0, 0), ('_NullFlags', '0', 1, 0, 5)],
      [b' ' + struct.pack('<i', -5) + c('Ana', 10) + struct.pack('<q', 123450) + struct.pack('<d', 0.25)
       + b'20230101' + b'\0' * 8 + b'T' + b'\0',
       b'*' + struct.pack('<i', 6) + c('Şters', 10) + b'\0' * 8 + b'\0' * 8 + b' ' * 8 + b'\0' * 8 + b'F' + b'\0'],
      False, b'..\\date\\acte.dbc')
table('foxpro_autoinc.dbf', 0x31, 0x03,
      [('NR', 'I', 4, 0, 0x0C), ('TEXT', 'C', 6, 0, 0)],
      [b' ' + struct.pack('<i', 1) + c('unu', 6)],
      False, b'')
PY
ls "$out"
