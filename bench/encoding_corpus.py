#!/usr/bin/env python3
"""Writes a corpus of Japanese texts, each as UTF-8 and as Shift-JIS (code page
932), for bench/host/encoding_corpus, which tells how many of each the set-file
decoder takes for the other encoding. Usage:
  python3 bench/encoding_corpus.py > corpus.txt
  build/host/encoding_corpus < corpus.txt
Each line: source, encoding, hex bytes, the text (for the examples shown).
Sources: the system's Japanese message catalogs (each line of each
translation), the hard-names table of the tests, and names of a rare kanji
(beyond the first JIS level) and a common ending, alone and as a path."""
import codecs
import glob
import gettext
import re
import pathlib

ENDINGS = "子斗乃人美奈花太介也郎音菜香衣心翔大"
ROOT = pathlib.Path(__file__).resolve().parent.parent


def catalog_lines():
    for path in sorted(glob.glob("/usr/share/locale/ja/LC_MESSAGES/*.mo")):
        with open(path, "rb") as mo:
            catalog = gettext.GNUTranslations(mo)._catalog
        for text in catalog.values():
            yield from (line for line in text.split("\n") if line)


def hard_names():
    header = (ROOT / "tests/support/hard_names.h").read_text()
    for escaped in re.findall(r'\{"\w+", "([^"]*)"\}', header):
        yield codecs.escape_decode(escaped.encode())[0].decode("cp932")


def rare_kanji():
    for lead in list(range(0x98, 0xA0)) + list(range(0xE0, 0xEB)) + [0xED, 0xEE, 0xFA, 0xFB, 0xFC]:
        for trail in range(0x40, 0xFD):
            try:
                kanji = bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                continue
            code = (lead << 8) | trail
            if len(kanji) == 1 and code > 0x9872 and kanji.isidentifier():
                yield kanji


def rare_names():
    for n, kanji in enumerate(rare_kanji()):
        for ending in ENDINGS:
            yield kanji + ending
        yield "C:\\drill\\" + kanji + ENDINGS[n % len(ENDINGS)] + ".wav"


def main():
    sources = {"catalogs": catalog_lines(), "hard-names": hard_names(), "rare-kanji": rare_names()}
    for source, texts in sources.items():
        for text in texts:
            for encoding in ("utf-8", "cp932"):
                try:
                    data = text.encode(encoding)
                except UnicodeEncodeError:
                    continue
                if any(b >= 0x80 for b in data) and b"\r" not in data and b"\x1a" not in data:
                    print(source, encoding, data.hex(), text.replace("\t", " "), sep="\t")


if __name__ == "__main__":
    main()
