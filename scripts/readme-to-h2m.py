#!/usr/bin/env python3
"""Writes the help2man include file for quillo(1) from README.md: the introduction as the
description, the command-line notes and the places where notes and settings live."""
import re
import sys


def section(text, heading):
    match = re.search(r"^## " + re.escape(heading) + r"\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    return match.group(1).strip() if match else ""


def roff(markdown):
    """Turns the README's paragraphs and "- " bullets into man-page text."""
    out = []
    for block in re.split(r"\n\s*\n", markdown):
        block = block.strip()
        if not block or block.startswith("```"):
            continue
        # Bullets at any depth; an indented one becomes an item of its own.
        items = re.split(r"^\s*- ", block, flags=re.M)
        lead, bullets = items[0].strip(), items[1:]
        if lead:
            out.append(".PP\n" + inline(lead))
        for bullet in bullets:
            out.append(".IP \\(bu 2\n" + inline(bullet.strip()))
    return "\n".join(out) + "\n"


def inline(text):
    text = " ".join(line.strip() for line in text.splitlines())
    text = text.replace("\\", "\\\\")
    text = re.sub(r"`([^`]*)`", lambda m: "\\fB" + m.group(1).replace("-", "\\-") + "\\fR", text)
    # Characters beyond ASCII as roff's named glyphs, so that any locale shows them; an
    # ellipsis as three dots, which roff has no ASCII form for.
    text = text.replace("\u2026", "...")
    text = "".join(c if ord(c) < 128 else "\\[u%04X]" % ord(c) for c in text)
    # A line of roff that starts with a dot or a quote would be read as a request.
    return re.sub(r"^([.'])", r"\\&\1", text)


def main():
    readme, output = sys.argv[1], sys.argv[2]
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    # The first paragraph after the title says what the program is for.
    intro = text.split("\n## ", 1)[0].split("\n", 1)[1].strip().split("\n\n")[0]
    parts = [
        "[DESCRIPTION]\n" + roff(intro),
        "[COMMAND LINE]\n" + roff(section(text, "Command line")),
        "[FILES]\n" + roff(section(text, "Where notes and settings live")),
    ]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(parts))


if __name__ == "__main__":
    main()
