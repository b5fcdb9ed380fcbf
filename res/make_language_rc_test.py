#!/usr/bin/env python3
"""make_language_rc.py against a small layout: what it writes, and each slip
of a texts file that must stop the build, named."""
import os
import subprocess
import sys
import tempfile

MAKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_language_rc.py")

LAYOUT = """// @IGNORED@ in a comment
IDD_SETTINGS DIALOGEX 0, 0, 100, 50
CAPTION @CAPTION@
FONT 9, @FONT@
BEGIN
    CONTROL @IDC_ONE@, IDC_ONE, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 6, 40, 10
    CONTROL @FRAME_A@, -1, "Button", BS_GROUPBOX, 1, 2, 90, 30
END
"""

GOOD = """# a comment
LANGUAGE = LANG_ENGLISH, SUBLANG_ENGLISH_US
FONT = "Segoe UI", 400, 0, 0x1
CAPTION = "Tool [ver." PLIX_VERSION_TEXT "]"
IDC_ONE = "One, ""quoted"" = here"
IDC_ONE.width = 55
FRAME_A = "Frame"
IDS_STATUS_LOADED = "Loaded."
IDS_TIP_BASE + IDC_ONE = "Tip."
"""


def run(texts):
    with tempfile.TemporaryDirectory() as folder:
        layout = os.path.join(folder, "layout.rc.in")
        source = os.path.join(folder, "xx.txt")
        output = os.path.join(folder, "xx.rc")
        with open(layout, "w", encoding="utf-8") as f:
            f.write(LAYOUT)
        with open(source, "w", encoding="utf-8") as f:
            f.write(texts)
        done = subprocess.run([sys.executable, MAKER, layout, source, output], capture_output=True, text=True)
        made = open(output, encoding="utf-8").read() if os.path.exists(output) else None
        return done.returncode, done.stderr, made


def main():
    failures = []
    code, err, made = run(GOOD)
    expected_lines = [
        "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US",
        'CAPTION "Tool [ver." PLIX_VERSION_TEXT "]"',
        'FONT 9, "Segoe UI", 400, 0, 0x1',
        '    CONTROL "One, ""quoted"" = here", IDC_ONE, "Button", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 6, 55, 10',
        '    CONTROL "Frame", -1, "Button", BS_GROUPBOX, 1, 2, 90, 30',
        '    IDS_STATUS_LOADED, "Loaded."',
        '    IDS_TIP_BASE + IDC_ONE, "Tip."',
    ]
    if code != 0 or made is None:
        failures.append(f"the good texts were refused: {err}")
    else:
        lines = made.split("\n")
        failures += [f"not written: {line}" for line in expected_lines if line not in lines]
        if "IGNORED" in made or "//" in made.split("\n", 1)[1]:
            failures.append("the layout's comments reached the script")

    slips = [
        ("a text left out", GOOD.replace('FRAME_A = "Frame"\n', ""), "no text for FRAME_A"),
        ("a name misspelt", GOOD.replace("FRAME_A =", "FRAME_B ="), "FRAME_B is not a text of the layout"),
        ("a text given twice", GOOD + 'IDC_ONE = "Again"\n', "IDC_ONE given twice"),
        ("a string given twice", GOOD + 'IDS_STATUS_LOADED = "Again"\n', "IDS_STATUS_LOADED given twice"),
        ("a width of no control", GOOD + "FRAME_C.width = 9\n", "FRAME_C is not a control of the layout"),
        ("a width not a number", GOOD.replace("width = 55", "width = wide"), "is not a number"),
        ("a text without quotes", GOOD.replace('FRAME_A = "Frame"', "FRAME_A = Frame"), "starts with a double quote"),
        ("a line without =", GOOD + "IDC_ONE\n", "not NAME = VALUE"),
        ("no LANGUAGE", GOOD.replace("LANGUAGE = LANG_ENGLISH, SUBLANG_ENGLISH_US\n", ""), "no LANGUAGE"),
    ]
    for name, texts, message in slips:
        code, err, made = run(texts)
        if code == 0 or message not in err or made is not None:
            failures.append(f"{name}: exit {code}, {'a script written, ' if made else ''}said {err.strip()!r}")
        elif ":" not in err.split(message)[0]:
            failures.append(f"{name}: the message names no file: {err.strip()!r}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(slips) + 1} cases, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
