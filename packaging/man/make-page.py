#!/usr/bin/env python3
# SPDX-License-Identifier: Zlib
"""Makes one manual page of the pellicor command from its own --help text
with help2man, so that the page says what the built command does.
  make-page.py HELP2MAN PELLICOR COMMAND INCLUDE OUT
COMMAND is "" for the top page, or repair or scan; OUT is the page (NAME.1),
written beside OUT.gz, compressed as Debian wants it (gzip -9n).

help2man makes a section of each "Heading:" of the help text; two of
them are put right afterwards: the exit statuses become the page's EXIT
STATUS section, and the JSON schema of scan keeps its lines and their
indentation instead of being filled into paragraphs.
"""
import os
import re
import subprocess
import sys


def roff_literal(line):
    """A line of help text as roff prints it verbatim."""
    line = line.replace("\\", "\\e").replace("-", "\\-")
    if line.startswith((".", "'")):
        line = "\\&" + line
    return line


def schema_block(help_text):
    """The JSON schema lines under the "JSON (...):" heading of the help
    text: those indented deeper than the prose that follows them."""
    lines = help_text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("JSON ") and line.endswith(":"):
            block = []
            for body in lines[i + 1:]:
                if not body.startswith(("  {", "    ")):
                    break
                block.append(body[2:])
            return block
    return []


def fix_sections(page, help_text):
    page = page.replace('.SS "Exit status:"', '.SH "EXIT STATUS"')
    block = schema_block(help_text)
    if block:
        # From the heading to the first paragraph that is prose again.
        pattern = re.compile(r'(\.SS "JSON [^\n]*"\n)(.*?)(?=\.IP\n[A-Z])', re.S)
        literal = ".IP\n.nf\n" + "\n".join(roff_literal(b) for b in block) + "\n.fi\n"
        page, count = pattern.subn(lambda m: m.group(1) + literal, page, count=1)
        if count != 1:
            sys.exit("make-page: the JSON schema of the help text was not found in the page")
    return page


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    help2man, program, command, include, out = sys.argv[1:]
    help_option = (command + " --help").strip()
    help_text = subprocess.run([program] + help_option.split(), check=True, capture_output=True, text=True).stdout
    page = subprocess.run(
        [help2man, "--no-info", "--section=1", "--help-option=" + help_option, "--version-option=--version",
         "--include=" + include, program],
        check=True, capture_output=True, text=True).stdout
    page = fix_sections(page, help_text)
    if command:
        # The page is pellicor-COMMAND(1), not a second pellicor(1).
        page = re.sub(r'^\.TH PELLICOR ', ".TH PELLICOR-" + command.upper() + " ", page, count=1, flags=re.M)
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(page)
    os.replace(tmp, out)
    with open(out + ".gz", "wb") as f:
        subprocess.run(["gzip", "-9n", "-c", out], check=True, stdout=f)


if __name__ == "__main__":
    main()
