"""Character error rate of recognised texts against their truth, for the
benchmark scripts that compare OCR programs.

Usage: character_error_rate.py TRUTH RECOGNISED [TRUTH RECOGNISED ...]
Prints "rate (errors/characters)" over all pairs: the Levenshtein distance
of each pair with white space left out (layouts differ in where lines and
spaces fall), summed and divided by the truth's characters. A missing
recognised file reads as empty.
"""
import os
import sys


def text_of(path):
    if not os.path.exists(path):
        return ""
    with open(path, encoding="utf-8", errors="replace") as file:
        return "".join(file.read().split())


def distance(a, b):
    previous = list(range(len(b) + 1))
    for i, ca in enumerate(a, 1):
        current = [i]
        for j, cb in enumerate(b, 1):
            current.append(min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (ca != cb)))
        previous = current
    return previous[-1]


def main(paths):
    if not paths or len(paths) % 2:
        sys.exit(__doc__)
    errors = characters = 0
    for truth_path, recognised_path in zip(paths[::2], paths[1::2]):
        truth = text_of(truth_path)
        errors += distance(truth, text_of(recognised_path))
        characters += len(truth)
    print(f"{errors / max(1, characters):.4f} ({errors}/{characters})")


if __name__ == "__main__":
    main(sys.argv[1:])
