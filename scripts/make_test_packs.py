"""Zips as others make them, for the pack tests: one as Explorer's "Send to ->
Compressed (zipped) folder" makes it on a Japanese PC (the set file one folder
deep, code page 932 names without the UTF-8 flag, MS-DOS as the maker), and a
table of hostile or damaged ones. tests/e2e/pack_test.cpp tells what each must do.
Usage: make_test_packs.py FOLDER"""
import os
import struct
import sys
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


class Cp932Info(zipfile.ZipInfo):
    """A name in code page 932 with bit 11 clear, as Explorer writes it."""

    def _encodeFilenameFlags(self):
        return self.filename.encode('cp932'), self.flag_bits & ~0x800


def entry(name, method=zipfile.ZIP_DEFLATED):
    info = Cp932Info(name, date_time=(2024, 4, 1, 8, 30, 0))
    info.create_system = 0
    info.compress_type = method
    return info


def bitmap(width, height, shade):
    row = bytes([shade, 255 - shade, shade // 2]) * width
    row += bytes((4 - len(row) % 4) % 4)
    pixels = row * height
    return (b'BM' + struct.pack('<IHHI', 54 + len(pixels), 0, 0, 54) +
            struct.pack('<IiiHHIIiiII', 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) +
            pixels)


def wave(samples, step):
    data = bytes((i * step) % 256 for i in range(samples))
    return (b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ' +
            struct.pack('<IHHIIHH', 16, 1, 1, 8000, 8000, 1, 8) + b'data' +
            struct.pack('<I', len(data)) + data)


def set_file(set1):
    """126 lines; set 1 as given, the others the drill's own names."""
    defaults = ['default', 'seikai.bmp', 'seikai.wav', 'machigai.bmp', 'machigai.wav', 'mascotd.bmp']
    lines = []
    for n in range(21):
        lines += set1 if n == 1 else defaults
    return b''.join(line.encode('cp932') + b'\r\n' for line in lines)


# Explorer-style: a teacher's folder zipped whole. The set file names the files
# where they were on her PC; they lie beside it in the zip.
folder = '3年2組の効果/'
media = [('ねこ.bmp', bitmap(6, 4, 40)), ('正解 ソフト.wav', wave(400, 3)),
         ('表.bmp', bitmap(5, 7, 90)), ('能力 十.wav', wave(300, 7)), ('予定表.bmp', bitmap(4, 4, 200))]
teacher = 'C:\\Users\\sensei\\Pictures\\'
with zipfile.ZipFile(os.path.join(out, 'explorer.zip'), 'w') as z:
    z.writestr(entry(folder), b'')
    z.writestr(entry(folder + '効果.nam'),
               set_file(['3-2'] + [teacher + name for name, _ in media]))
    for name, data in media:
        z.writestr(entry(folder + name), data)
for row, (_, data) in enumerate(media):
    with open(os.path.join(out, 'explorer-row%d.bin' % row), 'wb') as f:
        f.write(data)


def patch(path, name, offsets_value):
    """Overwrites a field of name's local header and central record."""
    with open(path, 'r+b') as f:
        data = bytearray(f.read())
        encoded = name.encode('cp932')
        for signature, field_offset, size in offsets_value['fields']:
            at = 0
            while True:
                at = data.find(signature, at)
                if at < 0:
                    break
                name_at = at + (30 if signature == b'PK\x03\x04' else 46)
                if data[name_at:name_at + len(encoded)] == encoded:
                    data[at + field_offset:at + field_offset + size] = struct.pack(
                        '<I', offsets_value['value'])
                at += 4
        f.seek(0)
        f.write(data)


LOCAL, CENTRAL = b'PK\x03\x04', b'PK\x01\x02'
good = bitmap(4, 4, 10)


def hostile(name, entries, set1=None):
    path = os.path.join(out, 'hostile-' + name + '.zip')
    fields = set1 or ['hostile'] + [entries[0][0].replace('/', '\\')] * 5
    with zipfile.ZipFile(path, 'w') as z:
        z.writestr(entry('set.nam'), set_file(fields))
        for entry_name, data in entries:
            z.writestr(entry(entry_name), data)
    return path


# Names that must never become a path; each set file names the entry itself.
for name, entry_name in [('dotdot', '../evil.bmp'), ('backdotdot', '..\\evil.bmp'),
                         ('deepdotdot', 'sub/../../evil.bmp'), ('absolute', '/evil.bmp'),
                         ('drive', 'C:/evil.bmp'), ('server', '//server/share/evil.bmp'),
                         ('device', 'sub/CON.bmp'), ('stream', 'evil.bmp:hidden')]:
    hostile(name, [(entry_name, good)])
# A bomb: 16 MiB of zeros that say they are 1000 bytes.
bomb = hostile('bomb', [('bomb.bmp', bytes(16 << 20))])
patch(bomb, 'bomb.bmp', {'fields': [(LOCAL, 22, 4), (CENTRAL, 24, 4)], 'value': 1000})
crc = hostile('crc', [('picture.bmp', good)])
patch(crc, 'picture.bmp', {'fields': [(LOCAL, 14, 4), (CENTRAL, 16, 4)], 'value': 0x12345678})
setcrc = hostile('setcrc', [('picture.bmp', good)])
patch(setcrc, 'set.nam', {'fields': [(LOCAL, 14, 4), (CENTRAL, 16, 4)], 'value': 0x12345678})

# Refused for what they hold.
with zipfile.ZipFile(os.path.join(out, 'no-set-file.zip'), 'w') as z:
    z.writestr(entry('picture.bmp'), good)
with zipfile.ZipFile(os.path.join(out, 'two-set-files.zip'), 'w') as z:
    z.writestr(entry('a.nam'), set_file(['a'] + ['picture.bmp'] * 5))
    z.writestr(entry('b/b.nam'), set_file(['b'] + ['picture.bmp'] * 5))
    z.writestr(entry('picture.bmp'), good)
with open(os.path.join(out, 'not-a-zip.zip'), 'wb') as f:
    f.write(b'PK\x03\x04' + bytes(range(256)) * 4)

# A bomb within its declared sizes: 1 GiB of zeros that a set names as a
# bitmap, in a zip of about 1 MB. After a full flush deflate starts afresh, so
# one mebibyte's blocks, repeated, are the whole; zipfile would take seconds.
import zlib
mebibyte = bytes(1 << 20)
squeeze = zlib.compressobj(9, zlib.DEFLATED, -15)
blocks = squeeze.compress(mebibyte) + squeeze.flush(zlib.Z_FULL_FLUSH)
stream = blocks * 1024 + zlib.compressobj(9, zlib.DEFLATED, -15).flush()
crc = 0
for _ in range(1024):
    crc = zlib.crc32(mebibyte, crc)
with zipfile.ZipFile(os.path.join(out, 'gigabyte.zip'), 'w') as z:
    z.writestr(entry('set.nam'), set_file(['gigabyte'] + ['maru.bmp'] * 5))
    offset = z.fp.tell()
    local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 20, 0, 8, 0, 0x21, crc, len(stream), 1 << 30,
                        8, 0) + b'maru.bmp'
    z.fp.write(local + stream)
    info = entry('maru.bmp')
    info.header_offset, info.CRC = offset, crc
    info.compress_size, info.file_size = len(stream), 1 << 30
    z.filelist.append(info)
    z.NameToInfo[info.filename] = info
    z.start_dir = z.fp.tell()
