#!/usr/bin/python3
"""zip_check.py ARCHIVE [options]: reads a zip archive the way the support centre does
(Python's zipfile) and reports on it, for the tests of everything that writes archives.

  --password PW     the password of encrypted entries (none by default)
  --only GLOB       only the entries whose names match GLOB
  --sorted          entries by name instead of archive order
  --line FORMAT     print FORMAT for every entry: an f-string over `i`, the entry's ZipInfo
                    (e.g. "{i.filename} {i.flag_bits & 1}"); --dir-line for folders
  --check EXPR      every entry must satisfy EXPR (a Python expression over `i`): exit 4
  --encrypted       every file entry that holds bytes must be encrypted: exit 3
  --test            read every file entry (CRC and password checked): exit 1 on a failure
  --extract DIR     extract the entries into DIR
  --names-file F    write the entry names to F, one a line, in archive order

Output is UTF-8. Exit 0 when everything asked for holds.
"""
import argparse
import fnmatch
import sys
import zipfile


def render(fmt, info):
    # The format is a test's own text, evaluated as an f-string with the entry as `i`.
    return eval("f" + repr(fmt), {}, {"i": info})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("archive")
    parser.add_argument("--password", default="")
    parser.add_argument("--only")
    parser.add_argument("--sorted", action="store_true")
    parser.add_argument("--line")
    parser.add_argument("--dir-line")
    parser.add_argument("--check")
    parser.add_argument("--encrypted", action="store_true")
    parser.add_argument("--test", action="store_true")
    parser.add_argument("--extract")
    parser.add_argument("--names-file")
    args = parser.parse_args()
    password = args.password.encode() or None

    with zipfile.ZipFile(args.archive) as archive:
        if args.names_file:
            with open(args.names_file, "w", encoding="utf-8") as out:
                out.write("".join(name + "\n" for name in archive.namelist()))
        entries = archive.infolist()
        if args.only:
            entries = [i for i in entries if fnmatch.fnmatchcase(i.filename, args.only)]
        if args.sorted:
            entries.sort(key=lambda i: i.filename)
        for i in entries:
            fmt = args.dir_line if i.is_dir() and args.dir_line is not None else args.line
            if fmt is not None:
                sys.stdout.buffer.write(render(fmt, i).encode("utf-8") + b"\n")
        sys.stdout.flush()
        if args.check:
            failed = [i.filename for i in entries if not eval(args.check, {}, {"i": i})]
            if failed:
                print("entries failing", args.check, ":", failed)
                return 4
        if args.encrypted:
            plain = [i.filename for i in entries if not i.is_dir() and i.file_size > 0 and not i.flag_bits & 1]
            if plain:
                print("stored without encryption:", plain)
                return 3
        if args.test:
            for i in entries:
                if not i.is_dir():
                    try:
                        archive.read(i, pwd=password)
                    except (RuntimeError, zipfile.BadZipFile, OSError) as error:
                        print(i.filename + ":", error)
                        return 1
        if args.extract:
            for i in entries:
                archive.extract(i, args.extract, pwd=password)
    return 0


if __name__ == "__main__":
    sys.exit(main())
