#!/usr/bin/env python3
"""Writes a help2man include file holding a COMMANDS section: the --help text of every command
that `tarvolin-cli --help` lists, set as roff. Each command's own help stays the one place its
options are described; the manual page follows it at every build.

Usage: command_sections.py TARVOLIN_CLI OUTPUT
"""
import re
import subprocess
import sys

PROGRAM = "tarvolin-cli"
OPTION = re.compile(r"(?<![\w-])(--?[a-z][a-z0-9-]*)")


def run(cli, *args):
    return subprocess.run([cli, *args], check=True, capture_output=True, text=True).stdout


def commands(overview):
    """The command names under "Commands:" in the overview, in its order."""
    names, inside = [], False
    for line in overview.splitlines():
        if line == "Commands:":
            inside = True
        elif inside and not line.strip():
            break
        elif inside:
            names.append(line.split()[0])
    return names


def escape(text):
    return text.replace("\\", "\\e").replace("-", "\\-")


def line(text):
    """One line of roff: the options in it in bold, the rest as it is."""
    pieces = OPTION.split(text)
    out = "".join(f"\\fB{escape(p)}\\fR" if k % 2 else escape(p) for k, p in enumerate(pieces))
    return "\\&" + out if out[:1] in (".", "'") else out


def roff(name, help_text):
    """The help of one command: its usage lines unfilled, paragraphs filled, and each indented
    item ("  --option ARG   what it does", with deeper-indented lines going on) as a tagged
    paragraph."""
    out = [f'.SS "{name}"']
    lines = help_text.rstrip("\n").split("\n")
    i = 0
    # "Usage: tarvolin-cli CMD ..." and the lines under it that go on with it.
    if lines and lines[0].startswith("Usage: "):
        usage = [lines[0][len("Usage: "):]]
        i = 1
        while i < len(lines) and lines[i].startswith(" "):
            usage.append(lines[i].strip())
            i += 1
        out.append(".nf")
        for text in usage:
            if text.startswith(PROGRAM + " "):
                out.append(f"\\fB{escape(PROGRAM)}\\fR" + line(text[len(PROGRAM):]))
            else:
                out.append(line("    " + text))
        out += [".fi", ".PP"]
    in_item = False
    for text in lines[i:]:
        item = re.match(r"^  (\S.*?)(?: {2,}(\S.*))?$", text)
        if not text.strip():
            out.append(".PP")
            in_item = False
        elif item:
            out += [".TP", line(item.group(1))]
            if item.group(2):
                out.append(line(item.group(2)))
            in_item = True
        elif in_item and not text.startswith(" "):
            # A heading or a sentence after a list: a paragraph of its own.
            out += [".PP", line(text)]
            in_item = False
        else:
            out.append(line(text.strip()))
    return "\n".join(out) + "\n"


def main():
    cli, output = sys.argv[1], sys.argv[2]
    names = commands(run(cli, "--help"))
    if not names:
        sys.exit(f"{cli} --help lists no commands")
    text = ["[COMMANDS]\n",
            "Each command takes its own options; \\fBtarvolin\\-cli\\fR \\fICOMMAND\\fR "
            "\\fB\\-\\-help\\fR prints the same text as below.\n"]
    for name in names:
        text.append(roff("tarvolin-cli " + name, run(cli, name, "--help")))
    with open(output, "w", encoding="utf-8") as f:
        f.write("".join(text))


if __name__ == "__main__":
    main()
