#!/usr/bin/env python3
"""Writes a corpus of Japanese texts, each as UTF-8 and as Shift-JIS (code page
932), for bench/host/encoding_corpus, which tells how many of each the set-file
decoder takes for the other encoding. Usage:
  python3 bench/encoding_corpus.py > corpus.txt
  build/host/encoding_corpus < corpus.txt
Each line: source, encoding, hex bytes, the text (for the examples shown).
Sources: the system's Japanese message catalogs (each line of each
translation), the hard-names table of the tests, names of a rare kanji
(beyond the first JIS level) and a common ending, alone and as a path, and
math and science texts as teachers write them (units, Greek letters, formulas
with spaces, superscripts, accented names), alone, beside a word and in a path."""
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


WORDS = ["円周率", "角度", "面積", "体積", "速さ", "抵抗", "波長", "電圧", "温度", "問題", "答え",
         "公式", "三角形", "理科", "算数", "数学", "物理", "実験", "第1問", "ふりこ"]
FORMULAS = ["π", "2π", "3.14π", "θ=30°", "θ = 45°", "α+β", "α + β = 90°", "3α", "2α+β", "100Ω",
            "10 kΩ", "λ=500nm", "λ = 500 nm", "μ=0.3", "σ²", "Δx", "ΔT = 5 K", "ω=2πf",
            "S = πr²", "V = 4/3πr³", "x² + y² = r²", "E = mc²", "F = ma", "sin θ", "cos 2θ",
            "tan α", "25 ℃", "36.5℃", "1 cm²", "2 m³", "9.8 m/s²", "10 μm", "5 mL", "60 km/h",
            "½", "¼ + ¾", "3 × 4 = 12", "12 ÷ 3 = 4", "± 0.5", "≒ 3.14", "√2", "∠A = 60°",
            "△ABC", "∞", "Σ n", "β線", "γ線", "1 Å", "ä", "é"]
SCIENTISTS = ["Ampère", "Ångström", "Schrödinger", "Poincaré", "Gödel", "Möbius", "Müller",
              "Hölder", "Noether", "Erdős", "Dvořák", "Gauß", "Fermat", "Curie", "Celsius"]


def math_science():
    for formula in FORMULAS:
        yield formula
        yield formula + ".wav"
        yield formula + "の問題"
        for word in WORDS:
            yield word + " " + formula
            yield word + formula
            yield formula + " " + word
            yield "C:\\理科\\" + word + " " + formula + ".bmp"
    for name in SCIENTISTS:
        for form in ("{}", "{}.wav", "{}の法則", "{} の実験", "{}さん", "C:\\理科\\{}.bmp"):
            yield form.format(name)


def main():
    sources = {"catalogs": catalog_lines(), "hard-names": hard_names(), "rare-kanji": rare_names(),
               "math-science": math_science()}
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
