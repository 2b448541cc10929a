#!/usr/bin/env python3
"""Checks what Windows reads from a release efxtune.exe before it runs it.

Usage: check_release_exe.py EXE...

Reads each executable's manifest (RT_MANIFEST) and version resource from its
PE resource tree and fails when:
- a 32-bit executable declares an execution level: Windows then switches off
  the file virtualization that lets it share the drill's teacher.ini in a
  protected folder such as Program Files;
- the manifest does not ask for common controls 6, or asks for DPI awareness;
- the file name, the manifest or the version resource holds a word that makes
  Windows take a program without an execution level for an installer and ask
  for an administrator;
- it imports a DLL that Windows does not ship (zlib, the compiler's runtime):
  the release is one file that runs as it is copied;
- it is larger than its ceiling: one include of iostreams once doubled the
  exe with the library's locale machinery, and nobody saw it for weeks.
"""
import re
import struct
import sys
import xml.etree.ElementTree as ElementTree

RT_VERSION = 16
RT_MANIFEST = 24
MACHINE_I386 = 0x14C
INSTALLER_WORDS = re.compile(r"setup|install|update|patch", re.IGNORECASE)
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "shell32.dll",
               "ole32.dll", "oleaut32.dll", "advapi32.dll", "msvcrt.dll", "comdlg32.dll",
               "winmm.dll", "shlwapi.dll", "windowscodecs.dll", "msacm32.dll", "mfplat.dll",
               "mfreadwrite.dll", "ntdll.dll", "version.dll", "uxtheme.dll"}
# About a fifth above the sizes measured without iostreams (1,023,488 and
# 910,848 bytes): room for features, none for a library's pull.
MOST_BYTES = {True: 1184 * 1024, False: 1056 * 1024}


class PeImage:
    def __init__(self, data):
        self.data = data
        pe = self.u32(0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE executable")
        self.machine, sections = struct.unpack_from("<HH", data, pe + 4)
        optional_size = self.u16(pe + 20)
        optional = pe + 24
        directories = optional + (96 if self.u16(optional) == 0x10B else 112)
        self.import_rva = self.u32(directories + 1 * 8)
        self.resource_rva = self.u32(directories + 2 * 8)
        table = optional + optional_size
        self.sections = [struct.unpack_from("<IIII", data, table + 40 * i + 8)
                         for i in range(sections)]

    def u16(self, offset):
        return struct.unpack_from("<H", self.data, offset)[0]

    def u32(self, offset):
        return struct.unpack_from("<I", self.data, offset)[0]

    def offset_of(self, rva):
        for virtual_size, address, raw_size, raw in self.sections:
            if address <= rva < address + max(virtual_size, raw_size):
                return raw + rva - address
        raise ValueError(f"address {rva:#x} lies in no section")

    def imported_dlls(self):
        names = []
        if not self.import_rva:
            return names
        descriptor = self.offset_of(self.import_rva)
        while any(struct.unpack_from("<5I", self.data, descriptor)):
            start = self.offset_of(self.u32(descriptor + 12))
            names.append(self.data[start:self.data.index(b"\0", start)].decode("ascii"))
            descriptor += 20
        return names

    def resources(self, type_id):
        """The data of every resource of that type, all names and languages."""
        if not self.resource_rva:
            return []
        root = self.offset_of(self.resource_rva)
        found = []
        for entry_id, offset in self.entries(root, root):
            if entry_id == type_id:
                self.collect(root, offset, found)
        return found

    def entries(self, root, directory):
        named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
        for i in range(named + numbered):
            name, offset = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
            yield (None if name & 0x80000000 else name), offset

    def collect(self, root, offset, found):
        if offset & 0x80000000:
            for _, child in self.entries(root, root + (offset & 0x7FFFFFFF)):
                self.collect(root, child, found)
            return
        rva, size = struct.unpack_from("<II", self.data, root + offset)
        start = self.offset_of(rva)
        found.append(self.data[start:start + size])


def local_name(tag):
    return tag.rsplit("}", 1)[-1]


def manifest_problems(manifest, is_32bit):
    problems = []
    root = ElementTree.fromstring(manifest)
    levels = [e.get("level") for e in root.iter() if local_name(e.tag) == "requestedExecutionLevel"]
    if levels and is_32bit:
        problems.append(f"declares the execution level {levels[0]}: no file virtualization")
    controls = [e for e in root.iter() if local_name(e.tag) == "assemblyIdentity"
                and e.get("name") == "Microsoft.Windows.Common-Controls"]
    if not controls or not controls[0].get("version", "").startswith("6."):
        problems.append("asks for no common controls 6")
    dpi = [e.text for e in root.iter() if local_name(e.tag) in ("dpiAware", "dpiAwareness")]
    if any(text and text.strip().lower() not in ("false", "unaware") for text in dpi):
        problems.append("declares DPI awareness")
    return problems, levels


def installer_words(path, manifests, versions):
    texts = [path.replace("\\", "/").rsplit("/", 1)[-1]]
    texts += [m.decode("utf-8", "replace") for m in manifests]
    texts += [v.decode("utf-16-le", "replace") for v in versions]
    return sorted({w.lower() for t in texts for w in INSTALLER_WORDS.findall(t)})


def check(path):
    with open(path, "rb") as f:
        data = f.read()
    image = PeImage(data)
    is_32bit = image.machine == MACHINE_I386
    manifests = image.resources(RT_MANIFEST)
    problems = []
    levels = []
    if len(manifests) != 1:
        problems.append(f"has {len(manifests)} manifests, not one")
    else:
        problems, levels = manifest_problems(manifests[0], is_32bit)
    words = installer_words(path, manifests, image.resources(RT_VERSION))
    if words:
        problems.append("names " + ", ".join(words) + ": Windows would take it for an installer")
    foreign = sorted(d for d in image.imported_dlls() if d.lower() not in SYSTEM_DLLS)
    if foreign:
        problems.append("imports " + ", ".join(foreign) + ", which Windows does not ship")
    if len(data) > MOST_BYTES[is_32bit]:
        problems.append(f"is {len(data):,} bytes, over its ceiling of {MOST_BYTES[is_32bit]:,}: "
                        "what did the last change pull in?")
    kind = "32-bit" if is_32bit else "64-bit"
    level = levels[0] if levels else "none"
    for problem in problems:
        print(f"FAIL {path} ({kind}): {problem}")
    if not problems:
        print(f"ok   {path} ({kind}): execution level {level}, common controls 6, "
              f"not DPI-aware, system DLLs only, {len(data):,} bytes")
    return not problems


def main(paths):
    if not paths:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    results = [check(path) for path in paths]
    return 0 if all(results) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
