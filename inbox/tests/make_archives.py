#!/usr/bin/env python3
"""Builds the archives the inbox tests feed in: one well-formed report archive as the
workstation makes it (with `zip -P`, traditional encryption and the password marker), and
hostile or broken variants, each named after its case.

usage: make_archives.py OUTDIR
"""
import io
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

STAMP = "2026_12_13_04_00"
MACHINE = "ACME"


def report_ini(customer="ACME Print Shop", serial="SN-1001", q2="2", extra=""):
    lines = [
        "[Version]", "INIVersion=1.0",
        "[GroupCustomer]", f"CustomerName={customer}", "CustomerID=C-42", "CustomerSONumber=SO-7",
        "CustomerRegion=EMEA",
        "[GroupProduct]", "ProductType=Aldera 800", f"ProductSerialNumber={serial}",
        "ProductExposureHeadType=Head 64", "ProductAutomationType=Manual", "ProductWorkflowType=Flow",
        "ProductWorkflowSoftwareVersion=7.1",
        "[GroupInstallation]", "InstallationStart=2026-12-01", "InstallationEnd=2026-12-03",
        "InstallationDuration=3", "InstallationTeamMember1=Tom", "InstallationTeamMember2=",
        "InstallationTeamMember3=", "InstallationTeamMember1DoneFlag=true",
        "InstallationTeamMember2DoneFlag=false", "InstallationTeamMember3DoneFlag=false",
        "InstallationSummary=Went well\xa5mostly",
    ]
    groups = [("General", 7, 6), ("Hardware", 7, 7), ("Software", 7, 7), ("Performance", 6, 6)]
    for prefix, texts, yesno in groups:
        lines.append(f"[Group{prefix}]")
        for n in range(1, texts + 1):
            text = "first line\xa5second line" if (prefix, n) == ("General", 2) else ""
            lines.append(f"{prefix}Q{n}Text={text}")
        for n in range(1, yesno + 1):
            value = q2 if (prefix, n) == ("General", 2) else "1"
            lines.append(f"{prefix}Q{n}YN={value}")
    return ("\r\n".join(lines) + "\r\n" + extra).encode("cp1252")


def description():
    return ("Trovel Version 3.00.07\r\n\r\nCollection Date: 12/13/26  04:00:00\r\n"
            "IP Address:      127.0.0.1      10.1.2.3\r\nProduct:         Aldera 800\r\n"
            f"Computer Name:   {MACHINE}\r\nRegion:          EMEA\r\n\r\nSubject:\r\n--------\r\n"
            "Installation Report\r\n\r\nProblem Description:\r\n--------------------\r\n"
            "see xml report.\r\n \r\n").encode("cp1252")


def workstation_zip(path, password="pavis", marker=None, report=None, files=None):
    """A collection folder packed with Info-ZIP's zip, as the workstation packs it."""
    folder = tempfile.mkdtemp()
    try:
        os.makedirs(os.path.join(folder, "Workstation"))
        with open(os.path.join(folder, f"{MACHINE}_{STAMP}.txt"), "wb") as f:
            f.write(description())
        with open(os.path.join(folder, "Workstation", "Corvidadata.ini"), "wb") as f:
            f.write(report if report is not None else report_ini())
        for name, data in (files or {}).items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)) or folder, exist_ok=True)
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        marker = password if marker is None else marker
        if marker:
            open(os.path.join(folder, " -PASSWORD=" + marker), "wb").close()
        args = ["zip", "-q", "-r"] + (["-P", password] if password else []) + [os.path.abspath(path), "."]
        subprocess.run(args, cwd=folder, check=True)
    finally:
        shutil.rmtree(folder)


def plain_zip(path, entries):
    """Entries written as given, names and all (Python's zipfile lets any name through)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in entries:
            info = zipfile.ZipInfo(name) if isinstance(name, str) else name
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)


def good_entries(extra):
    return [(f"{MACHINE}_{STAMP}.txt", description()), ("Workstation/Corvidadata.ini", report_ini())] + extra


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)

    workstation_zip(p("good.zip"))
    workstation_zip(p("retry.zip"), files={"Workstation/late.log": b"the retry's extra log\r\n"})
    workstation_zip(p("later.zip"), report=report_ini(q2="1"))
    workstation_zip(p("wrong_password.zip"), password="pavis", marker="other")
    workstation_zip(p("no_marker.zip"), password="pavis", marker="")
    workstation_zip(p("garbage_report.zip"), report=bytes(range(256)) * 4)
    workstation_zip(p("no_sections.zip"), report=b"just some words\r\nno sections here\r\n")
    workstation_zip(p("zip_in_zip.zip"), files={"Workstation/inner.zip": open(p("good.zip"), "rb").read()})
    good = open(p("good.zip"), "rb").read()
    with open(p("truncated.zip"), "wb") as f:
        f.write(good[: len(good) * 2 // 3])
    with open(p("not_a_zip.zip"), "wb") as f:
        f.write(b"hello, this is not an archive\n")

    plain_zip(p("dotdot.zip"), good_entries([("../evil.txt", b"escaped")]))
    plain_zip(p("backslash_dotdot.zip"), good_entries([("Workstation\\..\\..\\evil.txt", b"escaped")]))
    plain_zip(p("absolute.zip"), good_entries([("/tmp/inbox-test-evil.txt", b"escaped")]))
    plain_zip(p("drive_letter.zip"), good_entries([("C:/evil.txt", b"escaped")]))
    plain_zip(p("device_name.zip"), good_entries([("Workstation/CON.txt", b"device")]))
    plain_zip(p("two_reports.zip"), good_entries([("Other/Corvidadata.ini", report_ini())]))
    plain_zip(p("no_report.zip"), [(f"{MACHINE}_{STAMP}.txt", description())])
    # A name in the workstation's code page, not UTF-8: taken, and shown as UTF-8.
    cp1252 = zipfile.ZipInfo("Workstation/caf\u00e9.log")
    plain_zip(p("cp1252_name.zip"), good_entries([(cp1252, b"latin name")]))
    # Rewrite the name bytes as Windows-1252 (Python would store UTF-8 with its flag).
    data = open(p("cp1252_name.zip"), "rb").read()
    data = data.replace("caf\u00e9".encode("utf-8"), b"caf\xe9 ")
    data = clear_utf8_flags(data)
    with open(p("cp1252_name.zip"), "wb") as f:
        f.write(data)
    # Duplicate entry names: the second must not overwrite the first.
    import warnings
    warnings.simplefilter("ignore")
    plain_zip(p("same_name_twice.zip"), good_entries([("Workstation/a.log", b"one"), ("Workstation/a.log", b"two")]))
    # 64 MiB of zeros: deflates about a thousand to one.
    plain_zip(p("bomb.zip"), good_entries([("Workstation/zeros.log", bytes(64 << 20))]))


def clear_utf8_flags(data):
    """Clears bit 11 (UTF-8 names) in every local and central header."""
    out = bytearray(data)
    for signature, flags_at in ((b"PK\x03\x04", 7), (b"PK\x01\x02", 9)):
        i = out.find(signature)
        while i >= 0:
            out[i + flags_at] &= ~0x08
            i = out.find(signature, i + 4)
    return bytes(out)


if __name__ == "__main__":
    main()
