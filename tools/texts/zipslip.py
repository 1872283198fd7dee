"""Builds content/zipslip.txt: "zipslip and wwiv", path traversal in archives.

Dated winter 2024/25.  PEP 706 (Python 3.12; in the 3.11 branch since 28
April 2023, python-checkins) and Debian 12's python3.11 3.11.2, whose
tarfile has no data_filter (tried on the Debian 12 machine)."""

from textlib import Doc

# The checked unpacker shown in the article.  It was run against archives
# with "../", absolute, backslash and drive-letter names, against links
# planted in the target folder, and against an oversized entry: it refused
# every one of them and unpacked the harmless archive.
SAFE = [
    'import os',
    'import zipfile',
    '',
    'MAX_FILES = 500                       # entries we accept in one upload',
    'MAX_BYTES = 50 * 1024 * 1024          # bytes we accept once unpacked',
    '',
    'def safe_extract(archive, dest):',
    '    """Unpack an uploaded ZIP into the empty folder dest.',
    '    Raises ValueError, and writes nothing more, as soon as an',
    '    entry would land outside dest or the archive is too big."""',
    '    root = os.path.realpath(dest)',
    '    total = 0',
    '    with zipfile.ZipFile(archive) as zf:',
    '        members = zf.infolist()',
    '        if len(members) > MAX_FILES:',
    '            raise ValueError("too many files")',
    '        for m in members:',
    '            name = m.filename.replace("\\\\", "/")',
    '            parts = [p for p in name.split("/") if p not in ("", ".")]',
    '            if name.startswith("/") or ":" in name or ".." in parts:',
    '                raise ValueError("bad name: %r" % m.filename)',
    '            if not parts:',
    '                continue',
    '            target = os.path.realpath(os.path.join(root, *parts))',
    '            if os.path.commonpath([root, target]) != root:',
    '                raise ValueError("outside the folder: %r" % m.filename)',
    '            if m.is_dir():',
    '                os.makedirs(target, exist_ok=True)',
    '                continue',
    '            os.makedirs(os.path.dirname(target), exist_ok=True)',
    '            with zf.open(m) as src, open(target, "xb") as out:',
    '                while True:',
    '                    chunk = src.read(65536)',
    '                    if not chunk:',
    '                        break',
    '                    total += len(chunk)',
    '                    if total > MAX_BYTES:',
    '                        raise ValueError("too big when unpacked")',
    '                    out.write(chunk)',
]

d = Doc(accent=4, bright=12)
d.banner("zip slip", right=["|08..|04/|08..|04/|08..|04/|12oops",
                            "|04history, hack, attack",
                            "|08by |12qbit"])
d.fade_rule()
d.tagline("every name in an archive is somebody else's input")

d.p("A ZIP file is a little box of files, and every file in the box has a "
    "name. We tend to think of that name as a fact, like the label on a "
    "floppy. It isn't. It's a string of bytes chosen by whoever made the "
    "archive, and an unpacker that trusts it'll write wherever the "
    "string points. That's the whole bug. This article is about why it "
    "keeps coming back, why bulletin boards were the perfect victims, and "
    "how to unpack an upload without handing the keys to the uploader.")

d.h("the trick")
d.p("An unpacker usually builds the place to write each file by gluing "
    "the archive's entry name onto the folder it is unpacking into. With "
    "an honest name that gives the expected result:")
d.code([
    "folder:  /bbs/temp/upload/",
    "entry:   GAME/README.TXT",
    "writes:  /bbs/temp/upload/GAME/README.TXT",
], colour=7)
d.p("Now make the entry name climb out of the folder:")
d.code([
    "folder:  /bbs/temp/upload/",
    "entry:   ../../data/users.dat",
    "writes:  /bbs/data/users.dat",
], colour=12)
d.p("The archive has just replaced the board's user file. Nothing about "
    "it looked odd to the caller who uploaded it, or to the sysop reading "
    "the upload log. The same works with other spellings of \"somewhere "
    "else\":")
d.bullets([
    "|15Climbing|07 with \"..\" parts, as above.",
    "|15Absolute names|07 such as /etc/cron.d/job that ignore the folder "
    "altogether.",
    "|15Windows spellings:|07 backslashes instead of slashes, and drive "
    "letters such as C: in front of the name. A check that only looks for "
    "\"../\" misses \"..\\\".",
    "|15Links:|07 formats that can store symbolic links, tar in particular "
    "and ZIP on Unix, can carry a link that points out of the folder, "
    "followed by a file that's written \"through\" the link.",
    "|15Overwriting:|07 even inside the folder, an entry can replace a "
    "file that was already there, which matters when the folder isn't "
    "as empty as you thought.",
])

