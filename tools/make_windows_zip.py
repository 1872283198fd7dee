#!/usr/bin/env python3
"""Packs the Windows release: a zip whose entries are named NAME=FILE, every
text file (README.txt, the licences) with CR LF line ends for Notepad, and
@VERSION@ in README.txt replaced. Entries carry the given time (seconds since
1970), so the same files give the same zip.

    make_windows_zip.py OUT.zip VERSION SECONDS NAME=FILE...
"""

import sys
import time
import zipfile


def main(argv):
    if len(argv) < 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out, version, seconds = argv[1], argv[2], int(argv[3])
    stamp = time.gmtime(max(seconds, 315532800))[:6]  # zip times start in 1980
    with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for entry in argv[4:]:
            name, _, path = entry.partition('=')
            with open(path, 'rb') as f:
                data = f.read()
            if not name.endswith('.exe'):
                text = data.decode('utf-8').replace('@VERSION@', version)
                text = text.replace('\r\n', '\n').replace('\n', '\r\n')
                data = text.encode('utf-8')
            info = zipfile.ZipInfo(name, stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, data)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
