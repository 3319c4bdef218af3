#!/usr/bin/env python3
"""Checks every example of README.md and docs/*.md against what it shows.

- A ```cpp block follows a marker line <!-- example: examples/FILE.cpp NAME -->
  and equals the lines between "// [doc:NAME]" and "// [/doc:NAME]" in that
  file, their common indentation removed; without NAME, the whole file less
  its marker lines.
- A ```console block, or a bare ``` block whose first line starts with "$ ",
  is run: each "$ " line is a bash command, run in a scratch folder that
  holds a link to samples/ with the tool's folder first on PATH, and what it
  writes to standard output and standard error together must be the lines
  that follow it, exactly. The commands of one block share the folder.
- A block after <!-- output: NAME --> equals what the consumer tests require
  examples/NAME to print (expected_NAME in tests/tool/example_checks.sh).
- A block after <!-- file: PATH --> equals that file of the source tree.
- A block after <!-- sample: tools/run-sample.sh --> equals what that
  script prints after its build, run from its "tool=" line on with the
  built tool in place of build/sample's.
- Every relative link leads to a file, and an anchor to a heading of it.

Usage: doc_examples.py SOURCE_DIR TOOL [FILE.md...]
Prints what it checked; exits 1 naming the file, line and difference.
"""
import difflib
import os
import re
import shutil
import subprocess
import sys
import tempfile

MARKER = re.compile(r"^<!--\s*(example|output|file|sample):\s*(\S+)(?:\s+(\S+))?\s*-->$")
FENCE = re.compile(r"^(\s*)```(\S*)\s*$")
LINK = re.compile(r"\]\(([^)\s]+)\)")


class Block:
    def __init__(self, path, line, kind, lines, marker):
        self.path, self.line, self.kind, self.lines, self.marker = path, line, kind, lines, marker