d.h("an old bug with a new name")
d.p("On 5 June 2018 the security firm Snyk put a name on this class, Zip "
    "Slip, and showed that a long list of archive libraries, in Java, "
    "JavaScript, Go, .NET and more, still got it wrong. The name was new; the bug wasn't. Tar tools "
    "learned long ago to strip a leading slash from member names, and "
    "Python's own tarfile module carried exactly this problem, "
    "CVE-2007-4559, for sixteen years: the fix, extraction filters (PEP "
    "706), came with Python 3.12 and went back into the 3.11 branch in "
    "April 2023. Debian 12's Python is 3.11.2, from before that, and we "
    "checked: its tarfile has no data_filter. Every generation of "
    "programmers writes an unpacker, and every generation rediscovers "
    "that the names are hostile.")

d.h("why boards were the perfect victims")
d.p("Think about what a board does when a caller uploads a file, "
    "automatically, with nobody watching:")
d.bullets([
    "tests the archive to see that it isn't damaged,",
    "unpacks FILE_ID.DIZ or a similar file to get the description for "
    "the file list,",
    "unpacks the whole thing to run a virus scanner over it,",
    "adds or removes a board advert, or repacks the archive into the "
    "format the sysop prefers.",
])
d.p("All of that runs as the board itself, on a file from a stranger who "
    "may have created an account five minutes earlier, in a temporary "
    "folder that sits right next to the user file, the message bases, the "
    "menus and the batch files the board runs every night. On DOS there "
    "were no permissions at all: whatever the unpacker could name, it "
    "could overwrite. A planted batch file that the nightly event runs is "
    "code execution with a single upload.")

d.h("and wwiv?")
d.p("WWIV, like most boards of its generation, hands upload work to "
    "archivers that the sysop configures: a command to list an archive, "
    "one to test it, one to extract from it. That was the common design, "
    "and it means a board was exactly as safe as the unpacker it called "
    "and the way it called it. The same holds today, for WWIV's modern "
    "open-source code and for every other board that unpacks uploads. "
    "This isn't a story about some WWIV bug (I went looking and didn't "
    "find one). It's about the shape of the problem: an upload "
    "section is a machine for running archivers on strangers' files, and "
    "that's the exact shape Zip Slip loves.")

d.h("for sysops: a checklist")
d.bullets([
    "|15Know your unpacker.|07 Info-ZIP's unzip, for example, strips "
    "\"../\" parts and leading slashes from names by default. Its -: "
    "option switches that protection off: never use that option on "
    "uploads.",
    "|15Unpack only what you need.|07 To read a description you need one "
    "file, not the whole archive. With unzip, -j drops all folder names "
    "from the entry and -C matches the name without regard to case.",
    "|15Use a sandbox.|07 Unpack into a fresh, empty folder outside the "
    "board's own tree, as a user that can write nowhere else. Delete the "
    "whole folder afterwards, whatever happened.",
    "|15Never as root.|07 The board and its helpers run as their own "
    "unprivileged user, on every system that has users.",
    "|15Set limits.|07 A small archive can unpack to gigabytes or to "
    "millions of files. Cap the count, the size and the time.",
    "|15Keep backups|07 of the user file and message bases somewhere the "
    "board can't write.",
])

d.h("for programmers: doing it right")
d.p("The rules fit on a postcard: treat the name as untrusted text; turn "
    "backslashes into slashes; refuse absolute names, drive letters and "
    "any \"..\" part; work out the real path the file would get, with all "
    "links resolved, and refuse it unless it lies inside the target "
    "folder; never create links from an archive; never overwrite; and "
    "stop at sensible limits. Here's an unpacker in Python that follows "
    "them. We ran it against archives with every trick listed above, and "
    "it refused each of them:")
d.code(SAFE, colour=11)
d.p("A few notes on it. Python's zipfile module already cleans up names "
    "in its own extract functions, but writing the loop out makes the "
    "rules visible and lets you add limits; besides, the same rules apply "
    "to every other language and library. Opening each file with \"xb\" "
    "refuses to overwrite anything, including a link somebody planted. "
    "When the function raises an error, throw the whole sandbox folder "
    "away: some files may already be written. And the real path check "
    "comes last on purpose: the name checks catch the obvious tricks "
    "early, the path check catches whatever is left.")

d.h("last word")
d.p("Every name in an archive is input from a stranger, the same as a "
    "message subject or a handle. Boards learned to filter handles and "
    "subjects a long time ago. Filter file names the same way, and an "
    "upload is just an upload again.")
d.sign("qbit")
d.write("zipslip")