def read_blocks(path):
    """The fenced blocks of a Markdown file, each with the marker line above it."""
    blocks, lines = [], open(path, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        fence = FENCE.match(lines[i])
        if not fence:
            i += 1
            continue
        indent, kind, start = fence.group(1), fence.group(2), i
        body = []
        i += 1
        while i < len(lines) and lines[i].strip() != "```":
            body.append(lines[i][len(indent):] if lines[i].startswith(indent) else lines[i])
            i += 1
        if i == len(lines):
            raise SystemExit(f"{path}:{start + 1}: the block never closes")
        above = start - 1
        while above >= 0 and lines[above].strip() == "":
            above -= 1
        marker = MARKER.match(lines[above].strip()) if above >= 0 else None
        blocks.append(Block(path, start + 1, kind, body, marker))
        i += 1
    return blocks


def dedent(lines):
    widths = [len(line) - len(line.lstrip(" ")) for line in lines if line.strip()]
    cut = min(widths) if widths else 0
    return [line[cut:] for line in lines]


def excerpt(source, file, name):
    path = os.path.join(source, file)
    if not os.path.isfile(path):
        return None, f"{file} does not exist"
    lines = open(path, encoding="utf-8").read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    is_marker = re.compile(r"^\s*// \[/?doc:[\w-]+\]\s*$")
    if name is None:
        return [line for line in lines if not is_marker.match(line)], None
    begin, end = f"// [doc:{name}]", f"// [/doc:{name}]"
    starts = [n for n, line in enumerate(lines) if line.strip() == begin]
    ends = [n for n, line in enumerate(lines) if line.strip() == end]
    if len(starts) != 1 or len(ends) != 1 or ends[0] < starts[0]:
        return None, f"{file} has no single {begin} ... {end}"
    return dedent([line for line in lines[starts[0] + 1 : ends[0]] if not is_marker.match(line)]), None


def expected_outputs(source):
    script = os.path.join(source, "tests/tool/example_checks.sh")
    names = re.findall(r"^expected_(\w+)=", open(script, encoding="utf-8").read(), re.M)
    outputs = {}
    for name in names:
        run = subprocess.run(
            ["bash", "-c", f'fail() {{ :; }}; source "$1"; printf %s "$expected_{name}"', "-", script],
            capture_output=True, text=True, check=True)
        outputs[name] = run.stdout.split("\n")
    return outputs


def sample_summary(source, script, tool):
    """What the script prints once its build is done, with tool as the tool."""
    lines = open(os.path.join(source, script), encoding="utf-8").read().split("\n")
    starts = [n for n, line in enumerate(lines) if line.startswith("tool=")]
    if len(starts) != 1:
        return None, f"{script} has no single tool= line to run the summary from"
    summary = "\n".join([f'tool="{tool}"'] + lines[starts[0] + 1 :])
    run = subprocess.run(["bash", "-c", "set -euo pipefail\n" + summary], cwd=source, stdout=subprocess.PIPE,
                         stderr=subprocess.STDOUT, timeout=120)
    out = run.stdout.decode("utf-8", "replace")
    return (out[:-1] if out.endswith("\n") else out).split("\n"), None


def differ(block, want, got, what):
    diff = "\n".join(difflib.unified_diff(want, got, "the document", what, lineterm=""))
    return f"{block.path}:{block.line}: the block differs from {what}\n{diff}"


def run_console(block, source, tool_dir, rel):
    """Runs the block's commands; answers (commands run, failure or None)."""
    scratch = tempfile.mkdtemp(prefix="doc_examples.")
    try:
        os.symlink(os.path.join(source, "samples"), os.path.join(scratch, "samples"))
        env = {k: v for k, v in os.environ.items() if k != "RZXML_LIBRARY"}
        env["PATH"] = tool_dir + os.pathsep + env.get("PATH", "")
        env["LC_ALL"] = "C.UTF-8"
        commands, n = 0, 0
        lines = block.lines
        while n < len(lines):
            if not lines[n].startswith("$ "):
                return commands, f"{rel}:{block.line + 1 + n}: output with no command before it: {lines[n]!r}"
            command, line = lines[n][2:], block.line + 1 + n
            n += 1
            want = []
            while n < len(lines) and not lines[n].startswith("$ "):
                want.append(lines[n])
                n += 1
            run = subprocess.run(["bash", "-c", command], cwd=scratch, env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, timeout=60)
            got = run.stdout.decode("utf-8", "replace")
            got = got[:-1] if got.endswith("\n") else got
            got = got.split("\n") if got else []
            commands += 1
            if got != want:
                return commands, differ(Block(rel, line, "", [], None), want, got, f"what `{command}` prints")
        return commands, None
    finally:
        shutil.rmtree(scratch)


def slug(heading):
    text = re.sub(r"[`*_]", "", heading.strip().lower())
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors(path):
    found, inside = set(), False
    for line in open(path, encoding="utf-8"):
        if line.lstrip().startswith("```"):
            inside = not inside
        elif not inside and line.startswith("#"):
            found.add(slug(line.lstrip("#")))
    return found


def check_links(path, rel):
    failures, inside = [], False
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        if line.lstrip().startswith("```"):
            inside = not inside
            continue
        if inside:
            continue
        for target in LINK.findall(line):
            if re.match(r"^[a-z]+:", target):
                continue
            file, _, anchor = target.partition("#")
            where = os.path.normpath(os.path.join(os.path.dirname(path), file)) if file else path
            if not os.path.exists(where):
                failures.append(f"{rel}:{number}: the link {target} leads to no file")
            elif anchor and where.endswith(".md") and anchor not in anchors(where):
                failures.append(f"{rel}:{number}: the link {target} names no heading of {file or rel}")
    return failures


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    source, tool = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    files = sys.argv[3:] or ["README.md"] + sorted(
        os.path.join("docs", f) for f in os.listdir(os.path.join(source, "docs")) if f.endswith(".md"))
    tool_dir = tempfile.mkdtemp(prefix="doc_examples_bin.")
    os.symlink(tool, os.path.join(tool_dir, "rzxml"))
    outputs = expected_outputs(source)
    failures, counts, unrun = [], {"cpp": 0, "console": 0, "commands": 0, "output": 0, "file": 0, "sample": 0}, {}
    try:
        for rel in files:
            path = os.path.join(source, rel)
            failures += check_links(path, rel)
            for block in read_blocks(path):
                block.path = rel
                kind = block.marker.group(1) if block.marker else None
                if block.kind == "cpp" and kind != "example":
                    failures.append(f"{rel}:{block.line}: a cpp block without <!-- example: FILE [NAME] -->")
                elif kind == "example":
                    want, error = excerpt(source, block.marker.group(2), block.marker.group(3))
                    if error:
                        failures.append(f"{rel}:{block.line}: {error}")
                    elif want != block.lines:
                        failures.append(differ(block, block.lines, want, block.marker.group(2)))
                    counts["cpp"] += 1
                elif kind == "output":
                    name = block.marker.group(2)
                    if name not in outputs:
                        failures.append(f"{rel}:{block.line}: example_checks.sh has no expected_{name}")
                    elif outputs[name] != block.lines:
                        failures.append(differ(block, block.lines, outputs[name], f"expected_{name}"))
                    counts["output"] += 1
                elif kind == "sample":
                    want, error = sample_summary(source, block.marker.group(2), tool)
                    if error:
                        failures.append(f"{rel}:{block.line}: {error}")
                    elif want != block.lines:
                        failures.append(differ(block, block.lines, want, block.marker.group(2)))
                    counts["sample"] += 1
                elif kind == "file":
                    want, error = excerpt(source, block.marker.group(2), None)
                    if error:
                        failures.append(f"{rel}:{block.line}: {error}")
                    elif want != block.lines:
                        failures.append(differ(block, block.lines, want, block.marker.group(2)))
                    counts["file"] += 1
                elif block.kind == "console" or (block.kind == "" and block.lines and block.lines[0].startswith("$ ")):
                    commands, failure = run_console(block, source, tool_dir, rel)
                    counts["console"] += 1
                    counts["commands"] += commands
                    if failure:
                        failures.append(failure)
                else:
                    unrun[block.kind or "plain"] = unrun.get(block.kind or "plain", 0) + 1
    finally:
        shutil.rmtree(tool_dir)
    print(f"doc_examples: {len(files)} files: {counts['cpp']} cpp excerpts, {counts['console']} console blocks "
          f"({counts['commands']} commands), {counts['output']} example outputs, {counts['file']} file copies, "
          f"{counts['sample']} sample summaries; "
          f"not run: " + (", ".join(f"{n} {k}" for k, n in sorted(unrun.items())) or "none"))
    for failure in failures:
        print(failure, file=sys.stderr)
    if counts["cpp"] + counts["commands"] == 0:
        print("doc_examples: nothing was checked", file=sys.stderr)
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
